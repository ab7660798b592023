// The K-Line adapter pulled out at each turn of a connection: the link ends
// with the port's own words, leaves whole log records, and "Старт" connects
// again once the port is back.
#include "core/engine/KLine.h"
#include "support/LinkHarness.h"

#include <QDir>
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
        UnplugCase {"midIdentification", identification94, 1, 8, Phase::StartRefused, false},
        UnplugCase {"midRequest", kline::extendedDiagnostics, 4, 0, Phase::Stopped, true},
        UnplugCase {"midAnswer", kline::extendedDiagnostics, 4, 6 + 40, Phase::Stopped, true}),
    [](const auto &info) { return std::string(info.param.name); });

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
