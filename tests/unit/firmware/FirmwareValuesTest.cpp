// Reading and writing calibrations in an image: constants, options, tables,
// the five table operations, comparison, replacement and calibration files.
#include "core/firmware/FirmwareValues.h"

#include <QLocale>

#include <optional>

#include <gtest/gtest.h>

using namespace ventrak;

namespace {

// Expected texts use a decimal comma, which depends on Qt's process-wide default locale. The
// destructor puts the C locale back even when an ASSERT leaves the test early, so later tests do
// not inherit the Ukrainian one.
struct CLocale {
    CLocale() { QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine)); }
    ~CLocale() { QLocale::setDefault(QLocale::c()); }
};

// The name mixes Latin and Cyrillic text; the input tests look for it whole inside the refusal
// message.
CatalogueEntry constant(int address, int size, int decimals, const QString &units = QStringLiteral("мс"))
{
    CatalogueEntry e;
    e.name = QStringLiteral("C_TEST тест");
    e.kind = CalibrationKind::Constant;
    e.address = address;
    e.size = size;
    e.decimals = decimals;
    e.units = units;
    e.supported = true;
    return e;
}

CatalogueEntry option(int address, int bit)
{
    CatalogueEntry e;
    e.name = QStringLiteral("Option_T тест");
    e.kind = CalibrationKind::Option;
    e.address = address;
    e.bit = bit;
    return e;
}

// Each point takes two bytes, so a table of 4 points at address 40 occupies bytes 40 to 47.
CatalogueEntry table2D(int address, int points, int divisor = 1)
{
    CatalogueEntry e;
    e.name = QStringLiteral("T_CURVE крива");
    e.kind = CalibrationKind::Table2D;
    e.address = address;
    e.points = points;
    e.divisor = divisor;
    return e;
}

// The entry stores no isoline count, only a list number from which the count follows: the
// comparison cases expect 16 isolines for list 0 and 32 for list 1.
CatalogueEntry table3D(int address, int points, int list)
{
    CatalogueEntry e = table2D(address, points);
    e.kind = CalibrationKind::Table3D;
    e.isolineList = list;
    return e;
}

QByteArray image()
{
    return QByteArray(27008, '\0');
}

// Takes ints so that values above 0x7F can be written plainly; each is cut down to one byte here.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

} // namespace

TEST(FirmwareValues, ConstantTextFromImageBytes)
{
    CLocale ukrainian;
    struct Case {
        QByteArray stored;
        int size;
        int decimals;
        QString text;
    };
    // Two-byte constants are little-endian and signed: 38 FF is 0xFF38, or -200, and D2 04 is
    // 1234, shown as 12,34 with two decimals. One-byte constants are unsigned, so C8 is 200. Seven
    // decimals are beyond what is formatted, which leaves only the unit.
    const Case cases[] = {
        {bytes({0x38, 0xFF}), 2, 0, QStringLiteral("-200 мс")},
        {bytes({0x38, 0xFF}), 2, 1, QStringLiteral("-20,0 мс")},
        {bytes({0xC8}), 1, 0, QStringLiteral("200 мс")},
        {bytes({0xD2, 0x04}), 2, 2, QStringLiteral("12,34 мс")},
        {bytes({0x01, 0x00}), 2, 6, QStringLiteral("0,000001 мс")},
        {bytes({0x10, 0x27}), 2, 7, QStringLiteral(" мс")},
        {bytes({0xFF, 0x7F}), 2, 0, QStringLiteral("32767 мс")},
    };
    for (const Case &c : cases) {
        QByteArray img = image();
        img.replace(100, c.stored.size(), c.stored);
        // The byte after a 1-byte constant must not count.
        if (c.size == 1)
            img[101] = char(0xFF);
        EXPECT_EQ(calibrationValueText(img, constant(100, c.size, c.decimals)), c.text) << c.text.toStdString();
    }
    // A size of 0 cannot be read as a number, so a fixed placeholder text is shown instead.
    EXPECT_EQ(calibrationValueText(image(), constant(100, 0, 0)), QStringLiteral("ххххххххх"));
}

