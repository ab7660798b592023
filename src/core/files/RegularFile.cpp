#include "core/files/RegularFile.h"

#include "core/files/FileErrors.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString notRegular(const QString &path)
{
    return u"\"%1\" — не звичайний файл (тека, канал чи пристрій); його не відкрито."_s.arg(shown(path));
}

QString cannotOpen(const QString &path, int err)
{
    return u"Не вдалося відкрити файл \"%1\": %2."_s.arg(shown(path), fileErrorText(err));
}

} // namespace

bool openRegularFile(QFile &file, const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before opening: opening a serial port or a tape has effects
    // of its own even when nothing is read.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return fail(error, cannotOpen(path, errno));
    if (!S_ISREG(st.st_mode))
        return fail(error, notRegular(path));
    // Non-blocking, so a FIFO put in the file's place since the look still
    // cannot hold the open; checked again on what was opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, cannotOpen(path, errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(error, notRegular(path));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.close();
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(error, u"Не вдалося відкрити файл \"%1\": %2"_s.arg(shown(path), file.errorString()));
    }
    return true;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *error)
{
    QFile file;
    if (!openRegularFile(file, path, error))
        return std::nullopt;
    const qint64 size = file.size();
    if (size > maxBytes) {
        fail(error, u"Файл \"%1\" завеликий: %2 байт, можна щонайбільше %3."_s.arg(shown(path)).arg(size).arg(maxBytes));
        return std::nullopt;
    }
    // Read up to one byte past the limit: a file that grew since its size
    // was taken is still refused rather than read without end.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        fail(error, u"Не вдалося прочитати файл \"%1\": %2"_s.arg(shown(path), file.errorString()));
        return std::nullopt;
    }
    if (bytes.size() > maxBytes) {
        fail(error, u"Файл \"%1\" завеликий: понад %2 байт."_s.arg(shown(path)).arg(maxBytes));
        return std::nullopt;
    }
    return bytes;
}

} // namespace ventrak
