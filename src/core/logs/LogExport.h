#pragma once

#include "core/files/FolderSpace.h"
#include "core/logs/LogFields.h"
#include "core/logs/LogRows.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QIODevice;

namespace ventrak {

class LogFile;

// Header of an exported table: "Мітка", then each grid row's name and, in
// brackets, its unit (on a second line when multiLine).
QStringList exportHeader(const QList<LogRow> &rows, bool multiLine);

// One exported record: "Так" when marked (else empty), then the text the
// grid shows in each row (empty for separators and rows without a value).
QStringList exportRecord(const LogCursor &log, const QList<LogRow> &rows, int record, const FuelSettings &fuel,
                         const QLocale &locale = QLocale());

// Progress of a long export: records done out of total; false cancels.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// ";"-separated UTF-8 text: a header line of parameter names, then one line
// per record first..last (inclusive). False and `error` when the output
// cannot be written or the log loses records under the export (it stops
// there).
bool writeLogCsv(QIODevice &out, const LogFile &log, const QList<LogRow> &rows, int first, int last,
                 const FuelSettings &fuel, const QLocale &locale = QLocale(), QString *error = nullptr);

// The cells of the workbook export, record by record: column 0 "Так" for a
// marked record, then each grid row's text as the grid shows it; a text
// that is a plain decimal number is a number with as many decimals as the
// text shows, any other text a text, an empty one a blank. How each column
// is read is worked out once; numbers are taken from the raw values without
// a text in between wherever that gives the same number. The log and rows
// must outlive the object.
class WorkbookCells {
public:
    struct Cell {
        enum class Type { Blank, Number, Text } type = Type::Blank;
        double number = 0;
        int decimals = 0;
        QByteArray text; // UTF-8, for Type::Text
    };

    WorkbookCells(const LogFile &log, const QList<LogRow> &rows, const FuelSettings &fuel, const QLocale &locale);
    ~WorkbookCells();
    WorkbookCells(const WorkbookCells &) = delete;
    WorkbookCells &operator=(const WorkbookCells &) = delete;

    int columnCount() const;
    // The cells of one record into `cells` (resized to columnCount()).
    void read(int record, std::vector<Cell> &cells) const;
    // Whether a read found the log shorter than it was (the cells of such
    // records hold zeros).
    bool lostBytes() const { return m_cursor.lostBytes(); }

private:
    struct Column;
    const QList<LogRow> &m_rows;
    FuelSettings m_fuel;
    QLocale m_locale;
    LogCursor m_cursor;
    std::vector<Column> m_columns;
    FieldReader m_fuelSpeed, m_fuelInjection, m_fuelVehicleSpeed;
};

struct XlsxOptions {
    // Data rows per sheet: a sheet holds 1,048,576 rows, the first is the header.
    int rowsPerSheet = 1048575;
    // Where the workbook library keeps its temporary files when that folder
    // has room for them (the user's temporary folder when empty); else beside
    // the target, when that has room for them too.
    QString temporaryFolder;
    // The room of a folder; the real file system's when empty.
    FolderSpaceLookup folderSpace;
};

// A real .xlsx workbook (written in libxlsxwriter's constant-memory mode):
// header row with "Мітка" and the parameters, bold and centred with an
// AutoFilter, one row per record first..last, thin borders, A4 landscape;
// records past a sheet's last row continue on the next sheet. Numbers are
// written as numbers with the decimals the grid shows, other texts as texts.
// The file appears whole or not at all; false and `error` on failure, when
// cancelled, or when the log loses records under the export. An export the
// disks have no room for (planWorkbookSpace) is refused before it starts.
bool writeLogXlsx(const QString &path, const LogFile &log, const QList<LogRow> &rows, int first, int last,
                  const FuelSettings &fuel, const QLocale &locale, QString *error = nullptr,
                  const ExportProgress &progress = {}, const XlsxOptions &options = {});

} // namespace ventrak
