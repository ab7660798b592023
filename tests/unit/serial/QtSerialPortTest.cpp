/*
 * Runs the real serial backend against a pseudo terminal: the port opens the slave end while the
 * test plays the device at the master end with plain reads and writes. The tests cover line rates,
 * a refused control line, dropping of old bytes, reading with and without an event loop, loss of
 * the device, and failed opens. Signals are collected by a small recorder, and those raised by the
 * event loop need waitFor or settle to let them arrive.
 */
#include "core/serial/QtSerialPort.h"
#include "sim/PseudoTerminal.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;

namespace {

// Records what a port signals (QtTest is not linked into unit tests).
struct PortSpy {
    // The lambdas hold this object's address, so the recorder must stay where it was built for as
    // long as the port can signal. The port is the context object, which ends the connections when
    // it is destroyed.
    explicit PortSpy(SerialPort *port)
    {
        QObject::connect(port, &SerialPort::warning, port, [this](const QString &t) { warnings << t; });
        QObject::connect(port, &SerialPort::errorOccurred, port,
                         [this](SerialPort::Error e, const QString &t) { errors.append({e, t}); });
        QObject::connect(port, &SerialPort::readyRead, port, [this] { ++ready; });
    }
    QStringList warnings;
    QList<std::pair<SerialPort::Error, QString>> errors;
    // Counts signals, not bytes; several bytes may come with one signal.
    int ready = 0;
};

// Reads for the whole waiting time even after data has come, so surplus bytes show up in the
// comparison. The descriptor must be non-blocking, or an empty read would hold the loop past its
// limit. A read error is treated like no data.
QByteArray readMaster(int fd, int waitMs = 300)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs) {
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
        else
            QThread::msleep(2);
    }
    return out;
}

class QtSerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so tests may use the terminal
        // without checking it.
        ASSERT_TRUE(pty.create()) << pty.errorString().toStdString();
    }
    // A new terminal for each test, so no bytes or line settings carry over.
    sim::PseudoTerminal pty;
};

} // namespace

TEST_F(QtSerialPortTest, OpensAtEveryLinkRateIncludingTheCustomOne)
{
    QtSerialPort port(pty.slavePath());
    // One port object goes through all rates, which also shows that close leaves it fit to be
    // opened again.
    for (qint32 baud : {10400, 9600, 19200, 38400, 57600, 115200}) {
        // The rate is set while the port is closed and has to be applied by open.
        ASSERT_TRUE(port.setBaudRate(baud)) << baud;
        ASSERT_TRUE(port.open()) << baud << port.errorString().toStdString();
        EXPECT_EQ(port.baudRate(), baud);
        // The rate really reaches the line settings (termios2/BOTHER for 10400).
        EXPECT_EQ(sim::rawSerialBaud(pty.slaveFd()), baud);
        // Switching the rate of an open port, as the speed switch does.
        EXPECT_TRUE(port.setBaudRate(10400));
        // Returning to the tested rate covers changes both into and out of the custom rate while
        // open.
        EXPECT_TRUE(port.setBaudRate(baud));
        port.close();
    }
}

TEST_F(QtSerialPortTest, RefusedDtrIsAWarningAndThePortKeepsWorking)
{
    // A pseudo terminal has no modem control lines, which makes it a dependable way to have DTR
    // refused.
    QtSerialPort port(pty.slavePath());
    PortSpy spy(&port);
    ASSERT_TRUE(port.open());
    // Counted after open, so a warning given by opening itself is not mistaken for the one
    // expected from setDtr.
    const qsizetype before = spy.warnings.size();
    EXPECT_FALSE(port.setDtr(true));
    ASSERT_EQ(spy.warnings.size(), before + 1);
    const QString text = spy.warnings.last();
    EXPECT_TRUE(text.contains(pty.slavePath())) << text.toStdString();
    EXPECT_TRUE(text.contains(u"DTR"_s));
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(spy.errors.isEmpty());
    // Writing after the refusal shows that the port was left usable, not merely flagged as open.
    EXPECT_EQ(port.write("\x81\x10\xF1\x81\x03"_ba), 5);
    EXPECT_EQ(readMaster(pty.masterFd()), "\x81\x10\xF1\x81\x03"_ba);
}

