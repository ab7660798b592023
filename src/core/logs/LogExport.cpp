/*
 * Turns a range of log records into ";"-separated text or an .xlsx workbook, in both cases with a
 * header row, a mark column and one column per grid row. The CSV path asks for the grid's text of
 * each value and writes it out line by line. The workbook path classifies its columns once, takes
 * numbers straight from raw values where it can, and falls back to the grid's text elsewhere; both
 * ways must give the same cell. The workbook library is loaded on first use, and the finished file
 * replaces the target only after the library has closed it without error. Both writers check for
 * lost bytes after reading a record and before writing it.
 */
#include "core/logs/LogExport.h"

#include "core/files/AtomicFile.h"

#include "core/logs/LogFile.h"
#include "core/logs/WorkbookSpace.h"
#include "core/tables/FuelConsumption.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <xlsxwriter.h>

#include <dlfcn.h>

#include <charconv>
#include <cstdio>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace ventrak {

// The header has rows.size() + 1 entries, the same count and order as exportRecord() and
// WorkbookCells::read() produce, so a column added to one must be added to all three. Separator
// rows keep their column too.
QStringList exportHeader(const QList<LogRow> &rows, bool multiLine)
{
    QStringList h{u"Мітка"_s};
    for (const LogRow &r : rows)
        h.append(r.name() + (multiLine ? u"\n("_s : u" ("_s) + r.unit() + u")"_s);
    return h;
}

QStringList exportRecord(const LogCursor &log, const QList<LogRow> &rows, int record, const FuelSettings &fuel,
                         const QLocale &locale)
{
    QStringList line;
    line.reserve(rows.size() + 1);
    line.append(log.isMarked(record) ? u"Так"_s : QString());
    // The switch belongs to the record, not to a row, so it is worked out once here and handed to
    // each row's decoding.
    const bool sw = decode11SwitchOf(log, record);
    for (const LogRow &r : rows)
        line.append(rowValueText(log, r, record, sw, fuel, locale).value_or(QString()));
    return line;
}

namespace {

// Quotes a field only when it holds the separator, a quote or a line break, and doubles the quotes
// inside. For example a;"b" becomes "a;""b""", while 12,5 stays bare because the comma is not the
// separator.
QString csvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u"\""_s + quoted + u"\""_s;
}

QByteArray csvLine(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u';';
        line += csvField(fields.at(i));
    }
    line += u'\n';
    return line.toUtf8();
}

} // namespace

// Lines go straight to `out`, so after a failure it still holds the header and records written
// before it; discarding them is up to the caller. When first is greater than last only the header
// is written.
bool writeLogCsv(QIODevice &out, const LogFile &log, const QList<LogRow> &rows, int first, int last,
                 const FuelSettings &fuel, const QLocale &locale, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString cannotWrite = u"Не вдалося записати таблицю: %1"_s;
    if (out.write(csvLine(exportHeader(rows, false))) < 0)
        return fail(cannotWrite.arg(out.errorString()));
    // One cursor serves the whole range, and lostBytes() below must be asked of this same cursor,
    // since it reports on the reads made through it.
    const LogCursor cursor(log, LogCursor::kBulkBlock);
    for (int r = first; r <= last; ++r) {
        const QByteArray line = csvLine(exportRecord(cursor, rows, r, fuel, locale));
        // A record read short is not written: the table ends with the last
        // record the file still held.
        if (cursor.lostBytes())
            return fail(log.changeText() + u" Експорт зупинено на записі %1."_s.arg(r));
        if (out.write(line) < 0)
            return fail(cannotWrite.arg(out.errorString()));
    }
    return true;
}

