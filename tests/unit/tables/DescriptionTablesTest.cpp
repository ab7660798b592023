/*
 * Checks the loading of fixed-column text tables and the choice of their files. A loader decodes
 * the file, cuts each line into fields by character position and puts them into grid cells, whose
 * order differs from the line's. Its result keeps apart whether the file could be read and which
 * rows it held, so an empty table and a missing one can be told apart. The remaining tests cover
 * trouble code lookup, file names that differ in letter case and the file set for each engine
 * model. Tables are written to a temporary folder that lasts for one test.
 */
#include "core/tables/DescriptionTables.h"

#include "support/TableLines.h"
#include "core/text/TextCodec.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::test;
using namespace Qt::StringLiterals;

namespace {

class TablesDir : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    // Returns the full path so that the call can be nested in a loader's. Several tests reuse one
    // name, so each write has to replace the earlier content.
    QString write(const QString &name, const QByteArray &bytes)
    {
        EXPECT_TRUE(writeBytes(path(name), bytes));
        return path(name);
    }
};

TEST(CutField, CharactersNotBytesAndTrimmed)
{
    const QString line = u"Обер  \t|"_s;
    // Both positions are one-based and inclusive: 1 to 6 takes four letters and two blanks, and 8
    // to 8 takes one character. In UTF-8 the Cyrillic letters have two bytes each, so counting
    // bytes would cut elsewhere.
    EXPECT_EQ(cutField(line, 1, 6), u"Обер"_s);
    EXPECT_EQ(cutField(line, 8, 8), u"|"_s);
    EXPECT_EQ(cutField(line, 9, 20), QString()) << "a line shorter than the field gives an empty field";
    EXPECT_EQ(cutField(line, 5, 40), u"|"_s) << "partly beyond the end: what is there";
    // Trimming removes control characters such as 0x01 and 0x7F along with blanks.
    EXPECT_EQ(cutField(u"\x01 ab\x7f"_s, 1, 5), u"ab"_s);
    // A start below 1 or an end before the start gives an empty field and is not corrected.
    EXPECT_EQ(cutField(line, 0, 3), QString());
    EXPECT_EQ(cutField(line, 4, 2), QString());
}

TEST_F(TablesDir, LiveTableColumnsLandInTheirGridCells)
{
    const QString row = liveLine(u"N"_s, u"об/хв"_s, u" 13"_s, u"2"_s, u" 0"_s, u"0"_s, u"16"_s, u" 0"_s,
                                 u"Оберти двигуна"_s);
    // Checks the helper's layout first: index 34 is column 35, where the full name must begin for
    // the loader to find it.
    ASSERT_EQ(row.indexOf(u"Оберти"_s), 34);
    const QString file = write(u"Table103.cfg"_s, (u"Heading line that is skipped\r\n"_s + row + u"\r\n"_s).toUtf8());
    const TableLoad load = loadLiveTable(file);
    EXPECT_TRUE(load.complete);
    ASSERT_EQ(load.rows.size(), 1);
    // The full name moves from the end of the line to the fourth cell, and 16 moves ahead of the
    // number that precedes it in the line. The second cell has no column in the file and stays
    // empty.
    const GridRow expected{u"N"_s,  QString(), u"об/хв"_s, u"Оберти двигуна"_s, u"13"_s,
                           u"2"_s,  u"0"_s,    u"16"_s,    u"0"_s,              u"0"_s};
    EXPECT_EQ(load.rows.first(), expected);
}

