/*
 * Turns hand-built gas diagnostic answers into grid texts, chart points and live labels, and
 * compares them with values worked out by hand or by the shared decoder. Most cases write a small
 * table file, load it into a GasDiagnostics, and pass a frame built byte by byte through
 * parseGasDiag to applyDiagnostic; the results are then read from the model's column 1 or from a
 * chart series. A table has to be loaded before a chart is selected or read back, because rows and
 * settings suffix come from it, and drawing must be on before an answer adds points. Decimal
 * separators follow the process-wide default QLocale, which some cases change.
 */
#include "core/gas/GasDiagnostics.h"
#include "core/tables/DescriptionTables.h"
#include "core/protocol/GasLineFrame.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// One table line in the fixed columns of the live tables.
QString line(const QString &name, const QString &unit, int start, int count, int code, int bit, int bg, int fg,
             const QString &full)
{
    // The line starts as blanks so that a field left empty, such as the unit of a switch row,
    // still holds its columns.
    QString l(134, u' ');
    // Columns count from 1 here, string indexes from 0. The text overwrites as many blanks as it
    // is long, so a field wider than its slot would run into the next one: the count at column 22
    // has room for one digit before the separator at column 23.
    auto put = [&](int first, const QString &text) { l.replace(first - 1, text.size(), text); };
    put(1, name);
    put(8, unit);
    put(18, QString::number(start).rightJustified(3));
    put(22, QString::number(count));
    put(24, QString::number(code).rightJustified(2));
    put(27, QString::number(bit));
    put(29, QString::number(bg).rightJustified(2));
    put(32, QString::number(fg).rightJustified(2));
    put(35, full);
    // Trimming cuts the padding at the end. The name must not be empty or start with a blank, or
    // the front would be trimmed too and every later column would shift left.
    return l.trimmed();
}

