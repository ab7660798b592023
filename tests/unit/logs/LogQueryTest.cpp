// The log search expressions and the analysis passes (search, statistics,
// scatter, histogram) over a log built byte by byte: each agrees with the
// values the grid shows.
#include "core/logs/LogAnalysis.h"
#include "core/logs/LogCursor.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogQuery.h"
#include "core/logs/LogRows.h"
#include "support/LogBuilder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::testing::LogBuilder;

namespace {

// The parameter descriptions are read from the source tree, so the tests don't depend on the
// working directory. The macro has to expand to a string literal for the two pieces to join.
const QString kConfig = QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG");

// Six records of a combined 10.3 log:
//   record  N     THR    Alam1  TWat  GAZ
//   0       800   0,0    1,000  -40   0
//   1       2500  15,0   0,900  0     1
//   2       3000  90,5   0,949  90    1
//   3       3200  100,0  0,950  95    0
//   4       4000  50,0   0,951  100   1
//   5       6000  100,0  0,000  -10   1
struct SixRecords {
    // Declared before the log so that it is destroyed after it: members go in reverse order, and
    // the directory is removed once the log object is gone.
    QTemporaryDir dir;
    LogFile log;
    QList<LogRow> rows;

    SixRecords()
    {
        // The arrays below hold raw values, not shown ones: THR is in tenths (905 shows as 90,5),
        // Alam1 in thousandths (949 shows as 0,949), and TWat is stored 40 higher (130 shows as
        // 90, 0 as −40).
        LogBuilder b(u".LOGS11"_s);
        const int n[] = {800, 2500, 3000, 3200, 4000, 6000};
        const int thr[] = {0, 150, 905, 1000, 500, 1000};
        const int lam[] = {1000, 900, 949, 950, 951, 0};
        const int twat[] = {0, 40, 130, 135, 140, 30};
        const int gaz[] = {0, 1, 1, 0, 1, 1};
        for (int i = 0; i < 6; ++i) {
            b.addRecord();
            b.setWord(i, 13, n[i]);
            b.setWord(i, 23, thr[i]);
            b.setWord(i, 31, lam[i]);
            b.setByte(i, 21, twat[i]);
            // The gas part's positions are shifted by an offset that depends on the kind of log,
            // so it is taken from the builder and not written as a number.
            b.setByte(i, 6 + b.kind().gasOffset, gaz[i]);
        }
        const QString path = b.write(dir.path());
        QString error;
        // An EXPECT, because the ASSERT macros return from the function and can't be used in a
        // constructor.
        EXPECT_TRUE(log.open(path, &error)) << error.toStdString();
        rows = buildLogRows(log.kind(), kConfig);
    }

