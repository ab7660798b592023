// The read-only log reader and the kind table: what a file of each kind
// yields, and what becomes of truncated, empty, foreign and unknown files.
#include "core/logs/LogFields.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogKinds.h"
#include "support/LogBuilder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::testing::LogBuilder;

namespace {

// Log reading is checked from the outside: the kind looked up by extension gives the record
// layout, LogBuilder produces records in it, and LogFile must hand the same records back from the
// written file. Damaged inputs are made by cutting, padding or renaming built logs before they are
// opened. Where records must be followed through damage, each carries 1000 plus its number, so one
// read from the wrong place shows a wrong value. A refused file must leave the LogFile closed and
// the error text filled in.
struct KindCase {
    const char *extension;
    const char *kindCode;
    int recordLength;
    int gasOffset;
    int markerByte;
};

// Holds no state. Its cases run under the prefix Kinds/, which keeps them apart from the plain
// tests below that use the same suite name.
class LogKindTable : public ::testing::TestWithParam<KindCase> {};

TEST_P(LogKindTable, GivesCodeLengthOffsetAndMarker)
{
    const auto &c = GetParam();
    const auto kind = logKindForExtension(QString::fromLatin1(c.extension));
    // Stops here on an unknown extension, because the checks below dereference the optional.
    ASSERT_TRUE(kind.has_value());
    EXPECT_EQ(kind->kindCode, QString::fromLatin1(c.kindCode));
    EXPECT_EQ(kind->recordLength, c.recordLength);
    EXPECT_EQ(kind->gasOffset, c.gasOffset);
    // In engine-only and gas-only kinds the marker byte is the first of the record's last two
    // bytes, as 118 - 2 = 116 for .LOG1. In combined kinds it follows the engine part instead, so
    // .LOGS12 also has it at 116 although its records are 160 bytes long.
    EXPECT_EQ(kind->markerByte(), c.markerByte);
}

// Record lengths are what the writers produce: engine part + 2 (+ gas part + 2).
INSTANTIATE_TEST_SUITE_P(
    Kinds, LogKindTable,
    ::testing::Values(KindCase{".LOG0", "B0", 86, 0, 84}, KindCase{".LOG1", "B1", 118, 0, 116},
                      KindCase{".LOG3", "B3", 118, 0, 116}, KindCase{".LOG4", "B4", 52, 0, 50},
                      KindCase{".LOG7", "B7", 42, 0, 40}, KindCase{".LOGS00", "S00", 117, 94, 84},
                      KindCase{".LOGS02", "S02", 149, 126, 116}, KindCase{".LOGS04", "S04", 83, 60, 50},
                      KindCase{".LOGS05", "S05", 73, 50, 40}, KindCase{".LOGS10", "S10", 128, 94, 84},
                      KindCase{".LOGS12", "S12", 160, 126, 116}, KindCase{".LOGS14", "S14", 94, 60, 50},
                      KindCase{".LOGS17", "S17", 84, 50, 40}, KindCase{".LOG8", "G", 36, 12, 34},
                      KindCase{".LOG9", "Gb", 47, 12, 45}, KindCase{".logs12", "S12", 160, 126, 116}),
    [](const auto &info) { return std::string(info.param.kindCode) + "_" + std::to_string(info.index); });

// The whole extension has to match: .LOGS1 is only the start of a valid one, and .LOG10 is a valid
// one with a digit too many.
TEST(LogKindTable, RefusesExtensionsOutsideTheTable)
{
    for (const char *ext : {".LOG", ".LOGS", ".LOGS20", ".LOGS08", ".LOGS1", ".LOGA", ".TXT", "", ".LOG10"})
        EXPECT_FALSE(logKindForExtension(QString::fromLatin1(ext)).has_value()) << ext;
}

// Both helpers return upper case, whatever the case of the path. A dot in a directory name doesn't
// count, so /x.y/noext has an empty extension.
TEST(LogKindTable, ExtensionAndBaseNameOfAPath)
{
    EXPECT_EQ(logExtensionOf(u"/x/LOG/2009-03-15-14-05-09.logs12"_s), u".LOGS12"_s);
    EXPECT_EQ(logBaseNameOf(u"/x/LOG/2009-03-15-14-05-09.logs12"_s), u"2009-03-15-14-05-09"_s);
    EXPECT_EQ(logBaseNameOf(u"/x/gbo_2009-01-01.log9"_s), u"GBO_2009-01-01"_s);
    EXPECT_EQ(logExtensionOf(u"/x.y/noext"_s), QString());
}

class LogReader : public ::testing::Test {
protected:
    // The fixture is built anew for each test and the directory is removed with it, so file names
    // can't clash between tests.
    QTemporaryDir dir;
};

TEST_F(LogReader, PartialRecordAtTheEndIsIgnored)
{
    LogBuilder b(u".LOG1"_s);
    for (int i = 0; i < 10; ++i) {
        b.addRecord();
        // Log position 13 is the record's first data byte, so this number lands in bytes 0 and 1,
        // high byte first, where the last check picks it up.
        b.setWord(i, 13, 1000 + i);
    }
    // Ten records of 118 bytes and 5 stray bytes make 1185; the division leaves ten whole records
    // and the rest must not count as an eleventh.
    const QString path = b.write(dir.path(), u"ten"_s, QByteArray(5, '\x11'));
    LogFile log;
    QString error;
    ASSERT_TRUE(log.open(path, &error)) << error.toStdString();
    EXPECT_EQ(log.recordCount(), 10);
    EXPECT_EQ(log.lastRecord(), 9);
    // One past the last record gives an empty array, not the 5 stray bytes.
    EXPECT_TRUE(log.readRecord(10).isEmpty());
    const QByteArray last = log.readRecord(9);
    ASSERT_EQ(last.size(), 118);
    EXPECT_EQ((uchar(last[0]) << 8) | uchar(last[1]), 1009);
}

TEST_F(LogReader, MarkedRecordsByTheMarkerByte)
{
    // One engine-only, one combined and one gas-only kind, since the marker byte sits in a
    // different place in each layout.
    for (const char *ext : {".LOG5", ".LOGS12", ".LOG8"}) {
        LogBuilder b(QString::fromLatin1(ext));
        b.addRecords(6);
        b.setMarked(2, true);
        b.setMarked(5, true);
        LogFile log;
        ASSERT_TRUE(log.open(b.write(dir.path())));
        EXPECT_FALSE(log.isMarked(0)) << ext;
        EXPECT_TRUE(log.isMarked(2)) << ext;
        EXPECT_TRUE(log.isMarked(5)) << ext;
        EXPECT_EQ(log.markedCount(), 2) << ext;
        // Indexes on either side of the valid range 0 to 5 answer false instead of reading outside
        // the records.
        EXPECT_FALSE(log.isMarked(-1));
        EXPECT_FALSE(log.isMarked(6));
    }
}

TEST_F(LogReader, RefusesBadFilesWithAMessageAndLeavesThemAlone)
{
    LogBuilder good(u".LOGS12"_s);
    good.addRecords(3);
    const QString empty = dir.filePath(u"empty.logs12"_s);
    // Opening for writing creates the file, and the temporary closes it at the end of the
    // statement with nothing in it.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString shortFile = dir.filePath(u"short.logs12"_s);
    {
        // The inner scope closes the file, which flushes its bytes to disk before the reader looks
        // at it.
        QFile f(shortFile);
        f.open(QIODevice::WriteOnly);
        // One byte less than a 160-byte record, the longest file that still holds no whole one.
        f.write(good.bytes().left(159));
    }
    const QString foreign = dir.filePath(u"foreign.logs12"_s);
    {
        QFile f(foreign);
        f.open(QIODevice::WriteOnly);
        // The size is exactly four records, so only the separators can give the file away.
        f.write(QByteArray(160 * 4, 'x'));
    }
    // A .log1 file read as another kind: its separators are elsewhere.
    LogBuilder other(u".LOG1"_s);
    other.addRecords(4);
    const QString renamed = other.write(dir.path(), u"renamed"_s);
    QFile::rename(renamed, dir.filePath(u"renamed.log5"_s));
    const QString unknown = dir.filePath(u"notes.txt"_s);
    {
        QFile f(unknown);
        f.open(QIODevice::WriteOnly);
        f.write("hello");
    }
    const struct {
        QString path;
        // Part of the expected message; the comparison uses contains, so the full text may say
        // more around it.
        const char16_t *says;
    } cases[] = {
        {empty, u"жодного цілого запису"},      {shortFile, u"жодного цілого запису"},
        {foreign, u"роздільники записів"},       {dir.filePath(u"renamed.log5"_s), u"роздільники записів"},
        {unknown, u"розширення \".txt\" невідоме"}, {dir.filePath(u"missing.log1"_s), u"Не вдалося відкрити"},
    };
    for (const auto &c : cases) {
        // The content before the attempt is kept to show that a refusal changes nothing. For the
        // missing file it stays empty.
        QByteArray before;
        {
            QFile f(c.path);
            if (f.open(QIODevice::ReadOnly))
                before = f.readAll();
        }
        LogFile log;
        QString error;
        EXPECT_FALSE(log.open(c.path, &error)) << c.path.toStdString();
        EXPECT_FALSE(log.isOpen());
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.says))) << error.toStdString();
        EXPECT_TRUE(log.readRecord(0).isEmpty());
        QFile f(c.path);
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(f.readAll(), before);
        }
    }
}

