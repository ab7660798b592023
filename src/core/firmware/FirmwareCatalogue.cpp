/*
 * Reads, writes and checks the fixed-column calibration catalogue, and answers lookups about its
 * groups, isoline lists and help pages. One set of column constants serves both parseCatalogueLine
 * and formatCatalogueLine, so the two stay in step when a column moves. Parsing refuses what can
 * be judged from a single line; checkCatalogue then tests the parsed entries against the isoline
 * counts, the work buffer and the end of the window. The group functions all index one table,
 * whose positions are the tree node numbers.
 */
#include "core/firmware/FirmwareCatalogue.h"

#include "core/firmware/FirmwareImage.h"

#include <array>

namespace ventrak {

namespace {

// 1-based inclusive columns of a catalogue line.
struct Field {
    int first;
    int last;
};
// Columns 3 to 5 and 400 to 406 belong to no field: the parser ignores them and the formatter
// leaves them blank. The last column used, 408, is also the line length in formatCatalogueLine.
constexpr Field kGroup{1, 2}, kName{6, 105}, kKind{106, 106}, kAddress{107, 116}, kSize{117, 119},
    kDecimals{120, 120}, kBit{121, 130}, kUnits{131, 150}, kPoints{151, 152}, kXStart{153, 162},
    kXStep{163, 172}, kYMin{173, 182}, kYMax{183, 192}, kXCaption{193, 292}, kYCaption{293, 392},
    kDivisor{393, 397}, kSupported{398, 398}, kOnline{399, 399}, kIsolineList{407, 408};

QString cut(const QString &line, Field f)
{
    // Turns 1-based inclusive columns into a start and a length: the address, 107 to 116, is
    // mid(106, 10). Past the end of a short line mid() gives an empty text, which number() then
    // reads as 0, so shortened lines are still accepted.
    return line.mid(f.first - 1, f.last - f.first + 1).trimmed();
}

// Decimal, or hexadecimal after "$". An empty field reads 0.
bool number(const QString &text, int &value)
{
    // Blank means 0, but a lone "$" is refused, as no digits are left after it.
    if (text.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    qlonglong v = 0;
    if (text.startsWith(u'$'))
        v = text.mid(1).toLongLong(&ok, 16);
    else
        v = text.toLongLong(&ok, 10);
    // Parsed in 64 bits so that the range can be tested before narrowing to int. The lowest int,
    // -2147483648, is refused as well; `value` stays unchanged on failure.
    if (!ok || v < -2147483647LL || v > 2147483647LL)
        return false;
    value = int(v);
    return true;
}

// `tree` is the short caption of a node, `full` the path with its parent's name, and `parent` an
// index into the same table, -1 for the root.
struct GroupRow {
    const char16_t *tree;
    const char16_t *full;
    int parent;
};
// The order is the numbering: a catalogue line's group number is an index here, so rows can't be
// reordered or inserted without changing what existing files mean. The size must stay kGroupCount
// + 1, the extra row being the root. Tree captions are not unique (6 and 18 are the same, as are 7
// and 19), so nodes have to be told apart by index. Each parent stands before its children.
constexpr std::array<GroupRow, 26> kGroups{{
    {u"Всі калібрування", u"", -1},
    {u"Маска помилок", u"Маска помилок", 0},
    {u"Опції", u"Опції", 0},
    {u"Комплектація", u"Комплектація", 0},
    {u"Пуск двигуна", u"Пуск двигуна", 0},
    {u"Робочий хід", u"Робочий режим", 0},
    {u"Запалювання", u"Робочий режим->Запалювання", 5},
    {u"Паливоподача", u"Робочий режим->Паливоподача", 5},
    {u"Холостий хід", u"Холостий хід", 0},
    {u"Прогрів двигуна", u"Прогрів двигуна", 0},
    {u"Виконуючі механізми", u"Виконуючі механізми", 0},
    {u"Форсунки", u"Виконуючі механізми->Форсунки", 10},
    {u"Адсорбер", u"Виконуючі механізми->Адсорбер", 10},
    {u"Вентилятор ОР", u"Виконуючі механізми->Вентилятор ОР", 10},
    {u"Інші механізми", u"Виконуючі механізми->Інші механізми", 10},
    {u"Тарування", u"Тарування", 0},
    {u"Нейтралізатор", u"Нейтралізатор", 0},
    {u"Несправності", u"Несправності", 0},
    {u"Запалювання", u"Запалювання", 0},
    {u"Паливоподача", u"Паливоподача", 0},
    {u"Прискорювальний насос", u"Прискорювальний насос", 0},
    {u"Лямбда-зонд та регулювання", u"Лямбда-зонд та регулювання", 0},
    {u"Привідкривач", u"Привідкривач", 0},
    {u"Детонація", u"Детонація", 0},
    {u"Інше", u"Інше", 0},
    {u"Не визначені калібрування", u"Не визначені калібрування", 0},
}};

} // namespace

// Fills a local entry and copies it out at the end, so `entry` is unchanged when the line is
// refused. On success it is replaced whole, which resets lineNumber to 0 until parseCatalogue sets
// it.
bool parseCatalogueLine(const QString &line, CatalogueEntry &entry, QString *error)
{
    CatalogueEntry e;
    struct NumberField {
        Field field;
        int *target;
        const char16_t *title;
    };
    // These three don't go straight into the entry: `kind` needs a range check before it becomes
    // an enum, and the two flags become bools.
    int kind = 0, supported = 0, online = 0;
    const NumberField numbers[] = {
        {kGroup, &e.group, u"група"},         {kKind, &kind, u"вид"},
        {kAddress, &e.address, u"адреса"},    {kSize, &e.size, u"розмір"},
        {kDecimals, &e.decimals, u"знаки"},   {kBit, &e.bit, u"біт"},
        {kPoints, &e.points, u"точки"},       {kXStart, &e.xStart, u"початок осі"},
        {kXStep, &e.xStep, u"крок осі"},      {kYMin, &e.yMin, u"мінімум"},
        {kYMax, &e.yMax, u"максимум"},        {kDivisor, &e.divisor, u"дільник"},
        {kSupported, &supported, u"підтримка"}, {kOnline, &online, u"OnLine"},
        {kIsolineList, &e.isolineList, u"список ізоліній"},
    };
    for (const NumberField &n : numbers) {
        const QString text = cut(line, n.field);
        if (!number(text, *n.target)) {
            if (error)
                *error = QStringLiteral("поле «%1» не є числом: «%2»").arg(QString::fromUtf16(n.title), text);
            return false;
        }
    }
    e.name = cut(line, kName);
    e.units = cut(line, kUnits);
    e.xCaption = cut(line, kXCaption);
    e.yCaption = cut(line, kYCaption);
    // Exactly 1 switches a flag on; a blank or any other number reads as off.
    e.supported = supported == 1;
    e.online = online == 1;
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (e.name.isEmpty())
        return refuse(QStringLiteral("немає назви калібрування"));
    // Must stand before the cast below, which would accept a number that names no kind.
    if (kind < 0 || kind > 3)
        return refuse(QStringLiteral("невідомий вид калібрування %1").arg(kind));
    e.kind = CalibrationKind(kind);
    // Tests the first byte alone. Where the calibration ends depends on its isoline list, which a
    // single line doesn't know, so checkCatalogue tests the end.
    if (e.address < 0 || e.address >= kFirmwareWindowSize)
        return refuse(QStringLiteral("адреса %1 поза вікном калібрувань").arg(e.address));
    // The bit number matters for options alone, so other kinds may carry any number in that
    // column.
    if (e.kind == CalibrationKind::Option && (e.bit < 0 || e.bit > 7))
        return refuse(QStringLiteral("номер біта %1 поза межами 0..7").arg(e.bit));
    if ((e.kind == CalibrationKind::Table2D || e.kind == CalibrationKind::Table3D)) {
        if (e.points < 1)
            return refuse(QStringLiteral("таблиця без точок"));
        // A blank divisor column has overwritten the struct's default of 1 with 0 by now, so a
        // table must state its divisor. Other kinds may keep the 0.
        if (e.divisor == 0)
            return refuse(QStringLiteral("дільник таблиці дорівнює 0"));
    }
    if (e.kind == CalibrationKind::Table3D && (e.isolineList < 0 || e.isolineList > 7))
        return refuse(QStringLiteral("номер списку ізоліній %1 поза межами 0..7").arg(e.isolineList));
    entry = e;
    return true;
}

QString formatCatalogueLine(const CatalogueEntry &e)
{
    // Starts as 408 blanks, so each field can be put in place in any order.
    QString line(408, u' ');
    auto put = [&line](Field f, const QString &text) {
        const int width = f.last - f.first + 1;
        // Cuts and pads to exactly the field's width, because a replacement of another length
        // would shift all the columns after it. Numbers are left-aligned too; cut() trims the
        // padding on reading.
        line.replace(f.first - 1, width, text.left(width).leftJustified(width, u' '));
    };
    auto num = [&put](Field f, int v) { put(f, QString::number(v)); };
    num(kGroup, e.group);
    put(kName, e.name);
    num(kKind, int(e.kind));
    num(kAddress, e.address);
    num(kSize, e.size);
    num(kDecimals, e.decimals);
    num(kBit, e.bit);
    put(kUnits, e.units);
    num(kPoints, e.points);
    num(kXStart, e.xStart);
    num(kXStep, e.xStep);
    num(kYMin, e.yMin);
    num(kYMax, e.yMax);
    put(kXCaption, e.xCaption);
    put(kYCaption, e.yCaption);
    num(kDivisor, e.divisor);
    num(kSupported, e.supported ? 1 : 0);
    num(kOnline, e.online ? 1 : 0);
    num(kIsolineList, e.isolineList);
    return line;
}

// Goes on after a refused line, so one pass collects all the messages.
CatalogueParse parseCatalogue(const QStringList &lines)
{
    CatalogueParse out;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        CatalogueEntry e;
        QString why;
        if (parseCatalogueLine(lines[i], e, &why)) {
            // Counts blank and refused lines too, so the number matches the line in an editor and
            // not the entry's position in the list.
            e.lineNumber = i + 1;
            out.entries.append(e);
        } else {
            out.errors.append(QStringLiteral("Каталог калібрувань, рядок %1: %2.").arg(i + 1).arg(why));
        }
    }
    return out;
}

IsolineList parseIsolineList(const QStringList &lines)
{
    IsolineList list;
    if (lines.isEmpty())
        return list;
    list.caption = lines.first().trimmed();
    // Blank lines in between stay as empty labels, since a label's position is its isoline number.
    // The lines "caption", "A", "", "B", "" give three labels: "A", "" and "B".
    for (int i = 1; i < lines.size(); ++i) {
        // A trailing empty line is the end of the file, not an isoline.
        if (i == lines.size() - 1 && lines[i].trimmed().isEmpty())
            break;
        list.labels.append(lines[i].trimmed());
    }
    return list;
}

// Numbers outside the known lists get 16 as well, so callers need no range check.
int isolineCountForCompare(int listNumber)
{
    switch (listNumber) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 32;
    default:
        return 16;
    }
}

