#include "core/settings/SettingsKeys.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

QString sectionOf(QStringView section, QStringView suffix)
{
    return section.toString() + suffix.toString();
}

} // namespace

bool parseSettingsDouble(QStringView text, double &out)
{
    QString t = text.trimmed().toString();
    if (t.isEmpty())
        return false;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

int read(const Ini &ini, const IntKey &k, QStringView sectionSuffix)
{
    return ini.readInt(sectionOf(k.section, sectionSuffix), k.key, k.def);
}

bool read(const Ini &ini, const BoolKey &k, QStringView sectionSuffix)
{
    return ini.readBool(sectionOf(k.section, sectionSuffix), k.key, k.def);
}

QString read(const Ini &ini, const StringKey &k, QStringView sectionSuffix)
{
    return ini.readString(sectionOf(k.section, sectionSuffix), k.key, k.def.toString());
}

double read(const Ini &ini, const DoubleKey &k, QStringView sectionSuffix)
{
    const QString text = ini.readString(sectionOf(k.section, sectionSuffix), k.key, QString());
    double v = k.def;
    return parseSettingsDouble(text, v) ? v : k.def;
}

Ini::Entry entry(const IntKey &k, int value, QStringView sectionSuffix)
{
    return {sectionOf(k.section, sectionSuffix), k.key.toString(), QString::number(value)};
}

Ini::Entry entry(const BoolKey &k, bool value, QStringView sectionSuffix)
{
    return {sectionOf(k.section, sectionSuffix), k.key.toString(), value ? u"1"_s : u"0"_s};
}

Ini::Entry entry(const StringKey &k, const QString &value, QStringView sectionSuffix)
{
    return {sectionOf(k.section, sectionSuffix), k.key.toString(), value};
}

Ini::Entry entry(const DoubleKey &k, double value, QStringView sectionSuffix)
{
    // The system's separator, as the technicians' own files have it.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return {sectionOf(k.section, sectionSuffix), k.key.toString(), locale.toString(value, 'g', 15)};
}

bool write(Ini &ini, const IntKey &k, int value, QStringView sectionSuffix)
{
    return ini.write({entry(k, value, sectionSuffix)});
}

bool write(Ini &ini, const BoolKey &k, bool value, QStringView sectionSuffix)
{
    return ini.write({entry(k, value, sectionSuffix)});
}

bool write(Ini &ini, const StringKey &k, const QString &value, QStringView sectionSuffix)
{
    return ini.write({entry(k, value, sectionSuffix)});
}

bool write(Ini &ini, const DoubleKey &k, double value, QStringView sectionSuffix)
{
    return ini.write({entry(k, value, sectionSuffix)});
}

namespace keys {

QString explorerChartSuffix(int chart, QStringView kindCode)
{
    return QString::number(chart) + kindCode.toString();
}

QString gasChartSuffix(int chart, QStringView tableSuffix)
{
    return QString::number(chart) + u"_"_s + tableSuffix.toString();
}

} // namespace keys

} // namespace ventrak
