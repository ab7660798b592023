// The live views follow the answers only while they are on: the recorder
// turns them off, and its links go on polling and logging as before.
#include "support/WaitFor.h"

#include "core/app/Workbench.h"
#include "core/engine/EngineDiagnostics.h"
#include "core/gas/GasDiagnostics.h"
#include "core/gas/GasLink.h"
#include "core/settings/AppPaths.h"
#include "core/tables/ParamTableModel.h"
#include "sim/SimBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

// Runs both links of a Workbench against simulated ports and compares two sets of counters. The
// answer counters grow on the link threads and show that polling goes on; the model counters grow
// in the test's thread and show what reached the views. The test takes baselines, lets more
// answers come, then checks which counters moved, first with the views off and then on again.
class WorkbenchLiveViews : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::shared_ptr<sim::SimBench> simBench = sim::SimBench::create();
    std::unique_ptr<Workbench> bench;
    // Atomic because the link threads raise these while the test thread reads them; the model
    // counters below stay in one thread.
    std::atomic<int> gasAnswers{0};
    std::atomic<int> engineAnswers{0};
    int gasModelChanges = 0;
    int engineModelChanges = 0;

    void SetUp() override
    {
        const QString data = tmp.filePath(u"data"_s);
        // The block closes the file, so its bytes are on disk before the Workbench reads them.
        ASSERT_TRUE(QDir().mkpath(data));
        {
            QFile ini(data + u"/Ventrak.ini"_s);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[CONNECT]\r\nComport=SIM1\r\nComport2=SIM2\r\nVZ=10\r\nVZ2=10\r\n"
                      "[SYSTEM]\r\nBlokTyp=1\r\nTypDiagn=1\r\nTypDiagnG=1\r\n");
        }
        bench = std::make_unique<Workbench>(
            AppPaths(QCoreApplication::applicationDirPath(), data),
            [this](Workbench::Link link, int ecuType) -> std::unique_ptr<SerialPort> {
                if (link == Workbench::Link::Engine)
                    return simBench->enginePort(sim::EcuModel(ecuType));
                return simBench->gasPort();
            });
        bench->startUp();
        ASSERT_TRUE(bench->loadLiveTable());
        // Answers as the links make them, on their own threads, whatever
        // the live views do.
        QObject::connect(bench->gasLink(), &GasLink::diagnosticReceived, bench->gasLink(),
                         [this] { ++gasAnswers; }, Qt::DirectConnection);
        QObject::connect(bench->engineLink(), &EngineLink::diagnosticsDecoded, bench->engineLink(),
                         [this] { ++engineAnswers; }, Qt::DirectConnection);
        // With bench as context and no direct connection, the lambda runs in the thread bench
        // lives in.
        QObject::connect(bench->gasDiagnostics().model(), &QAbstractItemModel::dataChanged, bench.get(),
                         [this] { ++gasModelChanges; });
        QObject::connect(bench->engineDiagnostics().liveModel(), &QAbstractItemModel::dataChanged, bench.get(),
                         [this] { ++engineModelChanges; });
    }
    void TearDown() override
    {
        // An ASSERT that fails early in SetUp leaves bench null, and TearDown still runs.
        if (bench)
            bench->closePorts();
        bench.reset();
    }
    // Lets both links answer `n` more times each.
    bool moreAnswers(int n)
    {
        // Both links must advance: from gas 7 and engine 4, n = 3 waits for at least 10 and 7.
        const int gas = gasAnswers.load(), engine = engineAnswers.load();
        return waitFor([&] { return gasAnswers.load() >= gas + n && engineAnswers.load() >= engine + n; }, 20000);
    }
};

TEST_F(WorkbenchLiveViews, OffTheModelsStandStillWhileTheLinksGoOn)
{
    bench->startEngine();
    ASSERT_TRUE(bench->startGas().isEmpty());
    ASSERT_TRUE(moreAnswers(2));
    // Answers are counted before the models get them, so the model changes need their own wait.
    ASSERT_TRUE(waitFor([&] { return gasModelChanges > 0 && engineModelChanges > 0; }));
    EXPECT_FALSE(bench->gasDiagnostics().lastFrame().isEmpty());

    bench->setLiveViews(false);
    QCoreApplication::processEvents(); // what was queued before
    const QByteArray frame = bench->gasDiagnostics().lastFrame();
    const int gasChanges = gasModelChanges, engineChanges = engineModelChanges;
    ASSERT_TRUE(moreAnswers(3));
    // Gives an answer wrongly passed on time to arrive before the counters are compared.
    settle(50);
    EXPECT_EQ(gasModelChanges, gasChanges);
    EXPECT_EQ(engineModelChanges, engineChanges);
    EXPECT_EQ(bench->gasDiagnostics().lastFrame(), frame);

    // On again: the next answers reach the views.
    bench->setLiveViews(true);
    bench->setLiveViews(true); // once is enough: no answer is applied twice
    int applied = 0;
    QObject::connect(&bench->gasDiagnostics(), &GasDiagnostics::diagnosticApplied, bench.get(), [&] { ++applied; });
    const int before = gasAnswers.load();
    ASSERT_TRUE(moreAnswers(3));
    settle(50);
    EXPECT_GT(gasModelChanges, gasChanges);
    EXPECT_GT(engineModelChanges, engineChanges);
    // The extra one allows for an answer counted before the baseline but applied after it. With
    // three new answers the limit is 4, while applying each twice would give 6.
    EXPECT_LE(applied, gasAnswers.load() - before + 1);
}

} // namespace
