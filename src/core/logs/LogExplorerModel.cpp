/*
 * Holds the state behind a log viewer: the open log, the current record, the window length, the
 * chart choices, the search matches and an optional second log to compare with. Navigation,
 * playback and searches end in goTo(), which moves the position and calls refresh(); that takes in
 * changes of the file, fills the grid and then emits recordChanged(). Chart values are computed on
 * request, through windows kept for the current position. Those windows don't notice a new field
 * or changed file contents, so code that changes either must clear them. The cursors likewise need
 * reset() after their log is opened, closed or refitted.
 */
#include "core/logs/LogExplorerModel.h"

#include "core/settings/Ini.h"
#include "core/tables/NumberFormat.h"
#include "core/tables/ParamTableModel.h"

#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ventrak {

// The second log with its own cursors and chart windows. The cursors point to `log`, so it is
// declared before them and the whole object lives on the heap, where handing over the pointer
// doesn't move it. Grid and charts have a cursor each, so reads for one don't push out the block
// held for the other.
struct LogExplorerModel::Compare {
    LogFile log;
    LogCursor cursor{log, LogCursor::kBulkBlock};
    LogCursor chartCursor{log, LogCursor::kBulkBlock};
    // Indexed by chart number like m_charts, with 0 for the red parameter, hence one more than
    // kChartCount.
    mutable std::array<ChartWindow, kChartCount + 1> windows;
    // Set once refreshCompare() has filled the second value column, so closing knows whether there
    // is something to blank.
    bool columnShown = false;
};

LogExplorerModel::LogExplorerModel(QString configDir, QString iniPath, QObject *parent)
    : QObject(parent), m_configDir(std::move(configDir)), m_iniPath(std::move(iniPath))
{
    // One column more than a live table: the values of a second log.
    QStringList headers{u"Парам."_s, u"Знач."_s, u"Од.вим."_s, u"Назва параметру"_s};
    // Pads the headers with empty ones so that the second log's title lands exactly at
    // kCompareColumn.
    while (headers.size() < kCompareColumn)
        headers.append(QString());
    headers.append(u"Знач. 2"_s);
    m_grid = new ParamTableModel(kCompareColumn + 1, headers, this);
    m_timer = new QTimer(this);
    m_timer->setInterval(playbackIntervalMs(m_speed));
    connect(m_timer, &QTimer::timeout, this, &LogExplorerModel::tick);
}

// Defined here because deleting m_compare needs the complete Compare type.
LogExplorerModel::~LogExplorerModel() = default;

bool LogExplorerModel::openLog(const QString &path, QString *error)
{
    pause();
    // Runs while m_rows still describes the old grid, since blanking the second column uses its
    // size.
    closeCompareLog();
    clearMatches();
    m_log.close();
    m_current = 0;
    m_unreadableTold = false;
    const bool opened = m_log.open(path, error);
    // The cursors outlive the log they read: without a reset they would serve the old file's block
    // and keep its size limit. This is needed after a refused file too.
    m_cursor.reset();
    m_chartCursor.reset();
    forgetWindows();
    if (!opened) {
        // The log viewed before is closed: its rows and values must not
        // stay on show as if they were the refused file's.
        m_rows.clear();
        m_grid->setRows({});
        m_hasRed = false;
        emit logClosed();
        return false;
    }
    m_fuel = readFuelSettings(Ini(m_iniPath));
    m_rows = buildLogRows(m_log.kind(), m_configDir);
    QList<GridRow> cells;
    cells.reserve(m_rows.size());
    for (const LogRow &r : m_rows)
        cells.append(r.cells);
    m_grid->setRows(cells);
    // Comes after m_rows is built, because charts without a stored choice look up their defaults
    // in those rows.
    readChartSettings();
    emit logOpened();
    refresh();
    return true;
}

void LogExplorerModel::closeLog()
{
    pause();
    closeCompareLog();
    clearMatches();
    m_log.close();
    m_cursor.reset();
    m_chartCursor.reset();
    forgetWindows();
    emit logClosed();
}