// `isolines` counts for 3D tables alone; 16 isolines of 16 points make 512 bytes.
int calibrationByteCount(const CatalogueEntry &entry, int isolines)
{
    switch (entry.kind) {
    case CalibrationKind::Option:
        return 1;
    case CalibrationKind::Constant:
        // A negative size counts as 0, so it can't pull the computed end of the calibration below
        // its address.
        return entry.size > 0 ? entry.size : 0;
    case CalibrationKind::Table2D:
        return entry.points * 2;
    case CalibrationKind::Table3D:
        return isolines * entry.points * 2;
    }
    return 0;
}

// An entry can yield several messages, as the tests are independent; the exception is a 3D table
// without its list, where the size can't be worked out and the remaining tests are skipped.
QStringList checkCatalogue(const QList<CatalogueEntry> &entries, const QList<int> &isolineCounts)
{
    QStringList faults;
    for (const CatalogueEntry &e : entries) {
        const QString where = QStringLiteral("Рядок %1 (%2): ").arg(e.lineNumber).arg(e.name);
        int isolines = 0;
        if (e.kind == CalibrationKind::Table3D) {
            const int n = e.isolineList;
            // A list number outside `isolineCounts` is treated like a missing file, both as -1. A
            // count of 0 is different: the list exists but has no labels.
            isolines = (n >= 0 && n < isolineCounts.size()) ? isolineCounts[n] : -1;
            if (isolines < 0) {
                faults.append(where + QStringLiteral("немає списку ізоліній List%1.cfg").arg(n));
                continue;
            }
            // The comparison takes its count from the list number and not from the file, so a list
            // of another length would make the two disagree about the table's extent.
            if (isolines != isolineCountForCompare(n))
                faults.append(where + QStringLiteral("у списку List%1.cfg %2 ізоліній, а порівняння бере %3")
                                          .arg(n).arg(isolines).arg(isolineCountForCompare(n)));
            if (isolines * e.points * 2 > kTableWorkBufferSize)
                faults.append(where + QStringLiteral("3D таблиця більша за робочий буфер (%1 байт)")
                                          .arg(kTableWorkBufferSize));
        }
        if (e.kind == CalibrationKind::Constant && e.supported && e.size != 1 && e.size != 2)
            faults.append(where + QStringLiteral("розмір константи %1, а редагуються лише 1 і 2").arg(e.size));
        if (e.kind == CalibrationKind::Constant && e.decimals > 6)
            faults.append(where + QStringLiteral("знаків після коми більше 6"));
        int bytes = calibrationByteCount(e, isolines);
        // Takes the larger of both extents, so that the comparison stays inside the window too.
        // List 1 with 16 labels and 16 points occupies 512 bytes by its file but 1024 by the
        // comparison's 32 isolines, and 1024 is tested.
        if (e.kind == CalibrationKind::Table3D)
            bytes = qMax(bytes, isolineCountForCompare(e.isolineList) * e.points * 2);
        // Ending exactly at the window size is allowed: the sum is the address after the last
        // byte.
        if (qint64(e.address) + bytes > kFirmwareWindowSize)
            faults.append(where + QStringLiteral("виходить за межі вікна калібрувань (%1 + %2 > %3)")
                                      .arg(e.address).arg(bytes).arg(kFirmwareWindowSize));
        // The parser lets any group number through, so this is where a blank one, read as 0, is
        // reported; 0 is the root and not a group of its own.
        if (e.group < 1 || e.group > kGroupCount)
            faults.append(where + QStringLiteral("невідома група %1").arg(e.group));
    }
    return faults;
}

