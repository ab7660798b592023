/*
 * Turns one moment of the simulated engine into the byte blocks a diagnostic tester reads. Each
 * block function creates a zero-filled Block sized for its answer, scales and rounds physical
 * values, and writes them by frame position. Block saturates values to their field and drops
 * writes beyond its end, which lets one list of writes serve models with shorter answers. Sensor
 * helpers go from physical value to volts and then to 10-bit counts, so one quantity can appear
 * both scaled and raw. Nothing is kept between calls; what the ECU itself remembers comes in
 * through EcuView.
 */
#include "sim/EngineAnswerLayout.h"

#include <algorithm>
#include <cmath>

namespace ventrak::sim {

namespace {

int r(double v) { return int(std::lround(v)); }

// Writes by frame position into a data block whose first byte sits at `first`.
struct Block {
    // Starts as zeros, so a position that is not written is still sent, as 0.
    QByteArray data;
    int first;
    Block(int firstPos, int size) : data(size, '\0'), first(firstPos) {}
    // The whole field has to fit. With first 13 and 84 bytes the positions run from 13 to 96: a
    // word at 95 is written, one at 97 is dropped without notice.
    bool has(int pos, int bytes) const { return pos >= first && pos + bytes - 1 < first + data.size(); }
    void byte(int pos, int value)
    {
        if (has(pos, 1))
            data[pos - first] = char(std::clamp(value, 0, 255));
    }
    // The range covers signed and unsigned words together, so -1 and 65535 give the same two bytes
    // and the reader has to know which fields are signed.
    void word(int pos, int value)
    {
        if (has(pos, 2))
            putWord(data, pos - first, std::clamp(value, -32768, 65535));
    }
    // The first flag lands in bit 0, so list order is bit order and a constant false must stay in
    // a list to hold its place. {true, false, true} gives 5.
    void bits(int pos, std::initializer_list<bool> flags)
    {
        int v = 0, bit = 0;
        for (bool f : flags)
            v |= (f ? 1 : 0) << bit++;
        byte(pos, v);
    }
};

// Forcing an output on counts as much as forcing it off; other overrides are ignored. Callers use
// it to raise the error flag even with no stored code.
bool anyForced(const EngineOverrides &o)
{
    return std::any_of(o.injector.begin(), o.injector.end(), [](auto &v) { return v.has_value(); })
        || std::any_of(o.coil.begin(), o.coil.end(), [](auto &v) { return v.has_value(); });
}

// Sensor voltages as the 10-bit ADC gives them (code 6: v · 1.25 / 256 volts).
int adcVolts(double volts) { return std::clamp(r(volts * 256 / 1.25), 0, 1023); }
// Falls as the coolant warms: 90 degrees gives 1.86 V and 20 degrees gives 3.75 V, which adcVolts
// turns into 768.
double coolantSensorVolts(double c) { return std::clamp(1.86 + (90 - c) * 0.027, 0.3, 4.7); }
double airSensorVolts(double c) { return std::clamp(2.54 + (25 - c) * 0.03, 0.3, 4.7); }
double mapSensorVolts(double mmHg) { return std::clamp(mmHg / 280 * 1.46, 0.2, 4.8); }
// Runs from 0.49 V closed to 4.49 V fully open, which is 100 to 920 counts.
double throttleSensorVolts(double pct) { return 0.49 + pct / 100 * 4.0; }
int lambdaMv(double v) { return r(v * 1000); }
// The offset lets an unsigned byte carry -40 to 215 degrees; Block::byte saturates anything
// outside.
int temp(double c) { return r(c + 40); }

int status1(const EngineState &s)
{
    // Bit 4 thus excludes bits 0, 2 and 3, but can stand together with idle.
    const bool steady = s.running && !s.accelEnrich && !s.fuelCut && !s.powerEnrich;
    int v = 0;
    v |= s.accelEnrich << 0;
    v |= s.idle << 1;
    v |= s.powerEnrich << 2;
    v |= s.fuelCut << 3;
    v |= steady << 4;
    v |= s.lambdaClosedLoop << 5;
    v |= (s.canisterPct > 0) << 6;
    v |= s.running << 7;
    return v;
}

} // namespace

// Overwrites two existing bytes and does not grow the array, so index + 1 must already be inside
// it. The conversion to quint16 wraps modulo 65536: -20 becomes FF EC.
void putWord(QByteArray &data, int index, int value)
{
    const quint16 w = quint16(value);
    data[index] = char(w >> 8);
    data[index + 1] = char(w & 0xFF);
}

QByteArray extendedDiagnosticsData(const EngineState &s, const EcuView &ecu, EcuModel model)
{
    // The last position is 96 for M76 and 128 for the others.
    Block b(13, model == EcuModel::M76 ? 84 : 116);
    const EngineOverrides &o = ecu.overrides;
    const bool errors = ecu.storedCodes > 0 || anyForced(o);
    b.word(13, r(s.rpm));
    b.word(15, r(s.rpmDelta));
    b.word(17, r(s.ignitionDeg * 10));
    b.word(19, r(s.injectionMs * 100));
    b.byte(21, temp(s.coolantC));
    b.byte(22, temp(s.airC));
    b.word(23, r(s.throttlePct * 10));
    b.word(25, r(s.mapMmHg));
    b.word(27, r(s.airFlowKgH * 10));
    b.word(29, r(s.batteryV * 100));
    b.word(31, lambdaMv(s.lambdaV));
    b.word(33, r(s.klav * 10000));
    b.byte(35, status1(s));
    b.bits(36, {s.lambdaReady, s.running, errors, false, s.fanOn, s.fuelPumpOn, s.warmingUp, ecu.exchange});
    b.word(37, r(s.idleTargetRpm));
    // Signed deviation, held at 0 outside idle: 800 rpm against a target of 850 gives -50, sent as
    // FF CE.
    b.word(39, s.idle ? r(s.rpm - s.idleTargetRpm) : 0);
    b.word(41, r(s.idleIgnitionCorrDeg * 10));
    b.word(43, r(s.idleValveSteps));
    b.word(45, r(s.idleValveTarget));
    b.word(47, r(s.speedKmh));
    b.word(49, r(s.cyclicFuelMg * 100));
    // Half-percent steps around 1.0: klav 1.05 gives 10 and 0.95 gives -10.
    b.word(51, r((s.klav - 1.0) * 200));
    b.word(53, 10000);
    b.word(55, 0);
    b.word(57, r(s.knockV * 1000));
    // Stops at 32767, about 9.1 hours, so a reader that takes the word as signed does not see the
    // time turn negative.
    b.word(59, std::min(32767, int(s.secondsSinceStart)));
    b.word(61, r(s.dwellMs * 100));
    b.word(63, r(s.fuelFlowKgH * 100));
    // This word and the next fade linearly until 60 degrees. At 20 degrees this one is 40 / 6 *
    // 10, rounded to 67, and the next is 10000 + 40 * 60 = 12400.
    b.word(65, s.coolantC < 60 ? r((60 - s.coolantC) / 6 * 10) : 0);
    b.word(67, s.coolantC < 60 ? r(10000 + (60 - s.coolantC) * 60) : 10000);
    b.word(69, adcVolts(throttleSensorVolts(s.throttlePct)));
    b.word(71, r(s.canisterPct * 10));
    b.word(73, r(s.baroMmHg));
    b.bits(75, {s.acRelayOn, s.acRelayOn, s.fanOn, s.fuelPumpOn, s.canisterPct > 0, s.lampOn, s.throttleHeaterOn,
                false});
    b.bits(76, {std::any_of(o.injector.begin(), o.injector.end(), [](auto &v) { return v.has_value(); }),
                o.ignitionDeg.has_value(), o.fuelSupply.has_value(), o.idleValveSteps.has_value(), false, true,
                false, false});
    b.byte(77, ecu.storedCodes);
    b.byte(78, r(s.loadPct));
    b.word(79, r(s.baseInjectionMs * 100));
    b.word(81, r(s.idleTargetRpm));
    b.word(83, 0);
    b.word(85, s.accelEnrich ? 12000 : 10000);
    b.word(87, r(s.throttleRatePctS * 10));
    b.word(89, adcVolts(coolantSensorVolts(s.coolantC)));
    b.word(91, adcVolts(airSensorVolts(s.airC)));
    b.word(93, adcVolts(mapSensorVolts(s.mapMmHg)));
    b.word(95, r(s.maxRpm));
    // The M76 block has ended before this position, so from here on the writes take effect for the
    // other models alone.
    b.word(97, lambdaMv(s.lambda2V));
    b.word(99, temp(s.catalystC));
    for (int i = 0; i < 4; ++i) {
        b.word(101 + 2 * i, 0);
        b.word(109 + 2 * i, std::min(65535, s.misfires[i]));
    }
    // A second throttle signal with half the slope and its own offset: 2.145 V closed and 4.145 V
    // fully open.
    b.word(117, adcVolts(throttleSensorVolts(s.throttlePct) * 0.5 + 1.9));
    b.word(119, r(s.engineHours));
    b.word(121, 500);
    b.word(123, 12480);
    b.bits(125, {s.catalystC > 350, s.catalystC > 350, s.coolantC < 35, s.rpm > 0 && s.rpm < 400, s.decelerating,
                 s.acRelayOn, s.fanOn, false});
    b.bits(126, {true, true, ecu.throttleCalibrated, false, false, false, false, false});
    b.byte(127, 1);
    // The order decides when several conditions hold: cranking speed wins over everything but a
    // stopped engine, and a fuel cut at idle reports 5, not 2.
    const int mode = !s.running ? 0 : s.rpm < 400 ? 1 : s.fuelCut ? 5 : s.idle ? 2 : s.throttlePct > 55 ? 4 : 3;
    b.byte(128, mode);
    return b.data;
}

QByteArray normalDiagnosticsData(const EngineState &s, const EcuView &ecu, EcuModel model)
{
    const bool m76 = model == EcuModel::M76;
    // The last position is 62 for M76 and 52 for the others, matching the two branches at the end.
    Block b(12, m76 ? 51 : 41);
    const EngineOverrides &o = ecu.overrides;
    const bool errors = ecu.storedCodes > 0 || anyForced(o);
    // Configuration of the system the ECU drives (ecuConfigBytes).
    switch (model) {
    case EcuModel::M76:
        b.byte(12, 0xDA); // air-flow meter, no MAP sensor, CO potentiometer
        b.byte(13, 0x05);
        b.byte(14, 0xC8);
        b.byte(15, 0x05);
        break;
    case EcuModel::M103:
        b.byte(12, 0x9E);
        b.byte(13, 0x15);
        b.byte(14, 0xC8);
        b.byte(15, 0x05);
        break;
    case EcuModel::M113:
    case EcuModel::M114:
        b.byte(12, 0xBE); // phase sensor too
        b.byte(13, 0x1D); // second lambda sensor
        b.byte(14, 0xC8);
        b.byte(15, 0x25); // MC33385 drivers
        break;
    }
    b.byte(16, temp(s.coolantC));
    b.byte(17, temp(s.airC));
    b.word(18, r(s.throttlePct * 10));
    b.word(20, r(s.mapMmHg));
    b.word(22, r(s.batteryV * 100));
    b.byte(24, status1(s));
    // Bits 6 and 7 differ from the similar byte of the extended answer: here they hold the relay
    // and the lamp, and the warm-up flag moves to bit 7 of the next byte.
    b.bits(25, {s.lambdaReady, s.running, errors, false, s.fanOn, s.fuelPumpOn, s.acRelayOn, s.lampOn});
    b.bits(26, {std::any_of(o.injector.begin(), o.injector.end(), [](auto &v) { return v.has_value(); }),
                o.ignitionDeg.has_value(), o.fuelSupply.has_value(), o.idleValveSteps.has_value(), false, true,
                false, s.warmingUp});
    // Uses the ADC step of 1.25 / 256 V but only one byte, so it saturates just under 1.25 V; 0.45
    // V gives 92.
    b.byte(27, std::clamp(r(s.lambdaV * 256 / 1.25), 0, 255));
    b.word(28, r(s.rpm));
    b.word(30, r(s.idleTargetRpm));
    b.word(32, r(s.ignitionDeg * 10));
    b.word(34, r(s.injectionMs * 100));
    b.word(36, r(s.airFlowKgH * 10));
    b.word(38, r(s.cyclicFuelMg * 100));
    // Same factor as in the extended answer, but with half the slope: klav 1.05 gives 10250 here
    // and 10500 there.
    b.word(40, r(10000 + (s.klav - 1.0) * 5000));
    b.word(42, 0);
    b.word(44, r(s.idleIgnitionCorrDeg * 10));
    b.byte(46, r(s.speedKmh));
    b.byte(47, r(s.loadPct));
    // The layouts part at position 48. M76 sends the valve steps in one byte, which shifts the
    // seconds to 49 and the code count to 51.
    if (!m76) {
        b.word(48, r(s.idleValveSteps));
        b.word(50, std::min(32767, int(s.secondsSinceStart)));
        b.byte(52, ecu.storedCodes);
    } else {
        b.byte(48, r(s.idleValveSteps));
        b.word(49, std::min(32767, int(s.secondsSinceStart)));
        b.byte(51, ecu.storedCodes);
        b.word(52, adcVolts(throttleSensorVolts(s.throttlePct)));
        b.word(54, adcVolts(coolantSensorVolts(s.coolantC)));
        b.word(56, adcVolts(1.0 + s.airFlowKgH / 100));
        b.byte(58, r(s.idleValveTarget));
        b.word(59, r(s.canisterPct * 10));
        b.bits(61, {s.acRelayOn, s.acRelayOn, s.fanOn, s.fuelPumpOn, s.canisterPct > 0, s.lampOn,
                    s.throttleHeaterOn, false});
        // One byte in tenths of a millisecond, where the extended answer has a word in hundredths.
        b.byte(62, r(s.dwellMs * 10));
    }
    return b.data;
}

QByteArray adcData(const EngineState &s, EcuModel model)
{
    Block b(12, 22);
    const bool late = model == EcuModel::M113 || model == EcuModel::M114;
    // Scaled so that 20 V is full range, unlike the 5 V sensor inputs: 13.8 V gives 706.
    b.word(12, r(s.batteryV * 1023 / 20));
    b.word(14, adcVolts(coolantSensorVolts(s.coolantC)));
    b.word(16, adcVolts(airSensorVolts(s.airC)));
    // M76 puts an air-flow voltage here and the others manifold pressure. A flow of 200 kg/h gives
    // 3.0 V, or 614 counts.
    b.word(18, model == EcuModel::M76 ? adcVolts(1.0 + s.airFlowKgH / 100) : adcVolts(mapSensorVolts(s.mapMmHg)));
    b.word(20, adcVolts(s.knockV));
    b.word(22, adcVolts(s.lambdaV));
    const int throttle = adcVolts(throttleSensorVolts(s.throttlePct));
    b.word(26, r((s.batteryV - 0.1) * 1023 / 23));
    if (late) {
        b.word(24, adcVolts(s.lambda2V));
        b.word(28, throttle);
        // Mirror of the word before it, so the pair adds up to 1023: a closed throttle gives 100
        // and 923.
        b.word(30, 1023 - throttle);
    } else {
        // The earlier models carry the throttle at 30 instead of 28. M103 repeats the second
        // lambda voltage at 24 and 28, while M76 has constants there.
        b.word(24, model == EcuModel::M76 ? 512 : adcVolts(s.lambda2V));
        b.word(28, model == EcuModel::M76 ? 0 : adcVolts(s.lambda2V));
        b.word(30, throttle);
    }
    b.word(32, 1022);
    return b.data;
}

QByteArray serviceRecordsData(const EngineState &s, EcuModel model)
{
    const bool m76 = model == EcuModel::M76;
    // The M76 record ends at position 26, so the writes from 27 on are dropped for it.
    Block b(12, m76 ? 15 : 22);
    b.word(12, r(s.engineHours));
    b.word(14, s.starts);
    b.word(16, 37);
    b.byte(18, 14);
    b.byte(19, 3);
    b.byte(20, m76 ? 4 : 10);
    b.word(21, 3120);
    b.word(23, 4471);
    b.word(25, m76 ? 105 : 204);
    b.word(27, 186);
    // The recorded maxima have a floor: the live value shows only once it exceeds 6120 rpm, and
    // for the temperature below 104 degrees.
    b.word(29, std::max(6120, r(s.maxRpm)));
    b.byte(31, temp(std::max(104.0, s.coolantC)));
    b.word(32, 2);
    return b.data;
}

QByteArray currentErrorsData(const EngineState &s, const EcuView &ecu, EcuModel model)
{
    Block b(12, 8);
    Q_UNUSED(model);
    const EngineOverrides &o = ecu.overrides;
    // An output switched off by the tester reads as an open circuit, and a
    // dead cylinder as misfires.
    int outputs = 0;
    // An output forced on, or not forced, leaves its bit clear. Bits 0 to 3 are the injectors, 4
    // and 5 the coils, 7 the fuel pump.
    for (int i = 0; i < 4; ++i)
        if (o.injector[i].has_value() && !*o.injector[i])
            outputs |= 1 << i;
    for (int i = 0; i < 2; ++i)
        if (o.coil[i].has_value() && !*o.coil[i])
            outputs |= 1 << (4 + i);
    if (o.fuelPump.has_value() && !*o.fuelPump)
        outputs |= 1 << 7;
    b.byte(15, outputs);
    int misfire = 0;
    for (int c = 0; c < 4; ++c) {
        // Cylinders share coils in pairs: indexes 0 and 3 use coil 0, 1 and 2 use coil 1. A
        // running engine with coil 0 off gives 0x60 in byte 16 and 0x02 in byte 17.
        const bool dead = !s.injectorOn[c] || !s.coilOn[(c == 0 || c == 3) ? 0 : 1];
        if (dead && s.running) {
            if (c < 2)
                misfire |= 1 << (6 + c);
        }
    }
    // Indexes 2 and 3 continue in the next byte, because the first two take the top bits of the
    // misfire byte.
    int byte17 = 0;
    if (s.running && (!s.injectorOn[2] || !s.coilOn[1]))
        byte17 |= 1 << 0;
    if (s.running && (!s.injectorOn[3] || !s.coilOn[0]))
        byte17 |= 1 << 1;
    if (misfire || byte17)
        misfire |= 1 << 5; // several cylinders
    // Has to follow the test on byte17 above; set earlier, this bit would make a low idle speed
    // alone count as a misfire. With a target of 850 it needs less than 650 rpm.
    if (s.idle && s.running && s.rpm < s.idleTargetRpm - 200)
        byte17 |= 1 << 4;
    b.byte(16, misfire);
    b.byte(17, byte17);
    return b.data;
}

QByteArray identificationText(int id, EcuModel model)
{
    static const char *const texts[6][4] = {
        {"2111-1411020-20 ", "2112-1411020-40 ", "21124-1411020-60 ", "21126-1411020-80 "},
        {"MIKAS 7.6 J5V05L05", "MIKAS 10.3 J7ES", "MIKAS 11.3 J7EQ", "MIKAS 11.4 F151"},
        {"V1.05", "V2.04", "V3.12", "V4.51"},
        {"C5L05", "C7E02", "C7Q11", "C8F151"},
        {"2004.06.01", "2007.09.14", "2010.02.22", "2012.11.05"},
        {"SN0076001", "SN0103017", "SN0113042", "SN0114008"},
    };
    int row = -1;
    switch (id) {
    case 0x91:
        row = 0;
        break;
    case 0x92:
        row = 1;
        break;
    case 0x94:
        row = 2;
        break;
    case 0x95:
        row = 3;
        break;
    case 0x99:
        row = 4;
        break;
    case 0x9A:
        row = 5;
        break;
    default:
        return {};
    }
    // The enum value is the column, so the table columns must keep the order of EcuModel.
    return QByteArray(texts[row][int(model)]);
}

} // namespace ventrak::sim
