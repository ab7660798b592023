#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTime>

#include <atomic>
#include <functional>
#include <mutex>

namespace ventrak {

// Why a write to `file` failed. A write the system took only in part (a full
// disk, a file-size limit) leaves no error on the file itself: then the
// system's error of the failed call, `savedErrno`, is told.
QString fileWriteError(const QFileDevice &file, int savedErrno);

// One technology log (LOG/LOG.TXT of the engine link, LOG/LOG_GAZ.TXT of the
// gas link): text in Windows-1251, lines ended by CR LF. A link's worker and
// its receiver both write lines; each line is written whole under the mutex
// and flushed, so lines never interleave and nothing is lost when the program
// ends.
class TechLog {
public:
    using TimeSource = std::function<QTime()>;
    // Told (from the writing thread) why a line could not be written.
    using FailureHandler = std::function<void(const QString &reason)>;

    explicit TechLog(TimeSource now = {});
    ~TechLog();
    TechLog(const TechLog &) = delete;
    TechLog &operator=(const TechLog &) = delete;

    // Creates the file empty (an existing one is emptied) and keeps it open.
    // On failure returns false with the reason in Ukrainian; the log stays off.
    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_on.load(std::memory_order_acquire); }

    // Set: a line that cannot be written whole closes the log and is
    // reported here once. Unset: the line is dropped and later lines are
    // tried again. Either way a line is on disk whole or not at all.
    void setFailureHandler(FailureHandler handler);

    // One whole line; nothing when the log is off.
    void writeLine(const QString &line);
    // The time stamp (hh:mm:ss:zzz) followed by `rest`.
    void writeStamped(const QString &rest);
    QString stamp() const;

private:
    TimeSource m_now;
    mutable std::mutex m_mutex;
    QFile m_file;
    FailureHandler m_onFailure;
    std::atomic<bool> m_on{false};
};

} // namespace ventrak
