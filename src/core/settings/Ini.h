#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace ventrak {

class IniDocument;

// Access to one INI file (Ventrak.ini). There is no cached copy: every read
// opens and parses the whole file, every write reads it, changes the lines
// it must and replaces the file through a temporary file, so a crash never
// leaves half a file and other programs' edits are never overwritten with
// stale values. Unknown sections, keys and comments are kept.
//
// Names compare without regard to case. Integers are decimal text (anything
// else reads as the default); booleans are written "1"/"0" and read false
// for 0, true for any other integer; strings are stored as they are.
class Ini {
public:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    explicit Ini(QString path);

    const QString &path() const { return m_path; }

    QString readString(QStringView section, QStringView key, const QString &def) const;
    int readInt(QStringView section, QStringView key, int def) const;
    bool readBool(QStringView section, QStringView key, bool def) const;
    // False when the file, section or key is missing.
    bool contains(QStringView section, QStringView key) const;

    bool writeString(QStringView section, QStringView key, const QString &value);
    bool writeInt(QStringView section, QStringView key, int value);
    bool writeBool(QStringView section, QStringView key, bool value);
    // All entries reach the file in one replace: all of them or none.
    bool write(const QList<Entry> &entries);

    // Why the last write failed, in Ukrainian, for the window to show.
    const QString &lastError() const { return m_lastError; }

    // A file larger than this is not a settings file: it reads as missing and
    // is never overwritten.
    static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

    // Decimal integer text, surrounding blanks allowed; false otherwise.
    static bool parseInt(QStringView text, int &out);

private:
    enum class Load { Missing, Ok, Unreadable };
    Load load(IniDocument &doc) const;

    QString m_path;
    QString m_lastError;
};

} // namespace ventrak
