/*
 * Advances a simple model of engine, car and gas system in small time steps. stateAt() runs the
 * steps due up to the asked time and returns a copy of the state; runAhead() runs extra steps and
 * shifts the time origin to match. The public calls lock m_mutex, while step(), applyOverrides()
 * and driveProfile() rely on the caller holding it. Inside a step the order matters, as later
 * quantities use those just computed.
 */
#include "sim/SimCar.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak::sim {

namespace {

// A narrow-band oxygen sensor: about 0.45 V at the stoichiometric mixture,
// rising steeply towards 0.87 V when rich and falling to 0.03 V when lean.
// `mixture` is the fuel delivered over what the air needs.
double sensorVolts(double mixture) { return 0.45 + 0.42 * std::tanh((mixture - 1.0) * 40); }

constexpr double kStep = 0.05; // seconds of simulated time per step

// Closes part of the gap to target: rate 4 with dt 0.05 covers 20 % of it. The cap at 1 makes a
// long step land on the target instead of shooting past it.
double approach(double value, double target, double rate, double dt)
{
    return value + (target - value) * std::min(1.0, rate * dt);
}

// km/h → rpm in each gear of a small front-wheel-drive car.
constexpr std::array<double, 6> kRpmPerKmh {0, 125, 68, 46, 35, 28};

} // namespace

// Names must match exactly, in lower case; anything else gives nullopt.
std::optional<Scenario> scenarioFromName(const QString &name)
{
    if (name == u"idle"_s)
        return Scenario::Idle;
    if (name == u"drive"_s)
        return Scenario::Drive;
    return std::nullopt;
}

SimCar::SimCar(Scenario scenario, quint32 seed, double ambientC) : m_scenario(scenario), m_rng(seed)
{
    m_s.coolantC = m_s.airC = m_s.reducerC = m_s.gasC = ambientC;
    m_s.rpm = 1300; // just started
    m_s.catalystC = ambientC;
}

EngineOverrides SimCar::overrides() const
{
    QMutexLocker lock(&m_mutex);
    return m_overrides;
}

// Applied at once as well as in each step, so a stateAt() with no whole step due already shows the
// change.
void SimCar::setOverrides(const EngineOverrides &o)
{
    QMutexLocker lock(&m_mutex);
    m_overrides = o;
    applyOverrides();
}

// Switches without an override return to their normal state here. The four numeric values are left
// alone when not overridden, because step() works out their automatic values later.
void SimCar::applyOverrides()
{
    EngineState &s = m_s;
    const EngineOverrides &o = m_overrides;
    s.fuelPumpOn = o.fuelPump.value_or(true);
    s.lampOn = o.lamp.value_or(false);
    s.acRelayOn = o.acRelay.value_or(false);
    s.throttleHeaterOn = o.throttleHeater.value_or(s.coolantC < 10);
    for (int i = 0; i < 4; ++i)
        s.injectorOn[i] = o.injector[i].value_or(true);
    for (int i = 0; i < 2; ++i)
        s.coilOn[i] = o.coil[i].value_or(true);
    if (o.ignitionDeg)
        s.ignitionDeg = *o.ignitionDeg;
    if (o.idleValveSteps)
        s.idleValveSteps = *o.idleValveSteps;
    if (o.idleTargetRpm)
        s.idleTargetRpm = *o.idleTargetRpm;
    if (o.canisterPct)
        s.canisterPct = *o.canisterPct;
}

void SimCar::clearAdaptation()
{
    QMutexLocker lock(&m_mutex);
    m_mixtureBias = 1.0;
    m_s.klav = 1.0;
}

// A time before the point already reached runs no step and returns the current state.
EngineState SimCar::stateAt(Micros t)
{
    QMutexLocker lock(&m_mutex);
    // The first request fixes the origin. After runAhead(60) it is set 60 s before t, matching the
    // 60 s already simulated.
    if (!m_origin)
        m_origin = t - m_headStartUs;
    const Micros target = t - *m_origin;
    // A long jump (a sleeping laptop, a test skipping hours) is walked in
    // coarser steps so a request never stalls.
    while (m_simulatedUs + Micros(kStep * 1e6) <= target) {
        // A jump of one hour takes 600 steps of 5 s until 600 s are left, then 12000 of 0.05 s, so
        // the end of the jump is simulated finely. A remainder shorter than a step waits for the
        // next call.
        const double left = double(target - m_simulatedUs) / 1e6;
        const double dt = left > 600 ? 5.0 : kStep;
        step(dt);
        m_simulatedUs += Micros(dt * 1e6);
    }
    return m_s;
}

