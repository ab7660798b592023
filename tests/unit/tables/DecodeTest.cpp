/*
 * Checks how raw bytes of a diagnostic frame become numbers and display text. A field is picked by
 * a one-based start and a count of one or two bytes, turned into a raw integer, then scaled by a
 * code from 0 to 13 and formatted for a locale. The tests enter this path at several points: whole
 * fields, raw values, table cells given as text, and the final number formatting. Bad input gives
 * an empty text or no value, never an error.
 */
#include "core/tables/DecodeCodes.h"
#include "core/tables/NumberFormat.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// A fixed locale, so the decimal commas expected below do not depend on the machine's settings.
const QLocale kUk(QLocale::Ukrainian, QLocale::Ukraine);

// The flag matters for code 11, which has two formulas: raw 100 gives 338 without it and 161 with
// it.
DecodeContext uk(bool gasFormula = false)
{
    return DecodeContext{gasFormula, kUk};
}

// Takes ints so that values above 127 can be written as 0xFF; the cast keeps the same eight bits.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

struct TextCase {
    QByteArray field;
    int code;
    int bit;
    bool gasFormula;
    const char16_t *expected;
};

class DOutSCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(DOutSCases, FieldDecodesToText)
{
    const TextCase &c = GetParam();
    // The field is the whole array, so it starts at position 1 and its size selects the one-byte
    // or two-byte reading.
    EXPECT_EQ(DOutS(c.field, 1, int(c.field.size()), c.code, c.bit, uk(c.gasFormula)), QString::fromUtf16(c.expected))
        << "code " << c.code << " bytes " << c.field.toHex().toStdString();
}

// The number of decimals belongs to the code, not to the value: 0x0118 is 280, shown as 2,80 by
// code 2, while 0x2710 is 10000, shown as 1,0000 by code 4.
INSTANTIATE_TEST_SUITE_P(
    Codes, DOutSCases,
    ::testing::Values(
        // Two-byte adjustment.
        TextCase{bytes({0xFF, 0xCE}), 1, 0, false, u"-4,9"}, TextCase{bytes({0xFF, 0xFF}), 1, 0, false, u"-0,1"},
        TextCase{bytes({0xFF, 0xFE}), 1, 0, false, u"-0,1"}, TextCase{bytes({0x80, 0x00}), 1, 0, false, u"-3276,7"},
        TextCase{bytes({0x00, 0x0A}), 1, 0, false, u"1,0"}, TextCase{bytes({0x7F, 0xFF}), 0, 0, false, u"32767"},
        TextCase{bytes({0x03, 0x20}), 0, 0, false, u"800"},
        // One-byte fields are 0..255.
        TextCase{bytes({0xFF}), 0, 0, false, u"255"}, TextCase{bytes({0x00}), 5, 0, false, u"-40"},
        TextCase{bytes({0x82}), 5, 0, false, u"90"},
        TextCase{bytes({0x01, 0x18}), 2, 0, false, u"2,80"}, TextCase{bytes({0x03, 0x39}), 3, 0, false, u"0,825"},
        TextCase{bytes({0x27, 0x10}), 4, 0, false, u"1,0000"},
        TextCase{bytes({0x00, 0x5E}), 6, 0, false, u"0,458984"},
        TextCase{bytes({0x04, 0x00}), 7, 0, false, u"1,000"},
        // Code 8: 0 below 44, else (v - 43) * 0.0078...
        TextCase{bytes({43}), 8, 0, false, u"0"}, TextCase{bytes({143}), 8, 0, false, u"0,780"},
        TextCase{bytes({0x00, 0xAB}), 8, 0, false, u"0,998"},
        TextCase{bytes({0x02, 0xD0}), 9, 0, false, u"14,1"},
        // Code 10: "Так" when the bit is set.
        TextCase{bytes({0x08}), 10, 3, false, u"Так"}, TextCase{bytes({0xF7}), 10, 3, false, u""},
        TextCase{bytes({0x20}), 10, 5, false, u"Так"},
        // Code 11: both branches.
        TextCase{bytes({43}), 11, 0, false, u"0"}, TextCase{bytes({0x00, 0x64}), 11, 0, false, u"338"},
        TextCase{bytes({0x00, 0x64}), 11, 0, true, u"161"},
        TextCase{bytes({0x02, 0x6C}), 12, 0, false, u"13,939394"},
        // Code 13: h:mm:ss.
        TextCase{bytes({59}), 13, 0, false, u"0:00:59"}, TextCase{bytes({0x0E, 0x8D}), 13, 0, false, u"1:02:05"},
        TextCase{bytes({0x40, 0x00}), 13, 0, false, u"4:33:04"}));

