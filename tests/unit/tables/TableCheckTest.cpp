/*
 * Runs the table check and the loaders over the shipped configuration and over damaged or
 * hand-built tables in a temporary folder. The shipped files have to pass first, because the
 * fixture copies them and takes a result without faults as its starting point. Its tests then
 * change a file and look at the faults reported. Later tests send bad lines through the loader,
 * which leaves out rows that cannot be decoded, while the check still reports their lines. File
 * lines count from 1, but loaded rows count from 0.
 */
#include "core/tables/DescriptionTables.h"
#include "core/tables/TableCheck.h"

#include "support/TableLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::test;
using namespace Qt::StringLiterals;

namespace {

// VENTRAK_SOURCE_DIR has to be a string literal set by the build, since it is joined to the path
// at compile time. The tests thus read the source tree and must not write there.
QString shippedConfig()
{
    return QString::fromUtf8(VENTRAK_SOURCE_DIR "/data/CONFIG");
}

// Puts one fault on each line, so a failed count in a test shows what was found and not just how
// many.
QString describe(const QList<TableFault> &faults)
{
    QString text;
    for (const TableFault &f : faults)
        text += formatFault(f) + u'\n';
    return text;
}

TEST(ShippedTables, PassTheCheck)
{
    const QList<TableFault> faults = checkTables(shippedConfig());
    EXPECT_TRUE(faults.isEmpty()) << describe(faults).toStdString();
}

TEST(ShippedTables, EveryTableHasRows)
{
    for (const TableFileSpec &spec : shippedTableSpecs()) {
        const QString path = QDir(shippedConfig()).filePath(spec.file);
        QStringList lines;
        // The catalogue loader is used here to get the lines of a table of any kind. Asking for
        // two of them makes a file with a lone heading fail.
        ASSERT_TRUE(loadTroubleCatalogue(path, lines)) << spec.file.toStdString();
        EXPECT_GE(lines.size(), 2) << spec.file.toStdString();
    }
}

// The array export and the receiver take these rows by number or name.
TEST(ShippedTables, FixedRowsOfTheExtendedTable)
{
    const TableLoad load = loadLiveTable(QDir(shippedConfig()).filePath(u"Table103.cfg"_s));
    ASSERT_TRUE(load.complete);
    // Row 42 is the highest one looked up below, so a shorter table has to stop the test before
    // at() goes out of range.
    ASSERT_GE(load.rows.size(), 42);
    // Row numbers count from 1 without the heading, so row 1 is load.rows.at(0). PRS, PTN and PXX
    // share start 35 and code 10 and differ only in the bit, so swapping two of these lines would
    // exchange their flags.
    const struct {
        int row;
        const char16_t *name, *start, *count, *code, *bit;
    } fixed[] = {
        {1, u"N", u"13", u"2", u"0", u"0"},     {3, u"dN", u"15", u"2", u"0", u"0"},
        {14, u"PABS", u"25", u"2", u"0", u"0"}, {18, u"Klav", u"33", u"2", u"4", u"0"},
        {40, u"PRS", u"35", u"1", u"10", u"0"}, {41, u"PTN", u"35", u"1", u"10", u"2"},
        {42, u"PXX", u"35", u"1", u"10", u"3"},
    };
    for (const auto &f : fixed) {
        const GridRow &r = load.rows.at(f.row - 1);
        EXPECT_EQ(r.at(LiveCol::Name), QString::fromUtf16(f.name)) << f.row;
        EXPECT_EQ(r.at(LiveCol::Start), QString::fromUtf16(f.start)) << f.row;
        EXPECT_EQ(r.at(LiveCol::Count), QString::fromUtf16(f.count)) << f.row;
        EXPECT_EQ(r.at(LiveCol::Code), QString::fromUtf16(f.code)) << f.row;
        EXPECT_EQ(r.at(LiveCol::Bit), QString::fromUtf16(f.bit)) << f.row;
    }
    // Alam1 is looked for by name, so it may stand in any row, but each of these three tables must
    // have it.
    const QStringList tables{u"Table103.cfg"_s, u"Table103S.cfg"_s, u"Table76S.cfg"_s};
    for (const QString &t : tables) {
        const TableLoad l = loadLiveTable(QDir(shippedConfig()).filePath(t));
        const bool hasAlam1 = std::any_of(l.rows.begin(), l.rows.end(),
                                          [](const GridRow &r) { return r.at(LiveCol::Name) == u"Alam1"_s; });
        EXPECT_TRUE(hasAlam1) << t.toStdString();
    }
    const TableLoad fuel = loadLiveTable(QDir(shippedConfig()).filePath(u"Table103F.cfg"_s));
    // The order counts as well as the number: the row starting at 222 comes first, the one at 333
    // second.
    ASSERT_EQ(fuel.rows.size(), 2);
    EXPECT_EQ(fuel.rows.at(0).at(LiveCol::Start), u"222"_s);
    EXPECT_EQ(fuel.rows.at(1).at(LiveCol::Start), u"333"_s);
}

// Gives each test its own copy of the shipped tables. The copy must pass the check before the test
// starts, so whatever is reported afterwards comes from the change the test made.
class BrokenTables : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        const QDir shipped(shippedConfig());
        for (const QString &name : shipped.entryList({u"*.cfg"_s}, QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), dir.filePath(name)));
        ASSERT_TRUE(checkTables(dir.path()).isEmpty());
    }

    // Replaces the characters first..last of a 1-based line.
    void patch(const QString &file, int line, int first, const QString &text)
    {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Splitting and joining on the same CRLF keeps the line count and the other lines as they
        // were, so a reported line number still fits the shipped file.
        QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_s);
        f.close();
        ASSERT_LT(line - 1, lines.size());
        // The builder starts from the existing line and writes over it from column first, counted
        // from 1; the rest of the line has to stay in its fixed columns.
        lines[line - 1] = LineBuilder{lines[line - 1]}.at(first, text).line;
        ASSERT_TRUE(writeBytes(dir.filePath(file), lines.join(u"\r\n"_s).toUtf8()));
    }
};

