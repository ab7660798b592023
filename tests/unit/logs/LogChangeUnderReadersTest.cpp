// A log that changes while it is read: cut short under the readers (a stick
// pulled out, a share rewritten by another program), every read past the new
// end gives 0 and the exports stop with the reason; nothing faults. Each case
// runs in a child process, so a read that faults shows as a failed test
// instead of ending the run.
#include "core/logs/ArrayExport.h"
#include "core/logs/LogExplorerModel.h"
#include "core/logs/LogExport.h"
#include "core/logs/LogFields.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"
#include "core/tables/ParamTableModel.h"
#include "support/LogBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::testing::LogBuilder;

namespace {

// The source directory is fixed when the test is compiled, so the tables are found whatever
// directory the test runs from.
const QString kConfig = QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG");
const QLocale kUk(QLocale::Ukrainian, QLocale::Ukraine);

// What the child found: "name=value" facts, or how it ended.
struct ChildFacts {
    // False until the child has ended by itself with status 0. With no pipe, or a child killed by
    // a signal, it stays false and `how` carries the reason the tests print.
    bool exitedNormally = false;
    std::string how;
    std::map<std::string, std::string> facts;
    std::string operator[](const std::string &key) const
    {
        // A fact that was not reported reads as "(missing)", so a body that returned early, say
        // because the log did not open, fails the comparisons with a readable text. The lookup
        // adds no entry, unlike the map's own operator[].
        const auto it = facts.find(key);
        return it == facts.end() ? std::string("(missing)") : it->second;
    }
};

using Facts = std::map<std::string, std::string>;

// Forks, runs `body` in the child and brings its facts back through a pipe as text. The body works
// on the child's copy of memory: it can use what it captured by reference, but what it changes
// there is not seen by the parent. So bodies return facts, and the expectations are checked in the
// parent.
ChildFacts runInChild(const std::function<Facts()> &body)
{
    ChildFacts result;
    int fds[2];
    if (::pipe(fds) != 0) {
        result.how = "no pipe";
        return result;
    }
    const pid_t pid = ::fork();
    // The child leaves through _exit, which runs no destructors of the objects copied from the
    // parent. The caller's QTemporaryDir is among them, so the directory is not removed by the
    // child while the parent still holds it.
    if (pid == 0) {
        ::close(fds[0]);
        std::string text;
        // One fact per line. A value may hold "=", since the parent splits at the first one, but a
        // line break inside it would end the value there.
        for (const auto &[k, v] : body())
            text += k + "=" + v + "\n";
        const char *p = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            // A write to a pipe may take only part of the bytes, so the loop goes on from where
            // the last one stopped.
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its own write end by now; with it open, the read below would not see
    // the end of the data. Reading comes before waitpid because a pipe holds a limited amount: a
    // child with more to say would block in write while the parent waited for it.
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        // An interrupted read has lost nothing and is tried again; other errors end the reading
        // with what has arrived.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buf, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal leaves `facts` empty, since this returns before the text is
    // parsed.
    if (WIFSIGNALED(status)) {
        result.how = std::string("the reader was killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                     strsignal(WTERMSIG(status)) + ")";
        return result;
    }
    result.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.how = "exit status " + std::to_string(WEXITSTATUS(status));
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        const std::size_t eq = line.find('=');
        // "kept=1099" gives the key "kept" and the value "1099"; a line without "=" is skipped.
        if (eq != std::string::npos)
            result.facts[line.substr(0, eq)] = line.substr(eq + 1);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

std::string str(const QString &s)
{
    // UTF-8, the form in which the expectations look for the Ukrainian words.
    return s.toStdString();
}

// A ".LOGS12" log whose engine speed is 1000 + i in record i.
QString writeLog(const QString &dir, int records)
{
    LogBuilder b(u".LOGS12"_s);
    for (int i = 0; i < records; ++i) {
        // Records 7, 107, 207 and so on are marked, so one mark is left when the log is cut to 100
        // records.
        b.addRecord(i % 100 == 7);
        b.setWord(i, 13, 1000 + i);
    }
    return b.write(dir);
}

// The file goes from 3000 records of 160 bytes, 480000 bytes, to 100 records, 16000 bytes.
constexpr int kRecords = 3000;
constexpr int kLeft = 100;

TEST(LogCutShortUnderReaders, ReadsPastTheNewEndGiveZeroAndTheExportsStop)
{
    QTemporaryDir dir;
    const QString path = writeLog(dir.path(), kRecords);
    const ChildFacts got = runInChild([&] {
        Facts f;
        LogFile log;
        if (!log.open(path))
            return f;
        const QList<LogRow> rows = buildLogRows(log.kind(), kConfig);
        // The cut comes after the log is open and the rows are built. The 7 extra bytes leave a
        // piece of record 100, which must not count as a record: the CSV still has to end after
        // record 99.
        QFile::resize(path, qint64(kLeft) * 160 + 7);
        f["kept"] = std::to_string(readRaw(log, kLeft - 1, 13, 2));
        // Record 2990 starts at byte 478400, far past the new end at 16007, while record 99 above
        // is still whole and reads 1099.
        f["gone"] = std::to_string(readRaw(log, kRecords - 10, 13, 2));
        QBuffer csv;
        csv.open(QIODevice::WriteOnly);
        f["csv"] = writeLogCsv(csv, log, rows, 0, log.lastRecord(), {}, kUk) ? "written" : "stopped";
        f["csvLines"] = std::to_string(csv.data().count('\n'));
        const QString xlsx = dir.filePath(u"out.xlsx"_s);
        QString error;
        f["xlsx"] = writeLogXlsx(xlsx, log, rows, 0, log.lastRecord(), {}, kUk, &error) ? "written" : "stopped";
        f["xlsxError"] = str(error);
        f["xlsxFile"] = QFile::exists(xlsx) ? "there" : "none";
        // The names begin with a dot, so QDir::Hidden is needed to see them. A stopped export must
        // leave neither the workbook nor a working file beside it.
        f["leftovers"] = std::to_string(QDir(dir.path()).entryList({u".ventrak-*"_s}, QDir::Files | QDir::Hidden).size());
        return f;
    });
    ASSERT_TRUE(got.exitedNormally) << got.how;
    EXPECT_EQ(got["kept"], std::to_string(1000 + kLeft - 1));
    EXPECT_EQ(got["gone"], "0");
    EXPECT_EQ(got["csv"], "stopped");
    // The header and the records the file still holds, nothing after them.
    EXPECT_EQ(got["csvLines"], std::to_string(1 + kLeft));
    EXPECT_EQ(got["xlsx"], "stopped");
    EXPECT_NE(got["xlsxError"].find("зменшився"), std::string::npos) << got["xlsxError"];
    EXPECT_EQ(got["xlsxFile"], "none");
    EXPECT_EQ(got["leftovers"], "0");
}

TEST(LogCutShortUnderReaders, CsvAndArrayExportsSayWhy)
{
    QTemporaryDir dir;
    const QString path = writeLog(dir.path(), kRecords);
    const ChildFacts got = runInChild([&] {
        Facts f;
        LogFile log;
        if (!log.open(path))
            return f;
        const QList<LogRow> rows = buildLogRows(log.kind(), kConfig);
        // This cut falls exactly on a record boundary, so record 100 is the first one missing.
        QFile::resize(path, qint64(kLeft) * 160);
        QBuffer csv;
        csv.open(QIODevice::WriteOnly);
        QString error;
        writeLogCsv(csv, log, rows, 0, log.lastRecord(), {}, kUk, &error);
        f["csvError"] = str(error);
        const ArrayExportResult arr = computeArrayExport(log, rows, 0, log.lastRecord());
        f["arrError"] = str(arr.error);
        // The state is taken before refit(), which fits the log to the file as it is now: it
        // returns true for lost records, brings the count to 100 and clears the changed state.
        f["change"] = std::to_string(int(log.change()));
        f["changed"] = log.changedUnderUs() ? "yes" : "no";
        f["refit"] = log.refit() ? "lost" : "same";
        f["records"] = std::to_string(log.recordCount());
        f["afterRefit"] = log.changedUnderUs() ? "yes" : "no";
        // The records left export again, whole.
        error.clear();
        // A fresh buffer for the second export. lastRecord() is 99 after the refit, so the same
        // call now stays inside the file and succeeds.
        QBuffer again;
        again.open(QIODevice::WriteOnly);
        f["again"] = writeLogCsv(again, log, rows, 0, log.lastRecord(), {}, kUk, &error) ? "written" : str(error);
        return f;
    });
    ASSERT_TRUE(got.exitedNormally) << got.how;
    EXPECT_NE(got["csvError"].find("зменшився під час читання"), std::string::npos) << got["csvError"];
    // Records count from 0: with 0 to 99 left, the export stops at 100.
    EXPECT_NE(got["csvError"].find("Експорт зупинено на записі 100"), std::string::npos) << got["csvError"];
    EXPECT_NE(got["arrError"].find("масив не записано"), std::string::npos) << got["arrError"];
    EXPECT_EQ(got["change"], std::to_string(int(LogFile::Change::Shrunk)));
    EXPECT_EQ(got["changed"], "yes");
    EXPECT_EQ(got["refit"], "lost");
    EXPECT_EQ(got["records"], std::to_string(kLeft));
    EXPECT_EQ(got["afterRefit"], "no");
    EXPECT_EQ(got["again"], "written");
}

// The explorer's model at "Кінець" of a log cut short: it tells what
// happened once, and shows the last window of the records left.
TEST(LogCutShortUnderReaders, TheExplorerShowsWhatIsLeft)
{
    QTemporaryDir dir;
    const QString path = writeLog(dir.path(), kRecords);
    const QString ini = dir.filePath(u"Ventrak.ini"_s);
    const ChildFacts got = runInChild([&] {
        Facts f;
        LogExplorerModel model(kConfig, ini);
        QStringList told;
        // Model and receiver live in one thread, so the slot runs inside the call that emits;
        // `told` is up to date after each act() without an event loop.
        QObject::connect(&model, &LogExplorerModel::logChanged, &model, [&](const QString &t) { told.append(t); });
        if (!model.openLog(path))
            return f;
        // Puts the current record well past the coming end, so the model has to move back and not
        // merely lower its last record.
        model.goTo(1500);
        QFile::resize(path, qint64(kLeft) * 160 + 3);
        model.act(NavAction::End);
        f["told"] = std::to_string(told.size());
        f["text"] = str(told.value(0));
        f["last"] = std::to_string(model.last());
        f["current"] = std::to_string(model.current());
        f["status"] = str(model.statusText());
        f["speed"] = str(model.grid()->cell(0, LiveCol::Value));
        // Stepping on reads nothing more that is missing: nothing more to tell.
        model.act(NavAction::StepBack);
        model.act(NavAction::End);
        f["toldAfter"] = std::to_string(told.size());
        return f;
    });
    ASSERT_TRUE(got.exitedNormally) << got.how;
    EXPECT_EQ(got["told"], "1");
    EXPECT_NE(got["text"].find("зменшився"), std::string::npos) << got["text"];
    EXPECT_NE(got["text"].find("0–99"), std::string::npos) << got["text"];
    EXPECT_EQ(got["last"], std::to_string(kLeft - 1));
    // The window spans 25 steps, so the last one that fits starts at 99 - 25 = 74. The status
    // "74/99" and the speed 1000 + 74 = 1074 follow from that.
    EXPECT_EQ(got["current"], std::to_string(kLeft - 1 - 25));
    EXPECT_EQ(got["status"], "74/99");
    EXPECT_EQ(got["speed"], "1074");
    EXPECT_EQ(got["toldAfter"], "1");
}

// The explorer steps, pages and jumps between marks through a log that
// another program cuts short, grows again and replaces meanwhile, for a
// couple of seconds: every step shows records or zeros, and the model goes
// on with the records that are there.
TEST(LogCutShortUnderReaders, SoakOfTheExplorerOnAChangingLog)
{
    QTemporaryDir dir;
    const QString path = writeLog(dir.path(), 4000);
    // The full contents are kept in memory before the fork, so the child can restore the file
    // after any cut.
    QByteArray whole;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        whole = f.readAll();
    }
    const QString ini = dir.filePath(u"Ventrak.ini"_s);
    const ChildFacts got = runInChild([&] {
        Facts f;
        LogExplorerModel model(kConfig, ini);
        int told = 0;
        QObject::connect(&model, &LogExplorerModel::logChanged, &model, [&](const QString &) { ++told; });
        if (!model.openLog(path))
            return f;
        model.setWindowPoints(200);
        const NavAction actions[] = {NavAction::End,   NavAction::PageForward, NavAction::StepForward,
                                     NavAction::StepBack, NavAction::PageBack,  NavAction::Start};
        // The seed fixes the order of the picks, but the clock decides how many rounds run, so
        // step counts differ between runs.
        std::mt19937 rng(22);
        QElapsedTimer clock;
        clock.start();
        int steps = 0, broken = 0;
        while (clock.elapsed() < 2000) {
            // Four of the six picks change the file; 4 and 5 leave it alone, so the model also
            // steps through a file that stays as the previous round left it.
            switch (rng() % 6) {
            case 0: // cut short, not on a record boundary
                QFile::resize(path, qint64(rng() % whole.size()));
                break;
            case 1: { // grown back with what was there
                QFile out(path);
                // WriteOnly truncates first, so the same file passes through length 0 before it
                // grows back.
                if (out.open(QIODevice::WriteOnly))
                    out.write(whole);
                break;
            }
            case 2: { // replaced by another file under the same name
                const QString other = path + u".new"_s;
                QFile out(other);
                if (out.open(QIODevice::WriteOnly))
                    out.write(whole.left(qint64(rng() % whole.size())));
                out.close();
                // QFile::rename does not overwrite, so the old name has to be freed first. Closing
                // `out` before that puts all its bytes on disk under the new name.
                QFile::remove(path);
                QFile::rename(other, path);
                break;
            }
            case 3: // emptied
                QFile::resize(path, 0);
                break;
            default:
                break;
            }
            for (int k = 0; k < 5; ++k, ++steps) {
                // 0 to 5 index `actions`, 6 and 7 jump between marks. Each round makes five such
                // steps.
                const unsigned pick = rng() % 8;
                if (pick < 6)
                    model.act(actions[pick]);
                else if (pick == 6)
                    model.nextMark();
                else
                    model.previousMark();
                (void)model.chartValues(1);
                // The current record must stay within the records there are. The max allows a
                // current of 0 when last() is below 0.
                if (model.current() > std::max(0, model.last()))
                    ++broken;
            }
            // About one round in thirty restores the file and opens it anew. It is closed before
            // openLog so that all its bytes are written; the file is whole then, so a failed open
            // counts as broken.
            if (rng() % 30 == 0) {
                QFile out(path);
                if (out.open(QIODevice::WriteOnly))
                    out.write(whole);
                out.close();
                if (!model.openLog(path))
                    ++broken;
            }
        }
        f["steps"] = std::to_string(steps);
        f["broken"] = std::to_string(broken);
        // How often the model tells depends on timing, so only whether it told at all is reported.
        f["told"] = told > 0 ? "yes" : "no";
        return f;
    });
    ASSERT_TRUE(got.exitedNormally) << got.how;
    // At five steps a round this asks for at least 11 rounds, so a run that hardly moved does not
    // pass.
    EXPECT_GT(std::stoi(got["steps"]), 50);
    EXPECT_EQ(got["broken"], "0");
    EXPECT_EQ(got["told"], "yes");
}

} // namespace
