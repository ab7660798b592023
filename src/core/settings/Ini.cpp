/*
 * Serves single settings straight from disk, with no state kept between calls but the path and the
 * last write error. load() sorts the file into missing, good, unparsable or unreadable, and each
 * caller decides what that outcome means for it. The typed reads all pass through value() and the
 * writes through writeLocked(). These two and check() take the file lock themselves, and it is not
 * recursive, so none of them may be called with it held.
 */
#include "core/settings/Ini.h"

#include "core/files/AtomicFile.h"
#include "core/settings/IniDocument.h"
#include "core/tables/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <utility>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Read-modify-write of one file must not interleave between threads of this
// process; one lock for every Ini is plenty for a file this small.
QMutex &fileLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

Ini::Ini(QString path) : m_path(std::move(path)) {}

// The loop admits only ASCII digits and one leading sign, so "0x10" and "1 2" are refused. A lone
// "-" or an overflowing "99999999999" passes the loop and is refused by toInt(). `out` is
// untouched on failure.
bool Ini::parseInt(QStringView text, int &out)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const bool sign = i == 0 && (c == u'-' || c == u'+');
        if (!sign && (c < u'0' || c > u'9'))
            return false;
    }
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return false;
    out = v;
    return true;
}

// `doc` is filled for Ok and Unparsable only; otherwise it stays as the caller passed it. `reason`
// is set for Unparsable and Unreadable.
Ini::Load Ini::load(IniDocument &doc, QString *reason) const
{
    const QFileInfo info(m_path);
    // exists() follows links, so a dangling symbolic link looks absent. It is not reported as
    // Missing but falls through to the regular-file test and becomes Unreadable.
    if (!info.exists() && !info.isSymLink())
        return Load::Missing;
    const auto unreadable = [&](const QString &why) {
        if (reason)
            *reason = why;
        return Load::Unreadable;
    };
    if (info.isDir())
        return unreadable(u"на його місці тека"_s);
    // Opening a pipe or device could block while the file lock is held.
    if (!info.isFile())
        return unreadable(u"це не звичайний файл"_s);
    if (info.size() > kMaxFileSize)
        return unreadable(u"файл більший за 8 МБ"_s);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(u"файл не читається: %1"_s.arg(file.errorString()));
    // Asks for one byte over the limit, so a file that grew after the size check is still caught
    // below instead of being cut short silently.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return unreadable(u"файл не читається: %1"_s.arg(file.errorString()));
    if (bytes.size() > kMaxFileSize)
        return unreadable(u"файл більший за 8 МБ"_s);
    doc = IniDocument::parse(bytes);
    if (!doc.problem().isEmpty()) {
        if (reason)
            *reason = doc.problem();
        return Load::Unparsable;
    }
    return Load::Ok;
}

Ini::Check Ini::check() const
{
    QMutexLocker locker(&fileLock());
    IniDocument doc;
    Check c;
    switch (load(doc, &c.reason)) {
    case Load::Missing:
        c.state = State::Missing;
        break;
    case Load::Ok:
        c.state = State::Parsed;
        break;
    case Load::Unparsable:
        c.state = State::Unparsable;
        break;
    case Load::Unreadable:
        c.state = State::Unreadable;
        break;
    }
    return c;
}

std::optional<QString> Ini::value(QStringView section, QStringView key) const
{
    QMutexLocker locker(&fileLock());
    IniDocument doc;
    const Load l = load(doc);
    // An unparsable file still yields the keys that can be found in it.
    if (l != Load::Ok && l != Load::Unparsable)
        return std::nullopt;
    return doc.value(section, key);
}

QString Ini::readString(QStringView section, QStringView key, const QString &def) const
{
    return value(section, key).value_or(def);
}

// A missing key, an empty value and text that is not an integer all end in `def`, because
// parseInt() refuses the empty string too.
int Ini::readInt(QStringView section, QStringView key, int def) const
{
    const QString text = readString(section, key, QString());
    int v = def;
    return parseInt(text, v) ? v : def;
}

bool Ini::readBool(QStringView section, QStringView key, bool def) const
{
    return readInt(section, key, def ? 1 : 0) != 0;
}

// A key with an empty value counts as present.
bool Ini::contains(QStringView section, QStringView key) const
{
    return value(section, key).has_value();
}

// Each call rewrites the whole file; several related values belong in one write().
bool Ini::writeString(QStringView section, QStringView key, const QString &value)
{
    return write({Entry{section.toString(), key.toString(), value}});
}

bool Ini::writeInt(QStringView section, QStringView key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool Ini::writeBool(QStringView section, QStringView key, bool value)
{
    return writeString(section, key, value ? u"1"_s : u"0"_s);
}

bool Ini::write(const QList<Entry> &entries)
{
    return writeLocked(entries, false, nullptr);
}

bool Ini::writeReplacingBroken(const QList<Entry> &entries, QString *movedTo)
{
    return writeLocked(entries, true, movedTo);
}

bool Ini::writeLocked(const QList<Entry> &entries, bool replaceBroken, QString *movedTo)
{
    // Held from the load to the replace, so another thread's write cannot land in between and be
    // lost.
    QMutexLocker locker(&fileLock());
    m_lastError.clear();
    if (movedTo)
        movedTo->clear();
    IniDocument doc;
    QString reason;
    const Load l = load(doc, &reason);
    // Missing is not an error here: the document stays blank and the write creates the file.
    if (l == Load::Unparsable || l == Load::Unreadable) {
        if (!replaceBroken) {
            // Writing over a file we could not parse would lose what we did
            // not understand; it stays as it is until the user saves.
            m_lastError = u"Файл налаштувань %1 не розпізнано (%2); його не змінено."_s.arg(
                QDir::toNativeSeparators(m_path), reason);
            return false;
        }
        QString error;
        // The old file is moved before anything is written; if that fails, the save stops here.
        const QString aside = moveFileAside(m_path, &error);
        if (aside.isEmpty()) {
            m_lastError = error;
            return false;
        }
        // Set before the new file is written, so the caller learns where the old one went even if
        // that write fails.
        if (movedTo)
            *movedTo = aside;
        // An unreadable file left nothing in `doc`, so only the unparsable case has lines to carry
        // over.
        doc = l == Load::Unparsable ? doc.salvaged() : IniDocument();
    }
    // Applied in order: if the list names one key twice, the later value stands.
    for (const Entry &e : entries)
        doc.setValue(e.section, e.key, e.value);

    // The first save may come before the folder exists; mkpath() also succeeds when it is already
    // there.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The writer keeps the file's mode and a symbolic link to it, and says
    // why when the disk is full.
    return writeFileAtomically(m_path, doc.serialize(), {}, &m_lastError);
}

} // namespace ventrak
