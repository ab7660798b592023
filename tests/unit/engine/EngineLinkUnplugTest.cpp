// The K-Line adapter pulled out at each turn of a connection: before the
// link polls it ends with the port's own words and "Старт" connects again
// once the port is back; while it polls it leaves whole log records and
// connects again by itself when the port returns.
#include "core/engine/KLine.h"
#include "core/text/TextCodec.h"
#include "support/LinkHarness.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <thread>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;

namespace {

using Phase = EngineLink::Phase;
using State = EngineLink::State;

const QString kReason = u"COM9: пристрій від'єднано"_s;

struct UnplugCase {
    const char *name;
    QByteArray (*request)(); // the request being answered when the adapter goes
    int nth; // at its nth writing
    int bytesBack; // of the echo and answer before it goes (0: none)
    Phase phase; // how the menus are left
    bool connected; // the link had polled before
};

QByteArray identification94()
{
    return kline::readIdentification(0x94);
}

class EngineLinkUnplug : public ::testing::TestWithParam<UnplugCase> { };

TEST_P(EngineLinkUnplug, EndsWithTheReasonAndStartsAgain)
{
    const UnplugCase &c = GetParam();
    LinkHarness h;
    h.logs.setEngineLog(true);
    const QByteArray target = c.request();
    auto seen = std::make_shared<int>(0);
    h.ecu.pullOutAt = [target, seen, c](const QByteArray &request) {
        return request == target && ++*seen == c.nth ? c.bytesBack : -1;
    };
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.rec.with([&] { return !h.rec.endings.isEmpty(); }); }));
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Idle; }));

    EXPECT_EQ(h.rec.with([&] { return h.rec.endings; }), (QList<QPair<bool, QString>> {{true, kReason}}));
    EXPECT_EQ(h.rec.with([&] { return h.rec.messages; }), QStringList {kReason});
    EXPECT_EQ(h.rec.with([&] { return h.rec.phases.last(); }), c.phase);
    EXPECT_EQ(h.rec.panel(0).last(), c.connected ? u"З`єднання розірвано."_s : kReason);
    EXPECT_EQ(h.diagCount() > 0, c.connected);
    EXPECT_TRUE(h.logs.engineLogPath().isEmpty()); // closed
    const QDir dir(h.tmp.path());
    for (const QString &f : dir.entryList({u"*.log?"_s}, QDir::Files))
        EXPECT_EQ(QFileInfo(dir.filePath(f)).size() % 118, 0) << f.toStdString();

    // The port is back: "Старт" makes a whole new connection.
    const int before = h.diagCount();
    h.startAgain();
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= before + 3; }));
    EXPECT_EQ(h.state(), State::Polling);
    EXPECT_EQ(h.rec.with([&] { return h.rec.endings.size(); }), 1);
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.rec.with([&] { return h.rec.endings.size() == 2; }); }));
    EXPECT_EQ(h.rec.with([&] { return h.rec.endings.last(); }), (QPair<bool, QString> {false, {}}));
}

INSTANTIATE_TEST_SUITE_P(Turns, EngineLinkUnplug,
    ::testing::Values(
        UnplugCase {"duringTheAttempts", kline::startCommunication, 1, 0, Phase::StartRefused, false},
        UnplugCase {"midIdentification", identification94, 1, 8, Phase::StartRefused, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Pulled out while the link polls: the link is broken as after the fourth
// time-out, and it connects again by itself, without the identification,
// once the same port is back. No ended() comes in between.
template <typename F>
auto lineWith(LinkHarness &h, F f)
{
    std::lock_guard lock(h.line.mutex);
    return f();
}

class EngineLinkPortVanishes : public ::testing::TestWithParam<UnplugCase> { };

TEST_P(EngineLinkPortVanishes, WaitsForThePortAndConnectsAgain)
{
    const UnplugCase &c = GetParam();
    LinkHarness h;
    h.timings.portWatchMs = 10;
    h.logs.setEngineLog(true);
    ASSERT_TRUE(h.logs.setEngineTechLog(true));
    const QByteArray target = c.request();
    auto seen = std::make_shared<int>(0);
    EcuBehaviour &ecu = h.ecu;
    h.ecu.pullOutAt = [target, seen, c, &ecu](const QByteArray &request) {
        if (request != target || ++*seen != c.nth)
            return -1;
        ecu.openFails = true; // away until the test plugs it in again
        return c.bytesBack;
    };
    h.make();
    QStringList vanished;
    std::mutex vanishedMutex;
    QObject::connect(h.link(), &EngineLink::portVanished, &h.context, [&](const QString &reason) {
        std::lock_guard lock(vanishedMutex);
        vanished.append(reason);
    }, Qt::DirectConnection);
    h.startAgain();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::WaitingForPort; }));
    {
        std::lock_guard lock(vanishedMutex);
        EXPECT_EQ(vanished, QStringList {kReason});
    }
    EXPECT_TRUE(h.rec.with([&] { return h.rec.endings.isEmpty(); }));
    EXPECT_EQ(h.rec.with([&] { return h.rec.messages; }), QStringList {kReason});
    EXPECT_EQ(h.rec.with([&] { return h.rec.phases.last(); }), Phase::Stopped);
    EXPECT_EQ(h.rec.panel(0).last(), u"З`єднання розірвано."_s);
    EXPECT_TRUE(h.logs.engineLogPath().isEmpty()); // closed on a whole record
    const QDir dir(h.tmp.path());
    for (const QString &f : dir.entryList({u"*.log?"_s}, QDir::Files))
        EXPECT_EQ(QFileInfo(dir.filePath(f)).size() % 118, 0) << f.toStdString();

    // Still away: the link keeps looking and writes nothing.
    const int writtenAway = lineWith(h, [&] { return int(h.line.written.size()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(h.state(), State::WaitingForPort);
    EXPECT_EQ(lineWith(h, [&] { return int(h.line.written.size()); }), writtenAway);

    // Back: the connection procedure again, without the identification.
    const int before = h.diagCount();
    h.ecu.openFails = false;
    ASSERT_TRUE(waitFor([&] { return h.diagCount() >= before + 3; }));
    EXPECT_EQ(h.state(), State::Polling);
    const QString back = u"COM9: Порт знову на місці. Повторне з`єднання з ЕБК."_s;
    EXPECT_TRUE(h.rec.hasStatus(back));
    EXPECT_TRUE(h.rec.hasStatus(u"COM9 Успішне з`єднання. 10400"_s));
    const QList<QByteArray> after = lineWith(h, [&] { return h.line.written.mid(writtenAway); });
    EXPECT_EQ(after.value(0), kline::startCommunication());
    for (const QByteArray &r : after)
        EXPECT_FALSE(r.size() > 4 && r.at(3) == char(0x1A)) << r.toHex().toStdString();
    EXPECT_TRUE(h.rec.with([&] { return h.rec.endings.isEmpty(); }));
    QFile tech(dir.filePath(u"LOG.TXT"_s));
    ASSERT_TRUE(tech.open(QIODevice::ReadOnly));
    const QString techText = decodeCp1251(tech.readAll()); // the technology log's own code page
    EXPECT_TRUE(techText.contains(kReason)) << techText.toStdString();
    EXPECT_TRUE(techText.contains(back)) << techText.toStdString();
    // The log is written again.
    ASSERT_TRUE(waitFor([&] { return !h.logs.engineLogPath().isEmpty(); }));

    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.rec.with([&] { return h.rec.endings.size() == 1; }); }));
    EXPECT_EQ(h.rec.with([&] { return h.rec.endings.last(); }), (QPair<bool, QString> {false, {}}));
}

