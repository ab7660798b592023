/*
 * Turns the text of Ventrak.ini values into typed numbers held to their ranges, and turns values
 * back into text entries. Both numeric reader families go through checkValue, so they agree on
 * defaults and limits; only read passes the resulting note on, through tell, to the listener.
 * Strings skip checkValue and give no note. In the other direction entry builds the text and write
 * hands it to Ini::write as a batch of one, without a range check. The listener is the one piece
 * of shared state, and a mutex guards it.
 */
#include "core/settings/SettingsKeys.h"

#include "core/settings/IniDocument.h"

#include <QLocale>
#include <QMutex>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// An empty suffix leaves the declared section name as it is, which is how keys of fixed sections
// pass through here.
QString sectionOf(QStringView section, QStringView suffix)
{
    return section.toString() + suffix.toString();
}

// The owner pointer is only compared, never dereferenced. It changes together with the listener
// under the mutex, so the two always belong together.
struct NoteListener {
    QMutex mutex;
    const void *owner = nullptr;
    SettingsNoteListener listener;
};

NoteListener &noteListener()
{
    // Built on first use, so a read made while other static objects are still being constructed
    // finds it ready.
    static NoteListener l;
    return l;
}

void tell(const QString &note)
{
    if (note.isEmpty())
        return;
    // The lock stays held while the listener runs, so once removeSettingsNoteListener returns no
    // call is still in progress. The mutex is not recursive: a listener must not set or remove a
    // listener, or read a setting that yields a note, or it would wait on itself.
    NoteListener &l = noteListener();
    QMutexLocker locker(&l.mutex);
    if (l.listener)
        l.listener(note);
}

// "Ventrak.ini [CONNECT] TimeOut=-5000: "; the value cut short, so a line of
// garbage stays one readable line.
QString notePrefix(QStringView section, QStringView key, const QString &text)
{
    QString shown = text.left(40);
    if (text.size() > 40)
        shown += u"…"_s;
    // Tabs and other control characters would break up the line of a log, so each becomes a
    // question mark.
    for (QChar &c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    // The three-argument arg fills all places in one pass, so a "%2" inside the value stays as
    // text.
    return u"Ventrak.ini [%1] %2=%3: "_s.arg(section, key, shown);
}

// Empty is kept apart from NotANumber only so that integer notes can word the two cases
// differently.
enum class Integer { Ok, NotANumber, Empty };

// Decimal integer text; numbers beyond the int range saturate, so that a
// huge number is still "too big" rather than "not a number".
Integer parseWide(QStringView text, long long &out)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return Integer::Empty;
    qsizetype i = 0;
    bool negative = false;
    if (t.at(0) == u'-' || t.at(0) == u'+') {
        negative = t.at(0) == u'-';
        i = 1;
    }
    // A sign with no digits after it.
    if (i == t.size())
        return Integer::NotANumber;
    long long v = 0;
    // Far above the int range, yet low enough that one more step (v * 10 + 9) still fits in long
    // long. A run of nines stops growing at 13 digits; later characters are still checked, so a
    // letter after them gives NotANumber.
    constexpr long long kCap = 1LL << 40;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < u'0' || c > u'9')
            return Integer::NotANumber;
        if (v < kCap)
            v = v * 10 + (c.unicode() - u'0');
    }
    out = negative ? -v : v;
    return Integer::Ok;
}

// Fifteen significant digits show 0.98 as "0.98" rather than its binary expansion. Notes use a
// point whatever the system locale.
QString numberText(double v)
{
    return QLocale::c().toString(v, 'g', 15);
}

} // namespace

Checked<int> checkValue(const std::optional<QString> &text, const IntKey &k, QStringView section)
{
    if (!text)
        return {k.def, {}};
    long long v = 0;
    switch (parseWide(*text, v)) {
    case Integer::Empty:
        // arg applies to the literal alone, before the prefix is joined on, so percent signs in
        // the file's text cannot take the number.
        return {k.def, notePrefix(section, k.key, *text) + u"порожнє значення, взято типове %1"_s.arg(k.def)};
    case Integer::NotANumber:
        return {k.def, notePrefix(section, k.key, *text) + u"не ціле число, взято типове %1"_s.arg(k.def)};
    case Integer::Ok:
        break;
    }
    // lo and hi are ints, so a value between them survives the cast unchanged.
    if (v >= k.lo && v <= k.hi)
        return {int(v), {}};
    const QString range = u"поза межами %1..%2, "_s.arg(k.lo).arg(k.hi);
    // With their declared ranges, TimeOut=-5000 clamps to 500, while SpeedEBK=7 becomes -1.
    switch (k.outOfRange) {
    case OutOfRange::Clamp: {
        const int used = v < k.lo ? k.lo : k.hi;
        return {used, notePrefix(section, k.key, *text) + range + u"взято %1"_s.arg(used)};
    }
    case OutOfRange::NoChoice:
        return {-1, notePrefix(section, k.key, *text) + range + u"нічого не вибрано (-1)"_s};
    case OutOfRange::Default:
        break;
    }
    return {k.def, notePrefix(section, k.key, *text) + range + u"взято типове %1"_s.arg(k.def)};
}

Checked<bool> checkValue(const std::optional<QString> &text, const BoolKey &k, QStringView section)
{
    if (!text)
        return {k.def, {}};
    long long v = 0;
    // The saturated magnitude is never 0, so even a huge number reads as true; "-0" reads as
    // false.
    if (parseWide(*text, v) == Integer::Ok)
        return {v != 0, {}};
    return {k.def, notePrefix(section, k.key, *text) + u"не 0 і не 1, взято типове %1"_s.arg(k.def ? 1 : 0)};
}

