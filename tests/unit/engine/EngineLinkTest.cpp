/*
 * Runs an engine link in its own thread against a fake adapter and ECU, and checks what goes out
 * on the line and what the link reports. LinkHarness joins the parts: ecu sets how the other side
 * behaves, shared and queue carry settings and window requests, line records the traffic with its
 * times, and rec collects the reports. The tests wait for conditions instead of fixed times and
 * copy lists out before examining them, because the link may go on working meanwhile. A request
 * queued while the link is polling is followed by poke() to wake it.
 */
#include "core/engine/KLine.h"
#include "core/tables/DecodeCodes.h"
#include "core/tables/TextHelpers.h"
#include "core/text/TextCodec.h"
#include "support/JumpClock.h"
#include "support/LinkHarness.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;

namespace {

using State = EngineLink::State;

// The service id is the fourth byte of a request, after format, target and source. Shorter writes
// are skipped because at(3) needs four bytes, and the cast keeps ids from 0x80 up from comparing
// as negative numbers where char is signed.
int countService(const QList<QByteArray> &writes, unsigned char sid)
{
    int n = 0;
    for (const auto &w : writes)
        if (w.size() > 3 && static_cast<unsigned char>(w.at(3)) == sid)
            ++n;
    return n;
}

TEST(EngineLink, ConnectsIdentifiesAndPollsExtendedDiagnostics)
{
    LinkHarness h;
    h.start();
    ASSERT_TRUE(h.waitPolling());
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 5; }));

    const QList<QByteArray> w = h.line.writes();
    ASSERT_GE(w.size(), 8);
    EXPECT_EQ(w[0], kline::startCommunication());
    const QList<QByteArray> idents{kline::readIdentification(0x91), kline::readIdentification(0x92),
                                   kline::readIdentification(0x94), kline::readIdentification(0x95),
                                   kline::readIdentification(0x99), kline::readIdentification(0x9A)};
    EXPECT_EQ(w.mid(1, 6), idents);
    for (int i = 7; i < w.size(); ++i)
        EXPECT_EQ(w[i], kline::extendedDiagnostics()) << i; // no window open: only diagnostics

    EXPECT_EQ(h.rec.panel(0).first(), u"COM9: З`єднання з ЕБК. [1]"_s);
    EXPECT_TRUE(h.rec.hasStatus(u"COM9 Успішне з`єднання. 10400"_s));
    // Panel 1 takes the 0x92 text without its last character, then the 0x94 text.
    EXPECT_EQ(h.rec.panel(1).last(), u"MIKAS 11.3 J7E - V3.12"_s);
    // The passport has one line for each of the six identification answers, joined with \r, and
    // keeps the whole 0x92 text: J7EQ here, J7E on the panel.
    EXPECT_EQ(h.link()->passport(), u"21124-1411020-60\rMIKAS 11.3 J7EQ\rV3.12\rC7Q11\r2010.02.22\rSN0113042"_s);
    EXPECT_EQ(h.rec.with([&] { return h.rec.phases.first(); }),
              EngineLink::Phase::Connecting);
    EXPECT_EQ(h.logs.marker().value(), LogMarker::EngineStart);
    EXPECT_EQ(h.rec.model114, 0);

    // Each extended request goes out at least vzMs after the previous answer.
    std::lock_guard lock(h.line.mutex);
    // Write 0 is the start, 1 to 6 are the identification and 7 is the first diagnostics request,
    // so 8 is the first one with a diagnostics answer before it. The time between two writes also
    // contains that answer, which makes vzMs a lower bound.
    for (int i = 8; i < h.line.written.size(); ++i)
        EXPECT_GE(h.line.writtenAtMs[i] - h.line.writtenAtMs[i - 1], h.shared.vzMs.load()) << i;
}

