/*
 * Feeds made-up controller answers to DiagnosticLogs and compares the files it leaves byte by
 * byte. The first engine answer only opens the file and later ones add records, while the gas log
 * takes nothing until openGasLog has been called. Both logs share one marker, whose value goes
 * into a record and then changes, so the order of writes shows in the bytes. Failures are produced
 * with missing folders or a lowered file-size limit; a failure handler decides whether the log
 * stops or tries again. TechLog is checked for encoding, whole lines and use from two threads.
 */
#include "core/logs/DiagnosticLogs.h"
#include "core/tables/TextHelpers.h"
#include "core/text/TextCodec.h"
#include "unit/logs/LogTestFrames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <thread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList logFiles(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// Member order matters: logs is built from the path of tmp and is destroyed before it, so files
// are closed before the folder is removed. The clock is read through this at each call, and a test
// moves time by assigning to it.
struct Fixture : ::testing::Test {
    QTemporaryDir tmp;
    QDateTime clock{QDate(2009, 3, 15), QTime(14, 5, 9)};
    DiagnosticLogs logs{tmp.path(), [this] { return clock; }};
};

using EngineLog = Fixture;

TEST_F(EngineLog, NAnswersGiveNMinusOneRecordsOf118BytesOnA103)
{
    logs.marker().set(LogMarker::EngineStart);
    logs.setEngineLog(true);
    const int answers = 5;
    QByteArray expected;
    for (int i = 0; i < answers; ++i) {
        const QByteArray rx = extendedRx(116, i);
        // The first pass only opens the file, so five answers leave four records, 4 x 118 = 472
        // bytes. A record is the 116 data bytes from offset 12 of the answer, then the marker and
        // FF.
        logs.writeEngineLogRecord(rx, true, 1, 0);
        if (i > 0)
            expected += rx.mid(12, 116) + QByteArray::fromHex("FFFF");
    }
    const QString path = logs.engineLogPath();
    EXPECT_EQ(QFileInfo(path).fileName(), u"2009-03-15-14-05-09.log1"_s);
    logs.closeEngineLog();
    const QByteArray file = readFile(path);
    EXPECT_EQ(file.size(), (answers - 1) * 118);
    EXPECT_EQ(file, expected);
}

TEST_F(EngineLog, CombinedRecordIs160BytesWithGasPartAndMarker)
{
    logs.marker().set(LogMarker::EngineStart);
    logs.setCombinedLog(true, 1);
    logs.gasDiag().setSessionRunning(true);
    // Of the 45 bytes, four at the front and one at the end stay out of the record, which leaves
    // 40.
    const QByteArray gas = gasFrame(45);
    logs.gasDiag().setFrame(gas);

    logs.writeEngineLogRecord(extendedRx(116, 1), true, 1, 1); // opens
    // Pressed after the opening answer, so the mark meets the first real record.
    logs.marker().press();
    const QByteArray rx = extendedRx(116, 2);
    logs.writeEngineLogRecord(rx, true, 1, 1);
    logs.writeEngineLogRecord(rx, true, 1, 1);
    const QString path = logs.engineLogPath();
    EXPECT_TRUE(path.endsWith(u".logs11"_s));
    logs.closeEngineLog();

    const QByteArray file = readFile(path);
    // One record is 116 engine bytes, marker, FE, 40 gas bytes and FF FF: 116 + 2 + 40 + 2 = 160.
    ASSERT_EQ(file.size(), 2 * 160);
    const QByteArray gasPart = gas.mid(4, 40);
    EXPECT_EQ(file.left(160), rx.mid(12, 116) + QByteArray::fromHex("F0FE") + gasPart + QByteArray::fromHex("FFFF"));
    // The press was used up by the first record; this one carries FE, the value a combined record
    // leaves behind.
    EXPECT_EQ(file.mid(160), rx.mid(12, 116) + QByteArray::fromHex("FEFE") + gasPart + QByteArray::fromHex("FFFF"));
    EXPECT_EQ(logs.marker().value(), LogMarker::AfterCombinedRecord);
}