TEST_F(BrokenTables, EachFaultNamesFileLineAndField)
{
    const struct {
        const char16_t *file;
        int line, column;
        const char16_t *text, *field;
    } cases[] = {
        {u"Table103.cfg", 5, 24, u"14", u"код"},
        {u"Table103.cfg", 6, 22, u"3", u"кількість байтів"},
        {u"Table103.cfg", 2, 18, u"128", u"позиція"}, // two bytes at 128 run past the answer
        {u"Table103.cfg", 7, 18, u" x1", u"позиція"},
        {u"Table103.cfg", 41, 27, u"8", u"біт"},
        {u"Table103S.cfg", 3, 18, u" 12", u"позиція"}, // position 12 is not in the log
        {u"TableGBOs.cfg", 12, 18, u" 34", u"позиція"},
        {u"Acp113.cfg", 2, 25, u"  ", u"код"},
        {u"Flags103.cfg", 4, 23, u"9", u"біт"},
        {u"ErrorListP.cfg", 3, 1, u"20", u"позиція"},
        {u"Table103F.cfg", 2, 18, u"223", u"позиція"},
        {u"Table103.cfg", 9, 29, u"ab", u"тло"},
    };
    for (const auto &c : cases) {
        const QString file = QString::fromUtf16(c.file);
        patch(file, c.line, c.column, QString::fromUtf16(c.text));
        const QList<TableFault> faults = checkTables(dir.path());
        // One damaged field must give one fault. A second one would mean that the damage also
        // upset a neighbouring field or another table.
        ASSERT_EQ(faults.size(), 1) << describe(faults).toStdString();
        EXPECT_EQ(faults.first().file, file);
        EXPECT_EQ(faults.first().line, c.line);
        EXPECT_EQ(faults.first().field, QString::fromUtf16(c.field)) << describe(faults).toStdString();
        // The text form begins with file and line, such as "Table103.cfg:5: " for the first case.
        EXPECT_TRUE(formatFault(faults.first()).startsWith(file + u":"_s + QString::number(c.line) + u": "_s));
        // Put the shipped file back for the next case.
        ASSERT_TRUE(QFile::remove(dir.filePath(file)));
        // QFile::copy does not overwrite an existing file, so the damaged one has to be removed
        // first.
        ASSERT_TRUE(QFile::copy(QDir(shippedConfig()).filePath(file), dir.filePath(file)));
    }
}

