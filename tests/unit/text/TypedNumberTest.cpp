/*
 * Checks how text becomes a number in three settings: typed input, live entry in a number box, and
 * numbers in written form. Typed input may carry a rule with a range, a limit on decimals and
 * optional rounding; a refusal then yields a message that names the field. The entry check uses
 * the same rule but sorts unfinished text apart from text that cannot be accepted. The written
 * form also takes exponents. Typed and written parsing are repeated under several default locales,
 * since the result must not depend on the desktop's settings.
 */
#include "core/text/TypedNumber.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <optional>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

struct Case {
    QString text;
    // Empty means the text must be refused, and the decimals below are then not compared.
    std::optional<double> value;
    // Digits typed after the decimal mark: 2 for "7,25", 0 for "5,".
    int decimals = 0;
};

// Every case is read the same under each of these default locales: a C or
// English desktop must not turn "1,5" into 15.
const char *const kLocales[] = {"C", "en_US", "uk_UA"};

class TypedNumberTest : public ::testing::TestWithParam<Case> {};

TEST_P(TypedNumberTest, ReadsTheSameUnderEveryLocale)
{
    const Case &c = GetParam();
    // A default-constructed QLocale takes the current default, which is put back after the loop so
    // that later tests in the process do not inherit uk_UA.
    const QLocale saved;
    for (const char *name : kLocales) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const TypedNumber n = parseTypedNumber(c.text);
        // Has to be an assertion that ends the test: the lines below dereference the parsed value,
        // which a refused text does not have.
        ASSERT_EQ(n.ok(), c.value.has_value()) << name << " «" << c.text.toStdString() << "» " << n.error.toStdString();
        if (c.value) {
            EXPECT_DOUBLE_EQ(*n.value, *c.value) << name << " " << c.text.toStdString();
            EXPECT_EQ(n.decimals, c.decimals) << c.text.toStdString();
        } else {
            EXPECT_FALSE(n.error.isEmpty());
        }
    }
    QLocale::setDefault(saved);
}

// One comma or one point is the decimal mark, so "1,125" is 1.125 and not a thousand. A no-break
// space (U+00A0) is trimmed at the edge but refused between digits, and U+2212 counts as a minus
// sign. A mark may lack digits on one side, as in ",5" or "5,", but not on both.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedNumberTest,
    ::testing::Values(
        // both decimal points
        Case{u"1,5"_s, 1.5, 1}, Case{u"1.5"_s, 1.5, 1}, Case{u"1,125"_s, 1.125, 3}, Case{u"1.125"_s, 1.125, 3},
        Case{u"0,001"_s, 0.001, 3}, Case{u",5"_s, 0.5, 1}, Case{u"5,"_s, 5.0, 0}, Case{u"25,5"_s, 25.5, 1},
        // spaces around, signs
        Case{u"  42 "_s, 42.0, 0}, Case{u"\t7,25\n"_s, 7.25, 2}, Case{u"1"_s + QChar(0x00A0), 1.0, 0},
        Case{u"-3,5"_s, -3.5, 1}, Case{u"+3.5"_s, 3.5, 1}, Case{QChar(0x2212) + u"2"_s, -2.0, 0},
        Case{u"-0"_s, 0.0, 0}, Case{u"0007"_s, 7.0, 0},
        // refused: group separators, two points, junk, exponents, empty
        Case{u"1 000"_s, std::nullopt}, Case{u"1"_s + QChar(0x00A0) + u"000,5"_s, std::nullopt},
        Case{u"1,000.5"_s, std::nullopt}, Case{u"1.2.3"_s, std::nullopt}, Case{u"1,2,3"_s, std::nullopt},
        Case{u""_s, std::nullopt}, Case{u"   "_s, std::nullopt}, Case{u","_s, std::nullopt},
        Case{u"-"_s, std::nullopt}, Case{u"abc"_s, std::nullopt}, Case{u"12a"_s, std::nullopt},
        Case{u"1e3"_s, std::nullopt}, Case{u"0x10"_s, std::nullopt}, Case{u"--1"_s, std::nullopt},
        Case{u"- 1"_s, std::nullopt}, Case{u"(5)"_s, std::nullopt}, Case{u"inf"_s, std::nullopt},
        Case{u"nan"_s, std::nullopt}, Case{u"1 5"_s, std::nullopt}));