TEST_F(EngineLog, CombinedLogWaitsForTheGasSessionAndUsesZeroGasParts)
{
    logs.setCombinedLog(true, 0);
    logs.writeEngineLogRecord(extendedRx(116), true, 2, 0);
    logs.writeEngineLogRecord(extendedRx(116), true, 2, 0);
    // Without a running gas session the answers do not even create the file, so the next answer is
    // the one that opens it.
    EXPECT_TRUE(logFiles(tmp.path()).isEmpty());

    logs.gasDiag().setSessionRunning(true);
    logs.writeEngineLogRecord(extendedRx(116), true, 2, 0); // opens
    logs.writeEngineLogRecord(extendedRx(116), true, 2, 0);
    const QString path = logs.engineLogPath();
    logs.closeEngineLog();
    EXPECT_TRUE(path.endsWith(u".logs02"_s));
    const QByteArray file = readFile(path);
    // 116 + 2 + 29 + 2 = 149. No gas frame has been set, so the shorter gas part is filled with
    // zeros to keep the record length constant.
    ASSERT_EQ(file.size(), 116 + 2 + 29 + 2);
    EXPECT_EQ(file.mid(118, 29), QByteArray(29, '\0'));
}

struct ExtensionCase {
    bool extended;
    int ecuType;
    int gasDiagType;
    const char *engineOnly;
    const char *combined;
};

class LogExtensions : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(LogExtensions, NameTheKind)
{
    const auto c = GetParam();
    EXPECT_EQ(engineLogExtension(c.extended, c.ecuType), QString::fromLatin1(c.engineOnly));
    // A normal, not extended, log adds 4 to the controller type: type 2 gives .log6. The combined
    // name puts the gas type before that digit, so with gas type 1 it becomes .logs16.
    EXPECT_EQ(combinedLogExtension(c.extended, c.ecuType, c.gasDiagType), QString::fromLatin1(c.combined));
}

INSTANTIATE_TEST_SUITE_P(All, LogExtensions,
                         ::testing::Values(ExtensionCase{true, 0, 0, ".log0", ".logs00"},
                                           ExtensionCase{true, 3, 1, ".log3", ".logs13"},
                                           ExtensionCase{false, 0, 0, ".log4", ".logs04"},
                                           ExtensionCase{false, 2, 1, ".log6", ".logs16"},
                                           ExtensionCase{false, 3, 0, ".log7", ".logs07"}));

TEST(LogParts, EnginePartIsEmptyUpToThirteenBytes)
{
    EXPECT_TRUE(engineLogPart(QByteArray(13, 'x')).isEmpty());
    // The part runs from offset 12 up to, but not including, the last byte: of 14 bytes only 0D
    // remains, and of 13 nothing does.
    EXPECT_EQ(engineLogPart(QByteArray::fromHex("0102030405060708090A0B0C0D0E")), QByteArray::fromHex("0D"));
    EXPECT_EQ(gasLogPart(gasFrame(34)).size(), 29);
    EXPECT_EQ(gasLogPart(gasFrame(45)).size(), 40);
}

using Marker = Fixture;

TEST_F(Marker, OnePressMarksOnlyTheFirstRecordOfEitherLog)
{
    logs.setCombinedLog(true, 0);
    logs.setGasLog(true);
    logs.gasDiag().setSessionRunning(true);
    // The gas file is opened explicitly, so the first gas frame already becomes a record, whereas
    // the engine log spends its first answer on opening.
    logs.openGasLog(0);
    logs.writeEngineLogRecord(extendedRx(116), true, 1, 0); // opens the engine+gas file

    logs.marker().press();
    logs.marker().press(); // twice: still one mark
    // From here the order of the three writes decides the bytes: the gas record takes F0 and
    // leaves FF, the combined one takes FF and leaves FE, the last gas record takes FE.
    const QByteArray gas = gasFrame(34);
    logs.writeGasLogRecord(gas);                            // written first: marked
    logs.writeEngineLogRecord(extendedRx(116), true, 1, 0); // not marked
    logs.writeGasLogRecord(gas);

    const QString gasPath = logs.gasLogPath();
    const QString enginePath = logs.engineLogPath();
    EXPECT_TRUE(QFileInfo(gasPath).fileName().startsWith(u"gbo_2009-03-15-14-05-09"_s));
    EXPECT_TRUE(gasPath.endsWith(u".log8"_s));
    logs.closeAll();

    const QByteArray gasFile = readFile(gasPath);
    ASSERT_EQ(gasFile.size(), 2 * 36);
    EXPECT_EQ(gasFile.mid(0, 36), gas + QByteArray::fromHex("F0FF"));
    EXPECT_EQ(gasFile.mid(36, 36), gas + QByteArray::fromHex("FEFF")); // after the combined record
    const QByteArray engineFile = readFile(enginePath);
    ASSERT_EQ(engineFile.size(), 116 + 2 + 29 + 2);
    // Offset 116 is the marker, right behind the engine part. The cast is needed because a plain
    // char may be signed and would then compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(engineFile.at(116)), 255); // after the gas record
}

