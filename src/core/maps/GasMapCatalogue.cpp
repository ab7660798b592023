/*
 * Describes how each gas map is shown and edited, and does the arithmetic of its labels, limits
 * and curve edits. One table row per map supplies the captions, ranges, steps and file layout that
 * the other functions look up by map. The editing functions return a new curve and leave the
 * caller's untouched. The table does not change once built, so the references handed out stay
 * valid.
 */
#include "core/maps/GasMapCatalogue.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// The table is built on the first call, not at program start, and later calls share it.
const std::array<GasMapView, kGasMapCount> &views()
{
    static const std::array<GasMapView, kGasMapCount> table = [] {
        std::array<GasMapView, kGasMapCount> t{};
        // Each row is stored at the index of its own map value, so the order of the calls below
        // does not matter. gasMapView uses the same index; a map without a row here would get
        // empty captions and a mapStep of 0, by which snapDraggedValue divides.
        auto set = [&t](GasMapView v) { t[static_cast<int>(v.map)] = v; };
        const QString mpx = u"2D Поправка паливоподачі від абсолютного тиску в ресивері (MPX5700A)"_s;
        const QString siemens = u"2D Поправка паливоподачі від абсолютного тиску в ресивері (SIMENS)"_s;
        const QString rpm = u"2D Поправка паливоподачі від обертів двигуна"_s;
        set({GasMap::pressureMap, u"2D Поправка паливоподачі від тиску газу"_s,
             u"Поправка паливоподачі від тиску газу"_s, u"Коефіцієнт"_s, u"Тиск газу (од. АЦП / атм.)"_s, 0, 2, -1,
             1000, true, 0, 2, 31, true, false, u"PGaz"_s, u"PGaz.TXT"_s, 16, 16, true, true, false});
        set({GasMap::gasTempMap, u"2D Поправка паливоподачі від температури газу"_s,
             u"Поправка паливоподачі від температури газу"_s, u"Коефіцієнт"_s, u"Температура газу град.С"_s, 0, 2, -1,
             1000, true, 0, 2, 15, true, false, u"TGaz"_s, u"TGaz.TXT"_s, 16, 0, false, false, false});
        set({GasMap::pauseMap, u"2D Пауза між циліндрами при переході бензин/газ від ТР"_s,
             u"Пауза між циліндрами при переході бензин/газ від ТР"_s, u"Пауза с"_s,
             u"Температура редуктора град.С"_s, 0, 5, -1, 10, true, 0, 10, -1, true, false, u"UGaz"_s, QString(), 16,
             0, false, false, false});
        set({GasMap::pwmMap, u"2D Графік наповнення ШІМ від напруги мережі"_s,
             u"Графік наповнення ШІМ від напруги мережі"_s, u"Наповнення ШІМ 0..254"_s,
             u"Напруга мережі живлення В"_s, 65, 254, 1, 1, true, 65, 254, -1, true, true, u"Ushim"_s, QString(), 16,
             0, false, false, false});
        set({GasMap::transitionMap, u"2D Графік переходу бензин->газ від температури редуктора"_s,
             u"Графік переходу бензин->газ від температури редуктора"_s, u"Кількість обертів двигуна"_s,
             u"Температура редуктора град.С"_s, 0, 500, -100, 1, true, 0, 65535, -1, true, true, u"BenzToGaz"_s,
             QString(), 16, 0, false, false, false});
        set({GasMap::gasTempSensorMap, u"2D Графік тарування датчика температури газу"_s,
             u"Графік тарування датчика температури газу"_s, u"Температура град С."_s, u"Напруга АЦП в"_s, -40, 120,
             -150, 1, true, -40, 130, -1, false, false, u"TarDgaz"_s, u"TarDgaz.TXT"_s, 32, 0, false, false, false});
        set({GasMap::reducerTempSensorMap, u"2D Графік тарування датчика температури редуктора"_s,
             u"Графік тарування датчика температури редуктора"_s, u"Опір датчика кОм"_s, u"Температура град.С"_s,
             -40, 120, -150, 1, true, -40, 130, -1, false, false, u"TarDred"_s, u"TarDred.TXT"_s, 32, 0, false,
             false, false});
        set({GasMap::absMpxMap, mpx, mpx, u"Коефіцієнт"_s, u"Тиск (од. АЦП / мм.рт.ст.)"_s, 0.75, 1.25, -1, 1000,
             false, 0, 0, 15, true, false, u"PaRes"_s, u"PaRes.TXT"_s, 16, 0, false, false, true});
        set({GasMap::absSiemensMap, siemens, siemens, u"Коефіцієнт"_s, u"Тиск мм.рт.ст"_s, 0, 2, -1, 1000, false,
             0, 0, 27, true, false, u"PaResS"_s, u"PaResS.TXT"_s, 16, 12, false, false, false});
        set({GasMap::rpmMap, rpm, rpm, u"Коефіцієнт"_s, u"Оберти двигуна (об/хв.)"_s, 0.75, 1.25, -1, 1000, true, 0,
             2, 27, true, false, u"Freq"_s, u"Freq.TXT"_s, 16, 12, false, false, true});
        return t;
    }();
    return table;
}