TEST(EngineLink, DecodesDiagnosticsIntoValues)
{
    LinkHarness h;
    h.shared.drawCharts = true;
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 1; }));
    const EngineDiagBatch b = h.rec.with([&] { return h.rec.diag.first(); });
    // The second argument is the number of the answer, from 0. The fake ECU's answers hold the
    // same data, so the expected values are worked out from the bytes the link received.
    const QByteArray data = extendedData(116, 0);
    const int n = static_cast<unsigned char>(data[0]) * 256 + static_cast<unsigned char>(data[1]);
    ASSERT_EQ(b.liveValues.size(), sampleLiveRows().size());
    EXPECT_EQ(b.liveValues[0], QString::number(n));
    EXPECT_TRUE(b.liveValues[6].isNull()); // a separator row keeps its cell
    ASSERT_TRUE(b.charts);
    EXPECT_EQ(b.charts->rpm, n);
    ASSERT_TRUE(b.klav);
    EXPECT_TRUE(b.klavText.startsWith(u"KLZ="_s));
    // The shared value is the newest answer's: more answers may have come
    // since the first, so it must match the batch of one of them.
    EXPECT_TRUE(waitFor([&] {
        // Both sides are read anew at each try, so a value published a moment before its batch is
        // recorded is still matched later. The doubles are compared exactly, with no tolerance.
        const double shared = h.shared.ecuKlav.load();
        return h.rec.with([&] {
            return std::any_of(h.rec.diag.begin(), h.rec.diag.end(),
                               [&](const EngineDiagBatch &d) { return d.klav && *d.klav == shared; });
        });
    })) << h.shared.ecuKlav.load();
    EXPECT_TRUE(b.alam1Text.startsWith(u"U lambda = "_s));
    // Extended data begins at position 13, so position 35 is data[22]; ХХ is its bit 1.
    const bool xx = (static_cast<unsigned char>(data[35 - 13]) >> 1) & 1;
    EXPECT_EQ(b.indicators[std::size_t(Indicator::Xx)], xx);
    EXPECT_EQ(b.liveValues[4], xx ? u"Так"_s : u""_s);
}

// How a connection that cannot succeed must end: the last line of panel 0 begins with status, end
// is the last phase, and startWrites and stopWrites count the requests sent on the way.
struct FailureCase {
    const char *name;
    bool adapter, ecu, openFails;
    const char16_t *status;
    EngineLink::Phase end;
    int startWrites, stopWrites;
    bool message;
};

class ConnectionFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConnectionFailures, EndAsTheTablesSay)
{
    const auto &c = GetParam();
    LinkHarness h;
    h.ecu.adapterPresent = c.adapter;
    h.ecu.ecuAnswers = c.ecu;
    h.ecu.openFails = c.openFails;
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.rec.with([&] { return h.rec.states.contains(State::Idle); }); }, 10000));
    const QString last = h.rec.panel(0).last();
    EXPECT_TRUE(last.startsWith(QString::fromUtf16(c.status))) << last.toStdString();
    EXPECT_EQ(h.rec.with([&] { return h.rec.phases.last(); }), c.end);
    EXPECT_EQ(h.line.count(kline::startCommunication()), c.startWrites);
    EXPECT_EQ(h.line.count(kline::stopCommunication()), c.stopWrites);
    EXPECT_EQ(h.rec.with([&] { return !h.rec.messages.isEmpty(); }), c.message);
    if (c.message) {
        EXPECT_EQ(h.rec.with([&] { return h.rec.messages.last(); }), last);
    }
    EXPECT_EQ(h.line.opens, h.line.closes); // the port is left closed
}