TEST(FirmwareValues, OutSSDecimals)
{
    CLocale ukrainian;
    // The first argument is the raw integer and the second the number of decimals: 12345 with 3
    // gives 12,345. An unsupported count of decimals gives an empty string, not an unscaled
    // number.
    EXPECT_EQ(OutSS(-200, 0), QStringLiteral("-200"));
    EXPECT_EQ(OutSS(12345, 3), QStringLiteral("12,345"));
    EXPECT_EQ(OutSS(5, 7), QString());
}

TEST(FirmwareValues, ConstantStoredFromTypedValue)
{
    struct Case {
        const char *typed;
        int size;
        int decimals;
        QByteArray stored; // bytes at address, address + 1
    };
    // The typed value is scaled by the decimals, truncated and cut to the stored width. For one
    // byte, 300 becomes 300 - 256 = 44; for two, 70000 becomes 70000 - 65536 = 4464, or 0x1170.
    // The 0,29 case guards against floating-point error: 0.29 * 100 is slightly below 29 in a
    // double, and plain truncation would store 28.
    const Case cases[] = {
        {"12,34", 2, 2, bytes({0xD2, 0x04})},
        {"12.34", 2, 2, bytes({0xD2, 0x04})},
        {"300", 1, 0, bytes({44, 0x99})},
        {"-1,5", 2, 1, bytes({0xF1, 0xFF})},
        {"0,29", 2, 2, bytes({29, 0})},
        {"1,99", 2, 1, bytes({19, 0})}, // truncated toward zero
        {"-1,99", 2, 1, bytes({0xED, 0xFF})},
        {"70000", 2, 0, bytes({0x70, 0x11})}, // low 16 bits
    };
    for (const Case &c : cases) {
        QByteArray img = image();
        // A marker in the second byte shows whether a one-byte store spills over; a two-byte store
        // must overwrite it.
        img[201] = char(0x99);
        const auto value = parseUserNumber(QString::fromUtf8(c.typed));
        ASSERT_TRUE(value) << c.typed;
        ASSERT_TRUE(storeConstant(img, 200, c.size, constantRawFromValue(*value, c.decimals))) << c.typed;
        EXPECT_EQ(img.mid(200, 2), c.stored) << c.typed;
        // Joins everything around the two target bytes, 27008 - 2 = 27006 of them, to prove that
        // nothing else was written.
        EXPECT_EQ(img.left(200) + img.mid(202), QByteArray(27006, '\0')) << c.typed;
    }
    EXPECT_FALSE(parseUserNumber(QStringLiteral("12,3,4")));
    EXPECT_FALSE(parseUserNumber(QStringLiteral("abc")));
    QByteArray img = image();
    // The second byte would fall at 27008, one past the end. The store is refused whole, so the
    // first byte is not written either.
    EXPECT_FALSE(storeConstant(img, 27007, 2, 1));
    EXPECT_EQ(img, image());
}

TEST(FirmwareValues, OptionIsOneBitOfItsByte)
{
    QByteArray img = image();
    img[50] = char(0b10101000); // bit 3 set
    const CatalogueEntry bit3 = option(50, 3);
    EXPECT_EQ(optionBit(img, bit3), 1);
    EXPECT_EQ(calibrationValueText(img, bit3), QStringLiteral("Увімкнено"));
    EXPECT_EQ(optionBit(img, option(50, 4)), 0);
    ASSERT_TRUE(setOptionBit(img, 50, 3, false));
    EXPECT_EQ(quint8(img[50]), 0b10100000);
    EXPECT_EQ(calibrationValueText(img, bit3), QStringLiteral("Вимкнено"));
    ASSERT_TRUE(setOptionBit(img, 50, 0, true));
    EXPECT_EQ(quint8(img[50]), 0b10100001);
    // Bits run from 0 to 7 and addresses from 0 to 27007; each of these calls is one step past its
    // limit.
    EXPECT_FALSE(setOptionBit(img, 50, 8, true));
    EXPECT_FALSE(setOptionBit(img, 27008, 0, true));
}

