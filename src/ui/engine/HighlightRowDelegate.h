#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace ventrak {

// Draws a row of an engine window grid on the highlight colour when its
// highlight cell (ParamTableModel::HighlightRole) holds exactly "1".
class HighlightRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor highlightColor();
    static bool isHighlighted(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace ventrak
