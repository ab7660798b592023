// The engine link's waits, identification reads, Start's flags and the
// order of its status texts.
#include "core/engine/KLine.h"
#include "support/LinkHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <climits>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;

namespace {

using State = EngineLink::State;

const QString kPassport = u"21124-1411020-60\rMIKAS 11.3 J7EQ\rV3.12\rC7Q11\r2010.02.22\rSN0113042"_s;

TEST(EngineLinkWaits, HugeVzAndTimeOutStillEndAtAStop)
{
    LinkHarness h;
    h.shared.vzMs = INT_MAX;
    h.shared.timeoutMs = INT_MAX;
    h.start();
    // Connected: the link now waits VZ before the identification.
    ASSERT_TRUE(waitFor([&] { return h.rec.hasStatus(u"COM9 Успішне з`єднання. 10400"_s); }));
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }, 30000));
    EXPECT_EQ(h.rec.panel(0).last(), u"З`єднання розірвано."_s);
    EXPECT_EQ(h.line.writes().last(), kline::stopCommunication());

    // The speed switch's answer never comes: the read waits no longer than
    // the bounded time-out, and a stop ends it at once.
    h.shared.vzMs = 5;
    h.settings.speedCode = 2;
    h.ecu.setOverride([](const QByteArray &req) {
        return req == kline::speedSwitch57600() ? QByteArray("\x00", 1) : QByteArray();
    });
    h.ecu.silent = false;
    h.startAgain();
    ASSERT_TRUE(waitFor([&] { return h.line.count(kline::speedSwitch57600()) == 1; }));
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }, 30000));
}

TEST(EngineLinkWaits, ExitEndsAWaitOfHugeVz)
{
    LinkHarness h;
    h.shared.vzMs = INT_MAX;
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.rec.hasStatus(u"COM9 Успішне з`єднання. 10400"_s); }));
    h.thread.reset(); // returns once the worker has ended
    SUCCEED();
}

TEST(EngineLinkIdentification, SplitAnswersAtASmallVzReadTheRightPassport)
{
    LinkHarness h;
    h.shared.vzMs = 2;
    h.ecu.splitInto = 3;
    h.ecu.pieceDelayMs = 15; // every answer takes longer than VZ
    h.timings.attemptReadMs = 100; // StartCommunication's answer too: the fixed wait must cover it
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Polling; }, 10000));
    EXPECT_EQ(h.link()->passport(), kPassport);
    EXPECT_EQ(h.rec.panel(1).last(), u"MIKAS 11.3 J7E - V3.12"_s);
}

TEST(EngineLinkIdentification, NoiseAroundTheAnswersIsNotPartOfTheTexts)
{
    LinkHarness h;
    h.shared.vzMs = 1;
    h.ecu.wire = [](const QByteArray &request, const QByteArray &echoAndAnswer) {
        if (static_cast<unsigned char>(request.at(3)) != 0x1A)
            return echoAndAnswer;
        // The tail of something earlier, then the echo and the answer, then junk.
        return QByteArray::fromHex("2D3F") + echoAndAnswer + QByteArray::fromHex("414243");
    };
    h.start();
    ASSERT_TRUE(h.waitPolling());
    EXPECT_EQ(h.link()->passport(), kPassport);
}

TEST(EngineLinkStart, StopRequestLeftByALostPortDoesNotEndTheNextConnection)
{
    LinkHarness h;
    h.shared.timeoutMs = 5000;
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 2; }));
    h.ecu.silent = true; // the next request waits for its answer
    const int sent = int(h.line.writes().size());
    ASSERT_TRUE(waitFor([&] { return h.line.writes().size() > sent; }));
    h.requestStop(); // to be carried out once the answer is in
    ASSERT_TRUE(waitFor([&] { return h.rec.hasStatus(u"COM9: Розрив з`єднання."_s); }));
    FakeEcuPort *port = h.port.load();
    QMetaObject::invokeMethod(port, [port] { port->pullOut(); }, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }));

    // "Старт" again: a new connection that polls, not one that stops at once.
    h.ecu.silent = false;
    const int stops = h.line.count(kline::stopCommunication());
    const int before = h.diagCount();
    h.startAgain();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= before + 3; }));
    EXPECT_EQ(h.state(), State::Polling);
    EXPECT_EQ(h.line.count(kline::stopCommunication()), stops);
}

TEST(EngineLinkStatus, StopTextComesAfterTheTextsSentBeforeIt)
{
    // The window's thread takes the link's texts queued, in the order they
    // were sent: a text sent before "Стоп" must not land after its text.
    LinkHarness h;
    h.ecu.adapterPresent = false;
    h.make();
    QObject window;
    QStringList shown;
    QObject::connect(h.link(), &EngineLink::statusText, &window, [&](int panel, const QString &t) {
        if (panel == 0)
            shown << t;
    });
    h.startAgain();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle && h.rec.with([&] { return h.rec.messages.size() == 1; }); }));
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return shown.contains(u"COM9: Розрив з`єднання."_s); }));
    QCoreApplication::processEvents();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), u"COM9: Розрив з`єднання."_s) << shown.join(u" | "_s).toStdString();
    EXPECT_EQ(shown.first(), u"COM9: З`єднання з ЕБК. [1]"_s);
}

} // namespace