void SimCar::runAhead(double seconds)
{
    QMutexLocker lock(&m_mutex);
    const Micros ahead = Micros(seconds * 1e6);
    const Micros until = m_simulatedUs + ahead;
    while (m_simulatedUs + Micros(kStep * 1e6) <= until) {
        step(kStep);
        m_simulatedUs += Micros(kStep * 1e6);
    }
    // Without this shift the simulation would be ahead of the clock, and stateAt() would stand
    // still until the clock caught up.
    if (m_origin)
        *m_origin -= ahead;
    else
        m_headStartUs += ahead;
}

void SimCar::driveProfile(double t, double *throttle, double *targetSpeed) const
{
    *throttle = 0;
    *targetSpeed = 0;
    if (m_scenario != Scenario::Drive || t < 60)
        return; // a minute of idle after the start
    // A 100 s loop: stand, pull away, town speed, faster road, coast down.
    const double c = std::fmod(t - 60, 100);
    // At t = 100 s, c is 40, which means town speed: throttle 14, target 50. At t = 160 s the loop
    // is back at 0.
    if (c < 15)
        return;
    if (c < 30) {
        *throttle = 35;
        *targetSpeed = 50;
    } else if (c < 50) {
        *throttle = 14;
        *targetSpeed = 50;
    } else if (c < 62) {
        *throttle = 60;
        *targetSpeed = 90;
    } else if (c < 80) {
        *throttle = 20;
        *targetSpeed = 90;
    } else {
        *throttle = 0; // coasting with fuel cut, then braking to a stop
        *targetSpeed = 0;
    }
}

