#pragma once

#include "core/gas/GasCatalogue.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

namespace ventrak {

// Value-type answers the gas worker hands to the UI thread, one per frame.

// gasRxData: the answer bytes from frame position 6 on (n - 1 of them).
QByteArray gasRxDataOf(const QByteArray &frame);

struct GasPassport {
    int axisStart = 0;  // byte at position 5: origin of the pressure map's axis
    QString name;       // five characters at positions 6-10
    int versionMajor = 0;
    int versionMinor = 0;
    // " Блок керування ГБО: "NAME" Версія ПЗ: 1.2" for the fourth status panel.
    QString statusText() const;
};
std::optional<GasPassport> parseGasPassport(const QByteArray &frame);

struct GasDiagFrame {
    QByteArray frame;         // the whole answer, checksum included
    bool formulaFlag = false; // bit 5 of position 7: Siemens absolute-pressure sensor
};
GasDiagFrame parseGasDiag(const QByteArray &frame);

// A memory answer (service 0x31) with the queue as it stood when it arrived:
// which window takes it is decided by the windows open at that moment.
struct GasMemoryAnswer {
    QByteArray data;      // gasRxData
    GasCommand command;   // the last queued command
    QByteArray lastWrite; // gasLastWrite
};

// Output control (service 0x41).
struct GasOutputAnswer {
    int channel = 0;       // 1..4 injectors, 5 gas valve
    int state = -1;        // gasRxData byte 0; -1 when the answer carries none
    double correction = 0; // gasRxData bytes 1-2, signed / 1024 (injectors)
    // The gas valve: open for state 1, closed for 0. Any other state is one
    // we cannot read, so the window keeps what it shows (nullopt) rather than
    // claim the valve closed.
    std::optional<bool> valveOn() const;
};
GasOutputAnswer parseGasOutput(const QByteArray &frame);

// Coefficient control (services 0x61, 0x71, 0x81, 0x91).
struct GasCoefficientAnswer {
    int service = 0;
    int state = -1;         // 0 / 3 off, 1 / 2 on; -1 when the answer carries none
    double coefficient = 0; // gasRxData bytes 0-1, signed / 1024
    // Whether the coefficient control is on; nullopt for a state outside
    // 0..3, which leaves the window as it is.
    std::optional<bool> controlOn() const;
};
GasCoefficientAnswer parseGasCoefficient(const QByteArray &frame);
bool isGasCoefficientService(int service);

// The data bytes of a memory write (from frame position 9), to compare with
// the answer's data when the write is checked.
QByteArray gasWrittenData(const QByteArray &lastWrite, int count);

} // namespace ventrak

Q_DECLARE_METATYPE(ventrak::GasPassport)
Q_DECLARE_METATYPE(ventrak::GasDiagFrame)
Q_DECLARE_METATYPE(ventrak::GasMemoryAnswer)
Q_DECLARE_METATYPE(ventrak::GasOutputAnswer)
Q_DECLARE_METATYPE(ventrak::GasCoefficientAnswer)
