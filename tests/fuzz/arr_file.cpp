// Any bytes as an array file read by the map editor's overlay, and the table
// it gives written and read again: the same numbers come back. The file reads
// the same under every locale, and a field that is not a number reads 0 and
// is reported, never taken as some other number.
#include "core/logs/ArrFile.h"
#include "core/text/TypedNumber.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QLocale uk(QLocale::Ukrainian, QLocale::Ukraine);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const ArrRead first = parseArrText(bytes, uk);
    // Another desktop's locale reads the same numbers and the same faults.
    const ArrRead dotted = parseArrText(bytes, QLocale::c());
    if (dotted.table.cells != first.table.cells || dotted.faults != first.faults)
        std::abort();
    // Each reported field holds 0: a refused field changes nothing else.
    for (const QString &fault : first.faults) {
        const QStringList parts = fault.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() != 2 || !parts[0].startsWith(u"ip=") || !parts[1].startsWith(u"ipf="))
            std::abort();
        const int i = parts[0].mid(3).toInt();
        const int j = parts[1].mid(4).toInt();
        if (i < ArrTable::kFirstRow || i > ArrTable::kLastRow || j < 0 || j >= ArrTable::kColumns)
            std::abort();
        if (first.table.at(i, j) != 0.0)
            std::abort();
    }
    for (double v : first.table.cells)
        if (std::abs(v) > 1e300)
            return 0; // 15 digits of the largest numbers may round past the range
    // Written under either decimal point, read back under the other.
    for (const QLocale &writer : {uk, us}) {
        const ArrRead second = parseArrText(arrFileText(first.table, writer), writer == uk ? us : uk);
        if (!second.faults.isEmpty())
            std::abort();
        for (std::size_t i = 0; i < first.table.cells.size(); ++i) {
            const double a = first.table.cells[i], b = second.table.cells[i];
            // 15 significant digits survive the text.
            if (std::abs(a - b) > std::abs(a) * 1e-14)
                std::abort();
        }
    }
    return 0;
}