// With no adapter the first attempt settles it: one start goes out and no stop. A silent ECU gets
// nine starts and as many stops, and the end comes without a message. A port that does not open
// gets neither request.
INSTANTIATE_TEST_SUITE_P(
    Ends, ConnectionFailures,
    ::testing::Values(FailureCase{"noAdapter", false, false, false, u"COM9: Не виявлено K-Line адаптер!",
                                  EngineLink::Phase::NoAdapter, 1, 0, true},
                      FailureCase{"ecuSilent", true, false, false, u"COM9Кількість спроб з`єднання вичерпано!",
                                  EngineLink::Phase::AttemptsExhausted, 9, 9, false},
                      FailureCase{"portBusy", true, true, true, u"COM9: Не вдалося відкрити порт.",
                                  EngineLink::Phase::StartRefused, 0, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EngineLink, StopDuringTheAttemptsEndsThemAfterTheCurrentOne)
{
    LinkHarness h;
    h.ecu.ecuAnswers = false;
    h.timings.attemptReadMs = 40;
    h.start();
    // Two starts on the line show that the stop below falls among the attempts, not before them.
    ASSERT_TRUE(waitFor([&] { return h.line.count(kline::startCommunication()) >= 2; }));
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle && !h.rec.panel(0).isEmpty()
                                       && h.rec.panel(0).last() == u"COM9З`єднання зупинено користувачем!"_s; }));
    // A third attempt may have begun when the stop arrives, and it is allowed to finish; without
    // the stop there would be nine.
    EXPECT_LE(h.line.count(kline::startCommunication()), 3);
    EXPECT_TRUE(h.rec.hasStatus(u"COM9: Розрив з`єднання."_s));
    EXPECT_EQ(h.rec.with([&] { return h.rec.phases.last(); }),
              EngineLink::Phase::EndedByUser);

    // "Старт" again connects normally.
    h.ecu.ecuAnswers = true;
    h.startAgain();
    EXPECT_TRUE(h.waitPolling());
}

TEST(EngineLink, StopWhileIdleHasNoEffectOnTheNextStart)
{
    LinkHarness h;
    // make() sets the link up without starting it, so the stop meets an idle link. Were the
    // request remembered, it would end the connection made next; two decoded answers show that
    // polling goes on.
    h.make();
    h.requestStop();
    h.startAgain();
    ASSERT_TRUE(h.waitPolling());
    EXPECT_TRUE(waitFor([&] { return h.diagCount() >= 2; }));
}

TEST(EngineLink, WakeUpPulseFollowsTiniLAndTheRest)
{
    LinkHarness h;
    h.shared.tiniL = 25;
    h.shared.twupRest = 25; // TWuP 50
    h.start();
    ASSERT_TRUE(h.waitPolling());
    // The link is still polling and may add to these lists, so they are read under the mutex. The
    // lock is declared after h and is therefore released before the harness is taken down.
    std::lock_guard lock(h.line.mutex);
    ASSERT_GE(h.line.dtrChanges.size(), 2);
    EXPECT_TRUE(h.line.dtrChanges[0].first);
    EXPECT_FALSE(h.line.dtrChanges[1].first);
    // DTR is on from change 0 to change 1, and the rest runs from there to the first write. With
    // 25 and 25 the first request leaves no sooner than 50 ms after DTR went on.
    const qint64 on = h.line.dtrChanges[1].second - h.line.dtrChanges[0].second;
    const qint64 off = h.line.writtenAtMs[0] - h.line.dtrChanges[1].second;
    EXPECT_GE(on, 25);
    EXPECT_GE(off, 25);
    // The rest is twupRest alone (TWuP − TiniL), not TWuP again; the bound
    // leaves room for a loaded machine.
    EXPECT_LT(off, 25 + 50);
}

struct SpeedCase {
    int code;
    qint32 baud;
    const char16_t *status;
};

class SpeedSwitch : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedSwitch, SwitchesTheLine)
{
    const auto &c = GetParam();
    LinkHarness h;
    h.settings.speedCode = c.code;
    h.start();
    ASSERT_TRUE(h.waitPolling());
    EXPECT_EQ(h.line.bauds.last(), c.baud);
    EXPECT_TRUE(h.rec.hasStatus(QString::fromUtf16(c.status)));
    const int switches = h.line.count(kline::speedSwitch38400()) + h.line.count(kline::speedSwitch57600());
    EXPECT_EQ(switches, (c.code == 1 || c.code == 2) ? 1 : 0);
}