TEST_F(Marker, FirstGasRecordBeforeAnyEngineStartCarriesZero)
{
    logs.setGasLog(true);
    logs.openGasLog(1);
    const QByteArray gas = gasFrame(45);
    logs.writeGasLogRecord(gas);
    const QString path = logs.gasLogPath();
    EXPECT_TRUE(path.endsWith(u".log9"_s));
    logs.closeGasLog();
    // The marker starts at 0 and only a written record or a set value changes it, so 00 stands in
    // front of the closing FF.
    EXPECT_EQ(readFile(path), gas + QByteArray::fromHex("00FF"));
}

TEST_F(Marker, MarkPendingWhenTheFileOpensGoesIntoTheFirstRecord)
{
    logs.setEngineLog(true);
    logs.marker().press();
    // The opening answer writes no record and so must not use up the mark; the second answer
    // carries it as F0. This kind has 84 data bytes, which makes 84 + 2 = 86.
    logs.writeEngineLogRecord(extendedRx(84), true, 0, 0); // opens
    logs.writeEngineLogRecord(extendedRx(84), true, 0, 0);
    const QString path = logs.engineLogPath();
    logs.closeEngineLog();
    const QByteArray file = readFile(path);
    ASSERT_EQ(file.size(), 86);
    EXPECT_EQ(file.right(2), QByteArray::fromHex("F0FF"));
}

using Failures = Fixture;

TEST_F(Failures, MissingLogFolderWritesNothingAndRetriesEveryAnswer)
{
    // Hides the fixture's logs on purpose, with a folder that is not there; the class does not
    // create it.
    DiagnosticLogs logs(tmp.filePath(u"LOG"_s), [this] { return clock; }); // does not exist
    logs.setEngineLog(true);
    logs.writeEngineLogRecord(extendedRx(116), true, 1, 0);
    logs.writeEngineLogRecord(extendedRx(116), true, 1, 0);
    EXPECT_TRUE(logs.engineLogPath().isEmpty());

    ASSERT_TRUE(QDir(tmp.path()).mkdir(u"LOG"_s));
    logs.writeEngineLogRecord(extendedRx(116), true, 1, 0); // opens now
    logs.writeEngineLogRecord(extendedRx(116), true, 1, 0);
    const QString path = logs.engineLogPath();
    logs.closeEngineLog();
    // Once the folder exists, one answer opens the file and the next writes the only record, 118
    // bytes.
    EXPECT_EQ(readFile(path).size(), 118);
}

TEST_F(Failures, ReopeningInTheSameSecondKeepsEarlierRecords)
{
    logs.setEngineLog(true);
    logs.writeEngineLogRecord(extendedRx(116), true, 1, 0);
    logs.writeEngineLogRecord(extendedRx(116), true, 1, 0);
    const QString path = logs.engineLogPath();
    logs.closeEngineLog();
    // The clock has not moved, so the name repeats; the file must be continued and not emptied.
    // The 9 changes the data so that the second record can be told apart.
    logs.writeEngineLogRecord(extendedRx(116, 9), true, 1, 0); // same name again
    logs.writeEngineLogRecord(extendedRx(116, 9), true, 1, 0);
    EXPECT_EQ(logs.engineLogPath(), path);
    logs.closeEngineLog();
    const QByteArray file = readFile(path);
    ASSERT_EQ(file.size(), 2 * 118);
    EXPECT_EQ(file.mid(118, 116), extendedRx(116, 9).mid(12, 116));
}

TEST_F(Failures, GasRecordsWithoutAnOpenFileAreDropped)
{
    logs.setGasLog(true);
    // Switching the gas log on is not enough; without openGasLog there is no file to write to.
    logs.writeGasLogRecord(gasFrame(34));
    EXPECT_TRUE(logFiles(tmp.path()).isEmpty());
    EXPECT_EQ(logs.marker().value(), 0); // nothing written, nothing consumed
}

