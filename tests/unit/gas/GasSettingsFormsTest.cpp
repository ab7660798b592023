/*
 * Checks the way from what a user types or a controller sends to the bytes that go back. Text is
 * first read into a number, the draft then holds that number within the field's range, and a page
 * is built only when every field is known from a read or from typing. Configuration boxes are
 * checked as bits in both directions. Coefficients are stepped either as decimal values or as
 * whole stored units of 1/1024, and the expected results pin truncation, the limits at both ends
 * and the byte order in the request.
 */
#include "core/gas/GasCatalogue.h"
#include "core/gas/GasSettingsForms.h"
#include "core/protocol/GasLineFrame.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>
#include <set>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text)); }

// Looks a field up by control name, so the cases do not depend on the table order. A negative
// result means no such control, which the parameterised tests assert on before they index
// anything.
int field(const char *control) { return gasParamIndex(QString::fromLatin1(control)); }

struct ClampCase {
    const char *control;
    double typed;
    // What the draft must keep: the typed number itself, or the bound it went past.
    double held;
};

class GasParamClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(GasParamClamp, TypedValueIsHeldAtTheBound)
{
    const ClampCase &c = GetParam();
    const int i = field(c.control);
    ASSERT_GE(i, 0) << c.control;
    GasParamDraft draft;
    bool clamped = false;
    EXPECT_DOUBLE_EQ(draft.setTyped(i, c.typed, &clamped), c.held);
    // The flag has to be raised exactly when the held value differs from the typed one, so a value
    // inside the range must leave it false.
    EXPECT_EQ(clamped, c.held != c.typed);
    // A clamped value still counts as entered by the user.
    EXPECT_TRUE(draft.known(i));
}

// Most fields are pushed past one bound and edPshim past both: 300 is held at 254, 10 is raised to
// 65 and 120 passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Edits, GasParamClamp,
    ::testing::Values(ClampCase{"edPshim", 300, 254}, ClampCase{"edPshim", 10, 65}, ClampCase{"edPshim", 120, 120},
                      ClampCase{"edTRedStart", -50, -40}, ClampCase{"edTRedStart", 121, 120},
                      ClampCase{"edPGazNom", 2.56, 2.55}, ClampCase{"edPGazNom", 0.4, 0.5},
                      ClampCase{"edKf1", 3.5, 3}, ClampCase{"edKf4", 0.9, 1}, ClampCase{"edKf2", 2.5, 2.5},
                      ClampCase{"edTeq", 3.1, 3}, ClampCase{"edPStart", 256, 255}, ClampCase{"edTStart", -41, -40},
                      ClampCase{"edTimeInjMin", 30, 25.5}, ClampCase{"edNumCLL", 5, 4},
                      ClampCase{"edPshimStart", 99, 100}, ClampCase{"edTimp", 0, 1}));

TEST(GasParamEdits, EveryFieldStandsOnExactlyOnePage)
{
    // A multiset, because a plain set would hide a field that stands on two pages.
    std::multiset<int> seen;
    for (int page = 0; page < kGasParamPages; ++page) {
        int count = 0;
        // Only the first count entries of the returned order belong to the page, so the loop stops
        // there.
        const auto order = gasParamPageOrder(page, &count);
        for (int k = 0; k < count; ++k) {
            seen.insert(order[static_cast<size_t>(k)]);
            EXPECT_EQ(gasParamEdits()[static_cast<size_t>(order[static_cast<size_t>(k)])].page, page);
        }
    }
    // The total rules out extra entries; the count of one per index below then rules out a field
    // that is missing on one page and doubled on another.
    ASSERT_EQ(seen.size(), static_cast<size_t>(kGasParamCount));
    for (int i = 0; i < kGasParamCount; ++i)
        EXPECT_EQ(seen.count(i), 1u) << gasParamFields()[static_cast<size_t>(i)].control;
    EXPECT_EQ(gasParamPageTitle(0), u"Форсунки"_s);
    EXPECT_EQ(gasParamPageTitle(1), u"Клапан газу"_s);
    EXPECT_EQ(gasParamPageTitle(2), u"Інше"_s);
}

