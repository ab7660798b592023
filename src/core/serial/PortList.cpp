/*
 * Turns the system's list of serial ports into labels, into the choices offered to the user and
 * into default ports for the two links. The choices are sorted by plain path, while the defaults
 * go through a ranking by kind of device and then by natural name order. Ports are identified by
 * their path text alone, so two names of one device count as two ports.
 */
#include "core/serial/PortList.h"

#include <QFileInfo>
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
                // The longer text wins: "FTDI" followed by "FTDI FT232R" leaves only "FTDI
                // FT232R".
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
    // The number follows a dash when it is the first detail after the path, and a comma otherwise.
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
        // Of several entries with one path the first is kept, with its description.
        const bool seen = std::any_of(choices.cbegin(), choices.cend(),
                                      [&p](const PortDescription &c) { return c.path == p.path; });
        if (!seen && !p.path.isEmpty())
            choices.append(p);
    }
    std::sort(choices.begin(), choices.end(),
              [](const PortDescription &a, const PortDescription &b) { return a.path < b.path; });
    const bool storedPresent = std::any_of(choices.cbegin(), choices.cend(),
                                           [&stored](const PortDescription &c) { return c.path == stored; });
    // Prepended after the sort, so the stored name stays at the front wherever its path would
    // sort.
    if (!stored.isEmpty() && !storedPresent)
        choices.prepend(PortDescription{stored, {}, {}, {}});
    return choices;
}

namespace {

// 0 for ttyUSB*, 1 for ttyACM*, 2 for everything else.
int portGroup(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(u"ttyUSB"_s))
        return 0;
    if (name.startsWith(u"ttyACM"_s))
        return 1;
    return 2;
}

// Names compared with runs of digits taken as numbers: ttyUSB2 < ttyUSB10.
bool naturalLess(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QStringView da = a.sliced(i, ei - i);
            QStringView db = b.sliced(j, ej - j);
            // Without leading zeros a longer run of digits is the larger number, so lengths can be
            // compared first and no conversion can overflow. One digit is always left, so "000"
            // becomes "0".
            while (da.size() > 1 && da.front() == u'0')
                da = da.sliced(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.sliced(1);
            // For ttyUSB2 and ttyUSB10 the runs are "2" and "10": one digit against two, so
            // ttyUSB2 comes first.
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int c = da.compare(db); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name has run out: the one with less left goes first, so ttyS comes before ttyS1. When
    // both have ended, neither is less.
    return a.size() - i < b.size() - j;
}

} // namespace

QList<PortDescription> portsInPreferredOrder(const QList<PortDescription> &present)
{
    QList<PortDescription> ports;
    for (const PortDescription &p : present) {
        if (!p.path.isEmpty())
            ports.append(p);
    }
    // Names such as tty01 and tty1 compare as equal in naturalLess; the stable sort keeps them in
    // the order they were given.
    std::stable_sort(ports.begin(), ports.end(), [](const PortDescription &a, const PortDescription &b) {
        const int ga = portGroup(a.path);
        const int gb = portGroup(b.path);
        if (ga != gb)
            return ga < gb;
        return naturalLess(a.path, b.path);
    });
    return ports;
}

QString preferredPort(const QList<PortDescription> &present, const QString &taken)
{
    QList<PortDescription> ports = portsInPreferredOrder(present);
    if (ports.isEmpty()) {
#ifdef Q_OS_WIN
        ports = {PortDescription{u"COM1"_s, {}, {}, {}}, PortDescription{u"COM2"_s, {}, {}, {}}};
#else
        ports = {PortDescription{u"/dev/ttyUSB0"_s, {}, {}, {}}, PortDescription{u"/dev/ttyUSB1"_s, {}, {}, {}}};
#endif
    }
    for (const PortDescription &p : std::as_const(ports)) {
        if (p.path != taken)
            return p.path;
    }
    // Reached only when every candidate is the taken port. The list cannot be empty here, because
    // the names above fill it when no port is present.
    return ports.first().path;
}

LinkPorts defaultLinkPorts(const QList<PortDescription> &present)
{
    // The engine's port is chosen first, because the gas link's choice depends on it.
    const QString engine = preferredPort(present);
    return {engine, preferredPort(present, engine)};
}

} // namespace ventrak
