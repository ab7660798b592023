#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace ventrak {

// The text of one INI file held as its lines, so that a change touches only
// the line it must: comments, unknown sections, key spelling, line endings
// and the file's encoding survive a write. Pure: no file access.
class IniDocument {
public:
    enum class Encoding { Utf8, Utf8Bom, Cp1251 };

    IniDocument() = default;
    // Never fails: whatever the bytes, the lines that read as sections and
    // keys give their values. problem() says when the bytes are not a
    // settings file this class can write back unchanged.
    static IniDocument parse(const QByteArray &bytes);
    QByteArray serialize() const;

    // Empty when every line is a section, a key, a comment or blank, in
    // UTF-8 or Windows-1251, with LF or CR LF line ends. Otherwise why not,
    // in Ukrainian, naming the first line at fault: a CR alone, a byte with
    // no character in the code page, a control character, a line that is
    // none of the above (a header without its "]").
    const QString &problem() const { return m_problem; }

    // A document of the lines of this one that parsed, in its encoding and
    // line ends: what a new file over an unparsable one starts from.
    IniDocument salvaged() const;

    // Section and key names compare without regard to case; the first
    // section and key of a name win, as the Windows profile functions do.
    std::optional<QString> value(QStringView section, QStringView key) const;
    void setValue(QStringView section, QStringView key, const QString &value);

    Encoding encoding() const { return m_encoding; }
    const QStringList &lines() const { return m_lines; }

private:
    struct Located {
        qsizetype sectionLine = -1; // header line of the first section of that name
        qsizetype keyLine = -1;     // line holding the key, -1 when absent
    };
    Located locate(QStringView section, QStringView key) const;
    void ensureEncodable(QStringView text);

    QStringList m_lines;
    QList<bool> m_lineParsed; // per line, while problem() is not empty
    QString m_problem;
    Encoding m_encoding = Encoding::Utf8;
    QString m_eol;
    bool m_finalEol = true;
};

} // namespace ventrak
