/*
 * Checks description tables line by line and loads them with the undecodable lines left out. Both
 * paths meet in checkTableLines, which picks a line checker by table kind and gathers faults;
 * loadTable then skips the lines whose faults are marked rowUnusable and parses the rest. Faults
 * that leave a row decodable, such as a position outside the answer, are reported but do not
 * remove it. Line numbers are 1-based positions in the file throughout, and row indexes are
 * derived from them through the first row line of the kind.
 */
#include "core/tables/TableCheck.h"

#include "core/tables/DecodeCodes.h"
#include "core/tables/NumberFormat.h"
#include "core/tables/DescriptionTables.h"
#include "core/text/TextCodec.h"
#include "core/logs/LogFields.h"
#include "core/logs/LogKinds.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

using Kind = TableFileSpec::Kind;

// Lives for one line of the file: it refers to the caller's spec and fault list, so it must not
// outlast either of them.
struct LineChecker {
    const TableFileSpec &spec;
    int line;
    QList<TableFault> &faults;

    void fault(const QString &field, const QString &reason, bool unusable = false)
    {
        faults.append(TableFault{spec.file, line, field, reason, unusable});
    }

    // A decimal integer, or a fault naming the field. `needed`: the row
    // cannot be decoded without it (a heading row needs no count or code).
    std::optional<int> number(const QString &text, const QString &field, bool needed = true)
    {
        // An empty field gets its own message. A field of blanks is not empty here and falls
        // through to the message for text that is not an integer.
        if (text.isEmpty()) {
            fault(field, u"порожнє поле, потрібне ціле число"_s, needed);
            return std::nullopt;
        }
        const auto v = fieldToInt(text);
        if (!v)
            fault(field, u"\"%1\" не є цілим числом"_s.arg(text), needed);
        return v;
    }

    // For fields a row can do without: blank is accepted, and a bad text is reported without
    // making the row unusable.
    void optionalNumber(const QString &text, const QString &field)
    {
        if (!text.isEmpty() && !fieldToInt(text))
            fault(field, u"\"%1\" не є цілим числом"_s.arg(text));
    }

    // Takes the fields that parsed; nullopt means absent or already reported, and its check is
    // skipped. A count, code or bit that does not exist makes the row unusable, while a position
    // out of range is only reported.
    void checkValue(std::optional<int> start, std::optional<int> count, std::optional<int> code,
                    std::optional<int> bit, bool codeUsed)
    {
        if (!start || *start <= 0)
            return;
        // A wrong count must not distort the range check as well, so the value is then taken as
        // one byte long.
        bool countOk = true;
        if (count && *count != 1 && *count != 2) {
            fault(u"кількість байтів"_s, u"%1: має бути 1 або 2"_s.arg(*count), true);
            countOk = false;
        }
        if (codeUsed && code && (*code < 0 || *code > kMaxDecodeCode))
            fault(u"код"_s, u"%1: коди декодування 0..13"_s.arg(*code), true);
        if (bit && (*bit < 0 || *bit > 7))
            fault(u"біт"_s, u"%1: біт має бути 0..7"_s.arg(*bit), true);
        // The last byte is what has to fit: with positions 13..128, start 128 and count 2 give
        // last = 129 and a fault, while count 1 gives 128 and passes.
        const int last = *start + ((count && countOk) ? *count : 1) - 1;
        if (*start < spec.firstPosition || last > spec.lastPosition)
            fault(u"позиція"_s, u"%1: поза відповіддю (%2..%3)"_s.arg(*start).arg(spec.firstPosition).arg(spec.lastPosition));
    }
};

void checkLiveLine(LineChecker &c, const QString &text)
{
    const GridRow row = parseLiveLine(text);
    const auto start = c.number(row[LiveCol::Start], u"позиція"_s);
    // Headings (0 or less), fuel rows and, in engine tables, 222 and above
    // show no decoded value.
    const bool valueRow = start && *start > 0 && c.spec.kind != Kind::Fuel && !(c.spec.engine && *start >= 222);
    // These fields are read even on rows that show no value, so a bad text is still reported
    // there, but it does not cost the heading or fuel row its place in the grid.
    const auto count = c.number(row[LiveCol::Count], u"кількість байтів"_s, valueRow);
    const auto code = c.number(row[LiveCol::Code], u"код"_s, valueRow);
    // The bit cell matters only for decode code 10; for other codes a bad text is reported and the
    // row stays.
    const auto bit = c.number(row[LiveCol::Bit], u"біт"_s, valueRow && code && *code == 10);
    c.optionalNumber(row[LiveCol::Background], u"тло"_s);
    c.optionalNumber(row[LiveCol::TextColor], u"колір тексту"_s);
    // Fuel rows are finished here: their positions 222 and 333 are markers, not places in the
    // answer, so the range check must not see them.
    if (c.spec.kind == Kind::Fuel) {
        if (start && *start > 0 && *start != 222 && *start != 333)
            c.fault(u"позиція"_s, u"%1: рядки витрати палива мають позицію 222 або 333"_s.arg(*start));
        return;
    }
    // The same markers in an engine table would fail the range check, as 222 lies above its last
    // position.
    if (c.spec.engine && start && (*start == 222 || *start == 333))
        return;
    c.checkValue(start, count, code, (code && *code == 10) ? bit : std::nullopt, true);
}

