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
    static IniDocument parse(const QByteArray &bytes);
    QByteArray serialize() const;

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
    Encoding m_encoding = Encoding::Utf8;
    QString m_eol;
    bool m_finalEol = true;
};

} // namespace ventrak
