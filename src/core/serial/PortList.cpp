#include "core/serial/PortList.h"

#include <QSerialPortInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ventrak {

QString portLabel(const PortDescription &port)
{
    QStringList pieces;
    const auto add = [&pieces](const QString &piece) {
        const QString p = piece.trimmed();
        if (p.isEmpty())
            return;
        // A maker repeated inside the product name is said once.
        for (const QString &have : std::as_const(pieces)) {
            if (have.contains(p, Qt::CaseInsensitive) || p.contains(have, Qt::CaseInsensitive)) {
                if (p.size() > have.size())
                    pieces.replace(pieces.indexOf(have), p);
                return;
            }
        }
        pieces.append(p);
    };
    add(port.manufacturer);
    add(port.description);
    QString label = port.path;
    if (!pieces.isEmpty())
        label += u" — "_s + pieces.join(u", "_s);
    const QString serial = port.serialNumber.trimmed();
    if (!serial.isEmpty())
        label += (pieces.isEmpty() ? u" — № "_s : u", № "_s) + serial;
    return label;
}

QList<PortDescription> presentPorts()
{
    QList<PortDescription> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append({info.systemLocation(), info.description(), info.manufacturer(), info.serialNumber()});
    std::sort(ports.begin(), ports.end(),
              [](const PortDescription &a, const PortDescription &b) { return a.path < b.path; });
    return ports;
}

QList<PortDescription> portChoices(const QList<PortDescription> &present, const QString &stored)
{
    QList<PortDescription> choices;
    for (const PortDescription &p : present) {
        const bool seen = std::any_of(choices.cbegin(), choices.cend(),
                                      [&p](const PortDescription &c) { return c.path == p.path; });
        if (!seen && !p.path.isEmpty())
            choices.append(p);
    }
    std::sort(choices.begin(), choices.end(),
              [](const PortDescription &a, const PortDescription &b) { return a.path < b.path; });
    const bool storedPresent = std::any_of(choices.cbegin(), choices.cend(),
                                           [&stored](const PortDescription &c) { return c.path == stored; });
    if (!stored.isEmpty() && !storedPresent)
        choices.prepend(PortDescription{stored, {}, {}, {}});
    return choices;
}

} // namespace ventrak
