#pragma once

#include "engine/ControlQueue.h"
#include "engine/EngineLinkThread.h"

#include <QObject>

#include <memory>

namespace ventrak {

class TfmMainForm;
struct ControlCommand;

// The engine link as the user drives it: "Старт", "Стоп" and the log items of
// the engine menu, the windows of the "Діагностика" and "Керування (Мікас)"
// menus, and the link in its thread. Answers reach the main grid, charts,
// indicator row, fuel panel and the windows' models through queued signals.
class EngineSession : public QObject {
    Q_OBJECT
public:
    explicit EngineSession(TfmMainForm &main, QObject *parent = nullptr);
    ~EngineSession() override;

    EngineLink *link() const { return m_thread ? m_thread->link() : nullptr; }
    ControlQueue &queue() { return m_queue; }

    void start();
    void stop();

private:
    void wireLink();
    void wireMenus();
    void wireWindows();
    void setItemsEnabled(const QStringList &names, bool enabled);
    void setTick(const QString &name, bool on);
    void showMessage(const QString &text, bool error);
    void openControl(const ControlCommand &command);

    TfmMainForm &m_main;
    ControlQueue m_queue;
    std::unique_ptr<EngineLinkThread> m_thread;
    QByteArray m_configBytes;
    int m_openControlType = 0;
};

EngineSession *installEngineSession(TfmMainForm &main);

} // namespace ventrak
