/*
 * Runs a real gas link against a scripted fake controller and checks the bytes it writes, the
 * signals it emits and the shared state, logs and curves that result. A session asks for a speed
 * at 9600 baud, switches to the speed in the answer, reads the passport once and then polls
 * diagnostics, with queued commands taking turns in between. The link works in its own thread and
 * its signals are queued to the test thread, so tests wait on conditions and only then compare.
 * Scripts inject bad checksums, silence, split answers, failed opens and unplugging. Where a
 * time-out matters, a jumping clock can replace real time.
 */
#include "support/FakeGasPort.h"
#include "support/WaitFor.h"

#include "core/gas/GasLink.h"
#include "support/GasLinkDriver.h"
#include "support/JumpClock.h"
#include "core/gas/GasMemoryImages.h"
#include "core/logs/DiagnosticLogs.h"
#include "core/text/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::test;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text)); }

// A gas link on a scripted controller, with short timings.
struct Rig {
    // The logs and the clock are passed on to the link and used for its whole life. Tests
    // therefore declare them before the rig, so that they are destroyed after it.
    explicit Rig(FakeGasScript script = {}, bool extended = true, DiagnosticLogs *logs = nullptr,
                 const Clock &clock = SteadyClock::instance())
    {
        // This picks the length of the diagnostic frame: with 1 the gas log test finds 45-byte
        // frames, with 0 the split-answer test finds 34-byte ones.
        shared.gasDiagType = extended ? 1 : 0;
        shared.gasVzMs = 5;
        shared.gasTimeoutMs = 60;
        link = std::make_unique<ventrak::testing::GasLinkDriver>(
            [this, script] {
                // The port belongs to the link once returned; the rig keeps only a plain pointer
                // for inspection. The script is a copy, so changing a test's own script later has
                // no effect until setScript is called on the port.
                auto p = std::make_unique<FakeGasPort>(script);
                port.store(p.get());
                return p;
            },
            shared, logs, clock);
        // The context object makes these lambdas run in its thread rather than in the worker's.
        // The lists below thus need no lock, but they grow only while that thread handles events.
        QObject::connect(link->worker(), &GasLink::statusText, &link->context, [this](const QString &t) { statuses << t; });
        QObject::connect(link->worker(), &GasLink::speedConfirmed, &link->context, [this](int b) { bauds << b; });
        QObject::connect(link->worker(), &GasLink::passportReceived, &link->context,
                         [this](const GasPassport &p) { passports << p; });
        QObject::connect(link->worker(), &GasLink::diagnosticReceived, &link->context,
                         [this](const GasDiagFrame &f) { diags << f; });
        QObject::connect(link->worker(), &GasLink::memoryReceived, &link->context,
                         [this](const GasMemoryAnswer &a) { memories << a; });
        QObject::connect(link->worker(), &GasLink::portFailed, &link->context, [this](const QString &r) { failures << r; });
        QObject::connect(link->worker(), &GasLink::ended, &link->context, [this](const QString &r) { endings << r; });
    }
    // Members are destroyed in reverse order, so the lists declared after the link would go before
    // it. Resetting the link here ends it while everything its callbacks touch still exists.
    ~Rig() { link.reset(); }

    void start(int speedCode = 0)
    {
        GasStartConfig c;
        c.portName = u"COM7"_s;
        c.speedCode = speedCode;
        c.reopenDelayMs = 10;
        link->start(c, 0);
    }
    // Null until the link has called the port factory. writes() covers that case with an empty
    // list, so a wait may poll it straight after start().
    FakeGasPort *p() const { return port.load(); }
    QList<QByteArray> writes() const { return p() ? p()->writes() : QList<QByteArray>(); }

    SharedState shared;
    // Atomic because the factory may store it in the link's thread while the test thread reads it.
    std::atomic<FakeGasPort *> port{nullptr};
    std::unique_ptr<ventrak::testing::GasLinkDriver> link;
    QStringList statuses;
    QList<int> bauds;
    QList<GasPassport> passports;
    QList<GasDiagFrame> diags;
    QList<GasMemoryAnswer> memories;
    QStringList failures;
    QStringList endings;
};

// The code asked for, the code the controller answers with, and the baud rate that must follow
// from the answer.
struct SpeedCase {
    int requested;
    int answerCode;
    int baud;
};

class GasLinkSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(GasLinkSpeed, RequestAt9600AndSwitchToTheAnsweredSpeed)
{
    const SpeedCase c = GetParam();
    FakeGasScript script;
    script.speedAnswerCode = c.answerCode;
    Rig rig(script);
    rig.start(c.requested);
    // Two diagnostics received mean that at least three requests went out: speed, passport and
    // first diagnostic. Polling continues during the checks, so the count below is only a lower
    // bound.
    ASSERT_TRUE(waitFor([&] { return !rig.bauds.isEmpty() && rig.diags.size() >= 2; }));
    const auto writes = rig.writes();
    ASSERT_GE(writes.size(), 3);
    // Entry i of writeBauds() is the speed at which entry i of writes() was sent, which is how the
    // switch between the first and second request is seen.
    EXPECT_EQ(writes[0], *gasSpeedRequest(c.requested));
    EXPECT_EQ(rig.p()->writeBauds()[0], 9600);
    EXPECT_EQ(rig.bauds.first(), c.baud);
    // The passport goes out first, at the new speed, then the diagnostics.
    EXPECT_EQ(writes[1], hex("8210F1010185"));
    EXPECT_EQ(rig.p()->writeBauds()[1], c.baud);
    EXPECT_EQ(writes[2], hex("8210F12101A5"));
    // The waiting text names the requested speed and the closing text the answered one. For the
    // case {4, 0xF0, 9600} they read 115200 and then 9600.
    const QString waiting = u"COM7: ГБО Запит на швидкість "_s + QString::number(*gasBaudForSpeedCode(c.requested));
    const QStringList expected{QString(), waiting, u"COM7: GBO Speed "_s + QString::number(c.baud) + u" Ok!"_s};
    EXPECT_EQ(rig.statuses, expected);
    EXPECT_TRUE(rig.link->sessionRunning());
}

// The last two cases answer with another speed than the one requested, one lower and one higher.
// They fail if the link switches to its own request instead of the answer.
INSTANTIATE_TEST_SUITE_P(Codes, GasLinkSpeed,
                         ::testing::Values(SpeedCase{0, 0xF0, 9600}, SpeedCase{1, 0xF1, 19200},
                                           SpeedCase{2, 0xF2, 38400}, SpeedCase{3, 0xF3, 57600},
                                           SpeedCase{4, 0xF4, 115200}, SpeedCase{4, 0xF0, 9600},
                                           SpeedCase{0, 0xF3, 57600}));

TEST(GasLink, SpeedCodeOutsideTheTableWritesNothingAndNeverConnects)
{
    Rig rig;
    rig.start(7);
    ASSERT_TRUE(waitFor([&] { return rig.link->sessionRunning(); }));
    // Proving that nothing is written takes time: 100 ms is longer than the rig's 60 ms time-out,
    // so a write caused by a time-out would show up too.
    settle(100);
    EXPECT_TRUE(rig.writes().isEmpty());
    EXPECT_TRUE(rig.bauds.isEmpty());
    EXPECT_EQ(rig.statuses, QStringList{QString()});
}

TEST(GasLink, UnknownAnswerCodeLeavesTheSpeedUnconfirmed)
{
    FakeGasScript script;
    script.speedAnswerCode = 0x07;
    Rig rig(script);
    rig.start(0);
    // A second write shows that an answer with a good checksum but an unknown code still lets
    // polling go on. It stays at 9600 because no new speed was agreed.
    ASSERT_TRUE(waitFor([&] { return rig.writes().size() >= 2; }));
    EXPECT_TRUE(rig.bauds.isEmpty());
    EXPECT_EQ(rig.p()->writeBauds()[1], 9600);
}

