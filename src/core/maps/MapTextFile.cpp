/*
 * Converts a curve to and from a text file of "Edata" lines holding hexadecimal bytes. Saving
 * encodes the points and writes them with a fixed spacing; loading cuts the text at that spacing,
 * so writer and reader must keep the same field width. readMapFile checks the text, then the
 * bytes, then the point values, and fills in the curve only when all of them pass. parseMapFile
 * uses the same cutting and conversion without those checks. Both loadMapFile functions end in
 * readMapFile, after the map and the file size are checked.
 */
#include "core/maps/MapTextFile.h"

#include "core/files/AtomicFile.h"
#include "core/files/RegularFile.h"
#include "core/maps/GasMapCatalogue.h"
#include "core/text/TypedNumber.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// The byte(s) of one point as the file stores them (truncated, low bits).
QList<std::uint8_t> fileBytes(GasMap map, double y)
{
    switch (gasMapInfo(map).encoding) {
    case GasMapEncoding::I16x1024: {
        // The low byte goes first: 1.5 is stored as 1536, or 0x0600, and gives 00 then 06.
        // pointValue relies on this order.
        const std::uint16_t v = gasLow16(gasStoredTrunc(y, 1024));
        return {std::uint8_t(v & 0xFF), std::uint8_t(v >> 8)};
    }
    case GasMapEncoding::I16: {
        const std::uint16_t v = gasLow16(gasStoredTrunc(y, 1));
        return {std::uint8_t(v & 0xFF), std::uint8_t(v >> 8)};
    }
    // The added 40 lets -40 be stored as 0; pointValue takes it off again.
    case GasMapEncoding::U8Plus40: return {gasLow8(gasStoredTrunc(y, 1, 40))};
    case GasMapEncoding::U8x10: return {gasLow8(gasStoredTrunc(y, 10))};
    case GasMapEncoding::U8: return {gasLow8(gasStoredTrunc(y, 1))};
    }
    return {};
}

QByteArray hexByte(std::uint8_t b)
{
    // Padding to two digits keeps each field three characters wide, so 10 becomes "$0A" and the
    // fields after it stay in their places.
    return '$' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
}

} // namespace

QByteArray mapFileText(GasMap map, const QVector<double> &working)
{
    const GasMapView &view = gasMapView(map);
    QByteArray out;
    int k = 0;
    for (int count : {view.firstLinePoints, view.secondLinePoints}) {
        if (count == 0)
            continue;
        QByteArrayList bytes;
        // Points missing from a short curve are written as 0, which keeps the line at its full
        // length.
        for (int i = 0; i < count; ++i, ++k)
            for (std::uint8_t b : fileBytes(map, k < working.size() ? working[k] : 0.0))
                bytes.append(hexByte(b));
        // The prefix is the 6 characters the reader skips, and ", " brings each field to the 5
        // characters it steps by.
        out += "Edata " + bytes.join(", ") + "\r\n";
    }
    return out;
}

// Reads "$" or "0x" as hexadecimal and anything else as decimal. The result may lie outside a
// byte, for example 300 or -5; readMapFile does the range check.
std::optional<int> mapFileNumber(QByteArrayView field)
{
    const QByteArray t = field.trimmed().toByteArray();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    int v = 0;
    if (t.startsWith('$'))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith("0x") || t.startsWith("0X"))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    // toInt(…, 16) on "$+1" and similar accepts a sign; a sign after "$" is
    // not a number in this format.
    if (ok && t.size() > 1 && (t[1] == '+' || t[1] == '-') && t.startsWith('$'))
        ok = false;
    return ok ? std::optional<int>(v) : std::nullopt;
}