// Refuses 0, unlike groupTreeCaption, because the root has no group name.
QString NameParam(int group)
{
    if (group < 1 || group > kGroupCount)
        return {};
    return QString::fromUtf16(kGroups[size_t(group)].full);
}

QString groupTreeCaption(int index)
{
    if (index < 0 || index > kGroupCount)
        return {};
    return QString::fromUtf16(kGroups[size_t(index)].tree);
}

// -1 stands for the root's missing parent and for an unknown index alike.
int groupTreeParent(int index)
{
    if (index < 0 || index > kGroupCount)
        return -1;
    return kGroups[size_t(index)].parent;
}

// Both path separators go, so a name used as a file name can't point into a folder: "A/B" becomes
// "AB".
QString ukr(const QString &text)
{
    QString out = text;
    out.remove(u'/');
    out.remove(u'\\');
    return out;
}

// The first letters choose the folder and the first word the page: "C_X text" gives
// "const/C_X.html". The match is case-sensitive, and the prefixes exclude one another, so the
// order of the tests doesn't matter.
QString helpPageFor(const QString &calibrationName)
{
    const int blank = calibrationName.indexOf(u' ');
    const QString id = (blank < 0 ? QString() : calibrationName.left(blank)).trimmed();
    if (calibrationName.startsWith(u'C'))
        return QStringLiteral("const/") + id + QStringLiteral(".html");
    if (calibrationName.startsWith(QStringLiteral("Option")))
        return QStringLiteral("other/") + id + QStringLiteral(".html");
    if (calibrationName.startsWith(u'T') || calibrationName.startsWith(u'S'))
        return QStringLiteral("table/") + id + QStringLiteral(".html");
    return {};
}

} // namespace ventrak
