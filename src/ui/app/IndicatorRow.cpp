/*
 * Lays out the lamp strip and keeps its lamps, marker note and log text current from values handed
 * to its setters. The constructor makes one label per kLamps entry, in order, so table position,
 * layout position and bit number are one index. setIndicatorBits compares the new word with m_bits
 * and passes the lamps that differ to paintLamp. The marker note is wiped by a single-shot timer,
 * while the log text stays until setLogActivity changes it.
 */
#include "ui/app/IndicatorRow.h"

#include "core/common/IndicatorBits.h"
#include "ui/ObjectNames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

struct LampSpec {
    const char16_t *name;
    const char16_t *caption;
    const char16_t *hint;
};

// The order is the bit order: a word of 0x0120 has bits 5 and 8 set and lights entries 5 (ПТН) and
// 8 (ERR). Moving an entry changes which bit lights it.
constexpr LampSpec kLamps[kIndicatorCount] = {
    {u"lbPrg", u"ПРГ", u""},
    {u"lbStb", u"СТБ", u""},
    {u"lbXx", u"ХХ", u""},
    {u"lbPxx", u"ПХХ", u""},
    {u"lbPrv", u"ПРВ", u""},
    {u"lbPtn", u"ПТН", u"Ознака збагачення по потужності"},
    {u"lbPrs", u"ПРС", u"Ознака збагачення при прискоренні"},
    {u"lbDtn", u"ДТН", u"Ознака виявлення детонації"},
    {u"lbErr", u"ERR", u"Ознака наявності несправностей"},
    {u"lbTab", u"ТАБ", u"Ознака переключення на таблиці №2"},
    {u"lbObm", u"ОБМ", u"Ознака обміну даними з ЕБК"},
    {u"lbForce", u"ФРС", u"Ознака OnLine керування форсунками"},
    {u"lbUoz", u"УОЗ", u"Ознака OnLine керування кутом запалювання"},
    {u"lbRxx", u"РХХ", u"Ознака OnLine керування регулятором холостого ходу"},
};

const QColor kLampIdle(0xC0, 0xC0, 0xC0);
const QColor kLampLit(0xFF, 0xFF, 0x00);

// A palette, not a style sheet: restyling re-polishes the widget, and the
// lamps change with every diagnostics answer.
void paintLamp(QLabel *lamp, bool lit)
{
    QPalette p = lamp->palette();
    p.setColor(QPalette::Window, lit ? kLampLit : kLampIdle);
    lamp->setPalette(p);
}

} // namespace

IndicatorRow::IndicatorRow(QWidget *parent) : QFrame(parent)
{
    // m_lamps in the header has a literal size of 14, so a changed kIndicatorCount must stop the
    // build here before the loop below runs past the array.
    static_assert(kIndicatorCount == 14);
    setObjectName(u"Panel1"_s);
    setFixedHeight(29);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    for (int i = 0; i < kIndicatorCount; ++i) {
        auto *lamp = new QLabel(QString::fromUtf16(kLamps[i].caption), this);
        lamp->setObjectName(QString::fromUtf16(kLamps[i].name));
        lamp->setToolTip(QString::fromUtf16(kLamps[i].hint));
        lamp->setAlignment(Qt::AlignCenter);
        lamp->setFixedSize(34, 20);
        // Without this a plain label does not fill its background, and the palette colour set by
        // paintLamp would not show.
        lamp->setAutoFillBackground(true);
        paintLamp(lamp, false);
        row->addWidget(lamp);
        m_lamps[static_cast<std::size_t>(i)] = lamp;
    }
    m_marker = new QToolButton(this);
    m_marker->setObjectName(u"sbMitka"_s);
    m_marker->setText(u"Мітка"_s);
    m_marker->setFixedSize(61, 25);
    connect(m_marker, &QToolButton::clicked, this, &IndicatorRow::markerClicked);
    row->addSpacing(6);
    row->addWidget(m_marker);

    m_markerNote = new QLabel(this);
    m_markerNote->setObjectName(names::lbMarkerNote);
    // The note's text length does not count towards the row's width, so a long note cannot widen
    // the window.
    m_markerNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addSpacing(6);
    row->addWidget(m_markerNote, 1);
    m_noteTimer = new QTimer(this);
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(6000);
    connect(m_noteTimer, &QTimer::timeout, m_markerNote, &QLabel::clear);

    // Kept to its text's width at the right end, so it stays whole while the
    // note beside "Мітка" gives way.
    m_logsOn = new QLabel(this);
    m_logsOn->setObjectName(names::lbLogsOn);
    QPalette red = m_logsOn->palette();
    red.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    m_logsOn->setPalette(red);
    m_logsOn->hide();
    row->addWidget(m_logsOn);
}

void IndicatorRow::showMarkerNote(const QString &text)
{
    m_markerNote->setText(text);
    m_markerNote->setToolTip(text);
    // Starting a running timer begins its interval again, so a second note also gets the full six
    // seconds.
    m_noteTimer->start();
}

QString IndicatorRow::markerNote() const
{
    return m_markerNote->text();
}

void IndicatorRow::setLogActivity(const QString &text, const QString &details)
{
    const QString shown = text.isEmpty() ? QString() : u"\u25CF "_s + text;
    if (m_logsOn->text() == shown && m_logsOn->toolTip() == details)
        return;
    m_logsOn->setText(shown);
    m_logsOn->setToolTip(details);
    m_logsOn->setVisible(!text.isEmpty());
}

QString IndicatorRow::logActivityText() const
{
    return m_logsOn->text();
}

QLabel *IndicatorRow::lamp(int index) const
{
    if (index < 0 || index >= kIndicatorCount)
        return nullptr;
    return m_lamps[static_cast<std::size_t>(index)];
}

void IndicatorRow::setIndicatorBits(std::uint16_t bits)
{
    // With m_bits 0x0101 and bits 0x0120, changed is 0x0021: lamp 0 goes idle, lamp 5 lights and
    // lamp 8, lit in both, is left alone.
    const std::uint16_t changed = bits ^ m_bits;
    m_bits = bits;
    if (!changed)
        return;
    for (int i = 0; i < kIndicatorCount; ++i) {
        if ((changed >> i) & 1u)
            paintLamp(m_lamps[static_cast<std::size_t>(i)], (bits >> i) & 1u);
    }
}

} // namespace ventrak