// Both names carry valid log extensions, so the refusal has to come from the file type. A plain
// blocking open of a FIFO with no writer would hang the test, and /dev/zero never reaches an end.
TEST_F(LogReader, AFifoOrADeviceInALogsPlaceIsRefusedWithoutWaiting)
{
    const QString fifo = dir.filePath(u"p.log2"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString device = dir.filePath(u"zero.logs12"_s);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, device));
    for (const QString &path : {fifo, device}) {
        LogFile log;
        QString error;
        EXPECT_FALSE(log.open(path, &error)) << path.toStdString();
        EXPECT_FALSE(log.isOpen());
        EXPECT_TRUE(error.contains(u"не звичайний файл"_s)) << error.toStdString();
    }
}

TEST_F(LogReader, OpensAReadOnlyFileWithoutWritingIt)
{
    LogBuilder b(u".LOG9"_s);
    b.addRecords(4);
    const QString path = b.write(dir.path());
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Taken after the permissions are set and before the log is opened, so a later difference can
    // only come from the reading.
    const QDateTime modified = QFileInfo(path).lastModified();
    {
        LogFile log;
        QString error;
        ASSERT_TRUE(log.open(path, &error)) << error.toStdString();
        EXPECT_EQ(log.recordCount(), 4);
        log.close();
        EXPECT_FALSE(log.isOpen());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), b.bytes());
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

