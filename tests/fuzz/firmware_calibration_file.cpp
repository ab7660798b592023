// Any bytes as a calibration file imported into every kind of calibration,
// near the end of the window too: a refused file must leave the image as it was.
#include "core/firmware/FirmwareCatalogue.h"
#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareValues.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    const QByteArray file(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QByteArray start(kFirmwareWindowSize, '\x33');
    const int points = size > 0 ? 1 + data[0] % 32 : 16;
    for (int kind = 0; kind < 4; ++kind) {
        for (int address : {0, 1000, kFirmwareWindowSize - 2, kFirmwareWindowSize - 1}) {
            CatalogueEntry e;
            e.kind = CalibrationKind(kind);
            e.address = address;
            e.size = 1 + kind % 2;
            e.bit = address % 8;
            e.points = points;
            e.divisor = 1;
            QByteArray image = start;
            if (!importCalibration(image, e, 16, file) && image != start)
                std::abort();
        }
    }
    return 0;
}
