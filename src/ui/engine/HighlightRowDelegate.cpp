/*
 * Marks grid rows by changing the style option that the base delegate then paints from.
 */
#include "ui/engine/HighlightRowDelegate.h"

#include "core/tables/ParamTableModel.h"

using namespace Qt::StringLiterals;

namespace ventrak {

QColor HighlightRowDelegate::highlightColor()
{
    // Cream-yellow: marks the row without hiding black text.
    return QColor(0xFF, 0xF0, 0x8C);
}

bool HighlightRowDelegate::isHighlighted(const QModelIndex &index)
{
    return index.isValid() && index.data(ParamTableModel::HighlightRole).toString() == u"1"_s;
}

void HighlightRowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call comes first because it sets backgroundBrush from the model; run later, it
    // would overwrite the highlight.
    QStyledItemDelegate::initStyleOption(option, index);
    if (isHighlighted(index))
        option->backgroundBrush = highlightColor();
}

} // namespace ventrak
