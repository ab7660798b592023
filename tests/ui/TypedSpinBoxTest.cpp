// Number boxes read what is typed with either decimal point under any
// desktop locale: "1,5" is never 15.
#include "ui/ObjectNames.h"
#include "ui/gas/AutoCorrectionDialog.h"
#include "ui/widgets/TypedSpinBox.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// Types into the box as a person does: select all, keys, Enter.
template <class Box>
void typeInto(Box *box, const QString &text)
{
    QLineEdit *line = box->template findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    box->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Enter);
}

struct LocaleCase {
    const char *locale;
};

class TypedSpinBoxTest : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().locale))); }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_P(TypedSpinBoxTest, EitherDecimalPointAndNoGroupSeparator)
{
    TypedDoubleSpinBox box;
    box.setLocale(QLocale());
    box.setDecimals(3);
    box.setRange(-100000, 100000);
    box.setValue(0.001);
    typeInto(&box, u"1,5"_s);
    EXPECT_DOUBLE_EQ(box.value(), 1.5);
    typeInto(&box, u"2.25"_s);
    EXPECT_DOUBLE_EQ(box.value(), 2.25);
    typeInto(&box, u"-0,125"_s);
    EXPECT_DOUBLE_EQ(box.value(), -0.125);
    // A group separator or a fourth decimal cannot be typed in: the keys that
    // would make it are refused and the value stays a number the box holds.
    typeInto(&box, u"1,000.5"_s);
    EXPECT_DOUBLE_EQ(box.value(), 1.0);
    typeInto(&box, u"0,1234"_s);
    EXPECT_DOUBLE_EQ(box.value(), 0.123);

    TypedSpinBox whole;
    whole.setLocale(QLocale());
    whole.setRange(1, 50);
    whole.setValue(1);
    typeInto(&whole, u"1,5"_s);
    // A whole box refuses the digit after the comma: "1,5" is never 15.
    EXPECT_EQ(whole.value(), 1);
    typeInto(&whole, u"25"_s);
    EXPECT_EQ(whole.value(), 25);
}

TEST_P(TypedSpinBoxTest, AutoCorrectionTargetsReadTheDecimalComma)
{
    AutoCorrectionDialog dialog;
    dialog.show();
    auto *klz = dialog.findChild<QDoubleSpinBox *>(names::edAutoKLZ);
    auto *step = dialog.findChild<QDoubleSpinBox *>(names::edAutoStep);
    ASSERT_NE(klz, nullptr);
    ASSERT_NE(step, nullptr);
    typeInto(klz, u"0,95"_s);
    typeInto(step, u"0,005"_s);
    EXPECT_DOUBLE_EQ(dialog.settings().targetKlz, 0.95);
    EXPECT_DOUBLE_EQ(dialog.settings().step, 0.005);
    dialog.hide();
}

const LocaleCase kLocales[] = {{"C"}, {"en_US"}, {"uk_UA"}};
INSTANTIATE_TEST_SUITE_P(Locales, TypedSpinBoxTest, ::testing::ValuesIn(kLocales),
                         [](const auto &info) { return std::string(info.param.locale); });

} // namespace
