#pragma once

#include "sim/SimCar.h"

#include <QByteArray>

namespace ventrak::sim {

// Gas controller state → the data bytes of its diagnostic answers. The one
// place in code that knows the positions; it follows data/CONFIG/README.md.
struct GasView {
    quint8 config1B = 0;  // configuration bytes of the controller memory
    quint8 config1C = 0;
    quint8 storedErrors = 0;
    bool external = false; // outputs under the tester's control
    bool valveOpen = false;
    std::array<int, 4> coefficient {1024, 1024, 1024, 1024}; // by pressure, temperature, abs. pressure, rpm
    int totalCorrection = 1024;
    std::array<double, 4> injectorFactor {1, 1, 1, 1}; // edKf1..4
    std::array<int, 4> injectorMode {1, 1, 1, 1};      // 0 petrol, 1 gas, 2 off
};

// Data from frame position 6: 28 bytes (short) or 39 bytes (extended).
QByteArray gasDiagnosticsData(const EngineState &s, const GasView &g, bool extended);

// ADC value the controller reads for a gas pressure above the manifold, atm.
int gasPressureAdc(double atm);
// ADC value of the absolute-pressure sensor for a manifold pressure in mm Hg.
int absolutePressureAdc(double mmHg, bool siemens);

} // namespace ventrak::sim
