/*
 * Checks the way a control value travels between its raw 16-bit number and the text in a dialog. A
 * raw number divided by the command's scale is formatted by a display pattern; the text is parsed
 * back, multiplied by the scale, rounded and clamped. The tables test formatting, parsing and
 * stepping separately, and one test runs the whole circle over the real command list, so a pattern
 * and a scale that do not fit together show up there.
 */
#include "core/engine/ControlCommands.h"
#include "core/engine/ControlDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

// A fixed locale keeps the decimal comma and the grouping independent of the machine that runs the
// tests.
QLocale uk()
{
    return QLocale(QLocale::Ukrainian, QLocale::Ukraine);
}

// The group separator of the pinned locale, whatever blank it is.
QString g()
{
    return uk().groupSeparator();
}

// The section after the semicolon formats negative numbers. A leading comma asks for digit groups,
// which is why 1234.5 by "0.0" stays ungrouped, and the zeros after the dot give the number of
// decimals.
struct FormatCase {
    double value;
    const char16_t *pattern;
    QString expected;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, ShowsByPattern)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatDisplayPattern(c.value, QStringView(c.pattern), uk()), c.expected)
        << c.value << " " << QString::fromUtf16(c.pattern).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatTest,
    ::testing::Values(FormatCase{0, u",0;(,0)", u"0"_s}, FormatCase{850, u",0;(,0)", u"850"_s},
                      FormatCase{1234, u",0;(,0)", u"1"_s + g() + u"234"_s},
                      FormatCase{-5, u",0;(,0)", u"(5)"_s},
                      FormatCase{-12345, u",0;(,0)", u"(12"_s + g() + u"345)"_s},
                      FormatCase{12.3, u",0.0;(,0.0)", u"12,3"_s}, FormatCase{0, u",0.0;(,0.0)", u"0,0"_s},
                      FormatCase{-4.9, u",0.0;(,0.0)", u"(4,9)"_s},
                      FormatCase{3276.7, u",0.0;(,0.0)", u"3"_s + g() + u"276,7"_s},
                      FormatCase{0.53, u",0.00;(,0.00)", u"0,53"_s},
                      FormatCase{-0.05, u",0.00;(,0.00)", u"(0,05)"_s},
                      // Rounds to zero: no empty parentheses.
                      FormatCase{-0.004, u",0.00;(,0.00)", u"0,00"_s},
                      // Without a negative section a minus sign is used.
                      FormatCase{-7, u"0", u"-7"_s}, FormatCase{1234.5, u"0.0", u"1234,5"_s}));

// An empty optional means that the text must be refused.
struct ParseCase {
    QString text;
    std::optional<double> expected;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsBack)
{
    const ParseCase &c = GetParam();
    const auto v = parseDisplayValue(c.text, uk());
    // Fatal on a mismatch, so inside the branch below the expected value is known to exist.
    ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.text.toStdString();
    if (v) {
        EXPECT_DOUBLE_EQ(*v, *c.expected) << c.text.toStdString();
    }
}

// Comma and dot both work as the decimal mark, and plain, no-break and narrow no-break spaces are
// skipped. Parentheses negate, so a minus sign inside them is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTest,
    ::testing::Values(ParseCase{u"12,3"_s, 12.3}, ParseCase{u"12.3"_s, 12.3}, ParseCase{u"(5)"_s, -5.0},
                      ParseCase{u"-5"_s, -5.0}, ParseCase{u"1 234"_s, 1234.0},
                      ParseCase{u"1"_s + QChar(0x00A0) + u"234,5"_s, 1234.5},
                      ParseCase{u"(3"_s + QChar(0x202F) + u"276,7)"_s, -3276.7}, ParseCase{u"  0,53 "_s, 0.53},
                      ParseCase{u""_s, std::nullopt}, ParseCase{u"abc"_s, std::nullopt},
                      ParseCase{u"1,2,3"_s, std::nullopt}, ParseCase{u"(-5)"_s, std::nullopt},
                      ParseCase{u","_s, std::nullopt}));