    // Parses the expression against the rows of this log and searches it from the first record to
    // the last. A refused expression is reported as a failure here and then gives an empty list,
    // since there would be no query to dereference.
    std::vector<int> find(const QString &expr)
    {
        QueryError error;
        const auto q = LogQuery::parse(expr, rows, &error);
        EXPECT_TRUE(q) << expr.toStdString() << ": " << error.message.toStdString();
        if (!q)
            return {};
        return searchLog(log, rows, *q, {}, 0, log.lastRecord()).records;
    }
};

// The expression is UTF-16 so that it turns into a QString unchanged, and the records are listed
// in ascending order, as the search returns them.
struct FindCase {
    const char16_t *expr;
    std::vector<int> records;
};

TEST(LogQuery, ExpressionsFindTheRecordsTheGridShows)
{
    SixRecords six;
    // Some rows tell two readings apart. Without parentheses record 0 is found through N < 1000
    // alone; with them its THR of 0 drops it. In !N > 3000 the negation covers the whole
    // comparison, giving N ≤ 3000; applied to N first, it would compare 0 or 1 with 3000 and find
    // nothing. For TIME even != is false, although NaN != 0 is true in plain C++.
    const FindCase cases[] = {
        {u"N > 3000", {3, 4, 5}},
        {u"N >= 3000", {2, 3, 4, 5}},
        {u"N <= 2500", {0, 1}},
        {u"N == 2500", {1}},
        {u"N != 2500", {0, 2, 3, 4, 5}},
        {u"5 < N", {0, 1, 2, 3, 4, 5}},
        {u"N > 3000 && THR > 90 && Alam1 < 0,95", {5}},
        // && binds tighter than ||, parentheses override it
        {u"N < 1000 || N > 3000 && THR > 60", {0, 3, 5}},
        {u"(N < 1000 || N > 3000) && THR > 60", {3, 5}},
        // both decimal separators, compared as the shown (rounded) values
        {u"Alam1 < 0.95", {1, 2, 5}},
        {u"Alam1 < 0,95", {1, 2, 5}},
        {u"Alam1 == 0.95", {3}},
        {u"Alam1 == 0,950", {3}},
        {u"THR == 90.5", {2}},
        {u"TWat < -5", {0, 5}},
        {u"TWat<-5", {0, 5}},
        // flags: 1 when set, 0 otherwise
        {u"GAZ", {1, 2, 4, 5}},
        {u"!GAZ", {0, 3}},
        {u"GAZ == 0", {0, 3}},
        {u"GAZ && N > 3000", {4, 5}},
        {u"!N > 3000", {0, 1, 2}},
        {u"!(GAZ || N > 3500)", {0, 3}},
        {u"!!GAZ", {1, 2, 4, 5}},
        // names: the case is forgiven, #2 is the gas part's own N
        {u"n > 3000", {3, 4, 5}},
        {u"N#2 > 0", {}},
        {u"N#2 == 0 && N#1 == 800", {0}},
        {u"N > THR", {0, 1, 2, 3, 4, 5}},
        // a parameter the grid shows no number for compares false either way
        {u"TIME >= 0 || TIME < 0 || TIME != 0", {}},
        {u"1", {0, 1, 2, 3, 4, 5}},
        {u"0", {}},
        {u"  ( ( N>3000 ) )  ", {3, 4, 5}},
    };
    for (const FindCase &c : cases) {
        const QString expr = QString::fromUtf16(c.expr);
        EXPECT_EQ(six.find(expr), c.records) << expr.toStdString();
    }
}

// The position counts characters from 0 in the expression as typed, blanks included. The message
// is a fragment that the real text must contain, so the wording around it may change.
struct ErrorCase {
    const char16_t *expr;
    int position;
    const char16_t *message;
};

TEST(LogQuery, BadExpressionsAreRefusedWithThePlaceOfTheFault)
{
    SixRecords six;
    // An expression that breaks off is faulted at its end, so "N > 3000 &&" gives 11. An unclosed
    // bracket is faulted where it opens, not at the end. For a bad number the place is the first
    // character that doesn't fit: in "N > 3,5,5" the second comma, at 7. N#0 is faulted at the #
    // because numbering starts at 1, but N#3 at the name, as there is no third N.
    const ErrorCase cases[] = {
        {u"", 0, u"Порожній вираз"},
        {u"   ", 3, u"Порожній вираз"},
        {u"N >", 3, u"обривається"},
        {u"N > 3000 &&", 11, u"обривається"},
        {u"Foo > 3", 0, u"Невідомий параметр «Foo»"},
        {u"N > 3 && Foo", 9, u"Невідомий параметр «Foo»"},
        {u"(N > 3", 0, u"Дужку не закрито"},
        {u"N > 3)", 5, u"Зайва закривна дужка"},
        {u"N > 3 > 2", 6, u"Два порівняння"},
        {u"N > 3,5,5", 7, u"Неправильне число"},
        {u"N > 3.5.5", 7, u"Неправильне число"},
        {u"N > 12abc", 6, u"Неправильне число"},
        {u"N >> 3", 3, u"очікувалось число"},
        {u"N & THR", 2, u"Очікувався оператор"},
        {u"N THR", 2, u"Очікувався оператор"},
        {u"N#0 > 1", 1, u"#2"},
        {u"N#3 > 1", 0, u"Невідомий параметр"},
        {u"(N > 1) > 0", 8, u"Умову в дужках"},
        {u"0 < (N > 1)", 4, u"Умову в дужках"},
        {u"-", 0, u"Неправильне число"},
        {u"N > -", 4, u"Неправильне число"},
        {u"N > 3 * 2", 6, u"Очікувався оператор"},
    };
    for (const ErrorCase &c : cases) {
        const QString expr = QString::fromUtf16(c.expr);
        QueryError error;
        EXPECT_FALSE(LogQuery::parse(expr, six.rows, &error)) << expr.toStdString();
        EXPECT_EQ(error.position, c.position) << expr.toStdString() << ": " << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(QString::fromUtf16(c.message)))
            << expr.toStdString() << ": " << error.message.toStdString();
    }
    // Nesting is bounded: thousands of "(" or "!" are refused, not recursed into.
    for (const QString &deep : {QString(3500, u'(') + u"N > 1"_s + QString(3500, u')'), QString(3500, u'!') + u"GAZ"_s}) {
        QueryError error;
        EXPECT_FALSE(LogQuery::parse(deep, six.rows, &error));
        // The first 64 levels are at positions 0 to 63, so the fault lies on the one that would
        // open the 65th.
        EXPECT_EQ(error.position, 64);
        EXPECT_TRUE(error.message.contains(u"Забагато вкладених"_s)) << error.message.toStdString();
    }
    // Exactly 64 levels are still accepted, for brackets and for negations alike, which fixes the
    // limit from both sides.
    EXPECT_TRUE(LogQuery::parse(QString(64, u'(') + u"N > 1"_s + QString(64, u')'), six.rows));
    EXPECT_TRUE(LogQuery::parse(QString(64, u'!') + u"GAZ"_s, six.rows));

