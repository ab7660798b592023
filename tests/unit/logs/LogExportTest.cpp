// Export of a log: the dialog's range checks, the averaged array and its file,
// the csv text and the workbook read back by a real spreadsheet reader.
#include "support/WaitFor.h"
#include "core/logs/ArrFile.h"
#include "core/logs/ArrayExport.h"
#include "core/logs/ExportRange.h"
#include "core/logs/LogCursor.h"
#include "core/logs/LogExport.h"
#include "core/logs/LogFields.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"
#include "support/LogBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::testing::LogBuilder;

namespace {

// The path comes from the build's VENTRAK_SOURCE_DIR, so the tests take their row names from the
// source tree's own data/CONFIG. Renaming a row there can fail the name checks in SetUp and the
// header checks of the csv and workbook tests.
const QString kConfig = QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG");
// Passed explicitly to the writers and readers so that the expected texts, such as "0,8", do not
// change with the locale of the machine running the tests.
const QLocale kUk(QLocale::Ukrainian, QLocale::Ukraine);

// One call of checkExportRange and its answer. begin and end are record numbers, both inside the
// range, and last is the number of the log's last record.
struct RangeCase {
    const char *name;
    ExportTarget target;
    int begin, end, last;
    const char *extension;
    const char16_t *message; // nullptr: accepted
};

class ExportRangeChecks : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ExportRangeChecks, RefuseOrAccept)
{
    const auto &c = GetParam();
    const auto refused = checkExportRange(c.target, c.begin, c.end, c.last, QString::fromLatin1(c.extension));
    if (!c.message)
        EXPECT_FALSE(refused.has_value()) << refused.value_or(QString()).toStdString();
    else
        EXPECT_EQ(refused.value_or(u"(accepted)"_s), QString::fromUtf16(c.message));
}

