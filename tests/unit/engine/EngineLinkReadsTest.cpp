// The receiver's cost per exchange: the simulated adapter and ECU return the
// echo and the answer byte by byte at the line's pace, as a USB adapter in
// low-latency mode or a pseudo-terminal does. Woken and read at every byte,
// the link made a hundred reads of one extended answer; the answer's header
// tells how much is still coming, so a few reads take it all.
#include "support/CountingPort.h"
#include "support/LinkHarness.h"

#include "sim/SimBench.h"

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;

namespace {

struct ReadsCase {
    const char *name;
    int speedCode; // CONNECT/SpeedEBK
    int baud;
    int latencyTimerMs = 0; // the adapter's: bytes handed over in batches this far apart
};

// Reads the engine link takes for `exchanges` extended-diagnostics
// exchanges with the simulated adapter and ECU, once two answers came.
struct ReadsRun {
    int baud = 0;
    int exchanges = 0;
    int reads = 0;
};

ReadsRun countReads(int speedCode, int latencyTimerMs, int exchanges)
{
    SharedState shared;
    shared.vzMs = 20;
    shared.timeoutMs = 500;
    shared.tiniL = 25;
    shared.twupRest = 25;
    shared.ecuType = 2;
    shared.diagType = 1;
    QTemporaryDir tmp;
    DiagnosticLogs logs(tmp.path());
    ControlQueue queue;
    sim::SimBench::Options options;
    options.latencyTimerMs = latencyTimerMs;
    const std::shared_ptr<sim::SimBench> bench = sim::SimBench::create(options);
    std::atomic<CountingPort *> port{nullptr};
    std::atomic<int> answers{0};
    LinkThread<EngineLink> thread(
        u"engine-link"_s, shared, logs, queue,
        [&] {
            auto p = std::make_unique<CountingPort>(bench->enginePort(sim::EcuModel::M113, {}, u"SIM"_s));
            port.store(p.get());
            return std::unique_ptr<SerialPort>(std::move(p));
        },
        [speedCode] {
            EngineLinkSettings s;
            s.portName = u"SIM"_s;
            s.speedCode = speedCode;
            return s;
        },
        [](int, int) { return sampleTables(); });
    QObject context;
    // Decoded only when whole at the length its header gives, its checksum right.
    QObject::connect(thread.worker(), &EngineLink::diagnosticsDecoded, &context,
                     [&](const EngineDiagBatch &) { ++answers; }, Qt::DirectConnection);
    thread.post([](EngineLink &l) { l.start(); });
    ReadsRun run;
    if (!waitFor([&] { return answers.load() >= 2; }))
        return run;
    run.baud = port.load()->baudRate();
    port.load()->resetCounts();
    const int first = answers.load();
    if (!waitFor([&] { return answers.load() >= first + exchanges; }))
        return run;
    run.exchanges = answers.load() - first;
    run.reads = port.load()->reads();
    thread.stop();
    return run;
}

class EngineLinkReads : public ::testing::TestWithParam<ReadsCase> {};

TEST_P(EngineLinkReads, AFewReadsTakeAnExchange)
{
    const ReadsCase &c = GetParam();
    const ReadsRun run = countReads(c.speedCode, c.latencyTimerMs, 12);
    ASSERT_GE(run.exchanges, 12) << "the link did not poll";
    ASSERT_EQ(run.baud, c.baud);
    EXPECT_LE(run.reads, 12 * run.exchanges) << run.reads << " reads for " << run.exchanges << " exchanges at "
                                             << c.baud << " baud";
}

// Once the link knows how the ECU's answer to the poll request begins and
// how long it is, an answer begun so is slept through whole from its first
// byte: a read for the echo, one for the first byte and one for the rest, not
// a fourth for the header. Pace, not order: checked only unscaled.
TEST(EngineLinkReadsKnown, AKnownAnswerIsTakenInThreeReads)
{
    const ReadsRun run = countReads(0, 0, 10);
    ASSERT_GE(run.exchanges, 10) << "the link did not poll";
    if (scaledMs(1) == 1) {
        EXPECT_LE(run.reads, 3 * run.exchanges + run.exchanges / 4)
            << run.reads << " reads for " << run.exchanges << " exchanges";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, EngineLinkReads,
                         ::testing::Values(ReadsCase{"at10400", 0, 10400}, ReadsCase{"at57600", 2, 57600},
                                           // An adapter at its factory latency timer (as the demo's) and one at 4 ms.
                                           ReadsCase{"at10400Batched16ms", 0, 10400, 16},
                                           ReadsCase{"at57600Batched4ms", 2, 57600, 4}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
