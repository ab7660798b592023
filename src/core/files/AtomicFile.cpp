#include "core/files/AtomicFile.h"

#include "core/files/FileErrors.h"
#include "core/tables/TextHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Follows symbolic links to the file they end at, so that the link itself
// survives the replace. A missing end is where a new file goes.
bool resolveLinks(const QString &path, QString &resolved, int &err)
{
    QString p = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray name = QFile::encodeName(p);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = p;
            return true;
        }
        char buf[PATH_MAX];
        const ssize_t len = ::readlink(name.constData(), buf, sizeof buf);
        if (len < 0) {
            err = errno;
            return false;
        }
        const QString to = QFile::decodeName(QByteArray(buf, qsizetype(len)));
        p = QDir::cleanPath(QDir::isAbsolutePath(to) ? to : QFileInfo(p).absolutePath() + u'/' + to);
    }
    err = ELOOP;
    return false;
}

QString randomTag()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return tag;
}

} // namespace

AtomicFile::AtomicFile(const QString &path, const QStringList &inputs) : m_path(path), m_inputs(inputs) {}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::failWith(const QString &text)
{
    m_failed = true;
    setErrorString(text);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_tempPath).constData());
        m_tempPath.clear();
    }
    return false;
}

bool AtomicFile::failWrite(int err)
{
    return failWith(u"Не вдалося записати файл \"%1\": %2."_s.arg(QDir::toNativeSeparators(m_path), fileErrorText(err))
                    + (m_existed ? u" Наявний файл не змінено."_s : QString()));
}

bool AtomicFile::open(OpenMode mode)
{
    if (isOpen() || (mode & (ReadOnly | Append)) || !(mode & WriteOnly)) {
        setErrorString(u"Файл \"%1\" відкривається лише для запису."_s.arg(QDir::toNativeSeparators(m_path)));
        return false;
    }
    m_failed = false;
    m_existed = false;
    m_pending.clear();
    const QString shown = QDir::toNativeSeparators(m_path);
    int err = 0;
    if (!resolveLinks(m_path, m_target, err))
        return failWrite(err);
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        m_existed = true;
        if (!S_ISREG(st.st_mode))
            return failWith(u"\"%1\" — не звичайний файл (тека, канал чи пристрій); у нього нічого не записано."_s.arg(shown));
        // The superuser may write anything; the mode still says the owner
        // wants this file left alone.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return failWith(u"Файл \"%1\" лише для читання; його не перезаписано."_s.arg(shown));
        if (::access(target.constData(), W_OK) != 0)
            return failWrite(errno);
        for (const QString &input : std::as_const(m_inputs)) {
            struct stat in {};
            if (::stat(QFile::encodeName(input).constData(), &in) == 0 && in.st_dev == st.st_dev
                && in.st_ino == st.st_ino)
                return failWith(u"Файл \"%1\" — це вхідний файл \"%2\"; результат у нього не записано, "
                                "щоб не знищити вхідні дані."_s.arg(shown, QDir::toNativeSeparators(input)));
        }
        m_mode = unsigned(st.st_mode & 07777);
        m_uid = unsigned(st.st_uid);
        m_gid = unsigned(st.st_gid);
    } else if (errno != ENOENT) {
        return failWrite(errno);
    }

    // Beside the target, so the rename stays on one file system. Created
    // 0666 so that the umask (and a default ACL of the folder) decides a new
    // file's mode, as for any file a program creates.
    const QFileInfo info(m_target);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QString name = info.absolutePath() + u"/.ventrak-"_s + randomTag() + suffix;
        m_fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_tempPath = name;
        else if (errno != EEXIST)
            return failWrite(errno);
    }
    if (m_fd < 0)
        return failWrite(EEXIST);
    if (m_existed) {
        // The owner first: a change of owner clears the set-id bits the mode
        // then puts back. Only the superuser may give a file away; anyone
        // else keeps what they can.
        if ((m_uid != unsigned(::geteuid()) || m_gid != unsigned(::getegid())) && ::fchown(m_fd, m_uid, m_gid) != 0
            && ::fchown(m_fd, uid_t(-1), m_gid) != 0) {
            // Not even the group: the new file is ours, like any file we make.
        }
        if (::fchmod(m_fd, mode_t(m_mode)) != 0)
            return failWrite(errno);
    }
    return QIODevice::open(mode | Unbuffered);
}

qint64 AtomicFile::writeData(const char *data, qint64 len)
{
    if (m_failed || m_fd < 0)
        return -1;
    m_pending.append(data, qsizetype(len));
    if (m_pending.size() >= (qsizetype(1) << 16) && !drain())
        return -1;
    return len;
}

bool AtomicFile::drain()
{
    const char *p = m_pending.constData();
    qsizetype left = m_pending.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failWrite(n < 0 ? errno : EIO);
        p += n;
        left -= n;
    }
    m_pending.clear();
    return true;
}

bool AtomicFile::commit()
{
    if (!isOpen())
        return false;
    if (m_failed || m_fd < 0 || !drain()) {
        QIODevice::close();
        return false;
    }
    // On disk before the rename: after a power cut the name holds either the
    // old bytes or all of the new ones. A file system that cannot sync at all
    // (EINVAL) has nothing more to give.
    if (::fsync(m_fd) != 0 && errno != EINVAL) {
        failWrite(errno);
        QIODevice::close();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        failWrite(errno);
        QIODevice::close();
        return false;
    }
    if (::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_target).constData()) != 0) {
        failWrite(errno);
        QIODevice::close();
        return false;
    }
    m_tempPath.clear();
    // The folder's entry too; a failure here cannot be undone and the bytes
    // are already in place.
    const int dir = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    QIODevice::close();
    return true;
}

void AtomicFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_tempPath).constData());
        m_tempPath.clear();
    }
    if (isOpen())
        QIODevice::close();
}

bool writeFileAtomically(const QString &path, QByteArrayView bytes, const QStringList &inputs, QString *error)
{
    AtomicFile out(path, inputs);
    const bool ok = out.open() && out.write(bytes.data(), bytes.size()) == bytes.size() && out.commit();
    if (!ok && error)
        *error = out.errorString();
    return ok;
}

QString moveFileAside(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        if (error)
            *error = u"Файлу %1 немає"_s.arg(QDir::toNativeSeparators(path));
        return {};
    }
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
    const QString stamp = IND2(QDateTime::currentDateTime());
    QString target;
    for (int n = 0; n < 100; ++n) {
        const QString name = stem + u"-"_s + stamp + (n ? u"-"_s + QString::number(n) : QString()) + suffix;
        target = info.dir().filePath(name);
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
            break;
        target.clear();
    }
    // rename() keeps the bytes, the mode and the owner: nothing is rewritten.
    if (target.isEmpty() || !QDir().rename(path, target)) {
        if (error)
            *error = u"Не вдалося перейменувати %1"_s.arg(QDir::toNativeSeparators(path));
        return {};
    }
    return target;
}

} // namespace ventrak
