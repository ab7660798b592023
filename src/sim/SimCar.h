#pragma once

#include "sim/SimTypes.h"

#include <QMutex>
#include <QString>

#include <array>
#include <optional>
#include <random>

namespace ventrak::sim {

// Physical state of the simulated car at one moment, in plain units. The
// engine ECU and the gas controller both read it, so the gas pressure and
// temperatures follow the engine.
struct EngineState {
    double secondsSinceStart = 0;
    bool running = true;
    double rpm = 0;
    double rpmDelta = 0;      // change per cycle, rpm
    double maxRpm = 0;
    double ignitionDeg = 15;  // what the ECU applies (a forced angle included)
    double idleIgnitionCorrDeg = 0;
    double injectionMs = 2.8;
    double baseInjectionMs = 2.8;
    double coolantC = 15;
    double airC = 15;
    double throttlePct = 0;
    double throttleRatePctS = 0;
    double mapMmHg = 280;      // manifold absolute pressure
    double baroMmHg = 752;
    double airFlowKgH = 10;
    double batteryV = 14.0;
    double lambdaV = 0.45;     // upstream sensor
    double lambda2V = 0.65;    // downstream sensor
    double klav = 1.0;         // lambda control coefficient
    bool lambdaClosedLoop = false;
    bool lambdaReady = false;
    double idleTargetRpm = 850;
    double idleValveSteps = 40;
    double idleValveTarget = 40;
    double speedKmh = 0;
    int gear = 0;
    double cyclicFuelMg = 6.5;
    double fuelFlowKgH = 0.6;
    double loadPct = 18;
    double canisterPct = 0;
    double dwellMs = 3.7;
    double knockV = 0.3;
    double catalystC = 300;
    bool idle = true;
    bool fuelCut = false;
    bool powerEnrich = false;
    bool accelEnrich = false;
    bool decelerating = false;
    bool warmingUp = true;
    bool fanOn = false;
    bool fuelPumpOn = true;
    bool acRelayOn = false;
    bool lampOn = false;
    bool throttleHeaterOn = false;
    std::array<bool, 4> injectorOn {true, true, true, true};
    std::array<bool, 2> coilOn {true, true};
    std::array<int, 4> misfires {0, 0, 0, 0};
    double engineHours = 1234;
    int starts = 2817;

    // Gas side, driven by the same engine.
    double reducerC = 15;
    double gasC = 15;
    double gasPressureAtm = 1.0;  // above the manifold
    bool onGas = false;
    int gasStage = 0;             // cylinders switched to gas
    double secondsOnGas = 0;
    int switchOvers = 0;
    double gasValvePwm = 120;
};

// What the technician forces through the ECU's actuator commands.
struct EngineOverrides {
    std::optional<double> ignitionDeg;
    std::optional<double> idleValveSteps;
    std::optional<double> fuelSupply;     // Gt multiplier of the injection time
    std::optional<double> canisterPct;
    std::optional<double> idleTargetRpm;  // long-term, kept until changed
    std::optional<bool> fuelPump;
    std::optional<bool> lamp;
    std::optional<bool> acRelay;
    std::optional<bool> throttleHeater;
    std::array<std::optional<bool>, 4> injector;
    std::array<std::optional<bool>, 2> coil;
    // Gas controller's external control.
    std::array<std::optional<int>, 4> gasInjectorMode; // 0 petrol, 1 gas, 2 off
    std::optional<bool> gasValve;
    // Fuel correction the gas controller applies while on gas (1.0 = the
    // mixture the engine wants); the ECU's lambda control works against it.
    double gasMixture = 1.0;
};

enum class Scenario {
    Idle,  // a cold engine warming up at idle
    Drive, // warm-up, then a loop of town driving
};

std::optional<Scenario> scenarioFromName(const QString &name);

// The simulated car: advanced in fixed steps of simulated time to whatever
// moment a device asks about, so a run is the same for the same seed and
// times. Thread-safe: the engine ECU and the gas controller may read it from
// different threads.
class SimCar {
public:
    explicit SimCar(Scenario scenario = Scenario::Drive, quint32 seed = 7, double ambientC = 15);

    EngineState stateAt(Micros t);
    // Runs the car `seconds` ahead of the clock at once (a warm engine on gas
    // without waiting for it); later moments follow on from there.
    void runAhead(double seconds);
    EngineOverrides overrides() const;
    void setOverrides(const EngineOverrides &o);
    template <typename F> void changeOverrides(F f)
    {
        QMutexLocker lock(&m_mutex);
        f(m_overrides);
        applyOverrides();
    }
    void clearAdaptation();

private:
    void step(double dt);
    // What the tester forces shows in the state at once, not a step later.
    void applyOverrides();
    void driveProfile(double t, double *throttle, double *targetSpeed) const;

    mutable QMutex m_mutex;
    Scenario m_scenario;
    std::mt19937 m_rng;
    EngineState m_s;
    EngineOverrides m_overrides;
    std::optional<Micros> m_origin;
    Micros m_headStartUs = 0; // run ahead before the first moment was asked for
    Micros m_simulatedUs = 0;
    double m_lambdaPhase = 0;
    double m_mixtureBias = 1.0;
    double m_richDelay = 0;
    bool m_rich = false;
    double m_stallTimer = 0;
    double m_gasDelay = 0;
};

} // namespace ventrak::sim
