#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace ventrak {

// The room left on the file system a folder is on.
struct FolderSpace {
    // Bytes an ordinary user may still write there.
    qint64 available = 0;
    // Folders on one device share one pool of free space.
    quint64 device = 0;
};

// The real file system's figures; nullopt when the folder cannot be asked
// (missing, not a folder, no permission).
std::optional<FolderSpace> folderSpace(const QString &folder);

// How a writer asks for the room of a folder; tests give figures of their own.
using FolderSpaceLookup = std::function<std::optional<FolderSpace>(const QString &folder)>;

} // namespace ventrak
