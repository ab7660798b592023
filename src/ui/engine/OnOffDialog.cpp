/*
 * Shows the reported state of one on/off output on a large button and turns a click or the space
 * bar into toggleRequested. prepare() stores the command and blanks the button, then showState()
 * fills it in. A press does not touch the label, so it keeps the last reported state until
 * showState() is called again.
 */
#include "ui/engine/OnOffDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

OnOffDialog::OnOffDialog(QWidget *parent) : TrackedDialog(parent)
{
    setCentredOnParent(true);
    setModal(true);
    m_caption = new QLabel(this);
    m_caption->setObjectName(u"Label1"_s);
    m_caption->setAlignment(Qt::AlignCenter);
    QFont captionFont = m_caption->font();
    captionFont.setBold(true);
    m_caption->setFont(captionFont);

    m_button = new QPushButton(this);
    m_button->setObjectName(u"SpeedButton1"_s);
    m_button->setToolTip(u"Можна використовувати клавішу пробіл для керування"_s);
    m_button->setMinimumSize(260, 80);
    QFont big = m_button->font();
    big.setPointSize(20);
    big.setBold(true);
    m_button->setFont(big);
    // The dialog handles the space bar itself; the button must not take it too.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_button);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_button, &QPushButton::clicked, this, &OnOffDialog::pressButton);
    // Runs after the last child is created: findChildren() returns just the widgets that exist by
    // now, and one added later would miss the space bar filter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void OnOffDialog::prepare(const ControlCommand &command)
{
    m_command = command;
    m_caption->setText(command.caption);
    // Blank until showState() runs, so the state of the previous command is not taken for this
    // one's.
    m_button->setText(QString());
    m_button->setStyleSheet(QString());
}

void OnOffDialog::showState(int state)
{
    if (state == 1) {
        m_button->setText(u"Увімкнено"_s);
        m_button->setStyleSheet(u"QPushButton { color: red; }"_s);
    } else {
        m_button->setText(u"Вимкнено"_s);
        m_button->setStyleSheet(QString());
    }
}

QString OnOffDialog::stateText() const
{
    return m_button->text();
}

void OnOffDialog::pressButton()
{
    emit toggleRequested();
}

void OnOffDialog::opening()
{
    setFocus();
}

bool OnOffDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space) {
            // Holding the key toggles once; the repeats are swallowed as well, so the focused
            // child never gets them.
            if (!key->isAutoRepeat())
                pressButton();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void OnOffDialog::keyPressEvent(QKeyEvent *event)
{
    // Keys delivered to the dialog itself, which takes the focus in opening(), do not pass the
    // children's filter.
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat())
            pressButton();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ventrak