namespace {

// A text the grid shows as a plain decimal number: its value and decimals.
bool numberOf(const QString &text, const QLocale &locale, double &value, int &decimals)
{
    // The limit of 24 characters is also the one in fixedNumber(); the two must stay equal, or the
    // same value could be a number one way and a text the other.
    if (text.isEmpty() || text.size() > 24)
        return false;
    const QChar sep = locale.decimalPoint().at(0);
    int digits = 0;
    decimals = 0;
    bool afterPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'-' && i == 0)
            continue;
        if (c == sep && !afterPoint) {
            afterPoint = true;
            continue;
        }
        // isDigit() also accepts digits of other scripts, so the code range is tested as well. A
        // second separator, a group separator, a space or an exponent ends here too and leaves the
        // cell a text.
        if (!c.isDigit() || c.unicode() > 127)
            return false;
        ++digits;
        if (afterPoint)
            ++decimals;
    }
    // A lone "-" or a lone separator has passed the loop but is not a number.
    if (digits == 0)
        return false;
    QString c = text;
    c.replace(sep, u'.');
    bool ok = false;
    value = c.toDouble(&ok);
    return ok;
}

using Cell = WorkbookCells::Cell;

// The text of printf("%.Nf") as formatFixed writes it, taken as a number the
// way numberOf takes it; false when numberOf would not take it as one (the
// cell then goes the general way).
bool fixedNumber(long double x, int decimals, Cell &cell)
{
    char buf[64];
    // snprintf returns the full length even when the buffer is too small, so the test against 24
    // also keeps a cut-off text from being parsed. Infinity and NaN print as letters and are
    // turned down in the loop.
    const int n = std::snprintf(buf, sizeof buf, "%.*Lf", decimals, x);
    if (n <= 0 || n > 24)
        return false;
    int digits = 0, after = 0;
    bool point = false;
    for (int i = 0; i < n; ++i) {
        const char c = buf[i];
        if (c == '-' && i == 0)
            continue;
        // formatFixed puts the locale's separator in place of the first '.' or ','.
        if ((c == '.' || c == ',') && !point) {
            point = true;
            // The C locale may print a comma, but from_chars accepts only a point.
            buf[i] = '.';
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        ++digits;
        if (point)
            ++after;
    }
    if (digits == 0)
        return false;
    // The value is read back from the printed digits instead of being taken from x, so the cell
    // holds the rounded number the grid shows: 1.23456 with 3 decimals prints "1.235" and is
    // stored as 1.235 with 3 decimals.
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + n, v);
    if (ec != std::errc() || end != buf + n)
        return false;
    cell.type = Cell::Type::Number;
    cell.number = v;
    cell.decimals = after;
    return true;
}

// Only the type changes: the cells are reused from record to record, so number, decimals and text
// may still hold older values and must be read only as the type allows.
void setBlank(Cell &cell)
{
    cell.type = Cell::Type::Blank;
}

void setNumber(Cell &cell, double v, int decimals)
{
    cell.type = Cell::Type::Number;
    cell.number = v;
    cell.decimals = decimals;
}

void setText(Cell &cell, const QByteArray &text)
{
    cell.type = Cell::Type::Text;
    cell.text = text;
}

const QByteArray &yesText()
{
    static const QByteArray yes = QByteArrayLiteral("\xd0\xa2\xd0\xb0\xd0\xba"); // "Так"
    return yes;
}

