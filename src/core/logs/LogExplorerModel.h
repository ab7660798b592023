#pragma once

#include "core/logs/LogCharts.h"
#include "core/logs/LogFields.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogNavigation.h"
#include "core/logs/LogRows.h"
#include "core/logs/RecordWindow.h"
#include "core/logs/WindowExtremes.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QTimer;

namespace ventrak {

class ParamTableModel;

// The log explorer's state: the open log, its grid rows and their values for
// the current record, the number of chart points, the five chart parameters
// of the log's kind (kept in the settings file) and the playback timer. The
// window shows it and forwards its controls here.
class LogExplorerModel : public QObject {
    Q_OBJECT
public:
    LogExplorerModel(QString configDir, QString iniPath, QObject *parent = nullptr);
    ~LogExplorerModel() override;

    ParamTableModel *grid() const { return m_grid; }
    const LogFile &log() const { return m_log; }
    const QList<LogRow> &rows() const { return m_rows; }
    const QString &configDir() const { return m_configDir; }
    const QString &iniPath() const { return m_iniPath; }

    // Opens a log read-only and shows its record 0; on failure the previous
    // log is closed, the model keeps no records and `error` says why.
    bool openLog(const QString &path, QString *error = nullptr);
    void closeLog();
    bool hasLog() const { return m_log.isOpen(); }

    int current() const { return m_current; }
    int last() const { return m_log.isOpen() ? m_log.lastRecord() : -1; }
    QString statusText() const;
    bool currentMarked() const { return m_cursor.isMarked(m_current); }
    bool decode11Switch() const { return m_switch; }

    int windowPoints() const { return m_points; }
    void setWindowPoints(int n);

    // Navigation; each shows the record it ends on.
    void goTo(int record);
    void act(NavAction action);
    // False when there is no marked record that way.
    bool previousMark();
    bool nextMark();

    // Playback: a tick steps forward; the end of the log stops it.
    bool playing() const;
    void play();
    void pause();
    void setSpeed(int speed);
    int speed() const { return m_speed; }
    int intervalMs() const;
    void tick();

    // Chart k = 1..5 (0: the red parameter of chart 1).
    const ChartSource &chartSource(int k) const { return m_charts.at(std::size_t(k)); }
    // Makes grid row `row` (0-based) the parameter of chart k and stores it
    // for the log's kind. False when the settings file could not be written.
    bool chooseChart(int k, int row, QString *error = nullptr);
    // The N + 1 points of chart k from the current record.
    QList<double> chartValues(int k) const;
    // The same, kept by the model: a step reads only the record that came
    // into the window. Valid until the next call for chart k.
    const QList<double> &chartWindow(int k) const;
    // The least and greatest of chartWindow(k), kept as the window moves.
    ValueSpan chartSpan(int k) const;
    QString chartTitle(int k) const;
    // Whether chart 1 has a red parameter of this log's kind to draw.
    bool hasRedChart() const { return m_hasRed; }
    // The chart points (0..N) whose records are marked.
    QList<int> markedPoints() const;

    // Values of the engine-mode flags grid for the current record: "Так"
    // when the bit of the row's byte is set; rows without a position keep
    // their text (nullopt).
    QList<std::optional<QString>> flagValues(const QList<QStringList> &flagRows) const;

    void setFuelSettings(const FuelSettings &s) { m_fuel = s; }
    const FuelSettings &fuelSettings() const { return m_fuel; }

    // Zoom and pan: the first record and the number of chart points at once
    // (points held to kMinChartPoints..kMaxChartPoints).
    void setWindow(int first, int points);

    // --- search matches -----------------------------------------------------
    // The records a search found (ascending) and its expression; the charts
    // show them, next/previous step through them.
    void setMatches(const QString &expression, std::vector<int> records);
    void clearMatches();
    const std::vector<int> &matches() const { return m_matches; }
    const QString &matchExpression() const { return m_matchExpression; }
    // False when there is no match that way.
    bool nextMatch();
    bool previousMatch();

    // --- a second log for comparison -----------------------------------------
    // The grid column of the second log's values.
    static constexpr int kCompareColumn = LiveCol::CellCount;
    // Opens a log of the same kind beside the one shown, at the same record
    // (or its last); a log of another kind is refused with the reason.
    bool openCompareLog(const QString &path, QString *error = nullptr);
    void closeCompareLog();
    bool comparing() const;
    const LogFile &compareLog() const;
    int compareCurrent() const { return m_compareCurrent; }
    int compareLast() const;
    // Whether the second log moves with the first (the default).
    bool compareTogether() const { return m_together; }
    void setCompareTogether(bool on) { m_together = on; }
    // Moves the second log alone.
    void goToCompare(int record);
    // The second log's N + 1 points of chart k from its current record.
    const QList<double> &compareChartWindow(int k) const;
    ValueSpan compareChartSpan(int k) const;
    QString compareStatusText() const;

signals:
    void logOpened();
    void logClosed();
    // The file shrank or stopped being readable while it was open: `text`
    // says what happened and what is shown now; the records are those left.
    void logChanged(const QString &text);
    // After the grid values changed: the charts and marks follow.
    void recordChanged(int current, int last);
    void playbackChanged(bool playing);
    void chartChanged(int k);
    void matchesChanged();
    void compareChanged();

private:
    // A chart's values from the current record on and their span, kept
    // between steps and forgotten together.
    struct ChartWindow {
        RecordWindow<double> values;
        WindowExtremes extremes;
        void clear()
        {
            values.clear();
            extremes.clear();
        }
    };

    void refresh();
    void refreshCompare();
    void takeChange();
    void readChartSettings();
    // What the chart windows hold no longer matches the log or the fields.
    void forgetWindows();

    QString m_configDir;
    QString m_iniPath;
    LogFile m_log;
    // The UI thread's reads of the log; an export reads through its own.
    LogCursor m_cursor{m_log, LogCursor::kBulkBlock};
    // The charts' reads keep a block of their own: the records coming into
    // the window lie N records past the grid's.
    LogCursor m_chartCursor{m_log, LogCursor::kBulkBlock};
    mutable std::array<ChartWindow, kChartCount + 1> m_chartWindows;
    mutable RecordWindow<char> m_markWindow;
    bool m_unreadableTold = false;
    QList<LogRow> m_rows;
    ParamTableModel *m_grid = nullptr;
    QTimer *m_timer = nullptr;
    int m_current = 0;
    int m_points = kDefaultChartPoints;
    int m_speed = kDefaultPlaybackSpeed;
    bool m_switch = false;
    bool m_hasRed = false;
    FuelSettings m_fuel;
    std::array<ChartSource, kChartCount + 1> m_charts{};
    std::vector<int> m_matches;
    QString m_matchExpression;

    // The second log, its reads and its chart windows.
    struct Compare;
    std::unique_ptr<Compare> m_compare;
    int m_compareCurrent = 0;
    bool m_together = true;
};

} // namespace ventrak
