#pragma once

#include <QWidget>

#include <atomic>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QToolButton;
class QHBoxLayout;

namespace ventrak {

class LogExplorerModel;

// The explorer's search row: an expression over the grid's short names,
// searched over the whole log in a worker (with progress and a stop
// button), the count of matches, and next / previous (Enter, Shift+Enter).
// The matches are kept by the model, which the charts draw from.
class LogSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit LogSearchBar(LogExplorerModel *model, QWidget *parent = nullptr);
    ~LogSearchBar() override;

    QLineEdit *edit() const { return m_edit; }
    QHBoxLayout *row() const { return m_row; }

    // Searches for the text of the field (false and the reason shown when
    // the expression is bad); the matches come with finished().
    bool search();
    bool running() const { return m_thread != nullptr; }
    // Stops a running search and waits for its worker: before the log is
    // closed or another one opened.
    void cancel();
    // Next / previous match from the current record; false (and a word in
    // the count's place) when there is none that way.
    bool next();
    bool previous();
    // Enter and the next button: search for a changed expression, else next.
    void searchOrNext();

signals:
    // A search ended: its matches (−1 when it failed or was stopped).
    void finished(int matches);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish();
    void showCount();
    void showProblem(const QString &text);

    LogExplorerModel *m_model;
    QHBoxLayout *m_row = nullptr;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_prev = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_count = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_stop = nullptr;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    // Written by the worker, read once it has finished.
    std::vector<int> m_found;
    QString m_error;
    bool m_cancelled = false;
    QString m_running; // the expression being searched
};

} // namespace ventrak
