// ventrak-cli record against ventrak-sim on a pseudo-terminal: the files the
// recorder leaves behind, at 10400 and at 57600 baud.
#include "support/WaitFor.h"
#include "support/E2eSupport.h"
#include "core/text/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak::e2e;

namespace {

struct RecordCase {
    const char *name;
    int speedCode;
    const char16_t *connectedStatus;
};

class RecordCli : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordCli, WritesTheLogsItWasAskedFor)
{
    const auto &c = GetParam();
    SimProcess sim({u"--engine"_s, u"10.3"_s, u"--seed"_s, u"7"_s});
    ASSERT_FALSE(sim.engine.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile ini(dir.filePath(u"Ventrak.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(u"[CONNECT]\r\nComport=%1\r\nSpeedEBK=%2\r\nTimeOut=500\r\nVZ=100\r\n"
                  u"[SYSTEM]\r\nBlokTyp=1\r\nTypDiagn=1\r\n"
                  u"[RECORD]\r\nEngineLog=1\r\nEngineTechLog=1\r\n"_s.arg(sim.engine)
                      .arg(c.speedCode)
                      .toUtf8());
    }
    QProcess cli;
    cli.setProgram(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-cli"));
    cli.setArguments({u"record"_s, u"--data-dir"_s, dir.path(), u"--engine"_s, u"--seconds"_s, ventrak::testing::scaledSeconds(4)});
    cli.start();
    ASSERT_TRUE(cli.waitForFinished(ventrak::testing::scaledMs(20000)));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().constData();
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString port = sim.engine;
    EXPECT_TRUE(out.contains(u"engine[0]: "_s + port + u": З`єднання з ЕБК. [1]\n"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"engine[0]: "_s + port + QString::fromUtf16(c.connectedStatus))) << out.toStdString();
    EXPECT_TRUE(out.contains(u"engine[1]: MIKAS 10.3 J7E - V2.04\n"_s)) << out.toStdString();
    EXPECT_TRUE(out.endsWith(u"engine[0]: З`єднання розірвано.\n"_s)) << out.toStdString();

    // Engine-only extended log of a 10.3: whole 118-byte records ending FF FF.
    const QDir logDir(dir.filePath(u"LOG"_s));
    const QStringList logs = logDir.entryList({u"*.log1"_s}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.log1$"_s).match(logs.first()).hasMatch());
    QFile log(logDir.filePath(logs.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray records = log.readAll();
    ASSERT_GT(records.size(), 0);
    ASSERT_EQ(records.size() % 118, 0);
    for (qsizetype r = 0; r < records.size(); r += 118)
        EXPECT_EQ(records.mid(r + 116, 2), QByteArray::fromHex("FFFF")) << "record " << r / 118;

    // Technology log: every line whole, CR LF, in the known forms; each
    // answer line holds the request's echo and a complete answer.
    QFile tech(logDir.filePath(u"LOG.TXT"_s));
    ASSERT_TRUE(tech.open(QIODevice::ReadOnly));
    const QByteArray raw = tech.readAll();
    ASSERT_TRUE(raw.endsWith("\r\n"));
    QStringList lines = ventrak::decodeCp1251(raw).split(u"\r\n"_s);
    lines.removeLast();
    const QString t = u"\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d"_s;
    const QRegularExpression forms[] = {
        QRegularExpression(u"^#81#10#F1#81#03 \\|\\| #81#10#F1#81#03#83#F1#10#C1#EF#8F#C3$"_s),
        QRegularExpression(u"^"_s + t + u" > #82#10#F1#21#E1#85 Запит на діагностику\\.$"_s),
        QRegularExpression(u"^"_s + t + u" > #82#10#F1#21#E1#85 < #82#10#F1#21#E1#85#80#F1#10#76#61#E1(#[0-9A-F]{2}){117}$"_s),
        QRegularExpression(u"^"_s + t + u" #82#10#F1#21#E1#85#80#F1#10#76#61#E1(#[0-9A-F]{2}){117}$"_s),
        QRegularExpression(u"^"_s + t + u" > #81#10#F1#82#04 StopCommunic$"_s),
        QRegularExpression(u"^"_s + t + u" DTR: .*$"_s), // a pseudo-terminal has no modem lines
    };
    int counts[std::size(forms)] = {};
    for (const QString &line : lines) {
        bool matched = false;
        for (size_t i = 0; i < std::size(forms) && !matched; ++i)
            if (forms[i].match(line).hasMatch()) {
                ++counts[i];
                matched = true;
            }
        EXPECT_TRUE(matched) << line.toStdString();
    }
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[4], 1);
    // N answers: N − 1 records.
    EXPECT_EQ(counts[3], records.size() / 118 + 1);
    EXPECT_EQ(counts[2], counts[3]);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RecordCli,
                         ::testing::Values(RecordCase{"baud10400", 0, u" Успішне з`єднання. 10400\n"},
                                           RecordCase{"baud57600", 2, u": Успішне з`єднання. 57600\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A time the recorder cannot count (too long for a timer, not finite, not a
// number) is refused before any port is touched: exit code 2 and a word on
// --seconds. Before, 3000000 overflowed and nan was taken: neither ever stopped.
class RecordCliSeconds : public ::testing::TestWithParam<const char *> {};

TEST_P(RecordCliSeconds, RefusesATimeItCannotCount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList args{u"record"_s, u"--data-dir"_s, dir.path(), u"--engine"_s, u"--seconds"_s};
    if (*GetParam())
        args << QString::fromLatin1(GetParam());
    QProcess cli;
    cli.start(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-cli"), args);
    const bool finished = cli.waitForFinished(ventrak::testing::scaledMs(10000));
    if (!finished)
        cli.kill();
    ASSERT_TRUE(finished) << "still recording with --seconds " << GetParam();
    cli.waitForFinished(ventrak::testing::scaledMs(2000));
    EXPECT_EQ(cli.exitCode(), 2);
    const QByteArray err = cli.readAllStandardError();
    EXPECT_TRUE(err.contains("--seconds") && err.contains("604800")) << err.constData();
    EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Values, RecordCliSeconds,
                         ::testing::Values("3000000", "604801", "1e300", "inf", "-inf", "nan", "-1", "-0.5", "abc",
                                           "12s", ""));

struct UnopenableCase {
    const char *name;
    bool engine;
    bool gas;
};

class RecordCliUnopenable : public ::testing::TestWithParam<UnopenableCase> {};

// Ports that cannot be opened and no --seconds: the recorder says why and
// ends with 1 once no link is left running (before, it ran for ever).
TEST_P(RecordCliUnopenable, SaysWhyAndEnds)
{
    const UnopenableCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString enginePort = dir.filePath(u"no-engine-port"_s);
    const QString gasPort = dir.filePath(u"no-gas-port"_s);
    {
        QFile ini(dir.filePath(u"Ventrak.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(u"[CONNECT]\r\nComport=%1\r\nComport2=%2\r\n"_s.arg(enginePort, gasPort).toUtf8());
    }
    QStringList args{u"record"_s, u"--data-dir"_s, dir.path()};
    if (c.engine)
        args << u"--engine"_s;
    if (c.gas)
        args << u"--gas"_s;
    QProcess cli;
    cli.start(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-cli"), args);
    const bool finished = cli.waitForFinished(ventrak::testing::scaledMs(15000));
    if (!finished)
        cli.kill();
    cli.waitForFinished(ventrak::testing::scaledMs(2000));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    ASSERT_TRUE(finished) << "still running: " << out.toStdString();
    EXPECT_EQ(cli.exitCode(), 1) << out.toStdString();
    // The missing port is named, and the message goes on with the ports
    // that are present (or says there are none).
    const auto listsPorts = [&out](const QString &start) {
        return out.contains(start + u". Наявні порти: "_s) || out.contains(start + u", і жодного послідовного порту"_s);
    };
    if (c.engine) {
        EXPECT_TRUE(listsPorts(u"engine error: Не вдалося відкрити порт. Порт "_s + enginePort
                               + u" не знайдено"_s))
            << out.toStdString();
    }
    if (c.gas) {
        EXPECT_TRUE(listsPorts(u"gas error: Порт "_s + gasPort + u" не знайдено"_s)) << out.toStdString();
    }
    EXPECT_FALSE(out.split(u'\n').contains(u"gas: "_s)) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Links, RecordCliUnopenable,
                         ::testing::Values(UnopenableCase{"engine", true, false}, UnopenableCase{"gas", false, true},
                                           UnopenableCase{"both", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RecordCliArgs, RefusesAMissingLinkChoice)
{
    QProcess cli;
    cli.setProgram(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-cli"));
    cli.setArguments({u"record"_s, u"--seconds"_s, u"1"_s});
    cli.start();
    ASSERT_TRUE(cli.waitForFinished(ventrak::testing::scaledMs(10000)));
    EXPECT_EQ(cli.exitCode(), 2);
    EXPECT_TRUE(cli.readAllStandardError().contains("--engine"));
}

} // namespace
