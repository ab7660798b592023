// The gas link against the simulated gas controller of src/sim (the one
// `ventrak --demo` and ventrak-sim serve), paced by the baud rate.
#include "core/gas/GasLink.h"
#include "support/CountingPort.h"
#include "support/GasLinkDriver.h"
#include "support/WaitFor.h"
#include "core/gas/GasMemoryImages.h"
#include "sim/GasControllerSim.h"
#include "sim/SimBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::sim;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

struct SimRig {
    explicit SimRig(SimFaults faults = {}, bool extended = true, int latencyTimerMs = 0)
    {
        shared.gasDiagType = extended ? 1 : 0;
        shared.gasVzMs = 10;
        shared.gasTimeoutMs = 300;
        SimBench::Options options;
        options.latencyTimerMs = latencyTimerMs;
        bench = SimBench::create(options);
        link = std::make_unique<ventrak::testing::GasLinkDriver>(
            [this, b = bench, faults] {
                auto p = std::make_unique<CountingPort>(b->gasPort(faults, u"SIM2"_s));
                port.store(p.get());
                return std::unique_ptr<SerialPort>(std::move(p));
            },
            shared);
        QObject::connect(link->worker(), &GasLink::speedConfirmed, &link->context, [this](int b) { baud = b; });
        QObject::connect(link->worker(), &GasLink::passportReceived, &link->context,
                         [this](const GasPassport &p) { passport = p.statusText(); });
        QObject::connect(link->worker(), &GasLink::diagnosticReceived, &link->context,
                         [this](const GasDiagFrame &f) { frames << f.frame; });
        QObject::connect(link->worker(), &GasLink::memoryReceived, &link->context,
                         [this](const GasMemoryAnswer &a) { memories << a; });
    }
    ~SimRig() { link.reset(); }
    void start(int speedCode)
    {
        GasStartConfig c;
        c.portName = u"SIM2"_s;
        c.speedCode = speedCode;
        c.reopenDelayMs = 20;
        link->start(c, 0);
    }
    SharedState shared;
    std::shared_ptr<SimBench> bench;
    std::unique_ptr<ventrak::testing::GasLinkDriver> link;
    std::atomic<CountingPort *> port{nullptr};
    int baud = 0;
    QString passport;
    QList<QByteArray> frames;
    QList<GasMemoryAnswer> memories;
};

TEST(GasLinkSim, NegotiatesReadsThePassportAndPollsBothKinds)
{
    for (bool extended : {true, false}) {
        SimRig rig({}, extended);
        rig.start(2);
        ASSERT_TRUE(waitFor([&] { return rig.frames.size() >= 3; })) << extended;
        EXPECT_EQ(rig.baud, 38400);
        EXPECT_EQ(rig.passport, u" Блок керування ГБО: \"GBO-4\" Версія ПЗ: 2.7"_s);
        EXPECT_EQ(rig.shared.gasPressureAxisStart.load(), 155);
        for (const QByteArray &f : rig.frames)
            EXPECT_EQ(f.size(), extended ? 45 : 34);
    }
}

TEST(GasLinkSim, ParameterPageReadIntoTheImages)
{
    SimRig rig;
    GasMemoryImages images(rig.shared);
    QObject::connect(rig.link->worker(), &GasLink::memoryReceived, &images, &GasMemoryImages::applyMemoryAnswer);
    int pages = 0;
    QObject::connect(&images, &GasMemoryImages::paramsAnswered, &images, [&] { ++pages; });
    images.paramsWindowOpen = true;
    rig.start(4);
    ASSERT_TRUE(waitFor([&] { return !rig.frames.isEmpty(); }));
    GasCommand c;
    c.command = gascmd::Params;
    rig.link->queueCommand(c);
    ASSERT_TRUE(waitFor([&] { return pages >= 1; }));
    const GasParamValues expected = decodeGasParamPage(GasControllerSim::defaultMemory().left(kGasParamPageSize));
    EXPECT_EQ(images.params(), expected);
    EXPECT_EQ(rig.shared.gasPressureAxisStart.load(),
              static_cast<quint8>(GasControllerSim::defaultMemory().at(kGasAxisStartOffset)));
}