    // The console form puts a caret under the fault.
    QueryError error;
    ASSERT_FALSE(LogQuery::parse(u"N > 3 && Foo"_s, six.rows, &error));
    // Nine blanks stand before the caret because the fault is at position 9, so the two lines
    // agree when shown in a fixed-width font.
    EXPECT_EQ(queryErrorText(u"N > 3 && Foo"_s, error), u"N > 3 && Foo\n         ^ Невідомий параметр «Foo»"_s);
}

// A plain name means its first row and #2 the second, the same numbering as in expressions. The
// expected rows are found by walking the list, so the test doesn't depend on where they stand in
// it.
TEST(LogQuery, RowOfANameIsTheSearchsRow)
{
    SixRecords six;
    int engineN = -1, gasN = -1;
    for (int i = 0; i < six.rows.size(); ++i)
        if (six.rows.at(i).name() == u"N"_s)
            (engineN < 0 ? engineN : gasN) = i;
    ASSERT_GE(gasN, 0);
    EXPECT_EQ(LogQuery::rowOf(u"N"_s, six.rows), engineN);
    EXPECT_EQ(LogQuery::rowOf(u"N#2"_s, six.rows), gasN);
    QueryError error;
    // A whole comparison is not a name, so it is refused with a message, just as an unknown name
    // is.
    EXPECT_EQ(LogQuery::rowOf(u"N > 3"_s, six.rows, &error), -1);
    EXPECT_FALSE(error.message.isEmpty());
    EXPECT_EQ(LogQuery::rowOf(u"Nope"_s, six.rows, &error), -1);
    EXPECT_TRUE(error.message.contains(u"Nope"_s));
}

// For a flag any of these texts counts as 1 and an empty one as 0, while for a number an empty
// text means no value. Comma and dot both work as the decimal separator and a blank between digits
// is skipped, but a second separator or a double minus leaves no number.
TEST(LogQuery, ShownNumbers)
{
    const struct {
        const char16_t *text;
        bool flag;
        double value; // NaN: none
    } cases[] = {
        {u"12,5", false, 12.5}, {u"-3.25", false, -3.25}, {u"0", false, 0}, {u"Так", true, 1},
        {u"", true, 0},         {u"", false, kNoValue},  {u"abc", false, kNoValue}, {u"1 234,5", false, 1234.5},
        {u"1,2,3", false, kNoValue}, {u"--1", false, kNoValue}, {u"0,00", false, 0},
    };
    for (const auto &c : cases) {
        const double v = shownNumber(QString::fromUtf16(c.text), c.flag);
        // NaN is not equal to itself, so a missing value has to be tested with isnan and not by
        // comparison.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << QString::fromUtf16(c.text).toStdString();
        else
            EXPECT_EQ(v, c.value) << QString::fromUtf16(c.text).toStdString();
    }
}

