#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace ventrak {

// Paints a live-data grid cell in its row's colours: background from the
// colour code in attribute column 7, text from column 9. A code that is not
// an integer gives the button-face background or black text; a code with
// no colour (2 among them) gives the button face. Before the table is
// loaded (`enabled` false) cells are drawn plainly.
class GridColorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kBackgroundColumn = 7;
    static constexpr int kTextColumn = 9;

    explicit GridColorDelegate(std::function<bool()> enabled, QObject *parent = nullptr);

    // Cells whose text is drawn grey (values that are no longer live).
    void setDimmed(std::function<bool(const QModelIndex &)> dimmed) { m_dimmed = std::move(dimmed); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The colours a row is drawn in, from its two code cells.
    static QColor backgroundFor(const QString &code);
    static QColor textFor(const QString &code);
    static std::optional<QColor> codeColor(int code);
    static QColor buttonFace();

private:
    std::function<bool()> m_enabled;
    std::function<bool(const QModelIndex &)> m_dimmed;
};

} // namespace ventrak