TEST(GasParamEdits, DefaultsLieWithinTheirRanges)
{
    for (const GasParamEdit &e : gasParamEdits()) {
        EXPECT_LE(e.minimum, e.defaultValue);
        EXPECT_GE(e.maximum, e.defaultValue);
    }
}

TEST(GasParamDraft, DefaultsAreNeverWritten)
{
    GasParamDraft draft;
    EXPECT_FALSE(draft.forWrite());
    // Typing a few fields does not make the rest known.
    draft.setTyped(field("edKf1"), 1.5);
    draft.setTyped(field("edPGazNom"), 2.0);
    EXPECT_FALSE(draft.complete());
    // forWrite gives nothing while a single field still shows just its default, so a guess never
    // reaches the controller.
    EXPECT_FALSE(draft.forWrite());
}

TEST(GasParamDraft, ReadPageThenTypedValuesBuildThePage)
{
    QByteArray page(kGasParamPageSize, '\0');
    page[2] = char(120);
    page[19] = char(200);
    GasParamDraft draft;
    // Reading a full page makes every field known, which is why two typed values are enough for
    // forWrite to succeed here.
    draft.setRead(decodeGasParamPage(page));
    draft.setTyped(field("edPGazNom"), 2.55);
    draft.setTyped(field("edTRedStart"), -40);
    const auto values = draft.forWrite();
    ASSERT_TRUE(values);
    const QByteArray written = encodeGasParamPage(*values);
    // The field is kept in hundredths: 2.55 becomes 255, the largest value one byte can hold.
    EXPECT_EQ(quint8(written.at(15)), 255);
    EXPECT_EQ(quint8(written.at(16)), 0);
    EXPECT_EQ(quint8(written.at(2)), 120); // as read
    EXPECT_EQ(quint8(written.at(19)), 200);
    // Fields the controller held outside their ranges go back within them.
    EXPECT_EQ(quint8(written.at(0)), 10); // edTimp 0 read, written at its minimum 1.0
}

TEST(GasConfigBoxes, BytesTickTheNamedBoxes)
{
    // Both bytes have two bits set (05 = 4 + 1, 42 = 40 + 2), so four captions are expected,
    // listed in the order of the box table.
    const GasConfigBits bits = decodeGasConfig(hex("0542"));
    QStringList ticked;
    for (int n = 0; n < kGasConfigBits; ++n)
        if (bits[static_cast<size_t>(n)])
            ticked << QString::fromUtf16(gasConfigBoxes()[static_cast<size_t>(n)].caption);
    EXPECT_EQ(ticked, (QStringList{u"Дат. температури редуктора"_s, u"Дат. температури газу"_s, u"ДАТ Simens"_s,
                                   u"Адаптація без ШІМ"_s}));
}

TEST(GasConfigBoxes, TachometerAnd3DWrite0028)
{
    GasConfigBits bits{};
    for (int n = 0; n < kGasConfigBits; ++n) {
        const QString caption = QString::fromUtf16(gasConfigBoxes()[static_cast<size_t>(n)].caption);
        // Boxes are picked by caption and not by number, so the test ties the words the user sees
        // to the bits written: both land in the second byte, 20 + 08 = 28.
        bits[static_cast<size_t>(n)] = caption == u"Тахометр"_s || caption == u"3D"_s;
    }
    EXPECT_EQ(encodeGasConfig(bits), hex("0028"));
}

struct CoefCase {
    double start;
    GasCoefStep step;
    int direction;
    int stored; // value x 1024, truncated
};

class GasCoefStepCase : public ::testing::TestWithParam<CoefCase> {};

TEST_P(GasCoefStepCase, StepGivesTheStoredValue)
{
    const CoefCase &c = GetParam();
    const double v = stepGasCoefficient(c.start, c.step, c.direction);
    // Compared as the stored integer, since that is what is sent; a small error in the double
    // matters only when it crosses a unit.
    EXPECT_EQ(gasStoredTrunc(v, 1024.0), c.stored) << v;
    EXPECT_GE(v, 0.0);
}

