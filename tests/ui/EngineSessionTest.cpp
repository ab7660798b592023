// The engine link driven from the main window: "Старт" against the simulated
// ECU fills the main grid, indicator row, fuel panel and status bar; "Стоп"
// ends the link and gives the menu back.
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "core/app/Workbench.h"
#include "ui/app/MainWindow.h"
#include "ui/engine/EngineGridWindow.h"
#include "ui/engine/EngineSession.h"
#include "core/settings/AppPaths.h"
#include "core/settings/Ini.h"
#include "sim/SimBench.h"
#include "core/tables/ParamTableModel.h"

#include <QAction>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;

namespace {

// A whole program on a throwaway data folder, with simulated ports behind it. The members are
// declared in order of dependence, so the temporary folder is the last of them to be destroyed.
struct EngineUi {
    EngineUi()
    {
        paths = std::make_unique<AppPaths>(QCoreApplication::applicationDirPath(), dir.path());
        Ini ini(paths->iniPath());
        // The port name has to be in the ini before a link is started; the start test finds it
        // again at the head of the status text, as "SIM1 ...".
        ini.writeString(u"CONNECT", u"Comport", u"SIM1"_s);
        bench = std::make_unique<Workbench>(*paths, [](Workbench::Link link, int) -> std::unique_ptr<SerialPort> {
            return link == Workbench::Link::Engine ? makeDemoEnginePort(2) : makeDemoGasPort();
        });
        main = std::make_unique<MainWindow>(*bench);
        main->sharedState().vzMs = 100;
        session = &main->engineSession();
    }
    // A failed ASSERT can leave the link running, so it is stopped here and waited for with the
    // event loop alive. The window then goes before the workbench it was built on.
    ~EngineUi()
    {
        if (link() && link()->state() != EngineLink::State::Idle) {
            session->stop();
            waitFor([&] { return link()->state() == EngineLink::State::Idle; });
        }
        main.reset();
        bench.reset();
    }
    // The destructor allows for null here and tests the pointer before it asks for the state.
    EngineLink *link() const { return bench->engineLink(); }
    QAction *item(const char *name) const { return main->menuAction(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    std::unique_ptr<AppPaths> paths;
    std::unique_ptr<Workbench> bench;
    std::unique_ptr<MainWindow> main;
    EngineSession *session = nullptr;
};

TEST(EngineSession, StartFillsTheMainWindowAndStopGivesTheMenuBack)
{
    EngineUi ui;
    ui.item("mmnStartMikas")->trigger();
    // No event loop has run since the click, so the items must be disabled within the click
    // itself, not once the connection is up.
    for (const char *name : {"mmnStartMikas", "mmnLogM", "mmnLogMG", "mmnBlok114", "mmnDiagnBigM"})
        EXPECT_FALSE(ui.item(name)->isEnabled()) << name;
    ASSERT_TRUE(waitFor([&] { return ui.link()->state() == EngineLink::State::Polling; }, 10000));
    EXPECT_EQ(ui.main->statusText(0), u"SIM1 Успішне з`єднання. 10400"_s);
    EXPECT_TRUE(ui.main->statusText(1).startsWith(u"MIKAS 11.3"_s));
    ParamTableModel *live = ui.main->liveModel();
    ASSERT_GT(live->rowCount(), 0);
    // Rows exist before their values do. One filled cell is enough, since it does not matter here
    // which parameter is answered first.
    ASSERT_TRUE(waitFor([&] {
        const QStringList v = live->values();
        return std::any_of(v.begin(), v.end(), [](const QString &s) { return !s.isEmpty(); });
    }, 5000));
    EXPECT_TRUE(ui.main->indicatorBits() != 0);

    // The ADC window joins the rotation while it is open.
    ui.item("mmnAcpM")->trigger();
    auto *adc = windowAs<EngineGridWindow>(*ui.main, names::fmAcp);
    ASSERT_NE(adc, nullptr);
    EXPECT_TRUE(ui.main->sharedState().adcWindowOpen.load());
    ASSERT_TRUE(waitFor([&] {
        const QStringList v = adc->model()->values();
        return std::any_of(v.begin(), v.end(), [](const QString &s) { return !s.isEmpty(); });
    }, 5000));
    adc->close();
    EXPECT_FALSE(ui.main->sharedState().adcWindowOpen.load());
    EXPECT_FALSE(ui.item("mmnAcpM")->isChecked());

    ui.item("mmnStopMikas")->trigger();
    ASSERT_TRUE(waitFor([&] { return ui.link()->state() == EngineLink::State::Idle; }, 5000));
    // The link can be idle before the window has been told, so the text gets a wait of its own.
    ASSERT_TRUE(waitFor([&] { return ui.main->statusText(0) == u"З`єднання розірвано."_s; }));
    for (const char *name : {"mmnStartMikas", "mmnLogM", "mmnBlok114", "mmnDiagnBigM", "mmnLogG", "mmnLogMG1"})
        EXPECT_TRUE(ui.item(name)->isEnabled()) << name;
}

TEST(EngineSession, TechnologyLogItemThatCannotCreateItsFileStaysOff)
{
    EngineUi ui;
    // rmdir takes away an empty folder only; with LOG gone the item has nowhere to create its
    // file.
    QDir(ui.dir.path()).rmdir(u"LOG"_s);
    // Has to stand before the click: a modal box raised inside trigger() would otherwise hold the
    // test there.
    ModalAnswerer answer;
    ui.item("mmnLogMT")->trigger();
    EXPECT_FALSE(ui.item("mmnLogMT")->isChecked());
}

} // namespace
