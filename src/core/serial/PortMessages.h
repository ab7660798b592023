#pragma once

#include "core/serial/PortList.h"

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <optional>

namespace ventrak {

// What is known of a port that could not be opened, gathered where it was
// opened; the messages below are built from it alone.
struct PortOpenFailure {
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    QString backendText; // the port's own error text, as the backend reports it
    QString path;        // the name as the user gave it
    // The group that owns the device and whether this user may read and
    // write it; unknown when the device could not be examined.
    QString deviceGroup;
    std::optional<bool> userMayOpen;
    QList<PortDescription> present;
};

// True when the backend's refusal means this user lacks the right to the
// device (as opposed to another program holding it).
bool isPermissionRefusal(const PortOpenFailure &failure);

// The Ukrainian message for a port that could not be opened: a refused
// permission names the group and the command that adds the user to it; a
// missing port lists the ports that are present; a held port says so.
QString portOpenMessage(const PortOpenFailure &failure);

// The status and message text of a link whose port did not open: the reason
// the port gave, and the port's name once, at the front unless the reason
// names it already ("Не вдалося відкрити порт. Порт /dev/ttyUSB0 не знайдено.
// …", "COM9: Не вдалося відкрити порт.").
QString portOpenFailureText(const QString &port, const QString &reason);

// Fills deviceGroup and userMayOpen from the device itself and present from
// the system's list (Linux; elsewhere only the list).
PortOpenFailure examinePortFailure(QSerialPort::SerialPortError error, const QString &backendText,
                                   const QString &path);

} // namespace ventrak
