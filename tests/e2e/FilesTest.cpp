// The files the programs are given and the files they write, probed from
// outside: an output that is an input or a FIFO is refused, a FIFO where a
// file is read does not hang, a full disk is a failure with a message, and a
// refused file in screenshot mode still ends the run with its message saved.
#include "support/E2eSupport.h"
#include "support/LogBuilder.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using ventrak::e2e::ProgramRun;

namespace {

// These tests start the built programs as child processes and judge them by exit status, output
// text and what is left on disk. Each test builds its files in its own temporary folder, calls
// run(), then compares the folder with a state recorded beforehand or known in advance. run()
// applies a ChildSetup inside the child, so the umask and file-size limit never reach the test
// process. The programs run under a Ukrainian UTF-8 locale, and the expected message fragments
// depend on that.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    // The mask keeps the permission and set-id bits and drops the file type, so the result
    // compares directly with values such as 0640. A failed stat gives mode_t(-1), which no masked
    // mode can equal.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

void makeFifo(const QString &path)
{
    // ASSERT_EQ returns from this helper only, not from the test that called it, and it needs a
    // function returning void.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
}

// One run with what the child process gets before it starts: a umask, a
// file-size limit with SIGXFSZ at its default (as a shell's ulimit -f leaves
// it), so that a program that does not ignore the signal is killed by it.
struct ChildSetup {
    mode_t umask = 022;
    // Only the soft limit is set from this value, so the default means no limit on file size.
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

// After a timeout the child is killed and the result comes back without finished being set here.
// Tests about hanging therefore assert finished before they look at the exit status.
ProgramRun run(const QString &program, const QStringList &args, ChildSetup setup = {}, int timeoutMs = 30000)
{
    QProcess p;
    QProcessEnvironment env = ventrak::e2e::environmentWithLocale(u"uk_UA.UTF-8"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    p.setProcessEnvironment(env);
    // The modifier runs in the child between fork and exec. The setup is captured by value, and
    // the changes to umask, signal and limit stay out of the test process.
    p.setChildProcessModifier([setup] {
        ::umask(setup.umask);
        // An ignored signal stays ignored across exec, so the default has to be restored
        // explicitly in case the test runner was started with SIGXFSZ ignored.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        // The current limits are read first so that the hard limit is passed back unchanged; an
        // ordinary process could not raise it again.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = setup.fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(QDir(QString::fromUtf8(VENTRAK_BIN_DIR)).filePath(program), args);
    ProgramRun r;
    if (!p.waitForFinished(ventrak::testing::scaledMs(timeoutMs))) {
        p.kill();
        p.waitForFinished(ventrak::testing::scaledMs(3000));
        return r;
    }
    r.finished = true;
    // Death by a signal becomes -1, which matches none of the statuses 0 and 1 expected here.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString smallLog(const QString &dir)
{
    ventrak::testing::LogBuilder log(u".LOGS12"_s);
    log.addRecords(20);
    return log.write(dir, u"a"_s);
}

// The name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores. The output member is a plain function pointer, so its lambdas cannot capture
// anything.
struct OutputCase {
    const char *name;
    // Makes the output next to the log and returns its path.
    QString (*output)(const QString &dir, const QString &log);
    const char16_t *reasonHas;
};

// GoogleTest finds this function through the parameter's type and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const OutputCase &c, std::ostream *os)
{
    *os << c.name;
}

class WorkbookOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(WorkbookOutput, IsRefusedAndTheLogStays)
{
    QTemporaryDir dir;
    const QString log = smallLog(dir.path());
    const QByteArray bytes = readAll(log);
    const QString out = GetParam().output(dir.path(), log);
    const QFileInfo before(out);
    const ProgramRun r = run(u"ventrak-cli"_s, {u"log"_s, u"xlsx"_s, log, out}, {}, 20000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(u"OK"_s)) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf16(GetParam().reasonHas))) << r.err.toStdString();
    EXPECT_EQ(readAll(log), bytes);
    EXPECT_EQ(QFileInfo(out).isSymLink(), before.isSymLink());
    // Without System the FIFO would not be listed, and without Hidden a leftover temporary file
    // with a dot name would go unnoticed. One entry is expected when the output is the log itself,
    // two when the log and a separate output stand side by side.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              out == log ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkbookOutput,
    ::testing::Values(OutputCase{"theLogItself", [](const QString &, const QString &log) { return log; }, u"вхідний"},
                      OutputCase{"aLinkToTheLog",
                                 [](const QString &dir, const QString &log) {
                                     const QString link = dir + u"/a.xlsx"_s;
                                     // The link has a different path from the log, so comparing
                                     // the two path strings would not reveal that they are the
                                     // same file.
                                     QFile::link(log, link);
                                     return link;
                                 },
                                 u"вхідний"},
                      OutputCase{"aFifo",
                                 [](const QString &dir, const QString &) {
                                     const QString fifo = dir + u"/a.xlsx"_s;
                                     // Opening a FIFO for writing normally waits for a reader, and
                                     // there is none here. A program that tried it would run into
                                     // the test's timeout.
                                     makeFifo(fifo);
                                     return fifo;
                                 },
                                 u"не звичайний файл"},
                      OutputCase{"aReadOnlyWorkbook",
                                 [](const QString &dir, const QString &) {
                                     const QString book = dir + u"/a.xlsx"_s;
                                     QFile f(book);
                                     // The old content has to be written before the mode drops to
                                     // 0444, because after that an ordinary user could not open
                                     // the file for writing.
                                     if (f.open(QIODevice::WriteOnly))
                                         f.write("old");
                                     f.close();
                                     ::chmod(QFile::encodeName(book).constData(), 0444);
                                     return book;
                                 },
                                 u"лише для читання"}),
    [](const ::testing::TestParamInfo<OutputCase> &i) { return std::string(i.param.name); });

TEST(WorkbookModes, ANewWorkbookFollowsTheUmaskAndAnOldOneKeepsItsMode)
{
    QTemporaryDir dir;
    const QString log = smallLog(dir.path());
    const QString fresh = dir.filePath(u"new.xlsx"_s);
    const ProgramRun made = run(u"ventrak-cli"_s, {u"log"_s, u"xlsx"_s, log, fresh}, {.umask = 027});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // A new file asked for with 0666 under umask 027 ends up as 0640.
    EXPECT_EQ(modeOf(fresh), mode_t(0640));
    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0664), 0);
    // The umask 077 would give a newly created file 0600. Finding 0664 afterwards shows that the
    // mode came from the old workbook and not from the umask.
    const ProgramRun again = run(u"ventrak-cli"_s, {u"log"_s, u"xlsx"_s, log, fresh}, {.umask = 077});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(modeOf(fresh), mode_t(0664));
    // A workbook is a ZIP container, whose first two bytes are "PK". This shows the second run
    // left a real workbook behind.
    EXPECT_TRUE(readAll(fresh).startsWith("PK"));
}

TEST(FifoInput, ALogThatIsAFifoIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"p.log2"_s);
    makeFifo(fifo);
    // Nobody ever opens the writing end, so a plain blocking open for reading would wait until the
    // timeout.
    const ProgramRun r = run(u"ventrak-cli"_s, {u"log"_s, u"info"_s, fifo}, {}, 10000);
    ASSERT_TRUE(r.finished) << "ventrak-cli waited on the FIFO";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"не звичайний файл"_s)) << r.err.toStdString();
}

