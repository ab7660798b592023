/*
 * Converts calibrations between the bytes of a firmware image and the numbers or text a user sees,
 * and also edits, compares, copies, exports and imports them. A CatalogueEntry tells where a
 * calibration lies and of which kind it is, and many functions branch on that kind. Raw constants
 * are scaled by a power of ten and raw table points by a divisor; on the way back the product is
 * rounded before it is truncated. Writing functions check the full span first, so a refusal leaves
 * the bytes as they were. Nothing is remembered between calls.
 */
#include "core/firmware/FirmwareValues.h"

#include "core/tables/TextHelpers.h"
#include "core/text/TypedNumber.h"

#include <QLocale>

#include <cmath>

namespace ventrak {

namespace {

// The sum is done in qint64, so an int address near its maximum cannot wrap round. A count of 0
// passes, even at the very end of the bytes.
bool inside(const QByteArray &bytes, qint64 address, qint64 count)
{
    return address >= 0 && count >= 0 && address + count <= bytes.size();
}

double power10(int decimals)
{
    return std::pow(10.0, decimals);
}

// Low 16 bits of a double truncated toward zero, whatever its size.
qint16 low16(double v)
{
    // fmod gives NaN for an infinity, and converting NaN to an integer is undefined.
    if (!std::isfinite(v))
        return 0;
    // fmod keeps the sign and brings the size below 65536, so the cast that follows is defined:
    // 70000 gives 4464, 40000 gives -25536 and -1.5 gives -1.
    const double t = std::trunc(std::fmod(v, 65536.0));
    return qint16(quint16(qint64(t) & 0xFFFF));
}

} // namespace

QString OutSS(int value, int decimals)
{
    if (decimals == 0)
        return QString::number(value);
    if (decimals < 0 || decimals > 6)
        return {};
    QLocale locale;
    // Without this option many locales would put a thousands separator into numbers such as
    // 12345.6.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(value) / power10(decimals), 'f', decimals);
}

int optionBit(const QByteArray &image, const CatalogueEntry &entry)
{
    if (!inside(image, entry.address, 1))
        return 0;
    return BitToInteger(quint8(image[entry.address]), entry.bit);
}

int constantRaw(const QByteArray &image, const CatalogueEntry &entry)
{
    const qint16 v = ArrToInt(image, entry.address, entry.size);
    // One-byte constants are unsigned: 0xC8 reads as 200, not -56. Two-byte ones keep their sign.
    return entry.size == 1 ? int(quint8(v)) : int(v);
}

// calibrationsEqual compares constants by this text, so a change of its format or precision also
// changes which constants count as equal.
QString calibrationValueText(const QByteArray &image, const CatalogueEntry &entry)
{
    switch (entry.kind) {
    case CalibrationKind::Option:
        return optionBit(image, entry) ? QStringLiteral("Увімкнено") : QStringLiteral("Вимкнено");
    case CalibrationKind::Constant:
        if (entry.size < 1)
            return QStringLiteral("ххххххххх");
        return OutSS(constantRaw(image, entry), entry.decimals) + u' ' + entry.units;
    case CalibrationKind::Table2D:
        return QStringLiteral("2D графік");
    case CalibrationKind::Table3D:
        return QStringLiteral("3D графік");
    }
    return {};
}

bool setOptionBit(QByteArray &image, int address, int bit, bool on)
{
    if (!inside(image, address, 1) || bit < 0 || bit > 7)
        return false;
    // The other seven bits of the byte belong to other settings or data and must survive:
    // switching bit 3 on in 0x01 uses mask 0x08 and gives 0x09, and switching it off gives 0x01
    // again.
    const quint8 mask = quint8(1u << bit);
    quint8 b = quint8(image[address]);
    b = on ? quint8(b | mask) : quint8(b & ~mask);
    image[address] = char(b);
    return true;
}

qint64 constantRawFromValue(double value, int decimals)
{
    if (decimals < 0 || decimals > 6 || !std::isfinite(value))
        return 0;
    // The product is rounded to 9 significant decimals first, so 12.34 × 100
    // gives 1234 and not 1233.9999… truncated to 1233.
    const double product = value * power10(decimals);
    // Six decimal places of the product are kept, so 1233.9999999 becomes 1234, while 1233.9999
    // stays as it is and is truncated to 1233.
    const double cleaned = std::round(product * 1e6) / 1e6;
    // The remainder by 2^32 keeps the number within qint64 for the cast and leaves the low bits,
    // which storeConstant uses, unchanged.
    return qint64(std::trunc(std::fmod(cleaned, 4294967296.0)));
}

bool storeConstant(QByteArray &image, int address, int size, qint64 raw)
{
    if ((size != 1 && size != 2) || !inside(image, address, size))
        return false;
    // Higher bits are dropped without a check: 300 (0x12C) in a one-byte constant is stored as 44.
    // readConstantInput refuses such numbers beforehand.
    image[address] = char(raw & 0xFF);
    if (size == 2)
        image[address + 1] = char((raw >> 8) & 0xFF);
    return true;
}

std::optional<double> parseUserNumber(const QString &text)
{
    return parseTypedNumber(text).value;
}

std::optional<ConstantRange> constantRange(int size, int decimals)
{
    if (decimals < 0 || decimals > 6)
        return std::nullopt;
    // These limits must agree with constantRaw, which reads one byte as unsigned and two bytes as
    // signed.
    if (size == 1)
        return ConstantRange{0, 255};
    if (size == 2)
        return ConstantRange{-32768, 32767};
    return std::nullopt;
}

QString constantRangeText(const CatalogueEntry &entry)
{
    const auto range = constantRange(entry.size, entry.decimals);
    if (!range)
        return {};
    QString text = QStringLiteral("від %1 до %2").arg(OutSS(int(range->minRaw), entry.decimals),
                                                    OutSS(int(range->maxRaw), entry.decimals));
    if (!entry.units.isEmpty())
        text += u' ' + entry.units;
    return text;
}

ConstantInput readConstantInput(QStringView text, const CatalogueEntry &entry)
{
    ConstantInput in;
    const auto range = constantRange(entry.size, entry.decimals);
    if (!range) {
        in.error = QStringLiteral("Цей параметр не редагується.");
        return in;
    }
    const TypedNumber n = parseTypedNumber(text, NumberRule{}, entry.name);
    if (!n.ok()) {
        in.error = n.error;
        return in;
    }
    // As constantRawFromValue, but checked before any bits are dropped.
    const double product = std::round(*n.value * power10(entry.decimals) * 1e6) / 1e6;
    const double raw = std::trunc(product);
    // The test is done on the truncated double, before the cast, so a huge number never reaches
    // qint64. With one byte and one decimal, 25.6 becomes 256 and is refused, while 25.59 becomes
    // 255.9, is stored as 255 and is marked as shortened.
    if (raw < double(range->minRaw) || raw > double(range->maxRaw)) {
        in.error = QStringLiteral("Поле «%1»: значення %2 не вміщується в параметр, допустимо %3.")
                       .arg(entry.name, numberForMessage(*n.value, std::max(n.decimals, 0)),
                            constantRangeText(entry));
        return in;
    }
    in.raw = qint64(raw);
    in.shortened = raw != product;
    return in;
}

QList<qint16> readTableRaw(const QByteArray &bytes, int address, int count)
{
    QList<qint16> out;
    // A negative count must not reach reserve(); the loop then does not run and the list stays
    // empty.
    out.reserve(qMax(count, 0));
    for (int p = 0; p < count; ++p)
        out.append(ArrToInt(bytes, address + 2 * p, 2));
    return out;
}

bool writeTableRaw(QByteArray &bytes, int address, const QList<qint16> &raw)
{
    if (!inside(bytes, address, qint64(raw.size()) * 2))
        return false;
    for (int p = 0; p < raw.size(); ++p) {
        // The unsigned copy makes the shift below fill with zeros: -2 is 0xFFFE and is stored as
        // FE, then FF.
        const quint16 v = quint16(raw[p]);
        bytes[address + 2 * p] = char(v & 0xFF);
        bytes[address + 2 * p + 1] = char(v >> 8);
    }
    return true;
}

// A divisor of 0 counts as 1 here, in tableRawFromValue and in snapToStep, so the three agree and
// do not divide by zero.
double tableValue(qint16 raw, int divisor)
{
    return double(raw) / double(divisor == 0 ? 1 : divisor);
}

// Nothing is clamped: 4000 with divisor 10 makes 40000, whose low 16 bits read as -25536.
// tableValueLimits gives the range that fits.
qint16 tableRawFromValue(double value, int divisor)
{
    const double product = value * double(divisor == 0 ? 1 : divisor);
    // Values that are meant to be whole steps (0.3 × 10) must not lose one
    // to the binary representation before truncation.
    return low16(std::round(product * 1e6) / 1e6);
}

double snapToStep(double value, int divisor)
{
    const int d = divisor == 0 ? 1 : divisor;
    // Takes the nearest step, where tableRawFromValue truncates: with divisor 10, 0.26 becomes
    // 0.3, and 0.25 is exactly halfway at 2.5 and becomes 0.2.
    return std::nearbyint(value * d) / d; // default rounding mode: halves to even
}

std::optional<TableOp> tableOpFromSymbol(QChar symbol)
{
    switch (symbol.unicode()) {
    case u'+':
        return TableOp::Add;
    case u'-':
        return TableOp::Subtract;
    case u'X':
    case u'x':
    case u'*':
        return TableOp::Multiply;
    case u'/':
        return TableOp::Divide;
    case u'=':
        return TableOp::Set;
    default:
        return std::nullopt;
    }
}

double applyTableOp(TableOp op, double old, double operand)
{
    switch (op) {
    case TableOp::Add:
        return old + operand;
    case TableOp::Subtract:
        return old - operand;
    case TableOp::Multiply:
        return old * operand;
    case TableOp::Divide:
        // Keeps the old value so that the function has a finite answer here; the user is told of
        // the refusal through tableOpRefusal.
        return operand == 0.0 ? old : old / operand;
    case TableOp::Set:
        return operand;
    }
    return old;
}

QString tableOpRefusal(TableOp op, double operand)
{
    if (op == TableOp::Divide && operand == 0.0)
        return QStringLiteral("Ділення на 0 неможливе: вкажіть величину, відмінну від нуля.");
    return {};
}

bool applyTableOpToRaw(QByteArray &work, int points, int isolines, int isoline, int first, int last, TableOp op,
                       double operand, int divisor, QString *error)
{
    // This and the range checks come before the first write, so a failed call leaves no
    // half-changed table. Only a refused operation fills `error`; a bad range or a too small
    // buffer returns false without a text.
    const QString refusal = tableOpRefusal(op, operand);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    if (points < 1 || isolines < 1 || isoline >= isolines || isoline < -1 || first < 0 || last >= points)
        return false;
    // Multiplying in qint64 keeps large counts from overflowing before the comparison.
    if (qint64(points) * isolines * 2 > work.size())
        return false;
    if (last < first)
        return true; // an empty range changes nothing
    const int k0 = isoline < 0 ? 0 : isoline;
    const int k1 = isoline < 0 ? isolines - 1 : isoline;
    for (int k = k0; k <= k1; ++k) {
        for (int i = first; i <= last; ++i) {
            // Isolines lie one after another, two bytes per point: with 16 points, point 3 of
            // isoline 2 is at (2 × 16 + 3) × 2 = 70.
            const int at = (k * points + i) * 2;
            const double old = tableValue(ArrToInt(work, at, 2), divisor);
            // The operation works on shown values, not raw ones. Raw 25 with divisor 10 is 2.5;
            // multiplied by 1.5 it is 3.75, which goes back as 37.5 and is truncated to 37.
            const quint16 raw = quint16(tableRawFromValue(applyTableOp(op, old, operand), divisor));
            work[at] = char(raw & 0xFF);
            work[at + 1] = char(raw >> 8);
        }
    }
    return true;
}

bool calibrationsEqual(const QByteArray &a, const QByteArray &b, const CatalogueEntry &entry)
{
    switch (entry.kind) {
    case CalibrationKind::Option:
        return optionBit(a, entry) == optionBit(b, entry);
    case CalibrationKind::Constant:
        return calibrationValueText(a, entry) == calibrationValueText(b, entry);
    case CalibrationKind::Table2D:
        for (int p = 0; p < entry.points; ++p) {
            if (tableValue(ArrToInt(a, entry.address + 2 * p, 2), entry.divisor)
                != tableValue(ArrToInt(b, entry.address + 2 * p, 2), entry.divisor))
                return false;
        }
        return true;
    case CalibrationKind::Table3D: {
        // The isoline count comes from the entry's own list here, while the copying and file
        // functions below get theirs from the caller.
        const int n = isolineCountForCompare(entry.isolineList) * entry.points * 2;
        return a.mid(entry.address, n) == b.mid(entry.address, n);
    }
    }
    return true;
}

int replaceCalibration(QByteArray &to, const QByteArray &from, const CatalogueEntry &entry, int isolines)
{
    if (entry.kind == CalibrationKind::Option) {
        // An option is copied as a single bit, so the other bits of the target byte stay; the 1
        // returned stands for the byte that holds it.
        if (!inside(from, entry.address, 1) || !setOptionBit(to, entry.address, entry.bit, optionBit(from, entry)))
            return 0;
        return 1;
    }
    const int n = calibrationByteCount(entry, isolines);
    if (n <= 0 || !inside(to, entry.address, n) || !inside(from, entry.address, n))
        return 0;
    // Equal lengths on both sides keep the image size, without which FirmwareModel::change would
    // reject the edit.
    to.replace(entry.address, n, from.mid(entry.address, n));
    return n;
}

QString calibrationFileExtension(CalibrationKind kind)
{
    switch (kind) {
    case CalibrationKind::Option:
        return QStringLiteral("bin0");
    case CalibrationKind::Constant:
        return QStringLiteral("bin1");
    case CalibrationKind::Table2D:
        return QStringLiteral("Bin2");
    case CalibrationKind::Table3D:
        return QStringLiteral("Bin3");
    }
    return {};
}

static int calibrationFileSize(const CatalogueEntry &entry, int isolines)
{
    // A constant's file holds two bytes whatever its size in the image, so this can differ from
    // calibrationByteCount.
    if (entry.kind == CalibrationKind::Constant)
        return 2;
    return calibrationByteCount(entry, isolines);
}

std::optional<QByteArray> exportCalibration(const QByteArray &image, const CatalogueEntry &entry, int isolines,
                                            QString *error)
{
    const int n = calibrationByteCount(entry, isolines);
    if (n <= 0 || !inside(image, entry.address, n)) {
        if (error)
            *error = QStringLiteral("Калібрування «%1» лежить поза вікном прошивки.").arg(entry.name);
        return std::nullopt;
    }
    switch (entry.kind) {
    case CalibrationKind::Option:
        // The file holds the option's value, 0 or 1, and not the image byte with its neighbouring
        // bits.
        return QByteArray(1, char(optionBit(image, entry)));
    case CalibrationKind::Constant: {
        const quint16 v = quint16(ArrToInt(image, entry.address, entry.size));
        QByteArray out(2, '\0');
        out[0] = char(v & 0xFF);
        out[1] = char(v >> 8);
        return out;
    }
    case CalibrationKind::Table2D:
    case CalibrationKind::Table3D:
        return image.mid(entry.address, n);
    }
    return std::nullopt;
}

bool importCalibration(QByteArray &image, const CatalogueEntry &entry, int isolines, const QByteArray &file,
                       QString *error)
{
    // `need` is the length of the file and `span` the bytes covered in the image. Both must be
    // positive before anything is compared or written.
    const int need = calibrationFileSize(entry, isolines);
    const int span = calibrationByteCount(entry, isolines);
    if (need <= 0 || span <= 0 || !inside(image, entry.address, span)) {
        if (error)
            *error = QStringLiteral("Калібрування «%1» лежить поза вікном прошивки.").arg(entry.name);
        return false;
    }
    // An exact match also makes file[0], and file[1] for a constant, valid to read below.
    if (file.size() != need) {
        if (error)
            *error = QStringLiteral("Файл калібрування має %1 байт, а для «%2» потрібно %3. Нічого не змінено.")
                         .arg(file.size())
                         .arg(entry.name)
                         .arg(need);
        return false;
    }
    switch (entry.kind) {
    case CalibrationKind::Option:
        // Only the value 1 switches the option on; every other byte switches it off.
        return setOptionBit(image, entry.address, entry.bit, quint8(file[0]) == 1);
    case CalibrationKind::Constant:
        image[entry.address] = file[0];
        // For a one-byte constant the file's second byte is ignored, so the byte after it in the
        // image is not overwritten.
        if (entry.size == 2)
            image[entry.address + 1] = file[1];
        return true;
    case CalibrationKind::Table2D:
    case CalibrationKind::Table3D:
        // For tables `need` equals `span`, so the replacement stays inside the checked bytes and
        // keeps the image size.
        image.replace(entry.address, need, file);
        return true;
    }
    return false;
}

} // namespace ventrak
