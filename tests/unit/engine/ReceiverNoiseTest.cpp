// Both receivers against line noise, through the fake ports: every answer is
// cut at another byte, with noise before the echo, between echo and answer,
// after the answer (also noise whose last byte is the checksum of the whole
// buffer), and a second answer right after the first. What counts is the
// frame taken (the decoded values) and the log records written.
#include "core/protocol/GasLineFrame.h"
#include "core/protocol/KLineFrame.h"
#include "core/gas/GasLink.h"
#include "support/LinkHarness.h"
#include "support/FakeGasPort.h"
#include "support/GasLinkDriver.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;

namespace {

using State = EngineLink::State;

// Deterministic junk without the answers' F1 10 address pair.
QByteArray junk(int count, int seed)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char((seed * 37 + i * 101 + 13) & 0x7F));
    return out;
}

// The last byte makes the 8-bit sum of everything from `from` on: the old
// receivers took the checksum from the buffer's last byte and accepted it.
QByteArray junkEndingInSum(const QByteArray &answer, int seed)
{
    QByteArray n = junk(4, seed);
    n.append(char(kline::checksum(answer + n)));
    return n;
}

enum class Noise { None, BeforeEcho, Between, After, AfterEndingInSum, SecondAnswer };

struct NoiseRow {
    const char *name;
    Noise noise;
};

const NoiseRow kRows[] = {{"clean", Noise::None},
                          {"noiseBeforeTheEcho", Noise::BeforeEcho},
                          {"noiseBetweenEchoAndAnswer", Noise::Between},
                          {"noiseAfter", Noise::After},
                          {"noiseAfterEndingInTheWholeSum", Noise::AfterEndingInSum},
                          {"twoAnswersBackToBack", Noise::SecondAnswer}};

// What goes on the engine line for echo + answer (the echo is the request).
QByteArray engineWire(Noise noise, const QByteArray &request, const QByteArray &echoAndAnswer, int seed)
{
    const QByteArray answer = echoAndAnswer.mid(request.size());
    switch (noise) {
    case Noise::None:
        return echoAndAnswer;
    case Noise::BeforeEcho:
        return junk(5, seed) + echoAndAnswer;
    case Noise::Between: // junk with a byte that could start a header, but no address pair
        return request + junk(3, seed) + QByteArray::fromHex("BF22") + answer;
    case Noise::After:
        return echoAndAnswer + junk(5, seed);
    case Noise::AfterEndingInSum:
        return echoAndAnswer + junkEndingInSum(answer, seed);
    case Noise::SecondAnswer:
        return echoAndAnswer + ecuAnswerWithLength(QByteArray::fromHex("61E1") + extendedData(116, 200 + seed));
    }
    return echoAndAnswer;
}

// Engine speed as the decoder reads two bytes (code 0, signed above 0x7FFF).
int rpmOf(int seed)
{
    const QByteArray d = extendedData(116, seed);
    const int hi = static_cast<unsigned char>(d[0]);
    const int lo = static_cast<unsigned char>(d[1]);
    return hi >= 0x80 ? hi * 256 + (lo | 1) - 65536 : hi * 256 + lo;
}