// Gives a test its own temporary directory, removed with the fixture. Both paths lie inside it, so
// no test sees another's table or settings.
struct Fixture {
    QTemporaryDir dir;
    // Writes the lines below one heading line, which the loader does not count as a row, in
    // Windows-1251 with CRLF ends. The path is the same at each call, so a second table replaces
    // the first. The file is closed on return, which puts its bytes on disk before the caller
    // loads it.
    QString table(const QStringList &lines)
    {
        const QString path = QDir(dir.path()).filePath(u"TableGBO.cfg"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(encodeCp1251((u"Heading line\r\n"_s + lines.join(u"\r\n"_s))));
        return path;
    }
    // Gives only the path and creates nothing, so a test can tell whether the settings file was
    // ever written.
    QString ini() const { return QDir(dir.path()).filePath(u"Ventrak.ini"_s); }
};

// An extended diagnostic answer with the given bytes at frame positions.
QByteArray extendedFrame(std::initializer_list<std::pair<int, int>> bytes)
{
    // 44 bytes without the checksum. Positions count from 1, so position 13 is index 12, and a
    // given position must lie in 1..44; positions 1 to 5 hold the header set below.
    QByteArray f(44, '\0');
    f[0] = static_cast<char>(0xA9);
    f[1] = static_cast<char>(0xF1);
    f[2] = 0x10;
    f[3] = 0x21;
    f[4] = 0x01;
    for (auto [pos, value] : bytes)
        f[pos - 1] = static_cast<char>(value);
    // The checksum comes last so that it covers the bytes just placed.
    return gasline::withChecksum(f);
}

// Row 0 joins two bytes, high byte first: 0 and 143 make 143, shown as 0,780. Row 2 turns 75 into
// 35. Row 3 tests bit 5 of position 7, and 0x20 is exactly that bit. The same byte also sets the
// formula flag. The row with start 0 has no byte to read and stays empty. The comma needs a
// default locale with a decimal comma.
TEST(GasDiagnostics, GridValuesFromTheTableRowsAndRowsWithoutPositionStayEmpty)
{
    Fixture fx;
    const QString path = fx.table({line(u"Pgaz"_s, u"атм"_s, 13, 2, 8, 0, 3, 0, u"Тиск газу"_s),
                                   line(u"----"_s, QString(), 0, 1, 0, 0, 1, 0, u"Розділ"_s),
                                   line(u"Tgaz"_s, u"C"_s, 12, 1, 5, 0, 0, 0, u"Температура газу"_s),
                                   line(u"Sim"_s, QString(), 7, 1, 10, 5, 0, 0, u"Siemens"_s)});
    GasDiagnostics d;
    ASSERT_TRUE(d.loadTable(path, true));
    ASSERT_EQ(d.model()->rowCount(), 4);
    d.applyDiagnostic(parseGasDiag(extendedFrame({{13, 0}, {14, 143}, {12, 75}, {7, 0x20}})));
    EXPECT_EQ(d.model()->cell(0, 1), u"0,780"_s);
    EXPECT_EQ(d.model()->cell(1, 1), QString());
    EXPECT_EQ(d.model()->cell(2, 1), u"35"_s);
    EXPECT_EQ(d.model()->cell(3, 1), u"Так"_s);
    EXPECT_TRUE(d.formulaFlag());
}

// The grid keeps the text of a row whose bytes did not change: every answer
// must still show exactly what its own bytes, the formula switch and the
// locale give, also after the values were emptied and after a new table.
TEST(GasDiagnostics, EveryAnswerShowsTheTextsOfItsOwnBytes)
{
    // The last row starts at position 60, past the end of the answer, so the comparison also
    // covers a row that has nothing to decode.
    Fixture fx;
    const QStringList lines{line(u"Pgaz"_s, u"атм"_s, 13, 2, 8, 0, 3, 0, u"Тиск газу"_s),
                            line(u"Tgaz"_s, u"C"_s, 12, 1, 5, 0, 0, 0, u"Температура газу"_s),
                            line(u"Pabs"_s, u"мм"_s, 15, 2, 11, 0, 0, 0, u"Абсолютний тиск"_s),
                            line(u"Sim"_s, QString(), 7, 1, 10, 5, 0, 0, u"Siemens"_s),
                            line(u"Out"_s, QString(), 60, 1, 0, 0, 0, 0, u"Поза відповіддю"_s)};
    GasDiagnostics d;
    ASSERT_TRUE(d.loadTable(fx.table(lines), true));
    // Decodes each row afresh from the fields the model holds and compares that with the shown
    // text. The context is built inside the lambda, after the answer was applied, so it takes the
    // flag and locale in force at that moment; one built outside would go stale.
    const auto expectOwnTexts = [&](const QByteArray &frame, const char *what) {
        const DecodeContext ctx{d.formulaFlag(), QLocale()};
        for (int r = 0; r < d.model()->rowCount(); ++r)
            EXPECT_EQ(d.model()->cell(r, 1),
                      DOutS(frame, d.model()->cell(r, LiveCol::Start), d.model()->cell(r, LiveCol::Count),
                            d.model()->cell(r, LiveCol::Code), d.model()->cell(r, LiveCol::Bit), ctx))
                << what << ", row " << r;
    };
    // Neighbouring frames differ in few bytes, so a text kept wrongly from the answer before shows
    // up. In the third frame only position 7 differs: the pressure rows keep their own bytes while
    // the formula flag turns on. The last frame moves the high bytes, giving 256 at position 13
    // and 768 at position 15.
    const QByteArray frames[] = {
        extendedFrame({{13, 0}, {14, 143}, {12, 75}, {15, 2}, {16, 10}}),
        extendedFrame({{13, 0}, {14, 143}, {12, 76}, {15, 2}, {16, 10}}),             // one row changes
        extendedFrame({{13, 0}, {14, 143}, {12, 76}, {15, 2}, {16, 10}, {7, 0x20}}),  // the formula switch only
        extendedFrame({{13, 0}, {14, 143}, {12, 76}, {15, 2}, {16, 10}}),             // and back
        extendedFrame({{13, 1}, {14, 0}, {12, 76}, {15, 3}, {16, 0}}),
    };
    for (const QByteArray &f : frames) {
        d.applyDiagnostic(parseGasDiag(f));
        expectOwnTexts(f, "answer");
    }
    // Someone empties the values (a link that stops, say): the next answer,
    // the same as the last, shows its texts again.
    d.model()->setValues(QStringList(d.model()->rowCount(), QString()));
    d.applyDiagnostic(parseGasDiag(frames[4]));
    expectOwnTexts(frames[4], "after emptying");
    // Another locale's decimal separator.
    const QLocale before;
    // The bytes are the same as before, so only the locale can make the text change.
    QLocale::setDefault(QLocale(QLocale::English));
    d.applyDiagnostic(parseGasDiag(frames[4]));
    expectOwnTexts(frames[4], "another locale");
    EXPECT_TRUE(d.model()->cell(0, 1).contains(u'.')) << d.model()->cell(0, 1).toStdString();
    // The checks since the switch are EXPECTs, which do not leave the test, so the old locale
    // comes back even when one of them fails.
    QLocale::setDefault(before);
    // A new table: its rows read their own fields.
    ASSERT_TRUE(d.loadTable(fx.table({lines.at(1), lines.at(0)}), true));
    // The two rows have swapped places and the answer is unchanged, so a text remembered by row
    // number would now stand beside the wrong name.
    d.applyDiagnostic(parseGasDiag(frames[4]));
    expectOwnTexts(frames[4], "new table");
    EXPECT_EQ(d.model()->cell(1, 0), u"Pgaz"_s);
    EXPECT_FALSE(d.model()->cell(1, 1).isEmpty());
}

// A failed load must leave the earlier table in place: the count is still 20 after the missing
// file. Loading with false gives the suffix S, which ends the chart section names for that kind.
TEST(GasDiagnostics, TableOfTwentyLinesGivesTwentyRowsAndAMissingTableFails)
{
    Fixture fx;
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << line(u"P"_s + QString::number(i), u"u"_s, 6 + i, 1, 0, 0, 0, 0, u"row"_s);
    GasDiagnostics d;
    ASSERT_TRUE(d.loadTable(fx.table(lines), false));
    EXPECT_EQ(d.model()->rowCount(), 20); // plus the heading row of the grid: 21
    EXPECT_EQ(d.tableSuffix(), u"S"_s);
    EXPECT_FALSE(d.loadTable(QDir(fx.dir.path()).filePath(u"missing.cfg"_s), true));
    EXPECT_EQ(d.model()->rowCount(), 20);
}

// Chart numbers count from 0 in calls and signals but from 1 in section names, so chart 2 is
// stored in GRAFIK03. The suffix _B belongs to the extended table, and the _S section must stay
// untouched. The title is the full name with the unit in brackets.
TEST(GasDiagnostics, ChartSelectionIsWrittenToItsSectionAndPlotted)
{
    Fixture fx;
    GasDiagnostics d;
    ASSERT_TRUE(d.loadTable(fx.table({line(u"Tgaz"_s, u"C"_s, 12, 1, 5, 0, 0, 0, u"Температура газу"_s),
                                      line(u"Pgaz"_s, u"атм"_s, 13, 2, 8, 0, 0, 0, u"Тиск газу"_s)}),
                            true));
    Ini ini(fx.ini());
    QList<int> titles;
    QObject::connect(&d, &GasDiagnostics::chartTitleChanged, &d, [&](int k, const QString &) { titles << k; });
    ASSERT_TRUE(d.selectChart(2, 1, ini));
    EXPECT_EQ(ini.readString(u"GRAFIK03_B", u"GrTitle", {}), u"Тиск газу (атм)"_s);
    EXPECT_EQ(ini.readString(u"GRAFIK03_B", u"NumByte", {}), u"13"_s);
    EXPECT_EQ(ini.readString(u"GRAFIK03_B", u"CntByte", {}), u"2"_s);
    EXPECT_EQ(ini.readString(u"GRAFIK03_B", u"Algoritm", {}), u"8"_s);
    EXPECT_FALSE(ini.contains(u"GRAFIK03_S", u"GrTitle"));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles.at(0), 2);