// Code 0 stays at 10400, and so does 5, which has no speed of its own; neither sends a switch
// request. The text for 10400 has no colon after the port name, while the other two have one.
INSTANTIATE_TEST_SUITE_P(Codes, SpeedSwitch,
                         ::testing::Values(SpeedCase{0, 10400, u"COM9 Успішне з`єднання. 10400"},
                                           SpeedCase{1, 38400, u"COM9: Успішне з`єднання. 38400"},
                                           SpeedCase{2, 57600, u"COM9: Успішне з`єднання. 57600"},
                                           SpeedCase{5, 10400, u"COM9 Успішне з`єднання. 10400"}));

struct ModelCase {
    const char *ident;
    int ecuType;
    int switches;
};

class Model114 : public ::testing::TestWithParam<ModelCase> {};

TEST_P(Model114, FoundInTheIdentification)
{
    const auto &c = GetParam();
    LinkHarness h;
    h.ecu.ident92 = c.ident;
    h.shared.ecuType = c.ecuType;
    h.start();
    ASSERT_TRUE(h.waitPolling());
    EXPECT_EQ(h.rec.model114, c.switches);
}

// An 11.4 in the text is reported when model 2 is chosen, but not when 3, the 11.4 itself, already
// is. An 11.3 text reports nothing.
INSTANTIATE_TEST_SUITE_P(Idents, Model114,
                         ::testing::Values(ModelCase{"MIKAS 11.4 F151", 2, 1}, ModelCase{"MIKAS 11.4 F151", 3, 0},
                                           ModelCase{"MIKAS 11.3 J7EQ", 2, 0}));

TEST(EngineLink, FourthTimeoutReconnectsWithoutIdentification)
{
    LinkHarness h;
    JumpClock clock;
    h.clock = &clock;
    h.shared.timeoutMs = 60000; // only the jumps below run a request out
    h.start();
    ASSERT_TRUE(h.waitPolling());
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 2; }));
    h.ecu.silent = true;
    // Each jump runs the unanswered request out; the fourth time-out ends the link.
    for (int jumps = 0; jumps < 10 && !h.rec.hasStatus(u"З`єднання розірвано."_s); ++jumps) {
        // The count is taken before the jump, so that the wait below ends on a request sent after
        // it; jumping again sooner could spend two jumps on one request. The jump is 1 ms longer
        // than timeoutMs, and poke() makes the link look at the clock again instead of waiting in
        // real time.
        const int sent = h.line.count(kline::extendedDiagnostics());
        clock.jump(60001);
        h.link()->poke();
        ASSERT_TRUE(waitFor([&] {
            return h.line.count(kline::extendedDiagnostics()) > sent || h.rec.hasStatus(u"З`єднання розірвано."_s);
        })) << jumps;
    }
    ASSERT_TRUE(waitFor([&] { return h.rec.hasStatus(u"З`єднання розірвано."_s); }));
    EXPECT_TRUE(h.rec.hasStatus(u"COM9: Розрив з`єднання."_s));
    h.ecu.silent = false;
    const int before = h.diagCount();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Polling && h.diagCount() > before + 2; }, 10000));
    const QList<QByteArray> w = h.line.writes();
    EXPECT_EQ(countService(w, 0x1A), 6); // identification only at the first connection
    EXPECT_GE(h.line.count(kline::stopCommunication()), 1);
    EXPECT_GE(h.line.count(kline::startCommunication()), 2);
    // The second connection skips the identification, and the passport read at the first one is
    // not kept.
    EXPECT_TRUE(h.link()->passport().isEmpty());
    // The stop procedure's menu list came before the reconnection's.
    const auto menus = h.rec.with([&] { return h.rec.phases; });
    // The first Stopped belongs to the break. It has to be found before the next entry is looked
    // up: indexOf gives -1 for a missing one, and stopAt + 1 would then point at the start of the
    // list.
    const auto stopAt = menus.indexOf(EngineLink::Phase::Stopped);
    ASSERT_GE(stopAt, 0);
    EXPECT_EQ(menus.at(stopAt + 1), EngineLink::Phase::Connecting);
}

