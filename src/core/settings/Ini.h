#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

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

    // How the file stands. An unparsable or unreadable file is still read
    // for what can be read, but only writeReplacingBroken() writes over it.
    enum class State { Missing, Parsed, Unparsable, Unreadable };
    struct Check {
        State state = State::Missing;
        QString reason; // Ukrainian, for the last two states
    };
    Check check() const;

    // The value text of a key as the file holds it; nullopt when the file,
    // section or key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;

    QString readString(QStringView section, QStringView key, const QString &def) const;
    int readInt(QStringView section, QStringView key, int def) const;
    bool readBool(QStringView section, QStringView key, bool def) const;
    // False when the file, section or key is missing.
    bool contains(QStringView section, QStringView key) const;

    bool writeString(QStringView section, QStringView key, const QString &value);
    bool writeInt(QStringView section, QStringView key, int value);
    bool writeBool(QStringView section, QStringView key, bool value);
    // All entries reach the file in one replace: all of them or none. An
    // existing file keeps its permissions. A file that did not parse (or
    // could not be read) is never written over: false, with lastError().
    bool write(const QList<Entry> &entries);
    // The user's own "save": a file that did not parse is first moved aside
    // (moveFileAside), and the new one starts from the lines of it that did.
    // `movedTo` receives the new name of the old file, empty when nothing
    // was moved.
    bool writeReplacingBroken(const QList<Entry> &entries, QString *movedTo);

    // Why the last write failed, in Ukrainian, for the window to show.
    const QString &lastError() const { return m_lastError; }

    // A file larger than this is not a settings file: it reads as missing and
    // is never overwritten.
    static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

    // Decimal integer text, surrounding blanks allowed; false otherwise.
    static bool parseInt(QStringView text, int &out);

private:
    enum class Load { Missing, Ok, Unparsable, Unreadable };
    Load load(IniDocument &doc, QString *reason = nullptr) const;
    bool writeLocked(const QList<Entry> &entries, bool replaceBroken, QString *movedTo);

    QString m_path;
    QString m_lastError;
};

} // namespace ventrak
