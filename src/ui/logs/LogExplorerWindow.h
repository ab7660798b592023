#pragma once

#include "core/files/FolderSpace.h"
#include "ui/widgets/TrackedDialog.h"

#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <functional>

class QCheckBox;
class QCPItemStraightLine;
class QCustomPlot;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QSplitter;
class QTableView;
class QThread;
class QToolButton;

namespace ventrak {

class EngineGridWindow;
class LogExplorerModel;
class LogExportDialog;
class LogMatchStrip;
class LogSearchBar;
class LogScatterWindow;

// "Дослідник логів": a diagnostic log as a grid of the current record and
// five charts of the records from it on, with stepping, playback, marked
// records, the engine-mode flags and the export. Its state is the
// LogExplorerModel; this window shows it and forwards its controls.
class LogExplorerWindow : public TrackedDialog {
    Q_OBJECT
public:
    struct Folders {
        QString log; // where "Відкрити" starts
        QString arr; // array files
        QString workbooks; // suggested folder of the .xlsx files
    };
    // flagsWindow finds the engine-mode flags window (it may be created later).
    LogExplorerWindow(LogExplorerModel *model, std::function<EngineGridWindow *()> flagsWindow, Folders folders,
                      QWidget *parent = nullptr);
    ~LogExplorerWindow() override;

    LogExplorerModel *model() const { return m_model; }
    QCustomPlot *chart(int k) const { return m_charts.at(std::size_t(k - 1)); }
    QTableView *grid() const { return m_grid; }
    LogExportDialog *exportDialog() const { return m_exportDialog; }
    LogSearchBar *searchBar() const { return m_search; }
    LogMatchStrip *matchStrip() const { return m_strip; }
    // The scatter and histogram window; made at its first opening.
    LogScatterWindow *analysisWindow() const { return m_analysis; }

    // What the dialogs would ask, replaceable by the tests: the log to open,
    // the workbook's name, a Yes/No question, a message, opening a workbook.
    std::function<QString()> chooseLog;
    // The second log to compare with.
    std::function<QString()> chooseCompareLog;
    std::function<QString(const QString &suggested)> chooseWorkbook;
    std::function<bool(const QString &question)> confirm;
    std::function<void(const QString &text)> inform;
    // False when no program on this computer opens the workbook.
    std::function<bool(const QString &path)> openWorkbook;
    // "Звіт про діагностику з логу": the open log, over the export range
    // (the whole log when the range does not fit it). Unset: no such item.
    std::function<void(const QString &path, int first, int last)> makeReport;
    // The room of a folder the workbook export writes to; empty for the real
    // file system's.
    FolderSpaceLookup folderSpace;

    // BtnOpen with a chosen file; false (and a message) when it was refused.
    bool openLog(const QString &path);
    // BtnCompare with a chosen file; false (and a message) when it was refused.
    bool openCompareLog(const QString &path);
    // The record and values under the vertical cursor, as its labels show
    // them; empty when the cursor is not over the charts.
    QString cursorText() const;
    // Sets the speed box (held to 0..100) and starts playback.
    void startPlayback(int speed);
    // BtnSave after the dialog: runs the export the dialog holds.
    void runExport();
    bool exportRunning() const;
    void cancelExport();

signals:
    // An export ended: its file (empty when it failed or was cancelled).
    void exportFinished(const QString &path);

public slots:
    // The close button, Escape and the window manager all end here: the
    // closing procedure runs once, whichever way the window goes.
    void reject() override;

protected:
    void opening() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar(class QVBoxLayout *layout);
    void buildCharts(QWidget *panel);
    void onOpenClicked();
    void onSaveClicked();
    void onRecordChanged(int current, int last);
    void onLogOpened();
    void onLogChanged(const QString &text);
    void refreshCharts();
    void drawMarks();
    void drawMatches();
    void onCompareChanged();
    // The vertical cursor at chart point `point` (−1 hides it).
    void placeCursor(int point);
    bool chartMouseEvent(QCustomPlot *plot, QEvent *event);
    void clearCharts();
    void togglePlayback();
    void placeFrozenColumn();
    void setColumnWidths(QTableView *view);
    void refreshFlags();
    void sizeCharts();
    void setNavigationEnabled(bool on);
    void showChartMenu(const QPoint &pos);
    void startArrayExport(int begin, int end);
    void startWorkbookExport();
    void finishExport();
    void showProgress(int all, int process);

    LogExplorerModel *m_model = nullptr;
    EngineGridWindow *flags() const { return m_findFlags ? m_findFlags() : nullptr; }
    std::function<EngineGridWindow *()> m_findFlags;
    Folders m_folders;
    LogExportDialog *m_exportDialog = nullptr;
    LogScatterWindow *m_analysis = nullptr;
    QTableView *m_grid = nullptr;
    // Column "Парам." drawn over the grid's first column, so a row's name
    // stays in sight while the grid scrolls sideways.
    QTableView *m_frozen = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_chartPanel = nullptr;
    std::array<QCustomPlot *, 5> m_charts{};
    std::array<QCheckBox *, 5> m_invert{};
    std::array<QList<QCPItemStraightLine *>, 5> m_markLines; // reused from refresh to refresh
    std::array<QList<class QCPItemRect *>, 5> m_matchRects; // the same for the search matches
    std::array<QCPItemStraightLine *, 5> m_cursorLines{};
    std::array<class QCPItemText *, 5> m_cursorLabels{};
    std::array<class QCPLayer *, 5> m_overlays{};
    int m_cursorPoint = -1;
    // A drag of the charts: where it started.
    bool m_dragging = false;
    double m_dragX = 0;
    int m_dragFirst = 0;
    LogSearchBar *m_search = nullptr;
    LogMatchStrip *m_strip = nullptr;
    QScrollBar *m_scroll2 = nullptr;
    QToolButton *m_compareButton = nullptr;
    QToolButton *m_closeCompare = nullptr;
    QCheckBox *m_together = nullptr;
    QLabel *m_compareLabel = nullptr;
    QScrollBar *m_scroll = nullptr;
    QLabel *m_status = nullptr;
    QSpinBox *m_points = nullptr;
    QSpinBox *m_speed = nullptr;
    QCheckBox *m_modes = nullptr;
    QCheckBox *m_onlyUpper = nullptr;
    QMenu *m_popup = nullptr;
    QList<QToolButton *> m_navButtons;
    QToolButton *m_openButton = nullptr;
    QToolButton *m_saveButton = nullptr;
    QProgressBar *m_pbAll = nullptr;
    QProgressBar *m_pbProcess = nullptr;
    QPushButton *m_stopExport = nullptr;
    QThread *m_exportThread = nullptr;
    std::atomic<bool> m_cancel{false};
    QString m_exportResult;
    QString m_exportError;
    bool m_updatingScroll = false;
};

} // namespace ventrak
