/*
 * Holds a settings file as a list of text lines, so that an edit touches only the lines it must
 * and comments and unknown keys survive. parse() detects the encoding and line ending, splits the
 * text and notes the first problem; serialize() puts the lines back with the same encoding and
 * ending. Reads and edits both rely on locate(), which scans the lines anew each time, so there is
 * no index to keep in step. Lookup is more lenient than the problem check: a line can be reported
 * as faulty and still be read.
 */
#include "core/settings/IniDocument.h"

#include "core/text/TextCodec.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Text after "]" is ignored, and a header without "]" still opens a section: "[Port" gives "Port".
// lineProblem() reports that second form, but lookup goes on working.
std::optional<QStringView> sectionHeader(QStringView line)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

std::optional<QStringView> keyOfLine(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#') || t.startsWith(u'['))
        return std::nullopt;
    // The first "=" ends the key, so "a=b=c" has the key "a". A line starting with "=" has no key.
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return std::nullopt;
    const QStringView key = t.first(eq).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Why one line is not a line of a settings file; empty when it is.
QString lineProblem(QStringView line, bool cp1251)
{
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        // Tested for Windows-1251 only: there U+FFFD marks a byte that has no character, while a
        // UTF-8 file may really contain U+FFFD.
        if (cp1251 && u == 0xFFFD)
            return u"байт 0x98 не є символом Windows-1251"_s;
        // Tab is the one control character allowed. Line ends do not reach this test, as parse()
        // has already split on them.
        if ((u < 0x20 && u != u'\t') || u == 0x7F)
            return u"керівний символ 0x"_s + QString::number(int(u), 16).rightJustified(2, u'0').toUpper();
    }
    const QStringView t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return {};
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close < 0)
            return u"заголовок розділу без «]»"_s;
        if (t.mid(1, close - 1).trimmed().isEmpty())
            return u"заголовок розділу без назви"_s;
        return {};
    }
    if (keyOfLine(line))
        return {};
    return u"рядок не є ні розділом, ні ключем"_s;
}

QString defaultEol()
{
#ifdef Q_OS_WIN
    return u"\r\n"_s;
#else
    return u"\n"_s;
#endif
}

} // namespace

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument doc;
    QByteArray body = bytes;
    QString text;
    if (body.startsWith("\xEF\xBB\xBF")) {
        body.remove(0, 3);
        doc.m_encoding = Encoding::Utf8Bom;
    }
    // Stateless makes a sequence cut off at the end of the data an error instead of something held
    // back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(body);
    if (utf8.hasError()) {
        doc.m_encoding = Encoding::Cp1251;
        // Decodes `bytes`, not `body`: once the text is not UTF-8, the three leading bytes are no
        // mark but content, and serialize() will not add them again.
        text = decodeCp1251(bytes);
    }

    // A CR without its LF: Windows and Linux tools disagree on where such a
    // line ends, so a write could not keep the file as it is.
    qsizetype loneCr = -1;
    for (qsizetype i = 0; i < text.size() && loneCr < 0; ++i) {
        if (text.at(i) == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n'))
            loneCr = i;
    }
    if (loneCr >= 0)
        doc.m_problem = u"рядок %1: символ CR без LF"_s.arg(QStringView(text).first(loneCr).count(u'\n') + 1);

    // A single CRLF decides for the whole file, so one with mixed endings is written back with
    // CRLF throughout.
    if (text.contains(u"\r\n"_s))
        doc.m_eol = u"\r\n"_s;
    else if (text.contains(u'\n'))
        doc.m_eol = u"\n"_s;
    else
        doc.m_eol = defaultEol();

    if (text.isEmpty())
        return doc;
    text.replace(u"\r\n"_s, u"\n"_s);
    // A lone CR becomes a line break as well, so the text on each side of it is judged, and can be
    // salvaged, as a line of its own.
    text.replace(QChar(u'\r'), QChar(u'\n'));
    doc.m_lines = text.split(QChar(u'\n'));
    // "a=1\n" splits into "a=1" and an empty piece. That piece only stands for the final line end,
    // so it is dropped and remembered as a flag.
    doc.m_finalEol = doc.m_lines.last().isEmpty();
    if (doc.m_finalEol)
        doc.m_lines.removeLast();

    const bool cp1251 = doc.m_encoding == Encoding::Cp1251;
    doc.m_lineParsed.reserve(doc.m_lines.size());
    for (qsizetype i = 0; i < doc.m_lines.size(); ++i) {
        const QString why = lineProblem(doc.m_lines.at(i), cp1251);
        doc.m_lineParsed.append(why.isEmpty());
        if (!why.isEmpty() && doc.m_problem.isEmpty())
            doc.m_problem = u"рядок %1: %2"_s.arg(i + 1).arg(why);
    }
    // An empty flag list means that every line parsed. After a lone CR the list may be kept with
    // all flags true.
    if (doc.m_problem.isEmpty())
        doc.m_lineParsed.clear();
    return doc;
}

