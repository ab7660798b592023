#pragma once

#include "core/engine/ControlQueue.h"
#include "core/engine/EngineLinkThread.h"

#include <QObject>

#include <memory>

namespace ventrak {

class EngineWindows;
class MainWindow;

// The engine link as the user drives it: "Старт", "Стоп" and the log items of
// the engine menu, the windows of the "Діагностика" and "Керування (Мікас)"
// menus, and the link in its thread. Answers reach the main grid, charts,
// indicator row, fuel panel and the windows' models through queued signals.
class EngineSession : public QObject {
    Q_OBJECT
public:
    explicit EngineSession(MainWindow &main, QObject *parent = nullptr);
    ~EngineSession() override;

    EngineLink *link() const { return m_thread ? m_thread->link() : nullptr; }
    ControlQueue &queue() { return m_queue; }
    EngineWindows *windows() const { return m_windows; }

    void start();
    void stop();

private:
    void wireLink();
    void wireMenus();
    void setItemsEnabled(const QStringList &names, bool enabled);
    void setTick(const QString &name, bool on);
    void showMessage(const QString &text, bool error);

    MainWindow &m_main;
    ControlQueue m_queue;
    std::unique_ptr<EngineLinkThread> m_thread;
    EngineWindows *m_windows = nullptr;
};

EngineSession *installEngineSession(MainWindow &main);

} // namespace ventrak
