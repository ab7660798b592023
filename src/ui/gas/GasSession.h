#pragma once

#include "core/gas/GasCatalogue.h"
#include "core/gas/GasDiagnostics.h"
#include "core/gas/GasLink.h"
#include "core/gas/GasMemoryImages.h"

#include <QObject>
#include <memory>

namespace ventrak {

class MainWindow;
class GasDiagnosticsWindow;

// The gas link as the user drives it: the gas menu of the main window
// ("Старт", "Стоп", "Лог діагностики", the technology log, the diagnostics
// window), the link in its thread, and the models the gas windows show:
// diagnostics() for the diagnostics window, images() for the parameter,
// configuration, error, injector, valve, coefficient and map windows.
// Windows queue their commands through queueCommand().
class GasSession : public QObject {
    Q_OBJECT
public:
    explicit GasSession(MainWindow &main, QObject *parent = nullptr);
    ~GasSession() override;

    GasLink &link() { return *m_link; }
    GasDiagnostics &diagnostics() { return m_diagnostics; }
    GasMemoryImages &images() { return m_images; }
    GasDiagnosticsWindow *window() const;

    // A window's command with the values it needs, taken now. Replaces a
    // command queued earlier and not yet sent.
    void queueCommand(const GasCommand &command);
    // The last command queued (gasCommand).
    const GasCommand &lastCommand() const { return m_lastCommand; }

    // "Старт" / "Стоп" of the gas link menu.
    void start();
    void stop();
    // Between Start and Stop (the "Старт" item is disabled).
    bool active() const { return m_active; }

signals:
    // Start could not go on; the text names the reason (also shown to the user).
    void startFailed(const QString &reason);

private:
    void setStartItemsEnabled(bool enabled);
    void showError(const QString &text);
    void onSpeedConfirmed();

    MainWindow &m_main;
    GasDiagnostics m_diagnostics;
    GasMemoryImages m_images;
    std::unique_ptr<GasLink> m_link;
    GasCommand m_lastCommand;
    QString m_portName;
    bool m_active = false;
};

// Creates the gas session of the main window and connects its menu items.
GasSession *installGasSession(MainWindow &main);

} // namespace ventrak