// A table value is the raw number divided by the divisor. The way back must round to the nearest
// raw number, or an untouched point could drift by one each time it is shown and stored.
TEST(FirmwareValues, TableDivisorRoundTripAndSteps)
{
    // Divisor 10: raw 3 and 7 show 0.3 and 0.7 and go back as 3 and 7.
    for (qint16 raw : {qint16(3), qint16(7), qint16(-7), qint16(29), qint16(32767), qint16(-32768)})
        EXPECT_EQ(tableRawFromValue(tableValue(raw, 10), 10), raw) << raw;
    // Dragging with divisor 4 snaps to quarter steps.
    struct Snap {
        double cursor;
        double snapped;
    };
    // The cursor is multiplied by 4, rounded and divided again: 0.13 gives 0.52, then 1, then
    // 0.25. Exact halves go to the even step, so 0.125 (0.5 steps) falls to 0 while 0.375 (1.5
    // steps) rises to 0.5.
    const Snap snaps[] = {{0.1, 0.0}, {0.13, 0.25}, {0.3, 0.25}, {0.4, 0.5}, {-0.3, -0.25}, {0.125, 0.0},
                          {0.375, 0.5}, {1.87, 1.75}};
    for (const Snap &s : snaps)
        EXPECT_DOUBLE_EQ(snapToStep(s.cursor, 4), s.snapped) << s.cursor;
    // Unlike readConstantInput, this conversion does not refuse a value outside 16 bits: 40000
    // wraps to -25536.
    EXPECT_EQ(tableRawFromValue(40000, 1), qint16(40000 - 65536));
}

TEST(FirmwareValues, OperationsOnARangeOfOneCurve)
{
    struct Case {
        char symbol;
        double operand;
        QList<qint16> expected;
    };
    const QList<qint16> start = {10, 20, 30, 40, 50, 60};
    // Both ends of the range are included. Operands of +, - and = are in displayed units, so with
    // divisor 10 adding 0.5 adds 5 to the raw number and setting -0.3 stores -3. X and / take a
    // plain factor, so X 2 turns 30 into 60 whatever the divisor.
    const Case cases[] = {
        {'+', 0.5, {10, 20, 35, 45, 55, 60}}, // points 2..4, divisor 10
        {'-', 1, {10, 20, 20, 30, 40, 60}},
        {'X', 2, {10, 20, 60, 80, 100, 60}},
        {'/', 2, {10, 20, 15, 20, 25, 60}},
        {'=', -0.3, {10, 20, -3, -3, -3, 60}},
    };
    for (const Case &c : cases) {
        QByteArray work(12, '\0');
        ASSERT_TRUE(writeTableRaw(work, 0, start));
        const auto op = tableOpFromSymbol(QChar::fromLatin1(c.symbol));
        ASSERT_TRUE(op);
        // The arguments after the buffer are points per isoline, isoline count, chosen isoline,
        // first and last point, operation, operand and divisor. A single curve is passed as one
        // isoline with index 0.
        ASSERT_TRUE(applyTableOpToRaw(work, 6, 1, 0, 2, 4, *op, c.operand, 10)) << c.symbol;
        EXPECT_EQ(readTableRaw(work, 0, 6), c.expected) << c.symbol;
    }
}

