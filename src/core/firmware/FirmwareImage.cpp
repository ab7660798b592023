/*
 * Finds, reads and writes back a 27008-byte window inside a firmware file. The caller gets an
 * offset from firmwareWindowOffset and passes it on to the reading, patching and saving functions,
 * which check it again against the actual file length. Reading from disk fetches just the window,
 * while saving loads the whole file, patches a copy in memory and hands that to
 * writeFileAtomically. Failure is an empty optional or false.
 */
#include "core/firmware/FirmwareImage.h"

#include "core/files/AtomicFile.h"
#include "core/files/RegularFile.h"

#include <QFile>
#include <QFileInfo>

namespace ventrak {

std::optional<qint64> firmwareWindowOffset(FirmwareType type, int mode)
{
    if (mode != 1 && mode != 2)
        return std::nullopt;
    switch (type) {
    case FirmwareType::Mikas103:
        // Mode 2 lies 0x10000 above mode 1, so here it gives 0x20000 + 0x10000 = 0x30000.
        return qint64(0x20000) + qint64(mode - 1) * 0x10000;
    case FirmwareType::Mikas113:
        return qint64(0x50000) + qint64(mode - 1) * 0x10000;
    case FirmwareType::Mikas76:
        break;
    }
    return std::nullopt;
}

static void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

static QString tooLarge(const QString &path, qint64 size)
{
    return QStringLiteral("Файл %1 завеликий для прошивки: %2 байт, а прошивка займає щонайбільше %3 байт.")
        .arg(path)
        .arg(size)
        .arg(kMaxFirmwareFileSize);
}

std::optional<QByteArray> firmwareWindowFromBytes(const QByteArray &file, qint64 offset, QString *error)
{
    // The sum is done in qint64. With offset 0x20000 the file needs at least 131072 + 27008 =
    // 158080 bytes.
    if (offset < 0 || qint64(file.size()) < offset + kFirmwareWindowSize) {
        setError(error, QStringLiteral("Файл прошивки закороткий: потрібно щонайменше %1 байт, у файлі %2.")
                            .arg(offset + kFirmwareWindowSize)
                            .arg(file.size()));
        return std::nullopt;
    }
    return file.mid(qsizetype(offset), kFirmwareWindowSize);
}

std::optional<QByteArray> readFirmwareWindow(const QString &path, qint64 offset, QString *error)
{
    QFile in;
    if (!openRegularFile(in, path, error))
        return std::nullopt;
    return readFirmwareWindow(in, path, offset, error);
}

std::optional<QByteArray> readFirmwareWindow(QFile &in, const QString &path, qint64 offset, QString *error)
{
    if (in.size() > kMaxFirmwareFileSize) {
        setError(error, tooLarge(path, in.size()));
        return std::nullopt;
    }
    if (offset < 0 || in.size() < offset + kFirmwareWindowSize) {
        setError(error, QStringLiteral("Файл прошивки закороткий: потрібно щонайменше %1 байт, у файлі %2.")
                            .arg(offset + kFirmwareWindowSize)
                            .arg(in.size()));
        return std::nullopt;
    }
    if (!in.seek(offset)) {
        setError(error, QStringLiteral("Не вдалося прочитати файл прошивки %1.").arg(path));
        return std::nullopt;
    }
    const QByteArray window = in.read(kFirmwareWindowSize);
    // read() may return fewer bytes than asked for, on an error or when the file shrank after the
    // size check, so a partial window is refused here.
    if (window.size() != kFirmwareWindowSize) {
        setError(error, QStringLiteral("Не вдалося прочитати файл прошивки %1.").arg(path));
        return std::nullopt;
    }
    return window;
}

std::optional<QByteArray> patchFirmwareWindow(const QByteArray &file, qint64 offset, const QByteArray &window)
{
    // A window of another length would make replace() shift everything behind it and change the
    // file size.
    if (window.size() != kFirmwareWindowSize || offset < 0 || qint64(file.size()) < offset + kFirmwareWindowSize)
        return std::nullopt;
    QByteArray out = file;
    out.replace(qsizetype(offset), kFirmwareWindowSize, window);
    return out;
}

bool saveFirmwareWindow(const QString &path, qint64 offset, const QByteArray &window, QString *error)
{
    // The whole file is needed, because the bytes around the window have to be written back
    // unchanged.
    const auto old = readRegularFile(path, kMaxFirmwareFileSize, error);
    if (!old)
        return false;
    const auto patched = patchFirmwareWindow(*old, offset, window);
    if (!patched) {
        setError(error, QStringLiteral("Файл прошивки %1 закороткий для вікна калібрувань.").arg(path));
        return false;
    }
    return writeFileAtomically(path, *patched, {}, error);
}

} // namespace ventrak
