// Any bytes as an array file read by the map editor's overlay, and the table
// it gives written and read again: the same numbers come back.
#include "core/logs/ArrFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QLocale uk(QLocale::Ukrainian, QLocale::Ukraine);
    const ArrRead first = parseArrText(bytes, uk);
    for (double v : first.table.cells)
        if (std::abs(v) > 1e300)
            return 0; // 15 digits of the largest numbers may round past the range
    const ArrRead second = parseArrText(arrFileText(first.table, uk), uk);
    if (!second.faults.isEmpty())
        std::abort();
    for (std::size_t i = 0; i < first.table.cells.size(); ++i) {
        const double a = first.table.cells[i], b = second.table.cells[i];
        // 15 significant digits survive the text.
        if (std::abs(a - b) > std::abs(a) * 1e-14)
            std::abort();
    }
    return 0;
}