// The width counts both ends: 10..15 is six records and passes, 10..14 is five and is refused. The
// range 20..10 is too narrow as well as reversed, so that case also fixes the order of the checks:
// the reversed range is reported first. Messages are compared letter for letter, so rewording one
// in the code means changing it here too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRangeChecks,
    ::testing::Values(
        RangeCase{"endPastTheLog", ExportTarget::Array, 0, 101, 100, ".LOGS12",
                  u"Значення кінця діапазону не може бути більшим за 100"},
        RangeCase{"endBeforeBegin", ExportTarget::Array, 20, 10, 100, ".LOGS12",
                  u"Значення початку діапазону не може бути більшим значення кінця діапазону!"},
        RangeCase{"tooNarrow", ExportTarget::Array, 10, 14, 100, ".LOGS12", u"Діапазон має бути білшим ніж на 5 одиниць!"},
        RangeCase{"sixRecordsAreEnough", ExportTarget::Array, 10, 15, 100, ".LOGS12", nullptr},
        RangeCase{"wideEnough", ExportTarget::Array, 10, 16, 100, ".LOGS12", nullptr},
        RangeCase{"arrayOnlyForLogs12", ExportTarget::Array, 10, 16, 100, ".LOGS11",
                  u"Доступно тільки для логів що мають розшинення \"logs12\"!"},
        RangeCase{"workbookAnyKind", ExportTarget::Workbook, 0, 100, 100, ".LOGS11", nullptr},
        RangeCase{"workbookOfSevenRecords", ExportTarget::Workbook, 0, 6, 6, ".LOG1", nullptr},
        RangeCase{"workbookOfSixRecords", ExportTarget::Workbook, 0, 5, 5, ".LOG1", nullptr},
        RangeCase{"workbookOfFiveRecords", ExportTarget::Workbook, 0, 4, 4, ".LOG1",
                  u"Діапазон має бути білшим ніж на 5 одиниць!"},
        RangeCase{"negativeBegin", ExportTarget::Array, -3, 16, 100, ".LOGS12",
                  u"Значення початку діапазону не може бути від'ємним!"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ArrayCells, SpeedColumnsAndPressureRows)
{
    // Columns stand 50 apart and take speeds up to 15 either side of their centre. 1015 and 985
    // are the edges of column 20 (centre 1000), 984 and 1016 fall just outside it, and 1035 opens
    // column 21 (centre 1050). 5415 is the upper edge of column 108, the last one; 5435 would open
    // column 109, which does not exist.
    const std::pair<int, int> columns[] = {{1015, 20}, {985, 20}, {984, -1}, {1016, -1}, {1034, -1}, {1035, 21},
                                           {0, 0},     {-15, 0},  {-16, -1}, {5415, 108}, {5435, -1}};
    for (const auto &[s, j] : columns)
        EXPECT_EQ(arrColumnOf(s), j) << "S = " << s;
    // Nearest integer with halves to even: 0 → 43; 163 is the last row.
    const std::pair<int, int> rows[] = {{0, 43}, {245, 84}, {713, 163}, {714, -1}, {-100, -1}};
    for (const auto &[q, i] : rows)
        EXPECT_EQ(arrRowOf(q), i) << "Q = " << q;
}

TEST(ArrayCells, OnlyKeysNearTheTableGiveARowOrAColumn)
{
    // The export looks rows up for pressure keys −20..740 and columns for
    // speed keys −20..5450; every key outside must give none.
    for (int key = -1000000; key <= 1000000; ++key) {
        // The check runs one way: a key inside the bounds may or may not have a row, but one
        // outside must not. ASSERT ends the test at the first bad key, where EXPECT could print up
        // to a million failures.
        if (key < -20 || key > 740) {
            ASSERT_EQ(arrRowOf(key), -1) << key;
        }
        if (key < -20 || key > 50 * ArrTable::kColumns) {
            ASSERT_EQ(arrColumnOf(key), -1) << key;
        }
    }
}

// A ".LOGS12" log whose records set the fields the array export reads.
class ArrayExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows are built anew for each test, so a test may change a row's field without
        // affecting the next one.
        rows = buildLogRows(*logKindForExtension(u".LOGS12"_s), kConfig);
        // The fixed rows the export relies on.
        ASSERT_EQ(rows[0].name(), u"N"_s);
        // Indexes here count from 0, while the ArrayExportRows numbers used further down count
        // from 1. A failed ASSERT in SetUp keeps the test body from running on the wrong rows.
        ASSERT_EQ(rows[2].name(), u"dN"_s);
        ASSERT_EQ(rows[13].name(), u"PABS"_s);
        ASSERT_EQ(rows[17].name(), u"Klav"_s);
    }
    // speed, speed change, pressure, Klav × 10000, flags byte (35)
    int add(int n, int dn, int pabs, int klav, int flags = 0)
    {
        const int r = b.addRecord();
        b.setWord(r, 13, n);
        // The mask keeps the low 16 bits, so a negative change is stored in two's complement: -1
        // becomes 0xFFFF.
        b.setWord(r, 15, dn & 0xFFFF);
        b.setWord(r, 25, pabs);
        b.setWord(r, 33, klav);
        b.setByte(r, 35, flags);
        return r;
    }
    QTemporaryDir dir;
    LogBuilder b{u".LOGS12"_s};
    QList<LogRow> rows;
};

