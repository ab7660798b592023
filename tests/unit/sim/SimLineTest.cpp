/*
 * Drives a simulated serial line in virtual time, with no threads and no real waiting. A test
 * hands request bytes to the line with a baud rate and a time in microseconds, then asks at later
 * times what has arrived, so arrival times can be checked closely. The engine line gives back the
 * request as an echo before the ECU's answer, while the gas line gives the answer alone. One table
 * runs fault options against a healthy exchange, and another checks how the option text is parsed.
 * Sends and reads on one line go forward in time, because bytes are taken off it as they are read.
 */
#include "support/SimTestUtil.h"

#include "sim/EngineEcuSim.h"
#include "sim/GasControllerSim.h"
#include "sim/SimLine.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ventrak::sim;
using namespace ventrak::sim::test;

namespace {

constexpr Micros kMs = 1000;
// The last byte of a frame is the low byte of the sum of the others: 81 + 10 + F1 + 81 is 203 in
// hex, hence 03. Changing a byte here means changing the checksum too.
const QByteArray kStart = hex("81 10 F1 81 03");
const QByteArray kStartAnswer = hex("83 F1 10 C1 EF 8F C3");
const QByteArray kExtended = hex("82 10 F1 21 E1 85");

// An ECU on its line, driven by virtual time.
struct EngineRig {
    // Members are initialised in declaration order, so `car` must stay above `ecu` and `ecu` above
    // `line`: each is built from the one before it.
    explicit EngineRig(const SimFaults &faults = {}, quint32 seed = 1)
        : car(std::make_shared<SimCar>(Scenario::Idle, 5)), ecu(car, EcuModel::M113), line(ecu, faults, seed)
    {
        // A refusal is an answer the ECU itself makes up, so this fault has to be set on the ECU
        // as well as being in the set given to the line.
        ecu.setRefusedService(faults.negativeService);
        // Opening at zero fixes the origin for the timed faults: lose=300 and vanish=1000 strike
        // at 300 ms and 1000 ms of test time.
        line.portOpened(0);
    }
    // Everything that reaches the tester between `from` and `to`, with each byte's arrival time.
    QList<std::pair<Micros, char>> collect(Micros from, Micros to)
    {
        QList<std::pair<Micros, char>> out;
        // A byte is stamped with the poll that finds it, up to 50 µs late: one due at 961.5 is
        // recorded at 1000. The 60 µs tolerances below rest on this step, so a coarser one would
        // need wider limits.
        for (Micros t = from; t <= to; t += 50)
            for (char c : line.takeArrived(t, baud))
                out.append({t, c});
        return out;
    }
    // A healthy start exchange is over after about 27 ms, so the default span leaves ample room.
    // The line has then been read up to `t + span`, and the next request should not be given an
    // earlier time.
    QByteArray exchange(const QByteArray &request, Micros t, Micros span = 400 * kMs)
    {
        line.clientSends(request, baud, t);
        QByteArray out;
        for (auto &[at, c] : collect(t, t + span))
            out.append(c);
        return out;
    }
    std::shared_ptr<SimCar> car;
    EngineEcuSim ecu;
    SimLine line;
    // The tester's own rate, for sending and reading. It does not follow the ECU, so a test that
    // switches the ECU's speed must change it as well.
    qint32 baud = 10400;
};

QByteArray bytesOfArrivals(const QList<std::pair<Micros, char>> &arrivals)
{
    QByteArray out;
    for (auto &a : arrivals)
        out.append(a.second);
    return out;
}

} // namespace