// The cell of a decoded field, as decodeLogText and numberOf make it; false
// when the general way has to decide.
bool fieldCell(const FieldReader &reader, int record, bool sw, Cell &cell)
{
    // The codes that need only simple arithmetic are finished inside the switch; those that break
    // out of it are decoded below and printed. On false the caller builds the cell from the grid's
    // text.
    const FieldSpec &f = reader.field();
    const int raw = reader.raw(record);
    switch (f.code) {
    case -1:
        setText(cell, QByteArrayLiteral("-----"));
        return true;
    case 13:
        setBlank(cell);
        return true;
    case 0:
        setNumber(cell, double(raw), 0);
        return true;
    case 5:
        // Widened before the subtraction so that the lowest raw values cannot overflow int. A raw
        // 130 gives 90.
        setNumber(cell, double(qint64(raw) - 40), 0);
        return true;
    case 1:
    case 2:
    case 3:
    case 4: {
        // raw / 10^d printed with d decimals is raw with a point put in: the
        // number is that decimal, the nearest double to raw / 10^d.
        static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
        // The code is both the index into kScale and the number of decimals: raw 1234 with code 2
        // gives 12.34 shown with 2 decimals.
        setNumber(cell, double(raw) / kScale[f.code], f.code);
        return true;
    }
    case 8:
        // Below 44 the value is a fixed zero with 2 decimals; from 44 on it is decoded below and
        // shown with 3, so the two ranges differ in format.
        if (raw < 44) {
            setNumber(cell, 0, 2); // "0,00"
            return true;
        }
        break;
    case 10:
        // The bit's range is tested before the shift, so a position outside 0..15 gives a blank.
        // With raw 5 (binary 101), bit 2 gives "Так" and bit 1 a blank.
        if (f.bit >= 0 && f.bit <= 15 && ((raw >> f.bit) & 1) != 0)
            setText(cell, yesText());
        else
            setBlank(cell);
        return true;
    case 11:
        // With the record's switch on, code 11 is a linear formula with 1 decimal and has no lower
        // cut-off; with it off, raw values below 44 are a whole 0 and the rest are decoded below.
        if (sw)
            return fixedNumber(raw * kSiemensSlope + 77, 1, cell);
        if (raw < 44) {
            setNumber(cell, 0, 0); // "0"
            return true;
        }
        break;
    // Listed by name so that they do not fall into the default, which blanks unknown codes. The
    // default also keeps the index into kDecimals below within 0..12; a new code needs a case here
    // and an entry there.
    case 6:
    case 7:
    case 9:
    case 12:
        break;
    default:
        setBlank(cell);
        return true;
    }
    // The other fixed-point codes: the number as printed.
    static constexpr int kDecimals[] = {0, 1, 2, 3, 4, 0, 6, 3, 3, 1, 0, 0, 6};
    long double x = 0;
    // A raw value that the decoder gives no number for becomes an empty cell, not a zero.
    if (!decodeRawNumber(raw, f.code, f.bit, sw, x)) {
        setBlank(cell);
        return true;
    }
    return fixedNumber(x, kDecimals[f.code], cell);
}

// libxlsxwriter, with the libcrypto and minizip it brings, is loaded at the
// first workbook and not with the program: a start that exports nothing does
// not map and relocate them (they were most of what the window program's
// libraries added to its start over a bare Qt window's).
struct Xlsx {
    // Each pointer takes its type from the library's own header, so calls through it are checked
    // like direct ones. decltype does not use the function itself, so the program needs no link to
    // the library.
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_align) format_set_align = nullptr;
    decltype(&::format_set_text_wrap) format_set_text_wrap = nullptr;
    decltype(&::format_set_border) format_set_border = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_set_paper) worksheet_set_paper = nullptr;
    decltype(&::worksheet_set_landscape) worksheet_set_landscape = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_set_row) worksheet_set_row = nullptr;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_blank) worksheet_write_blank = nullptr;
    decltype(&::worksheet_autofilter) worksheet_autofilter = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
};

struct LoadedXlsx {
    Xlsx api;
    QString error; // empty once every function was found
};