// Every row of logs of random bytes: the reader's number is the number of the
// grid's text, tabulated or not, for every kind family.
TEST(LogQuery, ShownValuesAreTheGridsTextsForEveryRowAndRecord)
{
    for (const QString &ext : {u".LOGS11"_s, u".LOG2"_s, u".LOG9"_s, u".LOGS00"_s}) {
        QTemporaryDir dir;
        LogBuilder b(ext);
        // A fixed seed, so a failure comes back with the same bytes on the next run.
        QRandomGenerator rng(7);
        const int records = 300;
        for (int i = 0; i < records; ++i) {
            const int r = b.addRecord();
            // Positions in a record start at 13, so position 13 is byte 0.
            for (int p = 13; p < 13 + b.kind().recordLength; ++p) {
                const int byte = p - 13;
                // These bytes keep what the builder wrote: the marker pair, the last two bytes of
                // a combined record, and the first and last two of a record without an engine
                // part. Random values there would break up the structure of the log instead of
                // testing its parameters.
                const bool separator = byte == b.kind().markerByte() || byte == b.kind().markerByte() + 1 ||
                                       (b.kind().combined() && byte >= b.kind().recordLength - 2) ||
                                       (!b.kind().hasEngine() && (byte == 0 || byte >= b.kind().recordLength - 2));
                if (!separator)
                    b.setByte(r, p, int(rng.bounded(256)));
            }
        }
        LogFile log;
        QString error;
        ASSERT_TRUE(log.open(b.write(dir.path()), &error)) << error.toStdString();
        const QList<LogRow> rows = buildLogRows(log.kind(), kConfig);
        const LogCursor cursor(log, LogCursor::kBulkBlock);
        // The same settings go to the readers and to the grid's text; with different ones the two
        // sides could disagree for a reason that has nothing to do with decoding.
        const FuelSettings fuel{1, 150};
        int compared = 0;
        for (int i = 0; i < rows.size(); ++i) {
            // Two readers of one row: the first works its values out directly, the second may
            // answer from a table. Both are held to the grid's text, and so to each other.
            ShownValueReader plain(cursor, rows.at(i), fuel);
            ShownValueReader table(cursor, rows.at(i), fuel);
            // Tables of every pattern are slow to build: two families suffice.
            if (ext == u".LOGS11"_s || ext == u".LOG9"_s)
                table.tabulate();
            for (int r = 0; r < records; ++r) {
                // The grid's text needs this switch for each record, while the reader gets just
                // the record number and has to arrive at the same result by itself.
                const bool sw = decode11SwitchOf(cursor, r);
                // Formatted with the Ukrainian locale, hence with a decimal comma, and then read
                // back by shownNumber. A row with no text for this record must give no value in
                // the readers either.
                const auto text = rowValueText(cursor, rows.at(i), r, sw, fuel, QLocale(QLocale::Ukrainian));
                // Code 10 marks a flag row, whose text becomes 1 or 0 rather than a parsed number.
                const double want = text ? shownNumber(*text, rows.at(i).field.code == 10) : kNoValue;
                for (const ShownValueReader *reader : {&plain, &table}) {
                    const double got = reader->value(r);
                    // ASSERT ends the test at the first mismatch; a wrong decoder would otherwise
                    // report hundreds of records for each row.
                    if (std::isnan(want))
                        ASSERT_TRUE(std::isnan(got)) << ext.toStdString() << " " << rows.at(i).name().toStdString();
                    else
                        ASSERT_EQ(got, want) << ext.toStdString() << " " << rows.at(i).name().toStdString() << " record " << r;
                }
                ++compared;
            }
        }
        // Guards against passing on nothing: it takes more than ten rows over the 300 records, so
        // an empty row list fails here.
        EXPECT_GT(compared, records * 10) << ext.toStdString();
    }
}

// The list holds pairs of value and count in ascending order of value, with the total of the
// counts given beside it. The rank is the percentage of the total rounded up, and the answer is
// the first value whose running count reaches it.
TEST(LogQuery, PercentilesByNearestRank)
{
    const std::vector<std::pair<double, qint64>> one{{5, 1}};
    EXPECT_EQ(percentileOf(one, 1, 5), 5);
    EXPECT_EQ(percentileOf(one, 1, 95), 5);
    // 1..20, once each: the 5th percentile is the 1st value, the median the 10th, the 95th the 19th.
    std::vector<std::pair<double, qint64>> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.emplace_back(i, 1);
    EXPECT_EQ(percentileOf(twenty, 20, 5), 1);
    EXPECT_EQ(percentileOf(twenty, 20, 50), 10);
    EXPECT_EQ(percentileOf(twenty, 20, 95), 19);
    EXPECT_EQ(percentileOf(twenty, 20, 100), 20);
    // Counts weigh: 0 ×9, 7 ×1 — the median is 0, the 95th 7.
    const std::vector<std::pair<double, qint64>> weighted{{0, 9}, {7, 1}};
    // Of ten in total the median has rank 5, within the nine zeros. The 95th has rank 9.5, rounded
    // up to 10, and that is the 7.
    EXPECT_EQ(percentileOf(weighted, 10, 50), 0);
    EXPECT_EQ(percentileOf(weighted, 10, 95), 7);
    EXPECT_TRUE(std::isnan(percentileOf({}, 0, 50)));
}

