/*
 * Shows one wrapped message with a close button, and the label's text is the only copy of the
 * message. setText compares against that text to decide whether to show the bar, and the show,
 * hide and resize events emit takenHeightChanged so that a listener can read takenHeight again.
 */
#include "ui/app/NoticeBar.h"
#include "ui/ObjectNames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace ventrak {

NoticeBar::NoticeBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(names::pnNotice);
    // Painted by the bar itself (paintEvent), not by a style sheet: a style
    // sheet puts the whole window's widgets through the slower style-sheet
    // style and costs start-up its parsing.
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 3, 3);
    m_label = new QLabel(this);
    m_label->setObjectName(names::lbNotice);
    m_label->setWordWrap(true);
    // Markup characters in a message appear as typed instead of being interpreted.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont plain = m_label->font();
    plain.setBold(false);
    m_label->setFont(plain);
    row->addWidget(m_label, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(names::btnNoticeClose);
    m_close->setText(u"✕"_s);
    m_close->setToolTip(u"Сховати"_s);
    m_close->setAutoRaise(true);
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);
    // An explicit hide keeps the bar from appearing along with its parent when that is first
    // shown.
    hide();
}

void NoticeBar::setText(const QString &text)
{
    if (text == m_label->text() && (isVisible() || text.isEmpty()))
        return;
    // Must be read before the label is overwritten. Repeating a message the user has closed gives
    // false here, so the bar stays hidden.
    const bool changed = text != m_label->text();
    m_label->setText(text);
    if (text.isEmpty())
        hide();
    else if (changed)
        show();
}

QString NoticeBar::text() const
{
    return m_label->text();
}

int NoticeBar::takenHeight() const
{
    return isVisible() ? height() : 0;
}

void NoticeBar::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    emit takenHeightChanged();
}

void NoticeBar::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit takenHeightChanged();
}

void NoticeBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFF, 0xF3, 0xC4));
    painter.setPen(QColor(0xC8, 0xA4, 0x00));
    // The one-pixel pen draws past the rectangle's size: a 200x40 bar needs 199x39 to keep its
    // right and bottom edges inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void NoticeBar::resizeEvent(QResizeEvent *event)
{
    const int before = event->oldSize().height();
    QFrame::resizeEvent(event);
    // A change of width alone is not reported.
    if (height() != before)
        emit takenHeightChanged();
}

} // namespace ventrak