// Opens the library and looks up each function of Xlsx by name. RTLD_NOW resolves the library's
// own symbols at once, so an incomplete installation shows up here and not in the middle of an
// export; RTLD_LOCAL keeps its symbols from serving libraries loaded later.
LoadedXlsx loadXlsx()
{
    LoadedXlsx out;
    const char *const soname = VENTRAK_XLSXWRITER_SONAME;
    // Kept for the rest of the run: nothing of it is ever unloaded.
    void *lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    const auto missing = [&](const char *why) {
        out.error = u"Не вдалося завантажити бібліотеку %1 (%2): без неї файл .xlsx не записати."_s.arg(
            QString::fromLatin1(soname), QString::fromLocal8Bit(why ? why : "?"));
        return out;
    };
    if (!lib)
        return missing(dlerror());
    const char *absent = nullptr;
    // Casts the symbol to the type of the field it fills. After a miss the lookups go on, but only
    // the first absent name is kept for the message. A field added to Xlsx needs its own get()
    // call below, or it stays null.
    const auto get = [&](auto &fn, const char *name) {
        void *symbol = dlsym(lib, name);
        if (!symbol && !absent)
            absent = name;
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(symbol);
    };
    Xlsx &x = out.api;
    get(x.workbook_new_opt, "workbook_new_opt");
    get(x.workbook_add_format, "workbook_add_format");
    get(x.workbook_add_worksheet, "workbook_add_worksheet");
    get(x.workbook_close, "workbook_close");
    get(x.format_set_bold, "format_set_bold");
    get(x.format_set_align, "format_set_align");
    get(x.format_set_text_wrap, "format_set_text_wrap");
    get(x.format_set_border, "format_set_border");
    get(x.format_set_num_format, "format_set_num_format");
    get(x.worksheet_set_paper, "worksheet_set_paper");
    get(x.worksheet_set_landscape, "worksheet_set_landscape");
    get(x.worksheet_set_column, "worksheet_set_column");
    get(x.worksheet_set_row, "worksheet_set_row");
    get(x.worksheet_freeze_panes, "worksheet_freeze_panes");
    get(x.worksheet_write_string, "worksheet_write_string");
    get(x.worksheet_write_number, "worksheet_write_number");
    get(x.worksheet_write_blank, "worksheet_write_blank");
    get(x.worksheet_autofilter, "worksheet_autofilter");
    get(x.lxw_strerror, "lxw_strerror");
    if (absent)
        return missing(absent);
    return out;
}