// Guards the match of pattern and scale in each SetValue command. At scale 100 the raw 53 is shown
// as 0,53; a pattern with one decimal would give 0,5 and read back as 50.
TEST(ControlDisplay, FormattedValuesReadBackToTheSameRawValue)
{
    for (const ControlCommand &c : controlCommands()) {
        if (c.dialog != ControlCommand::Dialog::SetValue)
            continue;
        for (int raw : {-32768, -1234, -5, -1, 0, 1, 53, 123, 999, 1000, 32767}) {
            // The cast matters: integer division would drop the decimals before formatting.
            const double shown = double(raw) / c.scale;
            const QString text = formatDisplayPattern(shown, c.displayFormat, uk());
            const auto back = parseDisplayValue(text, uk());
            ASSERT_TRUE(back.has_value()) << text.toStdString();
            EXPECT_EQ(controlRawFromShown(*back, c.scale), raw) << c.type << " " << text.toStdString();
        }
    }
}

// The step is in raw units, so at scale 10 a step of 10 moves the shown value by 1,0. The
// direction is 1 or -1.
struct StepCase {
    double shown;
    int scale;
    int step;
    int direction;
    int expected;
};

class StepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepTest, MovesTheRawValue)
{
    const StepCase &c = GetParam();
    EXPECT_EQ(controlSteppedRaw(c.shown, c.scale, c.step, c.direction), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepTest,
                         ::testing::Values(
                             // Ignition angle 12,3 with step 10: 133, sent as 00 85.
                             StepCase{12.3, 10, 10, 1, 133}, StepCase{12.3, 10, 1, -1, 122},
                             // Fuel supply 0,53 with step 1: 54.
                             StepCase{0.53, 100, 1, 1, 54}, StepCase{0.53, 100, 10, -1, 43},
                             StepCase{850, 1, 10, 1, 860}, StepCase{-5, 1, 1, -1, -6},
                             // Never past what 16 bits carry.
                             StepCase{32767, 1, 10, 1, 32767}, StepCase{-3276.8, 10, 1, -1, -32768}));

// Halves round away from zero on both sides. Values out of range stop at the limit instead of
// wrapping, as 70000 would wrap to 4464, and NaN, which no range comparison catches, becomes 0.
TEST(ControlDisplay, RawValueRoundsToNearestAndStaysInSixteenBits)
{
    EXPECT_EQ(controlRawFromShown(12.3, 10), 123);
    EXPECT_EQ(controlRawFromShown(0.53, 100), 53);
    EXPECT_EQ(controlRawFromShown(-5, 1), -5);
    EXPECT_EQ(controlRawFromShown(2.5, 1), 3);
    EXPECT_EQ(controlRawFromShown(-2.5, 1), -3);
    EXPECT_EQ(controlRawFromShown(70000, 1), kControlRawMax);
    EXPECT_EQ(controlRawFromShown(-70000, 1), kControlRawMin);
    EXPECT_EQ(controlRawFromShown(std::nan(""), 1), 0);
}

TEST(ControlCommands, EveryControlTypeHasItsDialogAndScale)
{
    struct Row {
        int type;
        ControlCommand::Dialog dialog;
        int scale;
    };
    using D = ControlCommand::Dialog;
    // The scale is the divisor for display: raw 123 of type 10 reads 12,3, and raw 53 of type 11
    // reads 0,53.
    const Row rows[] = {
        {1, D::Calibration, 1}, {2, D::SetValue, 1},  {3, D::SetValue, 1},   {4, D::SetValue, 1},
        {5, D::OnOff, 1},       {6, D::OnOff, 1},     {7, D::OnOff, 1},      {8, D::OnOff, 1},
        {9, D::SetValue, 1},    {10, D::SetValue, 10}, {11, D::SetValue, 100}, {12, D::OnOff, 1},
        {15, D::OnOff, 1},      {16, D::OnOff, 1},    {17, D::OnOff, 1},     {18, D::None, 1},
        {19, D::SetValue, 1},
    };
    for (const Row &r : rows) {
        const ControlCommand *c = controlCommandByType(r.type);
        // Fatal, because the pointer is dereferenced next. The lookup gives null for an unknown
        // type, as the last two checks show for 20 and 0.
        ASSERT_NE(c, nullptr) << r.type;
        EXPECT_EQ(c->dialog, r.dialog) << r.type;
        EXPECT_EQ(c->scale, r.scale) << r.type;
    }
    EXPECT_EQ(controlCommandByType(20), nullptr);
    EXPECT_EQ(controlCommandByType(0), nullptr);
}

} // namespace
