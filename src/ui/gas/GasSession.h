#pragma once

#include <QObject>

namespace ventrak {

class GasCoefficientWindow;
class GasConfigurationWindow;
class GasDiagnosticsWindow;
class GasErrorsWindow;
class GasInjectorWindow;
class GasMapEditorWindow;
class GasParametersWindow;
class GasValveWindow;
class MainWindow;
class TrackedDialog;

// The gas link as the user drives it: the gas menu of the main window
// ("Старт", "Стоп", "Лог діагностики", the technology log, the diagnostics
// window) and the gas windows. The models they show and the command queue
// are the Workbench's (gasDiagnostics(), gasImages(), queueGasCommand()).
class GasSession : public QObject {
    Q_OBJECT
public:
    explicit GasSession(MainWindow &main, QObject *parent = nullptr);
    ~GasSession() override;

    // Built when first asked for (or opened from the menu).
    GasDiagnosticsWindow *window() const;
    GasParametersWindow *parametersWindow() const;
    GasConfigurationWindow *configurationWindow() const;
    GasErrorsWindow *errorsWindow() const;
    GasInjectorWindow *injectorWindow() const;
    GasValveWindow *valveWindow() const;
    GasCoefficientWindow *coefficientWindow() const;
    GasMapEditorWindow *mapEditor() const;
    // The controller answered since the last Start and the link has not
    // stopped or lost its port since.
    bool linkUp() const { return m_linkUp; }

    // "Старт" / "Стоп" of the gas link menu.
    void start();
    void stop();

private:
    void setStartItemsEnabled(bool started);
    void showError(const QString &text);
    void onSpeedConfirmed();
    void buildDiagnosticsWindow();
    void createSettingsWindows();
    void buildSettingsWindows();
    void createControlWindows();
    void buildControlWindows();
    void createMapEditor();
    void buildMapEditor();
    // The menu item stays ticked while its window is open.
    void tickWhileOpen(TrackedDialog *window, const QString &item);
    void onLinkDown();
    // The port is back after a loss: the control windows it cut off follow.
    void onLinkResumed();
    void controlWindowClosed();
    static QString linkDownText();

    MainWindow &m_main;
    GasDiagnosticsWindow *m_window = nullptr;
    GasParametersWindow *m_params = nullptr;
    GasConfigurationWindow *m_config = nullptr;
    GasErrorsWindow *m_errors = nullptr;
    GasInjectorWindow *m_injector = nullptr;
    GasValveWindow *m_valve = nullptr;
    GasCoefficientWindow *m_coefficient = nullptr;
    GasMapEditorWindow *m_mapEditor = nullptr;
    QString m_mapItem; // the menu item of the map the editor shows
    QString m_openItem; // the menu item that opened the injector or coefficient window
    bool m_linkUp = false;
    QMetaObject::Connection m_resumeWatch; // waits for the hand-back's exchange after a resume
};

} // namespace ventrak
