#pragma once

#include "ui/ObjectNames.h"

#include "core/text/NumberGrid.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QCPGraph;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QTableWidget;

namespace ventrak {

class ValueMarks;

// A curve or a family of curves to edit: the chart whose points are dragged
// with the mouse, a readout of the point under the pointer, the values
// marked on the working curve, and the number grid of the working values
// (one row a point for a curve beside the chart; isolines × points below
// it for a table) with typing, the clipboard and operations on the
// selected cells. The owner keeps the data and its undo history: it
// draws its own graphs on chart(), gives its drag rules and takes every
// change as one step through `commit`.
class CurveEditor : public QWidget {
    Q_OBJECT
public:
    explicit CurveEditor(QWidget *parent = nullptr);
    ~CurveEditor() override;

    QCustomPlot *chart() const { return m_chart; }
    QLabel *readout() const { return m_readout; }
    QTableWidget *pointGrid() const { return m_pointGrid; } // one row a point
    QTableWidget *tableGrid() const { return m_tableGrid; } // isolines × points
    QTableWidget *grid() const;                             // the one shown

    struct Shape {
        QStringList pointLabels;
        QStringList isolineLabels; // empty: a single curve, one row a point
        QString valueCaption;      // the column header of the point grid
        int decimals = 3;          // digits shown after the decimal point
        CellLimits limits;         // what a typed, pasted or computed value is held to
        double heatMin = 0;        // the table grid is coloured from heatMin (blue)
        double heatMax = 0;        // to heatMax (red); no colour when equal
    };
    // A new curve or table: the grid gets its rows and columns once here.
    void setShape(const Shape &shape);
    const Shape &shape() const { return m_shape; }
    bool isTable() const { return !m_shape.isolineLabels.isEmpty(); }
    // The working values, isolines × points (1 × points for a curve). Only
    // the cells whose text changes are touched.
    void setValues(const NumberGrid &values);
    const NumberGrid &values() const { return m_values; }
    // The isoline drawn on the chart is highlighted in the table grid;
    // `selectRow` also selects its row.
    void setCurrentIsoline(int k, bool selectRow);

    // The graphs whose points the mouse takes; the graph whose values are
    // written beside its points.
    void setGrabGraphs(const QList<QCPGraph *> &graphs) { m_grab = graphs; }
    void setMarkedGraph(QCPGraph *graph);
    // The marks as drawn for each point of the marked graph.
    QStringList valueMarkTexts() const;
    int draggedPoint() const { return m_dragged; }
    void cancelDrag() { m_dragged = -1; }

    // The owner's rules. dragTo stores the value under the pointer for the
    // point (snapped and limited as the owner's editor does) and returns
    // what the point now holds. quantize gives what a stored value reads
    // back as. commit takes the whole new working table as one change.
    std::function<void(int point)> dragStarted;
    std::function<double(int point, double pointerValue)> dragTo;
    std::function<void(int point)> dragEnded;
    std::function<double(double value)> quantize;
    std::function<void(const NumberGrid &after)> commit;
    std::function<void(const QString &text)> refuse; // a refused paste or operation

    // Editing in grid coordinates (row, column of grid()).
    bool typeCell(int row, int column, const QString &text);
    void selectCells(const CellRect &cells);
    void applyToSelection(GridOp op);
    void applyToSelection(GridOp op, double operand);
    QDoubleSpinBox *operandBox() const { return m_operand; }
    QString selectionText() const; // the selected cells as tab-separated text
    void copyToClipboard();
    bool pasteText(const QString &text);
    void pasteFromClipboard();
    // What the last edit said: cells held to a limit, a refusal; empty when all went in.
    QString notice() const;

signals:
    // A cell of the table grid was clicked: its isoline is wanted on the chart.
    void isolineClicked(int k);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableWidget *makeGrid();
    NumberGrid viewGrid() const;
    NumberGrid fromView(const NumberGrid &view) const;
    std::optional<CellRect> selection() const;
    void finish(const NumberGrid &viewBefore, const GridEdit &edit);
    QString cellName(int row, int column) const;
    QString cellText(double v) const;
    void showNotice(const QString &text, bool refused);
    int nearestPoint(const QPointF &pos) const;
    void showReadout(int point, bool dragging);
    void updateCell(int row, int column, double value);

    QCustomPlot *m_chart = nullptr;
    QLabel *m_readout = nullptr;
    QLabel *m_notice = nullptr;
    QTableWidget *m_pointGrid = nullptr;
    QTableWidget *m_tableGrid = nullptr;
    QDoubleSpinBox *m_operand = nullptr;
    ValueMarks *m_marks = nullptr;
    QList<QCPGraph *> m_grab;
    Shape m_shape;
    NumberGrid m_values;
    int m_dragged = -1;
    int m_isoline = 0;
    bool m_filling = false;
};

} // namespace ventrak