TEST(SimLineTest, EchoAndAnswerArriveTenBitTimesAByte)
{
    EngineRig rig;
    rig.line.clientSends(kStart, 10400, 0);
    const auto arrivals = rig.collect(0, 300 * kMs);
    // Stops the test on a short result, since the checks below index up to the twelfth byte.
    ASSERT_EQ(bytesOfArrivals(arrivals), kStart + kStartAnswer);
    // 10 bits at 10400 baud: 962 µs a byte, the echo as the bytes go out.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(double(arrivals[i].first), (i + 1) * 961.5, 60) << i;
    // The ECU answers 15 ms after the request's last byte, at the same pace.
    EXPECT_NEAR(double(arrivals[5].first), 5 * 961.5 + 15000 + 961.5, 60);
    // The answer's seven bytes are at indexes 5 to 11, which makes six gaps or 5769 µs.
    EXPECT_NEAR(double(arrivals[11].first - arrivals[5].first), 6 * 961.5, 60);
}

TEST(SimLineTest, AfterTheSpeedSwitchTheEcuTalksAtTheNewRate)
{
    EngineRig rig;
    rig.exchange(kStart, 0);
    // Sent for its effect on the ECU's rate. The tester's rate is changed only after this
    // exchange, so the reply is still read at 10400.
    rig.exchange(hex("83 10 F1 10 81 39 4E"), 400 * kMs);
    rig.baud = 57600;
    rig.line.clientSends(kExtended, 57600, 800 * kMs);
    const auto arrivals = rig.collect(800 * kMs, 1200 * kMs);
    ASSERT_EQ(arrivals.size(), 129);
    // The 129 bytes are 6 of echo and 123 of answer; the echo must be cut off before the answer's
    // checksum can be tested.
    EXPECT_TRUE(checksumOk(bytesOfArrivals(arrivals).mid(6)));
    // 123 answer bytes at 174 µs each.
    EXPECT_NEAR(double(arrivals[128].first - arrivals[6].first), 122 * 173.6, 150);
}

TEST(SimLineTest, ATesterAtTheWrongRateIsNotUnderstood)
{
    EngineRig rig;
    rig.exchange(kStart, 0);
    rig.exchange(hex("83 10 F1 10 81 39 4E"), 400 * kMs);
    // Still at 10400: the ECU hears noise, drops back to 10400 and stays silent.
    EXPECT_EQ(rig.exchange(kExtended, 800 * kMs), kExtended);
    EXPECT_EQ(rig.ecu.baud(), 10400);
    // Answers sent at 57600 but read at 10400 arrive garbled.
    EngineRig other;
    other.exchange(kStart, 0);
    other.exchange(hex("83 10 F1 10 81 39 4E"), 400 * kMs);
    // The request goes out at the ECU's new rate, so it is understood and answered; only the
    // reading below uses the wrong rate.
    other.line.clientSends(kExtended, 57600, 800 * kMs);
    QByteArray garbled;
    for (Micros t = 800 * kMs; t < 1200 * kMs; t += kMs)
        garbled += other.line.takeArrived(t, 10400);
    // A wrong reading rate spoils the content but not the number of bytes.
    ASSERT_EQ(garbled.size(), 129);
    EXPECT_FALSE(checksumOk(garbled.mid(6)));
}

