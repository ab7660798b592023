#pragma once

#include <QList>
#include <QString>

namespace ventrak {

// One serial port as the system lists it.
struct PortDescription {
    QString path;         // /dev/ttyUSB0
    QString description;  // the driver's or the adapter's product name
    QString manufacturer; // the adapter's maker
    QString serialNumber;

    friend bool operator==(const PortDescription &, const PortDescription &) = default;
};

// "/dev/ttyUSB0 — FTDI, FT232R USB UART, № A50285BI": the path, then what the
// system knows of the adapter, each piece once.
QString portLabel(const PortDescription &port);

// The serial ports present now, sorted by path.
QList<PortDescription> presentPorts();

// What a port list offers: the present ports by path, and before them the
// stored name exactly as it was typed when no present port has that path (a
// /dev/serial/by-id link, a pseudo-terminal, an adapter that is out).
QList<PortDescription> portChoices(const QList<PortDescription> &present, const QString &stored);

} // namespace ventrak