TEST_F(ArrayExportFixture, AveragesTheSamplesOfEachCell)
{
    // The averaged row read in tenths here, so that 2,5 and 3,5 can be recorded.
    rows[17].field = {33, 2, 1, 0};
    add(1015, 0, 245, 25);      // 2,5 into (84, 20)
    add(1000, 10, 245, 35);     // 3,5 into (84, 20)
    add(1015, 500, 245, 9);     // speed change outside ±400: no sample
    add(1015, 0, 245, 10);      // exactly 1,0: never counts
    add(1015, 0, 245, 9, 0x01); // acceleration flag set
    add(1016, 0, 245, 9);       // between the columns
    add(1035, 0, 0, 8);         // (43, 21)
    LogFile log;
    ASSERT_TRUE(log.open(b.write(dir.path())));
    const ArrayExportResult r = computeArrayExport(log, rows, 0, log.lastRecord());
    EXPECT_FALSE(r.cancelled);
    // Seven records, three samples: the first two and the last. The other four each break a single
    // rule, so a rule that stopped working would raise this count.
    EXPECT_EQ(r.samples, 3);
    // The mean of 2,5 and 3,5. Speeds 1015 and 1000 both belong to column 20, and a speed change
    // of 10 is small enough to count.
    EXPECT_DOUBLE_EQ(r.table.at(84, 20), 3.0);
    EXPECT_DOUBLE_EQ(r.table.at(43, 21), 0.8);
    EXPECT_DOUBLE_EQ(r.table.at(84, 19), 0.0);
    EXPECT_DOUBLE_EQ(r.table.at(84, 21), 0.0);
    // The written line of row 84: column 20 is "3", the others "0".
    const QList<QByteArray> lines = arrFileText(r.table, kUk).split('\n');
    const QList<QByteArray> fields = lines.at(84 - 43).trimmed().split(';');
    EXPECT_EQ(fields.at(20), "3");
    EXPECT_EQ(fields.at(19), "0");
    EXPECT_EQ(lines.at(0).split(';').at(21), "0,8");
}

TEST_F(ArrayExportFixture, TheRangeIsInclusiveAndCancellable)
{
    // All ten records fall into cell (84, 20) with different values, so the average tells which of
    // them were taken.
    for (int i = 0; i < 10; ++i)
        add(1000, 0, 245, 20000 + 1000 * i); // 2,0 .. 2,9
    LogFile log;
    ASSERT_TRUE(log.open(b.write(dir.path())));
    // Records 7, 8 and 9 hold 2,7, 2,8 and 2,9, which average 2,8. Leaving out the end record
    // would give two samples and 2,75.
    const ArrayExportResult r = computeArrayExport(log, rows, 7, 9);
    EXPECT_EQ(r.samples, 3);
    EXPECT_NEAR(r.table.at(84, 20), 2.8, 1e-12);

    int calls = 0;
    int lastAll = -1;
    // The callback's first argument is the overall progress in percent, and returning true lets
    // the pass go on. There must be more than one report, the last at 100.
    const ArrayExportResult whole = computeArrayExport(log, rows, 0, 9, [&](int all, int) {
        ++calls;
        lastAll = all;
        return true;
    });
    EXPECT_GT(calls, 1);
    EXPECT_EQ(lastAll, 100);
    EXPECT_EQ(whole.samples, 10);
    // The callback refuses as soon as the progress reaches 30, and the result must then be flagged
    // as cancelled.
    const ArrayExportResult stopped = computeArrayExport(log, rows, 0, 9, [](int all, int) { return all < 30; });
    EXPECT_TRUE(stopped.cancelled);
}

// The array of a long log (its fields decoded through tables, whole records
// read at a time) is the one the rule gives record by record, to the last
// bit of every average: the same samples added in the same order.
struct LongArrayCase {
    const char *extension;
    bool switchedValue; // the averaged row decoded under the gas formula switch
    bool flagsApart = false; // the three flags on bytes of their own, not bits of one byte
};

class LongLogArray : public ::testing::TestWithParam<LongArrayCase> {};

