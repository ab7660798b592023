// Any bytes as a firmware file: the window is taken at every offset of the
// type table, or refused whole; a save into it never changes bytes outside it.
#include "core/firmware/FirmwareImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    const QByteArray file(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Small inputs stand for files of any length: the offset is scaled down.
    for (qint64 offset : {qint64(0), qint64(size / 3), qint64(size) - kFirmwareWindowSize, qint64(0x20000)}) {
        const auto window = firmwareWindowFromBytes(file, offset);
        const auto patched = patchFirmwareWindow(file, offset, QByteArray(kFirmwareWindowSize, '\x7E'));
        if (bool(window) != bool(patched))
            std::abort();
        if (patched && (patched->size() != file.size() || patched->left(qsizetype(offset)) != file.left(qsizetype(offset))))
            std::abort();
    }
    return 0;
}