// Keeps the encoding and line ending but not the recorded problem. Flags match lines by index, and
// setValue() inserts lines without flags, so salvage first and edit afterwards.
IniDocument IniDocument::salvaged() const
{
    IniDocument doc;
    doc.m_encoding = m_encoding;
    doc.m_eol = m_eol;
    doc.m_finalEol = true;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lineParsed.isEmpty() || m_lineParsed.at(i))
            doc.m_lines.append(m_lines.at(i));
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    QString text = m_lines.join(m_eol.isEmpty() ? defaultEol() : m_eol);
    if (m_finalEol && !m_lines.isEmpty())
        text += m_eol.isEmpty() ? defaultEol() : m_eol;
    switch (m_encoding) {
    case Encoding::Cp1251:
        return encodeCp1251(text);
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf8:
        break;
    }
    return text.toUtf8();
}

// The first matching key wins. A section may appear several times: the scan carries on into later
// blocks of the same name, while `sectionLine` stays at the first one. Both stay negative when
// nothing matches.
IniDocument::Located IniDocument::locate(QStringView section, QStringView key) const
{
    Located found;
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        if (const auto header = sectionHeader(line)) {
            inSection = sameName(*header, section);
            if (inSection && found.sectionLine < 0)
                found.sectionLine = i;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyOfLine(line); k && sameName(*k, key)) {
            found.keyLine = i;
            return found;
        }
    }
    return found;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const Located at = locate(section, key);
    if (at.keyLine < 0)
        return std::nullopt;
    const QString &line = m_lines.at(at.keyLine);
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

void IniDocument::ensureEncodable(QStringView text)
{
    // A file read as Windows-1251 stays in it, unless a new value has a
    // character the code page lacks: then the whole file moves to UTF-8,
    // which holds every character the old bytes had, so nothing is lost.
    if (m_encoding != Encoding::Cp1251)
        return;
    // The round trip is the test: a character the code page lacks does not come back the same.
    const QString s = text.toString();
    if (decodeCp1251(encodeCp1251(s)) != s)
        m_encoding = Encoding::Utf8;
}

void IniDocument::setValue(QStringView section, QStringView key, const QString &value)
{
    // A line break inside a value would split it into lines of its own.
    QString v = value;
    // Each character is replaced singly, so a CRLF turns into two spaces.
    v.replace(QChar(u'\r'), QChar(u' '));
    v.replace(QChar(u'\n'), QChar(u' '));
    // Must come before the lines change, as the section and key may be written as new text too.
    ensureEncodable(section);
    ensureEncodable(key);
    ensureEncodable(v);

    const Located at = locate(section, key);
    if (at.keyLine >= 0) {
        // Keep the key as the file spells it.
        const QString keyText = keyOfLine(m_lines.at(at.keyLine))->toString() + u"="_s;
        // The line is rebuilt from the bare key, so blanks around "=" and any indentation go:
        // "Port = 1" set to 2 becomes "Port=2".
        m_lines[at.keyLine] = keyText + v;
        return;
    }
    const QString newLine = key.toString() + u"="_s + v;
    if (at.sectionLine >= 0) {
        // Finds the place after the last non-blank line of the section, keeping the gap before the
        // next header. With "[A]", "x=1", "", "[B]" a new key for A goes in at index 2, ahead of
        // the blank line.
        qsizetype insertAt = at.sectionLine + 1;
        for (qsizetype i = at.sectionLine + 1; i < m_lines.size(); ++i) {
            if (sectionHeader(m_lines.at(i)))
                break;
            if (!m_lines.at(i).trimmed().isEmpty())
                insertAt = i + 1;
        }
        m_lines.insert(insertAt, newLine);
        return;
    }
    // Separates the new section from the text above, unless a blank line is already there or the
    // file is empty.
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        m_lines.append(QString());
    m_lines.append(u"["_s + section.toString() + u"]"_s);
    m_lines.append(newLine);
    // Only a new section forces a final line end; the edits above leave the file's last line as it
    // was.
    m_finalEol = true;
}

} // namespace ventrak