struct RuleCase {
    QString text;
    // Minimum, maximum, number of decimals, and optionally whether extra decimals are rounded
    // instead of refused.
    NumberRule rule;
    std::optional<double> value;
    QString errorPart; // a piece of the message when refused
};

class TypedNumberRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(TypedNumberRuleTest, HoldsTheFieldsRule)
{
    const RuleCase &c = GetParam();
    const TypedNumber n = parseTypedNumber(c.text, c.rule, u"Тиск"_s);
    ASSERT_EQ(n.ok(), c.value.has_value()) << c.text.toStdString() << " " << n.error.toStdString();
    if (c.value) {
        EXPECT_DOUBLE_EQ(*n.value, *c.value);
    } else {
        // The prefix comes from the field name passed to the parser, so it is checked for each
        // refusal, whatever the reason after it.
        EXPECT_TRUE(n.error.startsWith(u"Поле «Тиск»: "_s)) << n.error.toStdString();
        EXPECT_TRUE(n.error.contains(c.errorPart)) << n.error.toStdString();
    }
}

// Both ends of the range are allowed: 25,5 passes and 25,6 does not. With rounding, 25,54 becomes
// 25.5 and passes although it was typed above the maximum, while 25,56 becomes 25.6 and is
// refused. Without rounding, 1,25 is refused for its second decimal even though it lies in range.
INSTANTIATE_TEST_SUITE_P(
    Rules, TypedNumberRuleTest,
    ::testing::Values(
        RuleCase{u"25,5"_s, NumberRule{0, 25.5, 1}, 25.5, {}},
        RuleCase{u"25,6"_s, NumberRule{0, 25.5, 1}, std::nullopt, u"поза межами 0..25,5"_s},
        RuleCase{u"-0,1"_s, NumberRule{0, 25.5, 1}, std::nullopt, u"поза межами"_s},
        RuleCase{u"1,25"_s, NumberRule{0, 25.5, 1}, std::nullopt, u"не більше 1"_s},
        RuleCase{u"7,5"_s, NumberRule{0, 100, 0}, std::nullopt, u"цілі"_s},
        // rounded where the field says so, then checked against the range
        RuleCase{u"1,26"_s, NumberRule{0, 25.5, 1, true}, 1.3, {}},
        RuleCase{u"25,54"_s, NumberRule{0, 25.5, 1, true}, 25.5, {}},
        RuleCase{u"25,56"_s, NumberRule{0, 25.5, 1, true}, std::nullopt, u"поза межами"_s},
        RuleCase{u"x"_s, NumberRule{0, 1, 0}, std::nullopt, u"не число"_s},
        RuleCase{u""_s, NumberRule{0, 1, 0}, std::nullopt, u"не введено"_s}));

TEST(TypedNumber, MessagesUseTheDecimalComma)
{
    EXPECT_EQ(numberForMessage(25.5, 1), u"25,5"_s);
    // A value that rounds to zero must not be shown as "-0".
    EXPECT_EQ(numberForMessage(-0.0001, 3), u"0"_s);
    EXPECT_EQ(numberForMessage(1.125, 3), u"1,125"_s);
    EXPECT_EQ(numberForMessage(32767, 0), u"32767"_s);
}

} // namespace