    d.setDrawCharts(true);
    d.applyDiagnostic(parseGasDiag(extendedFrame({{13, 0}, {14, 143}})));
    // Index 50 holds the newest point. The chart takes the unrounded value, about 0.780005, where
    // the grid shows three decimals.
    EXPECT_NEAR(d.series(2).at(50), 100 * 0.00780005216284851811, 1e-12);

    // A later start reads the same selection back.
    GasDiagnostics again;
    // This table has a heading and no rows, so the title and numbers checked below can come only
    // from the settings file.
    again.loadTable(fx.table({}), true);
    again.loadChartSelections(ini);
    EXPECT_EQ(again.chartField(2).title, u"Тиск газу (атм)"_s);
    EXPECT_EQ(again.chartField(2).numByte, 13);
    EXPECT_EQ(again.chartField(2).cntByte, 2);
    EXPECT_EQ(again.chartField(2).algoritm, 8);
    // A missing section plots position 1, one byte, code 1, without a title.
    EXPECT_EQ(again.chartField(0).title, QString());
    EXPECT_EQ(again.chartField(0).numByte, 1);
    EXPECT_EQ(again.chartField(0).cntByte, 1);
    EXPECT_EQ(again.chartField(0).algoritm, 1);
}

// With the shipped tables, charts nobody chose show gas pressure, reducer
// temperature, gas injection time, engine speed and petrol injection time,
// each titled, for either diagnostics kind; a chosen chart keeps its choice
// and nothing is written to the settings file by reading.
TEST(GasDiagnostics, ChartsNobodyChoseShowMeaningfulParametersOfTheShippedTables)
{
    // The two kinds place the same parameters at different positions, while byte counts and codes
    // are shared by both.
    const struct {
        const char *table;
        bool extended;
        int positions[5];
    } kinds[] = {{"TableGBO.cfg", true, {13, 8, 21, 17, 19}}, {"TableGBOs.cfg", false, {10, 8, 18, 14, 16}}};
    const QString titles[5] = {u"Тиск газу (атм)"_s, u"Температура редуктора (град)"_s,
                               u"Час відкриття газової форсунки №1 (мс)"_s, u"Оберти двигуна (об/хв)"_s,
                               u"Час впорскування бензину (мс)"_s};
    const int counts[5] = {2, 1, 2, 2, 2};
    const int codes[5] = {8, 5, 2, 0, 2};
    for (const auto &kind : kinds) {
        Fixture fx;
        GasDiagnostics d;
        ASSERT_TRUE(d.loadTable(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG/") + QLatin1String(kind.table),
                                kind.extended));
        const Ini ini(fx.ini());
        QStringList shownTitles(5);
        QObject::connect(&d, &GasDiagnostics::chartTitleChanged, &d,
                         [&](int k, const QString &t) { shownTitles[k] = t; });
        // Must follow loadTable: the fields for charts without a stored section are looked up in
        // its rows. The titles are also announced by signal, which is why the connection is made
        // first.
        d.loadChartSelections(ini);
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(std::string(kind.table) + " chart " + std::to_string(k + 1));
            EXPECT_EQ(d.chartField(k).title, titles[k]);
            EXPECT_EQ(shownTitles[k], titles[k]);
            EXPECT_EQ(d.chartField(k).numByte, kind.positions[k]);
            EXPECT_EQ(d.chartField(k).cntByte, counts[k]);
            EXPECT_EQ(d.chartField(k).algoritm, codes[k]);
        }
        EXPECT_FALSE(QFile::exists(fx.ini()));
    }

    // A choice stored for one chart is kept; the others still get theirs.
    Fixture fx;
    GasDiagnostics d;
    ASSERT_TRUE(d.loadTable(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG/TableGBO.cfg"), true));
    Ini ini(fx.ini());
    // One key is enough to make the section count as chosen. The missing keys then fall back to no
    // title, one byte and code 1, not to the reducer temperature this chart would otherwise show.
    ASSERT_TRUE(ini.write({{u"GRAFIK02_B"_s, u"NumByte"_s, u"12"_s}}));
    d.loadChartSelections(ini);
    EXPECT_EQ(d.chartField(1).title, QString());
    EXPECT_EQ(d.chartField(1).numByte, 12);
    EXPECT_EQ(d.chartField(1).cntByte, 1);
    EXPECT_EQ(d.chartField(1).algoritm, 1);
    EXPECT_EQ(d.chartField(0).title, titles[0]);
    EXPECT_EQ(d.chartField(4).title, titles[4]);
}

TEST(GasDiagnostics, SelectionOnARowWithTextsTakesNumbersUpToTheFirstText)
{
    Fixture fx;
    GasDiagnostics d;
    // Index 21 in the replacement below is column 22, the count. The row's own code is 7, which
    // differs from the 8 selected earlier, so the checks can tell a kept code from a newly read
    // one.
    QString bad = line(u"Xx"_s, u"u"_s, 20, 2, 7, 0, 0, 0, u"Name"_s);
    bad.replace(21, 1, u"x"_s); // count cell not a number
    // The table loader leaves such a row out; a grid given one anyway must
    // still select what it can.
    ASSERT_TRUE(d.loadTable(fx.table({line(u"Pgaz"_s, u"атм"_s, 13, 2, 8, 0, 0, 0, u"Тиск газу"_s)}), true));
    QList<GridRow> rows = d.model()->rows();
    rows.append(parseLiveLine(bad));
    d.model()->setRows(rows);
    Ini ini(fx.ini());
    // The good row is selected first to leave 13, 2 and 8 in the chart. The second selection takes
    // the title and start 20, then stops at the count x, so 2 and 8 remain. The settings file
    // still receives the cell text as it stands.
    d.selectChart(0, 0, ini);
    d.selectChart(0, 1, ini);
    EXPECT_EQ(d.chartField(0).title, u"Name (u)"_s);
    EXPECT_EQ(d.chartField(0).numByte, 20);
    EXPECT_EQ(d.chartField(0).cntByte, 2);  // kept from the earlier selection
    EXPECT_EQ(d.chartField(0).algoritm, 8); // kept
    EXPECT_EQ(ini.readString(u"GRAFIK01_B", u"CntByte", {}), u"x"_s);
}

// A damaged table shows no junk rows in the gas grid, as in the engine grid.
TEST(GasDiagnostics, RowsOfADamagedTableThatCannotBeDecodedAreLeftOut)
{
    // Three of the five lines must go: one with a letter as its count, one that is no table line,
    // and one well formed but with code 42, which cannot be decoded. The two good rows around them
    // close up and keep their order.
    Fixture fx;
    QString badCount = line(u"Xx"_s, u"u"_s, 20, 2, 7, 0, 0, 0, u"Name"_s);
    badCount.replace(21, 1, u"x"_s);
    GasDiagnostics d;
    ASSERT_TRUE(d.loadTable(fx.table({line(u"Pgaz"_s, u"атм"_s, 13, 2, 8, 0, 0, 0, u"Тиск газу"_s), badCount,
                                      u"\x01\x02 garbage garbage garbage"_s,
                                      line(u"Code"_s, u"u"_s, 14, 1, 42, 0, 0, 0, u"Code"_s),
                                      line(u"Tgaz"_s, u"C"_s, 12, 1, 5, 0, 0, 0, u"Температура газу"_s)}),
                            true));
    ASSERT_EQ(d.model()->rowCount(), 2);
    EXPECT_EQ(d.model()->cell(0, 0), u"Pgaz"_s);
    EXPECT_EQ(d.model()->cell(1, 0), u"Tgaz"_s);
}

TEST(GasDiagnostics, ChartsStandStillWhileDrawingIsOffAndResetToZeros)
{
    Fixture fx;
    GasDiagnostics d;
    d.loadTable(fx.table({line(u"Pgaz"_s, u"атм"_s, 13, 2, 0, 0, 0, 0, u"Тиск газу"_s)}), true);
    Ini ini(fx.ini());
    for (int k = 0; k < 5; ++k)
        d.selectChart(k, 0, ini);
    // Position 13 stays 0, so the two bytes give 100 with code 0, the plain number. The grid must
    // take it even while the charts stand still.
    d.applyDiagnostic(parseGasDiag(extendedFrame({{14, 100}})));
    EXPECT_EQ(d.model()->cell(0, 1), u"100"_s);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(d.series(k).at(50), 0.0);
    d.setDrawCharts(true);
    d.applyDiagnostic(parseGasDiag(extendedFrame({{14, 100}})));
    d.applyDiagnostic(parseGasDiag(extendedFrame({{14, 120}})));
    for (int k = 0; k < 5; ++k) {
        // New points enter at index 50 and push older ones down, so after two answers 100 is at 49
        // and 120 at 50.
        EXPECT_EQ(d.series(k).at(49), 100.0);
        EXPECT_EQ(d.series(k).at(50), 120.0);
    }
    d.resetCharts();
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(d.series(k).values(), RollingSeries().values());
}

// Charts are decoded in order of their number. Chart 1 reads position 99, beyond the answer, and
// that ends the drawing for this answer: chart 0 already has its 7, while chart 2 stays at zero
// although it uses the same good row.
TEST(GasDiagnostics, FailingChartDecodeLeavesTheRemainingChartsUndrawn)
{
    Fixture fx;
    GasDiagnostics d;
    d.loadTable(fx.table({line(u"A"_s, u"u"_s, 13, 2, 0, 0, 0, 0, u"A"_s), line(u"B"_s, u"u"_s, 99, 2, 0, 0, 0, 0, u"B"_s)}),
                true);
    Ini ini(fx.ini());
    d.selectChart(0, 0, ini);
    d.selectChart(1, 1, ini); // beyond the frame
    d.selectChart(2, 0, ini);
    d.setDrawCharts(true);
    d.applyDiagnostic(parseGasDiag(extendedFrame({{14, 7}})));
    EXPECT_EQ(d.series(0).at(50), 7.0);
    EXPECT_EQ(d.series(2).at(50), 0.0);
}

TEST(GasDiagnostics, LiveLabelsFollowTheLastCommand)
{
    // Has to come before the context below, which copies the default locale when it is built; the
    // expected texts contain decimal commas.
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    const QByteArray frame = extendedFrame({{13, 0}, {14, 143}, {12, 75}, {15, 0}, {16, 100}});
    const DecodeContext ctx{false, QLocale()};
    struct Row {
        int command;
        QString map, pressure, temp;
    };
    // One frame serves every command, so the command alone decides which labels are filled.
    // Positions 13 and 14 give 143, position 12 gives 75, and positions 15 and 16 give 100.
    // Command 2 has no live value and leaves all three labels empty.
    const Row rows[] = {
        {4, u"P газу=0,780 атм.  або  143 од. АЦП"_s, {}, {}},
        {5, u"T газу=35 град С"_s, {}, {}},
        {15, {}, u"Тиск газу = 0,780 атм."_s, u"Температура газу = 35°С"_s},
        {16, {}, u"Тиск газу = 0,780 атм."_s, u"Температура газу = 35°С"_s},
        {18, u"P абс=338 мм.рт.ст  або  100 од. АЦП"_s, {}, {}},
        {20, u"P абс=338 мм.рт.ст  або  100 од. АЦП"_s, {}, {}},
        {2, {}, {}, {}},
    };
    for (const Row &r : rows) {
        const GasLiveLabels l = gasLiveLabels(r.command, frame, true, ctx);
        EXPECT_EQ(l.mapLabel, r.map) << r.command;
        EXPECT_EQ(l.pressureLabel, r.pressure) << r.command;
        EXPECT_EQ(l.tempLabel, r.temp) << r.command;
    }
    // The operating point is the raw number from the frame, not the converted one: 75 here where
    // the label says 35. A map without a live value, such as pwmMap, gives an empty result instead
    // of zero.
    EXPECT_EQ(gasOperatingPointValue(GasMap::pressureMap, frame, true), 143.0);
    EXPECT_EQ(gasOperatingPointValue(GasMap::gasTempMap, frame, true), 75.0);
    EXPECT_EQ(gasOperatingPointValue(GasMap::absSiemensMap, frame, true), 100.0);
    EXPECT_FALSE(gasOperatingPointValue(GasMap::pwmMap, frame, true));
}

TEST(GasDiagnostics, ChartHeights)
{
    // The remainder goes to the last chart, so the heights always fill the space: 503 is five
    // times 100 with 3 left over. A negative height gives zeros. The extra parentheses keep the
    // commas from splitting the macro's arguments.
    EXPECT_EQ(gasChartHeights(503), (std::array<int, 5>{100, 100, 100, 100, 103}));
    EXPECT_EQ(gasChartHeights(500), (std::array<int, 5>{100, 100, 100, 100, 100}));
    EXPECT_EQ(gasChartHeights(-3), (std::array<int, 5>{0, 0, 0, 0, 0}));
}

} // namespace
