/*
 * Asks the file system for a folder's free bytes and device number, giving nothing if either query
 * fails.
 */
#include "core/files/FolderSpace.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace ventrak {

std::optional<FolderSpace> folderSpace(const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    struct statvfs vfs {};
    // statvfs also accepts a plain file's path, so the folder test has to come from stat.
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || ::statvfs(name.constData(), &vfs) != 0)
        return std::nullopt;
    FolderSpace space;
    // f_bavail leaves out the blocks kept for the superuser.
    space.available = qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
    space.device = quint64(st.st_dev);
    return space;
}

} // namespace ventrak
