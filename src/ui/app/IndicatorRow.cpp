#include "ui/app/IndicatorRow.h"

#include "core/common/IndicatorBits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

struct LampSpec {
    const char16_t *name;
    const char16_t *caption;
    const char16_t *hint;
};

constexpr LampSpec kLamps[kIndicatorCount] = {
    {u"lbPrg", u"ПРГ", u""},
    {u"lbStb", u"СТБ", u""},
    {u"lbXx", u"ХХ", u""},
    {u"lbPxx", u"ПХХ", u""},
    {u"lbPrv", u"ПРВ", u""},
    {u"lbPtn", u"ПТН", u"Ознака забагачення по птужності"},
    {u"lbPrs", u"ПРС", u"Ознака збагачення при прискоренні"},
    {u"lbDtn", u"ДТН", u"Ознака виявлення детонації"},
    {u"lbErr", u"ERR", u"Ознака наявності несправностей"},
    {u"lbTab", u"ТАБ", u"Ознака переключения на таблиці №2"},
    {u"lbObm", u"ОБМ", u"Ознака Ознака обміну даними з ЕБК"},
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
    row->addStretch();
}

QLabel *IndicatorRow::lamp(int index) const
{
    if (index < 0 || index >= kIndicatorCount)
        return nullptr;
    return m_lamps[static_cast<std::size_t>(index)];
}

void IndicatorRow::setIndicatorBits(std::uint16_t bits)
{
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
