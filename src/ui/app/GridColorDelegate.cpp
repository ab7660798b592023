#include "app/GridColorDelegate.h"

#include "settings/Ini.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace ventrak {

GridColorDelegate::GridColorDelegate(std::function<bool()> enabled, QObject *parent)
    : QStyledItemDelegate(parent), m_enabled(std::move(enabled))
{
}

std::optional<QColor> GridColorDelegate::codeColor(int code)
{
    static constexpr QRgb kColours[] = {
        0x000000, 0x800000, 0,        0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080, 0xC0C0C0, 0xFF0000,
        0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4,
    };
    if (code < 0 || code > 20 || code == 2)
        return std::nullopt;
    return QColor::fromRgb(kColours[code]);
}

QColor GridColorDelegate::buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor GridColorDelegate::backgroundFor(const QString &code)
{
    int v = 0;
    if (!Ini::parseInt(code, v))
        return buttonFace();
    return codeColor(v).value_or(buttonFace());
}

QColor GridColorDelegate::textFor(const QString &code)
{
    int v = 0;
    if (!Ini::parseInt(code, v))
        return Qt::black;
    return codeColor(v).value_or(buttonFace());
}

void GridColorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    if (!m_enabled || !m_enabled()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString bgCode = index.siblingAtColumn(kBackgroundColumn).data().toString();
    const QString fgCode = index.siblingAtColumn(kTextColumn).data().toString();
    painter->save();
    painter->fillRect(option.rect, backgroundFor(bgCode));
    painter->setPen(textFor(fgCode));
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data().toString());
    painter->restore();
}

} // namespace ventrak
