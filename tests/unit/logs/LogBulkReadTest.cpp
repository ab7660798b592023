// The readers that go through many records at once (charts, array export,
// workbook export) against the record-by-record decoder the grid uses: the
// same raw values, the same numbers, the same cells, on logs of random bytes.
#include "core/logs/LogCharts.h"
#include "core/logs/LogExport.h"
#include "core/logs/LogFields.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"
#include "support/LogBuilder.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::testing::LogBuilder;

namespace {

const QString kConfig = QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG");

// A log of `records` records whose data bytes are random (the separators of
// the first and last record kept, every fifth record marked).
QString randomLog(const QDir &dir, const QString &extension, int records, unsigned seed)
{
    LogBuilder b(extension);
    std::mt19937 rng(seed);
    for (int i = 0; i < records; ++i) {
        b.addRecord(i % 5 == 0);
        if (i == 0 || i == records - 1)
            continue;
        for (int p = 0; p < b.kind().recordLength; ++p)
            b.setByte(i, 13 + p, int(rng() & 0xFF));
    }
    return b.write(dir.path(), extension.mid(1));
}

struct ReaderCase {
    const char *name;
    FieldSpec field;
};

class FieldReaderMatches : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(FieldReaderMatches, TheRecordByRecordReadEverywhere)
{
    QTemporaryDir dir;
    LogFile log;
    ASSERT_TRUE(log.open(randomLog(QDir(dir.path()), u".LOGS12"_s, 40, 7)));
    const FieldSpec f = GetParam().field;
    const LogCursor cursor(log, LogCursor::kBulkBlock);
    const FieldReader reader(cursor, f);
    // The exports decode through a table of every byte pattern.
    FieldReader tabulated(cursor, f);
    tabulated.tabulate();
    for (int r = -3; r <= log.recordCount() + 2; ++r) {
        EXPECT_EQ(reader.raw(r), readRaw(log, r, f.position, f.count)) << "record " << r;
        for (bool sw : {false, true}) {
            EXPECT_EQ(reader.value(r, sw), readField(log, r, f, sw)) << "record " << r;
            EXPECT_EQ(tabulated.value(r, sw), readField(log, r, f, sw)) << "tabulated, record " << r;
        }
    }
}

// Inside the record, across the record's end into the next one, before the
// file and past its end, and counts the reader does not take.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldReaderMatches,
    ::testing::Values(ReaderCase{"word", {13, 2, 0, 0}}, ReaderCase{"tenths", {17, 2, 1, 0}},
                      ReaderCase{"byteMinus40", {21, 1, 5, 0}}, ReaderCase{"bit", {35, 1, 10, 3}},
                      ReaderCase{"badBit", {35, 1, 10, 17}}, ReaderCase{"scaled", {69, 2, 6, 0}},
                      ReaderCase{"gasPressure", {13 + 126, 2, 8, 0}}, ReaderCase{"absPressure", {15 + 126, 2, 11, 0}},
                      ReaderCase{"threeBytes", {40, 3, 0, 0}}, ReaderCase{"fourBytes", {40, 4, 2, 0}},
                      ReaderCase{"lastBytesOfRecord", {13 + 158, 2, 0, 0}},
                      ReaderCase{"intoNextRecord", {13 + 159, 2, 0, 0}},
                      ReaderCase{"farIntoNextRecord", {13 + 300, 2, 3, 0}}, ReaderCase{"beforeRecord", {5, 2, 0, 0}},
                      ReaderCase{"countZero", {13, 0, 0, 0}}, ReaderCase{"countFive", {13, 5, 0, 0}},
                      ReaderCase{"clock", {59, 2, 13, 0}}, ReaderCase{"separator", {13, 2, -1, 0}},
                      ReaderCase{"unknownCode", {13, 2, 14, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FieldReader, ATableHoldsWhatEveryBytePatternDecodesTo)
{
    // Every pattern of one and two bytes, for every code, through a log whose
    // records are the patterns themselves.
    QTemporaryDir dir;
    LogBuilder b(u".LOGS12"_s);
    for (int v = 0; v < 65536; ++v) {
        const int r = b.addRecord();
        b.setWord(r, 13, v);
    }
    LogFile log;
    ASSERT_TRUE(log.open(b.write(dir.path())));
    const LogCursor cursor(log, LogCursor::kBulkBlock);
    for (int count : {1, 2}) {
        for (int code = -1; code <= 14; ++code) {
            const FieldSpec f{13, count, code, code == 10 ? 9 : 0};
            const FieldReader plain(cursor, f);
            FieldReader tabulated(cursor, f);
            tabulated.tabulate();
            for (int r = 0; r < 65536; ++r)
                for (bool sw : {false, true})
                    ASSERT_EQ(tabulated.value(r, sw), plain.value(r, sw)) << "count " << count << " code " << code << " record " << r;
        }
    }
}

TEST(FieldReader, AClosedLogReadsZero)
{
    LogFile closed;
    const LogCursor cursor(closed);
    const FieldReader reader(cursor, FieldSpec{13, 2, 0, 0});
    EXPECT_EQ(reader.raw(0), 0);
    EXPECT_EQ(reader.value(0, false), 0.0);
}

TEST(ChartValues, EveryPointAsTheGridReadsIt)
{
    QTemporaryDir dir;
    LogFile log;
    ASSERT_TRUE(log.open(randomLog(QDir(dir.path()), u".LOGS12"_s, 60, 11)));
    // Code 11 follows each record's own formula switch.
    for (const FieldSpec f : {FieldSpec{15 + 126, 2, 11, 0}, FieldSpec{33, 2, 4, 0}, FieldSpec{13 + 159, 2, 0, 0}}) {
        for (int first : {-4, 0, 30, 55}) {
            const QList<double> values = chartValues(log, first, 25, f);
            ASSERT_EQ(values.size(), 26);
            for (int i = 0; i <= 25; ++i) {
                const int r = first + i;
                EXPECT_EQ(values[i], readField(log, r, f, f.code == 11 && decode11SwitchOf(log, r)))
                    << "code " << f.code << " record " << r;
            }
        }
    }
}

// What the workbook must hold for a grid text: nothing for an empty text, a
// number with the decimals shown for a plain decimal number in the locale's
// form, the text itself otherwise.
WorkbookCells::Cell expectedCell(const QString &text, const QLocale &locale, const QRegularExpression &plain,
                                 bool firstColumn)
{
    WorkbookCells::Cell cell;
    if (text.isEmpty())
        return cell;
    const QChar sep = locale.decimalPoint().at(0);
    const QRegularExpressionMatch m = plain.match(text);
    const bool hasDigit = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (!firstColumn && m.hasMatch() && hasDigit && text.size() <= 24) {
        QString c = text;
        c.replace(sep, u'.');
        bool ok = false;
        cell.number = QLocale::c().toDouble(c, &ok);
        if (ok) {
            cell.type = WorkbookCells::Cell::Type::Number;
            cell.decimals = int(m.captured(1).size());
            return cell;
        }
    }
    cell.type = WorkbookCells::Cell::Type::Text;
    cell.text = text.toUtf8();
    return cell;
}

void expectCellsAsTheGridTexts(const LogFile &log, const QList<LogRow> &rows, const FuelSettings &fuel,
                               const QLocale &locale)
{
    const WorkbookCells cells(log, rows, fuel, locale);
    const QRegularExpression plain(u"^-?[0-9]*(?:"_s + QRegularExpression::escape(locale.decimalPoint().left(1)) +
                                   u"([0-9]*))?$"_s);
    ASSERT_EQ(cells.columnCount(), rows.size() + 1);
    std::vector<WorkbookCells::Cell> got;
    int numbers = 0, texts = 0;
    for (int r = 0; r <= log.lastRecord(); ++r) {
        const QStringList texts_ = exportRecord(log, rows, r, fuel, locale);
        cells.read(r, got);
        ASSERT_EQ(got.size(), std::size_t(texts_.size()));
        for (qsizetype c = 0; c < texts_.size(); ++c) {
            const WorkbookCells::Cell want = expectedCell(texts_[c], locale, plain, c == 0);
            const WorkbookCells::Cell &have = got[std::size_t(c)];
            ASSERT_EQ(int(have.type), int(want.type)) << "record " << r << " column " << c << " text \""
                                                      << texts_[c].toStdString() << "\"";
            if (want.type == WorkbookCells::Cell::Type::Number) {
                ++numbers;
                EXPECT_EQ(have.number, want.number) << "record " << r << " column " << c;
                EXPECT_EQ(have.decimals, want.decimals) << "record " << r << " column " << c;
            } else if (want.type == WorkbookCells::Cell::Type::Text) {
                ++texts;
                EXPECT_EQ(have.text, want.text) << "record " << r << " column " << c;
            }
        }
    }
    EXPECT_GT(numbers, 0);
    EXPECT_GT(texts, 0);
}

class WorkbookCellsMatch : public ::testing::TestWithParam<const char16_t *> {};

TEST_P(WorkbookCellsMatch, TheGridTextsOfEveryRecord)
{
    QTemporaryDir dir;
    LogFile log;
    ASSERT_TRUE(log.open(randomLog(QDir(dir.path()), QString::fromUtf16(GetParam()), 120, 3)));
    const QList<LogRow> rows = buildLogRows(log.kind(), kConfig);
    ASSERT_FALSE(rows.isEmpty());
    for (const QLocale &locale : {QLocale(QLocale::Ukrainian, QLocale::Ukraine), QLocale::c()})
        expectCellsAsTheGridTexts(log, rows, FuelSettings{1, 150}, locale);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WorkbookCellsMatch, ::testing::Values(u".LOGS12", u".LOG5", u".LOG9", u".LOGS05"));

// Rows of every decode code (also those no shipped table uses), bits in and
// out of range, and the fuel rows.
TEST(WorkbookCells, EveryCodeAsTheGridText)
{
    QTemporaryDir dir;
    LogFile log;
    ASSERT_TRUE(log.open(randomLog(QDir(dir.path()), u".LOGS12"_s, 200, 5)));
    QList<LogRow> rows;
    auto add = [&rows](int position, int count, int code, int bit) {
        LogRow r;
        r.cells = GridRow(LiveCol::CellCount);
        r.field = {position, count, code, bit};
        rows.append(r);
    };
    for (int code = -2; code <= 15; ++code)
        for (int count : {1, 2})
            add(13 + 2 * (code + 2), count, code, 3);
    add(35, 1, 10, 16);
    add(35, 1, 10, -1);
    add(15 + 126, 2, 11, 0); // follows the record's formula switch
    add(40, 4, 6, 0);
    add(kFuelPerHourPosition, 2, 3, 0);
    add(kFuelPer100KmPosition, 2, 3, 0);
    add(250, 2, 0, 0); // a position past the fields keeps its text
    for (const QLocale &locale : {QLocale(QLocale::Ukrainian, QLocale::Ukraine), QLocale::c(),
                                  QLocale(QLocale::German, QLocale::Germany)})
        for (const FuelSettings fuel : {FuelSettings{0, 128}, FuelSettings{1, 150}})
            expectCellsAsTheGridTexts(log, rows, fuel, locale);
}

} // namespace
