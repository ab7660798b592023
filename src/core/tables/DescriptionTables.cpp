/*
 * Reads fixed-column configuration texts into grid rows and picks the files that go with a
 * controller model. Each table loader hands its line parser to one shared loop; the parser sizes
 * the row first, then fills cells by number from column ranges cut by one helper. Cells stay text
 * and are not checked here, so a malformed number reaches the caller as it stands. Trouble codes
 * take another path: their catalogue is kept as plain lines and searched by prefix.
 */
#include "core/tables/DescriptionTables.h"

#include "core/text/TextCodec.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

bool isTrimmable(QChar c)
{
    // isSpace adds the blanks beyond ASCII, such as the no-break space.
    return c.unicode() <= 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control || c.isSpace();
}

// Reads the file and turns every line from `firstLine` on into a row, up to
// maxRows rows.
template <typename Parse>
TableLoad loadRows(const QString &path, int firstLine, int maxRows, Parse parse)
{
    TableLoad load;
    QStringList lines;
    // Tells only whether the file was read through; stopping at maxRows below does not clear it.
    load.complete = readTextLines(path, lines);
    for (qsizetype i = firstLine; i < lines.size(); ++i) {
        if (maxRows > 0 && load.rows.size() >= maxRows)
            break;
        // Blank lines become rows of empty cells too, so row i always comes from line firstLine +
        // i.
        load.rows.append(parse(lines.at(i)));
    }
    return load;
}

} // namespace

QString cutField(const QString &line, int first, int last)
{
    if (first < 1 || last < first || line.size() < first)
        return {};
    // mid() clips at the end of the line, so a line that stops inside the field still gives what
    // it has: columns 35 to 134 of a 60-character line give 35 to 60.
    QStringView field = QStringView(line).mid(first - 1, last - first + 1);
    qsizetype b = 0;
    qsizetype e = field.size();
    while (b < e && isTrimmable(field[b]))
        ++b;
    while (e > b && isTrimmable(field[e - 1]))
        --e;
    return field.mid(b, e - b).toString();
}

GridRow parseLiveLine(const QString &line)
{
    // Creates all ten cells empty, which makes the indexed writes valid and leaves the value cell
    // blank.
    GridRow row(LiveCol::CellCount);
    row[LiveCol::Name] = cutField(line, 1, 6);
    row[LiveCol::Units] = cutField(line, 8, 16);
    row[LiveCol::FullName] = cutField(line, 35, 134);
    row[LiveCol::Start] = cutField(line, 18, 20);
    row[LiveCol::Count] = cutField(line, 22, 22);
    row[LiveCol::Code] = cutField(line, 24, 25);
    row[LiveCol::Background] = cutField(line, 29, 30);
    row[LiveCol::Bit] = cutField(line, 27, 27);
    row[LiveCol::TextColor] = cutField(line, 32, 33);
    return row;
}

GridRow parseWindowLine(const QString &line)
{
    // Similar to the live layout but shifted: the start position begins at column 19, not 18, and
    // one column serves as count or bit, so the two parsers are not interchangeable.
    GridRow row(WindowCol::CellCount);
    row[WindowCol::Name] = cutField(line, 1, 6);
    row[WindowCol::Units] = cutField(line, 8, 16);
    row[WindowCol::FullName] = cutField(line, 30, 129);
    row[WindowCol::Start] = cutField(line, 19, 21);
    row[WindowCol::CountOrBit] = cutField(line, 23, 23);
    row[WindowCol::Code] = cutField(line, 25, 26);
    row[WindowCol::Highlight] = cutField(line, 28, 28);
    return row;
}

GridRow parseCurrentErrorLine(const QString &line)
{
    GridRow row(ErrorCol::CellCount);
    row[ErrorCol::Name] = cutField(line, 8, 107);
    row[ErrorCol::Position] = cutField(line, 1, 2);
    // One column wide, so only a single character can be given as the bit.
    row[ErrorCol::Bit] = cutField(line, 4, 4);
    row[ErrorCol::Highlight] = cutField(line, 6, 6);
    return row;
}

TableLoad loadLiveTable(const QString &path, int maxRows)
{
    return loadRows(path, 1, maxRows, parseLiveLine);
}

TableLoad loadWindowTable(const QString &path, int maxRows)
{
    return loadRows(path, 0, maxRows, parseWindowLine);
}

TableLoad loadCurrentErrorsList(const QString &path, int maxRows)
{
    return loadRows(path, 0, maxRows, parseCurrentErrorLine);
}

bool loadTroubleCatalogue(const QString &path, QStringList &lines)
{
    return readTextLines(path, lines);
}

QString troubleCodeText(quint8 hi, quint8 lo)
{
    // Padding to two digits keeps the code at five characters: bytes 01 and 30 give P0130, not
    // P130.
    return u"P%1%2"_s.arg(hi, 2, 16, QChar(u'0')).arg(lo, 2, 16, QChar(u'0')).toUpper();
}

QString lookupTroubleCode(const QStringList &catalogueLines, quint8 hi, quint8 lo)
{
    const QString code = troubleCodeText(hi, lo);
    for (const QString &line : catalogueLines) {
        // Catalogue lines are not trimmed, so a line with a leading blank does not match.
        if (line.startsWith(code, Qt::CaseSensitive))
            return line;
    }
    return {};
}

QString findFileCaseInsensitive(const QString &dir, const QString &name)
{
    const QString exact = QDir(dir).filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // Sorting by name makes the choice repeatable when several entries differ only in letter case.
    // Directories are listed as well and can match.
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                    QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(dir).filePath(entry);
    }
    return exact;
}

EngineTableFiles engineTableFiles(int ecuType, int diagType)
{
    EngineTableFiles files;
    // The extended type overrides the model: all models then share one live table, while the other
    // files still follow ecuType.
    if (diagType == 1)
        files.live = u"Table103.cfg"_s;
    else
        files.live = ecuType == 0 ? u"Table76S.cfg"_s : u"Table103S.cfg"_s;
    switch (ecuType) {
    case 0:
        files.adc = u"Acp76.cfg"_s;
        files.service = u"Service076.cfg"_s;
        break;
    case 1:
        files.adc = u"Acp103.cfg"_s;
        files.service = u"Service103.cfg"_s;
        break;
    default:
        // 11.4 answers the ADC and service requests in the 11.3 layout.
        files.adc = u"Acp113.cfg"_s;
        files.service = u"Service103.cfg"_s;
        break;
    }
    files.flags = u"Flags103.cfg"_s;
    files.currentErrors = u"ErrorListP.cfg"_s;
    files.catalogue = u"ErrorList.cfg"_s;
    return files;
}

QString gasTableFile(bool extended)
{
    return extended ? u"TableGBO.cfg"_s : u"TableGBOs.cfg"_s;
}

} // namespace ventrak
