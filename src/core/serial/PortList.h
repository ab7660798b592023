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

// The present ports in the order a link takes one when the settings name
// none: USB adapters first (ttyUSB*, then ttyACM*), then every other port;
// within a group by name, numbers compared as numbers (ttyUSB2 before
// ttyUSB10). A K-Line or gas adapter is nearly always a USB one, while the
// motherboard's ttyS ports are listed whether or not anything is plugged in.
QList<PortDescription> portsInPreferredOrder(const QList<PortDescription> &present);

// The first port of the preferred order other than `taken` (the other
// link's port); `taken` itself when it is the only one. With no port
// present, the names the first USB adapters get, so a message about the port
// names something that can be plugged in.
QString preferredPort(const QList<PortDescription> &present, const QString &taken = {});

// The ports of both links when the settings name none: the engine link takes
// the preferred port, the gas link the next one (the same one when only one
// is present).
struct LinkPorts {
    QString engine;
    QString gas;
};
LinkPorts defaultLinkPorts(const QList<PortDescription> &present);

} // namespace ventrak