namespace {

struct EntryCase {
    QString text;
    NumberRule rule;
    // Acceptable is a finished number within the rule, Intermediate may still be edited into one,
    // and Invalid is refused outright.
    TypedEntry state;
};

class TypedEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(TypedEntryTest, NumberBoxesTakeWhatTheParserTakes)
{
    const EntryCase &c = GetParam();
    EXPECT_EQ(typedEntryState(c.text, c.rule), c.state) << c.text.toStdString();
}

// Range 0.75 to 1.25 with up to four decimals; a leading "0" is therefore below the minimum, yet
// has to be typable on the way to "0,98".
const NumberRule kKlz{0.75, 1.25, 4};
const NumberRule kWhole{1, 50, 0};

// Being out of range alone gives Intermediate, as for "5" with a maximum of 1.25. Invalid is for
// text with a wrong character, a second mark or too many decimals: "0,98765" has five where four
// are allowed, and "1,5" has one where none is.
INSTANTIATE_TEST_SUITE_P(
    Boxes, TypedEntryTest,
    ::testing::Values(EntryCase{u"0,98"_s, kKlz, TypedEntry::Acceptable},
                      EntryCase{u"0.98"_s, kKlz, TypedEntry::Acceptable},
                      EntryCase{u" 1,25 "_s, kKlz, TypedEntry::Acceptable},
                      // on the way to a number
                      EntryCase{u""_s, kKlz, TypedEntry::Intermediate}, EntryCase{u"0"_s, kKlz, TypedEntry::Intermediate},
                      EntryCase{u"0,"_s, kKlz, TypedEntry::Intermediate}, EntryCase{u","_s, kKlz, TypedEntry::Intermediate},
                      EntryCase{u"-"_s, kKlz, TypedEntry::Intermediate}, EntryCase{u"5"_s, kKlz, TypedEntry::Intermediate},
                      // never a number the box takes
                      EntryCase{u"0,98765"_s, kKlz, TypedEntry::Invalid}, EntryCase{u"0,9,8"_s, kKlz, TypedEntry::Invalid},
                      EntryCase{u"1 0"_s, kWhole, TypedEntry::Invalid}, EntryCase{u"1,5"_s, kWhole, TypedEntry::Invalid},
                      EntryCase{u"x"_s, kWhole, TypedEntry::Invalid}, EntryCase{u"1e1"_s, kWhole, TypedEntry::Invalid},
                      EntryCase{u"15"_s, kWhole, TypedEntry::Acceptable}));

struct WrittenCase {
    QString text;
    std::optional<double> value;
};

class WrittenNumberTest : public ::testing::TestWithParam<WrittenCase> {};

// Unlike the typed form, this one reads "3e2" as 300, because numbers in general format may carry
// an exponent.
TEST_P(WrittenNumberTest, GeneralFormatReadsUnderEveryLocale)
{
    const WrittenCase &c = GetParam();
    const QLocale saved;
    for (const char *name : kLocales) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const TypedNumber n = parseWrittenNumber(c.text);
        ASSERT_EQ(n.ok(), c.value.has_value()) << name << " " << c.text.toStdString() << " " << n.error.toStdString();
        if (c.value) {
            EXPECT_DOUBLE_EQ(*n.value, *c.value) << name << " " << c.text.toStdString();
        }
    }
    QLocale::setDefault(saved);
}

// An exponent needs digits on both sides and must be whole, so "E5", "1e-" and "1e5.5" fail. A
// double ends near 1.8e308, so "1e400" is refused and does not come back as infinity. Group
// separators are refused here too.
INSTANTIATE_TEST_SUITE_P(
    Files, WrittenNumberTest,
    ::testing::Values(WrittenCase{u"1,125"_s, 1.125}, WrittenCase{u"1.125"_s, 1.125}, WrittenCase{u"0"_s, 0.0},
                      WrittenCase{u"1,5E-5"_s, 1.5e-5}, WrittenCase{u"1.5e-05"_s, 1.5e-5},
                      WrittenCase{u"-2E+20"_s, -2e20}, WrittenCase{u"3e2"_s, 300.0},
                      WrittenCase{u"0,987654321012346"_s, 0.987654321012346},
                      WrittenCase{u"1 125"_s, std::nullopt}, WrittenCase{u"1,000.5"_s, std::nullopt},
                      WrittenCase{u"E5"_s, std::nullopt}, WrittenCase{u"1e"_s, std::nullopt},
                      WrittenCase{u"1e-"_s, std::nullopt}, WrittenCase{u"1e5.5"_s, std::nullopt},
                      WrittenCase{u"1e99999"_s, std::nullopt}, WrittenCase{u"1e400"_s, std::nullopt},
                      WrittenCase{u""_s, std::nullopt}, WrittenCase{u"x"_s, std::nullopt}));

} // namespace