namespace {

// One field of the file as the editor reads it.
struct FieldRead {
    bool present = false;      // the line reaches the field
    std::optional<int> number; // nullopt: not a number (reads 0)
    // Kept so that a refusal can quote what the file holds.
    QByteArray text;
};

// The map's fields line by line: lines[l] holds the fields of line l + 1,
// two per point of a 16-bit map, one per point of an 8-bit map.
QList<QList<FieldRead>> mapFileFields(GasMap map, const QByteArray &text)
{
    const GasMapView &view = gasMapView(map);
    const int fieldsPerPoint = gasMapInfo(map).bytesPerPoint();
    const QList<QByteArray> lines = text.split('\n');
    QList<QList<FieldRead>> out;
    int lineIndex = 0;
    for (int count : {view.firstLinePoints, view.secondLinePoints}) {
        if (count == 0)
            continue;
        // A line the file lacks is treated as empty, so its fields are still listed, as not
        // present. pointValue indexes the lists without checking and needs them at full length.
        QByteArray line = lineIndex < lines.size() ? lines[lineIndex] : QByteArray();
        ++lineIndex;
        // Left in place, the carriage return of a line that stops early could fall where the next
        // field begins and be taken for a field that is present but not a number.
        if (line.endsWith('\r'))
            line.chop(1);
        // The first 6 characters are skipped without being compared with "Edata ".
        const QByteArray data = line.size() > 6 ? line.mid(6) : QByteArray();
        QList<FieldRead> fields;
        // Fields stand 5 characters apart: "$LL, $HH, " or "$BB, ".
        for (int f = 0; f < count * fieldsPerPoint; ++f) {
            const qsizetype from = 5 * f;
            FieldRead r;
            // A field cut off by the end of the line still counts as present and is read from the
            // characters it has.
            if (from < data.size()) {
                r.present = true;
                r.text = data.mid(from, 3);
                r.number = mapFileNumber(r.text);
            }
            fields.append(r);
        }
        out.append(fields);
    }
    return out;
}

double pointValue(GasMap map, const QList<FieldRead> &fields, int k)
{
    const GasMapInfo &info = gasMapInfo(map);
    if (info.bytesPerPoint() == 2) {
        const int low = fields[2 * k].number.value_or(0);
        const int high = fields[2 * k + 1].number.value_or(0);
        // Fields 0 and 4 give 1024 / 1024 = 1.0. The bytes are read as unsigned, and a field
        // without a number counts as 0.
        return (high * 256.0 + low) / 1024.0;
    }
    const int b = fields[k].number.value_or(0);
    return info.encoding == GasMapEncoding::U8Plus40 ? b - 40.0 : double(b);
}

QVector<double> pointValues(GasMap map, const QList<QList<FieldRead>> &fields)
{
    const GasMapView &view = gasMapView(map);
    QVector<double> values;
    values.reserve(gasMapInfo(map).points);
    for (int l = 0; l < fields.size(); ++l) {
        const int count = l == 0 ? view.firstLinePoints : view.secondLinePoints;
        for (int k = 0; k < count; ++k)
            values.append(pointValue(map, fields[l], k));
    }
    // Fits the curve to the map's own number of points, filling any shortfall with 0.
    values.resize(gasMapInfo(map).points, 0.0);
    return values;
}

// Counted as a text editor counts, from 1; the character is the field's
// first one on its line ("Edata " included).
QString fieldPlace(int line, int field)
{
    // Line and field come in counted from 0: field 2 begins at character 6 + 10 + 1 = 17.
    return u"Рядок "_s + QString::number(line + 1) + u", поле "_s + QString::number(field + 1) + u" (символ "_s
        + QString::number(6 + 5 * field + 1) + u')';
}

// A point of a 16-bit map covers two fields, or 10 characters, so point 1 is named as fields 3 and
// 4, starting at character 17.
QString pointPlace(GasMap map, int line, int point)
{
    if (gasMapInfo(map).bytesPerPoint() == 1)
        return fieldPlace(line, point);
    return u"Рядок "_s + QString::number(line + 1) + u", поля "_s + QString::number(2 * point + 1) + u" і "_s
        + QString::number(2 * point + 2) + u" (символ "_s + QString::number(6 + 10 * point + 1) + u')';
}

QString quoted(const QByteArray &text)
{
    QString shown;
    // Control characters and bytes outside ASCII become "?", so the quoted text stays printable on
    // one line.
    for (char c : text)
        shown += (c >= 0x20 && c < 0x7F) ? QChar::fromLatin1(c) : QChar(u'?');
    return u'«' + shown + u'»';
}

} // namespace

QVector<double> parseMapFile(GasMap map, const QByteArray &text)
{
    return pointValues(map, mapFileFields(map, text));
}

MapValueLimits mapFileLimits(GasMap map)
{
    const GasMapView &view = gasMapView(map);
    if (view.hasDragLimits)
        return {view.dragMin, view.dragMax};
    // The controller reads its 16 bits signed (-32768..32767 / 1024) while a
    // file is read unsigned: only the lower half means the same to both.
    return {0.0, 32767.0 / 1024.0};
}

QString MapFileRead::doneMessage() const
{
    QString text = u"Ok!"_s;
    if (notNumbers > 0)
        text += u"\nПолів, що не є числами (прочитано як 0): "_s + QString::number(notNumbers) + u'.';
    if (missing > 0)
        text += u"\nПолів, яких немає у файлі (прочитано як 0): "_s + QString::number(missing) + u'.';
    return text;
}

