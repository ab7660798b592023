#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace ventrak {

// The one way Ventrak writes a file. The bytes go to a new file beside the
// target (a symbolic link's target, the link stays a link) that replaces the
// target by rename only after every write, the flush to disk and the close
// succeeded: a failure at any step leaves the existing file as it was and is
// reported in errorString() (Ukrainian, naming the file).
//
// open() refuses, before anything is written:
// - an output that is the same file (device and inode) as one of the inputs;
// - an existing target that is not a regular file (a device, a FIFO, a folder);
// - an existing target without any write permission bit.
// The new file keeps an existing file's mode (and owner where allowed); a new
// target gets the mode the umask allows.
//
// Discarded (nothing replaced) unless commit() succeeds.
class AtomicFile : public QIODevice
{
public:
    explicit AtomicFile(const QString &path, const QStringList &inputs = {});
    ~AtomicFile() override;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Only QIODevice::WriteOnly (with or without Unbuffered, Text).
    bool open(OpenMode mode = WriteOnly) override;
    // The file the bytes go to until commit(), for a library that writes a
    // file by name; what it writes there is committed like write()'s bytes.
    QString temporaryPath() const { return m_tempPath; }
    // The file that is replaced: the path given, or the end of its links.
    QString targetPath() const { return m_target; }
    bool commit();
    // Throws the written bytes away; the target stays as it was.
    void discard();
    // Closing without commit() discards.
    void close() override { discard(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    bool failWith(const QString &text);
    bool failWrite(int err);
    bool drain();

    QString m_path;
    QStringList m_inputs;
    QString m_target;
    QString m_tempPath;
    QByteArray m_pending;
    int m_fd = -1;
    bool m_existed = false;
    bool m_failed = false;
    unsigned m_mode = 0;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
};

// A whole file at once through AtomicFile; the reason in `error` on failure.
bool writeFileAtomically(const QString &path, QByteArrayView bytes, const QStringList &inputs = {},
                         QString *error = nullptr);

// Renames an existing file (or folder) at `path` to a name beside it with the
// local date and time, e.g. Ventrak-2026-12-16-00-31-02.ini: its bytes and
// mode stay as they are. Returns the new path; empty with `error` set when it
// could not be renamed, or when nothing is there.
QString moveFileAside(const QString &path, QString *error = nullptr);

} // namespace ventrak
