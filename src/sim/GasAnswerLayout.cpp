/*
 * Turns one moment of the simulated engine and gas controller into the data bytes of a diagnostic
 * answer. Flags, injector times and sensor readings are worked out once, then written at the
 * positions of the extended or the short layout. Fields are clamped to their width, so an extreme
 * reading saturates instead of wrapping. The two ADC conversions also serve the controller's map
 * lookup, which keeps reported readings and corrections consistent.
 */
#include "sim/GasAnswerLayout.h"

#include <algorithm>
#include <cmath>

namespace ventrak::sim {

namespace {

int r(double v) { return int(std::lround(v)); }

// Positions count from the start of the frame, so data[0] is position 6. A word goes out high byte
// first and also fills pos + 1, which must lie inside the block.
struct Block {
    QByteArray data;
    Block(int size) : data(size, '\0') {}
    void byte(int pos, int v) { data[pos - 6] = char(std::clamp(v, 0, 255)); }
    void word(int pos, int v)
    {
        // Takes signed and unsigned values alike: -1 is sent as FF FF, 70000 as 65535.
        const quint16 w = quint16(std::clamp(v, -32768, 65535));
        data[pos - 6] = char(w >> 8);
        data[pos - 5] = char(w & 0xFF);
    }
};

} // namespace

// 1 atm gives 43 + 128.2, so 171; at 0.005 atm or less the result is 0, not the offset 43.
int gasPressureAdc(double atm) { return atm <= 0.005 ? 0 : std::clamp(r(43 + atm / 0.00780005216284851811), 0, 1023); }

int absolutePressureAdc(double mmHg, bool siemens)
{
    // 760 mm Hg reads 812 here and 171 with the other sensor.
    if (siemens)
        return std::clamp(r((mmHg - 77) / 0.84151785714285714287), 0, 1023);
    return std::clamp(r(mmHg / 5.92805602526673984650 + 43), 0, 1023);
}

QByteArray gasDiagnosticsData(const EngineState &s, const GasView &g, bool extended)
{
    Block b(extended ? 39 : 28);
    const bool siemens = g.config1C & 0x02;
    const bool switching = s.onGas && s.gasStage < 4;
    // Bit 4 is live, the low four bits come from memory; state below needs the result for its bit
    // 7.
    const int errors = (s.onGas && s.gasPressureAtm < 0.5 ? 0x10 : 0) | (g.storedErrors & 0x0F);
    const int state = (s.onGas ? 0x01 : 0) | (switching ? 0x02 : 0) | (g.valveOpen ? 0x04 : 0)
        | (s.onGas && s.gasStage >= 4 ? 0x08 : 0) | (s.reducerC >= 35 ? 0x10 : 0) | (s.running ? 0x20 : 0)
        | (g.external ? 0x40 : 0) | (errors ? 0x80 : 0);
    // 4 cylinders, sequential, sensors as configured, auto-correction allowed.
    const int setup = 0x01 | 0x02 | ((g.config1B & 0x04) ? 0x04 : 0) | ((g.config1B & 0x01) ? 0x08 : 0)
        | ((g.config1C & 0x01) && !siemens ? 0x10 : 0) | (siemens ? 0x20 : 0) | 0x80;
    const int petrol = r(s.injectionMs * 100);
    int gasTimes[4];
    for (int c = 0; c < 4; ++c) {
        const bool onGas = s.onGas && c < s.gasStage && g.injectorMode[c] == 1;
        // With neutral factor and correction, 4 ms is 500 here but 400 as petrol time. At gasStage
        // 2 the last two cylinders report 0.
        gasTimes[c] = onGas ? r(s.injectionMs * 125 * g.injectorFactor[c] * g.totalCorrection / 1024.0) : 0;
    }
    const int pressure = gasPressureAdc(s.gasPressureAtm);
    const int absolute = absolutePressureAdc(s.mapMmHg, siemens);
    const int onGasSeconds = std::min(65535, int(s.secondsOnGas));

    b.byte(6, state);
    b.byte(7, setup);
    b.byte(8, r(s.reducerC + 40));
    if (extended) {
        b.byte(9, r(s.gasValvePwm));
        b.byte(10, r(s.batteryV * 10));
        b.byte(11, s.onGas ? s.gasStage : 0);
        b.byte(12, r(s.gasC + 40));
        b.word(13, pressure);
        b.word(15, absolute);
        b.word(17, r(s.rpm));
        b.word(19, petrol);
        for (int c = 0; c < 4; ++c)
            b.word(21 + 2 * c, gasTimes[c]);
        for (int i = 0; i < 4; ++i)
            b.word(29 + 2 * i, g.coefficient[i]);
        b.word(37, g.totalCorrection);
        b.byte(39, errors);
        b.byte(40, std::clamp(r(200 - s.reducerC * 1.5), 0, 255));
        b.byte(41, std::clamp(r(180 - s.gasC * 1.7), 0, 255));
        b.word(42, onGasSeconds);
        b.byte(44, s.switchOvers);
    } else {
        b.byte(9, r(s.gasC + 40));
        b.word(10, pressure);
        b.word(12, absolute);
        b.word(14, r(s.rpm));
        b.word(16, petrol);
        for (int c = 0; c < 4; ++c)
            b.word(18 + 2 * c, gasTimes[c]);
        b.byte(26, r(s.batteryV * 10));
        b.byte(27, r(s.gasValvePwm));
        b.word(28, g.totalCorrection);
        b.byte(30, errors);
        b.byte(31, s.onGas ? s.gasStage : 0);
        b.word(32, onGasSeconds);
    }
    return b.data;
}

} // namespace ventrak::sim
