/*
 * Prints or checks one gas map text file from the command line. The arguments are parsed in full
 * first, then the key is looked up in the map catalogue, and only after that is the file read, so
 * a mistake in the command line returns 2 with the file untouched. A file that is refused returns
 * 1. For a good file, check prints the closing message alone, while show prints a tab-separated
 * line for each value: index, axis label, number.
 */
#include "Commands.h"

#include "core/gas/GasMemoryLayout.h"
#include "core/maps/GasMapCatalogue.h"
#include "core/maps/MapTextFile.h"

#include <QLocale>

#include <optional>

using namespace Qt::StringLiterals;

namespace ventrak::cli {

namespace {

constexpr int kDefaultAxisStart = 155; // what the editor uses before the controller's passport

QString mapKeys()
{
    QStringList keys;
    for (const GasMapInfo &info : gasMaps())
        keys.append(QString::fromLatin1(info.key));
    return keys.join(u", "_s);
}

// Keys are compared exactly, case included; an unknown key gives nullopt, which runMap turns into
// a usage error listing the valid ones.
std::optional<GasMap> mapForKey(const QString &key)
{
    for (const GasMapInfo &info : gasMaps())
        if (key == QLatin1StringView(info.key))
            return info.map;
    return std::nullopt;
}

int usage(Io &io, const QString &why)
{
    io.err << "map: " << why << '\n'
           << "usage: ventrak-cli map show|check FILE --map KEY [--axis-start N]\n";
    return 2;
}

} // namespace

int runMap(const QStringList &args, Io &io)
{
    QStringList positional;
    QString key;
    int axisStart = kDefaultAxisStart;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--map"_s || a == u"--axis-start"_s) {
            if (i + 1 >= args.size())
                return usage(io, a + u" needs a value"_s);
            // The next argument is taken as the value whatever it looks like, and ++i keeps the
            // loop from reading it again.
            const QString v = args.at(++i);
            if (a == u"--map"_s) {
                key = v;
            } else {
                bool ok = false;
                axisStart = v.toInt(&ok);
                if (!ok || axisStart < 0 || axisStart > 255)
                    return usage(io, u"--axis-start is 0..255, not "_s + v);
            }
        } else if (a.startsWith(u"--"_s)) {
            return usage(io, u"unknown option "_s + a);
        } else {
            positional.append(a);
        }
    }
    if (positional.isEmpty() || (positional.first() != u"show"_s && positional.first() != u"check"_s))
        return usage(io, u"show or check?"_s);
    if (positional.size() != 2)
        return usage(io, positional.size() < 2 ? u"no FILE"_s : u"unexpected argument "_s + positional.last());
    if (key.isEmpty())
        return usage(io, u"--map KEY is needed; KEY is one of "_s + mapKeys());
    const std::optional<GasMap> map = mapForKey(key);
    if (!map)
        return usage(io, u"no map '"_s + key + u"'; KEY is one of "_s + mapKeys());

    const bool show = positional.first() == u"show"_s;
    // The same reading, refusal and message as the editor's "Загрузити".
    const MapFileRead read = loadMapFile(positional.at(1), *map);
    // For show the reason goes to stderr, since stdout carries the table; for check the reason is
    // the result, so it goes to stdout.
    if (!read.ok) {
        (show ? io.err : io.out) << read.error << '\n';
        return 1;
    }
    if (!show) {
        io.out << read.doneMessage() << '\n';
        return 0;
    }
    const QLocale locale = QLocale::system();
    for (int k = 0; k < read.values.size(); ++k) {
        // The label under the point on the editor's axis, its two lines
        // joined as the axis caption joins its two units.
        const QString label =
            gasMapPointLabel(*map, MapCurve::Controller, k, axisStart, locale).replace(u'\n', u" / "_s);
        // The decimal sign stays the system's, but digit groups are not separated: 1234.5 never
        // becomes 1,234.5 in an English locale.
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        io.out << k << '\t' << label << '\t' << plain.toString(read.values[k], 'f', QLocale::FloatingPointShortest)
               << '\n';
    }
    // The table is already printed, so skipped or absent numbers are a note on stderr and the code
    // stays 0.
    if (read.notNumbers > 0 || read.missing > 0)
        io.err << read.doneMessage() << '\n';
    return 0;
}

} // namespace ventrak::cli