// The range of records includes both ends, and a null filter keeps all of them. The number of
// records and the count of a parameter are separate figures: TIME shows no number, so its count is
// 0 and its mean NaN, although six records were read.
TEST(LogQuery, StatisticsOfAllRecordsAndOfThoseAFilterKeeps)
{
    SixRecords six;
    const int n = LogQuery::rowOf(u"N"_s, six.rows), time = LogQuery::rowOf(u"TIME"_s, six.rows);
    const LogStatsResult all = logStats(six.log, six.rows, {n, time}, nullptr, {}, 0, 5);
    ASSERT_TRUE(all.error.isEmpty());
    ASSERT_EQ(all.stats.size(), 2u);
    EXPECT_EQ(all.records, 6);
    EXPECT_EQ(all.stats[0].count, 6);
    EXPECT_EQ(all.stats[0].min, 800);
    EXPECT_EQ(all.stats[0].max, 6000);
    // The six values of N add up to 19500, divided by 6. For the percentiles the ranks are 0.3, 3
    // and 5.7, rounded up to 1, 3 and 6: hence 800, 3000 and 6000.
    EXPECT_DOUBLE_EQ(all.stats[0].mean, 3250);
    EXPECT_EQ(all.stats[0].p5, 800);
    EXPECT_EQ(all.stats[0].p50, 3000);
    EXPECT_EQ(all.stats[0].p95, 6000);
    EXPECT_EQ(all.stats[1].count, 0);
    EXPECT_TRUE(std::isnan(all.stats[1].mean));

    const auto gaz = LogQuery::parse(u"GAZ"_s, six.rows);
    // The filter is passed by address, so the query has to outlive the call. GAZ keeps records 1,
    // 2, 4 and 5, whose N add up to 15500, and 15500 / 4 = 3875. The median has rank 2 of 4, the
    // lower of the two middle values.
    const LogStatsResult onGas = logStats(six.log, six.rows, {n}, &*gaz, {}, 0, 5);
    EXPECT_EQ(onGas.records, 4);
    EXPECT_EQ(onGas.stats[0].count, 4);
    EXPECT_DOUBLE_EQ(onGas.stats[0].mean, 3875);
    EXPECT_EQ(onGas.stats[0].p50, 3000);
    // A part of the log.
    const LogStatsResult part = logStats(six.log, six.rows, {n}, nullptr, {}, 2, 3);
    EXPECT_EQ(part.stats[0].min, 3000);
    EXPECT_EQ(part.stats[0].max, 3200);
    // The last record is 5, so a range that ends at 6 is an error and is not cut short to fit.
    EXPECT_FALSE(logStats(six.log, six.rows, {n}, nullptr, {}, 4, 6).error.isEmpty());
}