TEST_F(QtSerialPortTest, BytesWaitingBeforeOpenAreDropped)
{
    ASSERT_EQ(::write(pty.masterFd(), "stale", 5), 5);
    // Gives the bytes time to reach the slave end, so they are really waiting when the port opens.
    QThread::msleep(20);
    QtSerialPort port(pty.slavePath());
    ASSERT_TRUE(port.open());
    QThread::msleep(20);
    EXPECT_EQ(port.readAll(), QByteArray());
    // A byte sent after opening must come through, so the dropping is tied to the moment of
    // opening.
    ASSERT_EQ(::write(pty.masterFd(), "\xC1", 1), 1);
    EXPECT_TRUE(port.waitForReadyRead(500));
    EXPECT_EQ(port.readAll(), "\xC1"_ba);
}

TEST_F(QtSerialPortTest, ReadPicksUpBytesWithoutAnEventLoop)
{
    QtSerialPort port(pty.slavePath());
    PortSpy spy(&port);
    ASSERT_TRUE(port.open());
    ASSERT_EQ(::write(pty.masterFd(), "\x83\xF1\x10", 3), 3);
    QThread::msleep(30); // the link sleeps 200 ms here, not serving events
    // No event loop has run since the write, so a count of 3 means the call looked at the device
    // itself and not just at a buffer filled by events.
    EXPECT_EQ(port.bytesAvailable(), 3);
    EXPECT_EQ(port.readAll(), "\x83\xF1\x10"_ba);
    // Bytes fetched by such a direct read raise no readyRead, so a caller that polls must not wait
    // for the signal too.
    EXPECT_EQ(spy.ready, 0);
    // Event-driven delivery still signals.
    ASSERT_EQ(::write(pty.masterFd(), "\x01", 1), 1);
    EXPECT_TRUE(waitFor([&] { return spy.ready > 0; }));
    EXPECT_EQ(port.readAll(), "\x01"_ba);
}

TEST_F(QtSerialPortTest, ClearDropsWhatHasArrived)
{
    QtSerialPort port(pty.slavePath());
    ASSERT_TRUE(port.open());
    ASSERT_EQ(::write(pty.masterFd(), "junk", 4), 4);
    // Without this pause clear could run before the bytes arrive, and they would turn up
    // afterwards.
    QThread::msleep(20);
    port.clear();
    EXPECT_EQ(port.readAll(), QByteArray());
}

TEST_F(QtSerialPortTest, LostPortIsReportedOnceAndTheObjectCanOpenAgain)
{
    QtSerialPort port(pty.slavePath());
    PortSpy spy(&port);
    ASSERT_TRUE(port.open());
    const QString lostPath = pty.slavePath();
    // Closing the terminal is how the test pulls out the adapter.
    pty.close();
    ASSERT_TRUE(waitFor([&] { return !spy.errors.isEmpty(); }));
    // Keeps events running after the first report, since a repeated error would need the loop to
    // be delivered.
    settle(200); // nothing more may follow
    ASSERT_EQ(spy.errors.size(), 1);
    EXPECT_EQ(spy.errors.at(0).first, SerialPort::Error::Lost);
    EXPECT_TRUE(spy.errors.at(0).second.contains(lostPath)) << spy.errors.at(0).second.toStdString();
    // The port closes itself on loss, and the reason stays readable in lastError until a later
    // open succeeds.
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.lastError(), SerialPort::Error::Lost);

    // The adapter comes back under another name: the same object serves it.
    sim::PseudoTerminal again;
    ASSERT_TRUE(again.create());
    // The new name is given while the port is closed, and the open that follows must use it.
    port.setPortName(again.slavePath());
    ASSERT_TRUE(port.open());
    EXPECT_EQ(port.lastError(), SerialPort::Error::None);
    EXPECT_EQ(port.write("\x01"_ba), 1);
    EXPECT_EQ(readMaster(again.masterFd(), 100), "\x01"_ba);
}

TEST_F(QtSerialPortTest, MissingAndBusyPortsAreNamedInTheReason)
{
    // A failed open both returns false and signals once, so a listener learns of it without
    // checking the result.
    QtSerialPort missing(u"/dev/ventrak-no-such-port"_s);
    PortSpy spy(&missing);
    EXPECT_FALSE(missing.open());
    ASSERT_EQ(spy.errors.size(), 1);
    EXPECT_EQ(missing.lastError(), SerialPort::Error::NotFound);
    EXPECT_TRUE(missing.errorString().contains(u"/dev/ventrak-no-such-port"_s));

    QtSerialPort first(pty.slavePath());
    ASSERT_TRUE(first.open());
    // The first object must stay open here, since its hold on the device is what makes the second
    // open fail.
    QtSerialPort second(pty.slavePath());
    EXPECT_FALSE(second.open());
    EXPECT_EQ(second.lastError(), SerialPort::Error::Busy);
    EXPECT_TRUE(second.errorString().contains(pty.slavePath()));
}
