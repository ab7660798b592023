#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QLocale;

namespace ventrak {

class Ini;

// The settings of the automatic correction of the gas-pressure map (section
// AUTO of Ventrak.ini and the dialog "Параметри автокорегування").
struct AutoSettings {
    bool byKlz = true;           // Klz / brKLZ; Alam is its opposite
    double targetKlz = 0.98;     // AutoKLZ
    double targetVoltage = 0.75; // AutoALAM
    double step = 0.001;         // AutoStep
    int distance = 0;            // AutoTch, 0..2
    int frequency = 5;           // AutoFreq, 1..50
};

AutoSettings readAutoSettings(const Ini &ini);
// All seven keys in one replace; false when the file could not be written.
bool writeAutoSettings(Ini &ini, const AutoSettings &s);

// The point of pressureMap a gas pressure P (ADC units) corrects, nullopt
// when P lies between points farther than `distance` from both.
std::optional<int> autoCorrectionPoint(int pressure, int axisStart, int distance);

// The point's value after one step. klav and alam are the engine ECU's
// KLZ and lambda-sensor voltage.
double autoCorrectedValue(double value, const AutoSettings &s, double klav, double alam);

// What the technician is told while correcting: the engine's value now (KLZ
// or the lambda-sensor voltage, as the correction follows), its target, the
// steps made and the writes repeated after their answer was lost.
QString autoStateText(bool byKlz, double target, double klav, double alam, int steps, int rewrites,
                      const QLocale &locale);

// Counts diagnostic answers; true on every frequency-th. The counter is
// 8 bits wide and is not reset when the correction is switched on.
class AutoCorrectionCounter {
public:
    bool countAnswer(int frequency)
    {
        ++m_count;
        if (m_count != frequency)
            return false;
        m_count = 0;
        return true;
    }
    std::uint8_t count() const { return m_count; }

private:
    std::uint8_t m_count = 0;
};

} // namespace ventrak