// Window and flags tables share one line layout, but the CountOrBit cell is a byte count in the
// first and a bit number in the second.
void checkWindowLine(LineChecker &c, const QString &text, bool flags)
{
    const GridRow row = parseWindowLine(text);
    const auto start = c.number(row[WindowCol::Start], u"позиція"_s);
    const bool valueRow = start && *start > 0;
    if (flags) {
        const auto bit = c.number(row[WindowCol::CountOrBit], u"біт"_s, valueRow);
        c.optionalNumber(row[WindowCol::Code], u"код"_s);
        // A flag takes up one byte, hence the fixed count of 1; its code cell is not used for
        // decoding and is not checked against the code range.
        c.checkValue(start, 1, std::nullopt, bit, false);
    } else {
        const auto count = c.number(row[WindowCol::CountOrBit], u"кількість байтів"_s, valueRow);
        const auto code = c.number(row[WindowCol::Code], u"код"_s, valueRow);
        c.checkValue(start, count, code, std::nullopt, true);
    }
}

void checkErrorLine(LineChecker &c, const QString &text)
{
    const GridRow row = parseCurrentErrorLine(text);
    const auto position = c.number(row[ErrorCol::Position], u"позиція"_s);
    const auto bit = c.number(row[ErrorCol::Bit], u"біт"_s, position && *position > 0);
    if (row[ErrorCol::Name].isEmpty())
        c.fault(u"назва"_s, u"порожня назва помилки"_s);
    // An error is one bit of one byte, so the count is 1 and there is no decode code to check.
    c.checkValue(position, 1, std::nullopt, bit, false);
}

void checkCatalogueLine(LineChecker &c, const QString &text)
{
    // Only lines that look like a code are checked: the rest is free text.
    if (!text.startsWith(u'P'))
        return;
    const QString code = text.left(5);
    // A line shorter than five characters fails on its size, which also keeps at(i) within the
    // text. "P01A5" passes; "P01a5" fails at its lower-case letter.
    bool hex = code.size() == 5;
    for (qsizetype i = 1; hex && i < 5; ++i) {
        const QChar ch = code.at(i);
        hex = (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F');
    }
    if (!hex)
        c.fault(u"код"_s, u"\"%1\": код має вигляд P і чотири шістнадцяткові цифри у верхньому регістрі"_s.arg(code));
}

} // namespace

// The numbers are the first and last allowed position. Fuel and catalogue entries carry 0, 0
// because their line checks do not use the range. The final flag marks engine tables, which get
// the 222 / 333 rows and the row limit.
QList<TableFileSpec> shippedTableSpecs()
{
    return {
        {u"Table103.cfg"_s, Kind::Live, 13, 128, true},  {u"Table103S.cfg"_s, Kind::Live, 13, 52, true},
        {u"Table76S.cfg"_s, Kind::Live, 13, 62, true},   {u"Table103F.cfg"_s, Kind::Fuel, 0, 0, true},
        {u"TableGBO.cfg"_s, Kind::Live, 5, 44},       {u"TableGBOs.cfg"_s, Kind::Live, 5, 33},
        {u"Acp76.cfg"_s, Kind::Window, 12, 33},       {u"Acp103.cfg"_s, Kind::Window, 12, 33},
        {u"Acp113.cfg"_s, Kind::Window, 12, 33},      {u"Service076.cfg"_s, Kind::Window, 12, 26},
        {u"Service103.cfg"_s, Kind::Window, 12, 33},  {u"Flags103.cfg"_s, Kind::Flags, 13, 128},
        {u"ErrorListP.cfg"_s, Kind::CurrentErrors, 12, 19}, {u"ErrorList.cfg"_s, Kind::Catalogue, 0, 0},
    };
}

