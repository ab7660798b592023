// Any text given to `fw table … --set` or pasted into a curve or table grid:
// a refusal says why and leaves the image as it was; an accepted text
// changes no byte outside the table, and the table's own text reads back to
// the same bytes.
#include "core/firmware/CalibrationText.h"
#include "core/firmware/TableEditorMath.h"
#include "core/text/NumberGrid.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));

    // The grid's parser and a paste into a 4 × 3 grid.
    const TsvNumbers block = parseTsvNumbers(text);
    if (block.ok() == !block.error.isEmpty())
        std::abort();
    if (block.ok()) {
        for (double v : block.grid.values)
            if (!std::isfinite(v))
                std::abort();
        const NumberGrid grid(4, 3, 1.0);
        const CellLimits limits{-5, 5};
        const GridEdit e = pasteIntoGrid(grid, {0, 0, data[0] % 4, data[0] % 3}, block.grid, limits);
        if (!e.ok() && e.grid != grid)
            std::abort();
        for (double v : e.grid.values)
            if (v < limits.minimum || v > limits.maximum)
                std::abort();
    }

    // The same text as a table of the image: a curve or a 2 × 3 table.
    CatalogueEntry e;
    e.name = QStringLiteral("T_FUZZ");
    e.kind = data[0] & 1 ? CalibrationKind::Table3D : CalibrationKind::Table2D;
    e.address = 6;
    e.points = 3;
    e.xStart = -10;
    e.xStep = 5;
    e.divisor = (data[0] >> 1) % 3 == 0 ? 1 : (data[0] >> 1) % 3 == 1 ? 10 : 4;
    e.xCaption = QStringLiteral("X");
    e.yCaption = QStringLiteral("Y");
    IsolineList list{QStringLiteral("Л"), {QStringLiteral("a"), QStringLiteral("b")}};
    QByteArray original(32, char(0x5A));
    QByteArray image = original;
    QString error;
    if (!setCalibrationTableText(image, e, &list, text, &error)) {
        if (error.isEmpty() || image != original)
            std::abort();
        return 0;
    }
    const int end = e.address + (e.kind == CalibrationKind::Table3D ? 2 : 1) * e.points * 2;
    if (image.left(e.address) != original.left(e.address) || image.mid(end) != original.mid(end))
        std::abort();
    const auto again = calibrationTableText(image, e, &list);
    if (!again)
        std::abort();
    QByteArray copy = image;
    if (!setCalibrationTableText(copy, e, &list, *again) || copy != image)
        std::abort();
    return 0;
}