QByteArray readLog(const QString &dir, const QString &pattern)
{
    const QStringList files = QDir(dir).entryList({pattern}, QDir::Files);
    if (files.size() != 1)
        return "files: " + QByteArray::number(files.size());
    QFile f(QDir(dir).filePath(files.first()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers cut at byte 0, 1, 2, ... of what goes on the line: one answer
// per position, beyond the longest line.
constexpr int kCuts = 150;

class EngineReceiverNoise : public ::testing::TestWithParam<NoiseRow> {};

TEST_P(EngineReceiverNoise, TakesEveryAnswerAtItsHeaderLengthAndLogsIt)
{
    const NoiseRow row = GetParam();
    LinkHarness h;
    h.shared.vzMs = 1;
    h.shared.timeoutMs = 3000; // every request is answered
    h.logs.setEngineLog(true);
    std::atomic<int> cuts{0};
    std::atomic<int> seeds{0};
    h.ecu.wire = [&](const QByteArray &request, const QByteArray &echoAndAnswer) {
        if (request != kline::extendedDiagnostics())
            return echoAndAnswer;
        return engineWire(row.noise, request, echoAndAnswer, seeds.fetch_add(1));
    };
    h.ecu.cutAt = [&](const QByteArray &request) {
        return request == kline::extendedDiagnostics() ? cuts.fetch_add(1) % kCuts : -1;
    };
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= kCuts; }, 60000)) << h.diagCount();
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }));

    // Every answer was taken once, whole: the values of answer i are those
    // of data seed i, never of the noise or of the second answer.
    const auto diag = h.rec.with([&] { return h.rec.diag; });
    EXPECT_EQ(diag.size(), h.line.count(kline::extendedDiagnostics()));
    for (int i = 0; i < diag.size(); ++i)
        ASSERT_EQ(diag[i].liveValues.value(0), QString::number(rpmOf(i))) << "answer " << i;

    // N answers, N − 1 records of 116 + 2 bytes, each the data of its answer.
    const QByteArray log = readLog(h.tmp.path(), u"*.log2"_s);
    ASSERT_EQ(log.size(), (diag.size() - 1) * 118);
    for (int r = 0; r + 1 < diag.size(); ++r)
        ASSERT_EQ(log.mid(r * 118, 118), extendedData(116, r + 1) + QByteArray::fromHex("FFFF")) << "record " << r;
}

