// ventrak-sim on pseudo-terminals, driven through the real QSerialPort backend.
#include "support/WaitFor.h"
#include "support/E2eSupport.h"
#include "core/serial/QtSerialPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::e2e;

namespace {

// fromHex skips characters that are not hex digits without an error, so a typing slip in a frame
// shows only as a wrong or shorter frame.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The last byte must equal the sum of all bytes before it modulo 256. For 81 10 F1 81 03 the sum
// is 0x203, which leaves 03. An empty frame is refused before back() is reached, and the quint8
// casts keep bytes from 0x80 up from counting as negative where char is signed.
bool checksumOk(const QByteArray &frame)
{
    quint8 sum = 0;
    for (qsizetype i = 0; i + 1 < frame.size(); ++i)
        sum = quint8(sum + quint8(frame.at(i)));
    return !frame.isEmpty() && sum == quint8(frame.back());
}

// Reads until `count` bytes have come or the time is up.
QByteArray readBytes(SerialPort &port, qsizetype count, int ms = 2000)
{
    // The result can be shorter than `count` when time runs out, and longer when readAll() finds
    // more waiting, so callers check the size before indexing. Waiting in slices of 20 ms lets the
    // loop look at the clock between them.
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < count && t.elapsed() < ms) {
        port.waitForReadyRead(20);
        got += port.readAll();
    }
    return got;
}

} // namespace

// The steps depend on each other: wake-up, start of communication, speed request, and only then
// the new baud rate and the long diagnostic answer. Each expected block begins with the request
// itself, because the adapter echoes what is sent.
TEST(SimPtyTest, EngineWakesSwitchesTo57600AndDeliversExtendedDiagnostics)
{
    SimProcess sim({u"--engine"_s, u"11.3"_s});
    ASSERT_FALSE(sim.engine.isEmpty());
    QtSerialPort port(sim.engine);
    QStringList warnings;
    QObject::connect(&port, &SerialPort::warning, &port, [&](const QString &w) { warnings << w; });
    ASSERT_TRUE(port.setBaudRate(10400));
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();

    // Wake-up pulse: a pseudo-terminal has no DTR; that is reported and not fatal.
    port.setDtr(true);
    QThread::msleep(25);
    port.setDtr(false);
    QThread::msleep(25);
    // The signal is delivered directly within this thread, so the list is filled without an event
    // loop running.
    EXPECT_FALSE(warnings.isEmpty());

    const QByteArray start = hex("81 10 F1 81 03");
    port.write(start);
    // Five echo bytes and a seven-byte answer are awaited. Nine are the least needed to read index
    // 8: echo at 0 to 4, three header bytes at 5 to 7, then the service byte. A positive answer
    // adds 0x40 to the service, so 81 becomes C1. An answer cut short is left to the checksum
    // test.
    const QByteArray rx = readBytes(port, 12);
    ASSERT_GE(rx.size(), 9);
    EXPECT_EQ(rx.left(5), start); // the adapter's echo
    EXPECT_EQ(quint8(rx.at(8)), 0xC1);
    EXPECT_TRUE(checksumOk(rx.mid(5)));

    const QByteArray speed = hex("83 10 F1 10 81 39 4E");
    port.write(speed);
    // Seven echoed bytes and a six-byte answer make 13. The answer is read in full before the port
    // changes speed, as it belongs to the old rate.
    EXPECT_EQ(readBytes(port, 13), speed + hex("82 F1 10 50 81 54"));
    ASSERT_TRUE(port.setBaudRate(57600));

    const QByteArray ext = hex("82 10 F1 21 E1 85");
    port.write(ext);
    // 129 is 6 echo bytes plus a 123-byte frame: four header bytes, 118 data bytes and the
    // checksum. A format byte of 0x80 carries no length, so the length follows in a byte of its
    // own at index 9. The data start at index 10 with 0x61, which is 0x21 + 0x40.
    const QByteArray answer = readBytes(port, 129);
    ASSERT_EQ(answer.size(), 129);
    EXPECT_EQ(answer.left(6), ext);
    EXPECT_EQ(quint8(answer.at(6)), 0x80);
    EXPECT_EQ(quint8(answer.at(9)), 118);
    EXPECT_EQ(quint8(answer.at(10)), 0x61);
    EXPECT_TRUE(checksumOk(answer.mid(6)));
    port.close();
    EXPECT_TRUE(sim.stop()) << sim.stopReport();
}

// Unlike the engine line, this one has no echo, so the answers are indexed from their own first
// byte.
TEST(SimPtyTest, GasNegotiates38400AndDeliversExtendedDiagnostics)
{
    SimProcess sim({u"--gas"_s});
    ASSERT_FALSE(sim.gas.isEmpty());
    QtSerialPort port(sim.gas);
    ASSERT_TRUE(port.setBaudRate(9600));
    ASSERT_TRUE(port.open());
    port.setDtr(true);

    port.write(hex("82 10 F1 11 02 96"));
    const QByteArray speed = readBytes(port, 6);
    ASSERT_EQ(speed.size(), 6);
    // The answer gives the requested speed code on top of 0xF0: 02 comes back as F2 here, and 00
    // as F0 in the fault test below.
    EXPECT_EQ(quint8(speed.at(4)), 0xF2);
    EXPECT_TRUE(checksumOk(speed));
    ASSERT_TRUE(port.setBaudRate(38400));

    port.write(hex("82 10 F1 21 01 A5"));
    // The format byte 0xA9 carries the length in its low bits: 0xA9 - 0x80 = 41 data bytes, which
    // with three header bytes and the checksum make 45.
    const QByteArray diag = readBytes(port, 45);
    ASSERT_EQ(diag.size(), 45);
    EXPECT_EQ(quint8(diag.at(0)), 0xA9);
    EXPECT_EQ(quint8(diag.at(3)), 0x21);
    EXPECT_TRUE(checksumOk(diag));
    EXPECT_TRUE(sim.stop()) << sim.stopReport();
}

