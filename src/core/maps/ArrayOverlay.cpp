/*
 * Turns the cells of an arr table into crosses on a gas map chart. An index of the table is
 * converted to a pixel along the working curve, and the cells at that index become crosses sharing
 * the pixel. arrayCrosses checks the map, the curve length and the filter before it starts,
 * because it dereferences the pixel lookups without testing them.
 */
#include "core/maps/ArrayOverlay.h"

#include "core/logs/ArrFile.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

bool arrayOverlayOffered(GasMap map) { return map == GasMap::absMpxMap || map == GasMap::rpmMap; }

int arrayFilterMaximum(GasMap map)
{
    switch (map) {
    case GasMap::absMpxMap: return ArrTable::kColumns - 1;
    case GasMap::rpmMap: return ArrTable::kRows - 1;
    default: return 0;
    }
}

QString arrayFilterQuestion(GasMap map)
{
    return map == GasMap::rpmMap ? u"Фільтрувати дані по тиску?"_s : u"Фільтрувати дані по обертам двигуна?"_s;
}

// The filter position counts from 0, so a pressure position has the first row added back and a
// speed position of 20 reads 1000.
QString arrayFilterLabel(GasMap map, int position)
{
    if (map == GasMap::rpmMap)
        return u"Абсолютний тиск АЦП="_s + QString::number(position + ArrTable::kFirstRow);
    return u"Оберти КВ="_s + QString::number(position * 50);
}

std::optional<int> arrayIndexPixel(GasMap map, int index, const QList<int> &pointPixels)
{
    double r = 0;
    int last = 0;
    switch (map) {
    case GasMap::absMpxMap: // points at ADC 43 + 8k
        // Row 47 gives r = 0.5, halfway between points 0 and 1; row 163 gives 15, the last point.
        r = (index - ArrTable::kFirstRow) / 8.0;
        last = 15;
        break;
    case GasMap::rpmMap: // points every 200 rpm, four columns of 50 rpm
        r = index / 4.0;
        last = 27;
        break;
    default: return std::nullopt;
    }
    if (pointPixels.size() <= last)
        return std::nullopt;
    const int p = int(std::trunc(r));
    // Tested before the interpolation so that p + 1 stays inside the curve.
    if (p >= last)
        return pointPixels.at(last);
    if (p <= 0 && r <= 0)
        return pointPixels.at(0);
    // With pixels 100 and 121 and r = 0.375 the offset 7.875 is cut to 7, giving 107.
    return pointPixels.at(p) + int(std::trunc((pointPixels.at(p + 1) - pointPixels.at(p)) * (r - p)));
}

QVector<ArrayCross> arrayCrosses(GasMap map, const ArrTable &table, std::optional<int> filter,
                                 const QList<int> &pointPixels)
{
    QVector<ArrayCross> out;
    if (!arrayOverlayOffered(map) || pointPixels.size() < gasMapInfo(map).points)
        return out;
    // A filter outside the bar's range would index outside the table, so it draws nothing.
    if (filter && (*filter < 0 || *filter > arrayFilterMaximum(map)))
        return out;
    if (map == GasMap::absMpxMap) {
        for (int i = ArrTable::kFirstRow; i <= ArrTable::kLastRow; ++i) {
            const int x = *arrayIndexPixel(map, i, pointPixels);
            if (filter)
                out.append({x, table.at(i, *filter)});
            else
                for (int j = 0; j < ArrTable::kColumns; ++j)
                    out.append({x, table.at(i, j)});
        }
    } else {
        for (int j = 0; j < ArrTable::kColumns; ++j) {
            const int x = *arrayIndexPixel(map, j, pointPixels);
            if (filter)
                out.append({x, table.at(*filter + ArrTable::kFirstRow, j)});
            else
                for (int i = ArrTable::kFirstRow; i <= ArrTable::kLastRow; ++i)
                    out.append({x, table.at(i, j)});
        }
    }
    return out;
}

QString arrayFaultsText(const QStringList &faults, int shown)
{
    QStringList lines = faults.mid(0, shown);
    // With 25 faults and a limit of 20, the last line reports the remaining 5.
    if (faults.size() > shown)
        lines.append(u"… і ще %1"_s.arg(faults.size() - shown));
    return lines.join(u'\n');
}

} // namespace ventrak
