#pragma once

#include <QObject>

namespace ventrak {

class GasDiagnosticsWindow;
class MainWindow;

// The gas link as the user drives it: the gas menu of the main window
// ("Старт", "Стоп", "Лог діагностики", the technology log, the diagnostics
// window) and the gas windows. The models they show and the command queue
// are the Workbench's (gasDiagnostics(), gasImages(), queueGasCommand()).
class GasSession : public QObject {
    Q_OBJECT
public:
    explicit GasSession(MainWindow &main, QObject *parent = nullptr);
    ~GasSession() override;

    GasDiagnosticsWindow *window() const { return m_window; }

    // "Старт" / "Стоп" of the gas link menu.
    void start();
    void stop();

private:
    void setStartItemsEnabled(bool started);
    void showError(const QString &text);
    void onSpeedConfirmed();

    MainWindow &m_main;
    GasDiagnosticsWindow *m_window = nullptr;
};

} // namespace ventrak