// The locale is taken by value so that dropping the group separators does not reach the caller.
QString fixed(QLocale locale, double v, int decimals)
{
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'f', decimals);
}

} // namespace

// The index is not checked, so map must be one of the enumerators that has a row.
const GasMapView &gasMapView(GasMap map)
{
    return views()[static_cast<int>(map)];
}

double pointLabelSize(double basePoints, double minPoints, double widestAtBase, double slotPixels, double gapPixels)
{
    // The comparisons are negated so that NaN also ends here, with the base size. What passes has
    // minPoints below basePoints, which std::clamp needs for its bounds.
    if (!(widestAtBase > 0) || !(basePoints > minPoints))
        return basePoints;
    const double room = slotPixels - gapPixels;
    if (!(room > 0))
        return minPoints;
    // Doubling, flooring and halving rounds down to half points: base 9, widest label 40 and room
    // 30 give 13.5, then 13, then 6.5.
    const double fit = std::floor(2 * basePoints * room / widestAtBase) / 2;
    return std::clamp(fit, minPoints, basePoints);
}

QString gasMapPointLabel(GasMap map, MapCurve curve, int k, int axisStart, const QLocale &locale)
{
    const bool controller = curve == MapCurve::Controller;
    const bool reference = curve == MapCurve::Reference;
    switch (map) {
    // With the axis starting at 43, point 1 stands at ADC 51 and reads 0.062. The working curve
    // shows only the converted pressure; the other two put the ADC code on a line above it.
    case GasMap::pressureMap: {
        const int n = axisStart + 8 * k;
        const QString p = fixed(locale, (n - 43) * 0.007800052162848518, 3);
        return curve == MapCurve::Working ? p : QString::number(n) + u'\n' + p;
    }
    case GasMap::gasTempMap:
    case GasMap::pauseMap:
    case GasMap::transitionMap:
        return QString::number(-40 + 10 * k);
    // Point 0 stands for 5, and the controller curve adds 51 * 5 = 255 below it.
    case GasMap::pwmMap: {
        const int v = 5 + k;
        return controller ? QString::number(v) + u'\n' + QString::number(51 * v) : QString::number(v);
    }
    // Point 31 reads 5.00, with 33 * 31 = 1023 below it on the controller curve.
    case GasMap::gasTempSensorMap: {
        const QString u = fixed(locale, k * 0.16129032258064516, 2);
        return controller ? u + u'\n' + QString::number(33 * k) : u;
    }
    case GasMap::reducerTempSensorMap: {
        const QString u = fixed(locale, k * 0.1568627450980392, 2);
        return controller ? u + u'\n' + QString::number(8 * k) : u;
    }
    // Point 15 stands at ADC 163 and reads 120 * 5.928, shown as 711.
    case GasMap::absMpxMap: {
        const int n = 43 + 8 * k;
        const QString p = fixed(locale, (n - 43) * 5.92805602526674, 0);
        return curve == MapCurve::Working ? p : QString::number(n) + u'\n' + p;
    }
    // Point 27 stands at code 864 and reads 804, the offset of 77 included.
    case GasMap::absSiemensMap: {
        const int n = 32 * k;
        const QString p = fixed(locale, 0.8415178571428571 * n + 77, 0);
        return curve == MapCurve::Working ? p : QString::number(n) + u'\n' + p;
    }
    case GasMap::rpmMap:
        return fixed(locale, 200.0 * k, 0);
    }
    (void)reference;
    return QString();
}