// One request is run twice, first over all six records and then with a filter, and the histogram
// of the same N follows.
TEST(LogQuery, ScatterAndHistogram)
{
    SixRecords six;
    ScatterRequest req;
    req.xRow = LogQuery::rowOf(u"N"_s, six.rows);
    req.yRow = LogQuery::rowOf(u"THR"_s, six.rows);
    req.colourRow = LogQuery::rowOf(u"TWat"_s, six.rows);
    req.last = 5;
    // N runs from 800 to 6000, so 52 columns make each one 100 wide, and ten rows make each one 10
    // of THR. Round widths let the cells below be worked out by hand.
    req.columns = 52;
    req.rows = 10;
    const ScatterDensity d = scatterDensity(six.log, six.rows, req, {});
    ASSERT_TRUE(d.error.isEmpty());
    EXPECT_EQ(d.points, 6);
    EXPECT_EQ(d.xMin, 800);
    EXPECT_EQ(d.xMax, 6000);
    EXPECT_EQ(d.yMax, 100);
    // Every record with both values is counted in exactly one cell, including those on the upper
    // edge, so the cells add up to the number of points.
    qint64 sum = 0;
    for (quint32 c : d.counts)
        sum += c;
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(d.recordNear(6000, 100), 5);
    EXPECT_EQ(d.recordNear(800, 0), 0);
    EXPECT_EQ(d.recordNear(3000, 90), 2);
    // Records 3 and 5 share THR 100 but not N: a click between them goes to the nearer.
    EXPECT_EQ(d.recordNear(3300, 99), 3);
    // The colour is the mean TWat of the cell.
    const std::size_t cell5 = std::size_t(d.cellRow(100)) * std::size_t(d.columns) + std::size_t(d.cellColumn(6000));
    EXPECT_FLOAT_EQ(d.colour[cell5], -10.0f);

    const auto gaz = LogQuery::parse(u"GAZ"_s, six.rows);
    // The request keeps a pointer to the query, so gaz must live until the last pass that uses
    // this request.
    req.where = &*gaz;
    const ScatterDensity onGas = scatterDensity(six.log, six.rows, req, {});
    EXPECT_EQ(onGas.points, 4);
    // The axis fits the records that were kept: without record 0 it begins at 2500 and no longer
    // at 800.
    EXPECT_EQ(onGas.xMin, 2500);

    // Two bins over 800..6000 are 2600 wide each, so they meet at 3400, between 3200 and 4000.
    const LogHistogram h = logHistogram(six.log, six.rows, req.xRow, nullptr, {}, 0, 5, 2);
    ASSERT_EQ(h.bins.size(), 2u);
    EXPECT_EQ(h.bins[0], 4); // 800 2500 3000 3200
    EXPECT_EQ(h.bins[1], 2); // 4000 6000
    EXPECT_EQ(h.count, 6);
}

// Cancelling and failing are reported in different fields, so that a caller can tell a pass
// stopped by the user from one that couldn't read the log.
TEST(LogQuery, PassesStopWhenCancelledAndReportALogCutUnderThem)
{
    QTemporaryDir dir;
    LogBuilder b(u".LOGS11"_s);
    // The log has to be long enough for the pass to report progress at least twice, since it is
    // the second report that stops it.
    b.addRecords(200000);
    const QString path = b.write(dir.path());
    LogFile log;
    ASSERT_TRUE(log.open(path));
    const QList<LogRow> rows = buildLogRows(log.kind(), kConfig);
    const auto q = LogQuery::parse(u"N == 0"_s, rows);
    int calls = 0;
    // The progress callback answers whether to go on: true on the first call, false on the second.
    const LogSearchResult stopped = searchLog(log, rows, *q, {}, 0, log.lastRecord(), [&](qint64, qint64) {
        return ++calls < 2;
    });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_LT(stopped.records.size(), std::size_t(200000));

    // Cuts the file to 1000 records while the log stays open and is not opened again, so the pass
    // below runs into records that are gone.
    QFile::resize(path, qint64(b.kind().recordLength) * 1000);
    const LogSearchResult cut = searchLog(log, rows, *q, {}, 0, log.lastRecord());
    EXPECT_FALSE(cut.error.isEmpty());
    // A pass that runs out of file must carry an error and must not look like a cancelled one.
    EXPECT_FALSE(cut.cancelled);
}

// Where an image of the cells puts each one, and where a value falls: the
// middle of a cell falls in that cell, edges in the cell they open, the top
// edge in the last.
TEST(LogQuery, CellsAndBinsBetweenValuesAndPlaces)
{
    // One range split into equal cells, with a value and the cell it belongs to. The columns, the
    // rows and the histogram bins are all checked against the same row of numbers.
    struct Case {
        double lo, hi;
        int cells;
        double value;
        int cell;
        double centreOfCell; // the middle of `cell`
    };
    // With ten cells over 0..100 the value 9.999 is still in cell 0 and 10 opens cell 1. Values
    // outside are held to the nearest end: −3 goes to 0 and 250 to 9. Over 800..6000 a cell is 100
    // wide, so 3000 is in cell 22, whose middle is 800 + 22.5 × 100 = 3050.
    const Case cases[] = {
        {0, 100, 10, 0, 0, 5},       {0, 100, 10, 9.999, 0, 5},  {0, 100, 10, 10, 1, 15},
        {0, 100, 10, 100, 9, 95},    {0, 100, 10, -3, 0, 5},     {0, 100, 10, 250, 9, 95},
        {800, 6000, 52, 3000, 22, 3050}, {-40, 60, 4, -15, 1, -2.5}, {-40, 60, 4, 59.9, 3, 47.5},
    };
    for (const Case &c : cases) {
        // Filled in by hand, with no log behind it: the mapping needs just the number of cells and
        // the two ends.
        ScatterDensity d;
        d.columns = c.cells;
        d.rows = c.cells;
        d.xMin = d.yMin = c.lo;
        d.xMax = d.yMax = c.hi;
        EXPECT_EQ(d.cellColumn(c.value), c.cell) << c.value;
        EXPECT_EQ(d.cellRow(c.value), c.cell) << c.value;
        EXPECT_DOUBLE_EQ(d.columnCentre(c.cell), c.centreOfCell);
        EXPECT_DOUBLE_EQ(d.rowCentre(c.cell), c.centreOfCell);
        LogHistogram h;
        h.min = c.lo;
        h.max = c.hi;
        // The histogram has no separate cell count; it follows from the size of this list, so the
        // list must be sized before binOf or binWidth is asked.
        h.bins.assign(std::size_t(c.cells), 0);
        EXPECT_EQ(h.binOf(c.value), c.cell) << c.value;
        EXPECT_DOUBLE_EQ(h.binCentre(c.cell), c.centreOfCell);
        EXPECT_DOUBLE_EQ(h.binWidth(), (c.hi - c.lo) / c.cells);
        // Every middle falls back in its own cell.
        for (int i = 0; i < c.cells; ++i) {
            EXPECT_EQ(d.cellColumn(d.columnCentre(i)), i);
            EXPECT_EQ(d.cellRow(d.rowCentre(i)), i);
            EXPECT_EQ(h.binOf(h.binCentre(i)), i);
        }
    }
}