TEST(GasLink, BadChecksumOnTheSpeedAnswerKeepsThePollIdle)
{
    QTemporaryDir dir;
    DiagnosticLogs logs(dir.path());
    ASSERT_TRUE(logs.setGasTechLog(true));
    FakeGasScript script;
    script.corruptSpeedAnswer = true;
    Rig rig(script, true, &logs);
    rig.start(2);
    ASSERT_TRUE(waitFor([&] { return rig.link->sessionRunning(); }));
    // This covers two time-outs of 60 ms, so the single write also shows that the speed request is
    // not repeated when its time runs out.
    settle(150);
    EXPECT_EQ(rig.writes().size(), 1);
    EXPECT_TRUE(rig.bauds.isEmpty());
    // Closing the logs first makes sure that the file read below is complete.
    logs.closeAll();
    QFile f(QDir(dir.path()).filePath(u"LOG_GAZ.TXT"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains(" < #82#F1#10#11#F2#"));
    // The frame is logged twice, once as received and once behind the checksum message. The file
    // is in code page 1251, so the Ukrainian text must be encoded before the search.
    EXPECT_TRUE(text.contains(encodeCp1251(u" Невірна контрольна сума!!! #82#F1#10#11#F2#"_s)));
}

TEST(GasLink, BadChecksumAfterTheSpeedReleasesTheNextTurn)
{
    FakeGasScript script;
    script.corruptAnswers = 1; // the first answer after the speed: the passport's
    Rig rig(script);
    rig.start(0);
    ASSERT_TRUE(waitFor([&] { return rig.diags.size() >= 2; }));
    EXPECT_TRUE(rig.passports.isEmpty());
    EXPECT_EQ(rig.p()->opens(), 1); // released by the answer, not by a time-out
}

TEST(GasLink, SplitAnswersAreProcessedOnce)
{
    FakeGasScript script;
    script.splitAnswers = true;
    Rig rig(script, false);
    rig.start(0);
    ASSERT_TRUE(waitFor([&] { return rig.diags.size() >= 3; }));
    // Exactly one passport shows that the pieces are joined before decoding and that the joined
    // answer is not handled again when more bytes arrive.
    ASSERT_EQ(rig.passports.size(), 1);
    EXPECT_EQ(rig.passports.first().statusText(), u" Блок керування ГБО: \"GBO-4\" Версія ПЗ: 2.7"_s);
    EXPECT_EQ(rig.shared.gasPressureAxisStart.load(), 155);
    for (const GasDiagFrame &d : rig.diags)
        EXPECT_EQ(d.frame.size(), 34);
}

TEST(GasLink, TimeOutReopensThePortAndGoesOnWithTheNextTurn)
{
    FakeGasScript script;
    script.silentAnswers = 1; // the passport read is never answered
    JumpClock clock;
    Rig rig(script, true, nullptr, clock);
    // Set before start(), so no read begins with the short default. A slow machine cannot cause a
    // time-out by itself within a minute.
    rig.shared.gasTimeoutMs = 60000; // only the jump runs the read out
    rig.start(0);
    ASSERT_TRUE(waitFor([&] { return rig.writes().size() >= 2; }));
    EXPECT_EQ(rig.p()->opens(), 1);
    clock.jump(60001);
    // The jump takes no real time, so the worker is prompted to look at the clock now.
    rig.link->worker()->poke();
    ASSERT_TRUE(waitFor([&] { return rig.diags.size() >= 1; }));
    EXPECT_EQ(rig.p()->opens(), 2);
    EXPECT_GE(rig.p()->closes(), 1);
    const auto writes = rig.writes();
    EXPECT_EQ(writes[1], hex("8210F1010185"));
    EXPECT_EQ(writes[2], hex("8210F12101A5")); // not repeated: the next turn is diagnostic
    EXPECT_TRUE(rig.passports.isEmpty());
}

TEST(GasLink, QueuedCommandCarriesTheValuesTakenWhenQueued)
{
    Rig rig;
    rig.start(0);
    ASSERT_TRUE(waitFor([&] { return rig.diags.size() >= 1; }));
    GasCommand c;
    c.command = gascmd::PressureMap;
    c.write = true;
    c.mapValues = QVector<double>(32, 1.0);
    c.mapValues[5] = 1.25;
    // Naming a point limits the write to that point: the request below carries two bytes for
    // address 3C, not all 32 values.
    c.mapPoint = 5;
    rig.link->queueCommand(c);
    c.mapValues[5] = 0.0; // a later change in the window does not reach the request
    // The 7 in 87 counts the bytes after the three-byte header: 31 01 00 3C 02 00 05. In the same
    // way 82 in the short requests announces two.
    ASSERT_TRUE(waitFor([&] { return rig.writes().contains(gasline::withChecksum(hex("8710F13101003C020005"))); }));
    ASSERT_TRUE(waitFor([&] { return !rig.memories.isEmpty(); }));
    EXPECT_EQ(rig.p()->memory(0x3C, 2), hex("0005"));
}

class GasLinkWriteCheck : public ::testing::TestWithParam<bool> {};

TEST_P(GasLinkWriteCheck, MapWriteUpdatesTheWorkingCurveOnlyWhenTheAnswerMatches)
{
    const bool controllerChangesData = GetParam();
    FakeGasScript script;
    script.changeWrittenBlock = controllerChangesData;
    Rig rig(script);
    GasMemoryImages images(rig.shared);
    // The images live in the test thread, so answers reach them as queued calls, in the order the
    // worker sent them.
    QObject::connect(rig.link->worker(), &GasLink::memoryReceived, &images, &GasMemoryImages::applyMemoryAnswer);
    // Wait on the images' own answers: the rig's counter is a separate queued call and
    // can run before the images have taken the same answer.
    int mapAnswers = 0;
    QObject::connect(&images, &GasMemoryImages::mapAnswered, &images, [&] { ++mapAnswers; });
    // Chosen before the session starts, so that it is in place when the first map answer arrives.
    images.openMap = GasMap::pressureMap;
    rig.start(0);
    ASSERT_TRUE(waitFor([&] { return rig.diags.size() >= 1; }));

    GasMemoryImages::MapCurves edited = images.curves(GasMap::pressureMap);
    edited.working = QVector<double>(32, 1.5);
    images.setCurves(GasMap::pressureMap, edited);
    GasCommand c;
    c.command = gascmd::PressureMap;
    c.write = true;
    c.mapValues = edited.working;
    rig.link->queueCommand(c);
    ASSERT_TRUE(waitFor([&] { return mapAnswers >= 1; }));
    const auto &curves = images.curves(GasMap::pressureMap);
    // The answer to a write goes into the controller curve alone; the reference keeps its zeros.
    EXPECT_EQ(curves.reference, QVector<double>(32, 0.0));
    EXPECT_EQ(curves.working, QVector<double>(32, 1.5)); // as edited, either way
    if (controllerChangesData) {
        EXPECT_NE(curves.controller, edited.working);
        // The script alters only part of the block: the curve as a whole differs from the edit,
        // yet point 1 still holds the written 1.5.
        EXPECT_DOUBLE_EQ(curves.controller.at(1), 1.5);
    } else {
        EXPECT_EQ(curves.controller, edited.working);
    }
    // A read replaces all three unless a comparison file was loaded.
    images.mapCompareLoaded = true;
    c.write = false;
    // Taken before the read is queued, so the wait below cannot be satisfied by the answer to the
    // earlier write.
    const int before = mapAnswers;
    rig.link->queueCommand(c);
    ASSERT_TRUE(waitFor([&] { return mapAnswers > before; }));
    EXPECT_EQ(images.curves(GasMap::pressureMap).reference, QVector<double>(32, 0.0));
    EXPECT_EQ(images.curves(GasMap::pressureMap).working, images.curves(GasMap::pressureMap).controller);
}

INSTANTIATE_TEST_SUITE_P(Answers, GasLinkWriteCheck, ::testing::Values(false, true));

TEST(GasLink, StopClosesThePortAndALaterStartNegotiatesAgain)
{
    Rig rig;
    rig.start(3);
    ASSERT_TRUE(waitFor([&] { return !rig.bauds.isEmpty(); }));
    rig.link->stop();
    // The session counts as stopped as soon as stop() returns, while the port closes a little
    // later in the worker. That is why the port is waited for and this is not.
    EXPECT_FALSE(rig.link->sessionRunning());
    ASSERT_TRUE(waitFor([&] { return !rig.p()->isOpen(); }));
    // Counted only after the port has closed, so it is also the index of the first write of the
    // next session.
    const int written = rig.writes().size();
    settle(50);
    EXPECT_EQ(rig.writes().size(), written);
    rig.bauds.clear();
    rig.start(3);
    ASSERT_TRUE(waitFor([&] { return !rig.bauds.isEmpty(); }));
    const auto writes = rig.writes();
    EXPECT_EQ(writes[written], *gasSpeedRequest(3));
    // The first session had moved to 57600; a new one must begin at 9600 again.
    EXPECT_EQ(rig.p()->writeBauds()[written], 9600);
}

TEST(GasLink, RestartAfterAStopWithARequestInFlightNegotiatesCleanly)
{
    FakeGasScript script;
    JumpClock clock;
    Rig rig(script, true, nullptr, clock);
    rig.shared.gasTimeoutMs = 60000; // only the jump below runs it out
    rig.start(2);
    ASSERT_TRUE(waitFor([&] { return !rig.bauds.isEmpty(); }));
    script.silentAnswers = 1000; // everything after the speed goes unanswered
    rig.p()->setScript(script);
    // Counted after the script was swapped, so the next write beyond it gets no answer and is
    // still pending at the stop.
    const int before = rig.writes().size();
    ASSERT_TRUE(waitFor([&] { return rig.writes().size() > before; }));
    rig.link->stop(); // a request is waiting for its answer
    ASSERT_TRUE(waitFor([&] { return !rig.p()->isOpen(); }));
    clock.jump(120000); // well past the time-out of that request
    script.silentAnswers = 0;
    rig.p()->setScript(script);
    rig.bauds.clear();
    const int opens = rig.p()->opens();
    rig.start(2);
    ASSERT_TRUE(waitFor([&] { return !rig.bauds.isEmpty() && rig.passports.size() == 1; }));
    EXPECT_EQ(rig.bauds.first(), 38400);
    // A deadline left over from the stopped session would have passed long ago after the jump and
    // would open the port once more than this.
    EXPECT_EQ(rig.p()->opens(), opens + 1); // no reopening by a stale time-out
}

TEST(GasLink, StopTextComesAfterEveryTextSentBeforeIt)
{
    Rig rig;
    rig.start(2);
    // The speed is confirmed in the worker while its texts wait, unread, for
    // this thread; then "Стоп".
    ASSERT_TRUE(waitHoldingEvents([&] { return rig.writes().size() >= 2; }));
    // A stop text placed directly in the list would overtake the queued ones; it has to go through
    // the same queue to end up last.
    rig.link->stop();
    ASSERT_TRUE(waitFor([&] { return !rig.p()->isOpen(); }));
    settle(30);
    ASSERT_FALSE(rig.statuses.isEmpty());
    EXPECT_TRUE(rig.statuses.contains(u"COM7: GBO Speed 38400 Ok!"_s));
    EXPECT_EQ(rig.statuses.last(), u"COM7: ГБО розрив з`єднання"_s);
}

TEST(GasLink, PortThatCannotBeOpenedEndsTheStart)
{
    FakeGasScript script;
    script.failOpen = true;
    Rig rig(script);
    rig.start(0);
    ASSERT_TRUE(waitFor([&] { return !rig.endings.isEmpty(); }));
    // Leaves time for a second ending to arrive, since the whole list is compared.
    settle(30);
    EXPECT_EQ(rig.endings, QStringList{u"no such port"_s});
    EXPECT_EQ(rig.statuses.last(), u"no such port"_s);
    EXPECT_FALSE(rig.link->sessionRunning());
    EXPECT_TRUE(rig.writes().isEmpty());
}

// Runs fn on the fake port in the link's thread.
template <typename Fn>
void onPort(Rig &rig, Fn fn)
{
    FakeGasPort *port = rig.p();
    // The call returns before fn has run, so callers must wait for its effect. fn is copied and
    // must not refer to locals that may be gone by then.
    QMetaObject::invokeMethod(port, [port, fn] { fn(*port); }, Qt::QueuedConnection);
}

TEST(GasLinkUnplug, ConnectedLinkReopensThePortOnceItIsBack)
{
    QTemporaryDir dir;
    DiagnosticLogs logs(dir.path());
    logs.setGasLog(true);
    Rig rig({}, true, &logs);
    rig.start(2);
    ASSERT_TRUE(waitFor([&] { return rig.diags.size() >= 3; }));
    onPort(rig, [](FakeGasPort &p) { p.pullOut(); });
    ASSERT_TRUE(waitFor([&] { return rig.statuses.contains(u"COM7: пристрій від'єднано"_s); }));
    // The recovery tries the port at each time-out and says once that it is missing.
    ASSERT_TRUE(waitFor([&] { return rig.p()->opens() >= 4; }));
    // Four opens are the first one plus at least three recovery attempts, yet only one failure is
    // reported.
    EXPECT_EQ(rig.failures, QStringList{u"no such port"_s});
    EXPECT_TRUE(rig.link->sessionRunning());
    const qsizetype before = rig.diags.size();

    onPort(rig, [](FakeGasPort &p) { p.plugIn(); });
    ASSERT_TRUE(waitFor([&] { return rig.diags.size() >= before + 3; }));
    EXPECT_TRUE(rig.statuses.contains(u"COM7: ГБО з`єднання відновлено"_s));
    EXPECT_TRUE(rig.endings.isEmpty());
    // Polling goes on at the speed agreed, without a new negotiation.
    EXPECT_EQ(rig.p()->writeBauds().last(), 38400);
    // This is the request for speed code 2, its last byte being the low byte of the sum
    // 82+10+F1+11+02 = 196 hex. One occurrence in the whole history means that recovery did not
    // negotiate.
    EXPECT_EQ(rig.writes().count(hex("8210F1110296")), 1);
    rig.link->stop();
    // Waits for the log file to be closed before the temporary directory is removed.
    ASSERT_TRUE(waitFor([&] { return logs.gasLogPath().isEmpty(); }));
}

TEST(GasLinkUnplug, NegotiatingLinkEndsAndStartsAgainWhenThePortIsBack)
{
    FakeGasScript script;
    script.corruptSpeedAnswer = true; // the speed is never confirmed
    Rig rig(script);
    rig.start(0);
    ASSERT_TRUE(waitFor([&] { return !rig.writes().isEmpty(); }));
    // Gives the spoiled answer time to arrive, yet stays below the 60 ms time-out, so the link is
    // unplugged while still negotiating.
    settle(20);
    onPort(rig, [](FakeGasPort &p) { p.pullOut(); });
    ASSERT_TRUE(waitFor([&] { return !rig.endings.isEmpty(); }));
    // Unlike a link that has agreed its speed, this one gives up: one ending with the unplug text,
    // and the session is over.
    EXPECT_EQ(rig.endings, QStringList{u"COM7: пристрій від'єднано"_s});
    EXPECT_FALSE(rig.link->sessionRunning());
    EXPECT_FALSE(rig.p()->isOpen());
    // Nothing follows by itself: no reopening of a port that is gone.
    const int opens = rig.p()->opens();
    // Longer than three time-outs and many reopen delays, so any automatic retry would have raised
    // the count.
    settle(200);
    EXPECT_EQ(rig.p()->opens(), opens);

    // Both changes travel in one queued call, so the port does not come back with the old script
    // still active.
    onPort(rig, [](FakeGasPort &p) {
        p.plugIn();
        FakeGasScript healthy;
        p.setScript(healthy);
    });
    rig.start(0);
    ASSERT_TRUE(waitFor([&] { return rig.diags.size() >= 2; }));
    EXPECT_TRUE(rig.link->sessionRunning());
}

TEST(GasLink, GasOnlyLogAndLastFrameForTheCombinedLog)
{
    QTemporaryDir dir;
    DiagnosticLogs logs(dir.path());
    logs.setGasLog(true);
    Rig rig({}, true, &logs);
    rig.start(0);
    ASSERT_TRUE(waitFor([&] { return rig.diags.size() >= 3; }));
    EXPECT_TRUE(logs.gasDiag().sessionRunning());
    // Kept now because the logs forget the path when the session stops.
    const QString path = logs.gasLogPath();
    ASSERT_TRUE(path.endsWith(u".log9"_s)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u"gbo_"_s));
    rig.link->stop();
    // An empty path tells that the file has been closed and can be read in full.
    ASSERT_TRUE(waitFor([&] { return logs.gasLogPath().isEmpty(); }));
    EXPECT_FALSE(logs.gasDiag().sessionRunning());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // A record is 47 bytes: the 45-byte frame, a marker at offset 45 and FF at offset 46. Three
    // frames received therefore mean at least 141 bytes, and a remainder would mean a record cut
    // short.
    ASSERT_GE(all.size(), 47 * 3);
    EXPECT_EQ(all.size() % 47, 0);
    // The combined log carries the last frame received. The port may have answered once
    // more after the stop, so the reference is the last record written, not its last answer.
    EXPECT_EQ(logs.gasDiag().frame(), all.right(47).left(45));
    EXPECT_EQ(static_cast<std::uint8_t>(all.at(46)), 0xFF);
    EXPECT_EQ(static_cast<std::uint8_t>(all.at(45)), 0); // never started engine: marker 0
    EXPECT_EQ(all.left(45), rig.diags.first().frame);
}

} // namespace