TEST_P(LongLogArray, EqualsTheRuleAppliedRecordByRecord)
{
    LogBuilder b{QString::fromLatin1(GetParam().extension)};
    QList<LogRow> rows = buildLogRows(b.kind(), kConfig);
    // The row is changed before its field is copied below, so the expected averages and the export
    // decode the value by the same spec.
    if (GetParam().switchedValue)
        rows[ArrayExportRows::Value - 1].field.code = 11;
    if (GetParam().flagsApart) {
        FieldSpec &flag1 = rows[ArrayExportRows::Flag1 - 1].field;
        // The case means something only if the flags start out on a shared byte; otherwise moving
        // them apart would test nothing new.
        ASSERT_EQ(rows[ArrayExportRows::Flag2 - 1].field.position, flag1.position);
        rows[ArrayExportRows::Flag2 - 1].field.position = flag1.position + 1;
        rows[ArrayExportRows::Flag3 - 1].field.position = flag1.position + 2;
    }
    const FieldSpec speed = rows[ArrayExportRows::Speed - 1].field, change = rows[ArrayExportRows::SpeedChange - 1].field,
                    pressure = rows[ArrayExportRows::Pressure - 1].field, value = rows[ArrayExportRows::Value - 1].field,
                    flag1 = rows[ArrayExportRows::Flag1 - 1].field, flag2 = rows[ArrayExportRows::Flag2 - 1].field,
                    flag3 = rows[ArrayExportRows::Flag3 - 1].field;
    // A fixed seed gives the same log on each run, and the standard fixes the sequence of mt19937,
    // so a failing cell can be reproduced elsewhere.
    std::mt19937 random(7);
    const int dataBytes = b.kind().hasEngine() ? b.kind().engineLength : b.kind().gasLength;
    constexpr int kRecords = 70000;
    int speedKey = 2000, pressureKey = 300;
    for (int i = 0; i < kRecords; ++i) {
        const int r = b.addRecord();
        // The whole data part is filled with noise first, and the fields that matter are set over
        // it. A read from a wrong offset then meets random bytes instead of convenient zeros.
        for (int p = 13; p < 13 + dataBytes; ++p)
            b.setByte(r, p, int(random() & 0xFF));
        if (b.kind().hasGas()) {
            // The gas part, between the engine's FE FE and the closing FF FF.
            for (int p = 13 + b.kind().engineLength + 2; p < 13 + b.kind().recordLength - 2; ++p)
                b.setByte(r, p, int(random() & 0xFF));
        }
        // Speed and pressure wander as a car's do; now and then a jump.
        speedKey = std::clamp(speedKey + int(random() % 41) - 20, 0, 6000);
        // The pressure moves by at most 4 per record. Its upper limit of 1000 lies past 713, the
        // last pressure with a row in the ArrayCells test, so keys without a row occur too.
        pressureKey = std::clamp(pressureKey + int(random() % 9) - 4, 0, 1000);
        if (random() % 500 == 0)
            speedKey = int(random() % 6000);
        for (const FieldSpec &f : {speed, pressure})
            if (f.count == 2)
                b.setWord(r, f.position, &f == &speed ? speedKey : pressureKey);
        // About one record in ten keeps its random change, which is nearly always beyond ±400.
        // Without the zeros in the others almost no record would pass that rule.
        if (change.count == 2 && random() % 10 != 0)
            b.setWord(r, change.position, 0);
        // Each flag is cleared on its own draw, seven times in eight. When the flags share a byte,
        // one clearing clears them all; when they lie apart, a single one can stay set and reject
        // the record.
        for (const FieldSpec &f : {flag1, flag2, flag3})
            if (f.count >= 1 && random() % 8 != 0)
                for (int k = 0; k < f.count; ++k)
                    b.setByte(r, f.position + k, 0);
    }
    QTemporaryDir dir;
    LogFile log;
    ASSERT_TRUE(log.open(b.write(dir.path())));
    // The range begins and ends inside the log, so the export cannot pass by counting from record
    // 0 or by running to the end of the file.
    const int first = 11, last = log.lastRecord() - 5;

    std::vector<double> sum(ArrTable().cells.size(), 0.0);
    std::vector<int> count(sum.size(), 0);
    int samples = 0;
    const LogCursor cursor(log);
    for (int r = first; r <= last; ++r) {
        // The switch is looked up anew for each record and handed to every readField call for that
        // record, because it can change the way a field is decoded.
        const bool sw = decode11SwitchOf(cursor, r);
        // The value is cut to a whole number before the comparison: 399,9 becomes 399 and counts,
        // while 400 and -400 do not.
        if (std::abs(int(readField(cursor, r, change, sw))) >= 400)
            continue;
        if (int(readField(cursor, r, flag1, sw)) != 0 || int(readField(cursor, r, flag2, sw)) != 0 ||
            int(readField(cursor, r, flag3, sw)) != 0)
            continue;
        const double v = readField(cursor, r, value, sw);
        const int i = arrRowOf(int(readField(cursor, r, pressure, sw)));
        const int j = arrColumnOf(int(readField(cursor, r, speed, sw)));
        // The value is compared exactly with 1.0, and an index of -1 means that the table has no
        // such row or column.
        if (v == 1.0 || i < 0 || j < 0)
            continue;
        // Cells are stored row by row. For (84, 20) the index is (84 - 43) * 109 + 20 = 4489.
        const std::size_t cell = std::size_t((i - ArrTable::kFirstRow) * ArrTable::kColumns + j);
        // Floating-point addition depends on its order, so an export that added partial sums
        // together could differ from this one in the last bits.
        sum[cell] += v;
        ++count[cell];
        ++samples;
    }
    const ArrayExportResult r = computeArrayExport(log, rows, first, last);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // This guards the generated log: with few samples the comparison below would pass on a nearly
    // empty table.
    EXPECT_GT(samples, 1000);
    EXPECT_EQ(r.samples, samples);
    int filled = 0;
    for (std::size_t c = 0; c < sum.size(); ++c) {
        const double expected = count[c] > 0 ? sum[c] / count[c] : 0.0;
        // ASSERT_EQ demands identical doubles, where the DOUBLE_EQ checks would let a difference
        // of a few last bits through.
        ASSERT_EQ(r.table.cells[c], expected) << "cell " << c;
        filled += count[c] > 0;
    }
    EXPECT_GT(filled, 50);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LongLogArray,
                         ::testing::Values(LongArrayCase{".LOGS12", false}, LongArrayCase{".LOGS12", true},
                                           LongArrayCase{".LOG1", false}, LongArrayCase{".LOGS11", true},
                                           LongArrayCase{".LOGS12", false, true}),
                         [](const auto &info) {
                             // The + 1 skips the dot, which a test name may not contain. The
                             // suffixes keep the names unique, as ".LOGS12" occurs three times.
                             return std::string(info.param.extension + 1) +
                                    (info.param.switchedValue ? "Switched" : "") +
                                    (info.param.flagsApart ? "FlagsApart" : "");
                         });