// Computes one step of dt seconds. The pump and temperatures come first, then driving, engine
// speed, load, mixture, injection and gas.
void SimCar::step(double dt)
{
    EngineState &s = m_s;
    const EngineOverrides &o = m_overrides;
    std::normal_distribution<double> noise(0, 1);
    s.secondsSinceStart += dt;

    // Comes first because the pump, injector and coil switches it sets decide what happens below.
    applyOverrides();

    // Without fuel pressure the engine dies; it is cranked again once the pump runs.
    if (!s.fuelPumpOn) {
        // A break of up to 2 s in the pump's running is survived; the timer starts from zero once
        // the pump is back.
        m_stallTimer += dt;
        if (m_stallTimer > 2.0)
            s.running = false;
    } else {
        m_stallTimer = 0;
        if (!s.running) {
            s.running = true;
            s.rpm = 1100;
            ++s.starts;
        }
    }

    // Warm-up: coolant towards 90 °C in about three minutes, the fan holds it there.
    if (s.running) {
        // At 30 % load this gives 0.45 + 0.2 = 0.65 °C per second.
        const double heat = 0.45 + s.loadPct / 150.0;
        s.coolantC = std::min(s.coolantC + heat * dt, s.fanOn ? 93.0 : 98.0);
    } else {
        s.coolantC = approach(s.coolantC, s.airC, 0.001, dt);
    }
    // Between 92 and 96 °C the fan keeps its state, so it does not flicker around one threshold.
    if (s.coolantC > 96)
        s.fanOn = true;
    else if (s.coolantC < 92)
        s.fanOn = false;
    if (s.fanOn)
        s.coolantC -= 0.8 * dt;
    s.warmingUp = s.coolantC < 70;
    // The reducer trails the coolant by 12 °C: 90 °C of coolant leads towards 78 °C.
    s.reducerC = approach(s.reducerC, s.coolantC - 12, 0.02, dt);
    // The gas settles 35 % of the way from air to reducer: with 15 and 78 °C, at about 37 °C.
    s.gasC = approach(s.gasC, s.airC + (s.reducerC - s.airC) * 0.35, 0.01, dt);
    s.catalystC = approach(s.catalystC, s.running ? 450 + s.loadPct * 4 : s.airC, 0.01, dt);

    double throttle = 0, targetSpeed = 0;
    driveProfile(s.secondsSinceStart, &throttle, &targetSpeed);
    const double oldThrottle = s.throttlePct;
    s.throttlePct = approach(s.throttlePct, throttle, 4, dt);
    // From 0 towards 35 % the first 0.05 s step moves the throttle by 7 %, a rate of 140 % per
    // second, well over the 10 that turns on the enrichment.
    s.throttleRatePctS = (s.throttlePct - oldThrottle) / dt;
    s.accelEnrich = s.throttleRatePctS > 10;
    s.powerEnrich = s.throttlePct > 55;

    // Vehicle speed and gear.
    if (!s.running)
        targetSpeed = 0;
    const double accel = targetSpeed > s.speedKmh ? 2.2 + s.throttlePct / 20 : -3.5;
    // min and max stop the speed at the target instead of letting it overshoot and swing.
    if (accel > 0)
        s.speedKmh = std::min(targetSpeed, s.speedKmh + accel * dt);
    else
        s.speedKmh = std::max(targetSpeed, s.speedKmh + accel * dt);
    s.decelerating = accel < 0 && s.speedKmh > 0;
    if (s.speedKmh < 3)
        s.gear = 0;
    else if (s.gear == 0)
        s.gear = 1;
    if (s.gear > 0) {
        // At 50 km/h the loop passes first gear (6250 rpm) and second (3400) and stays in third
        // (2300). An upshift at 2800 rpm lands above 1500, clear of the 1300 downshift limit, so
        // gears do not hunt.
        while (s.gear < 5 && s.speedKmh * kRpmPerKmh[s.gear] > 2800)
            ++s.gear;
        while (s.gear > 1 && s.speedKmh * kRpmPerKmh[s.gear] < 1300)
            --s.gear;
    }

    // Idle speed: higher while cold, held by the idle air valve.
    const double nominalIdle = s.coolantC < 60 ? 850 + (60 - s.coolantC) * 6 : 850;
    // At 15 °C the nominal value is 850 + 45 × 6 = 1120 rpm.
    s.idleTargetRpm = o.idleTargetRpm.value_or(nominalIdle);
    s.idle = s.throttlePct < 1 && s.gear == 0;
    // Below 3 km/h the gear is 0, which ends the cut and lets idle control take over before the
    // car stands.
    s.fuelCut = s.throttlePct < 1 && s.gear > 0 && s.decelerating;

    int liveCylinders = 0;
    for (int c = 0; c < 4; ++c) {
        // Coil 1 fires cylinders 1 and 4, coil 2 cylinders 2 and 3.
        const bool spark = s.coilOn[(c == 0 || c == 3) ? 0 : 1];
        // Gas injector mode 2 counts as no fuel, the same as a petrol injector switched off.
        const bool fuelled = s.injectorOn[c] && o.gasInjectorMode[c].value_or(0) != 2;
        if (fuelled && spark)
            ++liveCylinders;
        else if (s.running && s.rpm > 0)
            s.misfires[c] += int(s.rpm / 120 * dt + 0.5);
    }

    double targetRpm = 0;
    if (s.running) {
        // In gear the wheels set the engine speed, but not below 50 rpm over idle.
        if (s.gear > 0)
            targetRpm = std::max(s.speedKmh * kRpmPerKmh[s.gear], s.idleTargetRpm + 50);
        else
            targetRpm = s.idleTargetRpm + s.throttlePct * 45;
        // 40 steps belong to 850 rpm; a cold idle of 1120 rpm asks for about 74.
        s.idleValveTarget = 40 + (s.idleTargetRpm - 850) / 8;
        if (o.idleValveSteps) {
            s.idleValveSteps = *o.idleValveSteps;
            // Holding the valve 10 steps above its target raises idle by 120 rpm.
            if (s.idle)
                targetRpm += (*o.idleValveSteps - s.idleValveTarget) * 12;
        } else {
            s.idleValveSteps = approach(s.idleValveSteps, s.idleValveTarget + 0.6 * noise(m_rng), 2, dt);
        }
        if (o.ignitionDeg && s.idle)
            targetRpm += (*o.ignitionDeg - 15) * 6; // more advance, more torque at idle
        // A supply of 1.1 or 0.9 costs 40 rpm, since either direction disturbs the idle.
        if (o.fuelSupply && s.idle)
            targetRpm -= std::abs(*o.fuelSupply - 1.0) * 400;
        // Each dead cylinder costs a quarter of the torque.
        targetRpm -= (4 - liveCylinders) * (s.idle ? 160 : 0.2 * targetRpm);
        // One live cylinder is enough to hold 450 rpm; with none the target drops to 0.
        targetRpm = std::max(targetRpm, liveCylinders > 0 ? 450.0 : 0.0);
        targetRpm += (liveCylinders < 4 ? 35 : 12) * noise(m_rng);
    }
    const double oldRpm = s.rpm;
    s.rpm = std::max(0.0, approach(s.rpm, targetRpm, s.running ? 3 : 1.5, dt));
    // approach() nears zero without quite reaching it, so the last few turns are cut off.
    if (!s.running && s.rpm < 30)
        s.rpm = 0;
    // Change per engine cycle of two turns: at 3000 rpm a 0.05 s step holds 1.25 cycles. The floor
    // of 1 avoids dividing by zero when standing.
    s.rpmDelta = (s.rpm - oldRpm) / std::max(1.0, s.rpm / 120 * dt);
    s.maxRpm = std::max(s.maxRpm, s.rpm);

    // Load, air and fuel.
    const double rpmFactor = s.rpm / 850.0;
    s.mapMmHg = s.running ? std::min(s.baroMmHg - 10, 250 + s.throttlePct * 8.5 - (s.fuelCut ? 60 : 0) + 4 * noise(m_rng))
                          : s.baroMmHg;
    s.loadPct = std::clamp(s.mapMmHg / s.baroMmHg * 100 - 17 + s.throttlePct * 0.3, 0.0, 100.0);
    // 10 kg/h at 850 rpm and 280 mmHg, proportional to both: 1700 rpm and 560 mmHg give 40.
    s.airFlowKgH = s.running ? 10.0 * rpmFactor * s.mapMmHg / 280 : 0;
    s.baseInjectionMs = s.running ? 2.2 + s.mapMmHg / 280 * 0.6 + (s.coolantC < 60 ? (60 - s.coolantC) / 60 : 0) : 0;

    // Lambda control: the sensor switches rich/lean around the stoichiometric
    // mixture and the ECU's coefficient walks against it, wandering about 1.0.
    s.lambdaReady = s.running && s.secondsSinceStart > 20 && s.coolantC > 35;
    // With a fuel supply override the loop stays open, otherwise klav would work against the
    // change being tried.
    s.lambdaClosedLoop = s.lambdaReady && !s.powerEnrich && !s.fuelCut && !o.fuelSupply;
    // A random walk; scaling by the root of dt gives the same spread over time for short and long
    // steps.
    m_mixtureBias = std::clamp(m_mixtureBias + 0.004 * noise(m_rng) * std::sqrt(dt), 0.96, 1.04);
    if (s.lambdaClosedLoop) {
        const double mixture = m_mixtureBias * (s.onGas ? o.gasMixture : 1.0) * o.fuelSupply.value_or(1.0);
        const bool richNow = s.klav * mixture > 1.0;
        // m_rich follows after the mixture has stayed on the other side for more than 0.15 s.
        // Meanwhile klav keeps walking the old way, which makes it swing instead of settling. With
        // a mixture of 1.04 it swings around 1 / 1.04, about 0.96.
        if (richNow != m_rich) {
            m_richDelay += dt;
            if (m_richDelay > 0.15) {
                m_rich = richNow;
                m_richDelay = 0;
            }
        } else {
            m_richDelay = 0;
        }
        s.klav += (m_rich ? -0.06 : 0.06) * dt;
        s.klav = std::clamp(s.klav, 0.75, 1.25);
        s.lambdaV = approach(s.lambdaV, m_rich ? 0.82 + 0.04 * noise(m_rng) : 0.12 + 0.03 * noise(m_rng), 12, dt);
    } else {
        s.klav = approach(s.klav, 1.0, 1, dt);
        if (!s.running || s.fuelCut) {
            s.lambdaV = approach(s.lambdaV, 0.05, 4, dt);
        } else if (s.lambdaReady) {
            // A warm sensor without the ECU's control shows the mixture as
            // it is: what the gas controller's maps deliver shows here.
            const double mixture = m_mixtureBias * (s.onGas ? o.gasMixture : 1.0) * o.fuelSupply.value_or(1.0)
                * s.klav * (s.powerEnrich ? 1.12 : 1.0);
            // A mixture of 1.01 already shows about 0.61 V, and 1.12 about 0.87 V.
            s.lambdaV = approach(s.lambdaV, sensorVolts(mixture), 6, dt);
        } else if (s.powerEnrich) {
            s.lambdaV = approach(s.lambdaV, 0.88, 4, dt);
        } else {
            s.lambdaV = approach(s.lambdaV, 0.45, 1, dt); // cold sensor
        }
    }
    s.lambdaV = std::clamp(s.lambdaV, 0.02, 0.98);
    // A catalyst above 350 °C evens out the second sensor at 0.66 V; a colder one lets it follow
    // the first.
    s.lambda2V = approach(s.lambda2V, s.catalystC > 350 ? 0.66 : s.lambdaV, 0.5, dt);

    const double supply = o.fuelSupply.value_or(1.0);
    // A base of 2.8 ms with klav and supply at 1 becomes 3.14 ms under power enrichment and 3.76
    // ms with acceleration enrichment as well.
    s.injectionMs = s.fuelCut || !s.running ? 0
                                            : s.baseInjectionMs * s.klav * supply * (s.powerEnrich ? 1.12 : 1.0)
            * (s.accelEnrich ? 1.2 : 1.0);
    s.cyclicFuelMg = s.injectionMs * 2.3;
    // Uses the same 2.3 mg per ms as above, with one injection per cylinder every two turns: 2.8
    // ms at 850 rpm gives about 0.66 kg/h.
    s.fuelFlowKgH = s.injectionMs / 1000 * s.rpm / 2 * 60 * 4 * 0.0023;

    // Off idle, 3000 rpm at 40 % load gives 14 + 15 - 5 = 24 degrees.
    const double autoIgnition = s.idle ? 15 : 14 + std::min(24.0, s.rpm / 200) - s.loadPct / 8;
    s.ignitionDeg = o.ignitionDeg.value_or(autoIgnition);
    s.idleIgnitionCorrDeg = s.idle ? std::clamp((s.idleTargetRpm - s.rpm) / 20, -3.0, 3.0) : 0;
    s.canisterPct = o.canisterPct.value_or(s.coolantC > 70 && !s.idle ? 25 : 0);
    // Uses the battery voltage of the previous step, as the new one follows below; 12.4 V gives
    // 4.22 ms.
    s.dwellMs = 3.5 + (14.2 - s.batteryV) * 0.4;
    s.batteryV = s.running ? 14.0 + 0.08 * noise(m_rng) - (s.fanOn ? 0.2 : 0) : 12.4;
    s.knockV = 0.25 + s.rpm / 20000 + 0.02 * std::abs(noise(m_rng));
    if (s.running)
        s.engineHours += dt / 3600;

    // Gas: the controller switches over once the reducer is warm, one cylinder at a time.
    const bool valveForced = o.gasValve.has_value();
    const bool reducerWarm = s.reducerC >= 35;
    // The reducer must be warm for the switch to gas, but cooling down later does not undo it;
    // stopping the engine does, and the wait then starts over.
    if (s.running && reducerWarm && !s.onGas) {
        m_gasDelay += dt;
        if (m_gasDelay > 3) {
            s.onGas = true;
            ++s.switchOvers;
        }
    } else if (!s.running) {
        s.onGas = false;
        m_gasDelay = 0;
        s.gasStage = 0;
    }
    // The delay keeps counting after the switch at 3 s: just past 4 s the stage is 1, past 5 s it
    // is 2, and past 7 s it reaches 4.
    if (s.onGas && s.gasStage < 4) {
        m_gasDelay += dt;
        if (m_gasDelay > 4)
            s.gasStage = std::min(4, int(m_gasDelay - 3));
    }
    if (s.onGas)
        s.secondsOnGas += dt;
    // An override decides alone, open or closed, whatever the controller's state.
    const bool valveOpen = valveForced ? *o.gasValve : (s.onGas || s.gasStage > 0);
    const double flowDrop = s.airFlowKgH / 200 * 0.15;
    // Pressure builds quickly when the valve opens and bleeds off six times more slowly when it
    // shuts. An air flow of 40 kg/h lowers the target by 0.03 to 1.02 atm.
    s.gasPressureAtm = valveOpen ? approach(s.gasPressureAtm, 1.05 - flowDrop + 0.01 * noise(m_rng), 3, dt)
                                 : approach(s.gasPressureAtm, 0.0, 0.5, dt);
    // A lower battery voltage needs a longer pulse: 120 at 14 V, 152 at 12.4 V.
    s.gasValvePwm = valveOpen ? 120 + (14.0 - s.batteryV) * 20 : 0;
}

} // namespace ventrak::sim