TEST(EngineLink, UserStopRunsTheStopProcedure)
{
    LinkHarness h;
    h.logs.setEngineLog(true);
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 3; }));
    EXPECT_FALSE(h.logs.engineLogPath().isEmpty());
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }));
    EXPECT_EQ(h.line.writes().last(), kline::stopCommunication());
    EXPECT_EQ(h.rec.panel(0).last(), u"З`єднання розірвано."_s);
    EXPECT_EQ(h.rec.with([&] { return h.rec.phases.last(); }),
              EngineLink::Phase::Stopped);
    EXPECT_TRUE(h.logs.engineLogPath().isEmpty()); // the diagnostic log is closed
    EXPECT_EQ(h.line.opens, h.line.closes);
}

TEST(EngineLink, SplitAnswersAreDecodedOnceAndLoggedAsNMinusOneRecords)
{
    LinkHarness h;
    h.shared.ecuType = 1;
    h.shared.timeoutMs = 3000; // every request here is answered
    // Each answer comes in three pieces. The link must put them together before decoding, so the
    // count below expects one batch for a request, not one for a piece.
    h.ecu.splitInto = 3;
    h.logs.setEngineLog(true);
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 6; }));
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }));
    const int answers = h.diagCount();
    EXPECT_EQ(answers, h.line.count(kline::extendedDiagnostics()));
    const QStringList files = QDir(h.tmp.path()).entryList({u"*.log1"_s}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile f(QDir(h.tmp.path()).filePath(files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A record is 116 data bytes and FF FF, 118 in all, and one answer has no record: 6 answers
    // give 5 × 118 = 590 bytes. As the last record is the last answer's, the one left out came
    // earlier.
    EXPECT_EQ(bytes.size(), (answers - 1) * 118);
    // The last record holds the data of the last answer.
    const QByteArray lastData = extendedData(116, answers - 1);
    EXPECT_EQ(bytes.right(118), lastData + QByteArray::fromHex("FFFF"));
}

TEST(EngineLink, CorruptAnswerIsDroppedLoggedAndTheRotationGoesOn)
{
    LinkHarness h;
    // A long time-out keeps a slow machine from running a request out, which would upset the count
    // of requests below.
    h.shared.timeoutMs = 3000;
    h.logs.setEngineTechLog(true);
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 2; }));
    const int before = h.diagCount();
    const int sentBefore = h.line.count(kline::extendedDiagnostics());
    h.ecu.corruptNext = 1;
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= before + 3; }));
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }));
    // The dropped answer costs one request more than there are new batches. If 2 requests had
    // brought 2 batches before, 5 batches afterwards mean 6 requests: 4 = 3 + 1.
    EXPECT_EQ(h.line.count(kline::extendedDiagnostics()) - sentBefore, h.diagCount() - before + 1);
    h.logs.setEngineTechLog(false);
    QFile f(QDir(h.tmp.path()).filePath(u"LOG.TXT"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = decodeCp1251(f.readAll());
    EXPECT_EQ(text.count(u" Невірна контрольна сума!!!\r\n"_s), 1);
}

TEST(EngineLink, TechnologyLogLinesToTheCharacter)
{
    LinkHarness h;
    h.logs.setEngineTechLog(true);
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 2; }));
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }));
    h.logs.setEngineTechLog(false);
    QFile f(QDir(h.tmp.path()).filePath(u"LOG.TXT"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.endsWith("\r\n"));
    // The text ends with \r\n, so split leaves an empty last part; it is removed to make
    // lines.last() the last real line.
    QStringList lines = decodeCp1251(raw).split(u"\r\n"_s);
    lines.removeLast();
    // Time stamps vary; everything else is fixed.
    static const QRegularExpression stamp(u"^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d"_s);
    for (QString &l : lines)
        l.replace(stamp, u"T"_s);
    const QString start = StrToHex(kline::startCommunication());
    const QByteArray startAnswer = ecuAnswer(QByteArray::fromHex("C1EF8F"));
    // The start exchange has a form of its own: no time stamp, and || between the request and the
    // received bytes, echo included. The identification requests leave no lines, so the first
    // diagnostics request is already lines[1].
    EXPECT_EQ(lines[0], start + u" || "_s + StrToHex(kline::startCommunication() + startAnswer));
    const QString req = StrToHex(kline::extendedDiagnostics());
    const QByteArray rx1 = kline::extendedDiagnostics()
        + ecuAnswerWithLength(QByteArray::fromHex("61E1") + extendedData(116, 0));
    // One diagnostics exchange makes three lines: the request alone, the request with what was
    // received, and the received bytes alone.
    EXPECT_EQ(lines[1], u"T > "_s + req + u" Запит на діагностику."_s);
    EXPECT_EQ(lines[2], u"T > "_s + req + u" < "_s + StrToHex(rx1));
    EXPECT_EQ(lines[3], u"T "_s + StrToHex(rx1));
    EXPECT_EQ(lines.last(), u"T > "_s + StrToHex(kline::stopCommunication()) + u" StopCommunic"_s);
}

