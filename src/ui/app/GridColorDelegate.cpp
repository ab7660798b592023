/*
 * Paints table cells in colours taken from codes in the model, or in the standard style when
 * colouring is off. paint() asks m_enabled for each cell, so a switch takes effect at the next
 * repaint. The static helpers turn a code into a colour and fall back to the palette's button
 * colour when it yields none; codeColor() returns nullopt instead.
 */
#include "ui/app/GridColorDelegate.h"

#include "core/tables/GridColors.h"
#include "core/tables/ParamTableModel.h"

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
    const auto rgb = intToColor(code);
    if (!rgb)
        return std::nullopt;
    return QColor::fromRgba(*rgb);
}

QColor GridColorDelegate::buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor GridColorDelegate::backgroundFor(const QString &code)
{
    const auto rgb = backgroundColorOf(code);
    return rgb ? QColor::fromRgba(*rgb) : buttonFace();
}

QColor GridColorDelegate::textFor(const QString &code)
{
    const auto rgb = textColorOf(code);
    return rgb ? QColor::fromRgba(*rgb) : buttonFace();
}

void GridColorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    if (!m_enabled || !m_enabled()) {
        // The option is const and shared, so dimming changes a copy.
        QStyleOptionViewItem plain(option);
        if (m_dimmed && m_dimmed(index))
            plain.palette.setColor(QPalette::Text, Qt::gray);
        QStyledItemDelegate::paint(painter, plain, index);
        return;
    }
    // The model's colour-code roles when it has them, else the row's cells.
    QVariant bg = index.data(ParamTableModel::BackgroundCodeRole);
    QVariant fg = index.data(ParamTableModel::TextColorCodeRole);
    // Only an invalid variant falls back to the row's cell; an empty string from the role counts
    // as an answer.
    if (!bg.isValid())
        bg = index.siblingAtColumn(kBackgroundColumn).data();
    if (!fg.isValid())
        fg = index.siblingAtColumn(kTextColumn).data();
    const QString bgCode = bg.toString();
    const QString fgCode = fg.toString();
    // The view uses this painter for other cells too, so pen and font must be restored.
    painter->save();
    painter->fillRect(option.rect, backgroundFor(bgCode));
    painter->setPen(m_dimmed && m_dimmed(index) ? QColor(Qt::gray) : textFor(fgCode));
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data().toString());
    painter->restore();
}

} // namespace ventrak