QString LogExplorerModel::statusText() const
{
    return QString::number(m_current) + u"/"_s + QString::number(last());
}

void LogExplorerModel::readChartSettings()
{
    forgetWindows();
    const Ini ini(m_iniPath);
    const QString &kindCode = m_log.kind().kindCode;
    for (int k = 0; k <= kChartCount; ++k) {
        m_charts[std::size_t(k)] = readChartSource(ini, k, kindCode);
        // A chart never chosen for this kind of log shows a parameter worth
        // watching rather than byte 1 under no title; the file stays as it
        // is until the user chooses.
        if (k > 0 && !chartSourceStored(ini, k, kindCode)) {
            if (const auto def = defaultChartSource(m_rows, k, m_log.kind().hasEngine()))
                m_charts[std::size_t(k)] = *def;
        }
    }
    // A red line only for a parameter someone chose: the defaults would
    // draw byte 1 of every record in red.
    m_hasRed = ini.contains(chartSection(0, m_log.kind().kindCode), u"NumByte");
    // Signals go out only when all charts and m_hasRed are set, so a listener to one chart doesn't
    // see old settings for another.
    for (int k = 1; k <= kChartCount; ++k)
        emit chartChanged(k);
}

void LogExplorerModel::setWindowPoints(int n)
{
    // The length is kept even with no log open and applies to the next one.
    m_points = std::clamp(n, kMinChartPoints, kMaxChartPoints);
    if (m_log.isOpen())
        refresh();
}

void LogExplorerModel::goTo(int record)
{
    // The second log keeps its distance to the first, within its records.
    if (m_compare && m_together)
        m_compareCurrent = std::clamp(m_compareCurrent + (record - m_current), 0, std::max(0, compareLast()));
    m_current = record;
    refresh();
}

void LogExplorerModel::setWindow(int first, int points)
{
    // Set before goTo() so that position and length change in a single refresh.
    m_points = std::clamp(points, kMinChartPoints, kMaxChartPoints);
    if (m_log.isOpen())
        goTo(first);
}

void LogExplorerModel::setMatches(const QString &expression, std::vector<int> records)
{
    m_matchExpression = expression;
    m_matches = std::move(records);
    emit matchesChanged();
}

void LogExplorerModel::clearMatches()
{
    if (m_matches.empty() && m_matchExpression.isEmpty())
        return;
    m_matches.clear();
    m_matchExpression.clear();
    emit matchesChanged();
}

bool LogExplorerModel::nextMatch()
{
    // The qualified name is needed: inside the class, nextMatch alone means this method. The
    // records were found earlier and the log may have shrunk since, so one past the end counts as
    // no match.
    const int r = ventrak::nextMatch(m_matches, m_current);
    if (r < 0 || r > last())
        return false;
    pause();
    goTo(r);
    return true;
}

bool LogExplorerModel::previousMatch()
{
    int r = ventrak::previousMatch(m_matches, m_current);
    // Matches of records the log no longer holds are passed over.
    while (r > last())
        r = ventrak::previousMatch(m_matches, r);
    if (r < 0)
        return false;
    pause();
    goTo(r);
    return true;
}

