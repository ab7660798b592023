#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace ventrak {

// Opens `path` for reading when it is a regular file. A FIFO would block the
// open or the first read for ever and a device could be endless, so both are
// refused (as is a folder) before anything waits on them, with a Ukrainian
// reason in `error`. `file` is left closed on failure.
bool openRegularFile(QFile &file, const QString &path, QString *error = nullptr);

// The whole of a regular file of at most `maxBytes` bytes; a larger file is
// refused by its size before a byte is read.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *error = nullptr);

} // namespace ventrak