// Truncation shows in 1.0 + 0.01 = 1.01, x 1024 = 1034.24, stored as 1034, and in 0.9 x 1024 =
// 921.6, stored as 921. Steps below zero end at 0, and 31.9 + 1 would give 33689, so it stops at
// 32767.
INSTANTIATE_TEST_SUITE_P(
    Steps, GasCoefStepCase,
    ::testing::Values(CoefCase{1.0, GasCoefStep::Hundredth, 1, 1034}, CoefCase{1.0, GasCoefStep::Unit, 1, 1025},
                      CoefCase{1.0, GasCoefStep::Unit, -1, 1023}, CoefCase{1.0, GasCoefStep::Tenth, -1, 921},
                      CoefCase{1.0, GasCoefStep::One, 1, 2048}, CoefCase{0.005, GasCoefStep::Hundredth, -1, 0},
                      CoefCase{0.0, GasCoefStep::Unit, -1, 0}, CoefCase{0.5, GasCoefStep::One, -1, 0},
                      CoefCase{31.9, GasCoefStep::One, 1, 32767},
                      // A value between units steps from its stored unit.
                      CoefCase{1035.0 / 1024, GasCoefStep::Unit, 1, 1036}));

TEST(GasCoefficient, MultiplierKeysStepAsChosen)
{
    EXPECT_EQ(gasCoefKeyStep(0), GasCoefStep::Unit);
    EXPECT_EQ(gasCoefKeyStep(1), GasCoefStep::Hundredth);
    EXPECT_EQ(gasCoefKeyStep(2), GasCoefStep::Tenth);
}

TEST(GasCoefficient, PlusKeyAtTenSends0A04AndEveryServiceSwitchesOff)
{
    GasCommand c;
    c.command = gascmd::CoefPressure;
    c.write = true;
    c.coefficientOn = true;
    c.coefficient = stepGasCoefficient(1.0, gasCoefKeyStep(1), 1);
    const auto set = buildGasRequest(c);
    ASSERT_TRUE(set);
    // 1.01 is 1034 units, 0x040A, and goes out low byte first as 0A 04; the 02 before it marks the
    // coefficient as on, where the switch-off request has 03.
    EXPECT_EQ(set->bytes, gasline::withChecksum(hex("8410F161020A04")));

    for (const GasCoefficientService &s : gasCoefficientServices()) {
        GasCommand off;
        off.command = s.command;
        off.write = true;
        const auto req = buildGasRequest(off);
        ASSERT_TRUE(req);
        // fromRawData does not copy, which is fine for a literal that lives as long as the
        // program; the explicit length 3 keeps its closing zero out of the frame.
        EXPECT_EQ(req->bytes, gasline::withChecksum(QByteArray::fromRawData("\x84\x10\xF1", 3)
                                                    + QByteArray(1, char(s.service)) + hex("030000")));
        // Compares addresses: the lookup must return the table's own row, not a copy of it.
        EXPECT_EQ(gasCoefficientServiceFor(s.command), &s);
    }
    EXPECT_EQ(gasCoefficientServiceFor(gascmd::Params), nullptr);
}

TEST(GasInjectorCorrection, StepsStayWithinTheInjectorRange)
{
    EXPECT_DOUBLE_EQ(stepGasInjectorCorrection(1.0, 1), 1.001);
    EXPECT_DOUBLE_EQ(stepGasInjectorCorrection(1.25, -1), 1.249);
    EXPECT_DOUBLE_EQ(stepGasInjectorCorrection(1.0, -1), 1.0);
    EXPECT_DOUBLE_EQ(stepGasInjectorCorrection(3.0, 1), 3.0);
    // NaN fails every comparison and could slip through a plain range check, so it is tested by
    // itself and has to give the lower bound.
    EXPECT_DOUBLE_EQ(clampGasInjectorCorrection(std::numeric_limits<double>::quiet_NaN()), 1.0);
    // 1000 steps from 1.000 land on 2.000, not one short.
    double v = 1.0;
    for (int k = 0; k < 1000; ++k)
        v = stepGasInjectorCorrection(v, 1);
    // Adding 0.001 a thousand times in binary can end just under 2, and truncation would then
    // store 2047; the step has to keep the sum exact enough for 2048.
    EXPECT_EQ(gasStoredTrunc(v, 1024.0), 2048);
}

} // namespace

