/*
 * Writes lines of text to a new time-stamped file, and turns values read from the engine or gas
 * unit into such lines. The backup first claims a free name by creating an empty file, then
 * replaces that file with the full text, and only then copies the lines to the technology log. The
 * first step that fails leaves its reason in the result's error, which ok() and notice() go by, so
 * a caller must check it before clearing anything. The three line builders return a placeholder
 * sentence when they find nothing to list.
 */
#include "core/logs/ClearBackup.h"

#include "core/files/AtomicFile.h"
#include "core/gas/GasSettingsForms.h"
#include "core/logs/TechLog.h"
#include "core/tables/ParamTableModel.h"
#include "core/tables/TextHelpers.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Claims a name no file holds yet: created empty with NewOnly, so two
// backups in one second (or a file someone left there) never share a name.
QString claimFreeName(const QDir &dir, const QString &stem, QString *error)
{
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? stem + u".txt"_s : stem + u"-%1.txt"_s.arg(n);
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.close();
            return path;
        }
        // The open failed although no file has this name, so the cause lies elsewhere, such as a
        // folder without write access, and a higher number would not help.
        if (!f.exists()) {
            *error = u"Не вдалося створити файл %1: %2"_s.arg(QDir::toNativeSeparators(path), f.errorString());
            return {};
        }
    }
    *error = u"У теці %1 немає вільного імені для файлу %2"_s.arg(QDir::toNativeSeparators(dir.path()), stem);
    return {};
}

} // namespace

QString ClearBackup::notice() const
{
    if (!ok())
        return error + u" Нічого не стерто."_s;
    return u"Перед очищенням записано у файл %1"_s.arg(QDir::toNativeSeparators(path));
}

ClearBackup backUpBeforeClearing(const QString &logDir, const QString &prefix, const QString &title,
                                 const QStringList &lines, TechLog *tech, const QDateTime &when)
{
    ClearBackup out;
    QDir dir(logDir);
    if (!dir.exists() && !QDir().mkpath(logDir)) {
        out.error = u"Не вдалося створити теку %1"_s.arg(QDir::toNativeSeparators(logDir));
        return out;
    }
    const QString path = claimFreeName(dir, prefix + u'-' + IND2(when), &out.error);
    if (path.isEmpty())
        return out;

    QByteArray bytes("\xEF\xBB\xBF");
    const QString stamp = when.toString(u"yyyy-MM-dd hh:mm:ss"_s);
    bytes += (title + u" ("_s + stamp + u")\r\n"_s).toUtf8();
    for (const QString &line : lines)
        bytes += (line + u"\r\n"_s).toUtf8();

    // The claimed empty file is replaced whole, or removed again.
    if (!writeFileAtomically(path, bytes, {}, &out.error)) {
        QFile::remove(path);
        return out;
    }
    // Set only now, so a path in the result means the text was written; after a failed write it
    // stays empty although a name had been claimed.
    out.path = path;

    if (tech) {
        tech->writeStamped(u" "_s + title + u": записано у файл "_s + QDir::toNativeSeparators(path));
        for (const QString &line : lines)
            tech->writeStamped(u" "_s + line);
    }
    return out;
}

// Only blank lines at the end go: "A\n\nB\n\n" gives "A", "" and "B". An empty memo splits into
// one empty string, which the loop removes, so the placeholder takes its place.
QStringList storedErrorLines(const QString &memo)
{
    QStringList lines = memo.split(u'\n');
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        lines << u"Помилки ще не прочитано."_s;
    return lines;
}

QStringList gasErrorLines(const GasErrorBits &bits)
{
    QStringList lines;
    const auto &captions = gasErrorCaptions();
    for (int n = 0; n < kGasErrorBits; ++n)
        if (bits[static_cast<size_t>(n)])
            lines << QString::fromUtf16(captions[static_cast<size_t>(n)]);
    if (lines.isEmpty())
        lines << u"Помилок не записано."_s;
    return lines;
}

QStringList adaptationLines(const ParamTableModel &live)
{
    QStringList lines;
    for (int row = 0; row < live.rowCount(); ++row) {
        const QString full = live.cell(row, LiveCol::FullName);
        // The word stem is matched without regard to case, so different endings and a capital
        // first letter are found.
        if (!full.contains(u"адаптац"_s, Qt::CaseInsensitive))
            continue;
        QString line = live.cell(row, LiveCol::Name) + u" = "_s + live.cell(row, LiveCol::Value);
        const QString unit = live.cell(row, LiveCol::Units);
        if (!unit.isEmpty())
            line += u' ' + unit;
        lines << line + u"  ("_s + full + u')';
    }
    if (lines.isEmpty())
        lines << u"Значень адаптації в живих даних немає."_s;
    return lines;
}

} // namespace ventrak