bool LogExplorerModel::openCompareLog(const QString &path, QString *error)
{
    if (!m_log.isOpen()) {
        if (error)
            *error = u"Спочатку відкрийте лог, з яким порівнювати."_s;
        return false;
    }
    // Built aside and put into m_compare only after the checks pass, so a refused file leaves the
    // comparison already on show untouched.
    auto c = std::make_unique<Compare>();
    QString why;
    if (!c->log.open(path, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // The second log is read through the first one's rows and chart fields, whose byte positions
    // hold only for the same kind.
    if (c->log.kind().kindCode != m_log.kind().kindCode) {
        if (error)
            *error = u"Лог %1 іншого типу (%2), ніж відкритий (%3): порівнювати можна лише логи одного типу."_s.arg(
                c->log.baseName() + c->log.kind().extension.toLower(), c->log.kind().extension.toLower(),
                m_log.kind().extension.toLower());
        return false;
    }
    // Both cursors were made before the log was open and still have the limits of a closed one;
    // without the reset they would return no bytes.
    c->cursor.reset();
    c->chartCursor.reset();
    m_compare = std::move(c);
    // Starts at the same record number as the first log, or at the end of a shorter one.
    // compareLast() reads m_compare, so this must follow the move; for a log without records the
    // outer max keeps the position at 0.
    m_compareCurrent = std::clamp(m_current, 0, std::max(0, compareLast()));
    refresh();
    emit compareChanged();
    return true;
}

void LogExplorerModel::closeCompareLog()
{
    if (!m_compare)
        return;
    const bool shown = m_compare->columnShown;
    // Dropped before the grid update and the signal, so listeners already find comparing() false.
    m_compare.reset();
    m_compareCurrent = 0;
    if (shown)
        m_grid->setColumn(kCompareColumn, QStringList(m_rows.size(), QString()));
    emit compareChanged();
}

bool LogExplorerModel::comparing() const
{
    return m_compare != nullptr;
}

const LogFile &LogExplorerModel::compareLog() const
{
    static const LogFile none;
    // An unopened log stands in when nothing is compared, so callers get a valid reference. A
    // reference to the real one ends with closeCompareLog().
    return m_compare ? m_compare->log : none;
}

int LogExplorerModel::compareLast() const
{
    return m_compare ? m_compare->log.lastRecord() : -1;
}

void LogExplorerModel::goToCompare(int record)
{
    if (!m_compare)
        return;
    // Moves the second log alone, which sets the distance that goTo() then carries along.
    m_compareCurrent = std::clamp(record, 0, std::max(0, compareLast()));
    refresh();
}

const QList<double> &LogExplorerModel::compareChartWindow(int k) const
{
    static const QList<double> none;
    if (!m_compare)
        return none;
    const FieldSpec &field = m_charts.at(std::size_t(k)).field;
    const LogCursor &cursor = m_compare->chartCursor;
    // m_points counts steps, so the window holds one value more. The callback must be able to fill
    // any run of n records from `from`, not just the whole window.
    return m_compare->windows.at(std::size_t(k)).values.update(m_compareCurrent, m_points + 1, [&](int from, double *out, int n) {
        ventrak::chartValuesInto(cursor, from, field, out, n);
    });
}

ValueSpan LogExplorerModel::compareChartSpan(int k) const
{
    if (!m_compare)
        return {};
    // The window is brought up to date first, because the extremes are taken from its values at
    // the same position.
    const QList<double> &values = compareChartWindow(k);
    return m_compare->windows.at(std::size_t(k)).extremes.update(m_compareCurrent, values.constData(), values.size());
}

QString LogExplorerModel::compareStatusText() const
{
    if (!m_compare)
        return {};
    return QString::number(m_compareCurrent) + u"/"_s + QString::number(compareLast());
}

void LogExplorerModel::refreshCompare()
{
    if (!m_compare)
        return;
    Compare &c = *m_compare;
    if (c.log.changedUnderUs()) {
        const QString text = c.log.changeText();
        c.log.refit();
        c.cursor.reset();
        c.chartCursor.reset();
        // Values read before the change would otherwise stay in the windows, as the position alone
        // may not have moved.
        for (auto &w : c.windows)
            w.clear();
        m_compareCurrent = std::clamp(m_compareCurrent, 0, std::max(0, compareLast()));
        emit logChanged(u"Лог для порівняння: "_s + text);
    }
    const bool sw = decode11SwitchOf(c.cursor, m_compareCurrent);
    QStringList values;
    values.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const auto v = rowValueText(c.cursor, m_rows.at(i), m_compareCurrent, sw, m_fuel);
        // A row without a value gets an empty cell here, while refresh() keeps the text the first
        // log's cell already has.
        values.append(v ? *v : QString());
    }
    m_grid->setColumn(kCompareColumn, values);
    c.columnShown = true;
}

void LogExplorerModel::act(NavAction action)
{
    if (!m_log.isOpen())
        return;
    const NavStep s = navigate(action, m_current, m_points, last());
    // Playback steps come through here as well, so navigate() can end playback by setting
    // stopPlayback.
    if (s.stopPlayback)
        pause();
    goTo(s.index);
}

bool LogExplorerModel::previousMark()
{
    const int r = previousMarked(m_current, [this](int i) { return m_cursor.isMarked(i); });
    if (r < 0)
        return false;
    pause();
    goTo(r);
    return true;
}

bool LogExplorerModel::nextMark()
{
    const int r = nextMarked(m_current, m_points, last(), [this](int i) { return m_cursor.isMarked(i); });
    if (r < 0)
        return false;
    pause();
    goTo(r);
    return true;
}

bool LogExplorerModel::playing() const
{
    return m_timer->isActive();
}

void LogExplorerModel::play()
{
    // Returning when already playing, as pause() does when stopped, keeps playbackChanged() to
    // real changes; other methods can therefore call pause() without checking.
    if (!m_log.isOpen() || playing())
        return;
    m_timer->start();
    emit playbackChanged(true);
}

void LogExplorerModel::pause()
{
    if (!playing())
        return;
    m_timer->stop();
    emit playbackChanged(false);
}

void LogExplorerModel::setSpeed(int speed)
{
    m_speed = std::clamp(speed, 0, 100);
    // A running timer takes the new interval at once, so the speed can change during playback.
    m_timer->setInterval(playbackIntervalMs(m_speed));
}

int LogExplorerModel::intervalMs() const
{
    return m_timer->interval();
}

void LogExplorerModel::tick()
{
    act(NavAction::StepForward);
}

void LogExplorerModel::takeChange()
{
    // State and text are taken before refit(), which can change the log they describe.
    const bool unreadable = m_log.change() == LogFile::Change::Unreadable || m_log.sizeOnDisk() < 0;
    const QString text = m_log.changeText();
    const bool lost = m_log.refit();
    m_cursor.reset();
    m_chartCursor.reset();
    forgetWindows();
    if (m_current > last())
        m_current = std::max(0, last() - m_points);
    // Playback goes on and nothing is reported when no records were lost, unless the file is
    // unreadable and that hasn't been told yet. Without m_unreadableTold, each refresh during the
    // outage could repeat the message.
    if (!lost && !(unreadable && !m_unreadableTold))
        return;
    pause();
    if (unreadable) {
        // The records stay as they were and read 0; the log may come back
        // (a share reconnected) and is not closed under a running export.
        m_unreadableTold = true;
        emit logChanged(text + u" Значення, які не вдається прочитати, показано як 0."_s);
        return;
    }
    emit logChanged(text + (last() >= 0 ? u" Показано записи, що лишилися: 0–%1."_s.arg(last())
                                        : u" Цілих записів у файлі не лишилося."_s));
}

void LogExplorerModel::refresh()
{
    // Must come first: it may move m_current and resets the cursors that the reads below use.
    if (m_log.changedUnderUs())
        takeChange();
    // Read once for the record and passed to each row, rather than looked up again per row.
    m_switch = decode11SwitchOf(m_cursor, m_current);
    QStringList values;
    values.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const auto v = rowValueText(m_cursor, m_rows.at(i), m_current, m_switch, m_fuel);
        values.append(v ? *v : m_grid->cell(int(i), LiveCol::Value));
    }
    m_grid->setValues(values);
    refreshCompare();
    // Emitted last, when the grid and both positions are settled, since listeners may ask for
    // chart windows in response.
    emit recordChanged(m_current, last());
}

