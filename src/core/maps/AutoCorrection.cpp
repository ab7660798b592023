/*
 * Does the settings access and the arithmetic of automatic correction. A gas pressure selects the
 * curve point, the engine's reading is compared with its target to move that point by one step,
 * and a status text reports the result. Nothing is remembered between calls: the mode, target and
 * step arrive as arguments.
 */
#include "core/maps/AutoCorrection.h"

#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ventrak {

AutoSettings readAutoSettings(const Ini &ini)
{
    AutoSettings s;
    // The two keys differ only in letter case: AutoKlz is the mode switch, AutoKLZ the target.
    s.byKlz = read(ini, keys::AutoKlz);
    s.targetKlz = read(ini, keys::AutoKLZ);
    s.targetVoltage = read(ini, keys::AutoALAM);
    s.step = read(ini, keys::AutoStep);
    s.distance = read(ini, keys::AutoTch);
    s.frequency = read(ini, keys::AutoFreq);
    return s;
}

bool writeAutoSettings(Ini &ini, const AutoSettings &s)
{
    // AutoAlam is written as the opposite of AutoKlz but is not read back, so AutoKlz alone
    // decides the mode.
    return ini.write({entry(keys::AutoKlz, s.byKlz), entry(keys::AutoAlam, !s.byKlz),
                      entry(keys::AutoKLZ, s.targetKlz), entry(keys::AutoALAM, s.targetVoltage),
                      entry(keys::AutoStep, s.step), entry(keys::AutoTch, s.distance),
                      entry(keys::AutoFreq, s.frequency)});
}

std::optional<int> autoCorrectionPoint(int pressure, int axisStart, int distance)
{
    if (pressure <= axisStart)
        return 0;
    // 248 is 31 steps of 8, the last point; from there on the distance no longer matters.
    if (pressure >= axisStart + 248)
        return 31;
    // Points lie 8 ADC units apart: work in whole eighths.
    const int offset = pressure - axisStart;
    // The offset is 1..247 here, so whole is at most 30 and whole + 1 cannot pass point 31.
    const int whole = offset / 8;
    const int eighths = offset % 8;
    switch (distance) {
    case 0:
        if (eighths == 0)
            return whole;
        break;
    case 1:
        if (eighths == 7)
            return whole + 1;
        if (eighths == 1)
            return whole;
        break;
    case 2:
        if (eighths == 6)
            return whole + 1;
        if (eighths == 2)
            return whole;
        break;
    default: break;
    }
    return std::nullopt;
}

// The two readings act in opposite directions: KLZ above its target raises the value, voltage
// above its target lowers it. A reading equal to the target changes nothing. The result is not
// held to the map's limits here.
double autoCorrectedValue(double value, const AutoSettings &s, double klav, double alam)
{
    if (s.byKlz) {
        if (klav > s.targetKlz)
            return value + s.step;
        if (klav < s.targetKlz)
            return value - s.step;
    } else {
        if (alam > s.targetVoltage)
            return value - s.step;
        if (alam < s.targetVoltage)
            return value + s.step;
    }
    return value;
}

QString autoStateText(bool byKlz, double target, double klav, double alam, int steps, int rewrites,
                      const QLocale &locale)
{
    // The option is set on a copy, which leaves the caller's locale as it was.
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString unit = byKlz ? QString() : u" в"_s;
    QString text = (byKlz ? u"KLZ: зараз "_s : u"Напруга ДК: зараз "_s) + l.toString(byKlz ? klav : alam, 'f', 4)
        + unit + u", бажано "_s + l.toString(target, 'f', 4) + unit + u". Кроків: "_s + QString::number(steps)
        + u'.';
    if (rewrites > 0)
        text += u" Повторних записів: "_s + QString::number(rewrites) + u'.';
    return text;
}

} // namespace ventrak
