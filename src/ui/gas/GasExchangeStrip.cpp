/*
 * Shows the exchange state of a gas window as a coloured lamp beside a bold sentence. The three
 * setters each store the pending flag and then pass their colours and text to paint, so flag and
 * appearance change together.
 */
#include "ui/gas/GasExchangeStrip.h"

#include "ui/ObjectNames.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace ventrak {

GasExchangeStrip::GasExchangeStrip(QWidget *parent) : QWidget(parent)
{
    m_shape = new QFrame(this);
    m_shape->setObjectName(names::spStatus);
    m_shape->setFixedSize(18, 18);
    m_label = new QLabel(this);
    m_label->setObjectName(names::lbStatus);
    QFont f = m_label->font();
    f.setBold(true);
    m_label->setFont(f);
    m_label->setAutoFillBackground(true);
    // A long sentence (the link-down notice) wraps inside the window rather
    // than widening it across the screen.
    m_label->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_shape);
    row->addWidget(m_label, 1);
    // Start in the finished state, so the label has text and pending() is false before the first
    // exchange.
    setDone();
}

void GasExchangeStrip::paint(const char *shape, const char *textColour, const QString &text)
{
    // A radius of 9 pixels is half of the fixed 18 pixel side, which turns the square frame into a
    // circle.
    m_shape->setStyleSheet(u"QFrame { background: %1; border: 1px solid black; border-radius: 9px; }"_s.arg(
        QLatin1StringView(shape)));
    m_label->setStyleSheet(u"QLabel { color: %1; background: #404040; padding: 2px; }"_s.arg(
        QLatin1StringView(textColour)));
    m_label->setText(text);
}

void GasExchangeStrip::setPending()
{
    m_pending = true;
    paint("red", "#4080ff", u"Обмін даними з блоком керування!!!"_s);
}

void GasExchangeStrip::setDone()
{
    m_pending = false;
    paint("olive", "yellow", u"Обмін завершено, дозволено редагування!!!"_s);
}

// Counts as not pending: the transfer is over, though without an answer.
void GasExchangeStrip::setLinkDown(const QString &text)
{
    m_pending = false;
    paint("gray", "white", text);
}

QString GasExchangeStrip::text() const
{
    return m_label->text();
}

} // namespace ventrak