// The library's functions, or null with the reason in *error.
const Xlsx *xlsxLibrary(QString *error)
{
    // Initialised once, even when several threads arrive together. A failed load is kept as well:
    // later exports in the same run get the same reason without another attempt.
    static const LoadedXlsx loaded = loadXlsx();
    // `error` is written without a null test, so callers must pass a real string.
    if (!loaded.error.isEmpty()) {
        *error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

// Closes the workbook on the early returns of writeLogXlsx(). The normal path closes it itself to
// get the result code and then sets wb to null, which keeps the destructor from closing it a
// second time.
struct Workbook {
    const Xlsx &x;
    lxw_workbook *wb = nullptr;
    ~Workbook()
    {
        // Closing writes the file; a workbook abandoned half-way is still
        // closed so its temporary files go, and its output is then removed.
        if (wb)
            x.workbook_close(wb);
    }
};

} // namespace

// How one grid row is turned into cells. The reader is used only for Kind::Field; a column that
// matches no case in the constructor stays Blank.
struct WorkbookCells::Column {
    enum class Kind { Blank, Field, FuelPerHour, FuelPer100Km, General } kind = Kind::Blank;
    FieldReader reader;
};

WorkbookCells::WorkbookCells(const LogFile &log, const QList<LogRow> &rows, const FuelSettings &fuel,
                             const QLocale &locale)
    : m_rows(rows), m_fuel(fuel), m_locale(locale), m_cursor(log, LogCursor::kBulkBlock)
{
    // The shortcuts need a one-character decimal separator, as every real
    // locale has; otherwise every cell goes the general way.
    const QString point = locale.decimalPoint();
    const bool fast = point.size() == 1 && !point.at(0).isDigit() && point.at(0) != u'-';
    m_columns.reserve(std::size_t(rows.size()));
    for (const LogRow &row : rows) {
        Column col;
        // Positions from 1 up to kFuelPerHourPosition are fields read from the record. The two
        // fuel positions are computed values and need an open log of a kind with an engine;
        // otherwise their columns stay blank.
        const int p = row.field.position;
        if (row.isSeparator()) {
            col.kind = Column::Kind::Blank;
        } else if (p > 0 && p < kFuelPerHourPosition) {
            col.kind = fast ? Column::Kind::Field : Column::Kind::General;
            col.reader = FieldReader(m_cursor, row.field);
        } else if ((p == kFuelPerHourPosition || p == kFuelPer100KmPosition) && log.isOpen() &&
                   log.kind().hasEngine()) {
            col.kind = !fast                       ? Column::Kind::General
                       : p == kFuelPerHourPosition ? Column::Kind::FuelPerHour
                                                   : Column::Kind::FuelPer100Km;
        }
        m_columns.push_back(col);
    }
    // The fuel readers are set only for an open log. That is enough, because without one no column
    // gets a fuel kind and read() does not touch them.
    if (log.isOpen()) {
        const FuelFields f = fuelFieldsOf(log.kind());
        m_fuelSpeed = FieldReader(m_cursor, f.speed);
        m_fuelInjection = FieldReader(m_cursor, f.injection);
        m_fuelVehicleSpeed = FieldReader(m_cursor, f.vehicleSpeed);
    }
}

// Defined here because Column is complete only in this file, and destroying the vector of columns
// needs its full type.
WorkbookCells::~WorkbookCells() = default;

int WorkbookCells::columnCount() const
{
    return int(m_columns.size()) + 1;
}

// Fills the cells column by column: the shortcut for the column's kind is tried first, and
// whatever it declines is built from the grid's text. Cell 0 is the mark, so column c of m_columns
// lands in cell c + 1.
void WorkbookCells::read(int record, std::vector<Cell> &cells) const
{
    cells.resize(m_columns.size() + 1);
    if (m_cursor.isMarked(record))
        setText(cells[0], yesText());
    else
        setBlank(cells[0]);
    const bool sw = decode11SwitchOf(m_cursor, record);
    // The two fuel columns share three readings, taken at most once per record and only when the
    // log's rows include such a column.
    bool haveFuel = false;
    int n = 0, t = 0, s = 0;
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const Column &col = m_columns[c];
        Cell &cell = cells[c + 1];
        bool done = false;
        switch (col.kind) {
        case Column::Kind::Blank:
            setBlank(cell);
            done = true;
            break;
        case Column::Kind::Field:
            done = fieldCell(col.reader, record, sw, cell);
            break;
        case Column::Kind::FuelPerHour:
        case Column::Kind::FuelPer100Km:
            if (!haveFuel) {
                // The injection time is cut to whole milliseconds, as the grid does.
                n = int(m_fuelSpeed.value(record, false));
                t = int(m_fuelInjection.value(record, false));
                s = int(m_fuelVehicleSpeed.value(record, false));
                haveFuel = true;
            }
            // The two functions take the injector flow and the injection type in opposite order. A
            // result that does not print as a plain number, such as a division by zero giving
            // infinity, leaves `done` false and goes the general way.
            done = fixedNumber(col.kind == Column::Kind::FuelPerHour
                                   ? fuelLitresPerHour(n, m_fuel.injectionType, m_fuel.injectorFlow, t)
                                   : fuelLitresPer100Km(n, s, m_fuel.injectorFlow, m_fuel.injectionType, t),
                               3, cell);
            break;
        case Column::Kind::General:
            break;
        }
        if (done)
            continue;
        // The general way: the grid's text, a number when it reads as one.
        const QString text =
            rowValueText(m_cursor, m_rows.at(qsizetype(c)), record, sw, m_fuel, m_locale).value_or(QString());
        double v = 0;
        int decimals = 0;
        // Tested before numberOf(), which also refuses an empty text; without this the cell would
        // become an empty Text instead of a Blank.
        if (text.isEmpty())
            setBlank(cell);
        else if (numberOf(text, m_locale, v, decimals))
            setNumber(cell, v, decimals);
        else
            setText(cell, text.toUtf8());
    }
}

