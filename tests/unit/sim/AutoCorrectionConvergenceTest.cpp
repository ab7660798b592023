// Automatic correction of the gas-pressure map against the simulated car:
// the engine's lambda follows the gas the pressure map delivers, so the
// correction steps walk the map to where the mixture is stoichiometric.
#include "support/SimTestUtil.h"

#include "core/maps/AutoCorrection.h"
#include "sim/GasControllerSim.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ventrak;
using namespace ventrak::sim;
using namespace ventrak::sim::test;

namespace {

constexpr Micros kSecond = 1'000'000;
constexpr int kPressureMap = 0x32;
constexpr int kAxisStart = 155; // the factory parameter page

double mapPoint(const GasControllerSim &gas, int k)
{
    const QByteArray &m = gas.memory();
    return qint16(quint16(quint8(m.at(kPressureMap + 2 * k)) | quint8(m.at(kPressureMap + 2 * k + 1)) << 8)) / 1024.0;
}

void writePoint(GasControllerSim &gas, int k, double value, Micros t)
{
    const int v = int(std::lround(value * 1024));
    QByteArray request = hex("87 10 F1 31 01 00");
    request.append(char(kPressureMap + 2 * k));
    request.append(char(2));
    request.append(char(v & 0xFF));
    request.append(char((v >> 8) & 0xFF));
    gas.answer(gasline::withChecksum(request), t);
}

struct Outcome {
    double klavMean = 0;     // over the last 20 s
    double lambdaVMean = 0;
    double mixture = 0;      // the gas controller's correction at the end
};

// Diagnostic answers every 50 ms for `seconds`; on each, the correction step
// as the editor runs it, with the engine's live KLZ and sensor voltage.
Outcome correct(SimCar &car, GasControllerSim &gas, const AutoSettings &s, Micros from, double seconds)
{
    AutoCorrectionCounter counter;
    Outcome run;
    int tail = 0;
    const Micros until = from + Micros(seconds * kSecond);
    for (Micros t = from; t < until; t += kSecond / 20) {
        const QByteArray frame = gas.answer(hex("82 10 F1 21 02 A6"), t);
        const int pressure = wordAt(frame, 10);
        const EngineState e = car.stateAt(t);
        if (t > until - 20 * kSecond) {
            run.klavMean += e.klav;
            run.lambdaVMean += e.lambdaV;
            ++tail;
        }
        if (!counter.countAnswer(s.frequency))
            continue;
        if (const std::optional<int> k = autoCorrectionPoint(pressure, kAxisStart, s.distance))
            writePoint(gas, *k, autoCorrectedValue(mapPoint(gas, *k), s, e.klav, e.lambdaV), t);
    }
    run.klavMean /= tail;
    run.lambdaVMean /= tail;
    run.mixture = car.overrides().gasMixture;
    return run;
}

// A warm idling engine on gas whose pressure map delivers far too much gas.
struct RichOnGas {
    std::shared_ptr<SimCar> car = std::make_shared<SimCar>(Scenario::Idle, 11, 20);
    GasControllerSim gas {car};
    Micros start = 0;
    RichOnGas()
    {
        car->runAhead(400);
        const EngineState e = car->stateAt(0);
        EXPECT_TRUE(e.onGas);
        EXPECT_TRUE(e.lambdaReady);
        for (int k = 0; k < 32; ++k)
            writePoint(gas, k, 1.25, 0);
        gas.answer(hex("82 10 F1 21 02 A6"), 0);
    }
};

TEST(AutoCorrectionConvergence, KlzModeBringsTheEngineControlToItsTarget)
{
    RichOnGas bench;
    // Too much gas: the engine's lambda control takes fuel away.
    double klav = 0;
    for (Micros t = 0; t < 20 * kSecond; t += kSecond / 10)
        klav += bench.car->stateAt(t).klav / 200;
    EXPECT_LT(klav, 0.85);

    AutoSettings s; // KLZ, frequency 5, step 0.001
    s.targetKlz = 1.0;
    s.distance = 2;
    s.step = 0.002;
    const Outcome run = correct(*bench.car, bench.gas, s, 20 * kSecond, 240);
    // The points the pressure reached came down; the engine no longer corrects.
    EXPECT_LT(mapPoint(bench.gas, 3), 1.15);
    EXPECT_EQ(mapPoint(bench.gas, 20), 1.25) << "a point the pressure never reached";
    EXPECT_NEAR(run.klavMean, 1.0, 0.03);
    EXPECT_NEAR(run.mixture * run.klavMean, 1.0, 0.06);
}

TEST(AutoCorrectionConvergence, VoltageModeWithTheEngineControlOffFindsTheSensorTarget)
{
    RichOnGas bench;
    // The technician holds the petrol supply: the ECU leaves its lambda
    // control, so the sensor shows the gas mixture as it is (rich here).
    bench.car->changeOverrides([](EngineOverrides &o) { o.fuelSupply = 1.0; });
    EXPECT_GT(bench.car->stateAt(5 * kSecond).lambdaV, 0.8);

    AutoSettings s;
    s.byKlz = false;
    s.targetVoltage = 0.45; // the stoichiometric mixture
    s.distance = 2;
    s.step = 0.002;
    const Outcome run = correct(*bench.car, bench.gas, s, 5 * kSecond, 240);
    EXPECT_LT(mapPoint(bench.gas, 3), 1.15);
    EXPECT_NEAR(run.lambdaVMean, 0.45, 0.2);
    EXPECT_GT(run.lambdaVMean, 0.1) << "not overshot to lean";
}

} // namespace
