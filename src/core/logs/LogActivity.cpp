/*
 * Takes a snapshot of which logs are on and words it for the main window. logActivity copies the
 * switches and paths out of DiagnosticLogs, and the text functions then work on that copy alone.
 * Both go through entries, so the short line and the details list the same logs in the same order.
 */
#include "core/logs/LogActivity.h"

#include "core/logs/DiagnosticLogs.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace ventrak {

LogActivity logActivity(DiagnosticLogs &l)
{
    LogActivity a;
    a.engine = l.engineLogOn();
    a.combined = l.combinedLogOn();
    a.gas = l.gasLogOn();
    a.engineTech = l.engineTech().isOpen();
    a.gasTech = l.gasTech().isOpen();
    a.engineFile = l.engineLogPath();
    a.gasFile = l.gasLogPath();
    a.logDir = l.logDir();
    return a;
}

namespace {

struct Entry {
    QString shortName;
    QString longName;
    QString file; // empty: waits for its link
};

// An engine, combined or gas log that is on but has no path yet still gets an entry, and its empty
// file is what both texts read as waiting. The technical logs are listed only while open and
// always get a name here, so they never show as waiting.
QList<Entry> entries(const LogActivity &a)
{
    QList<Entry> list;
    // Without a directory the name stays a bare LOG.TXT; a lone slash before it would point to the
    // root.
    const QString dir = a.logDir.isEmpty() ? QString() : a.logDir + u"/"_s;
    if (a.engine)
        list.append({u"лог Мікас"_s, u"Лог діагностики Мікас"_s, a.engineFile});
    if (a.combined)
        list.append({u"лог Мікас+ГБО"_s, u"Лог діагностики Мікас+ГБО"_s, a.engineFile});
    if (a.gas)
        list.append({u"лог ГБО"_s, u"Лог діагностики ГБО"_s, a.gasFile});
    if (a.engineTech)
        list.append({u"тех. лог Мікас"_s, u"Технологічний лог Мікас"_s, dir + u"LOG.TXT"_s});
    if (a.gasTech)
        list.append({u"тех. лог ГБО"_s, u"Технологічний лог ГБО"_s, dir + u"LOG_GAZ.TXT"_s});
    return list;
}

} // namespace

QString logActivityText(const LogActivity &a)
{
    QStringList parts;
    for (const Entry &e : entries(a))
        parts.append(e.file.isEmpty() ? e.shortName + u" (чекає)"_s : e.shortName);
    if (parts.isEmpty())
        return {};
    return u"Запис: "_s + parts.join(u", "_s);
}

QString logActivityDetails(const LogActivity &a)
{
    QStringList lines;
    for (const Entry &e : entries(a)) {
        lines.append(e.file.isEmpty() ? e.longName + u": чекає на з`єднання"_s
                                      : e.longName + u": "_s + QDir::toNativeSeparators(e.file));
    }
    return lines.join(u"\n"_s);
}

} // namespace ventrak
