#pragma once

#include "core/engine/EngineLink.h"

#include <QThread>

#include <memory>

namespace ventrak {

// Owns the engine link's worker thread: the link lives there from
// construction on, its port is created there at the first "Старт", and the
// destructor closes the port and waits for the thread. Public calls never
// block the caller.
class EngineLinkThread {
public:
    template <typename... Args>
    explicit EngineLinkThread(Args &&...args)
        : m_link(std::make_unique<EngineLink>(std::forward<Args>(args)...))
    {
        m_thread.setObjectName(QStringLiteral("engine-link"));
        m_link->moveToThread(&m_thread);
        m_thread.start();
    }
    ~EngineLinkThread()
    {
        stopAndWait();
    }
    EngineLinkThread(const EngineLinkThread &) = delete;
    EngineLinkThread &operator=(const EngineLinkThread &) = delete;

    EngineLink *link() const { return m_link.get(); }

    // "Старт" (queued to the worker).
    void start() { QMetaObject::invokeMethod(m_link.get(), &EngineLink::start, Qt::QueuedConnection); }
    // "Стоп".
    void requestStop() { m_link->requestStop(); }

    // Exit: the port is closed in the worker, which then ends; the link is
    // destroyed in the worker thread so its port and timer go with it.
    void stopAndWait()
    {
        if (!m_thread.isRunning())
            return;
        m_link->abort();
        EngineLink *link = m_link.release();
        QMetaObject::invokeMethod(
            link,
            [link] {
                link->shutdown();
                delete link;
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        m_thread.wait();
    }

private:
    QThread m_thread;
    std::unique_ptr<EngineLink> m_link;
};

} // namespace ventrak
