// The catalogue of calibrations, isoline lists, group names and help pages.
#include "core/firmware/FirmwareCatalogue.h"
#include "core/firmware/FirmwareCatalogueFiles.h"
#include "core/text/TextCodec.h"

#include <gtest/gtest.h>

using namespace ventrak;

namespace {

// Gives almost every field a value of its own, so a column read into the wrong field shows up in
// the round trip. The negative starts also test the sign.
CatalogueEntry sampleTable()
{
    CatalogueEntry e;
    e.group = 11;
    e.name = QStringLiteral("T_INJ Тривалість впорскування від напруги");
    e.kind = CalibrationKind::Table3D;
    e.address = 0x1234;
    e.size = 0;
    e.decimals = 0;
    e.units = QStringLiteral("мс");
    e.points = 16;
    e.xStart = -40;
    e.xStep = 10;
    e.yMin = -100;
    e.yMax = 2000;
    e.xCaption = QStringLiteral("Температура, °C");
    e.yCaption = QStringLiteral("Час, мс");
    e.divisor = 4;
    e.supported = true;
    e.online = true;
    e.isolineList = 3;
    return e;
}

} // namespace

TEST(FirmwareCatalogue, LineRoundTripsThroughItsColumns)
{
    const CatalogueEntry e = sampleTable();
    const QString line = formatCatalogueLine(e);
    EXPECT_EQ(line.size(), 408);
    // mid counts from 0, so index 105 is column 106.
    EXPECT_EQ(line.mid(105, 1), QStringLiteral("3")); // kind in column 106
    CatalogueEntry back;
    QString error;
    ASSERT_TRUE(parseCatalogueLine(line, back, &error)) << error.toStdString();
    EXPECT_EQ(back.group, 11);
    EXPECT_EQ(back.name, e.name);
    EXPECT_EQ(back.kind, CalibrationKind::Table3D);
    EXPECT_EQ(back.address, 0x1234);
    EXPECT_EQ(back.points, 16);
    EXPECT_EQ(back.xStart, -40);
    EXPECT_EQ(back.yMax, 2000);
    EXPECT_EQ(back.xCaption, e.xCaption);
    EXPECT_EQ(back.yCaption, e.yCaption);
    EXPECT_EQ(back.divisor, 4);
    EXPECT_TRUE(back.supported);
    EXPECT_TRUE(back.online);
    EXPECT_EQ(back.isolineList, 3);
}

TEST(FirmwareCatalogue, HexadecimalAddressAndShortLines)
{
    QString line = formatCatalogueLine(sampleTable());
    // The address field is ten characters wide, from column 107. The text is padded to that width
    // so that the later columns stay where they are.
    line.replace(106, 10, QStringLiteral("$1A0      "));
    CatalogueEntry e;
    ASSERT_TRUE(parseCatalogueLine(line, e));
    EXPECT_EQ(e.address, 0x1A0);
    // A line that stops after the name and kind is an option at address 0.
    CatalogueEntry opt;
    // Padding to 105 characters puts the kind digit in column 106, the last one this line has; the
    // absent fields take defaults.
    ASSERT_TRUE(parseCatalogueLine(QStringLiteral("2    Option_X опція").leftJustified(105) + u'0', opt));
    EXPECT_EQ(opt.kind, CalibrationKind::Option);
    EXPECT_EQ(opt.address, 0);
}

TEST(FirmwareCatalogue, BadFieldsAreRefusedWithTheLineNumber)
{
    const QString good = formatCatalogueLine(sampleTable());
    struct Case {
        int column; // 1-based first column of the field to spoil
        QString text;
    };
    // Addresses run from 0 to 27007, so 27008 is the first one refused. A hundred blanks from
    // column 6 empty the name field, and the eleven-digit number does not fit a 32-bit int.
    const Case cases[] = {
        {1, QStringLiteral("x1")},          {106, QStringLiteral("7")},
        {107, QStringLiteral("27008     ")}, {107, QStringLiteral("-5        ")},
        {107, QStringLiteral("$zz       ")}, {151, QStringLiteral("0 ")},
        {393, QStringLiteral("0    ")},      {407, QStringLiteral("9 ")},
        {6, QString(100, u' ')},             {153, QStringLiteral("99999999999")},
    };
    for (const Case &c : cases) {
        QString bad = good;
        // Replaces exactly as many characters as the text has, so only the chosen field is
        // spoiled.
        bad.replace(c.column - 1, c.text.size(), c.text);
        // The bad line is number 2. The empty third line gives neither an entry nor an error but
        // is still counted, so the last good line reports number 4.
        const CatalogueParse parsed = parseCatalogue({good, bad, QString(), good});
        EXPECT_EQ(parsed.entries.size(), 2) << c.column << " " << c.text.toStdString();
        ASSERT_EQ(parsed.errors.size(), 1) << c.column;
        EXPECT_TRUE(parsed.errors.first().contains(QStringLiteral("рядок 2"))) << parsed.errors.first().toStdString();
        // The size check above does not stop the test, so this guard keeps index 1 within the
        // list.
        if (parsed.entries.size() == 2) {
            EXPECT_EQ(parsed.entries[1].lineNumber, 4);
        }
    }
}

