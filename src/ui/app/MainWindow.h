#pragma once

#include "core/common/SharedState.h"
#include "core/logs/LogMarker.h"
#include "core/settings/AppPaths.h"
#include "core/tables/RollingSeries.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;
class QCustomPlot;

namespace ventrak {

class DiagnosticLogs;
class LiveChart;
class ParamTableModel;
class SerialPort;

// The main window `fmMainForm`: menus, indicator row, live grid, fuel panel,
// three charts and the status bar. It owns the state both links share and
// the 25 windows of the program.
//
// Other parts plug in through:
//  - setMenuHandler(objectName, fn): the command of a menu item. Items whose
//    command nobody has installed tell the user it is not built yet.
//  - hooks(): the steps of start-up and shutdown that belong to the links,
//    the logs and the firmware editor (see Hooks).
//  - window(name): the registry of the 25 windows, created hidden at
//    start-up in their fixed order (see WindowTable.h to add a window class).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Steps owned by other parts. Each may stay empty; the main window calls
    // those that are set, on the UI thread, in the order documented.
    struct Hooks {
        // Start-up step 4: the engine and gas port names read from the
        // settings (the links also re-read them at every connection).
        std::function<void(const QString &enginePort, const QString &gasPort)> portNamesLoaded;
        // Start-up step 9, when set: fill the main grid for the diagnostics
        // type. Unset: the main window loads Table103.cfg (extended) or
        // Table103S.cfg (normal) into liveModel() itself.
        std::function<bool(int diagType)> loadLiveTable;
        // Shutdown step 2: close ComPort1 and ComPort2.
        std::function<void()> closePorts;
        // Shutdown step 3: release the engine and gas diagnostic log files.
        std::function<void()> releaseDiagnosticLogs;
        // Shutdown step 5 (only while the engine "Старт" item is disabled):
        // end the engine poll thread and close the engine technology log.
        std::function<void()> stopEnginePoll;
        // Shutdown step 6 (only while the gas "Старт" item is disabled).
        std::function<void()> stopGasPoll;
        // Shutdown step 7: does the firmware image hold unsaved changes, and
        // the editor's save command when the user answers Yes.
        std::function<bool()> firmwareModified;
        std::function<void()> saveFirmware;
    };

    // Factory of serial ports for the links: 0 = engine (ComPort1), 1 = gas
    // (ComPort2). Empty means real serial ports; --demo installs simulators.
    using PortFactory = std::function<std::unique_ptr<SerialPort>(int link)>;

    explicit MainWindow(const AppPaths &paths, QWidget *parent = nullptr);
    ~MainWindow() override;

    // --- shared with the other parts ---------------------------------------
    SharedState &sharedState() { return m_state; }
    // The marker the log writers take (one press marks one record).
    LogMarker &logMarker();
    // Diagnostic and technology logs of both links (folder LOG).
    DiagnosticLogs &diagnosticLogs() { return *m_logs; }
    const AppPaths &paths() const { return m_paths; }
    QString iniPath() const { return m_paths.iniPath(); }
    Hooks &hooks() { return m_hooks; }
    void setPortFactory(PortFactory factory) { m_portFactory = std::move(factory); }
    const PortFactory &portFactory() const { return m_portFactory; }
    // A new port for a link (0 engine, 1 gas): from the factory when one is
    // installed, otherwise a real serial port. No parent: the link moves it
    // to its worker thread.
    std::unique_ptr<SerialPort> createPort(int link) const;

    QAction *menuAction(const QString &objectName) const;
    void setMenuHandler(const QString &objectName, std::function<void()> handler);

    // Window registry: the 25 windows by objectName (fmMainForm is this).
    QWidget *window(const QString &objectName) const;
    const QList<QWidget *> &windows() const { return m_windows; }
    template <class W>
    W *windowAs(const QString &objectName) const
    {
        return qobject_cast<W *>(window(objectName));
    }

    // Status bar panels: 0 engine link, 1 engine identification, 2 gas link,
    // 3 gas controller identification.
    void setStatusText(int panel, const QString &text);
    QString statusText(int panel) const;

    // Bit i lights lamp i of the indicator row (yellow), 0 = silver.
    void setIndicatorBits(std::uint16_t bits);
    std::uint16_t indicatorBits() const { return m_indicatorBits; }

    // One point per chart (engine speed, ignition angle, idle air valve)
    // into the 51-point rolling charts; ignored while drawCharts is off.
    void addChartPoints(double rpm, double ignitionAngle, double idleValve);
    void resetCharts();
    QCustomPlot *chart(int index) const; // 0 = Chart1, 1 = Chart3, 2 = Chart2

    void setFuelText(const QString &text);

    QTableView *mainGrid() const { return m_grid; }
    QAbstractItemModel *mainGridModel() const;
    // The live parameter rows of the main grid, loaded at start-up; the
    // engine link refills it at each connection and writes the value column.
    ParamTableModel *liveModel() const { return m_liveModel; }
    // Another model for the grid to show (attribute columns 4-9 hidden).
    void setMainGridModel(QAbstractItemModel *model);

    // --- model and diagnostics-type commands --------------------------------
    // The commands of mmnBlok76/103/113/114 (model 0..3), mmnDiagnSmaleM /
    // mmnDiagnBigM (0 normal / 1 extended) and mmnDiagnSmaleG / mmnDiagnBigG.
    // A diagnostics-type command whose item is disabled does nothing.
    void blokCommand(int model);
    void diagnCommand(int type);
    void gasDiagnCommand(int type);

    // The start-up sequence; run once by the first show.
    void startUp();
    bool startedUp() const { return m_startedUp; }

    // Chart height rule: trunc((window - status bar - fuel panel -
    // indicator row - 68) / 3), never negative.
    static int chartHeightFor(int windowHeight, int statusBarHeight, int fuelPanelHeight,
                              int indicatorRowHeight);

signals:
    // "Мітка" was pressed (logMarker() already holds 240).
    void markerRequested();
    // The first show finished the start-up sequence.
    void startUpFinished();
    // The window is being destroyed and its logs and shared state still
    // exist: link sessions end their threads here.
    void aboutToBeDestroyed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildCentral();
    void buildStatusBar();
    void createWindows();
    void dispatchMenu(const QString &objectName);
    void notBuiltYet(const QString &caption);
    void openSettings();
    void shutdown();
    void applyChartHeights();
    void replotDirtyCharts();
    void showSeries(int index);
    bool loadLiveTableDefault(int diagType);

    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, const QString &shortcut = {},
                     int tick = -1);

    const AppPaths m_paths;
    SharedState m_state;
    std::unique_ptr<DiagnosticLogs> m_logs;
    Hooks m_hooks;
    PortFactory m_portFactory;

    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    QList<QWidget *> m_windows;
    QHash<QString, QWidget *> m_windowByName;

    QFrame *m_indicatorRow = nullptr;
    std::array<QLabel *, 14> m_lamps{};
    std::uint16_t m_indicatorBits = 0;
    QToolButton *m_markerButton = nullptr;
    QSplitter *m_splitter = nullptr;
    QTableView *m_grid = nullptr;
    ParamTableModel *m_liveModel = nullptr;
    QLabel *m_fuelPanel = nullptr;
    std::array<LiveChart *, 3> m_charts{};
    std::array<RollingSeries, 3> m_series{};
    std::array<QLabel *, 4> m_statusPanels{};
    QTimer *m_replotTimer = nullptr;
    bool m_startedUp = false;
    bool m_shutDown = false;
};

} // namespace ventrak