TEST(FirmwareValues, DivisionByZeroIsRefusedAndChangesNothing)
{
    QByteArray work(8, '\0');
    ASSERT_TRUE(writeTableRaw(work, 0, {1, 2, 3, 4}));
    const QByteArray before = work;
    QString error;
    EXPECT_FALSE(applyTableOpToRaw(work, 4, 1, 0, 0, 3, TableOp::Divide, 0.0, 1, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(work, before);
    // tableOpRefusal gives the reason without touching any data; an empty string means the
    // operation is allowed. Multiplying by zero is, since its result is well defined.
    EXPECT_FALSE(tableOpRefusal(TableOp::Divide, 0.0).isEmpty());
    EXPECT_TRUE(tableOpRefusal(TableOp::Multiply, 0.0).isEmpty());
}

TEST(FirmwareValues, SetOverAllIsolinesTouchesOnlyTheRange)
{
    // 16 isolines × 8 points, inside a larger buffer of 0x5A bytes.
    const int points = 8, isolines = 16;
    QByteArray work(points * isolines * 2, '\x5A');
    const QByteArray before = work;
    // An isoline index of -1 applies the operation to every isoline, still limited to points 2 to
    // 5 of each.
    ASSERT_TRUE(applyTableOpToRaw(work, points, isolines, -1, 2, 5, TableOp::Set, 0.0, 4));
    for (int k = 0; k < isolines; ++k) {
        for (int p = 0; p < points; ++p) {
            // Isolines lie one after another, two bytes per point: isoline 1, point 2 starts at (1
            // * 8 + 2) * 2 = 20.
            const int at = (k * points + p) * 2;
            const QByteArray expected = (p >= 2 && p <= 5) ? QByteArray(2, '\0') : before.mid(at, 2);
            EXPECT_EQ(work.mid(at, 2), expected) << k << "," << p;
        }
    }
    // One isoline only leaves the others alone; an empty range changes nothing.
    QByteArray one = before;
    // Isoline 3 fills bytes 48 to 63, so the bytes before 48 and from 64 on must stay as they
    // were.
    ASSERT_TRUE(applyTableOpToRaw(one, points, isolines, 3, 0, 7, TableOp::Add, 1.0, 1));
    EXPECT_EQ(one.left(3 * points * 2), before.left(3 * points * 2));
    EXPECT_EQ(one.mid(4 * points * 2), before.mid(4 * points * 2));
    EXPECT_NE(one, before);
    QByteArray empty = before;
    // A first point beyond the last one counts as an empty range, which succeeds without doing
    // anything.
    EXPECT_TRUE(applyTableOpToRaw(empty, points, isolines, 0, 5, 2, TableOp::Set, 0.0, 1));
    EXPECT_EQ(empty, before);
    // Indexes stop at 15 for 16 isolines, so 16 is refused.
    EXPECT_FALSE(applyTableOpToRaw(empty, points, isolines, 16, 0, 1, TableOp::Set, 0.0, 1));
    // Seventeen isolines would need 17 * 8 * 2 = 272 bytes, but the buffer has 256; the size is
    // checked against the whole table, not just the points in the range.
    EXPECT_FALSE(applyTableOpToRaw(empty, points, isolines + 1, -1, 0, 1, TableOp::Set, 0.0, 1));
}

TEST(FirmwareValues, CompareMarksByKind)
{
    QByteArray a = image();
    QByteArray b = image();
    struct Case {
        CatalogueEntry entry;
        int offset; // byte changed in b
        bool equal;
    };
    // Each kind compares only the bytes or the bit it owns, so the cases sit on both sides of its
    // end. A table of 4 points at 40 ends at byte 47. With list 0 the 3D table at 100 takes 16 * 8
    // = 128 bytes, up to 227; byte 228 lies outside it, yet inside the 32 isolines of list 1.
    const Case cases[] = {
        {option(10, 2), 10, true},      // b's byte changes in bit 0 only (below)
        {constant(20, 1, 0), 21, true}, // the byte after a 1-byte constant
        {constant(20, 2, 0), 21, false},
        {table2D(40, 4), 47, false},
        {table2D(40, 4), 48, true},
        {table3D(100, 4, 0), 100 + 16 * 8 - 1, false}, // last byte of 16 isolines
        {table3D(100, 4, 0), 100 + 16 * 8, true},
        {table3D(100, 4, 1), 100 + 16 * 8, false}, // list 1 counts 32 isolines
    };
    for (const Case &c : cases) {
        QByteArray changed = b;
        // Flipping the lowest bit always makes the byte differ, and leaves bit 2 of the option
        // case alone.
        changed[c.offset] = char(quint8(changed[c.offset]) ^ 0x01);
        EXPECT_EQ(calibrationsEqual(a, changed, c.entry), c.equal) << c.entry.name.toStdString() << " " << c.offset;
    }
}

TEST(FirmwareValues, ReplaceCopiesExactlyTheCalibration)
{
    QByteArray to = image();
    const QByteArray from(27008, '\x77');
    // The result is the number of bytes written: 16 points * 16 isolines * 2 = 512. The target
    // starts as zeros and the source is all 0x77, so counting 0x77 finds any extra byte.
    EXPECT_EQ(replaceCalibration(to, from, table3D(1000, 16, 0), 16), 512);
    EXPECT_EQ(to.count('\x77'), 512);
    EXPECT_EQ(to.mid(1000, 512), from.mid(1000, 512));

    QByteArray opt = image();
    opt[5] = char(0xF0);
    QByteArray src = image();
    src[5] = char(0x01);
    // Only bit 0 is taken from the source byte. The upper bits set in the target survive, giving
    // 0xF1 rather than a plain copy, 0x01.
    EXPECT_EQ(replaceCalibration(opt, src, option(5, 0), 0), 1);
    EXPECT_EQ(quint8(opt[5]), 0xF1);
    // The table would need bytes 27000 to 27031, past the end at 27008, so nothing is copied and
    // the count is 0.
    EXPECT_EQ(replaceCalibration(opt, src, table2D(27000, 16), 0), 0);
}

TEST(FirmwareValues, CalibrationFilesExportAndImport)
{
    QByteArray img = image();
    img[300] = char(0x7F);
    img[301] = char(0x33);
    const CatalogueEntry oneByte = constant(300, 1, 0);
    const auto file = exportCalibration(img, oneByte, 0);
    ASSERT_TRUE(file);
    // Constant files hold two bytes even for a one-byte constant. The second is written as zero,
    // not as the neighbouring 0x33 from the image.
    EXPECT_EQ(*file, bytes({0x7F, 0x00}));
    QByteArray other = image();
    other[301] = char(0x44);
    // Import takes both bytes of the file but stores only the first, so the neighbour at 301 keeps
    // its 0x44.
    ASSERT_TRUE(importCalibration(other, oneByte, 0, *file));
    EXPECT_EQ(quint8(other[300]), 0x7F);
    EXPECT_EQ(quint8(other[301]), 0x44);

    // A 2D table of 16 points: its 32 bytes as stored.
    for (int i = 0; i < 32; ++i)
        img[400 + i] = char(i * 3);
    const auto curve = exportCalibration(img, table2D(400, 16), 0);
    ASSERT_TRUE(curve);
    EXPECT_EQ(*curve, img.mid(400, 32));

    // Option files: only 1 sets the bit.
    struct OptCase {
        int fileByte;
        int start;
        int after;
    };
    // Bit 3 is worth 0x08. File byte 0 turns 0xFF into 0xF7, keeping the other seven bits; 2 and
    // 0xFF clear the bit although they are not zero.
    const OptCase opts[] = {{1, 0x00, 0x08}, {0, 0xFF, 0xF7}, {2, 0x08, 0x00}, {0xFF, 0x08, 0x00}};
    for (const OptCase &c : opts) {
        QByteArray o = image();
        o[60] = char(c.start);
        ASSERT_TRUE(importCalibration(o, option(60, 3), 0, bytes({c.fileByte})));
        EXPECT_EQ(quint8(o[60]), c.after) << c.fileByte;
    }
    EXPECT_EQ(calibrationFileExtension(CalibrationKind::Table2D), QStringLiteral("Bin2"));
}

TEST(FirmwareValues, CalibrationFileOfTheWrongSizeWritesNothing)
{
    const QByteArray img(27008, '\x10');
    struct Case {
        CatalogueEntry entry;
        int isolines;
        int fileSize;
    };
    // Sizes must match exactly: a file one byte too long is refused like one that is too short.
    // The last case has the right 32 bytes, but its table runs past the end of the image.
    const Case cases[] = {
        {table2D(100, 16), 0, 31}, {table2D(100, 16), 0, 33}, {table3D(100, 16, 0), 16, 511},
        {constant(100, 2, 0), 0, 1}, {option(100, 0), 0, 0},  {table2D(27000, 16), 0, 32},
    };
    for (const Case &c : cases) {
        QByteArray target = img;
        QString error;
        EXPECT_FALSE(importCalibration(target, c.entry, c.isolines, QByteArray(c.fileSize, '\x01'), &error))
            << c.fileSize;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(target, img);
    }
    // The same 3D table that was refused at 511 bytes is accepted at 512, so the refusals above
    // come from the size and not from the entry.
    QByteArray target = img;
    ASSERT_TRUE(importCalibration(target, table3D(100, 16, 0), 16, QByteArray(512, '\x01')));
    EXPECT_EQ(target.count('\x01'), 512);
}

namespace {

// The flag shortened is looked at only when a raw value is expected, so refused cases can leave it
// at its default.
struct InputCase {
    const char16_t *typed;
    int size;
    int decimals;
    std::optional<qint64> raw; // nullopt: refused
    bool shortened = false;
};

class ConstantInputTest : public ::testing::TestWithParam<InputCase> {};

// What "Зберегти" would store for a typed value: within what the bytes hold,
// truncated to the calibration's decimals; beyond it, refused (the low bits
// alone would store another number: 99999 as -31073).
TEST_P(ConstantInputTest, StoresWhatTheBytesHoldOrRefuses)
{
    const InputCase &c = GetParam();
    const ConstantInput in = readConstantInput(QString::fromUtf16(c.typed), constant(200, c.size, c.decimals));
    // Must stop the test on a mismatch, because the raw value is dereferenced below.
    ASSERT_EQ(in.raw.has_value(), c.raw.has_value()) << QString::fromUtf16(c.typed).toStdString() << " "
                                                     << in.error.toStdString();
    if (c.raw) {
        EXPECT_EQ(*in.raw, *c.raw);
        EXPECT_EQ(in.shortened, c.shortened);
    } else {
        // The message has to name the calibration, so that the user can tell which value was
        // refused.
        EXPECT_TRUE(in.error.contains(QStringLiteral("C_TEST тест"))) << in.error.toStdString();
    }
}

// Truncation comes before the range check: 3276,79 with one decimal is cut to 32767 and accepted,
// while 3276.8 gives 32768 and is refused. Trailing zeros lose nothing, so 12,340 is not reported
// as shortened. Digit grouping and exponents are refused.
INSTANTIATE_TEST_SUITE_P(
    Typed, ConstantInputTest,
    ::testing::Values(
        // two bytes, whole numbers
        InputCase{u"32767", 2, 0, 32767}, InputCase{u"-32768", 2, 0, -32768},
        InputCase{u"32768", 2, 0, std::nullopt}, InputCase{u"99999", 2, 0, std::nullopt},
        InputCase{u"-32769", 2, 0, std::nullopt},
        // two bytes with decimals: the range in the calibration's unit
        InputCase{u"3276,7", 2, 1, 32767}, InputCase{u"3276.8", 2, 1, std::nullopt},
        InputCase{u"-327,68", 2, 2, -32768}, InputCase{u"12,34", 2, 2, 1234}, InputCase{u"12,340", 2, 2, 1234},
        // finer than the calibration: cut toward zero, and said so
        InputCase{u"1,99", 2, 1, 19, true}, InputCase{u"-1,99", 2, 1, -19, true},
        InputCase{u"3276,79", 2, 1, 32767, true}, InputCase{u"0,5", 2, 0, 0, true},
        // one byte: 0..255
        InputCase{u"255", 1, 0, 255}, InputCase{u"0", 1, 0, 0}, InputCase{u"300", 1, 0, std::nullopt},
        InputCase{u"-1", 1, 0, std::nullopt}, InputCase{u"25,5", 1, 1, 255}, InputCase{u"25,6", 1, 1, std::nullopt},
        // not numbers
        InputCase{u"12a", 2, 0, std::nullopt}, InputCase{u"1 000", 2, 0, std::nullopt},
        InputCase{u"", 2, 0, std::nullopt}, InputCase{u"1e3", 2, 0, std::nullopt}));

// The limits are the raw ones moved by the decimals: one byte with two decimals runs from 0,00 to
// 2,55. Sizes other than 1 and 2, or seven decimals, have no range and give an empty text.
TEST(FirmwareValues, ConstantRangeInTheCalibrationsUnit)
{
    CLocale ukrainian;
    EXPECT_EQ(constantRangeText(constant(0, 2, 0, QStringLiteral("об/хв"))), QStringLiteral("від -32768 до 32767 об/хв"));
    EXPECT_EQ(constantRangeText(constant(0, 2, 1)), QStringLiteral("від -3276,8 до 3276,7 мс"));
    EXPECT_EQ(constantRangeText(constant(0, 1, 2)), QStringLiteral("від 0,00 до 2,55 мс"));
    EXPECT_EQ(constantRangeText(constant(0, 4, 0)), QString());
    EXPECT_EQ(constantRangeText(constant(0, 2, 7)), QString());
    ASSERT_TRUE(constantRange(1, 0));
    EXPECT_EQ(constantRange(1, 0)->maxRaw, 255);
    // The raw limits depend on the size alone; the three decimals do not alter -32768.
    EXPECT_EQ(constantRange(2, 3)->minRaw, -32768);
    EXPECT_FALSE(constantRange(3, 0));
    // A constant of another size is never stored.
    EXPECT_FALSE(readConstantInput(u"1", constant(0, 4, 0)).raw);
}

} // namespace
