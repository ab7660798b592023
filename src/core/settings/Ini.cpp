#include "core/settings/Ini.h"

#include "core/settings/IniDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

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

Ini::Load Ini::load(IniDocument &doc) const
{
    QFile file(m_path);
    if (!file.exists())
        return Load::Missing;
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly))
        return Load::Unreadable;
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxFileSize)
        return Load::Unreadable;
    doc = IniDocument::parse(bytes);
    return Load::Ok;
}

QString Ini::readString(QStringView section, QStringView key, const QString &def) const
{
    QMutexLocker locker(&fileLock());
    IniDocument doc;
    if (load(doc) != Load::Ok)
        return def;
    return doc.value(section, key).value_or(def);
}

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

bool Ini::contains(QStringView section, QStringView key) const
{
    QMutexLocker locker(&fileLock());
    IniDocument doc;
    return load(doc) == Load::Ok && doc.value(section, key).has_value();
}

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
    QMutexLocker locker(&fileLock());
    m_lastError.clear();
    IniDocument doc;
    if (load(doc) == Load::Unreadable) {
        // Rewriting a file we could not read would throw its contents away.
        m_lastError = u"Не вдалося прочитати файл налаштувань %1"_s.arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    for (const Entry &e : entries)
        doc.setValue(e.section, e.key, e.value);

    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly)) {
        m_lastError = u"Не вдалося записати файл налаштувань %1"_s.arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    const QByteArray bytes = doc.serialize();
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        out.cancelWriting();
        m_lastError = u"Не вдалося записати файл налаштувань %1"_s.arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    return true;
}

} // namespace ventrak
