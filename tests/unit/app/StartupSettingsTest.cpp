/*
 * Checks the choices made at start-up: which ECU model and diagnostics types hold, and which ports
 * the two links use. The model cases run chooseModelAndDiag on a current choice and three
 * settings, while modelRule is read directly for the locks behind them. The port cases write a
 * settings file, open it through Ini and give configuredLinkPorts a callback that counts how often
 * the present ports are asked for.
 */
#include "core/app/StartupSettings.h"
#include "core/settings/Ini.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ventrak;

namespace {

// A choice lists ecuType, diagType and gasDiagType in that order: {2, 1, 0} with the settings 1,
// 0, 1 becomes {1, 0, 1}.
struct ChoiceCase {
    DiagChoice current;
    int blokTyp, typDiagn, typDiagnG;
    DiagChoice expected;
};

class ModelAndDiagChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ModelAndDiagChoice, FollowsTheModelRules)
{
    const ChoiceCase &c = GetParam();
    const DiagChoice got = chooseModelAndDiag(c.current, c.blokTyp, c.typDiagn, c.typDiagnG);
    EXPECT_EQ(got.ecuType, c.expected.ecuType);
    EXPECT_EQ(got.diagType, c.expected.diagType);
    EXPECT_EQ(got.gasDiagType, c.expected.gasDiagType);
}

// In the case with -1 the model stays 3, whose rule holds diagType at 0 although the 1 offered is
// in range.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelAndDiagChoice,
    ::testing::Values(
        // 10.3 and 11.3 take the chosen type.
        ChoiceCase{{2, 1, 0}, 1, 0, 1, {1, 0, 1}}, ChoiceCase{{2, 0, 1}, 2, 1, 0, {2, 1, 0}},
        // 7.6 knows only extended diagnostics, 11.4 only normal ones: TypDiagn cannot change that.
        ChoiceCase{{2, 0, 0}, 0, 0, 0, {0, 1, 0}}, ChoiceCase{{2, 1, 0}, 3, 1, 1, {3, 0, 1}},
        // Values outside their range keep what was there.
        ChoiceCase{{2, 1, 1}, 7, 5, -1, {2, 1, 1}}, ChoiceCase{{3, 0, 0}, -1, 1, 2, {3, 0, 0}},
        // A model kept from before still locks the type.
        ChoiceCase{{0, 1, 0}, 9, 0, 0, {0, 1, 0}}));

// A forcedDiagType of -1 means that the model leaves the type free, and the items are then
// enabled; 0 or 1 is the type it is locked to.
TEST(ModelRule, ForcedTypesAndLockedItems)
{
    EXPECT_EQ(modelRule(0).forcedDiagType, 1);
    EXPECT_FALSE(modelRule(0).diagItemsEnabled);
    EXPECT_EQ(modelRule(3).forcedDiagType, 0);
    EXPECT_FALSE(modelRule(3).diagItemsEnabled);
    for (int m : {1, 2}) {
        EXPECT_EQ(modelRule(m).forcedDiagType, -1);
        EXPECT_TRUE(modelRule(m).diagItemsEnabled);
    }
}

} // namespace

namespace {

using namespace Qt::StringLiterals;

TEST(ConfiguredLinkPorts, AFileWithoutPortsTakesThePresentOnesUsbFirst)
{
    const QList<PortDescription> present = {{u"/dev/ttyS0"_s, {}, {}, {}},
                                            {u"/dev/ttyUSB1"_s, {}, {}, {}},
                                            {u"/dev/ttyACM0"_s, {}, {}, {}}};
    const struct {
        const char *ini;
        QString engine, gas;
        bool asksForPorts;
    } cases[] = {
        {"", u"/dev/ttyUSB1"_s, u"/dev/ttyACM0"_s, true},
        {"[CONNECT]\nComport=\nComport2=\n", u"/dev/ttyUSB1"_s, u"/dev/ttyACM0"_s, true},
        {"[CONNECT]\nComport=/dev/pts/7\nComport2=/dev/ttyS0\n", u"/dev/pts/7"_s, u"/dev/ttyS0"_s, false},
        // One named: the other takes the first other port.
        {"[CONNECT]\nComport=/dev/ttyUSB1\n", u"/dev/ttyUSB1"_s, u"/dev/ttyACM0"_s, true},
        {"[CONNECT]\nComport2=/dev/ttyUSB1\n", u"/dev/ttyACM0"_s, u"/dev/ttyUSB1"_s, true},
        // COM1 written by an older settings file is the user's choice.
        {"[CONNECT]\nComport=COM1\nComport2=COM2\n", u"COM1"_s, u"COM2"_s, false},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Ventrak.ini"_s);
        if (*c.ini) {
            // f closes at the end of this block, so the text is written out before Ini opens the
            // path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        int asked = 0;
        // The list is fetched on demand: with both ports named, asked must stay 0, and one missing
        // port is enough to need it.
        const LinkPorts p = configuredLinkPorts(Ini(path), [&] {
            ++asked;
            return present;
        });
        EXPECT_EQ(p.engine, c.engine) << c.ini;
        EXPECT_EQ(p.gas, c.gas) << c.ini;
        EXPECT_EQ(asked > 0, c.asksForPorts) << c.ini;
    }
}

} // namespace