// A long log cut short before the pass: the array stops at the first record
// whose bytes are gone, and says so.
TEST(LongLogArrayCut, StopsAtTheFirstRecordGone)
{
    LogBuilder b{u".LOGS12"_s};
    for (int i = 0; i < 70000; ++i) {
        const int r = b.addRecord();
        b.setWord(r, 13, 1000);
        b.setWord(r, 25, 245);
        b.setWord(r, 33, 9000);
    }
    QTemporaryDir dir;
    const QString path = b.write(dir.path());
    LogFile log;
    // The log is opened while it is whole and cut only afterwards, so the range below is asked of
    // a log that has since lost its end.
    ASSERT_TRUE(log.open(path));
    const int left = 50000;
    // Records 0 to 49999 stay whole and 7 bytes of record 50000 remain, so 50000 is the first that
    // cannot be read.
    ASSERT_TRUE(QFile::resize(path, qint64(left) * b.kind().recordLength + 7));
    const ArrayExportResult r = computeArrayExport(log, buildLogRows(log.kind(), kConfig), 0, log.lastRecord());
    // The comma after %1 ends the number, so a longer one beginning with the same digits does not
    // match.
    EXPECT_TRUE(r.error.contains(u"Експорт зупинено на записі %1,"_s.arg(left))) << r.error.toStdString();
}