TEST(FullDisk, AFailedCalibrationExportIsAFailureAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString sample = QDir(QString::fromUtf8(VENTRAK_BIN_DIR)).filePath(u"FLASH/sample.bin"_s);
    const QString out = dir.filePath(u"uoz.Bin3"_s);
    {
        // The inner block closes the file, and so flushes it, before the child looks at it.
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old calibration");
    }
    // Room for 100 bytes: the 512-byte table does not fit. SIGXFSZ is at its
    // default, so a program that did not ignore it would be killed.
    const ProgramRun r =
        run(u"ventrak-cli"_s, {u"fw"_s, u"export"_s, sample, u"T_UOZ"_s, out}, {.fileSizeLimit = 100});
    ASSERT_TRUE(r.finished);
    // A program killed by SIGXFSZ also counts as finished, but run() reports it as -1. Status 1
    // means it noticed the failed write and ended by itself.
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(u"Ok!"_s));
    EXPECT_TRUE(r.err.contains(u"перевищено"_s)) << r.err.toStdString();
    EXPECT_EQ(readAll(out), "old calibration");
    // Hidden files are listed too, so a partly written temporary file left next to the old one
    // would fail here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"uoz.Bin3"_s});

    // The firmware file is the export's input: never its output.
    const QString copy = dir.filePath(u"copy.bin"_s);
    ASSERT_TRUE(QFile::copy(sample, copy));
    const QByteArray firmware = readAll(copy);
    // This run has no size limit, so the failure has to come from the output being the input.
    const ProgramRun self = run(u"ventrak-cli"_s, {u"fw"_s, u"export"_s, copy, u"T_UOZ"_s, copy});
    EXPECT_EQ(self.exitCode, 1);
    EXPECT_TRUE(self.err.contains(u"вхідний"_s)) << self.err.toStdString();
    EXPECT_EQ(readAll(copy), firmware);
}

struct ShotCase {
    const char *name;
    const char16_t *option;
};

class ScreenshotOfARefusal : public ::testing::TestWithParam<ShotCase> {};

TEST_P(ScreenshotOfARefusal, SavesTheMessageAndQuits)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(u"bad.log1"_s);
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The same 1000 bytes serve both options: they must be refused as a log and as firmware
        // alike.
        f.write(QByteArray(1000, 'x'));
    }
    const QString shots = dir.filePath(u"shots"_s);
    const ProgramRun r = run(u"ventrak"_s,
                             {u"--data-dir"_s, dir.path(), u"--screenshot"_s, shots, u"--screenshot-after"_s,
                              u"300"_s, QString::fromUtf16(GetParam().option), bad},
                             {}, 30000);
    ASSERT_TRUE(r.finished) << "ventrak did not quit";
    // The refusal is shown as a message in the window, and the run itself still counts as
    // successful.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // QFileInfo gives size 0 for a file that does not exist, so this one check covers both a
    // missing and an empty picture.
    EXPECT_TRUE(QFileInfo(shots + u"/message.png"_s).size() > 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u"message.png"_s)) << r.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenshotOfARefusal,
                         ::testing::Values(ShotCase{"openLog", u"--open-log"}, ShotCase{"openFirmware", u"--open-firmware"}),
                         [](const ::testing::TestParamInfo<ShotCase> &i) { return std::string(i.param.name); });

} // namespace
