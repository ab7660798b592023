// ventrak-cli record while the adapter is pulled out: ventrak-sim serves each
// device behind a symbolic link that disappears with the port and points at
// a new pseudo-terminal when the port comes back, as a USB adapter's device
// node does. The recorder must say why a link ended, exit 1 for it, close
// the logs on whole records, and record again once the port is back: by
// itself for a link that was polling, at the next run for one that was not.
#include "support/E2eSupport.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak::e2e;
using ventrak::testing::waitFor;

namespace {

struct RecordRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// One run of the recorder; seconds < 0: no time limit (it must end by itself).
RecordRun runRecorder(const QString &dataDir, const QStringList &links, int seconds, int waitMs)
{
    QStringList args {u"record"_s, u"--data-dir"_s, dataDir};
    args += links;
    if (seconds >= 0)
        args += {u"--seconds"_s, ventrak::testing::scaledSeconds(seconds)};
    QProcess cli;
    cli.start(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-cli"), args);
    RecordRun r;
    r.finished = cli.waitForFinished(ventrak::testing::scaledMs(waitMs));
    if (!r.finished) {
        cli.kill();
        cli.waitForFinished(ventrak::testing::scaledMs(2000));
    }
    r.exitCode = cli.exitCode();
    r.out = QString::fromUtf8(cli.readAllStandardOutput());
    r.err = QString::fromUtf8(cli.readAllStandardError());
    return r;
}

void writeIni(const QString &dir, const QString &engine, const QString &gas, int speedGas)
{
    QFile ini(QDir(dir).filePath(u"Ventrak.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(u"[CONNECT]\r\nComport=%1\r\nSpeedEBK=0\r\nTimeOut=500\r\nVZ=50\r\n"
              u"Comport2=%2\r\nSpeedGas=%3\r\nTimeOut2=300\r\nVZ2=50\r\n"
              u"[SYSTEM]\r\nBlokTyp=1\r\nTypDiagn=1\r\nTypDiagnG=1\r\n"
              u"[RECORD]\r\nEngineLog=1\r\nGasLog=1\r\nEngineTechLog=1\r\nGasTechLog=1\r\n"_s.arg(engine, gas)
                  .arg(speedGas)
                  .toUtf8());
}

// Every file of the pattern in LOG holds whole records of `size` bytes;
// returns how many there are in all.
qsizetype wholeRecords(const QString &dir, const QString &pattern, int size)
{
    const QDir logDir(QDir(dir).filePath(u"LOG"_s));
    qsizetype records = 0;
    for (const QString &name : logDir.entryList({pattern}, QDir::Files)) {
        const qint64 bytes = QFileInfo(logDir.filePath(name)).size();
        EXPECT_EQ(bytes % size, 0) << name.toStdString() << " ends inside a record";
        records += bytes / size;
    }
    return records;
}

struct UnplugCase {
    const char *name;
    bool engine; // which link the recorder runs (the simulator serves it)
    const char *fault; // --faults of ventrak-sim
    int seconds; // the recorder's limit; -1: none, it must end by itself
    int exitCode;
    const char16_t *expect; // a line the recorder prints (PORT: the port's path)
    bool resumes; // the link goes on once the port is back, in the same run
};

class RecordUnplug : public ::testing::TestWithParam<UnplugCase> { };

TEST_P(RecordUnplug, EndsCleanlyAndRecordsAgainWhenThePortIsBack)
{
    const UnplugCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(c.engine ? u"ttyENGINE"_s : u"ttyGAS"_s);
    const QString fault = QString::fromLatin1(c.fault);
    QStringList simArgs {u"--seed"_s, u"5"_s, u"--faults"_s, fault};
    simArgs += c.engine ? QStringList {u"--engine"_s, u"10.3"_s, u"--engine-link"_s, link}
                        : QStringList {u"--gas"_s, u"--gas-link"_s, link};
    SimProcess sim(simArgs);
    ASSERT_EQ(c.engine ? sim.engine : sim.gas, link);
    // The gas cases that start again negotiate at 9600, which the
    // controller still listens at; the one that resumes keeps 38400.
    writeIni(dir.path(), c.engine ? link : u"/dev/null-engine"_s, c.engine ? u"/dev/null-gas"_s : link,
        c.resumes ? 2 : 0);

    const QStringList links {c.engine ? u"--engine"_s : u"--gas"_s};
    const RecordRun first = runRecorder(dir.path(), links, c.seconds, 25000);
    ASSERT_TRUE(first.finished) << "the recorder did not end: " << first.out.toStdString();
    EXPECT_EQ(first.exitCode, c.exitCode) << first.out.toStdString() << first.err.toStdString();
    const QString expect = QString::fromUtf16(c.expect).replace(u"PORT"_s, link);
    EXPECT_TRUE(first.out.contains(expect)) << first.out.toStdString();
    EXPECT_FALSE(first.out.split(u'\n').contains(u"gas: "_s)) << first.out.toStdString();
    EXPECT_FALSE(first.out.contains(u"Не виявлено K-Line адаптер"_s)) << first.out.toStdString();

    const QString pattern = c.engine ? u"*.log1"_s : u"gbo_*.log9"_s;
    const int size = c.engine ? 118 : 47;
    const qsizetype recordsBefore = wholeRecords(dir.path(), pattern, size);
    if (c.resumes) {
        const QString resumed = c.engine ? u"engine[0]: "_s + link + u": Порт знову на місці. Повторне з`єднання з ЕБК.\n"_s
                                         : u"gas: "_s + link + u": ГБО з`єднання відновлено\n"_s;
        EXPECT_TRUE(first.out.contains(resumed)) << first.out.toStdString();
        EXPECT_GT(recordsBefore, 0);
        return;
    }

    // "Старт" once the port is back: a whole new recording.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(link); }, 10000));
    const RecordRun again = runRecorder(dir.path(), links, 4, 25000);
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString() << again.err.toStdString();
    EXPECT_GT(wholeRecords(dir.path(), pattern, size), recordsBefore + 3) << again.out.toStdString();
}

// Answers of the 10.3 on the engine line: 1 StartCommunication, 2..7 the
// identification, then the poll. Of the gas controller: 1 the speed, 2 the
// passport, then the poll.
INSTANTIATE_TEST_SUITE_P(Links, RecordUnplug,
    ::testing::Values(UnplugCase {"engineDuringTheAttempts", true, "unplug=1,back=1200", -1, 1,
                          u"engine error: Зв`язок з портом PORT втрачено", false},
        UnplugCase {"engineMidIdentification", true, "unplug-mid=4,back=1200", -1, 1,
            u"engine error: Зв`язок з портом PORT втрачено", false},
        UnplugCase {"engineMidRequest", true, "unplug=14,back=1200", 7, 0,
            u"engine[0]: З`єднання розірвано.\nengine: Зв`язок з портом PORT втрачено", true},
        UnplugCase {"engineMidAnswer", true, "unplug-mid=14,back=1200", 7, 0,
            u"engine[0]: З`єднання розірвано.\nengine: Зв`язок з портом PORT втрачено", true},
        UnplugCase {"gasDuringNegotiation", false, "unplug=1,back=1200", -1, 1,
            u"gas error: Зв`язок з портом PORT втрачено", false},
        UnplugCase {
            "gasMidRequest", false, "unplug=8,back=1200", 7, 0, u"gas: Зв`язок з портом PORT втрачено", true},
        UnplugCase {"gasMidAnswer", false, "unplug-mid=8,back=1200", 7, 0,
            u"gas: Зв`язок з портом PORT втрачено", true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