// Accepts or refuses the text as a whole: a refusal leaves values empty and puts the reason in
// error. Absent or unreadable fields do not refuse the file by themselves; they are counted for
// doneMessage and read as 0. The byte-order mark and trailing Ctrl+Z must go before the search for
// control characters, which would refuse a Ctrl+Z.
MapFileRead readMapFile(GasMap map, const QByteArray &textIn)
{
    MapFileRead r;
    auto refuse = [&r](const QString &why) {
        r.ok = false;
        r.values.clear();
        r.error = why;
        return r;
    };
    QByteArray text = textIn;
    // A byte-order mark is how some editors tag UTF-8, not a character of
    // the line: the fields count from after it.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF"))
        return refuse(u"Файл записано в кодуванні UTF-16; збережіть його як звичайний текст (ANSI або UTF-8)."_s);
    // DOS editors may end a file with Ctrl+Z.
    while (text.endsWith('\x1A'))
        text.chop(1);
    if (text.trimmed().isEmpty())
        return refuse(u"Файл порожній."_s);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed and be
        // refused as control characters. They pass here and count as non-numbers if they fall in a
        // field.
        const auto c = static_cast<unsigned char>(text.at(i));
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F)
            return refuse(u"Це не текстовий файл графіка: рядок "_s
                          + QString::number(QByteArrayView(text).first(i).count('\n') + 1)
                          + u" містить двійковий байт 0x"_s
                          + QString::number(c, 16).toUpper().rightJustified(2, u'0') + u'.');
    }

    const QList<QList<FieldRead>> fields = mapFileFields(map, text);
    int numbers = 0;
    for (int l = 0; l < fields.size(); ++l) {
        for (int f = 0; f < fields[l].size(); ++f) {
            const FieldRead &field = fields[l][f];
            if (!field.present) {
                ++r.missing;
            } else if (!field.number) {
                ++r.notNumbers;
            } else {
                ++numbers;
                // In a 16-bit map a number above 255 in the low field would spill into the high
                // byte and give a different point.
                if (*field.number < 0 || *field.number > 255)
                    return refuse(fieldPlace(l, f) + u": "_s + quoted(field.text)
                                  + u" не вміщується в байт графіка (0..255)."_s);
            }
        }
    }
    // Unreadable fields are tolerated one by one, but with no number at all the curve would
    // consist only of substituted zeros.
    if (numbers == 0)
        return refuse(u"Жодне поле графіка не є числом: це не файл графіка «"_s + gasMapView(map).windowCaption
                      + u"»."_s);

    // Bytes that are valid singly can still form a point outside the map: with a maximum of 2,
    // fields 1 and 8 give 2049 / 1024 and are refused.
    const MapValueLimits limits = mapFileLimits(map);
    const GasMapView &view = gasMapView(map);
    // k numbers the points across both lines for the message, while p starts again on each line to
    // find the field.
    int k = 0;
    for (int l = 0; l < fields.size(); ++l) {
        const int count = l == 0 ? view.firstLinePoints : view.secondLinePoints;
        for (int p = 0; p < count; ++p, ++k) {
            const double v = pointValue(map, fields[l], p);
            if (v < limits.minimum || v > limits.maximum)
                return refuse(pointPlace(map, l, p) + u": точка "_s + QString::number(k) + u" дорівнює "_s
                              + numberForMessage(v, 4) + u", а графік допускає "_s
                              + numberForMessage(limits.minimum, 4) + u".."_s
                              + numberForMessage(limits.maximum, 4) + u'.');
        }
    }
    r.values = pointValues(map, fields);
    r.ok = true;
    return r;
}

bool saveMapFile(const QString &path, GasMap map, const QVector<double> &working, QString *error)
{
    return writeFileAtomically(path, mapFileText(map, working), {}, error);
}

MapFileRead loadMapFile(const QString &path, GasMap map)
{
    MapFileRead r;
    // Checked before opening, so a map that cannot be loaded is reported as such even when the
    // path is bad.
    if (!gasMapLoadable(map)) {
        r.error = u"Графік «"_s + gasMapView(map).windowCaption + u"» не завантажується з файлу."_s;
        return r;
    }
    QFile in;
    if (!openRegularFile(in, path, &r.error))
        return r;
    return loadMapFile(in, path, map);
}

// Reads from a file the caller has already opened, starting at its current position; path serves
// only for the messages. The map is checked again because this function can be called directly.
MapFileRead loadMapFile(QFile &in, const QString &path, GasMap map)
{
    MapFileRead r;
    if (!gasMapLoadable(map)) {
        r.error = u"Графік «"_s + gasMapView(map).windowCaption + u"» не завантажується з файлу."_s;
        return r;
    }
    const QString tooLarge = u"Файл "_s + path + u" завеликий для файлу графіка."_s;
    if (in.size() > kMaxMapFileSize) {
        r.error = tooLarge;
        return r;
    }
    // The size reported above may be out of date or unknown for some files, so one byte more than
    // the limit is requested: receiving it proves the file is too large, and no more than that is
    // held in memory.
    const QByteArray text = in.read(kMaxMapFileSize + 1);
    if (text.size() > kMaxMapFileSize) {
        r.error = tooLarge;
        return r;
    }
    r = readMapFile(map, text);
    if (!r.ok)
        r.error = u"Файл графіка "_s + path + u" не завантажено. "_s + r.error;
    return r;
}

} // namespace ventrak
