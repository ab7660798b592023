/*
 * Shows the gas valve's state on one button and switches it by commands put in the Workbench's
 * queue. Opening queues a query and a press queues a write; both disable the button until
 * applyAnswer() runs, so one exchange is under way at a time. Closing the window or losing the
 * link queues ExternalControlOff. After a loss the caller uses linkResumed() first and readAgain()
 * later, which repeats the opening query.
 */
#include "ui/gas/GasValveWindow.h"

#include "core/app/Workbench.h"
#include "ui/ObjectNames.h"
#include "ui/gas/GasExchangeStrip.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

GasValveWindow::GasValveWindow(Workbench &bench, QWidget *parent) : TrackedDialog(parent), m_bench(bench)
{
    setModal(true);
    setCentredOnParent(true);
    m_strip = new GasExchangeStrip(this);
    auto *heading = new QLabel(u"Керування газовим клапаном"_s, this);
    heading->setAlignment(Qt::AlignCenter);
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    m_button = new QPushButton(this);
    m_button->setObjectName(names::SpeedButton1);
    m_button->setToolTip(u"Можна використовувати клавішу пробіл для керування"_s);
    m_button->setMinimumHeight(56);
    QFont big = m_button->font();
    big.setPointSize(18);
    big.setBold(true);
    m_button->setFont(big);
    // The window takes the space bar itself, so a focused button does not press twice.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoDefault(false);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_strip);
    column->addWidget(heading);
    column->addWidget(m_button, 1);
    resize(409, 137);

    connect(m_button, &QPushButton::clicked, this, &GasValveWindow::toggle);
    connect(&bench.gasImages(), &GasMemoryImages::valveAnswered, this, &GasValveWindow::applyAnswer);
    connect(this, &TrackedDialog::closed, this, [this] {
        GasCommand c;
        c.command = gascmd::ExternalControlOff;
        m_bench.queueGasCommand(c);
        m_outputOn = false;
    });
    // Done last, when the children exist. A child that gets a key press passes it through
    // eventFilter(); keyPressEvent() covers the case where the window itself has the focus.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

QString GasValveWindow::buttonText() const { return m_button->text(); }

void GasValveWindow::openAndQuery()
{
    query();
    show();
    raise();
    setFocus();
}

void GasValveWindow::query()
{
    m_linkDown = false;
    GasCommand c;
    c.command = gascmd::GasValve;
    c.channel = 5;
    m_bench.queueGasCommand(c);
    // The state is unknown until the answer, so the button goes blank and cannot be pressed.
    m_outputOn = false;
    m_button->setEnabled(false);
    m_button->setText(QString());
    m_strip->setPending();
}

void GasValveWindow::toggle()
{
    // The space bar calls toggle() directly and is not stopped by a disabled button, so the check
    // has to be here.
    if (!m_button->isEnabled())
        return;
    m_outputOn = !m_outputOn;
    m_button->setText(m_outputOn ? u"УВІМКНЕНО"_s : u"ВИМКНЕНО"_s);
    m_button->setEnabled(false);
    GasCommand c;
    c.command = gascmd::GasValve;
    c.write = true;
    c.channel = 5;
    c.outputOn = m_outputOn;
    m_bench.queueGasCommand(c);
    m_strip->setPending();
}

void GasValveWindow::applyAnswer(std::optional<bool> on)
{
    // An answer that arrives after closing must not bring back a state the hand-back has just
    // ended.
    if (!isOpen())
        return;
    // An empty answer frees the button but leaves its text and m_outputOn as the last query or
    // press set them.
    if (on) {
        m_outputOn = *on;
        m_button->setText(*on ? u"УВІМКНЕНО"_s : u"ВИМКНЕНО"_s);
    }
    m_linkDown = false;
    m_button->setEnabled(true);
    m_strip->setDone();
}

void GasValveWindow::linkLost(const QString &text)
{
    if (!isOpen())
        return;
    GasCommand c;
    c.command = gascmd::ExternalControlOff;
    m_bench.queueGasCommand(c);
    m_outputOn = false;
    m_button->setText(QString());
    m_button->setEnabled(false);
    m_strip->setLinkDown(text);
    m_linkDown = true;
}

bool GasValveWindow::linkResumed()
{
    // A window opened after the loss has cleared m_linkDown in query(), so it is not counted as
    // waiting.
    if (!isOpen() || !m_linkDown)
        return false;
    // The hand-back queued when the link went is on its way now.
    m_strip->setPending();
    return true;
}

void GasValveWindow::readAgain()
{
    // query() clears m_linkDown, so a second call does nothing.
    if (isOpen() && m_linkDown)
        query();
}

bool GasValveWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space) {
            // Holding the key down must not flip the valve over and over. The repeats are still
            // swallowed, so no child acts on them.
            if (!key->isAutoRepeat())
                toggle();
            return true;
        }
    }
    return TrackedDialog::eventFilter(watched, event);
}

void GasValveWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat())
            toggle();
        event->accept();
        return;
    }
    TrackedDialog::keyPressEvent(event);
}

} // namespace ventrak