namespace {

struct FaultCase {
    const char *faults;
    // Checks what arrives for StartCommunication against what a healthy line gives.
    std::function<void(EngineRig &rig, const QByteArray &healthy)> check;
};

const FaultCase kFaultCases[] = {
    {"silence", [](EngineRig &rig, const QByteArray &) { EXPECT_TRUE(rig.exchange(kStart, 0).isEmpty()); }},
    {"echo-only", [](EngineRig &rig, const QByteArray &) { EXPECT_EQ(rig.exchange(kStart, 0), kStart); }},
    {"drop=1", [](EngineRig &rig, const QByteArray &) { EXPECT_EQ(rig.exchange(kStart, 0), kStart); }},
    {"drop=0.5",
     [](EngineRig &rig, const QByteArray &) {
         int answered = 0;
         // Requests are 400 ms apart, so each answer is over before the next request. Half of 200
         // is 100 answers, and the limits of 60 and 140 lie more than five standard deviations
         // (about 7) away.
         for (int i = 0; i < 200; ++i)
             answered += rig.exchange(kStart, i * 400 * kMs).size() > kStart.size();
         EXPECT_GT(answered, 60);
         EXPECT_LT(answered, 140);
     }},
    {"badsum",
     [](EngineRig &rig, const QByteArray &healthy) {
         const QByteArray got = rig.exchange(kStart, 0);
         ASSERT_EQ(got.size(), healthy.size());
         // Only the final byte may differ, which shows that the fault touches the checksum and
         // leaves the data alone.
         EXPECT_EQ(got.chopped(1), healthy.chopped(1));
         EXPECT_FALSE(checksumOk(got.mid(5)));
     }},
    {"split",
     [](EngineRig &rig, const QByteArray &healthy) {
         rig.line.clientSends(kStart, 10400, 0);
         const auto arrivals = rig.collect(0, 400 * kMs);
         EXPECT_EQ(bytesOfArrivals(arrivals), healthy);
         int pauses = 0; // gaps of 5 ms or more inside the answer
         // Starts at 6 to compare the answer's second byte with its first. Index 5 would count the
         // ECU's normal 15 ms pause as a split; an ordinary gap is under 1 ms.
         for (qsizetype i = 6; i < arrivals.size(); ++i)
             pauses += arrivals[i].first - arrivals[i - 1].first >= 5 * kMs;
         EXPECT_GE(pauses, 1);
     }},
    {"garbage-before",
     [](EngineRig &rig, const QByteArray &healthy) {
         const QByteArray got = rig.exchange(kStart, 0);
         EXPECT_GT(got.size(), healthy.size());
         // The echo stays first, so the extra bytes lie between it and the intact answer.
         EXPECT_TRUE(got.startsWith(kStart));
         EXPECT_TRUE(got.endsWith(kStartAnswer));
     }},
    {"garbage-after",
     [](EngineRig &rig, const QByteArray &healthy) {
         const QByteArray got = rig.exchange(kStart, 0);
         EXPECT_GT(got.size(), healthy.size());
         EXPECT_TRUE(got.startsWith(healthy));
     }},
    {"negative=81",
     [](EngineRig &rig, const QByteArray &) {
         // The option's number is read as hexadecimal even without 0x: 81 matches the service byte
         // 0x81 in kStart.
         EXPECT_EQ(show(rig.exchange(kStart, 0)), show(kStart + ventrak::kline::withChecksum(hex("83 F1 10 7F 81 22"))));
     }},
    {"latency=200",
     [](EngineRig &rig, const QByteArray &healthy) {
         // The answer normally starts near 21 ms. With 200 ms added it starts near 221 ms, after
         // this span, and is complete well before the read at 300 ms.
         EXPECT_EQ(rig.exchange(kStart, 0, 200 * kMs), kStart); // nothing yet
         EXPECT_EQ(rig.line.takeArrived(300 * kMs), healthy.mid(5));
     }},
    {"lose=300",
     [](EngineRig &rig, const QByteArray &healthy) {
         EXPECT_EQ(rig.exchange(kStart, 0), healthy);
         // The line has already been read up to 400 ms, yet 299 ms still counts as present: the
         // result depends on the time asked about.
         EXPECT_FALSE(rig.line.isLost(299 * kMs));
         EXPECT_TRUE(rig.line.isLost(300 * kMs));
         EXPECT_TRUE(rig.exchange(kStart, 400 * kMs).isEmpty());
     }},
    {"unplug=2,back=500",
     [](EngineRig &rig, const QByteArray &healthy) {
         EXPECT_EQ(rig.exchange(kStart, 0), healthy);
         // Gone as the second answer is due: not even the echo comes back.
         EXPECT_TRUE(rig.exchange(kStart, 500 * kMs, 100 * kMs).isEmpty());
         EXPECT_TRUE(rig.line.isLost(500 * kMs));
         ASSERT_TRUE(rig.line.returnsAt());
         // The loss dates from the second request at 500 ms, and back=500 is added to that.
         EXPECT_EQ(*rig.line.returnsAt(), 1000 * kMs);
         // The line does not come back by itself at the time it names; the caller has to plug it
         // in.
         rig.line.plugIn(1000 * kMs);
         EXPECT_FALSE(rig.line.isLost(1000 * kMs));
         EXPECT_EQ(rig.exchange(kStart, 1100 * kMs), healthy); // the ECU answers as before
     }},
    {"unplug-mid=1",
     [](EngineRig &rig, const QByteArray &healthy) {
         // The echo and half of the answer, then nothing; the port stays away.
         const QByteArray got = rig.exchange(kStart, 0);
         // Half of seven bytes is three in integer division, so 5 + 3 = 8 bytes get through.
         EXPECT_EQ(show(got), show(healthy.left(5 + kStartAnswer.size() / 2)));
         EXPECT_TRUE(rig.line.isLost(400 * kMs));
         EXPECT_FALSE(rig.line.returnsAt());
     }},
    {"vanish=1000,back=200",
     [](EngineRig &rig, const QByteArray &healthy) {
         EXPECT_FALSE(rig.line.isLost(999 * kMs));
         EXPECT_TRUE(rig.line.isLost(1000 * kMs));
         ASSERT_TRUE(rig.line.returnsAt());
         EXPECT_EQ(*rig.line.returnsAt(), 1200 * kMs);
         rig.line.plugIn(1200 * kMs);
         EXPECT_EQ(rig.exchange(kStart, 1300 * kMs), healthy);
         // Away again a whole period after it came back.
         EXPECT_FALSE(rig.line.isLost(2199 * kMs));
         // The period restarts at the return, not at the first loss: 1200 + 1000 = 2200 ms.
         EXPECT_TRUE(rig.line.isLost(2200 * kMs));
     }},
};

class SimLineFaultTest : public ::testing::TestWithParam<FaultCase> {};

} // namespace

