#pragma once

#include "sim/EcuModel.h"
#include "sim/SimCar.h"

#include <QByteArray>

namespace ventrak::sim {

// Engine state → the data bytes of each answer of the simulated ECU. The one
// place in code that knows which frame position holds which value; it follows
// data/CONFIG/README.md. Each function returns the data only (no header, no
// checksum), starting at the first data position of its answer.

// What the ECU adds to the car's own state: its memory and its view of the session.
struct EcuView {
    int storedCodes = 0;   // number of stored trouble codes
    bool exchange = true;  // a diagnostic session runs
    bool throttleCalibrated = true;
    EngineOverrides overrides;
};

QByteArray extendedDiagnosticsData(const EngineState &s, const EcuView &ecu, EcuModel model); // from position 13
QByteArray normalDiagnosticsData(const EngineState &s, const EcuView &ecu, EcuModel model);   // from position 12
QByteArray adcData(const EngineState &s, EcuModel model);                                      // from position 12
QByteArray serviceRecordsData(const EngineState &s, EcuModel model);                           // from position 12
QByteArray currentErrorsData(const EngineState &s, const EcuView &ecu, EcuModel model);      // from position 12
QByteArray identificationText(int id, EcuModel model); // empty for an unknown id

// A 16-bit value as the ECU sends it: two's complement, high byte first.
void putWord(QByteArray &data, int index, int value);

} // namespace ventrak::sim
