// The adapters pulled out under the main window: each link ends or carries on
// with a clear status, the logs stay whole, the menus stay usable, and a link
// that was connected connects again once its port is back.
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "core/app/Workbench.h"
#include "core/engine/EngineLink.h"
#include "core/logs/DiagnosticLogs.h"
#include "core/settings/AppPaths.h"
#include "sim/SimBench.h"
#include "ui/app/MainWindow.h"

#include <QAction>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

class UnplugWindowTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::shared_ptr<sim::SimBench> sim = sim::SimBench::create();
    sim::SimFaults gasFaults; // read when the gas link makes its port
    std::unique_ptr<Workbench> bench;
    std::unique_ptr<MainWindow> main;

    void SetUp() override
    {
        QDir().mkpath(tmp.filePath(u"data"_s));
        bench = std::make_unique<Workbench>(
            AppPaths(QCoreApplication::applicationDirPath(), tmp.filePath(u"data"_s)),
            [this](Workbench::Link link, int ecuType) -> std::unique_ptr<SerialPort> {
                if (link == Workbench::Link::Engine)
                    return sim->enginePort(sim::EcuModel(ecuType), {}, u"SIM-ECU"_s);
                return sim->gasPort(gasFaults, u"SIM-GBO"_s);
            });
        main = std::make_unique<MainWindow>(*bench);
        main->show();
        SharedState &s = main->sharedState();
        s.vzMs = 40;
        s.timeoutMs = 400;
        s.gasVzMs = 40;
        s.gasTimeoutMs = 300;
        EngineLinkTimings t;
        t.stopWaitMs = 20;
        bench->setEngineTimings(t);
    }
    void TearDown() override
    {
        bench->closePorts();
        main.reset();
        bench.reset();
    }
    QAction *item(const QString &name) { return main->menuAction(name); }
    EngineLink::State engineState() { return bench->engineLink()->state(); }
    // The message box a link's failure opened (not modal to the application:
    // the links keep running while it is up).
    QString messageText(const QString &objectName)
    {
        const auto boxes = main->findChildren<QMessageBox *>(objectName);
        return boxes.isEmpty() ? QString() : boxes.last()->text();
    }
};

TEST_F(UnplugWindowTest, EnginePortPulledOutWhilePollingGreysTheValuesAndReconnectsWhenItIsBack)
{
    item(names::mmnLogM)->trigger(); // the engine diagnostic log on
    ASSERT_TRUE(bench->logs().engineLogOn());
    item(names::mmnStartMikas)->trigger();
    ASSERT_TRUE(waitFor([&] { return engineState() == EngineLink::State::Polling; }));
    ASSERT_TRUE(waitFor([&] { return !bench->logs().engineLogPath().isEmpty(); }));
    const QString logPath = bench->logs().engineLogPath();
    const SharedState &s = main->sharedState();
    // The engine part of a record and its marker and end bytes.
    const int record = engineLogPartLength(s.diagType.load() == 1, s.ecuType.load()) + 2;
    ASSERT_TRUE(waitFor([&] { return QFileInfo(logPath).size() > 3 * record; }));
    EngineDiagnostics &values = bench->engineDiagnostics();
    EXPECT_FALSE(values.valuesStale());
    QStringList engineTexts;
    QObject::connect(bench->engineLink(), &EngineLink::statusText, main.get(),
                     [&](int panel, const QString &t) { if (panel == 0) engineTexts.append(t); });

    sim->unplug(u"SIM-ECU"_s);
    ASSERT_TRUE(waitFor([&] { return engineState() == EngineLink::State::WaitingForPort; }));
    ASSERT_TRUE(waitFor([&] { return main->statusText(0) == u"З`єднання розірвано."_s; }));
    ASSERT_TRUE(waitFor([&] { return messageText(u"engineMessageBox"_s).contains(u"втрачено"_s); }));
    // The last values stay on show, greyed: they are not live any more.
    ASSERT_TRUE(waitFor([&] { return values.valuesStale(); }));
    // The log is closed on a whole record.
    EXPECT_TRUE(bench->logs().engineLogPath().isEmpty());
    EXPECT_EQ(QFileInfo(logPath).size() % record, 0);
    // The menus of a link the stop procedure ended (the phase reaches the
    // window on its own signal, not necessarily before the status text).
    ASSERT_TRUE(waitFor([&] {
        return item(names::mmnStartMikas)->isEnabled() && item(names::mmnLogM)->isEnabled()
            && item(names::mmnBlok103)->isEnabled();
    }));

    // The same port back: the link connects again by itself and says so.
    sim->plugIn(u"SIM-ECU"_s);
    ASSERT_TRUE(waitFor([&] { return engineState() == EngineLink::State::Polling; }, 10000));
    EXPECT_TRUE(std::any_of(engineTexts.begin(), engineTexts.end(),
                            [](const QString &t) { return t.endsWith(u": Порт знову на місці. Повторне з`єднання з ЕБК."_s); }))
        << engineTexts.join(u'|').toStdString();
    ASSERT_TRUE(waitFor([&] { return !values.valuesStale(); }));
    EXPECT_FALSE(item(names::mmnStartMikas)->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !bench->logs().engineLogPath().isEmpty(); }));
}