// The controller's answers come byte by byte at the line's pace; the frame's
// format byte tells how many follow, so the link takes each answer in a few
// reads instead of one per byte. Behind an adapter that hands bytes over in
// batches (its latency timer: the factory 16 ms, as the demo's, and 4 ms) the link
// negotiates and polls as well.
TEST(GasLinkSim, AFewReadsTakeAnExchange)
{
    const struct {
        int speedCode;
        int latencyTimerMs;
    } cases[] = {{0, 0}, {2, 0}, {0, 16}, {2, 4}};
    for (const auto [speedCode, latencyTimerMs] : cases) {
        SimRig rig({}, true, latencyTimerMs);
        rig.start(speedCode);
        ASSERT_TRUE(waitFor([&] { return rig.frames.size() >= 2; })) << speedCode << " " << latencyTimerMs;
        rig.port.load()->resetCounts();
        const qsizetype first = rig.frames.size();
        ASSERT_TRUE(waitFor([&] { return rig.frames.size() >= first + 12; })) << speedCode << " " << latencyTimerMs;
        const int exchanges = int(rig.frames.size() - first);
        const int reads = rig.port.load()->reads();
        rig.link.reset();
        EXPECT_LE(reads, 12 * exchanges) << reads << " reads for " << exchanges << " exchanges, speed code "
                                         << speedCode << ", latency timer " << latencyTimerMs << " ms";
    }
}

// Reads the port took for at least `exchanges` diagnostics answers, once
// `warm` had come; every answer whole at the extended length.
struct GasReads {
    int exchanges = 0;
    int reads = 0;
};

GasReads countReads(SimRig &rig, int warm, int exchanges)
{
    GasReads run;
    rig.start(2);
    if (!waitFor([&] { return rig.frames.size() >= warm; }))
        return run;
    rig.port.load()->resetCounts();
    const qsizetype first = rig.frames.size();
    if (!waitFor([&] { return rig.frames.size() >= first + exchanges; }))
        return run;
    run.exchanges = int(rig.frames.size() - first);
    run.reads = rig.port.load()->reads();
    rig.link.reset();
    for (const QByteArray &f : rig.frames)
        EXPECT_EQ(f.size(), 45);
    return run;
}

// Once the link knows how the controller's answers begin, an answer that
// begins so is slept through whole from its first byte: the read that woke
// the link and one more, not a read for the header and another for the
// rest. And a controller that answers at the same time after every request
// is slept through from the request to then: most answers are taken whole
// in the one read after that sleep (two without it). Pace, not order:
// checked only unscaled.
TEST(GasLinkSim, AKnownAnswerIsTakenInTwoReadsASteadyOneInOne)
{
    const struct {
        const char *what;
        int warm;
        int exchanges;
        double readsPerExchange;
    } cases[] = {
        {"known first byte", 4, 20, 2.25},
        {"steady answer time", 8, 40, 1.34},
    };
    for (const auto &c : cases) {
        SimRig rig;
        const GasReads run = countReads(rig, c.warm, c.exchanges);
        ASSERT_GE(run.exchanges, c.exchanges) << c.what;
        if (scaledMs(1) == 1) {
            EXPECT_LE(run.reads, c.readsPerExchange * run.exchanges)
                << c.what << ": " << run.reads << " reads for " << run.exchanges << " exchanges";
        }
    }
}

TEST(GasLinkSim, KeepsPollingThroughDroppedBadAndSplitAnswers)
{
    struct Case {
        const char *what;
        SimFaults faults;
    };
    std::vector<Case> cases;
    SimFaults split;
    split.split = 1.0;
    cases.push_back({"split", split});
    SimFaults drop;
    drop.drop = 0.3;
    cases.push_back({"drop", drop});
    SimFaults bad;
    bad.badChecksum = 0.3;
    cases.push_back({"badsum", bad});
    for (const Case &c : cases) {
        SimRig rig(c.faults);
        rig.start(2);
        // A dropped or spoilt speed answer leaves the link negotiating; that
        // is the designed behaviour, so only a confirmed link must go on.
        if (!waitFor([&] { return rig.baud != 0; }, 2000))
            continue;
        EXPECT_TRUE(waitFor([&] { return rig.frames.size() >= 5; }, 10000)) << c.what;
    }
}

} // namespace
