/*
 * Supplies the initial chart choices as short row names and finds the grid row that carries such a
 * name.
 */
#include "core/tables/DefaultCharts.h"

using namespace Qt::StringLiterals;

namespace ventrak {

QStringList defaultChartNames(ChartSet set)
{
    if (set == ChartSet::Gas)
        return {u"PGaz"_s, u"TRed"_s, u"TGaz1"_s, u"N"_s, u"TBenz"_s};
    return {u"N"_s, u"UOZ"_s, u"Tinj"_s, u"TWat"_s, u"Alam1"_s};
}

int findRowByName(const QList<GridRow> &rows, QStringView name)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const GridRow &r = rows.at(i);
        // Only the row's cell is trimmed, so `name` must come without blanks; letter case counts.
        if (!r.isEmpty() && QStringView(r.at(LiveCol::Name)).trimmed() == name)
            return int(i);
    }
    return -1;
}

} // namespace ventrak