INSTANTIATE_TEST_SUITE_P(Turns, EngineLinkPortVanishes,
    ::testing::Values(
        UnplugCase {"midRequest", kline::extendedDiagnostics, 4, 0, Phase::Stopped, true},
        UnplugCase {"midAnswer", kline::extendedDiagnostics, 4, 6 + 40, Phase::Stopped, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EngineLinkPortVanishes, StopEndsTheWaitAndStartConnectsAtOnce)
{
    LinkHarness h;
    h.timings.portWatchMs = 10;
    auto seen = std::make_shared<int>(0);
    EcuBehaviour &ecu = h.ecu;
    h.ecu.pullOutAt = [seen, &ecu](const QByteArray &request) {
        if (request != kline::extendedDiagnostics() || ++*seen != 4)
            return -1;
        ecu.openFails = true;
        return 0;
    };
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::WaitingForPort; }));
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.rec.with([&] { return h.rec.endings.size() == 1; }); }));
    EXPECT_EQ(h.rec.with([&] { return h.rec.endings.last(); }), (QPair<bool, QString> {false, {}}));
    EXPECT_EQ(h.state(), State::Idle);
    EXPECT_EQ(h.rec.with([&] { return h.rec.phases.last(); }), Phase::EndedByUser);
    EXPECT_EQ(h.rec.panel(0).last(), u"COM9З`єднання зупинено користувачем!"_s);
    // Nothing looks for the port any more: back, it stays unused.
    const int opens = lineWith(h, [&] { return h.line.opens; });
    h.ecu.openFails = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(lineWith(h, [&] { return h.line.opens; }), opens);

    // Away again while polling, and "Старт" meanwhile: a whole connection,
    // with the identification, at once.
    *seen = 0;
    EngineLinkTimings slowWatch = h.timings;
    slowWatch.portWatchMs = 60000; // the port is not looked for before "Старт"
    h.thread->post([slowWatch](EngineLink &l) { l.setTimings(slowWatch); });
    h.startAgain();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::WaitingForPort; }));
    h.ecu.openFails = false;
    const int idents = lineWith(h, [&] { return int(h.line.written.count(kline::readIdentification(0x94))); });
    h.startAgain();
    ASSERT_TRUE(waitFor([&] { return h.state() == State::Polling; }));
    EXPECT_EQ(lineWith(h, [&] { return int(h.line.written.count(kline::readIdentification(0x94))); }), idents + 1);
    h.requestStop();
    ASSERT_TRUE(waitFor([&] { return h.rec.with([&] { return h.rec.endings.size() == 2; }); }));
}

TEST(EngineLinkEnded, FailuresAndStopsAreToldApart)
{
    // No adapter, then an ECU that never answers, then the operator's stop.
    LinkHarness h;
    h.ecu.adapterPresent = false;
    h.make();
    h.startAgain();
    ASSERT_TRUE(waitFor([&] { return h.rec.with([&] { return h.rec.endings.size() == 1; }); }));
    EXPECT_EQ(h.rec.with([&] { return h.rec.endings.last(); }),
        (QPair<bool, QString> {true, u"COM9: Не виявлено K-Line адаптер!"_s}));

    h.ecu.adapterPresent = true;
    h.ecu.ecuAnswers = false;
    EngineLinkTimings shorter = h.timings;
    shorter.attempts = 2;
    h.thread->post([shorter](EngineLink &l) { l.setTimings(shorter); });
    h.startAgain();
    ASSERT_TRUE(waitFor([&] { return h.rec.with([&] { return h.rec.endings.size() == 2; }); }));
    EXPECT_EQ(h.rec.with([&] { return h.rec.endings.last(); }),
        (QPair<bool, QString> {true, u"COM9Кількість спроб з`єднання вичерпано!"_s}));
}

} // namespace
