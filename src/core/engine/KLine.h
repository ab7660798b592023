#pragma once

#include <QByteArray>
#include <QString>

#include "core/protocol/KLineFrame.h"

#include <cstdint>

namespace ventrak::kline {

// The request catalogue of the engine link; checksums and frame scans are
// the protocol layer's (core/protocol/KLineFrame.h).

// Fixed requests, checksum included.
QByteArray startCommunication();
QByteArray stopCommunication();
QByteArray speedSwitch38400();
QByteArray speedSwitch57600();
QByteArray readIdentification(std::uint8_t id); // 0x91, 0x92, 0x94, 0x95, 0x99, 0x9A

QByteArray extendedDiagnostics();
QByteArray normalDiagnostics();
QByteArray adcValues();
QByteArray serviceRecords();
QByteArray readTroubleCodes();
QByteArray clearTroubleCodes();
QByteArray currentErrors();
QByteArray calibrationStart();
QByteArray calibrationAccept();
QByteArray clearAdaptation();

// The request of one control command of slot 5.
enum class ControlMode { Read, Write, Release };
// Local identifier of control types 2..17 and 19; 0 for 1, 18 and others.
std::uint8_t controlLocalId(int type);
// Types whose write is a set request with an on/off state (5..8, 12..17).
bool controlIsOnOff(int type);
// Types 5..17 and 19 have a release request.
bool controlHasRelease(int type);
// value: the low 16 bits are sent high byte first; state: 0 or 1.
QByteArray controlRequest(int type, ControlMode mode, int value = 0, int state = 0);

// Technology-log label that follows a request; empty for requests without one.
QString requestLabel(const QByteArray &request);

} // namespace ventrak::kline