TEST_F(Failures, TechLogThatCannotBeCreatedStaysOffWithAReason)
{
    DiagnosticLogs logs(tmp.filePath(u"missing/LOG"_s));
    QString error;
    EXPECT_FALSE(logs.toggleEngineTechLog(&error));
    EXPECT_FALSE(logs.engineTech().isOpen());
    EXPECT_TRUE(error.contains(u"LOG.TXT"_s));
    // Other code may write without asking whether the log is open, so a closed log has to take the
    // call quietly.
    logs.engineTech().writeLine(u"x"_s); // no crash, nothing written
}

// A file-size limit for this process while it lives: writes past it fail
// with EFBIG as on a full disk (SIGXFSZ ignored, as the recorder's tests run
// it).
class FileSizeLimit {
public:
    // The limit applies to the whole process, not to one file, so objects of this class are kept
    // in the smallest scope a test needs.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
        // log can handle.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor is allowed to
        // raise the soft one again.
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the limit and the signal handler a second time, possibly while another
    // object still needs them.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

struct StopOnFailure : Fixture {
    QStringList reasons;
    void SetUp() override
    {
        // Setting a handler is what switches the logs from trying again to stopping at the first
        // failure.
        logs.setFailureHandler([this](const QString &reason) { reasons.append(reason); });
    }
};

// With a failure handler (the recorder) a full disk stops the log: the
// records before stay whole, the torn one is cut off, the failure is told
// once with the file's name, and no further file is made.
TEST_F(StopOnFailure, FullDiskKeepsWholeRecordsAndMakesNoMoreFiles)
{
    logs.setEngineLog(true);
    // 3 x 118 + 50 = 404 bytes: three records fill 354, and the fourth would need 472, so it
    // breaks off part way.
    const FileSizeLimit limit(3 * 118 + 50);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(logs.writeEngineLogRecord(extendedRx(116, i), true, 1, 0), LogWrite::Failed) << i;
    EXPECT_EQ(logs.writeEngineLogRecord(extendedRx(116, 4), true, 1, 0), LogWrite::Failed);
    // Another second means another file name, so a log that tried to open again would show up as a
    // second file.
    clock = clock.addSecs(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(logs.writeEngineLogRecord(extendedRx(116, 5), true, 1, 0), LogWrite::Failed);
    const QStringList files = logFiles(tmp.path());
    ASSERT_EQ(files, QStringList{u"2009-03-15-14-05-09.log1"_s});
    // 354 bytes: the part of the fourth record that did fit has been cut off again.
    EXPECT_EQ(readFile(tmp.filePath(files.first())).size(), 3 * 118);
    // Four answers failed, but the user is told once.
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_TRUE(reasons.first().contains(files.first())) << reasons.first().toStdString();
    // Switching the log on again starts over.
    logs.setEngineLog(true);
    // The new second gives a new, empty file, and opening writes no record, so this succeeds under
    // the limit that is still in force.
    EXPECT_EQ(logs.writeEngineLogRecord(extendedRx(116), true, 1, 0), LogWrite::Opened);
}

// A file the writer created and could not put one record into is removed.
TEST_F(StopOnFailure, AFileThatTookNoRecordIsRemoved)
{
    logs.setGasLog(true);
    logs.openGasLog(0);
    ASSERT_FALSE(logs.gasLogPath().isEmpty());
    {
        // Ten bytes are fewer than the 36 of one gas record, so not even the first fits.
        const FileSizeLimit limit(10);
        EXPECT_EQ(logs.writeGasLogRecord(gasFrame(34)), LogWrite::Failed);
    }
    EXPECT_TRUE(logFiles(tmp.path()).isEmpty());
    EXPECT_EQ(reasons.size(), 1);
    // With the file gone the gas log answers Off, as it does before openGasLog, and not Failed
    // again.
    EXPECT_EQ(logs.writeGasLogRecord(gasFrame(34)), LogWrite::Off);
}

TEST_F(StopOnFailure, ALogThatCannotBeCreatedIsTold)
{
    DiagnosticLogs logs(tmp.filePath(u"LOG"_s), [this] { return clock; }); // does not exist
    logs.setFailureHandler([this](const QString &reason) { reasons.append(reason); });
    logs.setEngineLog(true);
    logs.setGasLog(true);
    // The engine log finds the missing folder only when an answer arrives, the gas log already in
    // openGasLog. Each tells it once, so three failed attempts make two reasons.
    EXPECT_EQ(logs.writeEngineLogRecord(extendedRx(116), true, 1, 0), LogWrite::Failed);
    EXPECT_EQ(logs.writeEngineLogRecord(extendedRx(116), true, 1, 0), LogWrite::Failed);
    logs.openGasLog(1);
    ASSERT_EQ(reasons.size(), 2);
    EXPECT_TRUE(reasons.at(0).contains(u".log1"_s)) << reasons.at(0).toStdString();
    EXPECT_TRUE(reasons.at(1).contains(u"gbo_"_s)) << reasons.at(1).toStdString();
    ASSERT_TRUE(QDir(tmp.path()).mkdir(u"LOG"_s));
    // Unlike the log without a handler, this one does not try again when the folder appears; it
    // has to be switched on anew.
    EXPECT_EQ(logs.writeEngineLogRecord(extendedRx(116), true, 1, 0), LogWrite::Failed); // stays stopped
    EXPECT_TRUE(logFiles(tmp.filePath(u"LOG"_s)).isEmpty());
}

// A technology line is on disk whole or not at all; with a handler the log
// stops and says why.
TEST_F(StopOnFailure, TechLogLineIsWholeOrNotAtAll)
{
    QString error;
    ASSERT_TRUE(logs.setEngineTechLog(true, &error)) << error.toStdString();
    const QString line(40, u'x');
    {
        // A line takes 40 + 2 = 42 bytes. Two make 84 and the third would reach 126, so it fails
        // and closes the log; the fourth then meets a closed log.
        const FileSizeLimit limit(100);
        for (int i = 0; i < 4; ++i)
            logs.engineTech().writeLine(line);
    }
    EXPECT_FALSE(logs.engineTech().isOpen());
    EXPECT_EQ(readFile(tmp.filePath(u"LOG.TXT"_s)), QByteArray(40, 'x') + "\r\n" + QByteArray(40, 'x') + "\r\n");
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_TRUE(reasons.first().contains(u"LOG.TXT"_s)) << reasons.first().toStdString();
}

// Without a handler (the windows) a failed record is dropped whole and the
// next one is tried again.
TEST_F(Failures, AFailedRecordLeavesNoTornBytes)
{
    logs.setGasLog(true);
    logs.openGasLog(0);
    const QString path = logs.gasLogPath();
    {
        // 36 + 20 = 56 bytes: the first record fits, the second would end at 72 and fails with 20
        // bytes to spare for a torn start.
        const FileSizeLimit limit(36 + 20);
        EXPECT_EQ(logs.writeGasLogRecord(gasFrame(34)), LogWrite::Written);
        EXPECT_EQ(logs.writeGasLogRecord(gasFrame(34)), LogWrite::Failed);
    }
    EXPECT_EQ(logs.writeGasLogRecord(gasFrame(34, 1)), LogWrite::Written);
    logs.closeGasLog();
    const QByteArray file = readFile(path);
    ASSERT_EQ(file.size(), 2 * 36);
    // The third record starts at 36, directly behind the first. Its frame differs from the others,
    // so leftover bytes of the failed one would be noticed.
    EXPECT_EQ(file.mid(36, 34), gasFrame(34, 1));
}

// A record of another length than its log kind's would shift every record
// after it for the log explorer: the writers refuse it and write nothing.
struct LengthCase {
    // Becomes part of the test's name, so it must be unique and hold letters and digits only.
    const char *name;
    bool extended;
    int ecuType;
    int dataBytes;
    LogWrite result;
};

// Fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class EngineRecordLength : public Fixture, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(EngineRecordLength, OnlyTheKindsLengthIsWritten)
{
    const LengthCase c = GetParam();
    logs.setEngineLog(true);
    // The right length is asked from the code itself, so this answer opens a file of the kind
    // under test whatever its size.
    const QByteArray good = extendedRx(engineLogPartLength(c.extended, c.ecuType), 1);
    ASSERT_EQ(logs.writeEngineLogRecord(good, c.extended, c.ecuType, 0), LogWrite::Opened);
    const QString path = logs.engineLogPath();
    // Pressed before the answer under test, to see whether a refused record uses up the mark.
    logs.marker().press();
    const QByteArray rx = extendedRx(c.dataBytes, 2);
    EXPECT_EQ(logs.writeEngineLogRecord(rx, c.extended, c.ecuType, 0), c.result);
    EXPECT_EQ(logs.writeEngineLogRecord(good, c.extended, c.ecuType, 0), LogWrite::Written);
    logs.closeEngineLog();
    const int part = engineLogPartLength(c.extended, c.ecuType);
    const QByteArray file = readFile(path);
    if (c.result == LogWrite::WrongLength) {
        // Nothing of the refused answer, and the mark goes to the next record.
        EXPECT_EQ(file, good.mid(12, part) + QByteArray::fromHex("F0FF"));
    } else {
        EXPECT_EQ(file.size(), 2 * (part + 2));
    }
}

// The same length can be right for one kind and wrong for another: 116 fits extended type 1 but
// not type 0, and 84 the other way round. Longer answers are refused just as shorter ones are,
// even by one byte, as 41 against 40 shows.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EngineRecordLength,
    ::testing::Values(LengthCase{"extended103", true, 1, 116, LogWrite::Written},
                      LengthCase{"extended103NoiseAfter", true, 1, 121, LogWrite::WrongLength},
                      LengthCase{"extended103Short", true, 1, 84, LogWrite::WrongLength},
                      LengthCase{"extended76", true, 0, 84, LogWrite::Written},
                      LengthCase{"extended76Long", true, 0, 116, LogWrite::WrongLength},
                      LengthCase{"normal76", false, 0, 50, LogWrite::Written},
                      LengthCase{"normal113", false, 2, 40, LogWrite::Written},
                      LengthCase{"normal113OneMore", false, 2, 41, LogWrite::WrongLength}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineLog, CombinedRecordWithAGasFrameOfTheWrongLengthIsRefused)
{
    logs.setCombinedLog(true, 1);
    logs.gasDiag().setSessionRunning(true);
    // Opening needs no gas frame; its length is checked only when a record is to be written.
    EXPECT_EQ(logs.writeEngineLogRecord(extendedRx(116), true, 1, 1), LogWrite::Opened);
    logs.gasDiag().setFrame(gasFrame(45) + QByteArray::fromHex("0102")); // noise after the gas answer
    EXPECT_EQ(logs.writeEngineLogRecord(extendedRx(116), true, 1, 1), LogWrite::WrongLength);
    logs.gasDiag().setFrame(gasFrame(34)); // a short answer in an extended-gas log
    EXPECT_EQ(logs.writeEngineLogRecord(extendedRx(116), true, 1, 1), LogWrite::WrongLength);
    logs.gasDiag().setFrame(gasFrame(45));
    EXPECT_EQ(logs.writeEngineLogRecord(extendedRx(116), true, 1, 1), LogWrite::Written);
    const QString path = logs.engineLogPath();
    logs.closeEngineLog();
    // Two answers were refused and one was written, so exactly one record is left.
    EXPECT_EQ(readFile(path).size(), 160);
}

TEST_F(Fixture, GasRecordOfTheWrongLengthIsRefused)
{
    logs.setGasLog(true);
    EXPECT_EQ(logs.writeGasLogRecord(gasFrame(45)), LogWrite::Off); // no file yet
    logs.openGasLog(1);
    const QString path = logs.gasLogPath();
    // Gas type 1 takes 45 bytes. Two more are refused, and so are the 34 that a log opened with
    // type 0 would take.
    EXPECT_EQ(logs.writeGasLogRecord(gasFrame(45) + QByteArray::fromHex("55AA")), LogWrite::WrongLength);
    EXPECT_EQ(logs.writeGasLogRecord(gasFrame(34)), LogWrite::WrongLength);
    EXPECT_EQ(logs.marker().value(), 0); // nothing written, nothing consumed
    EXPECT_EQ(logs.writeGasLogRecord(gasFrame(45)), LogWrite::Written);
    logs.closeGasLog();
    EXPECT_EQ(readFile(path), gasFrame(45) + QByteArray::fromHex("00FF"));
}

using TechLogs = Fixture;

TEST_F(TechLogs, LinesAreCp1251WithCrLfAndReopeningEmptiesTheFile)
{
    TechLog log([] { return QTime(9, 5, 7, 42); });
    const QString path = tmp.filePath(u"LOG.TXT"_s);
    ASSERT_TRUE(log.open(path));
    // writeStamped puts the time directly in front of the text, so the space before > belongs to
    // the caller; writeLine adds nothing but the line end.
    log.writeStamped(u" > "_s + StrToHex(QByteArray::fromHex("8210F121E285")) + u" АЦП"_s);
    log.writeLine(StrToHex(QByteArray::fromHex("8110F18103")) + u" || "_s);
    log.close();
    const QByteArray expected = "09:05:07:042 > #82#10#F1#21#E2#85 " + encodeCp1251(u"АЦП"_s)
        + "\r\n#81#10#F1#81#03 || \r\n";
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(encodeCp1251(u"АЦП"_s), QByteArray::fromHex("C0D6CF"));

    // Opening starts a technology log afresh, while the record logs continue a file of the same
    // name.
    ASSERT_TRUE(log.open(path));
    log.close();
    EXPECT_TRUE(readFile(path).isEmpty());
}

// Both threads write to one log without any lock of their own, so keeping a line and its CR LF
// together is up to writeLine.
TEST_F(TechLogs, TwoWritersNeverInterleaveLines)
{
    TechLog log;
    const QString path = tmp.filePath(u"LOG_GAZ.TXT"_s);
    ASSERT_TRUE(log.open(path));
    const QString a = u"A"_s.repeated(300);
    // In CP1251 this letter is a single byte, so both kinds of line have the same length and
    // differ only in content.
    const QString b = u"Б"_s.repeated(300);
    std::thread t1([&] {
        for (int i = 0; i < 500; ++i)
            log.writeLine(a);
    });
    std::thread t2([&] {
        for (int i = 0; i < 500; ++i)
            log.writeLine(b);
    });
    t1.join();
    t2.join();
    log.close();
    const QList<QByteArray> lines = readFile(path).split('\n');
    ASSERT_EQ(lines.size(), 1001); // last one empty after the final CR LF
    // Splitting at LF leaves the CR at the end of each line, so it is part of the comparison.
    const QByteArray la = encodeCp1251(a) + '\r';
    const QByteArray lb = encodeCp1251(b) + '\r';
    int countA = 0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(lines[i] == la || lines[i] == lb) << "line " << i;
        countA += lines[i] == la;
    }
    // All 1000 lines were already found to be one kind or the other, so 500 of the first also
    // proves 500 of the second.
    EXPECT_EQ(countA, 500);
}

TEST_F(Fixture, MenuTogglesKeepEngineAndCombinedExclusive)
{
    EXPECT_TRUE(logs.toggleEngineLog());
    EXPECT_TRUE(logs.toggleCombinedLog(1));
    EXPECT_FALSE(logs.engineLogOn());
    // Switching the combined log on also puts a zero frame of the gas type's length in place, 45
    // bytes for type 1, so records can be built before the first gas answer.
    EXPECT_EQ(logs.gasDiag().frame(), QByteArray(45, '\0'));
    EXPECT_TRUE(logs.toggleEngineLog());
    EXPECT_FALSE(logs.combinedLogOn());
    EXPECT_TRUE(logs.toggleGasLog());
    // The gas log is independent: switching it on leaves the engine log as it was.
    EXPECT_TRUE(logs.engineLogOn());
}

} // namespace