bool LogExplorerModel::chooseChart(int k, int row, QString *error)
{
    if (k < 0 || k > kChartCount || row < 0 || row >= m_rows.size() || !m_log.isOpen())
        return false;
    const ChartSource s = chartSourceOfRow(m_rows.at(row));
    Ini ini(m_iniPath);
    // A failed write doesn't stop the choice: the chart still changes in memory, while the caller
    // gets false and the reason.
    const bool stored = writeChartSource(ini, k, m_log.kind().kindCode, s);
    if (!stored && error)
        *error = ini.lastError();
    // The windows are updated by position and length only, so values of the former field would be
    // taken for the new one's. The second log's charts use the same field and are cleared with
    // them.
    m_chartWindows.at(std::size_t(k)).clear();
    if (m_compare)
        m_compare->windows.at(std::size_t(k)).clear();
    if (k == 0) {
        // The red parameter: kept apart, only chart 1's title shows it.
        m_charts[0] = s;
        m_hasRed = true;
        m_charts[1].title = s.title;
        emit chartChanged(1);
    } else {
        m_charts[std::size_t(k)] = s;
        emit chartChanged(k);
    }
    refresh();
    return stored;
}

QList<double> LogExplorerModel::chartValues(int k) const
{
    // Gives the caller a list of its own, whereas the reference from chartWindow() shows whatever
    // the next update puts there.
    return chartWindow(k);
}