INSTANTIATE_TEST_SUITE_P(Streams, EngineReceiverNoise, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The gas controller's diagnostics answer number k, as the fake sends it.
QByteArray gasDiagFrame(int k)
{
    QByteArray f = QByteArray::fromHex("A9F1102101");
    for (int i = 0; i < 39; ++i)
        f.append(char(k + i));
    return gasline::withChecksum(f);
}

QByteArray gasWire(Noise noise, const QByteArray &answer, int seed)
{
    switch (noise) {
    case Noise::None:
        return answer;
    case Noise::BeforeEcho: // the gas line has no echo: noise before the answer
        return junk(5, seed) + answer;
    case Noise::Between: // bytes that could start a header, but no address pair
        return QByteArray::fromHex("FE99A5F1") + answer;
    case Noise::After:
        return answer + junk(5, seed);
    case Noise::AfterEndingInSum: {
        QByteArray n = junk(4, seed);
        n.append(char(gasline::checksum(answer + n)));
        return answer + n;
    }
    case Noise::SecondAnswer:
        return answer + gasline::withChecksum(QByteArray::fromHex("82F11011F0"));
    }
    return answer;
}

struct GasRig {
    SharedState shared;
    std::atomic<test::FakeGasPort *> port{nullptr};
    std::unique_ptr<ventrak::testing::GasLinkDriver> link;

    GasRig(Noise noise, DiagnosticLogs &logs, int cutEvery)
    {
        shared.gasDiagType = 1;
        shared.gasVzMs = 1;
        shared.gasTimeoutMs = 3000;
        test::FakeGasScript script;
        auto seeds = std::make_shared<std::atomic<int>>(0);
        script.wire = [noise, seeds](const QByteArray &answer) { return gasWire(noise, answer, seeds->fetch_add(1)); };
        script.cutAt = [cutEvery](int index) { return index % cutEvery; };
        link = std::make_unique<ventrak::testing::GasLinkDriver>(
            [this, script] {
                auto p = std::make_unique<test::FakeGasPort>(script);
                port.store(p.get());
                return std::unique_ptr<SerialPort>(std::move(p));
            },
            shared, &logs);
    }
    void start()
    {
        GasStartConfig c;
        c.portName = u"COM7"_s;
        c.reopenDelayMs = 5;
        link->start(c, 0);
    }
};

class GasReceiverNoise : public ::testing::TestWithParam<NoiseRow> {};

TEST_P(GasReceiverNoise, TakesEveryAnswerAtItsHeaderLengthAndLogsIt)
{
    const NoiseRow row = GetParam();
    QTemporaryDir dir;
    DiagnosticLogs logs(dir.path());
    logs.setGasLog(true);
    GasRig rig(row.noise, logs, 60);
    rig.start();
    // The last diagnostics frame held for the engine+gas log tells how far
    // the link has got.
    const int want = 60;
    ASSERT_TRUE(waitFor([&] { return logs.gasDiag().frame() == gasDiagFrame(want); }, 60000));
    rig.link->stop();
    ASSERT_TRUE(waitFor([&] { return logs.gasLogPath().isEmpty() && !rig.port.load()->isOpen(); }));

    // One record per answer, each the whole answer and nothing else.
    const QByteArray log = readLog(dir.path(), u"gbo_*.log9"_s);
    ASSERT_GE(log.size(), (want + 1) * 47);
    ASSERT_EQ(log.size() % 47, 0);
    for (int k = 0; k < log.size() / 47; ++k) {
        ASSERT_EQ(log.mid(k * 47, 45), gasDiagFrame(k)) << "record " << k;
        ASSERT_EQ(log.mid(k * 47 + 45, 2), QByteArray::fromHex(k == 0 ? "00FF" : "FFFF")) << "record " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, GasReceiverNoise, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

class CombinedLogNoise : public ::testing::TestWithParam<NoiseRow> {};

TEST_P(CombinedLogNoise, RecordsStayAlignedWithNoiseOnBothLines)
{
    const NoiseRow row = GetParam();
    LinkHarness h;
    h.shared.vzMs = 3;
    h.shared.timeoutMs = 3000;
    h.shared.gasDiagType = 1;
    h.logs.setCombinedLog(true, 1);
    std::atomic<int> cuts{0};
    std::atomic<int> seeds{0};
    h.ecu.wire = [&](const QByteArray &request, const QByteArray &echoAndAnswer) {
        if (request != kline::extendedDiagnostics())
            return echoAndAnswer;
        return engineWire(row.noise, request, echoAndAnswer, seeds.fetch_add(1));
    };
    h.ecu.cutAt = [&](const QByteArray &request) {
        return request == kline::extendedDiagnostics() ? cuts.fetch_add(1) % kCuts : -1;
    };
    GasRig gas(row.noise, h.logs, 17);
    gas.start();
    ASSERT_TRUE(waitFor([&] { return h.logs.gasDiag().sessionRunning(); }));
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 60; }, 60000));
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }));
    gas.link->stop();

    // Records of 116 + 2 + 40 + 2 bytes: the engine data of consecutive
    // answers, the marker pair, the gas part of a whole gas answer (zeros
    // before the first), FF FF.
    const QByteArray log = readLog(h.tmp.path(), u"*.logs12"_s);
    ASSERT_GE(log.size(), 50 * 160);
    ASSERT_EQ(log.size() % 160, 0);
    int lastGas = -1;
    for (int r = 0; r < log.size() / 160; ++r) {
        const QByteArray rec = log.mid(r * 160, 160);
        ASSERT_EQ(rec.left(116), extendedData(116, r + 1)) << "record " << r;
        ASSERT_EQ(static_cast<unsigned char>(rec.at(117)), 0xFE) << "record " << r;
        ASSERT_EQ(rec.right(2), QByteArray::fromHex("FFFF")) << "record " << r;
        const QByteArray gasPart = rec.mid(118, 40);
        if (gasPart == QByteArray(40, '\0') && lastGas < 0)
            continue;
        bool found = false;
        for (int k = std::max(lastGas, 0); k < lastGas + 200 && !found; ++k) {
            if (gasDiagFrame(k).mid(4, 40) == gasPart) {
                found = true;
                lastGas = k;
            }
        }
        ASSERT_TRUE(found) << "record " << r << " gas part " << gasPart.toHex().constData();
    }
    EXPECT_GT(lastGas, 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, CombinedLogNoise, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
