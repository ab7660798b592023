// Any bytes as a map text file of every loadable map: the raw reading gives a
// whole curve; loading either refuses the file with a reason and no values
// (so the editor's curves stay as they were) or gives a whole curve inside
// the map's limits, which saved again loads back as the same stored bytes.
// Loaded from disk, the file is cut short or grown with its own bytes between
// its opening and its reading, with the same outcome either way.
#include "core/files/RegularFile.h"
#include "core/maps/GasMapCatalogue.h"
#include "core/maps/MapTextFile.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const ventrak::GasMapInfo &info : ventrak::gasMaps()) {
        if (!ventrak::gasMapLoadable(info.map))
            continue;
        const QVector<double> curve = ventrak::parseMapFile(info.map, bytes);
        if (curve.size() != info.points)
            std::abort();
        const ventrak::MapFileRead read = ventrak::readMapFile(info.map, bytes);
        if (!read.ok) {
            if (!read.values.isEmpty() || read.error.isEmpty())
                std::abort();
            continue;
        }
        if (read.values.size() != info.points || read.notNumbers < 0 || read.missing < 0)
            std::abort();
        const ventrak::MapValueLimits limits = ventrak::mapFileLimits(info.map);
        for (double v : read.values)
            if (!(v >= limits.minimum && v <= limits.maximum))
                std::abort();
        const QByteArray text = ventrak::mapFileText(info.map, read.values);
        const ventrak::MapFileRead again = ventrak::readMapFile(info.map, text);
        if (!again.ok || again.values != read.values || again.notNumbers != 0 || again.missing != 0)
            std::abort();
        if (ventrak::mapFileText(info.map, again.values) != text)
            std::abort();
    }
    if (size < 1)
        return 0;
    const QString path = QDir::tempPath() + QStringLiteral("/ventrak-fuzz-map.txt");
    const qint64 length = qint64(size) - 1;
    for (qint64 changed : {length * data[0] / 255, length * 2}) {
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return 0;
            f.write(reinterpret_cast<const char *>(data + 1), length);
        }
        QFile in;
        if (!ventrak::openRegularFile(in, path))
            continue;
        if (changed > length) {
            QFile more(path);
            if (more.open(QIODevice::Append))
                more.write(reinterpret_cast<const char *>(data + 1), length);
        } else {
            QFile::resize(path, changed);
        }
        for (const ventrak::GasMapInfo &info : ventrak::gasMaps()) {
            if (!ventrak::gasMapLoadable(info.map))
                continue;
            if (!in.seek(0))
                std::abort();
            const ventrak::MapFileRead read = ventrak::loadMapFile(in, path, info.map);
            if (read.ok ? read.values.size() != info.points : (!read.values.isEmpty() || read.error.isEmpty()))
                std::abort();
            break;
        }
    }
    QFile::remove(path);
    return 0;
}