QList<TableFault> checkTableFile(const QString &configDir, const TableFileSpec &spec)
{
    QList<TableFault> faults;
    const QString path = findFileCaseInsensitive(configDir, spec.file);
    if (!QFileInfo(path).isFile()) {
        faults.append(TableFault{spec.file, 0, QString(), u"файл відсутній"_s});
        return faults;
    }
    QStringList lines;
    if (!readTextLines(path, lines)) {
        faults.append(TableFault{spec.file, 0, QString(), u"файл не читається"_s});
        return faults;
    }
    return checkTableLines(spec, lines);
}

QList<TableFault> checkTableLines(const TableFileSpec &spec, const QStringList &lines)
{
    QList<TableFault> faults;
    // Index of the first row in `lines`: 1 for kinds with a heading line, 0 for the others. A live
    // table holding just its heading has size 1 and is reported as having no rows.
    const qsizetype first = firstRowLine(spec.kind) - 1;
    if (spec.kind != Kind::Catalogue && lines.size() <= first)
        faults.append(TableFault{spec.file, 0, QString(), u"таблиця не містить жодного рядка"_s});
    for (qsizetype i = first; i < lines.size(); ++i) {
        LineChecker c{spec, int(i + 1), faults};
        const QString &text = lines.at(i);
        switch (spec.kind) {
        case Kind::Live:
        case Kind::Fuel:
            checkLiveLine(c, text);
            break;
        case Kind::Window:
            checkWindowLine(c, text, false);
            break;
        case Kind::Flags:
            checkWindowLine(c, text, true);
            break;
        case Kind::CurrentErrors:
            checkErrorLine(c, text);
            break;
        case Kind::Catalogue:
            checkCatalogueLine(c, text);
            break;
        }
    }
    if (spec.engine && spec.kind != Kind::Catalogue && lines.size() - first > kEngineTableMaxRows)
        faults.append(TableFault{spec.file, kEngineTableMaxRows + int(first) + 1, QString(),
                                 u"рядки після 255-го не використовуються"_s});
    return faults;
}

int firstRowLine(TableFileSpec::Kind kind)
{
    return (kind == Kind::Live || kind == Kind::Fuel) ? 2 : 1;
}

TableLoad loadTable(const QString &path, TableFileSpec::Kind kind, int maxRows)
{
    TableLoad load;
    QStringList lines;
    // A failed read is recorded in `complete` and does not stop the load: whatever lines were
    // delivered are still checked and parsed.
    load.complete = readTextLines(path, lines);
    const QString name = QFileInfo(path).fileName();
    // A shipped table is checked by its own entry; any other file by the
    // rules of the kind its user reads it as, with no position range.
    TableFileSpec spec{name, kind, 0, std::numeric_limits<int>::max()};
    // The catalogue entry is passed over because its kind yields no rows below; a file of that
    // name is then read as the kind the caller asked for.
    if (const auto shipped = shippedTableSpec(name); shipped && shipped->kind != Kind::Catalogue)
        spec = *shipped;
    const int firstLine = firstRowLine(spec.kind);
    QList<bool> unusable(lines.size(), false);
    for (const TableFault &f : checkTableLines(spec, lines)) {
        if (f.rowUnusable && f.line >= 1 && f.line <= lines.size())
            unusable[f.line - 1] = true;
    }
    // The line limit counts the lines of the file, as the row numbers of
    // the engine tables do; an unusable line takes its place in it.
    qsizetype end = lines.size();
    // With a heading and maxRows 255, end is at most 256, so indexes 1 to 255 are used. An
    // unusable line among them is not made up for by a later one.
    if (maxRows > 0)
        end = std::min<qsizetype>(end, firstLine - 1 + maxRows);
    for (qsizetype i = firstLine - 1; i < end; ++i) {
        if (unusable.at(i))
            continue;
        switch (spec.kind) {
        case Kind::Live:
        case Kind::Fuel:
            load.rows.append(parseLiveLine(lines.at(i)));
            break;
        case Kind::Window:
        case Kind::Flags:
            load.rows.append(parseWindowLine(lines.at(i)));
            break;
        case Kind::CurrentErrors:
            load.rows.append(parseCurrentErrorLine(lines.at(i)));
            break;
        case Kind::Catalogue:
            break;
        }
    }
    return load;
}