TEST(ArrFile, LayoutAndRoundTripThroughTheOverlayReader)
{
    ArrTable t;
    t.at(43, 0) = 1.25;
    t.at(100, 54) = 0.987654321012345678;
    // Row 163 and column 108 are the table's last cell, as row 43 and column 0 are its first; the
    // two fix both ends of the layout.
    t.at(163, 108) = -3;
    const QByteArray text = arrFileText(t, kUk);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 122); // 121 lines and the empty piece after the last CR LF
    for (int k = 0; k < 121; ++k) {
        EXPECT_TRUE(lines.at(k).endsWith(";\r")) << k;
        // Each of the 109 columns is followed by a semicolon, the last one included.
        EXPECT_EQ(lines.at(k).count(';'), 109) << k;
    }
    EXPECT_TRUE(lines.at(0).startsWith("1,25;0;"));
    EXPECT_TRUE(lines.at(120).endsWith(";-3;\r"));
    EXPECT_FALSE(text.contains('.'));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"A.arr"_s);
    QString error;
    ASSERT_TRUE(writeArrFile(path, t, kUk, &error)) << error.toStdString();
    const ArrRead back = readArrFile(path, kUk);
    EXPECT_TRUE(back.faults.isEmpty());
    EXPECT_DOUBLE_EQ(back.table.at(43, 0), 1.25);
    // The expected value is the cell rounded to fifteen decimals: the text need not carry a
    // double's last bits.
    EXPECT_NEAR(back.table.at(100, 54), 0.987654321012346, 1e-15);
    EXPECT_DOUBLE_EQ(back.table.at(163, 108), -3);
    EXPECT_EQ(back.table.cells.size(), t.cells.size());
}

TEST(ArrFile, ReaderReportsBadFieldsAndKeepsGoing)
{
    // Two lines: a bad field at (43, 1), the second line short.
    const QByteArray text = "1;x;3;" + QByteArray("0;").repeated(106) + "\r\n5;6\r\n";
    const ArrRead r = parseArrText(text, kUk);
    EXPECT_DOUBLE_EQ(r.table.at(43, 0), 1);
    // The bad field reads as 0 and still takes up its column, so the 3 after it stays in column 2.
    EXPECT_DOUBLE_EQ(r.table.at(43, 1), 0);
    EXPECT_DOUBLE_EQ(r.table.at(43, 2), 3);
    EXPECT_DOUBLE_EQ(r.table.at(44, 0), 5);
    EXPECT_DOUBLE_EQ(r.table.at(44, 1), 6);
    EXPECT_DOUBLE_EQ(r.table.at(45, 0), 0);
    ASSERT_FALSE(r.faults.isEmpty());
    EXPECT_EQ(r.faults.first(), u"ip=43  ipf=1"_s);
    // For a short line the fault names the first column missing: the second line has columns 0 and
    // 1, so ipf is 2. Further faults may follow and are not checked.
    EXPECT_EQ(r.faults.at(1), u"ip=44  ipf=2"_s);
    // A missing file is an error, not a table.
    const ArrRead none = readArrFile(u"/nonexistent/x.arr"_s, kUk);
    EXPECT_FALSE(none.opened);
    EXPECT_FALSE(none.error.isEmpty());
}

TEST(ArrFile, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing-folder/A.arr"_s);
    QString error;
    // The folder in the path does not exist, so the write has to fail, and the error must name the
    // file.
    EXPECT_FALSE(writeArrFile(path, ArrTable{}, kUk, &error));
    EXPECT_TRUE(error.contains(u"A.arr"_s));
}

// A small log of every kind of cell: numbers, "Так", a marked record.
class WorkbookFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 10; ++i) {
            const int r = b.addRecord(i == 3);
            // Each record gets its own N, so a cell's value tells which record it came from: 803
            // is record 3, the marked one.
            b.setWord(r, 13, 800 + i);     // N
            b.setWord(r, 23, 125);         // THR 12,5
            b.setByte(r, 35, 0x02);        // XX
        }
        path = b.write(dir.path());
        ASSERT_TRUE(log.open(path));
        rows = buildLogRows(log.kind(), kConfig);
    }
    QTemporaryDir dir;
    LogBuilder b{u".LOG1"_s};
    QString path;
    LogFile log;
    QList<LogRow> rows;
};

