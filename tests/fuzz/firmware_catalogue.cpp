// Any bytes as a calibration catalogue: lines are cut into their fields, the
// accepted entries checked against the window, formatted and read back, and
// their values read from an image made of the same bytes.
#include "core/firmware/FirmwareCatalogue.h"
#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareValues.h"
#include "core/text/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const CatalogueParse parsed = parseCatalogue(decodeText(bytes).split(QChar(u'\n')));
    (void)checkCatalogue(parsed.entries, QList<int>{16, 32, 32, 16, 16, 16, 32, -1});
    QByteArray image = bytes.leftJustified(kFirmwareWindowSize, '\0', true);
    const QByteArray other(kFirmwareWindowSize, '\x5A');
    for (const CatalogueEntry &e : parsed.entries) {
        CatalogueEntry back;
        if (!parseCatalogueLine(formatCatalogueLine(e), back))
            std::abort(); // a formatted entry must read back
        (void)calibrationValueText(image, e);
        (void)calibrationsEqual(image, other, e);
        (void)helpPageFor(e.name);
        const int isolines = isolineCountForCompare(e.isolineList);
        if (const auto file = exportCalibration(image, e, isolines))
            (void)importCalibration(image, e, isolines, *file);
        (void)replaceCalibration(image, other, e, isolines);
    }
    return 0;
}
