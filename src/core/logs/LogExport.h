#pragma once

#include "core/logs/LogFields.h"
#include "core/logs/LogRows.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace ventrak {

class LogFile;

// Header of an exported table: "Мітка", then each grid row's name and, in
// brackets, its unit (on a second line when multiLine).
QStringList exportHeader(const QList<LogRow> &rows, bool multiLine);

// One exported record: "Так" when marked (else empty), then the text the
// grid shows in each row (empty for separators and rows without a value).
QStringList exportRecord(const LogFile &log, const QList<LogRow> &rows, int record, const FuelSettings &fuel,
                         const QLocale &locale = QLocale());

// Progress of a long export: records done out of total; false cancels.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// ";"-separated UTF-8 text: a header line of parameter names, then one line
// per record first..last (inclusive).
bool writeLogCsv(QIODevice &out, const LogFile &log, const QList<LogRow> &rows, int first, int last,
                 const FuelSettings &fuel, const QLocale &locale = QLocale());

struct XlsxOptions {
    // Data rows per sheet: a sheet holds 1,048,576 rows, the first is the header.
    int rowsPerSheet = 1048575;
};

// A real .xlsx workbook (written in libxlsxwriter's constant-memory mode):
// header row with "Мітка" and the parameters, bold and centred with an
// AutoFilter, one row per record first..last, thin borders, A4 landscape;
// records past a sheet's last row continue on the next sheet. Numbers are
// written as numbers with the decimals the grid shows, other texts as texts.
// The file appears whole or not at all; false and `error` on failure or when
// cancelled.
bool writeLogXlsx(const QString &path, const LogFile &log, const QList<LogRow> &rows, int first, int last,
                  const FuelSettings &fuel, const QLocale &locale, QString *error = nullptr,
                  const ExportProgress &progress = {}, const XlsxOptions &options = {});

} // namespace ventrak