namespace {

using OpenedFiles = Fixture;

// What a recording names at its end: every file opened for writing, each
// once, in the order first opened; a connection's log per connection, and a
// technology log switched on twice once.
TEST_F(OpenedFiles, EachFileOnceInTheOrderOpened)
{
    EXPECT_TRUE(logs.openedFiles().isEmpty());
    ASSERT_TRUE(logs.setEngineTechLog(true));
    logs.setEngineLog(true);
    logs.setGasLog(true);
    logs.writeEngineLogRecord(extendedRx(116, 1), true, 1, 0); // opens
    logs.writeEngineLogRecord(extendedRx(116, 2), true, 1, 0);
    logs.closeEngineLog();
    clock = clock.addSecs(7);
    // The clock now shows 14:05:16. The gas file is opened before the next engine answer arrives,
    // so it comes ahead of the second engine file in the list.
    logs.openGasLog(0);
    logs.writeGasLogRecord(gasFrame(34));
    logs.writeEngineLogRecord(extendedRx(116, 3), true, 1, 0); // the next connection's file
    ASSERT_TRUE(logs.setEngineTechLog(false));
    // Opens LOG.TXT a second time; the list must keep its first place and not name it again.
    ASSERT_TRUE(logs.setEngineTechLog(true));
    const QDir d(tmp.path());
    EXPECT_EQ(logs.openedFiles(),
              QStringList({d.filePath(u"LOG.TXT"_s), d.filePath(u"2009-03-15-14-05-09.log1"_s),
                           d.filePath(u"gbo_2009-03-15-14-05-16.log8"_s), d.filePath(u"2009-03-15-14-05-16.log1"_s)}));
}

} // namespace