// Logs with some bytes of a record missing (a write that failed half-way and
// records appended after it): the records before each tear and, where the
// separators come back, after it are read in their places; the torn record
// is left out and the tear is reported.
struct Cut {
    int record;   // the record that loses bytes
    // Counted within the undamaged record: {200, 50, 37} on 160-byte records drops bytes 50 to 86
    // of record 200 and leaves 123 of them.
    int from;     // its first byte lost
    int count;    // bytes lost
};

struct TearCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // in the list.
    const char *name;
    const char *extension;
    int records;
    // At most one cut per record: the test walks records and cuts together and moves on by one cut
    // for each torn record.
    std::vector<Cut> cuts; // in file order
};

class TornLog : public ::testing::TestWithParam<TearCase> {};

TEST_P(TornLog, RecordsBeforeAndAfterEachTearAreRead)
{
    const TearCase &c = GetParam();
    LogBuilder b(QString::fromLatin1(c.extension));
    // Every record carries its own number at log position 15 (bytes 2 and 3).
    for (int i = 0; i < c.records; ++i) {
        b.addRecord(i % 50 == 9);
        b.setWord(i, 15, 1000 + i);
    }
    QByteArray bytes = b.bytes();
    const int L = b.kind().recordLength;
    // The last cut is made first, so the bytes before it haven't moved and record * L still points
    // at the right place for the earlier ones.
    for (auto it = c.cuts.rbegin(); it != c.cuts.rend(); ++it)
        bytes.remove(qsizetype(it->record) * L + it->from, it->count);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"torn"_s + b.kind().extension.toLower());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    LogFile log;
    QString error;
    ASSERT_TRUE(log.open(path, &error)) << error.toStdString();

    // The records that survive, in order: all but the torn ones.
    std::vector<int> kept;
    // k is the next cut not yet reached. This works in one pass because the cuts are sorted by
    // record.
    for (int i = 0, k = 0; i < c.records; ++i) {
        if (k < int(c.cuts.size()) && c.cuts[std::size_t(k)].record == i) {
            ++k;
            continue;
        }
        kept.push_back(i);
    }
    ASSERT_EQ(log.recordCount(), int(kept.size()));
    for (int i = 0; i < log.recordCount(); ++i) {
        // i counts the records the reader found, kept[i] is the number in the undamaged log. With
        // record 200 torn, index 200 must read 1201.
        ASSERT_EQ(readRaw(log, i, 15, 2), 1000 + kept[std::size_t(i)]) << "record " << i;
        ASSERT_EQ(log.isMarked(i), kept[std::size_t(i)] % 50 == 9) << "record " << i;
    }
    ASSERT_EQ(log.tears().size(), c.cuts.size());
    qint64 lost = 0;
    for (std::size_t t = 0; t < c.cuts.size(); ++t) {
        const Cut &cut = c.cuts[t];
        const LogTear &tear = log.tears()[t];
        // The torn record starts where it always did, less what was lost before it.
        EXPECT_EQ(tear.offset, qint64(cut.record) * L - lost) << "tear " << t;
        // What remains of the torn record is the whole tear, since the next record begins right
        // after it.
        EXPECT_EQ(tear.length, L - cut.count) << "tear " << t;
        // Counted among the surviving records. In the case named several, the tear at record 250
        // has 248 before it: record 249 moved down one place because record 100 was left out.
        EXPECT_EQ(tear.lastBefore, cut.record - 1 - int(t)) << "tear " << t;
        // The case nearTheEnd leaves just records 398 and 399 after the tear, so two whole records
        // up to the end of the file must be enough to find the separators again.
        EXPECT_TRUE(tear.realigned) << "tear " << t;
        lost += cut.count;
    }
    EXPECT_EQ(log.trailingBytes(), 0);
    EXPECT_EQ(log.markedCount(), int(std::count_if(kept.begin(), kept.end(), [](int i) { return i % 50 == 9; })));
    const QString text = log.tearsText();
    EXPECT_TRUE(text.contains(u"зміщені"_s)) << text.toStdString();
    // Only the first tear is looked for in the text; nothing is lost before it, so its offset is
    // plainly record * L, as 200 * 160 = 32000 after record 199.
    EXPECT_TRUE(text.contains(u"Після запису %1: байти %2–"_s.arg(c.cuts[0].record - 1).arg(qint64(c.cuts[0].record) * L)))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tears, TornLog,
    ::testing::Values(TearCase{"middleOfCombined", ".LOGS12", 400, {{200, 50, 37}}},
                      TearCase{"middleOfEngineOnly", ".LOG1", 300, {{150, 30, 5}}},
                      TearCase{"middleOfGasOnly", ".LOG9", 300, {{100, 10, 20}}},
                      TearCase{"nearTheEnd", ".LOGS12", 400, {{397, 100, 9}}},
                      TearCase{"rightAfterTheFirst", ".LOGS12", 50, {{1, 0, 80}}},
                      TearCase{"several", ".LOG5", 500, {{100, 3, 11}, {250, 20, 1}, {400, 0, 29}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The 1000 filler bytes could hold six records by size, but no separators turn up in them, so
// reading has to end at the tear without failing the open.
TEST_F(LogReader, ATearWithNothingWholeAfterItKeepsTheRecordsBefore)
{
    LogBuilder b(u".LOGS12"_s);
    for (int i = 0; i < 200; ++i) {
        b.addRecord();
        b.setWord(i, 15, 1000 + i);
    }
    // Record 150 cut short, then bytes that are no records at all.
    QByteArray bytes = b.bytes().left(150 * 160 + 70) + QByteArray(1000, '\x11');
    const QString path = dir.filePath(u"junk.logs12"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    LogFile log;
    ASSERT_TRUE(log.open(path));
    EXPECT_EQ(log.recordCount(), 150);
    EXPECT_EQ(readRaw(log, 149, 15, 2), 1149);
    ASSERT_EQ(log.tears().size(), 1u);
    EXPECT_FALSE(log.tears()[0].realigned);
    // The tear runs from byte 24000 to the end of the file: 70 bytes of record 150 and all the
    // filler.
    EXPECT_EQ(log.tears()[0].length, 70 + 1000);
    EXPECT_TRUE(log.tearsText().contains(u"далі цілих записів немає"_s)) << log.tearsText().toStdString();
}

} // namespace
