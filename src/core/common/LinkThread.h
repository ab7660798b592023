#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <memory>
#include <utility>

namespace ventrak {

// Owns one link's worker thread. The worker is built here and lives in the
// thread from then on: it owns its port, receive buffer and timers, so none
// of them needs a lock. Calls reach it queued through post(); it reports
// through its own signals, which arrive queued on the receiver's thread.
// The destructor ends the worker in its own thread (so its port and timers
// go with it) and waits for the thread.
template <class Worker>
class LinkThread {
public:
    template <typename... Args>
    explicit LinkThread(const QString &name, Args &&...args)
        : m_worker(std::make_unique<Worker>(std::forward<Args>(args)...))
    {
        m_thread.setObjectName(name);
        m_worker->moveToThread(&m_thread);
        m_thread.start();
    }
    ~LinkThread() { stop(); }
    LinkThread(const LinkThread &) = delete;
    LinkThread &operator=(const LinkThread &) = delete;

    // The worker, for connecting to its signals and for its thread-safe calls.
    // Null once stop() has run.
    Worker *worker() const { return m_worker.get(); }

    // Runs fn(worker) in the worker's thread, after the calls posted before.
    template <class Fn>
    void post(Fn fn)
    {
        if (Worker *w = m_worker.get())
            QMetaObject::invokeMethod(w, [w, fn = std::move(fn)]() mutable { fn(*w); }, Qt::QueuedConnection);
    }

    // Ends the link at once: the worker's abort() makes every wait return,
    // its shutdown() closes the port without the stop procedure, and the
    // worker is deleted in its thread. Safe to call twice.
    void stop()
    {
        if (!m_worker)
            return;
        m_worker->abort();
        Worker *w = m_worker.release();
        if (!m_thread.isRunning()) {
            delete w;
            return;
        }
        QMetaObject::invokeMethod(
            w,
            [w] {
                w->shutdown();
                delete w;
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        m_thread.wait();
    }

    QThread *thread() { return &m_thread; }

private:
    QThread m_thread;
    std::unique_ptr<Worker> m_worker;
};

} // namespace ventrak