TEST_P(SimLineFaultTest, ShowsOnTheWire)
{
    EngineRig healthyRig;
    const QByteArray healthy = healthyRig.exchange(kStart, 0);
    // Checks the yardstick itself first, so a broken healthy line is not mistaken for a fault's
    // effect.
    ASSERT_EQ(healthy, kStart + kStartAnswer);

    const auto plan = parseSimFaults(QString::fromLatin1(GetParam().faults));
    ASSERT_TRUE(plan);
    EngineRig rig(plan->engine, 42);
    // An ASSERT inside a check leaves only that function, so anything added after this call would
    // still run.
    GetParam().check(rig, healthy);
}

INSTANTIATE_TEST_SUITE_P(Faults, SimLineFaultTest, ::testing::ValuesIn(kFaultCases));

TEST(SimLineTest, GasLineHasNoEchoAndSwitchesToTheConfirmedRate)
{
    auto car = std::make_shared<SimCar>();
    GasControllerSim gas(car);
    SimLine line(gas);
    line.clientSends(hex("82 10 F1 11 02 96"), 9600, 0);
    QByteArray got;
    for (Micros t = 0; t < 100 * kMs; t += kMs)
        got += line.takeArrived(t, 9600);
    // No echo comes before the answer, and the confirmation is still read at 9600; the new rate
    // applies from the next request.
    EXPECT_EQ(show(got), show(ventrak::gasline::withChecksum(hex("82 F1 10 11 F2"))));
    line.clientSends(hex("82 10 F1 21 02 A6"), 38400, 100 * kMs);
    got.clear();
    for (Micros t = 100 * kMs; t < 200 * kMs; t += kMs)
        got += line.takeArrived(t, 38400);
    EXPECT_EQ(got.size(), 34);
    EXPECT_TRUE(checksumOk(got));
}

