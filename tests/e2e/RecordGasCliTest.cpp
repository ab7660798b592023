// ventrak-cli record --engine --gas against ventrak-sim serving both devices
// on two pseudo-terminals: the engine+gas log, the gas-only log and the gas
// technology log the recorder leaves behind.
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

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RecordGasCli, EngineAndGasLogOfA103WithExtendedGasData)
{
    SimProcess sim({u"--engine"_s, u"10.3"_s, u"--gas"_s, u"--seed"_s, u"11"_s});
    ASSERT_FALSE(sim.engine.isEmpty());
    ASSERT_FALSE(sim.gas.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile ini(dir.filePath(u"Ventrak.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(u"[CONNECT]\r\nComport=%1\r\nSpeedEBK=0\r\nTimeOut=500\r\nVZ=100\r\n"
                  u"Comport2=%2\r\nSpeedGas=2\r\nTimeOut2=500\r\nVZ2=50\r\n"
                  u"[SYSTEM]\r\nBlokTyp=1\r\nTypDiagn=1\r\nTypDiagnG=1\r\n"
                  u"[RECORD]\r\nCombinedLog=1\r\nGasLog=1\r\nGasTechLog=1\r\n"_s.arg(sim.engine, sim.gas)
                      .toUtf8());
    }
    QProcess cli;
    cli.setProgram(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-cli"));
    cli.setArguments({u"record"_s, u"--data-dir"_s, dir.path(), u"--engine"_s, u"--gas"_s, u"--seconds"_s, ventrak::testing::scaledSeconds(4)});
    cli.start();
    ASSERT_TRUE(cli.waitForFinished(ventrak::testing::scaledMs(25000)));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().constData();
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    EXPECT_TRUE(out.contains(u"gas: "_s + sim.gas + u": ГБО Запит на швидкість 38400\n"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"gas: "_s + sim.gas + u": GBO Speed 38400 Ok!\n"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"gas[3]: Блок керування ГБО: \"GBO-4\" Версія ПЗ: 2.7\n"_s)) << out.toStdString();
    // The start clears the status panel: no line for that.
    EXPECT_FALSE(out.split(u'\n').contains(u"gas: "_s)) << out.toStdString();

    const QDir logDir(dir.filePath(u"LOG"_s));
    // The gas-only log: whole 45-byte frames, each followed by the marker and FF.
    const QStringList gasLogs = logDir.entryList({u"gbo_*.log9"_s}, QDir::Files);
    ASSERT_EQ(gasLogs.size(), 1);
    const QByteArray gasRecords = readAll(logDir.filePath(gasLogs.first()));
    ASSERT_GT(gasRecords.size(), 0);
    ASSERT_EQ(gasRecords.size() % 47, 0);
    QList<QByteArray> gasFrames;
    for (qsizetype r = 0; r < gasRecords.size(); r += 47) {
        const QByteArray frame = gasRecords.mid(r, 45);
        EXPECT_EQ(frame.left(5), QByteArray::fromHex("A9F1102101"));
        EXPECT_EQ(static_cast<quint8>(gasRecords.at(r + 46)), 0xFF);
        gasFrames << frame;
    }

    // Engine+gas log of a 10.3, extended both: 116 + 2 + 40 + 2 = 160 bytes.
    const QStringList combined = logDir.entryList({u"*.logs11"_s}, QDir::Files);
    ASSERT_EQ(combined.size(), 1);
    const QByteArray records = readAll(logDir.filePath(combined.first()));
    ASSERT_GT(records.size(), 0);
    ASSERT_EQ(records.size() % 160, 0);
    // Each gas part is the frame last received before its record: the
    // answer without its header, command byte and checksum. Records follow
    // the gas answers in order.
    qsizetype lastMatch = 0;
    for (qsizetype r = 0; r < records.size(); r += 160) {
        const QByteArray rec = records.mid(r, 160);
        EXPECT_EQ(static_cast<quint8>(rec.at(117)), 0xFE) << "record " << r / 160;
        EXPECT_EQ(rec.right(2), QByteArray::fromHex("FFFF")) << "record " << r / 160;
        const QByteArray gasPart = rec.mid(118, 40);
        qsizetype found = -1;
        for (qsizetype i = lastMatch; i < gasFrames.size() && found < 0; ++i)
            if (gasFrames[i].mid(4, 40) == gasPart)
                found = i;
        // Before the first gas answer the part is zero bytes.
        if (found < 0) {
            EXPECT_EQ(gasPart, QByteArray(40, '\0')) << "record " << r / 160;
            EXPECT_EQ(lastMatch, 0) << "record " << r / 160;
        } else {
            lastMatch = found;
        }
    }
    EXPECT_GT(lastMatch, 0);

    // The end of the output names the three files, whichever was opened first.
    QStringList named = recordedFiles(out);
    named.sort();
    QStringList expected{logDir.filePath(combined.first()), logDir.filePath(gasLogs.first()),
                         logDir.filePath(u"LOG_GAZ.TXT"_s)};
    expected.sort();
    EXPECT_EQ(named, expected) << out.toStdString();

    // Gas technology log: requests and answers, the speed request not among
    // them (it is written by the start, not by the poll).
    const QByteArray tech = readAll(logDir.filePath(u"LOG_GAZ.TXT"_s));
    ASSERT_TRUE(tech.endsWith("\r\n"));
    QStringList lines = ventrak::decodeCp1251(tech).split(u"\r\n"_s);
    lines.removeLast();
    const QString t = u"\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d"_s;
    const QRegularExpression forms[] = {
        QRegularExpression(u"^"_s + t + u" < #82#F1#10#11#F2#86$"_s),
        QRegularExpression(u"^"_s + t + u" > #82#10#F1#01#01#85 Читання паспорта ЕБК$"_s),
        QRegularExpression(u"^"_s + t + u" < #89#F1#10#01(#[0-9A-F]{2}){9}$"_s),
        QRegularExpression(u"^"_s + t + u" > #82#10#F1#21#01#A5 Запита на діагностику\\.$"_s),
        QRegularExpression(u"^"_s + t + u" < #A9#F1#10#21#01(#[0-9A-F]{2}){40}$"_s),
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
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 1);
    EXPECT_GE(counts[4], gasFrames.size());
    // A request may still be waiting for its answer when the recording stops.
    EXPECT_GE(counts[3], counts[4]);
    EXPECT_LE(counts[3], counts[4] + 1);
}

// A data folder whose Ventrak.ini names no log: the gas link alone leaves
// its diagnostic log (before, nothing was recorded and the status was 0).
TEST(RecordGasCli, GasLinkAloneKeepsItsDiagnosticLog)
{
    SimProcess sim({u"--gas"_s, u"--seed"_s, u"5"_s});
    ASSERT_FALSE(sim.gas.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile ini(dir.filePath(u"Ventrak.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(u"[CONNECT]\r\nComport2=%1\r\n"_s.arg(sim.gas).toUtf8());
    }
    const ProgramRun run = runProgram(u"ventrak-cli"_s,
                                      {u"record"_s, u"--data-dir"_s, dir.path(), u"--gas"_s, u"--seconds"_s,
                                       ventrak::testing::scaledSeconds(4)},
                                      QProcessEnvironment::systemEnvironment(), 25000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QDir logDir(dir.filePath(u"LOG"_s));
    const QStringList left = logDir.entryList(QDir::Files);
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(QRegularExpression(u"^gbo_.*\\.log[89]$"_s).match(left.first()).hasMatch()) << left.first().toStdString();
    const QByteArray records = readAll(logDir.filePath(left.first()));
    ASSERT_GT(records.size(), 0);
    const int frame = left.first().endsWith(u'9') ? 45 : 34;
    EXPECT_EQ(records.size() % (frame + 2), 0);
    EXPECT_EQ(recordedFiles(run.out), QStringList{logDir.filePath(left.first())}) << run.out.toStdString();
}

} // namespace
