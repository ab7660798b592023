#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace ventrak {

// The calibration window of a firmware file: 27008 bytes at an offset chosen
// by firmware type and mode.
inline constexpr int kFirmwareWindowSize = 27008; // 0x6980
inline constexpr int kTableWorkBufferSize = 2052;

// The largest firmware file: the 512 KiB flash of the 11.x controllers, the
// smallest flash that holds their mode 2 window (it ends at 0x66980). Larger
// files are refused before they are read.
inline constexpr qint64 kMaxFirmwareFileSize = 0x80000;

enum class FirmwareType { Mikas76 = 0, Mikas103 = 1, Mikas113 = 2 };

// File offset of the window; std::nullopt for a type/mode with no window
// (Мікас 7.6, or a mode other than 1 and 2).
std::optional<qint64> firmwareWindowOffset(FirmwareType type, int mode);

inline const QString kFirmwareLoadError = QStringLiteral("Сталася помилка під час загрузки файлу прошивки.");
inline const QString kFirmwareSaveError = QStringLiteral("Сталася помилка під час забереження даних.");

// The window read whole, or nothing: a missing, unreadable or too short file
// gives std::nullopt and a Ukrainian reason in `error`.
std::optional<QByteArray> readFirmwareWindow(const QString &path, qint64 offset, QString *error = nullptr);
// The same from a file already opened (by openRegularFile): its size is
// taken again here, so a file that changed since it was opened is read as it
// is now, or refused.
std::optional<QByteArray> readFirmwareWindow(QFile &in, const QString &path, qint64 offset, QString *error = nullptr);
// The same over bytes already in memory (the fuzz target and the tests use it).
std::optional<QByteArray> firmwareWindowFromBytes(const QByteArray &file, qint64 offset, QString *error = nullptr);

// The file with the window's bytes put at `offset`; nothing else changes.
// std::nullopt when the file is too short for the window.
std::optional<QByteArray> patchFirmwareWindow(const QByteArray &file, qint64 offset, const QByteArray &window);

// Writes `window` into the existing file at `offset` through a temporary copy
// that replaces the file at once: a crash or a full disk leaves the old file.
bool saveFirmwareWindow(const QString &path, qint64 offset, const QByteArray &window, QString *error = nullptr);

} // namespace ventrak