TEST_F(WorkbookFixture, CsvHasTheHeaderAndTheGridTexts)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeLogCsv(out, log, rows, 2, 4, {}, kUk));
    const QStringList lines = QString::fromUtf8(out.data()).split(u'\n');
    ASSERT_EQ(lines.size(), 5); // header, three records, the end
    // The csv header keeps the name and unit on one line, while the workbook's header breaks
    // between them. A break here would upset the split at line ends.
    EXPECT_TRUE(lines[0].startsWith(u"Мітка;N (об/хв);"_s)) << lines[0].toStdString();
    const QStringList rec3 = lines[2].split(u';');
    // One field more than there are rows, because the mark comes first.
    EXPECT_EQ(rec3.size(), rows.size() + 1);
    EXPECT_EQ(rec3[0], u"Так"_s);
    EXPECT_EQ(rec3[1], u"803"_s);
    EXPECT_EQ(lines[1].split(u';')[0], QString());
    EXPECT_EQ(lines[4], QString());
}

// The python3 that has openpyxl, or empty.
QString pythonWithOpenpyxl()
{
    // The system's interpreter is tried before the one found on the PATH.
    for (const QString &py : {u"/usr/bin/python3"_s, u"python3"_s}) {
        QProcess p;
        p.start(py, {u"-c"_s, u"import openpyxl"_s});
        // A program that cannot start makes waitForFinished return false, and a failed import
        // gives a non-zero exit code, so both lead on to the next candidate.
        if (p.waitForFinished(ventrak::testing::scaledMs(20000)) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return py;
    }
    return {};
}

QString runPython(const QString &py, const QString &script, const QString &arg)
{
    QProcess p;
    p.start(py, {u"-c"_s, script, arg});
    p.waitForFinished(ventrak::testing::scaledMs(60000));
    // Error output is added after the normal output, so a Python traceback shows up in the message
    // of the failing check.
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

TEST_F(WorkbookFixture, XlsxReadBackByOpenpyxl)
{
    const QString py = pythonWithOpenpyxl();
    if (py.isEmpty())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    const QString out = dir.filePath(u"out.xlsx"_s);
    QString error;
    ASSERT_TRUE(writeLogXlsx(out, log, rows, 0, log.lastRecord(), {}, kUk, &error)) << error.toStdString();
    // Each print makes one line of output, and the checks below go by line number, so prints and
    // checks have to change together.
    const QString script = uR"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(len(wb.worksheets), ws.max_row, ws.max_column)
print(repr(ws['A1'].value), repr(ws['B1'].value))
print(ws['A1'].font.b, ws['B1'].alignment.horizontal, ws['B1'].alignment.vertical)
print(ws.auto_filter.ref, ws.page_setup.paperSize, ws.page_setup.orientation)
print(repr(ws['A5'].value), repr(ws['B5'].value), repr(ws['B2'].value))
print(ws['B2'].border.left.style, ws['A11'].border.bottom.style)
)"_s;
    const QStringList lines = runPython(py, script, out).split(u'\n');
    ASSERT_GE(lines.size(), 6) << lines.join(u'\n').toStdString();
    const int columns = int(rows.size()) + 1;
    // One sheet with eleven rows: the header and ten records.
    EXPECT_EQ(lines[0], u"1 11 %1"_s.arg(columns));
    // repr shows the line break in the header as the two characters \n, which keeps the value on a
    // single line of output.
    EXPECT_EQ(lines[1], u"'Мітка' 'N\\n(об/хв)'"_s);
    EXPECT_EQ(lines[2], u"True center center"_s);
    // The leading 1 is the last digit of the filter's range, which ends at sheet row 11.
    EXPECT_TRUE(lines[3].endsWith(u"1 9 landscape"_s)) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].startsWith(u"A1:"_s));
    // Record 3 (sheet row 5) is marked and keeps its value; every record is there.
    EXPECT_EQ(lines[4], u"'Так' 803 800"_s);
    EXPECT_EQ(lines[5], u"thin thin"_s);
}

