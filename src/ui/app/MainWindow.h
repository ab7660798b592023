#pragma once

#include "ui/app/WindowRegistry.h"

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
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QTimer;
class QCustomPlot;

namespace ventrak {

class AppPaths;
class ChartColumn;
class ElidedLabel;
class EngineSession;
class GasSession;
class IndicatorRow;
class LogMarker;
class NoticeBar;
class ParamTableModel;
class SettingsDialog;
class Workbench;
struct SharedState;

// The main window `fmMainForm`: menus, indicator row, live grid, fuel panel,
// three charts and the status bar, a view over the Workbench. It creates
// the subsystems' windows through their sessions (engine, gas, tools), each
// of which registers its windows once in windows().
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Workbench &bench, QWidget *parent = nullptr);
    ~MainWindow() override;

    Workbench &bench() { return m_bench; }
    SharedState &sharedState();
    const AppPaths &paths() const;
    QString iniPath() const;

    EngineSession &engineSession() const { return *m_engineSession; }
    GasSession &gasSession() const { return *m_gasSession; }
    // Built when first asked for.
    SettingsDialog &settingsDialog() const;

    // Whether the firmware image holds unsaved changes, and the editor's save
    // for the answer Yes (false when the image could not be saved). Set by the
    // firmware editor; asked before anything closes, so Cancel keeps
    // everything as it was.
    void setFirmwareGuard(std::function<bool()> modified, std::function<bool()> save);

    QAction *menuAction(const QString &objectName) const;
    void setMenuHandler(const QString &objectName, std::function<void()> handler);

    // Every window of the program, registered by its subsystem.
    WindowRegistry &windows() { return m_windows; }
    const WindowRegistry &windows() const { return m_windows; }
    // A window by objectName (command-line options and tests name windows).
    QWidget *window(const QString &objectName) const;

    // Status bar panels: 0 engine link, 1 engine identification, 2 gas link,
    // 3 gas controller identification.
    void setStatusText(int panel, const QString &text);
    QString statusText(int panel) const;

    // Bit i lights lamp i of the indicator row (yellow), 0 = silver.
    void setIndicatorBits(std::uint16_t bits);
    std::uint16_t indicatorBits() const;

    // Which logs are being written, as the indicator row shows it (empty
    // when none); read from the logs now.
    void refreshLogActivity();
    QString logActivityText() const;
    // What the last press of "Мітка" did, as shown beside it.
    QString markerNote() const;

    // One point per chart (engine speed, ignition angle, idle air valve)
    // into the 51-point rolling charts; ignored while drawCharts is off.
    void addChartPoints(double rpm, double ignitionAngle, double idleValve);
    void resetCharts();
    QCustomPlot *chart(int index) const; // 0 = Chart1, 1 = Chart3, 2 = Chart2

    void setFuelText(const QString &text);

    // What the notice bar says (the settings file, the description tables);
    // empty when it has nothing to tell.
    QString noticeText() const;

    QTableView *mainGrid() const { return m_grid; }
    QAbstractItemModel *mainGridModel() const;
    // The live parameter rows of the main grid (the Workbench's model).
    ParamTableModel *liveModel() const;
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

signals:
    // "Мітка" was pressed (logMarker() already holds 240).
    void markerRequested();
    // The first show finished the start-up sequence.
    void startUpFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildCentral();
    void buildStatusBar();
    void dispatchMenu(const QString &objectName);
    void notBuiltYet(const QString &caption);
    void openSettings();
    // False when the user chose to keep the program open.
    bool confirmExit();
    void shutdown();
    void noteMarker();
    void applyChartHeights();
    void refreshNotices();
    // The model or a diagnostics type changed: the tables it needs are checked.
    void tablesChoiceChanged();

    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, const QString &shortcut = {},
                     int tick = -1);

    Workbench &m_bench;
    std::function<bool()> m_firmwareModified;
    std::function<bool()> m_saveFirmware;

    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    WindowRegistry m_windows;
    EngineSession *m_engineSession = nullptr;
    GasSession *m_gasSession = nullptr;

    IndicatorRow *m_indicatorRow = nullptr;
    NoticeBar *m_notices = nullptr;
    QSplitter *m_splitter = nullptr;
    QTableView *m_grid = nullptr;
    ChartColumn *m_chartColumn = nullptr;
    std::array<ElidedLabel *, 4> m_statusPanels{};
    QTimer *m_logActivityTimer = nullptr;
    bool m_startedUp = false;
    bool m_choosingAtStartUp = false;
    bool m_shutDown = false;
};

} // namespace ventrak
