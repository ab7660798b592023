#include "support/SimTestUtil.h"
#include "support/WaitFor.h"

#include "sim/SimBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::sim;
using namespace ventrak::sim::test;
using namespace ventrak::testing;

namespace {

// Reads on the calling thread until `count` bytes have come.
QByteArray readBytes(SerialPort &port, qsizetype count, int ms = 2000)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < count && t.elapsed() < scaledMs(ms)) {
        port.waitForReadyRead(20);
        got += port.readAll();
    }
    return got;
}

} // namespace

TEST(InProcessPortTest, ALinkWorkerThreadTalksToTheEcuThreadWithLineTiming)
{
    auto bench = SimBench::create();
    std::unique_ptr<SerialPort> port = bench->enginePort(EcuModel::M113);
    SerialPort *p = port.get();

    // The link worker owns the port: everything happens on its thread.
    QThread worker;
    worker.start();
    QObject context;
    context.moveToThread(&worker);
    p->moveToThread(&worker);
    auto onWorker = [&](auto f) { QMetaObject::invokeMethod(&context, f, Qt::BlockingQueuedConnection); };

    QMutex mutex;
    QByteArray got;
    int events = 0;
    QObject::connect(p, &SerialPort::readyRead, p, [&] {
        QMutexLocker lock(&mutex);
        got += p->readAll();
        ++events;
    });
    auto received = [&] {
        QMutexLocker lock(&mutex);
        return got;
    };

    QElapsedTimer clock;
    onWorker([&] {
        p->setBaudRate(10400);
        ASSERT_TRUE(p->open());
        clock.start();
        p->write(hex("81 10 F1 81 03"));
    });
    ASSERT_TRUE(waitFor([&] { return received().size() >= 12; }));
    // 12 bytes at 10400 baud plus the ECU's pause cannot come sooner.
    EXPECT_GE(clock.elapsed(), 20);
    EXPECT_EQ(show(received()), "81 10 F1 81 03 83 F1 10 C1 EF 8F C3");
    // Bytes come as they travel, not in one lump; a sanitizer's slowed build
    // can read them too late to see the pieces.
    if (scaledMs(1) == 1) {
        EXPECT_GT(events, 1);
    }

    onWorker([&] {
        got.clear();
        p->write(hex("83 10 F1 10 81 39 4E"));
    });
    ASSERT_TRUE(waitFor([&] { return received().size() >= 13; }));
    onWorker([&] {
        p->setBaudRate(57600);
        QMutexLocker lock(&mutex);
        got.clear();
        p->write(hex("82 10 F1 21 E1 85"));
    });
    ASSERT_TRUE(waitFor([&] { return received().size() >= 129; }));
    const QByteArray frame = received();
    EXPECT_EQ(frame.size(), 129);
    EXPECT_TRUE(checksumOk(frame.mid(6)));

    onWorker([&] { port.reset(); });
    worker.quit();
    worker.wait();
}

TEST(InProcessPortTest, LostPortIsReportedOnceAndCannotBeOpenedAgain)
{
    auto bench = SimBench::create();
    SimFaults faults;
    faults.loseAfterMs = 150;
    auto port = bench->enginePort(EcuModel::M103, faults, u"COM7"_s);
    QList<std::pair<SerialPort::Error, QString>> errors;
    QObject::connect(port.get(), &SerialPort::errorOccurred, port.get(),
                     [&](SerialPort::Error e, const QString &t) { errors.append({e, t}); });
    ASSERT_TRUE(port->open());
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    settle(200);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).first, SerialPort::Error::Lost);
    EXPECT_TRUE(errors.at(0).second.contains(u"COM7"_s));
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(port->open());
    EXPECT_EQ(port->lastError(), SerialPort::Error::NotFound);
}

TEST(InProcessPortTest, DemoPortsShareOneCar)
{
    auto engine = makeDemoEnginePort(3);
    auto gas = makeDemoGasPort();
    ASSERT_TRUE(engine->open());
    ASSERT_TRUE(gas->open());
    engine->setBaudRate(10400);
    engine->write(hex("81 10 F1 81 03"));
    const QByteArray started = readBytes(*engine, 12);
    ASSERT_EQ(started.size(), 12);
    EXPECT_EQ(quint8(started.at(8)), 0xC1);
    gas->setBaudRate(9600);
    gas->write(hex("82 10 F1 11 00 94"));
    const QByteArray speed = readBytes(*gas, 6);
    ASSERT_EQ(speed.size(), 6);
    EXPECT_EQ(quint8(speed.at(4)), 0xF0);

    engine->write(hex("82 10 F1 1A 92 2F"));
    EXPECT_TRUE(readBytes(*engine, 27).contains("11.4"));
    engine->write(hex("82 10 F1 21 E1 85"));
    gas->write(hex("82 10 F1 21 02 A6"));
    const QByteArray e = readBytes(*engine, 129);
    const QByteArray g = readBytes(*gas, 34);
    ASSERT_EQ(e.size(), 129);
    ASSERT_EQ(g.size(), 34);
    // Both devices read the same engine: the speeds agree.
    EXPECT_NEAR(wordAt(e, 13), wordAt(g, 14), 150);
}

// An adapter's latency timer: what arrived is handed over on its ticks, so a
// 129-byte frame at 57600 baud (about 22 ms on the line, a byte every 0.17 ms)
// comes in a few batches, not a wake-up per millisecond. A slow reader can
// only merge batches, never split them.
TEST(InProcessPortTest, ALatencyTimerHandsBytesOverOnItsTicks)
{
    SimBench::Options options;
    options.latencyTimerMs = 20;
    auto bench = SimBench::create(options);
    std::unique_ptr<SerialPort> port = bench->enginePort(EcuModel::M113);
    port->setBaudRate(10400);
    ASSERT_TRUE(port->open());
    port->write(hex("81 10 F1 81 03"));
    ASSERT_EQ(readBytes(*port, 12).size(), 12);
    port->write(hex("83 10 F1 10 81 39 4E"));
    ASSERT_EQ(readBytes(*port, 13).size(), 13);
    port->setBaudRate(57600);
    port->write(hex("82 10 F1 21 E1 85"));

    QByteArray frame;
    int batches = 0;
    QElapsedTimer t;
    t.start();
    while (frame.size() < 129 && t.elapsed() < scaledMs(3000)) {
        if (port->waitForReadyRead(5)) {
            frame += port->readAll();
            ++batches;
        }
    }
    ASSERT_EQ(frame.size(), 129);
    EXPECT_TRUE(checksumOk(frame.mid(6)));
    EXPECT_LE(batches, 5);
}
