#include "core/logs/LogExport.h"

#include "core/logs/LogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace ventrak {

QStringList exportHeader(const QList<LogRow> &rows, bool multiLine)
{
    QStringList h{u"Мітка"_s};
    for (const LogRow &r : rows)
        h.append(r.name() + (multiLine ? u"\n("_s : u" ("_s) + r.unit() + u")"_s);
    return h;
}

QStringList exportRecord(const LogFile &log, const QList<LogRow> &rows, int record, const FuelSettings &fuel,
                         const QLocale &locale)
{
    QStringList line;
    line.reserve(rows.size() + 1);
    line.append(log.isMarked(record) ? u"Так"_s : QString());
    const bool sw = decode11SwitchOf(log, record);
    for (const LogRow &r : rows)
        line.append(rowValueText(log, r, record, sw, fuel, locale).value_or(QString()));
    return line;
}

namespace {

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

bool writeLogCsv(QIODevice &out, const LogFile &log, const QList<LogRow> &rows, int first, int last,
                 const FuelSettings &fuel, const QLocale &locale)
{
    if (out.write(csvLine(exportHeader(rows, false))) < 0)
        return false;
    for (int r = first; r <= last; ++r)
        if (out.write(csvLine(exportRecord(log, rows, r, fuel, locale))) < 0)
            return false;
    return true;
}

namespace {

// A text the grid shows as a plain decimal number: its value and decimals.
bool numberOf(const QString &text, const QLocale &locale, double &value, int &decimals)
{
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
        if (!c.isDigit() || c.unicode() > 127)
            return false;
        ++digits;
        if (afterPoint)
            ++decimals;
    }
    if (digits == 0)
        return false;
    QString c = text;
    c.replace(sep, u'.');
    bool ok = false;
    value = c.toDouble(&ok);
    return ok;
}

struct Workbook {
    lxw_workbook *wb = nullptr;
    ~Workbook()
    {
        // Closing writes the file; a workbook abandoned half-way is still
        // closed so its temporary files go, and its output is then removed.
        if (wb)
            workbook_close(wb);
    }
};

} // namespace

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
    // Written beside the target under a temporary name, then moved over it.
    QTemporaryFile reserve(QFileInfo(path).absoluteDir().filePath(u".ventrak-XXXXXX.xlsx"_s));
    if (!reserve.open())
        return fail(u"Не вдалося створити файл \"%1\": %2"_s.arg(name, reserve.errorString()));
    const QString tmpPath = reserve.fileName();
    reserve.close();
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    const QByteArray tmpDir = QFile::encodeName(QFileInfo(path).absolutePath());

    lxw_workbook_options opts{};
    opts.constant_memory = 1;
    opts.tmpdir = const_cast<char *>(tmpDir.constData());
    opts.use_zip64 = 1;
    Workbook book;
    book.wb = workbook_new_opt(tmpName.constData(), &opts);
    if (!book.wb)
        return fail(u"Не вдалося створити файл \"%1\"."_s.arg(name));

    lxw_format *header = workbook_add_format(book.wb);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(header);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format *text = workbook_add_format(book.wb);
    format_set_border(text, LXW_BORDER_THIN);
    lxw_format *numbers[7];
    for (int d = 0; d < 7; ++d) {
        numbers[d] = workbook_add_format(book.wb);
        format_set_border(numbers[d], LXW_BORDER_THIN);
        const QByteArray fmt = d == 0 ? QByteArray("0") : QByteArray("0.") + QByteArray(d, '0');
        format_set_num_format(numbers[d], fmt.constData());
    }

    const QStringList head = exportHeader(rows, true);
    std::vector<QByteArray> headUtf8;
    for (const QString &h : head)
        headUtf8.push_back(h.toUtf8());
    const int columns = int(head.size());
    const int perSheet = std::max(1, options.rowsPerSheet);

    lxw_worksheet *ws = nullptr;
    int sheetRow = 0;
    int sheetNo = 0;
    auto newSheet = [&]() -> bool {
        ++sheetNo;
        const QByteArray sheetName = (sheetNo == 1 ? u"Лог"_s : u"Лог %1"_s.arg(sheetNo)).toUtf8();
        ws = workbook_add_worksheet(book.wb, sheetName.constData());
        if (!ws)
            return false;
        worksheet_set_paper(ws, 9); // A4
        worksheet_set_landscape(ws);
        worksheet_set_column(ws, 0, 0, 7, nullptr);
        worksheet_set_column(ws, 1, lxw_col_t(columns - 1), 10, nullptr);
        worksheet_set_row(ws, 0, 30, nullptr);
        worksheet_freeze_panes(ws, 1, 0);
        for (int c = 0; c < columns; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), headUtf8[std::size_t(c)].constData(), header);
        worksheet_autofilter(ws, 0, 0, 0, lxw_col_t(columns - 1));
        sheetRow = 1;
        return true;
    };
    if (!newSheet())
        return fail(u"Не вдалося створити аркуш у файлі \"%1\"."_s.arg(name));

    const qint64 total = std::max<qint64>(0, qint64(last) - first + 1);
    const qint64 stride = std::max<qint64>(1, total / 200);
    bool cancelled = false;
    for (int r = first; r <= last; ++r) {
        if (progress && (qint64(r) - first) % stride == 0 && !progress(qint64(r) - first, total)) {
            cancelled = true;
            break;
        }
        if (sheetRow > perSheet && !newSheet())
            return fail(u"Не вдалося створити аркуш у файлі \"%1\"."_s.arg(name));
        const QStringList cells = exportRecord(log, rows, r, fuel, locale);
        for (int c = 0; c < columns; ++c) {
            const QString &t = cells.at(c);
            double v = 0;
            int decimals = 0;
            if (t.isEmpty()) {
                worksheet_write_blank(ws, lxw_row_t(sheetRow), lxw_col_t(c), text);
            } else if (c > 0 && numberOf(t, locale, v, decimals)) {
                worksheet_write_number(ws, lxw_row_t(sheetRow), lxw_col_t(c), v, numbers[std::min(decimals, 6)]);
            } else {
                const QByteArray u = t.toUtf8();
                worksheet_write_string(ws, lxw_row_t(sheetRow), lxw_col_t(c), u.constData(), text);
            }
        }
        ++sheetRow;
    }
    const lxw_error rc = workbook_close(book.wb);
    book.wb = nullptr;
    if (cancelled || rc != LXW_NO_ERROR) {
        QFile::remove(tmpPath);
        if (cancelled)
            return fail(u"Експорт скасовано."_s);
        return fail(u"Не вдалося записати файл \"%1\": %2"_s.arg(name, QString::fromUtf8(lxw_strerror(rc))));
    }
    if (std::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmpPath);
        return fail(u"Не вдалося записати файл \"%1\"."_s.arg(name));
    }
    if (progress)
        progress(total, total);
    return true;
}

} // namespace ventrak