TEST_F(TablesDir, LiveTableFormats)
{
    const QString row = liveLine(u"Klav"_s, u""_s, u" 33"_s, u"2"_s, u" 4"_s, u"0"_s, u"18"_s, u" 0"_s,
                                 u"Коефіцієнт корекції лямбда"_s);
    // The first line is skipped whatever it holds, so a file with only a heading is complete with
    // no rows. The binary sample needs its explicit length because it contains zero bytes; its
    // newline ends the "heading", and the rest still makes one row.
    const struct {
        const char *what;
        QByteArray bytes;
        qsizetype rows;
        QString firstName;
    } cases[] = {
        {"utf-8", (u"head\n"_s + row).toUtf8(), 1, u"Klav"_s},
        {"utf-8 with bom", QByteArray("\xEF\xBB\xBF") + (u"head\n"_s + row).toUtf8(), 1, u"Klav"_s},
        {"windows-1251", encodeCp1251(u"Заголовок\r\n"_s + row + u"\r\n"_s), 1, u"Klav"_s},
        {"heading only", QByteArray("heading\r\n"), 0, QString()},
        {"empty", QByteArray(), 0, QString()},
        {"truncated line", (u"head\n"_s + row.left(20)).toUtf8(), 1, u"Klav"_s},
        {"overlong line", (u"head\n"_s + row + QString(5000, u'x')).toUtf8(), 1, u"Klav"_s},
        {"binary", QByteArray("\x00\xFF\x13\x80\n\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x02\xFE", 18), 1,
         QString()},
    };
    for (const auto &c : cases) {
        const TableLoad load = loadLiveTable(write(u"t.cfg"_s, c.bytes));
        EXPECT_TRUE(load.complete) << c.what;
        ASSERT_EQ(load.rows.size(), c.rows) << c.what;
        // Short or damaged lines still get the full number of cells, so code that indexes a row by
        // column stays within it.
        for (const GridRow &r : load.rows)
            EXPECT_EQ(r.size(), LiveCol::CellCount) << c.what;
        // An empty list has no first row to ask for.
        if (c.rows > 0) {
            EXPECT_EQ(load.rows.first().at(LiveCol::Name), c.firstName) << c.what;
        }
    }
    const TableLoad cp = loadLiveTable(write(u"t.cfg"_s, encodeCp1251(u"h\n"_s + row)));
    EXPECT_EQ(cp.rows.first().at(LiveCol::FullName), u"Коефіцієнт корекції лямбда"_s);
    const TableLoad cut = loadLiveTable(write(u"t.cfg"_s, (u"h\n"_s + row.left(23)).toUtf8()));
    // Cutting after 23 characters keeps the count, which ends there, and loses the fields behind
    // it.
    EXPECT_EQ(cut.rows.first().at(LiveCol::Count), u"2"_s);
    EXPECT_EQ(cut.rows.first().at(LiveCol::Code), QString());
    EXPECT_EQ(cut.rows.first().at(LiveCol::FullName), QString());
}

TEST_F(TablesDir, MissingFileIsNotComplete)
{
    const TableLoad load = loadLiveTable(path(u"absent.cfg"_s));
    EXPECT_FALSE(load.complete);
    EXPECT_TRUE(load.rows.isEmpty());
    EXPECT_FALSE(loadWindowTable(path(u"absent.cfg"_s)).complete);
    EXPECT_FALSE(loadCurrentErrorsList(path(u"absent.cfg"_s)).complete);
    QStringList lines;
    EXPECT_FALSE(loadTroubleCatalogue(path(u"absent.cfg"_s), lines));
    // A path that exists is not enough; it has to be readable as a file.
    EXPECT_FALSE(loadLiveTable(dir.path()).complete) << "a folder is not a table";
}

TEST_F(TablesDir, EngineTablesUseAtMost255Rows)
{
    QString text = u"heading\n"_s;
    for (int i = 0; i < 300; ++i)
        text += liveLine(u"P%1"_s.arg(i), u""_s, u"13"_s, u"1"_s, u"0"_s, u"0"_s, u"16"_s, u"0"_s, u"x"_s) + u'\n';
    const QString file = write(u"big.cfg"_s, text.toUtf8());
    const TableLoad engine = loadLiveTable(file);
    EXPECT_TRUE(engine.complete);
    // Rows past the limit are dropped from the end, leaving P0 to P254, and the load still counts
    // as complete.
    ASSERT_EQ(engine.rows.size(), 255);
    EXPECT_EQ(engine.rows.last().at(0), u"P254"_s);
    // Zero as the limit means no limit, not no rows.
    EXPECT_EQ(loadLiveTable(file, 0).rows.size(), 300) << "gas tables have no limit";
}

TEST_F(TablesDir, WindowTableHasNoHeading)
{
    const QString line = LineBuilder{}
                             .at(1, u"UBat"_s)
                             .at(8, u"В"_s)
                             .at(19, u" 12"_s)
                             .at(23, u"2"_s)
                             .at(25, u" 9"_s)
                             .at(28, u"1"_s)
                             .at(30, u"Напруга бортмережі"_s)
                             .line;
    // The same line is written twice: if the first were skipped as a heading, one row would
    // remain. The second has no line end and must count too.
    const TableLoad load = loadWindowTable(write(u"Acp103.cfg"_s, (line + u"\n"_s + line).toUtf8()));
    ASSERT_EQ(load.rows.size(), 2);
    const GridRow expected{u"UBat"_s, QString(), u"В"_s, u"Напруга бортмережі"_s, u"12"_s, u"2"_s, u"9"_s, u"1"_s};
    EXPECT_EQ(load.rows.first(), expected);
}

