#pragma once

#include "core/logs/LogAnalysis.h"
#include "core/logs/LogQuery.h"
#include "ui/widgets/TrackedDialog.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QCPBars;
class QCPColorMap;
class QCPColorScale;
class QCPItemTracer;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QThread;

namespace ventrak {

class LogExplorerModel;

// "Аналіз логу": one parameter of the explorer's log against another as a
// density image, coloured by the count of records or by the mean of a third,
// and the histogram of one parameter; over a range of records, optionally
// only the records a search expression keeps. A pass over the records runs in
// a worker that reads the log through a cursor of its own; a click on the
// image takes the explorer to the nearest record.
class LogScatterWindow : public TrackedDialog {
    Q_OBJECT
public:
    enum class Mode { Scatter, Histogram };

    // exportRange gives the records the export dialog holds (begin, end).
    LogScatterWindow(LogExplorerModel *model, std::function<std::pair<int, int>()> exportRange,
                     QWidget *parent = nullptr);
    ~LogScatterWindow() override;

    // Shows the page of `mode` for the log the explorer holds and builds it.
    void showFor(Mode mode);
    Mode mode() const;

    // "Побудувати": starts the pass of the page shown; false, with the reason
    // under the plot, when the inputs are wrong or no log is open.
    bool build();
    bool analysisRunning() const { return m_thread != nullptr; }
    // Stops a running pass and waits for its worker: the log must stay open
    // while it reads, so whoever closes or replaces the log calls this first.
    void cancelAnalysis();

    // A click on the image at (x, y) in the axes' values: the explorer goes
    // to the nearest record with a point; the record, −1 when none.
    int goToNearest(double x, double y);

    const ScatterDensity &density() const { return m_density; }
    const LogHistogram &histogram() const { return m_histogram; }
    QCustomPlot *scatterPlot() const { return m_scatterPlot; }
    QCustomPlot *histogramPlot() const { return m_histogramPlot; }

signals:
    // A pass ended (built, failed or cancelled).
    void analysisFinished();

private:
    void fillParameters();
    void clearResults();
    void setRange(int first, int last);
    void useExportRange();
    void startWorker(std::function<void()> work);
    void finishWorker();
    void showProgress(int permille);
    void drawScatter();
    void drawHistogram();
    void tell(const QString &text, bool fault = false);
    int comboRow(const QComboBox *box) const;
    QString rowLabel(int row) const;

    LogExplorerModel *m_model;
    std::function<std::pair<int, int>()> m_exportRange;

    QTabWidget *m_tabs = nullptr;
    QComboBox *m_x = nullptr;
    QComboBox *m_y = nullptr;
    QComboBox *m_colour = nullptr;
    QComboBox *m_histRow = nullptr;
    QSpinBox *m_bins = nullptr;
    QLineEdit *m_where = nullptr;
    QSpinBox *m_first = nullptr;
    QSpinBox *m_last = nullptr;
    QPushButton *m_build = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QCustomPlot *m_scatterPlot = nullptr;
    QCPColorMap *m_map = nullptr;
    QCPColorScale *m_scale = nullptr;
    QCPItemTracer *m_picked = nullptr;
    QCustomPlot *m_histogramPlot = nullptr;
    QCPBars *m_bars = nullptr;

    // What the worker reads and writes: the filter and the request stay
    // unchanged while it runs; the results are taken once it has ended.
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::optional<LogQuery> m_query;
    Mode m_running = Mode::Scatter;
    ScatterDensity m_density;
    LogHistogram m_histogram;
    ScatterDensity m_pendingDensity;
    LogHistogram m_pendingHistogram;
    // What the last pass was asked, for its labels.
    int m_builtFirst = 0, m_builtLast = -1;
    int m_builtX = -1, m_builtY = -1, m_builtColour = -1, m_builtHistRow = -1;
    QString m_builtWhere;
};

} // namespace ventrak