TEST_F(BrokenTables, MissingAndEmptyFiles)
{
    // One file is gone and the other is there but has no content; each must give a single fault.
    ASSERT_TRUE(QFile::remove(dir.filePath(u"Acp76.cfg"_s)));
    ASSERT_TRUE(writeBytes(dir.filePath(u"Service076.cfg"_s), QByteArray()));
    const QList<TableFault> faults = checkTables(dir.path());
    ASSERT_EQ(faults.size(), 2) << describe(faults).toStdString();
    EXPECT_EQ(faults.at(0).file, u"Acp76.cfg"_s);
    EXPECT_EQ(faults.at(0).line, 0);
    EXPECT_EQ(faults.at(1).file, u"Service076.cfg"_s);
}

TEST_F(BrokenTables, BinaryGarbageIsReportedNotFatal)
{
    QByteArray garbage;
    // 37 is odd, so every 256 steps run through all byte values once. The 4096 bytes therefore
    // hold 16 of each, line breaks and invalid UTF-8 among them.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37) & 0xFF));
    ASSERT_TRUE(writeBytes(dir.filePath(u"Table103.cfg"_s), garbage));
    const QList<TableFault> faults = checkTables(dir.path());
    EXPECT_FALSE(faults.isEmpty());
    // The damage must stay with its own file: no other table may be blamed for it.
    for (const TableFault &f : faults)
        EXPECT_EQ(f.file, u"Table103.cfg"_s);
}

TEST_F(BrokenTables, LetterCaseOfTheFileNameIsForgiven)
{
    // Where the file system tells case apart, the listed name no longer exists after this, and the
    // check has to match names without regard to case.
    ASSERT_TRUE(QFile::rename(dir.filePath(u"Table103.cfg"_s), dir.filePath(u"TABLE103.CFG"_s)));
    EXPECT_TRUE(checkTables(dir.path()).isEmpty());
}

TEST(TableCheck, CatalogueCodesMustBeUpperCaseHex)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeBytes(dir.filePath(u"ErrorList.cfg"_s), "free text\nP0130 ok\nP01g0 bad\nPxyz\n"));
    // The spec is written out by hand, so only this file is checked and the folder needs no other
    // tables.
    const TableFileSpec spec{u"ErrorList.cfg"_s, TableFileSpec::Kind::Catalogue, 0, 0};
    const QList<TableFault> faults = checkTableFile(dir.path(), spec);
    ASSERT_EQ(faults.size(), 2) << describe(faults).toStdString();
    EXPECT_EQ(faults.at(0).line, 3);
    EXPECT_EQ(faults.at(1).line, 4);
}

} // namespace