TEST(Decode, Code13TenHours)
{
    // 36000 does not fit a signed two-byte field; the decoder takes any raw value.
    EXPECT_EQ(decodeRawText(36000, 13, 0, uk()), u"10:00:00"_s);
}

// Negative words are not plain two's complement: even ones come out one higher, odd ones
// unchanged. So 0xFFCE gives -49 instead of -50, and both 0xFFFE and 0xFFFF give -1. One-byte
// fields have no sign.
TEST(Decode, TwoByteAdjustmentRawValues)
{
    const struct {
        int hi, lo, raw;
    } cases[] = {{0xFF, 0xFF, -1}, {0xFF, 0xFE, -1}, {0x80, 0x00, -32767}, {0xFF, 0xCE, -49},
                 {0x00, 0x0A, 10}, {0x7F, 0xFF, 32767}, {0x80, 0x01, -32767}, {0xFE, 0x00, -511}};
    for (const auto &c : cases)
        EXPECT_EQ(rawFieldValue(bytes({c.hi, c.lo}), 1, 2), c.raw) << c.hi << " " << c.lo;
}

TEST(Decode, FramePositionsAreOneBased)
{
    const QByteArray frame = bytes({0x82, 0x10, 0xF1, 0x21, 0xE1, 0x85, 0x80, 0xF1, 0x10, 0x76, 0x61, 0xE1, 0x03, 0x20});
    // Positions count from the start of the array, including the six request bytes at its front.
    // Position 13 is index 12, where 0x03 0x20 makes 800.
    EXPECT_EQ(DOutS(frame, 13, 2, 0, 0, uk()), u"800"_s);
    EXPECT_EQ(DOutS(frame, 1, 1, 0, 0, uk()), u"130"_s);
    EXPECT_EQ(DOut(frame, 13, 2, 0, 0, uk()), 800.0);
}

