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

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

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
    EXPECT_TRUE(beforeRecordedFiles(out).endsWith(u"engine[0]: З`єднання розірвано.\n"_s)) << out.toStdString();

    // Engine-only extended log of a 10.3: whole 118-byte records ending FF FF.
    const QDir logDir(dir.filePath(u"LOG"_s));
    const QStringList logs = logDir.entryList({u"*.log1"_s}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    // Both files are named at the end, in the order they were opened.
    EXPECT_EQ(recordedFiles(out), QStringList({logDir.filePath(u"LOG.TXT"_s), logDir.filePath(logs.first())}))
        << out.toStdString();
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

// --- failures the exit status must tell -------------------------------------

QString writeIni(const QTemporaryDir &dir, const QString &text)
{
    QFile ini(dir.filePath(u"Ventrak.ini"_s));
    if (!ini.open(QIODevice::WriteOnly))
        return {};
    ini.write(text.toUtf8());
    return ini.fileName();
}

QString engineIni(const QString &port, const QString &record)
{
    return u"[CONNECT]\r\nComport=%1\r\nSpeedEBK=0\r\nTimeOut=500\r\nVZ=100\r\n"
           u"[SYSTEM]\r\nBlokTyp=1\r\nTypDiagn=1\r\n[RECORD]\r\n%2"_s.arg(port, record);
}

QStringList recordArgs(const QTemporaryDir &dir, const QString &link, int seconds)
{
    return {u"record"_s, u"--data-dir"_s, dir.path(), link, u"--seconds"_s, ventrak::testing::scaledSeconds(seconds)};
}

// The lock files a serial port leaves are named LCK..<port> and hold the
// owner's process id on their first line.
QStringList locksHeldBy(qint64 pid)
{
    QStringList found;
    for (const QString &folder : {u"/run/lock"_s, u"/var/lock"_s, u"/tmp"_s, u"/var/tmp"_s}) {
        const QDir d(folder);
        for (const QString &name : d.entryList({u"LCK..*"_s}, QDir::Files)) {
            QFile f(d.filePath(name));
            if (f.open(QIODevice::ReadOnly) && f.readLine().trimmed().toLongLong() == pid)
                found.append(f.fileName());
        }
    }
    return found;
}

struct LogFolderCase {
    const char *name;
    const char16_t *record;
};

class RecordCliLogFolder : public ::testing::TestWithParam<LogFolderCase> {};

// A LOG that cannot take files: the recording is not begun, the reason is
// told and the exit status is 1 (before, the links ran, nothing was
// recorded and the status was 0).
TEST_P(RecordCliLogFolder, UnwritableLogEndsWithAReason)
{
    SimProcess sim({u"--engine"_s, u"10.3"_s, u"--seed"_s, u"7"_s});
    ASSERT_FALSE(sim.engine.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(writeIni(dir, engineIni(sim.engine, QString::fromUtf16(GetParam().record))).isEmpty());
    // A file where the folder should be (root may write into any folder).
    {
        QFile blocker(dir.filePath(u"LOG"_s));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const ProgramRun run = runProgram(u"ventrak-cli"_s, recordArgs(dir, u"--engine"_s, 3), QProcessEnvironment::systemEnvironment(), 20000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(dir.filePath(u"LOG"_s))) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Logs, RecordCliLogFolder,
                         ::testing::Values(LogFolderCase{"diagnosticLog", u"EngineLog=1\r\n"},
                                           LogFolderCase{"technologyLog", u"EngineTechLog=1\r\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A full disk (a file-size limit, SIGXFSZ ignored so that writes fail with
// EFBIG): the recording ends with 1 and a reason, the log keeps only whole
// records, and no further (empty) log is made.
TEST(RecordCliFullDisk, EndsWithAReasonAndWholeRecords)
{
    SimProcess sim({u"--engine"_s, u"10.3"_s, u"--seed"_s, u"7"_s});
    ASSERT_FALSE(sim.engine.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(writeIni(dir, engineIni(sim.engine, u"EngineLog=1\r\n"_s)).isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"LOG"_s));
    constexpr rlim_t kLimit = 3 * 118 + 50;
    QProcess cli;
    cli.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = kLimit;
        ::setrlimit(RLIMIT_FSIZE, &r);
    });
    cli.start(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-cli"), recordArgs(dir, u"--engine"_s, 60));
    const bool finished = cli.waitForFinished(ventrak::testing::scaledMs(30000));
    if (!finished)
        cli.kill();
    cli.waitForFinished(ventrak::testing::scaledMs(2000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    ASSERT_TRUE(finished) << "still recording on a full disk";
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
    const QDir logDir(dir.filePath(u"LOG"_s));
    const QStringList logs = logDir.entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1) << logs.join(u' ').toStdString();
    EXPECT_TRUE(err.contains(logs.first())) << err.toStdString();
    EXPECT_EQ(QFileInfo(logDir.filePath(logs.first())).size(), 3 * 118);
}

struct SignalCase {
    const char *name;
    int signal;
    bool connected; // false: as soon as the process holds the signal back
};

class RecordCliSignal : public ::testing::TestWithParam<SignalCase> {};

// The bits of /proc/<pid>/status line `field` (SigBlk, SigCgt).
quint64 signalMask(qint64 pid, const QByteArray &field)
{
    QFile f(u"/proc/%1/status"_s.arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
    return 0;
}

// SIGTERM, SIGINT and SIGHUP stop the recording in order whenever they
// come: exit status 0, the link's stop said, and no lock file left on the
// port (before, an early SIGTERM or any SIGHUP killed it: 143 / 129 and a
// stale lock).
TEST_P(RecordCliSignal, StopsInOrder)
{
    const SignalCase &c = GetParam();
    SimProcess sim({u"--engine"_s, u"10.3"_s, u"--seed"_s, u"7"_s});
    ASSERT_FALSE(sim.engine.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(writeIni(dir, engineIni(sim.engine, u"EngineLog=1\r\n"_s)).isEmpty());
    QProcess cli;
    cli.start(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-cli"), recordArgs(dir, u"--engine"_s, 60));
    ASSERT_TRUE(cli.waitForStarted(ventrak::testing::scaledMs(5000)));
    const qint64 pid = cli.processId();
    QString out;
    QElapsedTimer t;
    t.start();
    const quint64 bit = quint64(1) << (c.signal - 1);
    if (c.connected) {
        while (!out.contains(u"Успішне з`єднання"_s) && t.elapsed() < ventrak::testing::scaledMs(15000)) {
            cli.waitForReadyRead(50);
            out += QString::fromUtf8(cli.readAllStandardOutput());
        }
        ASSERT_TRUE(out.contains(u"Успішне з`єднання"_s)) << out.toStdString();
        // A record in the log: the signal stops a recording that has kept something.
        const QDir logDir(dir.filePath(u"LOG"_s));
        const auto recorded = [&] {
            const QFileInfoList logs = logDir.entryInfoList({u"*.log1"_s}, QDir::Files);
            return !logs.isEmpty() && logs.first().size() > 0;
        };
        while (!recorded() && t.elapsed() < ventrak::testing::scaledMs(20000))
            ::usleep(20000);
        ASSERT_TRUE(recorded());
    } else {
        // From its first instruction on the recorder holds the signal back
        // (or catches it); sent at that moment it must still stop in order.
        while (((signalMask(pid, "SigBlk") | signalMask(pid, "SigCgt")) & bit) == 0
               && cli.state() == QProcess::Running && t.elapsed() < 5000)
            ::usleep(200);
        ASSERT_NE((signalMask(pid, "SigBlk") | signalMask(pid, "SigCgt")) & bit, 0u) << "the signal is not held back";
    }
    ::kill(pid_t(pid), c.signal);
    const bool finished = cli.waitForFinished(ventrak::testing::scaledMs(15000));
    if (!finished)
        cli.kill();
    cli.waitForFinished(ventrak::testing::scaledMs(2000));
    out += QString::fromUtf8(cli.readAllStandardOutput());
    ASSERT_TRUE(finished) << out.toStdString();
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(cli.exitCode(), 0) << out.toStdString() << cli.readAllStandardError().constData();
    EXPECT_TRUE(locksHeldBy(pid).isEmpty()) << locksHeldBy(pid).join(u' ').toStdString();
    if (c.connected) {
        EXPECT_TRUE(beforeRecordedFiles(out).endsWith(u"engine[0]: З`єднання розірвано.\n"_s)) << out.toStdString();
        // The log written up to the signal is named as after a time limit.
        const QStringList files = recordedFiles(out);
        ASSERT_EQ(files.size(), 1) << out.toStdString();
        EXPECT_TRUE(files.first().startsWith(dir.filePath(u"LOG/"_s)) && files.first().endsWith(u".log1"_s))
            << out.toStdString();
        EXPECT_GT(QFileInfo(files.first()).size(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, RecordCliSignal,
                         ::testing::Values(SignalCase{"termAtOnce", SIGTERM, false},
                                           SignalCase{"hupAtOnce", SIGHUP, false},
                                           SignalCase{"intAtOnce", SIGINT, false},
                                           SignalCase{"hupConnected", SIGHUP, true},
                                           SignalCase{"termConnected", SIGTERM, true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct LogChoiceCase {
    const char *name;
    const char16_t *record;  // section RECORD of Ventrak.ini
    const char16_t *logArg;  // --log, nullptr: none given
    QStringList expected;    // the files left in LOG, each a wildcard pattern
};

class RecordCliLogChoice : public ::testing::TestWithParam<LogChoiceCase> {};

// The recorder keeps the diagnostic log of the link it runs unless told
// otherwise, --log chooses exactly the logs, and the end of the output names
// every file left in LOG (before, a data folder whose Ventrak.ini names no
// log got nothing recorded and exit status 0).
TEST_P(RecordCliLogChoice, WritesAndNamesTheChosenLogs)
{
    const LogChoiceCase &c = GetParam();
    SimProcess sim({u"--engine"_s, u"10.3"_s, u"--seed"_s, u"7"_s});
    ASSERT_FALSE(sim.engine.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(writeIni(dir, engineIni(sim.engine, QString::fromUtf16(c.record))).isEmpty());
    QStringList args = recordArgs(dir, u"--engine"_s, 3);
    if (c.logArg)
        args << u"--log"_s << QString::fromUtf16(c.logArg);
    const ProgramRun run = runProgram(u"ventrak-cli"_s, args, QProcessEnvironment::systemEnvironment(), 20000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(beforeRecordedFiles(run.out).endsWith(u"engine[0]: З`єднання розірвано.\n"_s)) << run.out.toStdString();

    const QDir logDir(dir.filePath(u"LOG"_s));
    const QStringList left = logDir.entryList(QDir::Files, QDir::Name);
    const QStringList named = recordedFiles(run.out);
    ASSERT_EQ(left.size(), c.expected.size()) << left.join(u' ').toStdString();
    ASSERT_EQ(named.size(), c.expected.size()) << run.out.toStdString();
    for (const QString &pattern : c.expected) {
        const QStringList found = logDir.entryList({pattern}, QDir::Files);
        ASSERT_EQ(found.size(), 1) << pattern.toStdString() << ": " << left.join(u' ').toStdString();
        const QString path = logDir.filePath(found.first());
        EXPECT_TRUE(named.contains(path)) << path.toStdString() << " not named in: " << run.out.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
        // A 10.3 in extended diagnostics: whole 118-byte records.
        if (pattern.endsWith(u".log1"_s)) {
            EXPECT_EQ(QFileInfo(path).size() % 118, 0);
        }
    }
    if (c.expected.isEmpty()) {
        EXPECT_FALSE(run.out.contains(u"Записано"_s)) << run.out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, RecordCliLogChoice,
    ::testing::Values(LogChoiceCase{"freshSettings", u"", nullptr, {u"*.log1"_s}},
                      LogChoiceCase{"settingsTechPlusDefault", u"EngineTechLog=1\r\n", nullptr,
                                    {u"*.log1"_s, u"LOG.TXT"_s}},
                      // A gas log named by the settings is no log of an engine recording.
                      LogChoiceCase{"settingsOfTheOtherLink", u"GasLog=1\r\nGasTechLog=1\r\nCombinedLog=1\r\n", nullptr,
                                    {u"*.log1"_s}},
                      LogChoiceCase{"techOnly", u"EngineLog=1\r\n", u"tech", {u"LOG.TXT"_s}},
                      LogChoiceCase{"diagAndEngineTech", u"", u"diag,engine-tech", {u"*.log1"_s, u"LOG.TXT"_s}},
                      LogChoiceCase{"none", u"EngineLog=1\r\nEngineTechLog=1\r\n", u"none", {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadLogCase {
    const char *name;
    QStringList links;
    const char16_t *logArg;
    const char16_t *named; // what the refusal names
};

class RecordCliBadLog : public ::testing::TestWithParam<BadLogCase> {};

// A --log the recorder cannot keep is refused before any port or file is
// touched: exit status 2, the reason in Ukrainian naming what is wrong.
TEST_P(RecordCliBadLog, RefusedBeforeAnythingIsTouched)
{
    const BadLogCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(writeIni(dir, u"[CONNECT]\r\nComport=/nonexistent/tty-a\r\nComport2=/nonexistent/tty-b\r\n"_s).isEmpty());
    QStringList args{u"record"_s, u"--data-dir"_s, dir.path()};
    args << c.links;
    args << u"--log"_s;
    if (c.logArg)
        args << QString::fromUtf16(c.logArg);
    const ProgramRun run = runProgram(u"ventrak-cli"_s, args, QProcessEnvironment::systemEnvironment(), 10000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(u"record: "_s)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf16(c.named))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"лог"_s)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"LOG"_s)));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RecordCliBadLog,
    ::testing::Values(BadLogCase{"unknown", {u"--engine"_s}, u"diag,gaz-tech", u"\"gaz-tech\""},
                      BadLogCase{"english", {u"--engine"_s}, u"diagnostic", u"\"diagnostic\""},
                      BadLogCase{"empty", {u"--engine"_s}, u"", u"--log"},
                      BadLogCase{"missing", {u"--engine"_s}, nullptr, u"--log"},
                      BadLogCase{"gasLogWithoutGas", {u"--engine"_s}, u"gas-tech", u"--gas"},
                      BadLogCase{"engineLogWithoutEngine", {u"--gas"_s}, u"engine-diag", u"--engine"},
                      BadLogCase{"combinedWithOneLink", {u"--engine"_s}, u"combined", u"--gas"},
                      BadLogCase{"combinedAndEngineOnly", {u"--engine"_s, u"--gas"_s}, u"combined,engine-diag",
                                 u"\"engine-diag\""},
                      BadLogCase{"noneWithOthers", {u"--engine"_s}, u"none,diag", u"\"none\""}),
    [](const auto &info) { return std::string(info.param.name); });

// Every refusal of a port has a reason, also for a device that is no
// serial port at all.
TEST(RecordCliPort, ANonSerialDeviceHasAReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(writeIni(dir, u"[CONNECT]\r\nComport=/dev/null\r\nComport2=/dev/null\r\n"_s).isEmpty());
    for (const QString &link : {u"--engine"_s, u"--gas"_s}) {
        const ProgramRun run = runProgram(u"ventrak-cli"_s, {u"record"_s, u"--data-dir"_s, dir.path(), link},
                                          QProcessEnvironment::systemEnvironment(), 20000);
        ASSERT_TRUE(run.finished) << link.toStdString();
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        const QString prefix = link == u"--engine"_s ? u"engine error: Не вдалося відкрити порт. "_s
                                                      : u"gas error: "_s;
        const qsizetype at = run.out.indexOf(prefix);
        ASSERT_GE(at, 0) << run.out.toStdString();
        const QString reason = run.out.mid(at + prefix.size()).section(u'\n', 0, 0).trimmed();
        EXPECT_FALSE(reason.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(reason.contains(u"/dev/null"_s)) << run.out.toStdString();
    }
}

// The gas port gone for good after the link had connected: the link keeps
// trying, and when the recording ends it still failed, so the status is 1
// with the reason (before, 0).
TEST(RecordCliGasLost, PortGoneForGoodEndsWithOne)
{
    auto sim = std::make_unique<SimProcess>(QStringList{u"--gas"_s});
    ASSERT_FALSE(sim->gas.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The port is named by a link of the test's own, as by-id links name
    // adapters: a pseudo-terminal number freed by the simulator may be taken
    // at once by another test's, which is no adapter coming back.
    const QString port = dir.filePath(u"gas-adapter"_s);
    ASSERT_TRUE(QFile::link(sim->gas, port));
    ASSERT_FALSE(writeIni(dir, u"[CONNECT]\r\nComport2=%1\r\n"_s.arg(port)).isEmpty());
    QProcess cli;
    cli.start(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-cli"), recordArgs(dir, u"--gas"_s, 8));
    QString out;
    QElapsedTimer t;
    t.start();
    while (!out.contains(u"Ok!"_s) && t.elapsed() < ventrak::testing::scaledMs(15000)) {
        cli.waitForReadyRead(50);
        out += QString::fromUtf8(cli.readAllStandardOutput());
    }
    ASSERT_TRUE(out.contains(u"Ok!"_s)) << out.toStdString();
    sim.reset(); // the adapter is pulled out and never comes back
    QFile::remove(port);
    const bool finished = cli.waitForFinished(ventrak::testing::scaledMs(30000));
    if (!finished)
        cli.kill();
    cli.waitForFinished(ventrak::testing::scaledMs(2000));
    out += QString::fromUtf8(cli.readAllStandardOutput());
    ASSERT_TRUE(finished) << out.toStdString();
    EXPECT_EQ(cli.exitCode(), 1) << out.toStdString();
    const qsizetype at = out.lastIndexOf(u"gas error: "_s);
    ASSERT_GE(at, 0) << out.toStdString();
    EXPECT_FALSE(out.mid(at + 11).section(u'\n', 0, 0).trimmed().isEmpty()) << out.toStdString();
}

} // namespace
