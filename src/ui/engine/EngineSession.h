#pragma once

#include "core/engine/EngineLink.h"

#include <QObject>

namespace ventrak {

class EngineWindows;
class MainWindow;

// The engine link as the user drives it: "Старт", "Стоп" and the log items of
// the engine menu, the menu states of the link's phases, and the windows of
// the "Діагностика" and "Керування (Мікас)" menus (EngineWindows). The
// link's answers reach the Workbench's models and the windows through queued
// signals.
class EngineSession : public QObject {
    Q_OBJECT
public:
    explicit EngineSession(MainWindow &main, QObject *parent = nullptr);
    ~EngineSession() override;

    EngineWindows &windows() const { return *m_windows; }

    void start();
    void stop();

private:
    void wireLink();
    void wireMenus();
    void applyPhase(EngineLink::Phase phase);
    void setItemsEnabled(const QStringList &names, bool enabled);
    void setTick(const QString &name, bool on);
    void showMessage(const QString &text, bool error);

    MainWindow &m_main;
    EngineWindows *m_windows = nullptr;
};

} // namespace ventrak
