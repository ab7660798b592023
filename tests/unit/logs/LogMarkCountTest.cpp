// The count of marked records `log info` prints: every marked record of the
// file counted once, over logs of many read blocks, torn logs and logs cut
// short while they are counted, and the file left uncached after the pass.
#include "core/logs/LogFile.h"
#include "support/LogBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <set>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::testing::LogBuilder;

namespace {

// Marked: the first and last records, one in 37, and the records on both
// sides of every 128 KiB of the file (where a pass that reads in blocks
// turns).
std::set<int> marksFor(int records, int recordLength)
{
    std::set<int> marks{0, records - 1};
    for (int i = 0; i < records; i += 37)
        marks.insert(i);
    for (qint64 at = 128 << 10; at < qint64(records) * recordLength; at += 128 << 10) {
        const int r = int(at / recordLength);
        for (int k : {r - 1, r, r + 1})
            if (k >= 0 && k < records)
                marks.insert(k);
    }
    return marks;
}

QByteArray buildLog(const QString &ext, int records, const std::set<int> &marks)
{
    LogBuilder b(ext);
    for (int i = 0; i < records; ++i)
        b.addRecord(marks.count(i) > 0);
    return b.bytes();
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

struct CountCase {
    const char *name;
    const char16_t *ext;
    int records;
    int trailingBytes; // a record cut short at the end of the file
};

class MarkCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(MarkCount, EveryMarkedRecordOnce)
{
    const CountCase &c = GetParam();
    const LogKind kind = *logKindForExtension(QString::fromUtf16(c.ext));
    const std::set<int> marks = marksFor(c.records, kind.recordLength);
    QByteArray bytes = buildLog(QString::fromUtf16(c.ext), c.records, marks);
    // A marked record of which only a part was written is no record.
    if (c.trailingBytes > 0) {
        LogBuilder extra(QString::fromUtf16(c.ext));
        extra.addRecord(true);
        bytes += extra.bytes().left(c.trailingBytes);
    }
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"count"_s + kind.extension.toLower(), bytes);
    ASSERT_FALSE(path.isEmpty());
    LogFile log;
    QString error;
    ASSERT_TRUE(log.open(path, &error)) << error.toStdString();
    ASSERT_EQ(log.recordCount(), c.records);
    EXPECT_EQ(log.markedCount(), int(marks.size()));
    // Counting twice gives the same: the pass leaves nothing behind.
    EXPECT_EQ(log.markedCount(), int(marks.size()));
    EXPECT_EQ(log.change(), LogFile::Change::None);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, MarkCount,
    ::testing::Values(CountCase{"oneRecord", u".LOG1", 1, 0}, CountCase{"engineOnlyManyBlocks", u".LOG1", 40000, 0},
                      CountCase{"combinedManyBlocks", u".LOGS12", 30000, 0},
                      CountCase{"gasOnlyManyBlocks", u".LOG9", 100000, 0},
                      CountCase{"normalDiagnosticsWithAPartialRecord", u".LOG5", 50000, 17},
                      CountCase{"exactlyOneBlockOf160", u".LOGS12", (128 << 10) / 160, 0},
                      CountCase{"oneMebibyteOf160", u".LOGS12", (1 << 20) / 160, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A log torn far into the file (past the first read block): the marks of
// the records before the tear and after the separators realign, none of the
// torn record's.
TEST(MarkCountTorn, RecordsOfEveryRunAndNoneOfTheTear)
{
    constexpr int kRecords = 30000;
    constexpr int L = 160;
    const std::set<int> marks = marksFor(kRecords, L);
    QByteArray bytes = buildLog(u".LOGS12"_s, kRecords, marks);
    // Two marked records lose bytes from their middles (the later first, so
    // that the earlier one's offset stays as built).
    constexpr int kTornA = 37 * 540, kTornB = 37 * 676;
    ASSERT_TRUE(marks.count(kTornA) && marks.count(kTornB));
    bytes.remove(qsizetype(kTornB) * L + 30, 11);
    bytes.remove(qsizetype(kTornA) * L + 50, 40);
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"torn.logs12"_s, bytes);
    LogFile log;
    QString error;
    ASSERT_TRUE(log.open(path, &error)) << error.toStdString();
    ASSERT_EQ(log.tears().size(), 2u);
    ASSERT_EQ(log.recordCount(), kRecords - 2);
    int expected = 0;
    for (int m : marks)
        expected += m != kTornA && m != kTornB ? 1 : 0;
    EXPECT_EQ(log.markedCount(), expected);
}

// Cut short after it was opened (a log being deleted, a medium pulled): the
// marks of the records still read are counted and the change is known.
// The cut falls in the later or the earlier half of the log (a large log
// is counted in two halves at once).
class MarkCountCutShort : public ::testing::TestWithParam<int> {};

TEST_P(MarkCountCutShort, CountsWhatIsLeftAndSaysSo)
{
    constexpr int kRecords = 40000;
    constexpr int L = 118;
    const std::set<int> marks = marksFor(kRecords, L);
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"short.log1"_s, buildLog(u".LOG1"_s, kRecords, marks));
    LogFile log;
    ASSERT_TRUE(log.open(path));
    const int kLeft = GetParam();
    ASSERT_TRUE(QFile::resize(path, qint64(kLeft) * L + 5));
    const int expected = int(std::distance(marks.begin(), marks.lower_bound(kLeft)));
    EXPECT_EQ(log.markedCount(), expected);
    EXPECT_EQ(log.change(), LogFile::Change::Shrunk);
    EXPECT_TRUE(log.changedUnderUs());
}

INSTANTIATE_TEST_SUITE_P(Cuts, MarkCountCutShort, ::testing::Values(23456, 12345, 1));

// However many readers share the pass (one on a machine of one core, eight
// on a large one, more than the log has blocks), the count is the same: of a
// whole log, of a torn one, and of one cut short, where the parts after the
// cut count nothing.
class MarkCountReaders : public ::testing::TestWithParam<int> {};

TEST_P(MarkCountReaders, SameCountForAnyNumber)
{
    const int readers = GetParam();
    QTemporaryDir dir;
    constexpr int kRecords = 60000; // 7 MB of 118-byte records
    constexpr int L = 118;
    const std::set<int> marks = marksFor(kRecords, L);

    const QString whole = writeFile(dir, u"whole.log1"_s, buildLog(u".LOG1"_s, kRecords, marks));
    LogFile log;
    ASSERT_TRUE(log.open(whole));
    EXPECT_EQ(log.markedCount(readers), int(marks.size()));
    EXPECT_EQ(log.change(), LogFile::Change::None);

    // Torn twice, far apart: the tears fall inside different parts.
    QByteArray bytes = buildLog(u".LOG1"_s, kRecords, marks);
    constexpr int kTornA = 37 * 300, kTornB = 37 * 1400;
    ASSERT_TRUE(marks.count(kTornA) && marks.count(kTornB));
    bytes.remove(qsizetype(kTornB) * L + 20, 7);
    bytes.remove(qsizetype(kTornA) * L + 60, 33);
    LogFile torn;
    ASSERT_TRUE(torn.open(writeFile(dir, u"torn.log1"_s, bytes)));
    ASSERT_EQ(torn.tears().size(), 2u);
    int expected = 0;
    for (int m : marks)
        expected += m != kTornA && m != kTornB ? 1 : 0;
    EXPECT_EQ(torn.markedCount(readers), expected);

    for (const int left : {kRecords / 3 + 17, kRecords - 2}) {
        const QString path = writeFile(dir, u"short.log1"_s, buildLog(u".LOG1"_s, kRecords, marks));
        LogFile cut;
        ASSERT_TRUE(cut.open(path));
        ASSERT_TRUE(QFile::resize(path, qint64(left) * L + 5));
        EXPECT_EQ(cut.markedCount(readers), int(std::distance(marks.begin(), marks.lower_bound(left)))) << left;
        EXPECT_EQ(cut.change(), LogFile::Change::Shrunk);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, MarkCountReaders, ::testing::Values(1, 2, 3, 8, 64));

// Pages of `path` in the page cache, and of how many.
std::pair<long, long> residentPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {-1, -1};
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t size = std::size_t(f.size());
    void *map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, f.handle(), 0);
    if (map == MAP_FAILED)
        return {-1, -1};
    std::vector<unsigned char> vec((size + std::size_t(page) - 1) / std::size_t(page));
    long resident = -1;
    if (::mincore(map, size, vec.data()) == 0) {
        resident = 0;
        for (unsigned char v : vec)
            resident += v & 1;
    }
    ::munmap(map, size);
    return {resident, long(vec.size())};
}

// The pass does not leave a large log in memory: a log read for its marks
// is no longer cached after it (before, all of it stayed resident).
TEST(MarkCountCache, TheLogIsNotLeftResident)
{
    QTemporaryDir dir;
    struct statfs fs {};
    ASSERT_EQ(::statfs(QFile::encodeName(dir.path()).constData(), &fs), 0);
    if (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC)
        GTEST_SKIP() << "the temporary folder is in memory: its files have no cache to drop";
    constexpr int kRecords = 100000; // 16 MB
    const QString path = writeFile(dir, u"cached.logs12"_s, buildLog(u".LOGS12"_s, kRecords, marksFor(kRecords, 160)));
    ASSERT_FALSE(path.isEmpty());
    {
        // Written back, so that its pages are clean and can be dropped; read
        // once so that all of it is cached.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_EQ(::fsync(f.handle()), 0);
        ASSERT_EQ(f.readAll().size(), qint64(kRecords) * 160);
    }
    const auto before = residentPages(path);
    ASSERT_GT(before.first, before.second / 2) << "the log could not be cached to begin with";
    LogFile log;
    ASSERT_TRUE(log.open(path));
    log.markedCount();
    const auto after = residentPages(path);
    ASSERT_GE(after.first, 0);
    EXPECT_LT(after.first, after.second / 20) << after.first << " of " << after.second << " pages still cached";
}

// Bytes this process has had read from a disk so far (read-ahead for it
// included), −1 when the kernel does not keep the count.
qint64 bytesReadFromDisk()
{
    rusage u {};
    if (::getrusage(RUSAGE_SELF, &u) != 0)
        return -1;
    return qint64(u.ru_inblock) * 512;
}

// Read from the disk, the pass reads each byte once and leaves none cached:
// the kernel's read-ahead for it stops at what the pass itself reads. Before,
// the halves of a log counted at once read ahead past the first half's end,
// into bytes the second half had counted and dropped: a 64 MB log took
// 68 to 89 MB from the disk, and some of it stayed cached.
TEST(MarkCountCache, ALogReadFromTheDiskIsReadOnceAndNotLeftResident)
{
    QTemporaryDir dir;
    struct statfs fs {};
    ASSERT_EQ(::statfs(QFile::encodeName(dir.path()).constData(), &fs), 0);
    if (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC)
        GTEST_SKIP() << "the temporary folder is in memory: its files are never read from a disk";
    constexpr int kRecords = 400000; // 64 MB
    constexpr qint64 kBytes = qint64(kRecords) * 160;
    const std::set<int> marks = marksFor(kRecords, 160);
    const QString path = writeFile(dir, u"cold.logs12"_s, buildLog(u".LOGS12"_s, kRecords, marks));
    ASSERT_FALSE(path.isEmpty());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_EQ(::fsync(f.handle()), 0);
        ASSERT_EQ(::posix_fadvise(f.handle(), 0, 0, POSIX_FADV_DONTNEED), 0);
    }
    const auto before = residentPages(path);
    ASSERT_LT(before.first, before.second / 50) << "the log could not be dropped from the cache to begin with";
    const qint64 readBefore = bytesReadFromDisk();
    LogFile log;
    ASSERT_TRUE(log.open(path));
    EXPECT_EQ(log.markedCount(), int(marks.size()));
    const qint64 read = bytesReadFromDisk() - readBefore;
    const auto after = residentPages(path);
    ASSERT_GE(after.first, 0);
    EXPECT_LT(after.first, after.second / 50) << after.first << " of " << after.second << " pages still cached";
    if (readBefore < 0 || read < kBytes / 2)
        GTEST_SKIP() << "the kernel does not count the bytes read from the disk (" << read << ")";
    EXPECT_LE(read, kBytes + (1 << 20)) << read << " bytes read for a log of " << kBytes;
}

} // namespace
