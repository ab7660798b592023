// Room on the disks for a workbook export: the estimate of what it takes,
// the choice of the folder for the library's temporary files, and a refusal
// before anything is written when neither folder has room.
#include "core/logs/LogExport.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"
#include "core/logs/WorkbookSpace.h"
#include "support/LogBuilder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::testing::LogBuilder;

namespace {

// Fixed instead of the system's locale, so the decimal comma in the expected texts holds on any
// machine.
const QLocale kUk(QLocale::Ukrainian, QLocale::Ukraine);
// 64 bits wide on purpose: 3900 * kMB, used below, is about 4.09 billion and would overflow an
// int.
constexpr qint64 kMB = qint64(1) << 20;

// Peaks measured on this machine with libxlsxwriter 1.1.4 in constant-memory
// mode: the library's temporary files (the sheets and the copy of the sheet
// being packed) and the finished workbook, for logs of random bytes and of
// all-ones bytes (every bit "Так", the longest numbers).
struct Measured {
    // Becomes part of the test's name through the generator below, so it must be unique and hold
    // only letters, digits and underscores.
    const char *name;
    qint64 records;
    int columns;
    // Both sizes are in bytes. The largest here is over 3.3 billion, beyond what an int can hold.
    qint64 temporary;
    qint64 workbook;
};

class WorkbookSpaceEstimate : public ::testing::TestWithParam<Measured> {};

TEST_P(WorkbookSpaceEstimate, CoversTheMeasuredPeakWithoutOverstatingIt)
{
    // The estimate sees only the number of records and columns, so one result must cover logs of
    // any content. For 20000 records of 116 columns, the temporary figure has to be at least
    // 189071299 (all ones) and at most 171193169 * 3 / 2 + 2 MB = 258886905 (random bytes).
    const Measured &m = GetParam();
    const WorkbookSpaceNeed need = workbookSpaceNeeded(m.records, m.columns);
    EXPECT_GE(need.temporary, m.temporary);
    EXPECT_GE(need.workbook, m.workbook);
    // On the safe side, not so far over that an export that fits is refused.
    EXPECT_LE(need.temporary, m.temporary * 3 / 2 + 2 * kMB);
    // The margin is wider than for the temporary files because the packed size depends heavily on
    // the content. For 20000 by 116 the estimate must reach 13782754 for random bytes, yet stay
    // within 7128746 * 4 + 2 MB = 30612136 for all ones.
    EXPECT_LE(need.workbook, m.workbook * 4 + 2 * kMB);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, WorkbookSpaceEstimate,
    ::testing::Values(Measured{"randomS13_20k", 20000, 116, 171193169, 13782754},
                      Measured{"onesS13_20k", 20000, 116, 189071299, 7128746},
                      Measured{"randomS13_200k", 200000, 116, 1773006305, 138107451},
                      Measured{"randomB3_20k", 20000, 76, 111532783, 9594040},
                      Measured{"randomG_200k", 200000, 33, 505949205, 32013153},
                      Measured{"onesG_20k", 20000, 33, 59022920, 1955546},
                      // Past a sheet's last row: two sheets, the first copied while packed.
                      Measured{"onesG_1100k", 1100000, 33, 3341724097, 108908744}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WorkbookSpace, EstimateGrowsWithRecordsAndColumns)
{
    // Even a tiny log needs some room, but under 2 MB of temporary files, so a fixed allowance in
    // the estimate cannot grow unnoticed and block small exports.
    const WorkbookSpaceNeed small = workbookSpaceNeeded(6, 2);
    EXPECT_GT(small.temporary, 0);
    EXPECT_GT(small.workbook, 0);
    EXPECT_LT(small.temporary, 2 * kMB);
    const WorkbookSpaceNeed more = workbookSpaceNeeded(1000000, 116);
    EXPECT_GT(workbookSpaceNeeded(2000000, 116).temporary, more.temporary);
    EXPECT_GT(workbookSpaceNeeded(1000000, 117).workbook, more.workbook);
    // A million records of the widest log: several GB of temporary files.
    EXPECT_GT(more.temporary, 10 * 1000 * kMB);
}

TEST(WorkbookSpace, MegabytesWithOneDecimalAndTheLocalesPoint)
{
    EXPECT_EQ(megabytesNeeded(kMB, kUk), u"1,0"_s);
    // One byte over 1.0 already shows as 1.1. With needs rounded up and free room rounded down, a
    // need larger than the free room is always shown as a larger number, so a refusal cannot read
    // "needs 1,9, free 1,9".
    EXPECT_EQ(megabytesNeeded(kMB + 1, kUk), u"1,1"_s); // what is needed, rounded up
    EXPECT_EQ(megabytesFree(2 * kMB - 1, kUk), u"1,9"_s); // what is free, rounded down
    // No group separator is put between the thousands: 3900,5 and not 3 900,5.
    EXPECT_EQ(megabytesNeeded(3900 * kMB + kMB / 2, kUk), u"3900,5"_s);
    EXPECT_EQ(megabytesFree(0, kUk), u"0,0"_s);
    EXPECT_EQ(megabytesNeeded(kMB / 2, QLocale::c()), u"0.5"_s);
}

// Folders on made-up disks: name → free bytes and device; a folder not in
// the table cannot be asked.
struct Disks {
    QHash<QString, FolderSpace> folders;
    FolderSpaceLookup lookup() const
    {
        // The table is copied into the lambda, so later edits of `folders` do not reach a lookup
        // already handed out; call lookup() again after a change.
        return [f = folders](const QString &folder) -> std::optional<FolderSpace> {
            if (!f.contains(folder))
                return std::nullopt;
            return f.value(folder);
        };
    }
};

struct PlanCase {
    const char *name;
    qint64 targetFree; // -1: cannot be asked
    qint64 tempFree;   // -1: cannot be asked
    bool oneDisk;
    const char16_t *chosen; // u"tmp", u"out" or nullptr (refused)
};

// Each case sets the free room of two folders and whether they share a disk, then checks which
// folder the plan picks for the temporary files.
class WorkbookSpacePlanCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(WorkbookSpacePlanCases, ChoosesTheFolderOrRefuses)
{
    const PlanCase &c = GetParam();
    // 100 MB of temporary files, 10 MB of workbook.
    const WorkbookSpaceNeed need{100 * kMB, 10 * kMB};
    Disks disks;
    // A folder given as -1 is left out of the table, so the lookup returns nullopt for it. That
    // means "unknown", which the plan treats differently from 0, a full disk.
    if (c.targetFree >= 0)
        disks.folders.insert(u"/out"_s, {c.targetFree, 1});
    // Equal device numbers are what tells the plan that both folders draw on the same free room;
    // the target is always on device 1.
    if (c.tempFree >= 0)
        disks.folders.insert(u"/tmp"_s, {c.tempFree, c.oneDisk ? 1u : 2u});
    const WorkbookSpacePlan plan = planWorkbookSpace(need, u"/out"_s, u"/tmp"_s, disks.lookup(), kUk);
    // The plan fills one of its two fields: a folder when the export may go on, a refusal when it
    // may not.
    if (c.chosen) {
        EXPECT_EQ(plan.temporaryFolder, u"/"_s + QString::fromUtf16(c.chosen));
        EXPECT_TRUE(plan.refusal.isEmpty()) << plan.refusal.toStdString();
    } else {
        EXPECT_TRUE(plan.temporaryFolder.isEmpty());
        EXPECT_TRUE(plan.refusal.startsWith(u"Замало місця на диску"_s)) << plan.refusal.toStdString();
        EXPECT_TRUE(plan.refusal.contains(u"\"/out\""_s)) << plan.refusal.toStdString();
    }
}

// With separate disks, 100 MB in the temporary folder and 10 MB in the target are just enough. At
// 99 MB the temporary files move to the target, which then has to hold both, 110 MB; 109 MB is
// refused. On one disk the two add up as well, so 110 MB passes and 109 MB does not. A target one
// byte short of the workbook is refused whatever the other folder has, while a target that cannot
// be asked is accepted.
INSTANTIATE_TEST_SUITE_P(
    Disks, WorkbookSpacePlanCases,
    ::testing::Values(
        PlanCase{"tempHasRoom", 10 * kMB, 100 * kMB, false, u"tmp"},
        PlanCase{"tempFullTargetHasRoomForBoth", 110 * kMB, 99 * kMB, false, u"out"},
        PlanCase{"bothFull", 109 * kMB, 99 * kMB, false, nullptr},
        PlanCase{"targetTooSmallForTheWorkbook", 10 * kMB - 1, 1000 * kMB, false, nullptr},
        PlanCase{"oneDiskWithRoomForBoth", 110 * kMB, 110 * kMB, true, u"tmp"},
        PlanCase{"oneDiskTooSmallForBoth", 109 * kMB, 109 * kMB, true, nullptr},
        PlanCase{"tempCannotBeAsked", 110 * kMB, -1, false, u"out"},
        PlanCase{"tempCannotBeAskedTargetFull", 109 * kMB, -1, false, nullptr},
        // Nothing is refused on a guess.
        PlanCase{"targetCannotBeAsked", -1, 1, false, u"out"},
        PlanCase{"targetCannotBeAskedTempHasRoom", -1, 100 * kMB, false, u"tmp"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WorkbookSpace, RefusalNamesWhatIsNeededAndWhere)
{
    // The extra byte shows the rounding in the text: 110 MB + 1 byte becomes 110,1 and 10 MB + 1
    // byte becomes 10,1, while an exact 100 MB stays 100,0.
    const WorkbookSpaceNeed need{100 * kMB, 10 * kMB + 1};
    Disks disks;
    disks.folders.insert(u"/home/bench/Книги"_s, {50 * kMB + kMB / 2, 1});
    disks.folders.insert(u"/tmp"_s, {20 * kMB, 2});
    // The target could hold the workbook alone but not the temporary file too, and the other
    // folder cannot hold the temporary file, so the text gives both ways out with their figures.
    const WorkbookSpacePlan both = planWorkbookSpace(need, u"/home/bench/Книги"_s, u"/tmp"_s, disks.lookup(), kUk);
    EXPECT_EQ(both.refusal,
              u"Замало місця на диску: книга з тимчасовим файлом займе до 110,1 МБ у теці \"/home/bench/Книги\", а "
              "вільно 50,5 МБ; або тимчасовий файл до 100,0 МБ — у теці \"/tmp\", а там вільно 20,0 МБ. "
              "Звільніть місце або виберіть іншу теку; експорт не почато."_s);

    // Now the target cannot hold even the workbook. Room elsewhere would not help, so the text
    // drops the temporary file and its folder.
    disks.folders[u"/home/bench/Книги"_s].available = 5 * kMB;
    const WorkbookSpacePlan book = planWorkbookSpace(need, u"/home/bench/Книги"_s, u"/tmp"_s, disks.lookup(), kUk);
    EXPECT_EQ(book.refusal, u"Замало місця на диску: книга займе до 10,1 МБ, а в теці \"/home/bench/Книги\" вільно "
                            "5,0 МБ. Звільніть місце або виберіть іншу теку; експорт не почато."_s);
}

TEST(WorkbookSpace, TheRealFileSystemIsAsked)
{
    QTemporaryDir dir;
    const std::optional<FolderSpace> here = folderSpace(dir.path());
    ASSERT_TRUE(here.has_value());
    EXPECT_GT(here->available, 0);
    EXPECT_FALSE(folderSpace(dir.filePath(u"missing"_s)).has_value());
    // A path that exists but is a regular file gives nullopt too, so checking for existence alone
    // would not be enough.
    QFile file(dir.filePath(u"file"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(folderSpace(file.fileName()).has_value());
}

// Files this process holds open that are already deleted (the library's
// temporary files) and lie in `folder`.
int deletedFilesOpenIn(const QString &folder)
{
    int n = 0;
    // The links in /proc hold resolved paths, so a folder reached through a symlink would never
    // match without canonicalPath(). The slash keeps "books" from matching "books2". The folder
    // must exist: for a missing one canonicalPath() is empty, and the prefix "/" would match every
    // absolute path.
    const QString prefix = QDir(folder).canonicalPath() + u'/';
    for (const QString &fd : QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char buf[PATH_MAX];
        const ssize_t len = ::readlink(QFile::encodeName(u"/proc/self/fd/"_s + fd).constData(), buf, sizeof buf);
        // A descriptor from the listing may be closed by now; readlink() then returns -1 and the
        // entry is skipped.
        if (len <= 0)
            continue;
        // readlink() adds no terminating zero, so the length has to be passed along.
        const QString to = QFile::decodeName(QByteArray(buf, qsizetype(len)));
        // Linux appends this suffix to the link of a file that is unlinked but still open.
        if (to.startsWith(prefix) && to.endsWith(u" (deleted)"_s))
            ++n;
    }
    return n;
}

// Exports a real log of 50 records into real folders, while the free room reported for them is
// made up. Tests call giveRoom() before each export that needs other figures.
class WorkbookSpaceExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(target()));
        ASSERT_TRUE(QDir().mkpath(temp()));
        LogBuilder b(u".LOG1"_s);
        for (int i = 0; i < 50; ++i)
            b.setWord(b.addRecord(i == 3), 13, 800 + i);
        ASSERT_TRUE(log.open(b.write(dir.path())));
        rows = buildLogRows(log.kind(), QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"));
        options.temporaryFolder = temp();
    }
    QString target() const { return dir.filePath(u"books"_s); }
    QString temp() const { return dir.filePath(u"tmp"_s); }
    void giveRoom(qint64 targetFree, qint64 tempFree)
    {
        // The free amounts are copied but target() and temp() are called through `this`, which is
        // fine as `options` lives in the same fixture. The differing device numbers make the two
        // folders count as separate disks.
        options.folderSpace = [=, this](const QString &folder) -> std::optional<FolderSpace> {
            if (folder == target())
                return FolderSpace{targetFree, 1};
            if (folder == temp())
                return FolderSpace{tempFree, 2};
            return std::nullopt;
        };
    }
    QStringList filesIn(const QString &folder) const
    {
        // Hidden files are listed too, so a leftover whose name starts with a dot is not missed.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Declared before `log`, hence destroyed after it: the folder is removed only once the log
    // object is gone.
    QTemporaryDir dir;
    LogFile log;
    QList<LogRow> rows;
    XlsxOptions options;
};

TEST_F(WorkbookSpaceExport, TheLibrarysTemporaryFileGoesWhereThereIsRoom)
{
    struct Case {
        const char *name;
        qint64 tempFree;
        bool inTemp;
    } cases[] = {{"tempHasRoom", qint64(1) << 40, true}, {"tempFull", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        giveRoom(qint64(1) << 40, c.tempFree);
        const QString out = target() + u"/book.xlsx"_s;
        // If progress is never reported with done == 0, both stay at -1 and one of the two
        // placement checks below fails.
        int inTarget = -1, inTemp = -1;
        QString error;
        ASSERT_TRUE(writeLogXlsx(out, log, rows, 0, log.lastRecord(), {}, kUk, &error,
                                 [&](qint64 done, qint64) {
                                     // The temporary file is already unlinked while in use, so a
                                     // folder listing cannot show it; it has to be counted through
                                     // the open descriptors while the export is still running.
                                     if (done == 0) {
                                         inTarget = deletedFilesOpenIn(target());
                                         inTemp = deletedFilesOpenIn(temp());
                                     }
                                     return true;
                                 },
                                 options))
            << error.toStdString();
        EXPECT_EQ(inTemp > 0, c.inTemp);
        EXPECT_EQ(inTarget > 0, !c.inTemp);
        // Only the workbook is left, in either case.
        EXPECT_EQ(filesIn(target()), QStringList{u"book.xlsx"_s});
        EXPECT_TRUE(filesIn(temp()).isEmpty());
        EXPECT_EQ(deletedFilesOpenIn(target()) + deletedFilesOpenIn(temp()), 0);
        EXPECT_GT(QFile(out).size(), 1000);
        // Without this, the first round's workbook could satisfy the checks of the second.
        QFile::remove(out);
    }
}

TEST_F(WorkbookSpaceExport, NoRoomIsRefusedBeforeAnythingIsWritten)
{
    // The temporary folder has nothing free, and 1 MB in the target is too little for both files,
    // even for 50 records.
    giveRoom(kMB, 0);
    const QString out = target() + u"/book.xlsx"_s;
    QString error;
    int progressCalls = 0;
    EXPECT_FALSE(writeLogXlsx(out, log, rows, 0, log.lastRecord(), {}, kUk, &error,
                              [&](qint64, qint64) {
                                  ++progressCalls;
                                  return true;
                              },
                              options));
    EXPECT_TRUE(error.startsWith(u"Замало місця на диску"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target()))) << error.toStdString();
    EXPECT_TRUE(error.contains(u" МБ"_s));
    EXPECT_EQ(progressCalls, 0);
    EXPECT_TRUE(filesIn(target()).isEmpty());
    EXPECT_TRUE(filesIn(temp()).isEmpty());

    // An older workbook of that name is kept as it was.
    {
        // The inner scope closes the file, which flushes "old" to the disk before the export is
        // tried.
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    EXPECT_FALSE(writeLogXlsx(out, log, rows, 0, log.lastRecord(), {}, kUk, &error, {}, options));
    EXPECT_EQ(filesIn(target()), QStringList{u"book.xlsx"_s});
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The listing above would look the same if the file had been emptied; only its content shows
    // that it was not opened for writing.
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

} // namespace
