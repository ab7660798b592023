/*
 * Runs a typed condition over the open log in a worker thread and steps through the records that
 * match. search() parses the text and starts the worker, which leaves its results in m_found,
 * m_error and m_cancelled; finish() reads them in the GUI thread once the worker has ended and
 * hands the matches to the model. The model's matchesChanged signal brings the count up to date
 * through showCount(). cancel() has to come before those shared fields are reset or the log goes
 * away.
 */
#include "ui/logs/LogSearchBar.h"

#include "core/logs/LogAnalysis.h"
#include "core/logs/LogExplorerModel.h"
#include "core/logs/LogQuery.h"
#include "ui/ObjectNames.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace ventrak {

LogSearchBar::LogSearchBar(LogExplorerModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    namespace n = names::logs;
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(4, 1, 4, 1);
    m_row->setSpacing(4);
    auto *label = new QLabel(u"Пошук:"_s, this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(n::edSearch);
    m_edit->setPlaceholderText(u"N > 3000 && THR > 90 && Alam1 < 0,95"_s);
    m_edit->setToolTip(u"Умова за короткими назвами параметрів таблиці: числа з «.» або «,», "
                       "< <= > >= == !=, && || ! і дужки; прапорець — 1, коли встановлений.\n"
                       "Enter — шукати / наступний збіг, Shift+Enter — попередній, Esc — очистити."_s);
    m_edit->setClearButtonEnabled(true);
    m_edit->installEventFilter(this);
    label->setBuddy(m_edit);
    m_prev = new QToolButton(this);
    m_prev->setObjectName(n::BtnPrevMatch);
    m_prev->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_prev->setToolTip(u"Попередній збіг (Shift+Enter)"_s);
    m_next = new QToolButton(this);
    m_next->setObjectName(n::BtnNextMatch);
    m_next->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_next->setToolTip(u"Наступний збіг (Enter)"_s);
    m_count = new QLabel(this);
    m_count->setObjectName(n::lbMatches);
    m_count->setMinimumWidth(110);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(n::pbSearch);
    m_progress->setRange(0, 1000);
    m_progress->setMaximumWidth(120);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_stop = new QPushButton(u"Зупинити"_s, this);
    m_stop->setObjectName(n::btnStopSearch);
    m_stop->setAutoDefault(false);
    m_stop->hide();
    m_row->addWidget(label);
    m_row->addWidget(m_edit, 1);
    m_row->addWidget(m_prev);
    m_row->addWidget(m_next);
    m_row->addWidget(m_count);
    m_row->addWidget(m_progress);
    m_row->addWidget(m_stop);

    connect(m_prev, &QToolButton::clicked, this, &LogSearchBar::previous);
    connect(m_next, &QToolButton::clicked, this, &LogSearchBar::searchOrNext);
    connect(m_stop, &QPushButton::clicked, this, &LogSearchBar::cancel);
    // The count follows the model, so it is refreshed whoever sets or clears the matches.
    connect(m_model, &LogExplorerModel::matchesChanged, this, &LogSearchBar::showCount);
    connect(m_model, &LogExplorerModel::logClosed, this, &LogSearchBar::cancel);
}

LogSearchBar::~LogSearchBar()
{
    // The worker's lambda captures this, so it has to end before the members it writes are
    // destroyed.
    cancel();
}

bool LogSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter never reaches the dialog's default button from here.
            if (key->modifiers() & Qt::ShiftModifier)
                previous();
            else
                searchOrNext();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // Escape clears the search first; with nothing to clear it
            // closes the explorer as anywhere else.
            if (!running() && m_edit->text().isEmpty() && m_model->matchExpression().isEmpty())
                return false;
            // Stopping a running search leaves its text in the field; a second Escape then clears
            // it.
            if (running())
                cancel();
            else if (!m_edit->text().isEmpty())
                m_edit->clear();
            m_model->clearMatches();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The model gets the expression when finish() files the matches, so Enter pressed while a new text
// is still being searched starts that search over. Outer spaces do not make a text new.
void LogSearchBar::searchOrNext()
{
    // A new expression is searched for; the one already searched steps on.
    if (m_edit->text().trimmed() != m_model->matchExpression().trimmed() || m_model->matchExpression().isEmpty())
        search();
    else
        next();
}

bool LogSearchBar::search()
{
    // Ends the previous worker first, since it shares m_cancel and the result fields reset below.
    cancel();
    const QString text = m_edit->text();
    if (!m_model->hasLog()) {
        showProblem(u"Спочатку відкрийте лог"_s);
        return false;
    }
    if (text.trimmed().isEmpty()) {
        m_model->clearMatches();
        return false;
    }
    QueryError error;
    auto query = LogQuery::parse(text, m_model->rows(), &error);
    if (!query) {
        showProblem(error.message);
        m_edit->setFocus();
        m_edit->setCursorPosition(error.position);
        return false;
    }
    m_cancel = false;
    m_found.clear();
    m_error.clear();
    m_cancelled = false;
    // Kept because the field can be edited while the worker runs; finish() files the matches under
    // the text that was searched.
    m_running = text;
    m_progress->setValue(0);
    m_progress->show();
    m_stop->show();
    m_count->setText(u"Пошук…"_s);
    m_count->setStyleSheet(QString());
    const LogExplorerModel *model = m_model;
    const FuelSettings fuel = m_model->fuelSettings();
    const int last = m_model->last();
    // The log stays open while the worker reads it through a cursor of its
    // own: opening another log or closing the explorer stops it first.
    m_thread = QThread::create([this, model, fuel, last, q = std::move(*query)] {
        LogSearchResult r = searchLog(model->log(), model->rows(), q, fuel, 0, last, [this](qint64 done, qint64 total) {
            // 500 done of 2000 gives 250 thousandths; a total of zero counts as complete and
            // avoids the division.
            const int permille = total > 0 ? int(done * 1000 / total) : 1000;
            // Widgets may be touched in the GUI thread only, so the bar is set by a queued call.
            QMetaObject::invokeMethod(m_progress, [this, permille] { m_progress->setValue(permille); },
                                      Qt::QueuedConnection);
            // False asks searchLog() to stop, so a cancel takes effect at the next progress
            // report.
            return !m_cancel.load();
        });
        m_found = std::move(r.records);
        m_error = r.error;
        m_cancelled = r.cancelled;
    });
    // Queued, so finish() runs in the GUI thread, where it may delete the thread object and touch
    // widgets.
    connect(m_thread, &QThread::finished, this, &LogSearchBar::finish, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void LogSearchBar::cancel()
{
    if (!m_thread)
        return;
    m_cancel = true;
    m_thread->wait();
    // Called directly, so the results are dealt with and the thread is gone when cancel() returns;
    // the queued call finds nothing left to do.
    finish();
}

void LogSearchBar::finish()
{
    // A queued call can arrive after cancel() has already finished its thread, or even after a new
    // search has started; it must not delete a worker that still runs.
    if (!m_thread || !m_thread->isFinished())
        return;
    delete m_thread;
    m_thread = nullptr;
    m_progress->hide();
    m_stop->hide();
    if (m_cancelled || !m_error.isEmpty()) {
        // Clears before the message is shown: the other way round, showCount() would wipe the
        // message when the matches change.
        m_model->clearMatches();
        showProblem(m_cancelled ? u"Пошук зупинено"_s : m_error);
        emit finished(-1);
        return;
    }
    // Taken before the list is moved away below.
    const int count = int(m_found.size());
    // With record 500 shown and matches at 100 and 200, nextMatch() fails and the explorer goes to
    // 100; if record 500 is itself the sole match, it stays there.
    m_model->setMatches(m_running, std::move(m_found));
    m_found = {};
    // From the record shown on; a search that finds only earlier records
    // goes to the first of them.
    if (!m_model->nextMatch() && !m_model->matches().empty() && m_model->matches().front() != m_model->current())
        m_model->goTo(m_model->matches().front());
    // Zero means the search ran through and matched nothing, unlike the −1 of a failed or stopped
    // one.
    emit finished(count);
}

void LogSearchBar::showCount()
{
    if (m_model->matchExpression().isEmpty()) {
        m_count->clear();
        m_count->setStyleSheet(QString());
        return;
    }
    const std::size_t n = m_model->matches().size();
    m_count->setStyleSheet(n == 0 ? u"color: #b00000;"_s : QString());
    m_count->setText(n == 0 ? u"Збігів немає"_s : u"Збігів: %1"_s.arg(n));
}

void LogSearchBar::showProblem(const QString &text)
{
    m_count->setStyleSheet(u"color: #b00000;"_s);
    m_count->setText(text);
    m_count->setToolTip(text);
}

bool LogSearchBar::next()
{
    if (m_model->nextMatch())
        return true;
    // While a search runs the label keeps its progress text, and without an expression there is
    // nothing to report.
    if (!m_model->matchExpression().isEmpty() && !running())
        m_count->setText(u"Далі збігів немає (%1)"_s.arg(m_model->matches().size()));
    return false;
}

bool LogSearchBar::previous()
{
    if (m_model->previousMatch())
        return true;
    if (!m_model->matchExpression().isEmpty() && !running())
        m_count->setText(u"Раніше збігів немає (%1)"_s.arg(m_model->matches().size()));
    return false;
}

} // namespace ventrak