TEST(Decode, MalformedFieldsGiveNothing)
{
    const QByteArray frame = bytes({1, 2, 3});
    // The frame has three bytes, so {3, 2} runs past its end, while {1, 3} fits but is too wide
    // for a field. Bits are limited to 0..15 for code 10. The largest int as start checks that
    // adding the count cannot overflow into a valid range.
    const struct {
        int start, count, code, bit;
    } cases[] = {
        {0, 1, 0, 0},  {-5, 1, 0, 0}, {3, 2, 0, 0},  {4, 1, 0, 0},   {1, 0, 0, 0},         {1, 3, 0, 0},
        {1, -1, 0, 0}, {1, 1, 14, 0}, {1, 1, -1, 0}, {1, 1, 10, -1}, {1, 1, 10, 16},       {2147483647, 2, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(DOut(frame, c.start, c.count, c.code, c.bit, uk()).has_value())
            << c.start << " " << c.count << " " << c.code << " " << c.bit;
        // Empty text alone does not prove a bad field, because code 10 also gives it for a clear
        // bit. The numeric form tells them apart: 0 for a clear bit, no value for a bad field.
        EXPECT_TRUE(DOutS(frame, c.start, c.count, c.code, c.bit, uk()).isEmpty());
    }
    EXPECT_TRUE(DOutS(QByteArray(), 1, 1, 0, 0, uk()).isEmpty());
}

TEST(Decode, RowCellOverloads)
{
    const QByteArray frame = bytes({0x00, 0x0A, 0x08});
    EXPECT_EQ(DOutS(frame, u"1"_s, u"2"_s, u"1"_s, u""_s, uk()), u"1,0"_s);
    // Blanks around the numbers are ignored, and an unreadable bit cell does no harm here; with
    // code 10 the same kind of cell, "b" below, makes the whole row invalid.
    EXPECT_EQ(DOutS(frame, u" 1"_s, u"2"_s, u" 1"_s, u"x"_s, uk()), u"1,0"_s) << "bit cell only matters for code 10";
    EXPECT_EQ(DOutS(frame, u"3"_s, u"1"_s, u"10"_s, u"3"_s, uk()), u"Так"_s);
    EXPECT_EQ(DOutS(frame, u"3"_s, u"1"_s, u"10"_s, u""_s, uk()), u""_s) << "empty bit is bit 0";
    const struct {
        const char16_t *start, *count, *code, *bit;
    } bad[] = {{u"", u"1", u"0", u"0"}, {u"a", u"1", u"0", u"0"}, {u"1", u"", u"0", u"0"}, {u"1", u"1", u"", u"0"},
               {u"1", u"1", u"1x", u"0"}, {u"1", u"1", u"10", u"b"}, {u"1.5", u"1", u"0", u"0"}};
    for (const auto &b : bad) {
        EXPECT_TRUE(DOutS(frame, QString::fromUtf16(b.start), QString::fromUtf16(b.count), QString::fromUtf16(b.code),
                          QString::fromUtf16(b.bit), uk())
                        .isEmpty());
        EXPECT_FALSE(DOut(frame, QString::fromUtf16(b.start), QString::fromUtf16(b.count), QString::fromUtf16(b.code),
                          QString::fromUtf16(b.bit), uk())
                         .has_value());
    }
}

TEST(Decode, NumbersOfEveryCode)
{
    const struct {
        int raw, code;
        bool gas;
        // Kept in long double so that the products are rounded to double once, at the comparison.
        long double expected;
    } cases[] = {
        {25, 1, false, 2.5L},
        {-49, 1, false, -4.9L},
        {130, 5, false, 90},
        {1024, 7, false, 1},
        {43, 8, false, 0},
        {143, 8, false, 100 * 0.00780005216284851811L},
        {1023, 9, false, 20},
        {100, 11, false, 57 * 5.92805602526673984650L},
        {100, 11, true, 100 * 0.84151785714285714287L + 77},
        {1023, 12, false, 23},
        {3725, 13, false, 3725},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(*decodeRawValue(c.raw, c.code, 0, uk(c.gas)), double(c.expected)) << c.code;
    // Code 10 yields the bit as a number: 8 has bit 3 set, while 0xF7 has every bit but that one.
    EXPECT_EQ(decodeRawValue(8, 10, 3, uk()), 1.0);
    EXPECT_EQ(decodeRawValue(0xF7, 10, 3, uk()), 0.0);
}

TEST(Decode, EightyBitConstantsPrintTheirDigits)
{
    // (v - 43) * 0.0078... for v = 1000: 7.46464992 -> 7,465; the absolute
    // pressure of v = 170 is 752.863 -> 753.
    EXPECT_EQ(decodeRawText(1000, 8, 0, uk()), u"7,465"_s);
    EXPECT_EQ(decodeRawText(170, 11, 0, uk()), u"753"_s);
    // 0.0390625 is 5/128, which binary holds exactly, so the seventh digit is a true tie and goes
    // to the even 2.
    EXPECT_EQ(formatFixed(0.0390625L, 6, kUk), u"0,039062"_s) << "exact ties round as printf does";
    EXPECT_EQ(formatFixed(1234567.5L, 1, kUk), u"1234567,5"_s) << "no thousands separator";
    EXPECT_EQ(formatFixed(2.5L, 1, QLocale::c()), u"2.5"_s);
}

} // namespace