Checked<double> checkValue(const std::optional<QString> &text, const DoubleKey &k, QStringView section)
{
    if (!text)
        return {k.def, {}};
    double v = 0;
    if (!parseSettingsDouble(*text, v))
        return {k.def, notePrefix(section, k.key, *text) + u"не число, взято типове %1"_s.arg(numberText(k.def))};
    if (v >= k.lo && v <= k.hi)
        return {v, {}};
    const QString range = u"поза межами %1..%2, "_s.arg(numberText(k.lo), numberText(k.hi));
    // Reals have no "nothing chosen" value, so anything but Clamp falls back to the default.
    // AutoKLZ=2 clamps to 1.25.
    const double used = k.outOfRange == OutOfRange::Clamp ? (v < k.lo ? k.lo : k.hi) : k.def;
    return {used, notePrefix(section, k.key, *text) + range + u"взято %1"_s.arg(numberText(used))};
}

Checked<int> readChecked(const IniDocument &doc, const IntKey &k, QStringView sectionSuffix)
{
    // The full name serves both the lookup and the note, so the note names the section as it
    // stands in the file.
    const QString section = sectionOf(k.section, sectionSuffix);
    return checkValue(doc.value(section, k.key), k, section);
}

Checked<bool> readChecked(const IniDocument &doc, const BoolKey &k, QStringView sectionSuffix)
{
    const QString section = sectionOf(k.section, sectionSuffix);
    return checkValue(doc.value(section, k.key), k, section);
}

Checked<double> readChecked(const IniDocument &doc, const DoubleKey &k, QStringView sectionSuffix)
{
    const QString section = sectionOf(k.section, sectionSuffix);
    return checkValue(doc.value(section, k.key), k, section);
}

// Replaces whatever listener was set before; the earlier owner's later removal then does nothing.
void setSettingsNoteListener(const void *owner, SettingsNoteListener listener)
{
    NoteListener &l = noteListener();
    QMutexLocker locker(&l.mutex);
    l.owner = owner;
    l.listener = std::move(listener);
}

void removeSettingsNoteListener(const void *owner)
{
    NoteListener &l = noteListener();
    QMutexLocker locker(&l.mutex);
    if (l.owner != owner)
        return;
    l.owner = nullptr;
    l.listener = nullptr;
}

// Leaves out untouched when it returns false.
bool parseSettingsDouble(QStringView text, double &out)
{
    QString t = text.trimmed().toString();
    if (t.isEmpty())
        return false;
    // "0,98" becomes "0.98". Text with both separators, such as "1,234.5", ends up with two points
    // and is refused.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // QLocale also accepts "inf" and "nan", which no range check could handle sensibly.
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

int read(const Ini &ini, const IntKey &k, QStringView sectionSuffix)
{
    const QString section = sectionOf(k.section, sectionSuffix);
    const Checked<int> c = checkValue(ini.value(section, k.key), k, section);
    tell(c.note);
    return c.value;
}

bool read(const Ini &ini, const BoolKey &k, QStringView sectionSuffix)
{
    const QString section = sectionOf(k.section, sectionSuffix);
    const Checked<bool> c = checkValue(ini.value(section, k.key), k, section);
    tell(c.note);
    return c.value;
}

QString read(const Ini &ini, const StringKey &k, QStringView sectionSuffix)
{
    return ini.readString(sectionOf(k.section, sectionSuffix), k.key, k.def.toString());
}

double read(const Ini &ini, const DoubleKey &k, QStringView sectionSuffix)
{
    const QString section = sectionOf(k.section, sectionSuffix);
    const Checked<double> c = checkValue(ini.value(section, k.key), k, section);
    tell(c.note);
    return c.value;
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
    // A group separator would make 1234.5 unreadable to parseSettingsDouble.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return {sectionOf(k.section, sectionSuffix), k.key.toString(), locale.toString(value, 'g', 15)};
}

// The value goes out as given; lo and hi apply only when it is read back.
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

// Kept by hand: a new integer key in the header is missed by whole-file checks until it is added
// here.
QList<IntKey> allIntKeys()
{
    using namespace keys;
    QList<IntKey> all{SpeedEBK, SpeedGas, TimeOut, VZ, TimeOut2, VZ2, TiniL, TWuP, BlokTyp, TypDiagn, TypDiagnG,
                      Vprysk, Fors, Potik, Potik2, RecordEngineLog, RecordCombinedLog, RecordGasLog,
                      RecordEngineTechLog, RecordGasTechLog, AutoTch, AutoFreq};
    // Each placement adds its four keys, 12 on top of the 22 listed above.
    for (const WindowPlacementKeys &p : {AcpPlacement, FlagssPlacement, ErrorrPPlacement})
        all += {p.top, p.left, p.height, p.width};
    return all;
}

QList<DoubleKey> allDoubleKeys()
{
    return {keys::AutoKLZ, keys::AutoALAM, keys::AutoStep};
}

// AutoKlz and AutoAlam are the switches; AutoKLZ and AutoALAM, differing only in case, are the
// reals in allDoubleKeys.
QList<BoolKey> allBoolKeys()
{
    return {keys::OutWindow, keys::MalGraf, keys::MalGrafG, keys::AutoKlz, keys::AutoAlam};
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
