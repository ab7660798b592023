// Any bytes as a map text file of every loadable map: reading gives a whole
// curve, and a curve saved again reads back as the same stored bytes.
#include "core/maps/GasMapCatalogue.h"
#include "core/maps/MapTextFile.h"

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
        const QByteArray text = ventrak::mapFileText(info.map, curve);
        if (ventrak::mapFileText(info.map, ventrak::parseMapFile(info.map, text)) != text)
            std::abort();
    }
    return 0;
}