TEST(EngineLink, LostAdapterEndsTheLinkLikeAStop)
{
    LinkHarness h;
    h.logs.setEngineLog(true);
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 3; }));
    FakeEcuPort *port = h.port.load();
    // Set before the adapter is pulled out; otherwise the link could open the port again at once
    // and the wait for WaitingForPort might miss its moment.
    h.ecu.openFails = true; // and it stays away
    // The call is queued to the thread the port lives in, so pullOut() does not run in the test's
    // thread while the link uses the port.
    QMetaObject::invokeMethod(port, [port] { port->pullOut(); }, Qt::QueuedConnection);
    // Broken like a stop; the link then waits for its port to come back.
    ASSERT_TRUE(waitFor([&] { return h.state() == State::WaitingForPort; }));
    EXPECT_EQ(h.rec.panel(0).last(), u"З`єднання розірвано."_s);
    EXPECT_EQ(h.rec.with([&] { return h.rec.phases.last(); }),
              EngineLink::Phase::Stopped);
    EXPECT_TRUE(h.logs.engineLogPath().isEmpty());
    const QStringList files = QDir(h.tmp.path()).entryList({u"*.log2"_s}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(QDir(h.tmp.path()).filePath(files.first())).size() % 118, 0); // whole records only
}

} // namespace

namespace {

TEST(EngineLinkAnswers, WindowRequestsFillTheirBatches)
{
    LinkHarness h;
    // The open flags bring the ADC, service and current-error requests into the rotation. The
    // stored codes take a queued read besides their window, and it is queued before start(), so it
    // has to wait for the connection.
    h.shared.adcWindowOpen = true;
    h.shared.serviceWindowOpen = true;
    h.shared.currentErrorsWindowOpen = true;
    h.shared.errorsWindowOpen = true;
    h.ecu.storedCodes = 2;
    h.queue.queueErrorsRead();
    h.start();
    ASSERT_TRUE(waitFor([&] {
        return h.rec.with([&] { return h.rec.grids.size() >= 2 && !h.rec.currentErrors.isEmpty()
                                       && !h.rec.storedErrors.isEmpty(); });
    }));
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }));

    const auto grids = h.rec.with([&] { return h.rec.grids; });
    const QByteArray adcRx = kline::adcValues() + ecuAnswer(QByteArray::fromHex("61E2") + extendedData(22, 3));
    EXPECT_EQ(grids[0].kind, EngineGridBatch::Kind::Adc);
    ASSERT_EQ(grids[0].values.size(), 2);
    // The raw value is the two bytes at position 30 of echo and answer together. A raw 800, for
    // example, would give 800 × 1.25 / 256, shown as 3,906250.
    const auto raw = rawFieldValue(adcRx, 30, 2);
    ASSERT_TRUE(raw);
    EXPECT_EQ(grids[0].values[0], QString::number(*raw * 1.25 / 256, 'f', 6).replace(u'.', u','));
    EXPECT_TRUE(grids[0].values[1].isNull());
    EXPECT_EQ(grids[1].kind, EngineGridBatch::Kind::Service);

    // Status bytes 05 00: bits 0 and 2 of position 12 set.
    const auto current = h.rec.with([&] { return h.rec.currentErrors.first(); });
    EXPECT_EQ(current.values, (QStringList{u"Так"_s, u"Так"_s, u""_s}));

    const QString separator(99, u'=');
    const QString memo = h.rec.with([&] { return h.rec.storedErrors.first().memoText; });
    EXPECT_EQ(memo, QStringList({u"Виявлено помилки в кількості - 2 шт."_s, separator, u"P0130 Датчик кисню"_s,
                                 u"P0300 Пропуски запалювання"_s, separator})
                        .join(u'\n'));
    // Not watching: one read per request.
    EXPECT_EQ(h.line.count(kline::readTroubleCodes()), 1);
}

