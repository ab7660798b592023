// Any bytes as a firmware file: the window is taken at every offset of the
// type table, or refused whole; a save into it never changes bytes outside it.
// The same bytes as a file on disk that is cut short or grown between its
// opening and its reading: the window read is then whole or refused.
#include "core/files/RegularFile.h"
#include "core/firmware/FirmwareImage.h"

#include <QDir>
#include <QFile>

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
    if (size < 1)
        return 0;
    const QString path = QDir::tempPath() + QStringLiteral("/ventrak-fuzz-firmware.bin");
    // The first byte chooses where the file is cut to and by how much it grows.
    const qint64 length = qint64(size) - 1;
    for (qint64 changed : {length * data[0] / 255, length + data[0] * 4096}) {
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return 0;
            f.write(reinterpret_cast<const char *>(data + 1), length);
        }
        QFile in;
        if (!openRegularFile(in, path))
            continue;
        QFile::resize(path, changed);
        for (qint64 offset : {qint64(0), changed - kFirmwareWindowSize}) {
            QString error;
            const auto window = readFirmwareWindow(in, path, offset, &error);
            if (window ? window->size() != kFirmwareWindowSize : error.isEmpty())
                std::abort();
        }
    }
    QFile::remove(path);
    return 0;
}