TEST_F(TablesDir, CurrentErrorsList)
{
    const QString line = LineBuilder{}.at(1, u"12"_s).at(4, u"6"_s).at(6, u"1"_s).at(8, u"Низький рівень сигналу ДПДЗ"_s).line;
    const TableLoad load = loadCurrentErrorsList(write(u"ErrorListP.cfg"_s, encodeCp1251(line + u"\r\n"_s)));
    ASSERT_EQ(load.rows.size(), 1);
    // This list has no heading either. The text comes last in the line but third in the grid,
    // after two cells that the file does not fill.
    const GridRow expected{QString(), QString(), u"Низький рівень сигналу ДПДЗ"_s, u"12"_s, u"6"_s, u"1"_s};
    EXPECT_EQ(load.rows.first(), expected);
}

TEST(TroubleCodes, LookupIsExactAndCaseSensitive)
{
    const QStringList catalogue{u"p0130 lower case never matches"_s, u"P013 too short"_s,
                                u"P0130 Давач кисню 1: несправність ланцюга"_s, u"P0130 second line"_s,
                                u"P0300 Пропуски запалювання"_s, u"P1A0F hex digits"_s};
    // The two bytes become "P" and four hex digits, 0x01 and 0x30 giving P0130. The first line
    // with that code wins and is returned whole, code included.
    EXPECT_EQ(lookupTroubleCode(catalogue, 0x01, 0x30), u"P0130 Давач кисню 1: несправність ланцюга"_s);
    EXPECT_EQ(lookupTroubleCode(catalogue, 0x03, 0x00), u"P0300 Пропуски запалювання"_s);
    EXPECT_EQ(lookupTroubleCode(catalogue, 0x1A, 0x0F), u"P1A0F hex digits"_s);
    EXPECT_EQ(lookupTroubleCode(catalogue, 0x01, 0x31), QString());
    EXPECT_EQ(lookupTroubleCode({u"p0130 only lower"_s}, 0x01, 0x30), QString());
    // Digits are upper case and each byte keeps its leading zero, so 0x0C becomes 0C.
    EXPECT_EQ(troubleCodeText(0xAB, 0x0C), u"PAB0C"_s);
}

TEST_F(TablesDir, FileNamesMayDifferInLetterCase)
{
    write(u"table103.CFG"_s, "x");
    EXPECT_EQ(findFileCaseInsensitive(dir.path(), u"Table103.cfg"_s), path(u"table103.CFG"_s));
    // Now both spellings are asked for in turn: the exact name must win over the one that differs
    // in case.
    write(u"Table103.cfg"_s, "y");
    EXPECT_EQ(findFileCaseInsensitive(dir.path(), u"Table103.cfg"_s), path(u"Table103.cfg"_s)) << "exact name first";
    // With no match the requested path comes back unchanged, even if the folder is missing, so
    // loading it then reports an incomplete table.
    EXPECT_EQ(findFileCaseInsensitive(dir.path(), u"Absent.cfg"_s), path(u"Absent.cfg"_s));
    EXPECT_EQ(findFileCaseInsensitive(path(u"nodir"_s), u"x.cfg"_s), QDir(path(u"nodir"_s)).filePath(u"x.cfg"_s));
}

TEST(EngineTableFiles, ByModelAndDiagnosticsType)
{
    // Model 0 has its own live table only for type 0; with type 1 it uses Table103.cfg like model
    // 2. Models 2 and 3 share one adc file, and the flags and current errors files are the same in
    // every case.
    const struct {
        int ecu, diag;
        const char16_t *live, *adc, *service;
    } cases[] = {
        {0, 1, u"Table103.cfg", u"Acp76.cfg", u"Service076.cfg"},
        {0, 0, u"Table76S.cfg", u"Acp76.cfg", u"Service076.cfg"},
        {1, 0, u"Table103S.cfg", u"Acp103.cfg", u"Service103.cfg"},
        {2, 1, u"Table103.cfg", u"Acp113.cfg", u"Service103.cfg"},
        {3, 0, u"Table103S.cfg", u"Acp113.cfg", u"Service103.cfg"},
    };
    for (const auto &c : cases) {
        const EngineTableFiles f = engineTableFiles(c.ecu, c.diag);
        EXPECT_EQ(f.live, QString::fromUtf16(c.live));
        EXPECT_EQ(f.adc, QString::fromUtf16(c.adc));
        EXPECT_EQ(f.service, QString::fromUtf16(c.service));
        EXPECT_EQ(f.flags, u"Flags103.cfg"_s);
        EXPECT_EQ(f.currentErrors, u"ErrorListP.cfg"_s);
    }
    EXPECT_EQ(gasTableFile(true), u"TableGBO.cfg"_s);
    EXPECT_EQ(gasTableFile(false), u"TableGBOs.cfg"_s);
}

} // namespace