// A pass asks for a value only when the expression gets to it: && stops at
// a false left side, || at a true one, and the answer is the same as with
// every value read.
TEST(LogQuery, AndAndOrAskOnlyForTheValuesTheyNeed)
{
    SixRecords six;
    struct Case {
        const char16_t *expr;
        std::vector<double> values; // by slot: the names in the order they first appear
        bool result;
        std::vector<int> asked;
    };
    // In "(N < 900 || THR > 50) && TWat > 80" with N at 800 the left side of || is true, so slot 1
    // is skipped and 0 and 2 are asked. A name used twice has a single slot but is asked for each
    // time it is reached, hence {0, 0} in the last row.
    const Case cases[] = {
        {u"N > 3000 && THR > 50", {1000, 90}, false, {0}},
        {u"N > 3000 && THR > 50", {4000, 90}, true, {0, 1}},
        {u"N > 3000 || THR > 50", {4000, 10}, true, {0}},
        {u"N > 3000 || THR > 50", {1000, 10}, false, {0, 1}},
        {u"N > 3000 && THR > 50 && TWat > 80", {4000, 10, 90}, false, {0, 1}},
        {u"(N < 900 || THR > 50) && TWat > 80", {800, 10, 90}, true, {0, 2}},
        {u"(N < 900 || THR > 50) && TWat > 80", {1000, 10, 90}, false, {0, 1}},
        {u"!(N > 3000 && THR > 50) || TWat > 80", {1000, 10, 0}, true, {0}},
        {u"N > 3000 || THR > 50 && TWat > 80", {1000, 60, 90}, true, {0, 1, 2}},
        {u"N > 3000 || THR > 50 && TWat > 80", {1000, 40, 90}, false, {0, 1}},
        {u"GAZ && N", {0, 5}, false, {0}},
        {u"N > 1000 && N < 3000", {2000}, true, {0, 0}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.expr);
        const auto q = LogQuery::parse(text, six.rows);
        ASSERT_TRUE(q) << text.toStdString();
        // One slot for each different name. Stops the test on a mismatch, because the slots are
        // used below as indexes into the values.
        ASSERT_EQ(q->rows().size(), c.values.size()) << text.toStdString();
        std::vector<int> asked;
        const bool lazy = q->matchesWith([&](int slot) {
            asked.push_back(slot);
            return c.values[std::size_t(slot)];
        });
        EXPECT_EQ(lazy, c.result) << text.toStdString();
        EXPECT_EQ(q->matches(c.values.data()), c.result) << text.toStdString();
        EXPECT_EQ(asked, c.asked) << text.toStdString();
    }
}