TEST(SimPtyTest, LostPortIsReportedOnceWithItsName)
{
    SimProcess sim({u"--engine"_s, u"10.3"_s, u"--faults"_s, u"lose=600"_s});
    ASSERT_FALSE(sim.engine.isEmpty());
    QtSerialPort port(sim.engine);
    QList<std::pair<SerialPort::Error, QString>> errors;
    QObject::connect(&port, &SerialPort::errorOccurred, &port,
                     [&](SerialPort::Error e, const QString &t) { errors.append({e, t}); });
    ASSERT_TRUE(port.open());
    // A good answer comes first, so the error seen later is the loss of a working port and not a
    // failure to open.
    port.write(hex("81 10 F1 81 03"));
    const QByteArray started = readBytes(port, 12);
    ASSERT_GE(started.size(), 9);
    EXPECT_EQ(quint8(started.at(8)), 0xC1);
    // Wait for the loss, then a little longer: a second report must not follow.
    QElapsedTimer t;
    t.start();
    // The first error replaces this limit with the time then plus 300 ms: a loss seen at 640 ends
    // the loop at about 940. Without any error the loop gives up at 2500.
    qint64 until = 2500;
    while (t.elapsed() < until) {
        // The loop makes no read or wait call on the port, so the loss has to be noticed through
        // the event loop. processEvents() returns once nothing is pending, and the short sleep
        // keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
        if (!errors.isEmpty() && until == 2500)
            until = t.elapsed() + 300;
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).first, SerialPort::Error::Lost);
    EXPECT_TRUE(errors.at(0).second.contains(sim.engine));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(sim.stop()) << sim.stopReport();
}

TEST(SimPtyTest, ExitsCleanlyOnInterruptAndTerminate)
{
    // Each signal gets a new simulator serving both lines, because the first one has ended by the
    // time the second signal is tried.
    for (int signal : {SIGINT, SIGTERM}) {
        SimProcess sim({u"--engine"_s, u"7.6"_s, u"--gas"_s});
        ASSERT_FALSE(sim.engine.isEmpty());
        ASSERT_FALSE(sim.gas.isEmpty());
        EXPECT_TRUE(sim.stop(signal)) << signal << ": " << sim.stopReport();
    }
}

TEST(SimPtyTest, RefusesOptionsItCannotServe)
{
    // In turn: nothing to serve, an unknown engine type, an unknown fault and an unknown scenario.
    for (const QStringList &args : {QStringList {}, QStringList {u"--engine"_s, u"9.9"_s},
                                    QStringList {u"--gas"_s, u"--faults"_s, u"thunder"_s},
                                    QStringList {u"--gas"_s, u"--scenario"_s, u"rally"_s}}) {
        QProcess p;
        p.start(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-sim"), args);
        // A simulator that accepted the options would go on serving, so running into this time
        // limit is a failure as well.
        ASSERT_TRUE(p.waitForFinished(ventrak::testing::scaledMs(3000)));
        EXPECT_NE(p.exitCode(), 0) << args.join(u' ').toStdString();
        EXPECT_FALSE(p.readAllStandardError().isEmpty());
    }
}

TEST(SimPtyTest, FaultOptionsShowOnThePseudoTerminal)
{
    // The adapter echoes, the ECU stays silent; the gas controller's checksums are wrong.
    SimProcess sim({u"--engine"_s, u"11.4"_s, u"--gas"_s, u"--faults"_s, u"engine:echo-only,gas:badsum"_s});
    ASSERT_FALSE(sim.engine.isEmpty());
    QtSerialPort engine(sim.engine);
    ASSERT_TRUE(engine.open());
    const QByteArray start = hex("81 10 F1 81 03");
    engine.write(start);
    // Twelve bytes are asked for although five are expected, so the read lasts the full 400 ms.
    // Any byte from the ECU in that time would make the result differ from the echo.
    EXPECT_EQ(readBytes(engine, 12, 400), start);

    QtSerialPort gas(sim.gas);
    gas.setBaudRate(9600);
    ASSERT_TRUE(gas.open());
    gas.write(hex("82 10 F1 11 00 94"));
    const QByteArray answer = readBytes(gas, 6);
    ASSERT_EQ(answer.size(), 6);
    // The content is still right, so the wrong checksum is the only fault these checks find in the
    // answer.
    EXPECT_EQ(quint8(answer.at(4)), 0xF0);
    EXPECT_FALSE(checksumOk(answer));
    EXPECT_TRUE(sim.stop()) << sim.stopReport();
}