TEST(EngineLinkAnswers, ClearOfCodesIsFollowedByARead)
{
    LinkHarness h;
    h.shared.errorsWindowOpen = true;
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 2; }));
    // The test queues the clear alone; the read after it is the link's own doing, so the window
    // learns what the ECU still holds.
    h.queue.queueErrorsClear();
    h.link()->poke();
    ASSERT_TRUE(waitFor([&] { return h.rec.with([&] { return !h.rec.storedErrors.isEmpty(); }); }));
    const QList<QByteArray> w = h.line.writes();
    const auto clearAt = w.indexOf(kline::clearTroubleCodes());
    const auto readAt = w.indexOf(kline::readTroubleCodes());
    // indexOf gives -1 for a request that was not sent, so a missing clear ends the test here and
    // a missing read fails the next check.
    ASSERT_GE(clearAt, 0);
    EXPECT_GT(readAt, clearAt);
    EXPECT_EQ(h.line.count(kline::clearTroubleCodes()), 1);
    EXPECT_EQ(h.rec.with([&] { return h.rec.storedErrors.first().memoText; }), u"Помилки ЕСКД, відсутні."_s);
    std::lock_guard lock(h.line.mutex);
    EXPECT_GE(h.line.writtenAtMs[readAt] - h.line.writtenAtMs[clearAt], h.timings.clearPauseMs);
}

TEST(EngineLinkAnswers, NegativeAnswersOfTheThreeHandledRequests)
{
    LinkHarness h;
    h.shared.errorsWindowOpen = true;
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 1; }));
    // Refuses the read of stored codes and the start of the calibration. A refusal is 7F, the
    // service id taken from the request's fourth byte, and a code.
    h.ecu.setOverride([](const QByteArray &req) {
        if (req == kline::readTroubleCodes() || req == kline::calibrationStart())
            return ecuAnswer(QByteArray::fromHex("7F") + req.mid(3, 1) + QByteArray::fromHex("22"));
        return QByteArray();
    });
    h.queue.queueErrorsRead();
    h.queue.openCalibration();
    h.queue.calibrationButton();
    h.link()->poke();
    // Opening the calibration can report ADC batches before the refused start arrives:
    // wait for the batch that carries the instruction, not just any batch.
    const auto instructionBatch = [&] {
        // Copies out the first batch with an instruction. If there is none yet, it gives a fresh
        // batch whose instruction is unset, so the result can stand in the wait condition as it
        // is.
        return h.rec.with([&] {
            for (const auto &c : h.rec.calibration)
                if (c.instruction)
                    return c;
            return CalibrationBatch{};
        });
    };
    ASSERT_TRUE(waitFor([&] {
        return h.rec.with([&] { return !h.rec.storedErrors.isEmpty(); }) && instructionBatch().instruction;
    }));
    EXPECT_EQ(h.rec.with([&] { return h.rec.storedErrors.first().memoText; }),
              u"Блок керування відхилив запит на отримання помилок ЕСКД!"_s);
    const auto cal = instructionBatch();
    ASSERT_TRUE(cal.instruction);
    EXPECT_TRUE(cal.instruction->startsWith(u"Блок керування відхилив команду запуску"_s));
    // A refused start leaves the button's text alone, and apply stays false, so the next press is
    // not taken for an accept.
    EXPECT_FALSE(cal.buttonText);
    EXPECT_FALSE(h.queue.snapshot().apply);
}