bool writeLogXlsx(const QString &path, const LogFile &log, const QList<LogRow> &rows, int first, int last,
                  const FuelSettings &fuel, const QLocale &locale, QString *error, const ExportProgress &progress,
                  const XlsxOptions &options)
{
    const QString name = QFileInfo(path).fileName();
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // xlsxLibrary() needs a string to write to, while this function's own `error` may be null.
    QString unloaded;
    const Xlsx *lib = xlsxLibrary(&unloaded);
    if (!lib)
        return fail(unloaded);
    const Xlsx &x = *lib;
    // The workbook library writes a file by name: it writes the temporary
    // file, which replaces the target only when the workbook is whole. The
    // log is the input and is never the output.
    AtomicFile out(path, {log.path()});
    if (!out.open())
        return fail(out.errorString());
    const QByteArray tmpName = QFile::encodeName(out.temporaryPath());
    // Counted in 64 bits and with both ends included: 0..99 gives 100, and a range with first
    // after last gives 0, which produces a workbook with only the header.
    const qint64 total = std::max<qint64>(0, qint64(last) - first + 1);
    // The library's temporary files grow to several times the workbook: a
    // full disk would end a long export near its end, so it is refused
    // before it starts, and the files go where there is room.
    const WorkbookSpacePlan space = planWorkbookSpace(
        workbookSpaceNeeded(total, int(rows.size()) + 1), QFileInfo(out.targetPath()).absolutePath(),
        options.temporaryFolder.isEmpty() ? QDir::tempPath() : options.temporaryFolder, options.folderSpace, locale);
    if (!space.refusal.isEmpty()) {
        out.discard();
        return fail(space.refusal);
    }
    // opts.tmpdir takes a bare pointer, so the bytes need a named owner. It is declared before
    // `book` and therefore outlives the closing of the workbook.
    const QByteArray tmpDir = QFile::encodeName(space.temporaryFolder);

    lxw_workbook_options opts{};
    // In this mode the library keeps only the current row in memory and cannot go back to an
    // earlier one, so rows must be written from top to bottom, as the loop below does.
    opts.constant_memory = 1;
    opts.tmpdir = const_cast<char *>(tmpDir.constData());
    // Lets the workbook grow past the 4 GB limits of the plain zip format.
    opts.use_zip64 = 1;
    // Declared after the guard: an abandoned workbook is closed (its own
    // temporary files go) before its output is removed.
    Workbook book{x};
    book.wb = x.workbook_new_opt(tmpName.constData(), &opts);
    if (!book.wb)
        return fail(u"Не вдалося створити файл \"%1\"."_s.arg(name));

    lxw_format *header = x.workbook_add_format(book.wb);
    x.format_set_bold(header);
    x.format_set_align(header, LXW_ALIGN_CENTER);
    x.format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    x.format_set_text_wrap(header);
    x.format_set_border(header, LXW_BORDER_THIN);
    lxw_format *text = x.workbook_add_format(book.wb);
    x.format_set_border(text, LXW_BORDER_THIN);
    // One format for each number of decimals from 0 to 6, the greatest in kDecimals: index 3 gets
    // "0.000". The formats belong to the workbook and are gone once it is closed.
    lxw_format *numbers[7];
    for (int d = 0; d < 7; ++d) {
        numbers[d] = x.workbook_add_format(book.wb);
        x.format_set_border(numbers[d], LXW_BORDER_THIN);
        const QByteArray fmt = d == 0 ? QByteArray("0") : QByteArray("0.") + QByteArray(d, '0');
        x.format_set_num_format(numbers[d], fmt.constData());
    }

    const QStringList head = exportHeader(rows, true);
    // Converted once, since each new sheet repeats the header.
    std::vector<QByteArray> headUtf8;
    for (const QString &h : head)
        headUtf8.push_back(h.toUtf8());
    const int columns = int(head.size());
    // At least 1: with 0, the test in the record loop would open a new sheet before each record
    // and leave the first one empty.
    const int perSheet = std::max(1, options.rowsPerSheet);

    lxw_worksheet *ws = nullptr;
    int sheetRow = 0;
    int sheetNo = 0;
    // Adds a sheet with its page setup and header, makes it the current `ws` and sets sheetRow to
    // the first data row. The names must differ within a workbook, so the second sheet is "Лог 2".
    auto newSheet = [&]() -> bool {
        ++sheetNo;
        const QByteArray sheetName = (sheetNo == 1 ? u"Лог"_s : u"Лог %1"_s.arg(sheetNo)).toUtf8();
        ws = x.workbook_add_worksheet(book.wb, sheetName.constData());
        if (!ws)
            return false;
        x.worksheet_set_paper(ws, 9); // A4
        x.worksheet_set_landscape(ws);
        x.worksheet_set_column(ws, 0, 0, 7, nullptr);
        x.worksheet_set_column(ws, 1, lxw_col_t(columns - 1), 10, nullptr);
        x.worksheet_set_row(ws, 0, 30, nullptr);
        x.worksheet_freeze_panes(ws, 1, 0);
        for (int c = 0; c < columns; ++c)
            x.worksheet_write_string(ws, 0, lxw_col_t(c), headUtf8[std::size_t(c)].constData(), header);
        x.worksheet_autofilter(ws, 0, 0, 0, lxw_col_t(columns - 1));
        sheetRow = 1;
        return true;
    };
    if (!newSheet())
        return fail(u"Не вдалося створити аркуш у файлі \"%1\"."_s.arg(name));

    const WorkbookCells sheetCells(log, rows, fuel, locale);
    std::vector<WorkbookCells::Cell> cells;

    // Keeps progress to about 200 calls: 1,000,000 records give one call per 5000, while fewer
    // than 400 give one per record.
    const qint64 stride = std::max<qint64>(1, total / 200);
    bool cancelled = false;
    for (int r = first; r <= last; ++r) {
        // Asked before the record is read, so the count passed is of records already written,
        // starting with 0.
        if (progress && (qint64(r) - first) % stride == 0 && !progress(qint64(r) - first, total)) {
            cancelled = true;
            break;
        }
        // Tested before writing, so a range that exactly fills a sheet leaves no empty one after
        // it. With 2 rows per sheet, records take rows 1 and 2, and the third finds sheetRow at 3
        // and starts a new sheet.
        if (sheetRow > perSheet && !newSheet())
            return fail(u"Не вдалося створити аркуш у файлі \"%1\"."_s.arg(name));
        sheetCells.read(r, cells);
        if (sheetCells.lostBytes())
            return fail(log.changeText() + u" Експорт зупинено, файл \"%1\" не записано."_s.arg(name));
        for (int c = 0; c < columns; ++c) {
            const WorkbookCells::Cell &cell = cells[std::size_t(c)];
            const lxw_row_t row = lxw_row_t(sheetRow);
            const lxw_col_t column = lxw_col_t(c);
            switch (cell.type) {
            case WorkbookCells::Cell::Type::Blank:
                // Written for the sake of its format: without this call an empty cell would have
                // no border.
                x.worksheet_write_blank(ws, row, column, text);
                break;
            case WorkbookCells::Cell::Type::Number:
                // A number with more than 6 decimals keeps its value and is only shown with 6; the
                // limit keeps the index inside the array.
                x.worksheet_write_number(ws, row, column, cell.number, numbers[std::min(cell.decimals, 6)]);
                break;
            case WorkbookCells::Cell::Type::Text:
                x.worksheet_write_string(ws, row, column, cell.text.constData(), text);
                break;
            }
        }
        ++sheetRow;
    }
    // Closing assembles the file and frees the workbook whatever the result, so it also runs after
    // a cancel, and the pointer is cleared before any return.
    const lxw_error rc = x.workbook_close(book.wb);
    book.wb = nullptr;
    // A cancelled export is discarded even when the close succeeded, and is reported as cancelled
    // even when the close failed.
    if (cancelled || rc != LXW_NO_ERROR) {
        out.discard();
        if (cancelled)
            return fail(u"Експорт скасовано."_s);
        return fail(u"Не вдалося записати файл \"%1\": %2"_s.arg(name, QString::fromUtf8(x.lxw_strerror(rc))));
    }
    // The target is replaced only here, after the library has finished with the temporary file.
    if (!out.commit())
        return fail(out.errorString());
    // The loop reports only counts below the total, so the end is told separately. The answer is
    // ignored because the file is already in place and can no longer be cancelled.
    if (progress)
        progress(total, total);
    return true;
}

} // namespace ventrak
