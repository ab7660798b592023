/*
 * Checks how serial ports are ranked, which two ports the engine and gas links get by default, and
 * how an open failure is worded. Every test walks a table of inputs and expected results, so a new
 * case is usually one more row. The helpers build port descriptions from bare paths and turn
 * results back into path lists, so ranking is judged here by path alone and gtest can print both
 * sides of a mismatch.
 */
#include "core/serial/PortList.h"
#include "core/serial/PortMessages.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

QList<PortDescription> ports(const QStringList &paths)
{
    // The three remaining fields stay empty, so no result here can depend on adapter details.
    QList<PortDescription> list;
    for (const QString &p : paths)
        list.append(PortDescription{p, {}, {}, {}});
    return list;
}

QStringList pathsOf(const QList<PortDescription> &list)
{
    QStringList paths;
    for (const PortDescription &p : list)
        paths.append(p.path);
    return paths;
}

TEST(PortList, UsbAdaptersComeFirstInNumericOrder)
{
    // Rows fix two rules. Kinds rank as ttyUSB, ttyACM, then ttyS, with rfcomm between ttyACM and
    // ttyAMA. Within a kind the trailing number counts as a number: ttyUSB2 precedes ttyUSB10,
    // which a plain text sort would reverse.
    const struct {
        QStringList present;
        QStringList ordered;
    } cases[] = {
        {{}, {}},
        {{u"/dev/ttyS0"_s, u"/dev/ttyS1"_s}, {u"/dev/ttyS0"_s, u"/dev/ttyS1"_s}},
        {{u"/dev/ttyS0"_s, u"/dev/ttyACM0"_s, u"/dev/ttyUSB1"_s, u"/dev/ttyUSB0"_s},
         {u"/dev/ttyUSB0"_s, u"/dev/ttyUSB1"_s, u"/dev/ttyACM0"_s, u"/dev/ttyS0"_s}},
        {{u"/dev/ttyUSB10"_s, u"/dev/ttyUSB2"_s, u"/dev/ttyS10"_s, u"/dev/ttyS9"_s},
         {u"/dev/ttyUSB2"_s, u"/dev/ttyUSB10"_s, u"/dev/ttyS9"_s, u"/dev/ttyS10"_s}},
        {{u"/dev/ttyAMA0"_s, u"/dev/ttyACM1"_s, u"/dev/rfcomm0"_s}, {u"/dev/ttyACM1"_s, u"/dev/rfcomm0"_s, u"/dev/ttyAMA0"_s}},
        {{u"COM10"_s, u"COM3"_s}, {u"COM3"_s, u"COM10"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pathsOf(portsInPreferredOrder(ports(c.present))), c.ordered) << c.present.join(u' ').toStdString();
}

TEST(PortList, DefaultLinkPortsTakeTheFirstTwoPreferred)
{
    // The pair is the head of the preferred order. For ttyS0, ttyACM0 and ttyUSB3 that order is
    // ttyUSB3, ttyACM0, ttyS0, so engine gets ttyUSB3 and gas ttyACM0. With a single port both
    // links get the same one.
    const struct {
        QStringList present;
        QString engine, gas;
    } cases[] = {
        // Nothing plugged in: the names the first adapters will get.
        {{}, u"/dev/ttyUSB0"_s, u"/dev/ttyUSB1"_s},
        {{u"/dev/ttyS0"_s}, u"/dev/ttyS0"_s, u"/dev/ttyS0"_s},
        {{u"/dev/ttyS0"_s, u"/dev/ttyUSB0"_s}, u"/dev/ttyUSB0"_s, u"/dev/ttyS0"_s},
        {{u"/dev/ttyS0"_s, u"/dev/ttyACM0"_s, u"/dev/ttyUSB3"_s}, u"/dev/ttyUSB3"_s, u"/dev/ttyACM0"_s},
        {{u"/dev/ttyUSB1"_s, u"/dev/ttyUSB0"_s, u"/dev/ttyS0"_s}, u"/dev/ttyUSB0"_s, u"/dev/ttyUSB1"_s},
        // One adapter listed twice is one port.
        {{u"/dev/ttyUSB0"_s, u"/dev/ttyUSB0"_s}, u"/dev/ttyUSB0"_s, u"/dev/ttyUSB0"_s},
    };
    for (const auto &c : cases) {
        const LinkPorts p = defaultLinkPorts(ports(c.present));
        EXPECT_EQ(p.engine, c.engine) << c.present.join(u' ').toStdString();
        EXPECT_EQ(p.gas, c.gas) << c.present.join(u' ').toStdString();
    }
    // The other link's port is skipped while another one is present.
    EXPECT_EQ(preferredPort(ports({u"/dev/ttyUSB0"_s, u"/dev/ttyUSB1"_s}), u"/dev/ttyUSB0"_s), u"/dev/ttyUSB1"_s);
    // With no alternative the other link's port is returned rather than an empty name.
    EXPECT_EQ(preferredPort(ports({u"/dev/ttyUSB0"_s}), u"/dev/ttyUSB0"_s), u"/dev/ttyUSB0"_s);
}

TEST(PortList, OpenFailureTextNamesThePortOnce)
{
    // The port name is put in front when the reason lacks it, and the general sentence is left out
    // when the reason already opens with it.
    const struct {
        QString port, reason, text;
    } cases[] = {
        {u"COM9"_s, QString(), u"COM9: Не вдалося відкрити порт."_s},
        {u"COM9"_s, u"Device busy"_s, u"COM9: Не вдалося відкрити порт. Device busy"_s},
        {u"/dev/ttyUSB0"_s, u"Порт /dev/ttyUSB0 не знайдено. Наявні порти: /dev/ttyS0."_s,
         u"Не вдалося відкрити порт. Порт /dev/ttyUSB0 не знайдено. Наявні порти: /dev/ttyS0."_s},
        {u"/dev/ttyUSB0"_s, u"Не вдалося відкрити порт /dev/ttyUSB0: Input/output error."_s,
         u"Не вдалося відкрити порт /dev/ttyUSB0: Input/output error."_s},
    };
    for (const auto &c : cases) {
        const QString text = portOpenFailureText(c.port, c.reason);
        EXPECT_EQ(text, c.text);
        // Guards against the prefix and the reason both naming the port.
        EXPECT_EQ(text.count(c.port), 1) << text.toStdString();
    }
}

} // namespace