const QList<double> &LogExplorerModel::chartWindow(int k) const
{
    const FieldSpec &field = m_charts.at(std::size_t(k)).field;
    return m_chartWindows.at(std::size_t(k)).values.update(m_current, m_points + 1, [&](int from, double *out, int n) {
        ventrak::chartValuesInto(m_chartCursor, from, field, out, n);
    });
}

ValueSpan LogExplorerModel::chartSpan(int k) const
{
    const QList<double> &values = chartWindow(k);
    return m_chartWindows.at(std::size_t(k)).extremes.update(m_current, values.constData(), values.size());
}

QList<int> LogExplorerModel::markedPoints() const
{
    // Flags are kept per record like the chart values. isMarked() is false outside the log, so a
    // window reaching past the last record adds no marks there.
    const QList<char> &marks = m_markWindow.update(m_current, m_points + 1, [this](int from, char *out, int n) {
        for (int i = 0; i < n; ++i)
            out[i] = m_chartCursor.isMarked(from + i) ? 1 : 0;
    });
    // The same points ventrak::markedPoints gives, found by a search of the
    // kept flags: one call per record through a std::function cost more
    // than the step's mark lines.
    QList<int> points;
    const char *flags = marks.constData();
    const char *end = flags + marks.size();
    // Skips points that lie before record 0: a window starting at -5 is searched from its point 5.
    const qsizetype from = std::clamp<qsizetype>(-qsizetype(m_current), 0, marks.size());
    for (const char *p = flags + from; (p = std::find(p, end, char(1))) != end; ++p)
        points.append(int(p - flags));
    return points;
}

void LogExplorerModel::forgetWindows()
{
    for (auto &w : m_chartWindows)
        w.clear();
    m_markWindow.clear();
    if (m_compare)
        for (auto &w : m_compare->windows)
            w.clear();
}

QString LogExplorerModel::chartTitle(int k) const
{
    return m_charts.at(std::size_t(k)).title;
}

// Returns one entry per flag row, in order. An entry without a value means the row names no usable
// byte or bit, while an empty string means the flag is off.
QList<std::optional<QString>> LogExplorerModel::flagValues(const QList<QStringList> &flagRows) const
{
    QList<std::optional<QString>> out;
    out.reserve(flagRows.size());
    for (const QStringList &row : flagRows) {
        const auto pos = fieldToInt(row.value(WindowCol::Start));
        const auto bit = fieldToInt(row.value(WindowCol::CountOrBit));
        if (!pos || !bit || *pos <= 0) {
            out.append(std::nullopt);
            continue;
        }
        // One byte of the current record is read, and the row's bit is picked from it: a value of
        // 6 has bit 1 set and bit 0 clear.
        const int v = readRaw(m_cursor, m_current, *pos, 1);
        out.append(((v >> *bit) & 1) && *bit >= 0 && *bit < 8 ? u"Так"_s : QString());
    }
    return out;
}

} // namespace ventrak