QList<TableFault> checkFuelFields(const QString &configDir)
{
    QList<TableFault> faults;
    // The log explorer's fuel rows read these fields of a record; the table
    // of the same answer must describe each of them alike, or the fuel
    // figures of a log would mix in a neighbouring byte.
    const struct {
        const char16_t *file;
        const char16_t *extension;
    } tables[] = {{u"Table103.cfg", u".LOG1"}, {u"Table103S.cfg", u".LOG5"}, {u"Table76S.cfg", u".LOG4"}};
    for (const auto &t : tables) {
        const QString file = QString::fromUtf16(t.file);
        const QString path = findFileCaseInsensitive(configDir, file);
        if (!QFileInfo(path).isFile())
            continue; // reported by the file's own check
        const TableLoad load = loadLiveTable(path);
        // Each extension listed above must be known to logKindForExtension, because its result is
        // dereferenced here.
        const FuelFields fuel = fuelFieldsOf(*logKindForExtension(QString::fromUtf16(t.extension)));
        const struct {
            FieldSpec field;
            QString what;
        } fields[] = {{fuel.speed, u"обертів двигуна"_s},
                      {fuel.injection, u"тривалості впорскування"_s},
                      {fuel.vehicleSpeed, u"швидкості автомобіля"_s}};
        for (const auto &f : fields) {
            bool described = false;
            QString other;
            for (const GridRow &row : load.rows) {
                // A start cell that is not a number gives nullopt, which differs from any
                // position, so the row is passed over.
                if (fieldToInt(row.value(LiveCol::Start)) != f.field.position)
                    continue;
                const auto count = fieldToInt(row.value(LiveCol::Count));
                // A count that is no count at all is reported by the line's own check.
                if (count == f.field.count || (count != 1 && count != 2)) {
                    described = true;
                    break;
                }
                other = row.value(LiveCol::Name);
            }
            // A field no row describes is not checked: only a row that reads
            // the same bytes another way is a disagreement.
            if (!described && !other.isEmpty())
                faults.append(TableFault{file, 0, u"витрата палива"_s,
                                         u"поле %1 читається як %2 байт на позиції %3, а рядок %4 описує там іншу "
                                         "кількість байтів"_s.arg(f.what).arg(f.field.count).arg(f.field.position).arg(other)});
        }
    }
    return faults;
}

QList<TableFault> checkTables(const QString &configDir)
{
    QList<TableFault> faults;
    // Faults come out in the order of the shipped list, with the fuel comparison, which spans
    // several files, at the end.
    for (const TableFileSpec &spec : shippedTableSpecs())
        faults += checkTableFile(configDir, spec);
    faults += checkFuelFields(configDir);
    return faults;
}

QString formatFault(const TableFault &fault)
{
    QString text = fault.file;
    if (fault.line > 0)
        text += u":"_s + QString::number(fault.line);
    text += u": "_s;
    if (!fault.field.isEmpty())
        text += fault.field + u": "_s;
    return text + fault.reason;
}

} // namespace ventrak

namespace ventrak {

std::optional<TableFileSpec> shippedTableSpec(const QString &fileName)
{
    for (const TableFileSpec &spec : shippedTableSpecs()) {
        if (spec.file.compare(fileName, Qt::CaseInsensitive) == 0)
            return spec;
    }
    return std::nullopt;
}

// Works only on rows that still match the file line for line. Rows from loadTable have already
// lost their unusable lines, so their indexes could point at the wrong lines here.
QList<QStringList> usableRows(const QList<QStringList> &rows, const TableFileSpec &spec,
                              const QList<TableFault> &faults)
{
    const int firstLine = (spec.kind == Kind::Live || spec.kind == Kind::Fuel) ? 2 : 1;
    QList<bool> drop(rows.size(), false);
    bool any = false;
    for (const TableFault &f : faults) {
        const qsizetype row = f.line - firstLine;
        if (f.rowUnusable && row >= 0 && row < rows.size()) {
            drop[row] = true;
            any = true;
        }
    }
    if (!any)
        return rows;
    QList<QStringList> kept;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!drop.at(i))
            kept.append(rows.at(i));
    }
    return kept;
}

// Reads the file again to find its faults, so the rows must come from the same content as is on
// disk now.
QList<QStringList> usableRows(const QList<QStringList> &rows, const QString &path)
{
    const QFileInfo info(path);
    const auto spec = shippedTableSpec(info.fileName());
    if (!spec || rows.isEmpty())
        return rows;
    return usableRows(rows, *spec, checkTableFile(info.absolutePath(), *spec));
}

} // namespace ventrak
