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

QString shippedConfig()
{
    return QString::fromUtf8(VENTRAK_SOURCE_DIR "/data/CONFIG");
}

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
        ASSERT_TRUE(loadTroubleCatalogue(path, lines)) << spec.file.toStdString();
        EXPECT_GE(lines.size(), 2) << spec.file.toStdString();
    }
}

// The array export and the receiver take these rows by number or name.
TEST(ShippedTables, FixedRowsOfTheExtendedTable)
{
    const TableLoad load = loadLiveTable(QDir(shippedConfig()).filePath(u"Table103.cfg"_s));
    ASSERT_TRUE(load.complete);
    ASSERT_GE(load.rows.size(), 42);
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
    const QStringList tables{u"Table103.cfg"_s, u"Table103S.cfg"_s, u"Table76S.cfg"_s};
    for (const QString &t : tables) {
        const TableLoad l = loadLiveTable(QDir(shippedConfig()).filePath(t));
        const bool hasAlam1 = std::any_of(l.rows.begin(), l.rows.end(),
                                          [](const GridRow &r) { return r.at(LiveCol::Name) == u"Alam1"_s; });
        EXPECT_TRUE(hasAlam1) << t.toStdString();
    }
    const TableLoad fuel = loadLiveTable(QDir(shippedConfig()).filePath(u"Table103F.cfg"_s));
    ASSERT_EQ(fuel.rows.size(), 2);
    EXPECT_EQ(fuel.rows.at(0).at(LiveCol::Start), u"222"_s);
    EXPECT_EQ(fuel.rows.at(1).at(LiveCol::Start), u"333"_s);
}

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
        QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_s);
        f.close();
        ASSERT_LT(line - 1, lines.size());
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
        ASSERT_EQ(faults.size(), 1) << describe(faults).toStdString();
        EXPECT_EQ(faults.first().file, file);
        EXPECT_EQ(faults.first().line, c.line);
        EXPECT_EQ(faults.first().field, QString::fromUtf16(c.field)) << describe(faults).toStdString();
        EXPECT_TRUE(formatFault(faults.first()).startsWith(file + u":"_s + QString::number(c.line) + u": "_s));
        // Put the shipped file back for the next case.
        ASSERT_TRUE(QFile::remove(dir.filePath(file)));
        ASSERT_TRUE(QFile::copy(QDir(shippedConfig()).filePath(file), dir.filePath(file)));
    }
}

TEST_F(BrokenTables, MissingAndEmptyFiles)
{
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
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37) & 0xFF));
    ASSERT_TRUE(writeBytes(dir.filePath(u"Table103.cfg"_s), garbage));
    const QList<TableFault> faults = checkTables(dir.path());
    EXPECT_FALSE(faults.isEmpty());
    for (const TableFault &f : faults)
        EXPECT_EQ(f.file, u"Table103.cfg"_s);
}

TEST_F(BrokenTables, LetterCaseOfTheFileNameIsForgiven)
{
    ASSERT_TRUE(QFile::rename(dir.filePath(u"Table103.cfg"_s), dir.filePath(u"TABLE103.CFG"_s)));
    EXPECT_TRUE(checkTables(dir.path()).isEmpty());
}

TEST(TableCheck, CatalogueCodesMustBeUpperCaseHex)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeBytes(dir.filePath(u"ErrorList.cfg"_s), "free text\nP0130 ok\nP01g0 bad\nPxyz\n"));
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
            l.replace(col - 1, t.size(), t);
        };
        put(1, name);
        put(18, start);
        put(22, count);
        put(24, code);
        put(27, bit);
        put(35, name);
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
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(u"V      "_s))
            vLine = i + 1;
    ASSERT_GT(vLine, 1);
    patch(u"Table103S.cfg"_s, vLine, 22, u"2"_s);
    const QList<TableFault> faults = checkFuelFields(dir.path());
    ASSERT_EQ(faults.size(), 1);
    EXPECT_EQ(faults[0].file, u"Table103S.cfg"_s);
    EXPECT_TRUE(faults[0].reason.contains(u"позиції 46"_s)) << faults[0].reason.toStdString();
    EXPECT_EQ(checkTables(dir.path()).size(), 1);
}