// The batch form keeps exactly the records the one-record form matches, and
// reads a slot for a record exactly when the one-record form asks for it:
// random expressions of every shape the grammar allows, over values with
// zeros, NaN (nothing shown) and ties with the numbers compared.
TEST(LogQuery, BatchSelectionAgreesWithOneRecordAtATime)
{
    SixRecords six;
    // A fixed seed keeps the same sequence of draws from run to run, so that a failing expression
    // can be met again.
    QRandomGenerator rng(20261218);
    const QString names[] = {u"N"_s, u"THR"_s, u"TWat"_s};
    const QString numbers[] = {u"0"_s, u"1"_s, u"-1"_s, u"2,5"_s, u"3000"_s};
    const QString compares[] = {u"<"_s, u"<="_s, u">"_s, u">="_s, u"=="_s, u"!="_s};
    // Apart from NaN and 7, these are the same numbers that the expressions compare with, so that
    // < and <=, or == and !=, often give different answers.
    const double values[] = {std::nan(""), 0, 1, -1, 2.5, 3000, 7};
    // A std::function, because a lambda held in auto couldn't call itself by name. Beyond depth 3
    // only the two forms without nesting are drawn, so the recursion ends and the expression stays
    // far below the limit of 64 levels.
    std::function<QString(int)> condition = [&](int depth) -> QString {
        const auto operand = [&] {
            // One operand in three is a number, so an expression may hold no names at all; it then
            // has no slots and asks for nothing.
            return rng.bounded(3) == 0 ? numbers[rng.bounded(5)] : names[rng.bounded(3)];
        };
        const int pick = depth > 3 ? rng.bounded(2) : rng.bounded(6);
        switch (pick) {
        case 0: return operand();
        case 1: return operand() + u' ' + compares[rng.bounded(6)] + u' ' + operand();
        case 2: return u'!' + condition(depth + 1);
        case 3: return u'(' + condition(depth + 1) + u')';
        case 4: return condition(depth + 1) + u" && "_s + condition(depth + 1);
        default: return condition(depth + 1) + u" || "_s + condition(depth + 1);
        }
    };
    constexpr int kRecords = 40;
    int someKept = 0, someDropped = 0;
    for (int round = 0; round < 400; ++round) {
        const QString text = condition(0);
        QueryError error;
        const auto q = LogQuery::parse(text, six.rows, &error);
        ASSERT_TRUE(q) << text.toStdString() << ": " << error.message.toStdString();
        const int slotCount = int(q->rows().size());
        // value[record][slot], drawn anew for every expression.
        std::vector<std::vector<double>> value(kRecords, std::vector<double>(std::size_t(slotCount)));
        for (auto &record : value)
            for (double &v : record)
                v = values[rng.bounded(7)];
        std::vector<int> records;
        for (int r = 0; r < kRecords; ++r)
            if (rng.bounded(4) != 0)
                records.push_back(r * 3 + 1); // ascending, with gaps
        std::vector<int> expected;
        // Pairs of slot and record, kept in sets because the two forms ask in a different order:
        // one goes record by record, the other takes many records for a slot at once. Asking twice
        // for the same pair makes no difference either.
        std::set<std::pair<int, int>> askedOne, askedBatch;
        for (int r : records) {
            const auto &v = value[std::size_t(r / 3)];
            if (q->matchesWith([&](int slot) {
                    askedOne.insert({slot, r});
                    return v[std::size_t(slot)];
                }))
                expected.push_back(r);
        }
        std::vector<int> kept = records; // kept in place, as the passes do
        // select writes the records it keeps to the front of the output and returns their number;
        // what lies behind them has no meaning, so the list is cut to that length before it is
        // compared.
        const int count = q->select(records.data(), int(records.size()), kept.data(),
                                    [&](int slot, const int *recs, int n, double *out) {
                                        // The reader is handed the records still in question for
                                        // one slot and must fill out in the same order as recs.
                                        for (int i = 0; i < n; ++i) {
                                            askedBatch.insert({slot, recs[i]});
                                            out[i] = value[std::size_t(recs[i] / 3)][std::size_t(slot)];
                                        }
                                    });
        kept.resize(std::size_t(count));
        EXPECT_EQ(kept, expected) << text.toStdString();
        EXPECT_EQ(askedBatch, askedOne) << text.toStdString();
        // Counts the rounds in which something was kept and those in which something was dropped;
        // one round may count in both.
        someKept += !expected.empty();
        someDropped += expected.size() < records.size();
    }
    // The draw gives both outcomes plenty of times.
    EXPECT_GT(someKept, 100);
    // Without these two bounds the test could pass on expressions that keep everything or nothing,
    // where the two forms would agree without proving much.
    EXPECT_GT(someDropped, 100);
}

} // namespace