namespace {

struct TypedFieldCase {
    const char *control;
    const char16_t *text;
    // Empty when the text must be refused, in which case the test looks at the error instead of a
    // number.
    std::optional<double> value; // nullopt: refused
};

class GasParamTyped : public ::testing::TestWithParam<TypedFieldCase> {};

// A C or English desktop reads "1,5" as 1.5 like a Ukrainian one: the labels
// themselves write "(0..25,5)".
TEST_P(GasParamTyped, FieldReadsTheSameUnderEveryLocale)
{
    const TypedFieldCase &c = GetParam();
    const int i = field(c.control);
    ASSERT_GE(i, 0) << c.control;
    // A default-constructed QLocale takes the current default, which is put back after the loop
    // for the tests that follow.
    const QLocale saved;
    for (const char *name : {"C", "en_US", "uk_UA"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const TypedNumber n = readGasParam(i, QString::fromUtf16(c.text));
        // Reading and refusing are both checked here, so the dereference below is reached only
        // when a value is present.
        ASSERT_EQ(n.ok(), c.value.has_value()) << name << " " << c.control << " " << n.error.toStdString();
        if (c.value) {
            EXPECT_DOUBLE_EQ(*n.value, *c.value) << name << " " << c.control;
        } else {
            // The refusal names the field by its label.
            EXPECT_TRUE(n.error.contains(QString::fromUtf16(gasParamEdits()[static_cast<size_t>(i)].label)))
                << n.error.toStdString();
        }
    }
    QLocale::setDefault(saved);
}

// The allowed decimals belong to the field: edKf1 takes 1,125, while edTGazKl takes 1,5 and
// refuses 1,55. Blanks around a number are accepted, a blank inside it is not.
INSTANTIATE_TEST_SUITE_P(
    Fields, GasParamTyped,
    ::testing::Values(TypedFieldCase{"edTGazKl", u"1,5", 1.5}, TypedFieldCase{"edTGazKl", u"1.5", 1.5},
                      TypedFieldCase{"edTGazKl", u" 25,5 ", 25.5}, TypedFieldCase{"edPGazNom", u"2,55", 2.55},
                      TypedFieldCase{"edKf1", u"1,125", 1.125}, TypedFieldCase{"edTRedStart", u"-40", -40.0},
                      // beyond the range: read, then held at the bound by the draft
                      TypedFieldCase{"edPshim", u"300", 300.0},
                      // refused: more decimals than the field, group separators, junk
                      TypedFieldCase{"edTGazKl", u"1,55", std::nullopt}, TypedFieldCase{"edPshim", u"70,5", std::nullopt},
                      TypedFieldCase{"edCStart", u"1 000", std::nullopt}, TypedFieldCase{"edKf1", u"1,5,0", std::nullopt},
                      TypedFieldCase{"edTimp", u"abc", std::nullopt}, TypedFieldCase{"edTimp", u"", std::nullopt}));

TEST(GasTypedCorrections, InjectorAndCoefficientTextsNameTheirField)
{
    EXPECT_DOUBLE_EQ(*readGasInjectorCorrection(u"1,25").value, 1.25);
    EXPECT_DOUBLE_EQ(*readGasCoefficient(u"1.010").value, 1.01);
    // Four decimals, one more than the field takes; the error has to carry the field's own label
    // so that the user knows which entry to correct.
    const TypedNumber injector = readGasInjectorCorrection(u"1,2345");
    EXPECT_FALSE(injector.ok());
    EXPECT_TRUE(injector.error.contains(u"Поправочний коефіцієнт"_s)) << injector.error.toStdString();
    const TypedNumber coefficient = readGasCoefficient(u"1;5");
    EXPECT_FALSE(coefficient.ok());
    EXPECT_TRUE(coefficient.error.contains(u"Коефіцієнт"_s)) << coefficient.error.toStdString();
}

// The same steps as above but on whole stored units, with no double carried from one press to the
// next.
struct UnitStepCase {
    int units;
    GasCoefStep step;
    int direction;
    int next;
};

class GasCoefUnitStep : public ::testing::TestWithParam<UnitStepCase> {};

TEST_P(GasCoefUnitStep, StepMovesTheStoredUnits)
{
    const UnitStepCase &c = GetParam();
    EXPECT_EQ(stepGasCoefUnits(c.units, c.step, c.direction), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Units, GasCoefUnitStep,
    ::testing::Values(UnitStepCase{1024, GasCoefStep::Unit, 1, 1025}, UnitStepCase{1024, GasCoefStep::Unit, -1, 1023},
                      // where re-reading "1,021" stuck: 1045 and 1046 both show 1,021
                      UnitStepCase{1045, GasCoefStep::Unit, 1, 1046}, UnitStepCase{1046, GasCoefStep::Unit, 1, 1047},
                      UnitStepCase{1046, GasCoefStep::Unit, -1, 1045},
                      // the decimal steps move the value shown: 1.010 x 1024 = 1034.24
                      UnitStepCase{1024, GasCoefStep::Hundredth, 1, 1034},
                      UnitStepCase{1034, GasCoefStep::Hundredth, -1, 1024},
                      UnitStepCase{1024, GasCoefStep::Tenth, 1, 1126}, UnitStepCase{1024, GasCoefStep::One, -1, 0},
                      UnitStepCase{0, GasCoefStep::Unit, -1, 0}, UnitStepCase{5, GasCoefStep::Hundredth, -1, 0},
                      UnitStepCase{32767, GasCoefStep::Unit, 1, 32767},
                      UnitStepCase{32700, GasCoefStep::One, 1, 32767}));

TEST(GasCoefficient, FinestStepWalksEveryUnitBothWays)
{
    // From 1.000, forty presses up and eighty down: every press is one unit.
    int units = 1024;
    for (int k = 1; k <= 40; ++k) {
        units = stepGasCoefUnits(units, GasCoefStep::Unit, 1);
        ASSERT_EQ(units, 1024 + k);
    }
    for (int k = 1; k <= 80; ++k) {
        units = stepGasCoefUnits(units, GasCoefStep::Unit, -1);
        // The upward walk ended at 1024 + 40 = 1064, so eighty presses down finish at 984, passing
        // 1024 on the way.
        ASSERT_EQ(units, 1064 - k);
    }
    // The decimal steps never stand still either.
    for (GasCoefStep s : {GasCoefStep::Hundredth, GasCoefStep::Tenth, GasCoefStep::One})
        for (int u = 1; u < 3000; u += 7) {
            // The loop starts at 1 and ends below 3000, away from both limits, where a step would
            // rightly stand still.
            EXPECT_GT(stepGasCoefUnits(u, s, 1), u) << u;
            EXPECT_LT(stepGasCoefUnits(u, s, -1), u) << u;
        }
}

TEST(GasCoefficient, ValuesBecomeUnitsByTruncation)
{
    EXPECT_EQ(gasCoefUnits(1.0), 1024);
    EXPECT_EQ(gasCoefUnits(1.01), 1034);
    EXPECT_EQ(gasCoefUnits(gasCoefValue(1045)), 1045);
    EXPECT_EQ(gasCoefUnits(-0.5), 0);
    // 40.0 x 1024 = 40960 lies above the largest stored value and is cut to it.
    EXPECT_EQ(gasCoefUnits(40.0), kGasCoefUnitsMax);
    // NaN gives 0 units here, while the injector correction turns it into 1.0.
    EXPECT_EQ(gasCoefUnits(std::numeric_limits<double>::quiet_NaN()), 0);
}

} // namespace