double snapDraggedValue(GasMap map, double c)
{
    const GasMapView &v = gasMapView(map);
    // NaN fails both limit comparisons below and would be stored as it is, so it is replaced
    // first. An infinite value takes the same path and gives the lower limit, whatever its sign.
    if (!std::isfinite(c))
        c = v.hasDragLimits ? v.dragMin : 0.0;
    // With a mapStep of 1000, 1.23456 becomes 1234.56, then 1235, then 1.235.
    double y = std::nearbyint(c * v.mapStep) / v.mapStep;
    if (v.hasDragLimits) {
        if (y > v.dragMax)
            y = v.dragMax;
        if (y < v.dragMin)
            y = v.dragMin;
    }
    return y;
}

CellLimits gasMapValueLimits(GasMap map)
{
    const GasMapView &v = gasMapView(map);
    if (v.hasDragLimits)
        return {v.dragMin, v.dragMax};
    // The largest unsigned 16-bit number divided by 1024, just under 64.
    return {0.0, 65535.0 / 1024.0};
}

int stepDecimals(int mapStep)
{
    int decimals = 0;
    // Each pass multiplies s by ten, so 1 gives 0 decimals, 10 gives 1 and 1000 gives 3. The cap
    // of 6 also keeps s from overflowing for a very large mapStep.
    for (int s = 1; s < mapStep && decimals < 6; s *= 10)
        ++decimals;
    return decimals;
}

// Moves each point towards or away from 1 by the same share k of its distance to 1. With a dragged
// point at 0.8 set to 0.9, k is 0.5, so a point at 1.2 goes to 1.1 and a point at 1 stays. The
// result is computed from the controller curve, so repeated drags do not add up.
QVector<double> turnAboutOne(const QVector<double> &controller, int dragged, double value)
{
    if (dragged < 0 || dragged >= controller.size())
        return controller;
    const double cL = controller[dragged];
    // A dragged point at exactly 1 has no distance to divide by, so the plain difference serves as
    // k.
    const double k = cL == 1.0 ? value - cL : (value - cL) / (1.0 - cL);
    QVector<double> out(controller.size());
    for (int i = 0; i < controller.size(); ++i)
        out[i] = controller[i] + (1.0 - controller[i]) * k;
    return out;
}

QVector<double> straighten(QVector<double> working, int a, int b, bool whole)
{
    if (a > b)
        std::swap(a, b);
    // Neighbouring or equal indices have no points between them, and indices outside the curve
    // leave it unchanged.
    if (a < 0 || b >= working.size() || b - a < 2)
        return working;
    const double ya = working[a];
    const double yb = working[b];
    for (int i = a + 1; i < b; ++i) {
        // From 1.0 at point 0 to 1.2 at point 4, point 1 gets 1.05. The ends were read beforehand
        // and are not rewritten.
        double y = ya + (yb - ya) / (b - a) * (i - a);
        if (whole)
            y = std::nearbyint(y);
        working[i] = y;
    }
    return working;
}

QVector<double> applyOperand(QVector<double> working, MapOperation op, double operand)
{
    for (double &y : working) {
        switch (op) {
        case MapOperation::Add: y += operand; break;
        case MapOperation::Subtract: y -= operand; break;
        case MapOperation::Multiply: y *= operand; break;
        }
    }
    return working;
}

QVector<bool> changedSinceRead(GasMap map, const QVector<double> &working, const QVector<double> &controller)
{
    QVector<bool> out(working.size(), false);
    // The encoded bytes are compared, not the doubles, so a difference too small to alter the
    // stored point does not count as a change. Points past the end of the controller curve count
    // as changed; testing that first keeps the index in range.
    for (int i = 0; i < working.size(); ++i)
        out[i] = i >= controller.size()
            || encodeGasMapPointBytes(map, working[i]) != encodeGasMapPointBytes(map, controller[i]);
    return out;
}

QVector<double> initialCurve(GasMap map)
{
    return QVector<double>(gasMapInfo(map).points, gasMapView(map).initialValue);
}

} // namespace ventrak