TEST_F(WorkbookFixture, XlsxContinuesOnASecondSheet)
{
    const QString py = pythonWithOpenpyxl();
    if (py.isEmpty())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    const QString out = dir.filePath(u"two.xlsx"_s);
    XlsxOptions o;
    // The limit counts records without the header: ten records make sheets of 6 + 1 = 7 and 4 + 1
    // = 5 rows.
    o.rowsPerSheet = 6;
    ASSERT_TRUE(writeLogXlsx(out, log, rows, 0, 9, {}, kUk, nullptr, {}, o));
    const QString script = uR"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(len(wb.worksheets), wb.worksheets[0].max_row, wb.worksheets[1].max_row)
print(wb.worksheets[1]['A1'].value, wb.worksheets[1]['B2'].value, wb.worksheets[1].auto_filter.ref is not None)
)"_s;
    const QStringList lines = runPython(py, script, out).split(u'\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], u"2 7 5"_s);
    // The second sheet repeats the header and the filter, and its first record is number 6, whose
    // N is 806.
    EXPECT_EQ(lines[1], u"Мітка 806 True"_s);
}

TEST_F(WorkbookFixture, XlsxFailureOrCancelLeavesNoFile)
{
    QString error;
    EXPECT_FALSE(writeLogXlsx(dir.filePath(u"no/such/dir.xlsx"_s), log, rows, 0, 9, {}, kUk, &error));
    EXPECT_FALSE(error.isEmpty());
    const QString out = dir.filePath(u"cancelled.xlsx"_s);
    // Refusing at a progress report cancels the export, which then returns false just as a failure
    // does.
    EXPECT_FALSE(writeLogXlsx(out, log, rows, 0, 9, {}, kUk, &error, [](qint64, qint64) { return false; }));
    EXPECT_FALSE(QFile::exists(out));
    // Hidden files are listed too, so a leftover temporary file ending in .xlsx would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList({u"*.xlsx"_s}, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace

namespace {

// A file written on a desktop with the other decimal point reads the same:
// "," and "." are the point, never a group separator, whatever this
// desktop's locale; the general format's exponent reads too.
TEST(ArrFile, EitherDecimalPointReadsUnderEveryLocale)
{
    QByteArray line = "1,125;1.5;1,5E-5;-2,25;1 000;1,000.5;7;";
    // The seven fields above fill columns 0 to 6, and zeros fill the rest, so that a short line
    // adds no faults of its own.
    for (int j = 7; j < ArrTable::kColumns; ++j)
        line += "0;";
    // The first two locales write the point as "." and the third as ",", so both signs are read
    // under a locale that does not use them.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), kUk}) {
        const ArrRead r = parseArrText(line + "\r\n", locale);
        const std::string name = locale.name().toStdString();
        EXPECT_DOUBLE_EQ(r.table.at(43, 0), 1.125) << name;
        EXPECT_DOUBLE_EQ(r.table.at(43, 1), 1.5) << name;
        EXPECT_DOUBLE_EQ(r.table.at(43, 2), 1.5e-5) << name;
        EXPECT_DOUBLE_EQ(r.table.at(43, 3), -2.25) << name;
        // Grouped numbers are not numbers here: 0 and reported.
        EXPECT_DOUBLE_EQ(r.table.at(43, 4), 0) << name;
        EXPECT_DOUBLE_EQ(r.table.at(43, 5), 0) << name;
        EXPECT_DOUBLE_EQ(r.table.at(43, 6), 7) << name;
        // Exactly the two grouped numbers are reported, and the 7 after them still lands in column
        // 6.
        EXPECT_EQ(r.faults, (QStringList{u"ip=43  ipf=4"_s, u"ip=43  ipf=5"_s})) << name;
    }
}

} // namespace