TEST(SimLineTest, GasFaultsApplyToItsAnswers)
{
    const auto plan = parseSimFaults(QStringLiteral("engine:silence,gas:badsum"));
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->engine.silence);
    EXPECT_FALSE(plan->gas.silence);
    auto car = std::make_shared<SimCar>();
    GasControllerSim gas(car);
    SimLine line(gas, plan->gas);
    line.clientSends(hex("82 10 F1 11 00 94"), 9600, 0);
    // One late read collects the whole answer, since bytes wait on the line until they are taken.
    const QByteArray got = line.takeArrived(100 * kMs, 9600);
    ASSERT_EQ(got.size(), 6);
    EXPECT_FALSE(checksumOk(got));
}

namespace {

struct ParseCase {
    const char *text;
    bool ok;
    // Null for rejected texts, which never reach the call.
    std::function<void(const SimFaultPlan &)> check;
};

const ParseCase kParseCases[] = {
    {"", true, [](const SimFaultPlan &p) { EXPECT_FALSE(p.engine.any() || p.gas.any()); }},
    {"drop", true, [](const SimFaultPlan &p) { EXPECT_DOUBLE_EQ(p.engine.drop, 0.5); EXPECT_DOUBLE_EQ(p.gas.drop, 0.5); }},
    {"engine:drop=0.25, gas:split", true,
     [](const SimFaultPlan &p) {
         // A prefix limits an option to one device; without it both get the fault. The blank after
         // the comma is ignored, and a bare "split" means 1.
         EXPECT_DOUBLE_EQ(p.engine.drop, 0.25);
         EXPECT_DOUBLE_EQ(p.gas.drop, 0);
         EXPECT_DOUBLE_EQ(p.gas.split, 1);
     }},
    {"negative=0x31,latency=120,lose=5000", true,
     [](const SimFaultPlan &p) {
         EXPECT_EQ(p.engine.negativeService, 0x31);
         EXPECT_EQ(p.gas.extraLatencyMs, 120);
         EXPECT_EQ(p.engine.loseAfterMs, 5000);
     }},
    {"garbage=0.5", true,
     [](const SimFaultPlan &p) {
         // The short form sets both places where garbage can appear.
         EXPECT_DOUBLE_EQ(p.engine.garbageBefore, 0.5);
         EXPECT_DOUBLE_EQ(p.engine.garbageAfter, 0.5);
     }},
    {"gas:unplug=3,gas:back=1500,engine:unplug-mid=7,engine:vanish=60000", true,
     [](const SimFaultPlan &p) {
         EXPECT_EQ(p.gas.unplugAtAnswer, 3);
         EXPECT_EQ(p.gas.backAfterMs, 1500);
         // An unset return time is -1, meaning the port stays away, whereas an unset vanish period
         // is 0.
         EXPECT_EQ(p.engine.backAfterMs, -1);
         EXPECT_EQ(p.engine.unplugMidAnswer, 7);
         EXPECT_EQ(p.engine.vanishEveryMs, 60000);
         EXPECT_EQ(p.gas.vanishEveryMs, 0);
     }},
    {"unplug=0", false, nullptr},
    {"unplug", false, nullptr},
    {"vanish=0", false, nullptr},
    {"back=-5", false, nullptr},
    {"drop=2", false, nullptr},
    {"latency", false, nullptr},
    {"negative=zz", false, nullptr},
    {"thunder", false, nullptr},
};

class SimFaultParseTest : public ::testing::TestWithParam<ParseCase> {};

} // namespace

TEST_P(SimFaultParseTest, ReadsTheOptionSyntax)
{
    QString error;
    const auto plan = parseSimFaults(QString::fromLatin1(GetParam().text), &error);
    // Must come before the check is called: a plan for a text marked as bad would otherwise invoke
    // an empty std::function, which throws.
    ASSERT_EQ(plan.has_value(), GetParam().ok) << error.toStdString();
    if (plan)
        GetParam().check(*plan);
    else
        EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Syntax, SimFaultParseTest, ::testing::ValuesIn(kParseCases));