// Rows a grid can still show, and rows that cannot be decoded at all.
TEST(TableRows, OnlyRowsThatCannotBeDecodedAreLeftOut)
{
    QTemporaryDir dir;
    const auto line = [](const char *name, const char *start, const char *count, const char *code, const char *bit) {
        // Fields at their columns: name 1-6, units 8-16, start 18-20, count 22, code 24-25, bit 27, full name 35-.
        QString l = QString(134, u' ');
        const auto put = [&l](int col, const char *text) {
            const QString t = QString::fromLatin1(text);
            // Replaces as many characters as it inserts, so the fields further right keep their
            // columns.
            l.replace(col - 1, t.size(), t);
        };
        put(1, name);
        put(18, start);
        put(22, count);
        put(24, code);
        put(27, bit);
        put(35, name);
        // Trimming also cuts on the left, which would shift every column if the name were blank.
        // Each line here has a name in column 1, so only trailing blanks go.
        return l.trimmed();
    };
    const QStringList lines = {
        u"heading"_s,
        line("OK1", " 13", "1", " 0", "0"),  // a value row
        line("HEAD", "  0", " ", "  ", " "), // a heading row: needs no count, code or bit
        line("BADC", " 14", "x", " 0", "0"), // count is not a number
        line("CODE", " 15", "1", "77", "0"), // no such decode code
        line("NOBT", " 16", "1", " 1", " "), // code 1 needs no bit
        line("BIT", " 17", "1", "10", " "),  // code 10 does
        line("FAR", "200", "1", " 0", "0"),  // outside the answer: told, still shown
        u"%$#@! junk junk junk"_s,           // junk
    };
    QFile f(dir.filePath(u"Table103S.cfg"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.join(u'\n').toUtf8() + '\n');
    f.close();

    const TableLoad load = loadLiveTable(f.fileName());
    // Loading alone drops nothing but the heading: nine lines give eight rows. It is usableRows
    // that then takes out BADC, CODE, BIT and the junk line.
    ASSERT_EQ(load.rows.size(), lines.size() - 1);
    QStringList kept;
    for (const QStringList &row : usableRows(load.rows, f.fileName()))
        kept.append(row.at(LiveCol::Name));
    EXPECT_EQ(kept, (QStringList{u"OK1"_s, u"HEAD"_s, u"NOBT"_s, u"FAR"_s}));
    // The check itself still names every one of them.
    const auto spec = shippedTableSpec(u"table103s.CFG"_s);
    ASSERT_TRUE(spec.has_value());
    QStringList faulty;
    for (const TableFault &fault : checkTableFile(dir.path(), *spec))
        faulty.append(QString::number(fault.line));
    // A line with several bad fields gives several faults, and here only the line numbers matter.
    faulty.removeDuplicates();
    EXPECT_EQ(faulty, (QStringList{u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s}));
}

// The log explorer's per-100-km row reads the vehicle speed of a normal answer
// as one byte at 46: a table that describes it otherwise disagrees with it.
TEST_F(BrokenTables, FuelFieldsMustAgreeWithTheVehicleSpeedRow)
{
    QFile f(dir.filePath(u"Table103S.cfg"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_s);
    f.close();
    int vLine = 0;
    // The blanks after V belong to the match, or longer names that begin with V would be taken
    // too. The line number is kept from 1, as patch expects, and 0 means not found.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(u"V      "_s))
            vLine = i + 1;
    ASSERT_GT(vLine, 1);
    // Column 22 is the byte count. Two bytes are no longer the single byte at 46 that the fuel
    // figure relies on.
    patch(u"Table103S.cfg"_s, vLine, 22, u"2"_s);
    const QList<TableFault> faults = checkFuelFields(dir.path());
    ASSERT_EQ(faults.size(), 1);
    EXPECT_EQ(faults[0].file, u"Table103S.cfg"_s);
    EXPECT_TRUE(faults[0].reason.contains(u"позиції 46"_s)) << faults[0].reason.toStdString();
    // The full check also ends with one fault, so the changed row is not reported twice.
    EXPECT_EQ(checkTables(dir.path()).size(), 1);
}

namespace {

struct LoaderCase {
    const char *name;
    const char16_t *file;
    TableFileSpec::Kind kind;
    QStringList lines;
    QStringList kept; // first cells of the rows the loader gives
    // Index of the cell compared with kept. Each kind of table has its own column enum, so the
    // case has to say which one applies.
    int nameCell;
};

class TableLoader : public ::testing::TestWithParam<LoaderCase> {};

// Column 23 holds the byte count in a window table but the bit in a flags table, so one helper
// serves both; flags lines pass an empty code.
QString windowLine(const QString &name, const QString &start, const QString &countOrBit, const QString &code)
{
    return LineBuilder{}.at(1, name).at(8, u"од"_s).at(19, start).at(23, countOrBit).at(25, code).at(30, name).line;
}

// Writes the position at column 1 and the bit at column 4, so a position may take two digits
// without moving the rest.
QString errorLine(const QString &position, const QString &bit, const QString &name)
{
    return LineBuilder{}.at(1, position).at(4, bit).at(6, u"0"_s).at(8, name).line;
}

} // namespace

// Every window, the log explorer and the command line load a table through
// the one loader, which leaves out the rows whose line cannot be decoded.
TEST_P(TableLoader, LeavesOutRowsThatCannotBeDecoded)
{
    const LoaderCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf16(c.file));
    ASSERT_TRUE(writeBytes(path, c.lines.join(u"\r\n"_s).toUtf8() + "\r\n"));
    const TableLoad load = loadTable(path, c.kind, 0);
    // Leaving rows out does not make a load incomplete; the flag stays true although every case
    // here drops at least one.
    EXPECT_TRUE(load.complete);
    QStringList kept;
    for (const GridRow &row : load.rows)
        kept.append(row.at(c.nameCell));
    EXPECT_EQ(kept, c.kept);
}

// Each case mixes good lines with lines broken in one field: a count of "x" or 3, code 77 or 20,
// bit 8, 9 or "b". Two live rows are kept on purpose: "----" with start 0 is a section heading and
// needs no count or code, and start 300 is merely out of reach. The window, flags and error lists
// have no heading line, so their first line is already a row.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TableLoader,
    ::testing::Values(
        LoaderCase{"gasTable", u"TableGBO.cfg", TableFileSpec::Kind::Live,
                   {u"heading"_s, liveLine(u"Pgaz"_s, u"атм"_s, u" 13"_s, u"2"_s, u" 8"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Тиск"_s),
                    liveLine(u"Junk"_s, u"u"_s, u" 14"_s, u"x"_s, u" 0"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Junk"_s),
                    u"%$#@! junk junk junk"_s,
                    liveLine(u"Code"_s, u"u"_s, u" 15"_s, u"1"_s, u"77"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Code"_s),
                    liveLine(u"----"_s, QString(), u"  0"_s, QString(), QString(), QString(), u" 1"_s, u" 0"_s, u"Розділ"_s)},
                   {u"Pgaz"_s, u"----"_s},
                   LiveCol::Name},
        // A file of no known name is read by the kind its user asks for.
        LoaderCase{"otherLiveTable", u"Mine.cfg", TableFileSpec::Kind::Live,
                   {u"heading"_s, liveLine(u"Ok"_s, u"u"_s, u"300"_s, u"1"_s, u" 0"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Far"_s),
                    liveLine(u"Bad"_s, u"u"_s, u" 20"_s, u"3"_s, u" 0"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Bad"_s)},
                   {u"Ok"_s},
                   LiveCol::Name},
        LoaderCase{"adcWindow", u"Acp103.cfg", TableFileSpec::Kind::Window,
                   {windowLine(u"UAKK"_s, u" 14"_s, u"1"_s, u" 9"_s), windowLine(u"Bad"_s, u"1x"_s, u"1"_s, u" 0"_s),
                    windowLine(u"Code"_s, u" 15"_s, u"1"_s, u"20"_s)},
                   {u"UAKK"_s},
                   WindowCol::Name},
        LoaderCase{"flags", u"Flags103.cfg", TableFileSpec::Kind::Flags,
                   {windowLine(u"F1"_s, u" 35"_s, u"3"_s, QString()), windowLine(u"F2"_s, u" 35"_s, u"9"_s, QString()),
                    windowLine(u"F3"_s, u" 35"_s, u"b"_s, QString())},
                   {u"F1"_s},
                   WindowCol::Name},
        LoaderCase{"currentErrors", u"ErrorListP.cfg", TableFileSpec::Kind::CurrentErrors,
                   {errorLine(u"12"_s, u"1"_s, u"Датчик"_s), errorLine(u"xx"_s, u"1"_s, u"Junk"_s),
                    errorLine(u"13"_s, u"8"_s, u"Bit"_s)},
                   {u"Датчик"_s},
                   ErrorCol::Name}),
    [](const auto &info) { return std::string(info.param.name); });

// The engine tables use only their first 255 lines, whole or not.
TEST(TableLoaderLimit, CountsLinesOfTheFile)
{
    QTemporaryDir dir;
    QStringList lines{u"heading"_s};
    // Only R0 gets a start that is not a number, so it is dropped but still takes up one of the
    // lines that count.
    for (int i = 0; i < 300; ++i)
        lines << liveLine(u"R"_s + QString::number(i), u"u"_s, i == 0 ? u"1x"_s : u" 13"_s, u"1"_s, u" 0"_s, u"0"_s,
                          u" 0"_s, u" 0"_s, u"row"_s);
    const QString path = dir.filePath(u"Table103.cfg"_s);
    ASSERT_TRUE(writeBytes(path, lines.join(u'\n').toUtf8()));
    const TableLoad load = loadTable(path, TableFileSpec::Kind::Live);
    // The 255 lines after the heading are R0 to R254, and without R0 that leaves 254 rows. If the
    // limit counted kept rows instead, the last one would be R255.
    ASSERT_EQ(load.rows.size(), kEngineTableMaxRows - 1);
    EXPECT_EQ(load.rows.first().at(LiveCol::Name), u"R1"_s);
    EXPECT_EQ(load.rows.last().at(LiveCol::Name), u"R254"_s);
}

// A table cut inside a UTF-8 character: the intact lines keep their
// characters, so their fixed columns read as before and only the cut line
// can be at fault.
TEST(TableLoaderCut, IntactLinesOfATableCutInsideACharacterReadAsTheyStand)
{
    QTemporaryDir dir;
    QStringList lines{u"Параметр Од.вим. Поч К Кд Б Тл Тк Назва"_s};
    for (int i = 0; i < 10; ++i)
        lines << liveLine(u"Об%1"_s.arg(i), u"об/хв"_s, QString::number(13 + i).rightJustified(3), u"1"_s, u" 0"_s,
                          u"0"_s, u" 0"_s, u" 0"_s, u"Оберти двигуна"_s);
    lines << liveLine(u"Ост"_s, u"км/год"_s, u" 30"_s, u"1"_s, u" 0"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Швидкість"_s);
    // join puts no line break after the last line, so the final byte belongs to the last letter
    // and not to a CRLF.
    const QByteArray whole = lines.join(u"\r\n"_s).toUtf8();
    const QString path = dir.filePath(u"Table103S.cfg"_s);
    ASSERT_TRUE(writeBytes(path, whole.chopped(1))); // inside the last letter, a two-byte "ь"

    const auto spec = shippedTableSpec(u"Table103S.cfg"_s);
    ASSERT_TRUE(spec.has_value());
    const QList<TableFault> faults = checkTableFile(dir.path(), *spec);
    // There are 12 lines: the heading, ten full rows and the cut one. A fault below 12 would mean
    // that the broken character had changed how the whole file was decoded and so moved the
    // columns of intact lines.
    for (const TableFault &f : faults)
        EXPECT_GE(f.line, int(lines.size())) << formatFault(f).toStdString();

    const TableLoad load = loadTable(path, TableFileSpec::Kind::Live);
    // The cut line still counts as a row, which makes eleven.
    ASSERT_EQ(load.rows.size(), 11);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(load.rows[i].at(LiveCol::Name), u"Об%1"_s.arg(i));
        EXPECT_EQ(load.rows[i].at(LiveCol::Units), u"об/хв"_s);
        EXPECT_EQ(load.rows[i].at(LiveCol::Start), QString::number(13 + i));
        EXPECT_EQ(load.rows[i].at(LiveCol::FullName), u"Оберти двигуна"_s);
    }
    // Units and start stand before the cut and must survive it; the full name, which lost its last
    // letter, is not compared.
    EXPECT_EQ(load.rows[10].at(LiveCol::Units), u"км/год"_s);
    EXPECT_EQ(load.rows[10].at(LiveCol::Start), u"30"_s);
}
