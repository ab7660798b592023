// What each turn of the engine link leaves the operator able to do from the
// menus: the window follows the phases the link reports.
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "core/app/Workbench.h"
#include "core/engine/EngineLink.h"
#include "ui/app/MainWindow.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;
using Phase = EngineLink::Phase;

namespace {

struct PhaseCase {
    const char *name;
    Phase phase;
    bool canStart;      // "Старт" works again
    bool canPickModel;  // the model items are free
    bool canPickDiag;   // the diagnostics-type items are free
    bool canPickGasDiag;
};

class LinkPhaseMenus : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(LinkPhaseMenus, LeaveTheOperatorWhatTheyNeed)
{
    const PhaseCase &c = GetParam();
    QTemporaryDir dir;
    TestMainWindow f(AppPaths(QCoreApplication::applicationDirPath(), dir.path()));
    f.show();
    f.blokCommand(2); // 11.3: both diagnostics types allowed
    // "Старт" first greys everything out, as the connection begins.
    f.menuAction(names::mmnStartMikas)->setEnabled(false);
    EngineLink *link = f.bench().engineLink();
    ASSERT_NE(link, nullptr);
    emit link->phaseChanged(Phase::Connecting);
    EXPECT_FALSE(f.menuAction(names::mmnBlok76)->isEnabled());
    EXPECT_FALSE(f.menuAction(names::mmnLogM)->isEnabled());

    emit link->phaseChanged(c.phase);
    EXPECT_EQ(f.menuAction(names::mmnStartMikas)->isEnabled(), c.canStart);
    EXPECT_EQ(f.menuAction(names::mmnBlok76)->isEnabled(), c.canPickModel);
    EXPECT_EQ(f.menuAction(names::mmnBlok114)->isEnabled(), c.canPickModel || c.phase == Phase::StopRequested);
    EXPECT_EQ(f.menuAction(names::mmnDiagnBigM)->isEnabled(), c.canPickDiag);
    EXPECT_EQ(f.menuAction(names::mmnDiagnBigG)->isEnabled(), c.canPickGasDiag);
    // The engine log can be switched at every end.
    EXPECT_TRUE(f.menuAction(names::mmnLogM)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Phases, LinkPhaseMenus,
    ::testing::Values(PhaseCase{"startRefused", Phase::StartRefused, true, true, true, true},
                      PhaseCase{"noAdapter", Phase::NoAdapter, true, true, true, true},
                      PhaseCase{"attemptsExhausted", Phase::AttemptsExhausted, true, true, false, false},
                      PhaseCase{"endedByUser", Phase::EndedByUser, true, true, false, false},
                      PhaseCase{"stopRequested", Phase::StopRequested, false, false, false, false},
                      PhaseCase{"stopped", Phase::Stopped, true, true, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
