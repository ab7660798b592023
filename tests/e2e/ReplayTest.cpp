// A drive recorded from ventrak-sim, played back by ventrak-sim --replay and
// recorded again: the second recording holds the records of the first.
#include "support/WaitFor.h"
#include "support/E2eSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak::e2e;

namespace {

// Records the engine-only extended log of a 10.3 for `seconds` from `port`;
// returns the log's bytes.
QByteArray recordFrom(const QString &port, QTemporaryDir &dir, int seconds)
{
    QFile ini(dir.filePath(u"Ventrak.ini"_s));
    if (!ini.open(QIODevice::WriteOnly))
        return {};
    ini.write(u"[CONNECT]\r\nComport=%1\r\nSpeedEBK=2\r\nTimeOut=500\r\nVZ=20\r\n"
              u"[SYSTEM]\r\nBlokTyp=1\r\nTypDiagn=1\r\n[RECORD]\r\nEngineLog=1\r\n"_s.arg(port)
                  .toUtf8());
    ini.close();
    QProcess cli;
    cli.setProgram(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-cli"));
    cli.setArguments({u"record"_s, u"--data-dir"_s, dir.path(), u"--engine"_s, u"--seconds"_s, ventrak::testing::scaledSeconds(seconds)});
    cli.start();
    if (!cli.waitForFinished(ventrak::testing::scaledMs(30000)) || cli.exitCode() != 0)
        return {};
    const QStringList logs = QDir(dir.filePath(u"LOG"_s)).entryList({u"*.log1"_s}, QDir::Files);
    if (logs.size() != 1)
        return {};
    QFile log(dir.filePath(u"LOG/"_s + logs.first()));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

TEST(Replay, SecondRecordingHoldsTheRecordsOfTheFirst)
{
    QTemporaryDir first;
    QByteArray original;
    {
        SimProcess sim({u"--engine"_s, u"10.3"_s, u"--scenario"_s, u"drive"_s, u"--seed"_s, u"21"_s});
        ASSERT_FALSE(sim.engine.isEmpty());
        original = recordFrom(sim.engine, first, 4);
    }
    constexpr int L = 118;
    ASSERT_GE(original.size(), 5 * L);
    ASSERT_EQ(original.size() % L, 0);
    const QString logPath = QDir(first.filePath(u"LOG"_s)).entryInfoList({u"*.log1"_s}).first().filePath();

    QTemporaryDir second;
    QByteArray replayed;
    {
        // The model and the device follow the log's kind.
        SimProcess sim({u"--replay"_s, logPath}, 1);
        ASSERT_FALSE(sim.engine.isEmpty());
        EXPECT_TRUE(sim.gas.isEmpty());
        replayed = recordFrom(sim.engine, second, 3);
    }
    ASSERT_GE(replayed.size(), 3 * L);
    ASSERT_EQ(replayed.size() % L, 0);
    // The answer that opens the second file is the first record, so the
    // second recording starts with the first's record 1; past the end of the
    // log the last record is repeated.
    const qsizetype n1 = original.size() / L, n2 = replayed.size() / L;
    for (qsizetype i = 0; i < n2; ++i) {
        const qsizetype from = std::min(i + 1, n1 - 1);
        EXPECT_EQ(replayed.mid(i * L, L).toHex(), original.mid(from * L, L).toHex()) << "record " << i;
    }
}

TEST(Replay, RefusesAFileThatIsNoLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"x.log1"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(50, 'a'));
    f.close();
    QProcess sim;
    sim.start(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-sim"), {u"--replay"_s, path});
    ASSERT_TRUE(sim.waitForFinished(ventrak::testing::scaledMs(10000)));
    EXPECT_NE(sim.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(sim.readAllStandardError()).contains(u"запису"_s));
}

} // namespace