TEST(EngineLinkAnswers, CalibrationStartAndAccept)
{
    LinkHarness h;
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 1; }));
    h.queue.openCalibration(); // ADC values join every rotation
    h.queue.calibrationButton();
    h.link()->poke();
    // apply turns true once the start has been accepted, and the press after that is the accept.
    // Without this wait the second press could come while the start is still unanswered.
    ASSERT_TRUE(waitFor([&] { return h.queue.snapshot().apply; }));
    h.queue.calibrationButton();
    h.link()->poke();
    ASSERT_TRUE(waitFor([&] { return h.line.count(kline::calibrationAccept()) == 1
                                       && h.rec.with([&] { return h.rec.calibration.size() >= 3; }); }));
    const auto all = h.rec.with([&] { return h.rec.calibration; });
    QStringList buttons;
    bool voltage = false;
    for (const auto &c : all) {
        if (c.buttonText)
            buttons << *c.buttonText;
        voltage = voltage || (c.voltageText && c.progress);
    }
    // The accept is on the line before its answer is reported, so the batch that sets the button
    // back to Почати can be missing from the copy in all. It is waited for on fresh copies.
    ASSERT_TRUE(waitFor([&] {
        const auto cal = h.rec.with([&] { return h.rec.calibration; });
        return std::any_of(cal.begin(), cal.end(), [](const auto &c) { return c.buttonText == u"Почати"_s; });
    }));
    EXPECT_EQ(buttons.value(0), u"Прийняти"_s);
    EXPECT_TRUE(voltage);
    EXPECT_GE(h.line.count(kline::adcValues()), 1);
    EXPECT_FALSE(h.queue.snapshot().apply);
}

// valueText counts for the set-value types and state for the on/off ones; the other of the two is
// not looked at.
struct ControlAnswerCase {
    const char *name;
    int type;
    bool onOff;
    const char16_t *valueText;
    int state;
};

class ControlAnswers : public ::testing::TestWithParam<ControlAnswerCase> {};

TEST_P(ControlAnswers, ReachTheDialog)
{
    const auto &c = GetParam();
    LinkHarness h;
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= 1; }));
    if (c.onOff) {
        h.queue.openOnOff(c.type);
        h.queue.toggleOnOff(); // 0 → 1
    } else {
        h.queue.openSetValue(c.type);
    }
    h.link()->poke();
    ASSERT_TRUE(waitFor([&] { return h.rec.with([&] { return !h.rec.control.isEmpty(); }); }));
    const auto answer = h.rec.with([&] { return h.rec.control.first(); });
    EXPECT_EQ(answer.type, c.type);
    if (c.onOff) {
        EXPECT_EQ(answer.onOffState, c.state);
        EXPECT_EQ(h.queue.snapshot().onOffState, c.state);
    } else {
        // The same raw 150 is shown according to the type: as it is for 2, in tenths for 10 (15,0)
        // and in hundredths for 11 (1,50).
        EXPECT_EQ(answer.valueText, QString::fromUtf16(c.valueText));
    }
    // Nothing else is sent at slot 5 without a new request.
    const QList<QByteArray> w = h.line.writes();
    // The service id of the control requests is 0x30. A count of 1 shows that an answered request
    // is not sent again.
    EXPECT_EQ(countService(w, 0x30), 1);
}

// The fake ECU reports 00 96 (150) for reads.
INSTANTIATE_TEST_SUITE_P(Types, ControlAnswers,
                         ::testing::Values(ControlAnswerCase{"idle", 2, false, u"150", 0},
                                           ControlAnswerCase{"angle", 10, false, u"15,0", 0},
                                           ControlAnswerCase{"fuel", 11, false, u"1,50", 0},
                                           ControlAnswerCase{"pump", 5, true, u"", 1},
                                           ControlAnswerCase{"coil", 17, true, u"", 1}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