TEST(FirmwareCatalogue, IsolineListCaptionAndLabels)
{
    // The first line is the caption and the rest are labels; blanks around a label are trimmed and
    // the empty last line adds none.
    const IsolineList list = parseIsolineList({QStringLiteral("Оберти, об/хв"), QStringLiteral("600"),
                                               QStringLiteral(" 800 "), QString()});
    EXPECT_EQ(list.caption, QStringLiteral("Оберти, об/хв"));
    EXPECT_EQ(list.labels, (QStringList{QStringLiteral("600"), QStringLiteral("800")}));
    EXPECT_TRUE(parseIsolineList({}).labels.isEmpty());
    struct Case {
        int list;
        int count;
    };
    for (Case c : {Case{0, 16}, Case{1, 32}, Case{2, 32}, Case{3, 16}, Case{4, 16}, Case{5, 16}, Case{6, 32},
                   Case{7, 32}})
        EXPECT_EQ(isolineCountForCompare(c.list), c.count) << c.list;
}

TEST(FirmwareCatalogue, CheckFindsEntriesOutsideTheWindowAndMissingLists)
{
    CatalogueEntry inside = sampleTable(); // list 3: 16 isolines × 16 points = 512 bytes
    inside.lineNumber = 1;
    CatalogueEntry outside = inside;
    // The table would take 512 bytes from 26497 and end at 27009, one byte past the window of
    // 27008.
    outside.address = 27008 - 511;
    outside.lineNumber = 2;
    CatalogueEntry noList = inside;
    noList.isolineList = 5;
    noList.lineNumber = 3;
    // One place for each list from 0 to 7; -1 means that the list is not there. Only list 3 gets a
    // count, so the entry that uses list 5 is reported.
    QList<int> counts(8, -1);
    counts[3] = 16;
    const QStringList faults = checkCatalogue({inside, outside, noList}, counts);
    ASSERT_EQ(faults.size(), 2) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].startsWith(QStringLiteral("Рядок 2")));
    EXPECT_TRUE(faults[1].contains(QStringLiteral("List5.cfg")));
    // The table needs 16 isolines, so a list with 15 labels is a fault even though it exists.
    counts[3] = 15;
    EXPECT_EQ(checkCatalogue({inside}, counts).size(), 1);
}

TEST(FirmwareCatalogue, GroupNamesAndTree)
{
    // A subgroup's name carries its parent's in front, joined by an arrow; numbers without a group
    // give an empty string.
    EXPECT_EQ(NameParam(6), QStringLiteral("Робочий режим->Запалювання"));
    EXPECT_EQ(NameParam(5), QStringLiteral("Робочий режим"));
    EXPECT_EQ(NameParam(0), QString());
    EXPECT_EQ(NameParam(26), QString());
    // The tree uses its own caption for group 5, different from the one NameParam gives, so the
    // two are not interchangeable.
    EXPECT_EQ(groupTreeCaption(5), QStringLiteral("Робочий хід"));
    EXPECT_EQ(groupTreeParent(7), 5);
    EXPECT_EQ(groupTreeParent(14), 10);
    EXPECT_EQ(groupTreeParent(15), 0);
    // The root has no parent and gives -1, while top-level groups such as 15 give 0.
    EXPECT_EQ(groupTreeParent(0), -1);
}

TEST(FirmwareCatalogue, HelpPagesByNamePrefix)
{
    struct Case {
        const char *name;
        const char *page;
    };
    // The prefix picks the folder and the text before the first blank names the page. A name
    // without a blank leaves the page name empty, as in CNOBLANK. Prefixes are case-sensitive, and
    // an unknown one gives no page.
    const Case cases[] = {
        {"C_IDLE Оберти холостого ходу", "const/C_IDLE.html"},
        {"Option_LAMBDA Лямбда-зонд", "other/Option_LAMBDA.html"},
        {"T_UOZ Кут", "table/T_UOZ.html"},
        {"S_CYL Поправка", "table/S_CYL.html"},
        {"CNOBLANK", "const/.html"},
        {"c_lower малі", ""},
        {"Opt_X неповне", ""},
        {"Xyz", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(helpPageFor(QString::fromUtf8(c.name)), QString::fromUtf8(c.page)) << c.name;
    // Both kinds of slash are dropped, so the result cannot contain a path separator.
    EXPECT_EQ(ukr(QStringLiteral("a/b\\c")), QStringLiteral("abc"));
}

TEST(FirmwareCatalogue, ImageValuesMustLieOnTheChartAxis)
{
    FirmwareCatalogueFiles files;
    CatalogueEntry curve;
    curve.name = QStringLiteral("T_A крива");
    curve.kind = CalibrationKind::Table2D;
    curve.address = 100;
    curve.points = 4;
    // Raw values are divided by 10 before the comparison: 20 gives 2.0 and lies on the upper
    // bound, 21 gives 2.1 and is a fault. Likewise -10 is accepted and -11 is not.
    curve.divisor = 10;
    curve.yMin = -1;
    curve.yMax = 2;
    curve.lineNumber = 7;
    files.entries = {curve};
    QByteArray window(27008, '\0');
    struct Case {
        qint16 raw; // at point 2
        bool fault;
    };
    for (Case c : {Case{20, false}, Case{21, true}, Case{-10, false}, Case{-11, true}}) {
        // Point 2 lies at 100 + 2 * 2 = 104, low byte first. The cast to quint16 makes the shift
        // work on plain bits: -11 becomes 0xFFF5, stored as F5 FF. The other points stay 0, which
        // is within the axis.
        window[104] = char(quint16(c.raw) & 0xFF);
        window[105] = char(quint16(c.raw) >> 8);
        const QStringList faults = checkCatalogueAgainstImage(files, window);
        EXPECT_EQ(faults.size(), c.fault ? 1 : 0) << c.raw;
        if (c.fault) {
            EXPECT_TRUE(faults.first().startsWith(QStringLiteral("Рядок 7"))) << faults.first().toStdString();
        }
    }
}