TEST_F(UnplugWindowTest, EngineStartWhileThePortIsAwayReportsItAndEndsTheWait)
{
    item(names::mmnStartMikas)->trigger();
    ASSERT_TRUE(waitFor([&] { return engineState() == EngineLink::State::Polling; }));
    sim->unplug(u"SIM-ECU"_s);
    ASSERT_TRUE(waitFor([&] { return engineState() == EngineLink::State::WaitingForPort; }));
    ASSERT_TRUE(waitFor([&] { return item(names::mmnStartMikas)->isEnabled(); }));

    // Pressed while the port is away, "Старт" says so and leaves the menus free.
    item(names::mmnStartMikas)->trigger();
    ASSERT_TRUE(waitFor([&] { return main->statusText(0).contains(u"Не вдалося відкрити порт"_s); }));
    ASSERT_TRUE(waitFor(
        [&] { return engineState() == EngineLink::State::Idle && item(names::mmnStartMikas)->isEnabled(); }));

    sim->plugIn(u"SIM-ECU"_s);
    item(names::mmnStartMikas)->trigger();
    ASSERT_TRUE(waitFor([&] { return engineState() == EngineLink::State::Polling; }));
    EXPECT_FALSE(item(names::mmnStartMikas)->isEnabled());
}

TEST_F(UnplugWindowTest, GasPortPulledOutWhileConnectedResumesWhenItIsBack)
{
    int answers = 0;
    QObject::connect(
        &bench->gasDiagnostics(), &GasDiagnostics::diagnosticApplied, main.get(), [&] { ++answers; });
    item(names::mmnStartGaz)->trigger();
    ASSERT_TRUE(waitFor([&] { return main->statusText(2).endsWith(u": GBO Speed 9600 Ok!"_s); }));
    ASSERT_TRUE(waitFor([&] { return answers >= 2; }));

    sim->unplug(u"SIM-GBO"_s);
    ASSERT_TRUE(waitFor([&] { return main->statusText(2).contains(u"втрачено"_s); }));
    // Still running: "Стоп" is there, "Старт" is not needed.
    EXPECT_TRUE(bench->gasActive());
    EXPECT_TRUE(item(names::mmnStopGaz)->isEnabled());
    EXPECT_FALSE(item(names::mmnStartGaz)->isEnabled());

    sim->plugIn(u"SIM-GBO"_s);
    ASSERT_TRUE(waitFor([&] { return main->statusText(2).endsWith(u": ГБО з`єднання відновлено"_s); }));
    const int before = answers;
    ASSERT_TRUE(waitFor([&] { return answers >= before + 2; })); // polling goes on
    EXPECT_TRUE(bench->gasLink()->sessionRunning());

    item(names::mmnStopGaz)->trigger();
    EXPECT_TRUE(item(names::mmnStartGaz)->isEnabled());
}

TEST_F(UnplugWindowTest, GasPortPulledOutWhileNegotiatingEndsTheStart)
{
    gasFaults.unplugAtAnswer = 1; // gone as the speed answer is due
    item(names::mmnStartGaz)->trigger();
    ASSERT_FALSE(item(names::mmnStartGaz)->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !bench->gasActive(); }));
    ASSERT_TRUE(waitFor([&] { return item(names::mmnStartGaz)->isEnabled(); }));
    EXPECT_TRUE(main->statusText(2).contains(u"втрачено"_s)) << main->statusText(2).toStdString();
    EXPECT_TRUE(messageText(u"gasErrorBox"_s).contains(u"втрачено"_s));

    // Back: "Старт" negotiates again.
    sim->plugIn(u"SIM-GBO"_s);
    item(names::mmnStartGaz)->trigger();
    ASSERT_TRUE(waitFor([&] { return main->statusText(2).endsWith(u": GBO Speed 9600 Ok!"_s); }));
    EXPECT_TRUE(bench->gasActive());
}

} // namespace
