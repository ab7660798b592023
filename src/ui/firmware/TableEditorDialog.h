#pragma once

#include "core/firmware/FirmwareCatalogue.h"
#include "core/firmware/FirmwareValues.h"
#include "core/firmware/TableEditorMath.h"
#include "core/text/NumberGrid.h"
#include "ui/widgets/TrackedDialog.h"

#include <QVector>

#include <functional>

class QCheckBox;
class QComboBox;
class QCPGraph;
class QCPItemRect;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;

namespace ventrak {

class CurveEditor;
class FirmwareModel;

// `fmEditGrafik2D`: one 2D table (a curve) or 3D table (one curve per
// isoline) of the open image on a chart, beside it a 3D table's heat-map
// grid. Points are dragged with the mouse or changed by the five
// operations over the selected range; nothing reaches the image before "Ок".
class TableEditorDialog : public TrackedDialog {
    Q_OBJECT
public:
    explicit TableEditorDialog(const FirmwareModel &firmware, QWidget *parent = nullptr);
    ~TableEditorDialog() override;

    // Re-initialises the window for `entry`; `isolineList` is its list
    // (3D tables only). False with `error` when the table cannot be shown.
    bool prepare(const CatalogueEntry &entry, const IsolineList *isolineList, QString *error);
    const CatalogueEntry &entry() const { return m_entry; }
    // The working table into `image` (what "Ок" keeps).
    bool store(QByteArray &image) const;

    // The working values of isoline k (0 for 2D tables), as drawn.
    QVector<double> workingValues(int isoline = 0) const;
    // The curve of the image and of the compared image as drawn (empty
    // when not comparing).
    QVector<double> imageValues() const;
    QVector<double> compareValues() const;
    int isolineCount() const { return m_isolines; }
    int selectedIsoline() const;
    void selectIsoline(int k);
    PointRange range() const { return m_range; }
    void setRange(int start, int end);
    bool rangeSelectMode() const { return m_rangeMode; }
    void setRangeSelectMode(bool on);
    QCustomPlot *chart() const { return m_chart; }
    // Pixel of point p of the working curve, for the mouse.
    QPoint pointPixel(int p) const;

    std::function<void(const QString &calibrationName)> help;
    std::function<void(const QString &text)> inform;

public slots:
    void applyOperation(ventrak::TableOp op);
    void undo();
    void redo();

    CurveEditor *curveEditor() const { return m_curve; }

protected:
    void opening() override;

private:
    struct Working {
        QVector<double> values; // 2D: the working curve
        QByteArray work;        // 3D: tableWorkBuffer's table bytes
    };
    void buildChart();
    void redraw();
    void record(const Working &before);
    Working snapshot() const { return {m_values, m_work}; }
    void restore(const Working &w);
    QVector<double> imageCurve(const QByteArray &image, int isoline) const;
    double dragTo(int point, double pointerValue);
    void setWorkingTable(const NumberGrid &after);
    void showRange();

    const FirmwareModel &m_firmware;
    CatalogueEntry m_entry;
    bool m_3d = false;
    int m_isolines = 1;
    int m_divisor = 1; // tableDivisor
    QVector<double> m_values;
    QByteArray m_work;
    Working m_dragStart;
    PointRange m_range;
    bool m_rangeMode = false; // rangeSelectMode
    QList<Working> m_undo;
    QList<Working> m_redo;

    QCustomPlot *m_chart = nullptr;
    QCPGraph *m_compareGraph = nullptr;
    QCPGraph *m_imageGraph = nullptr;
    QCPGraph *m_workGraph = nullptr;
    QCPItemRect *m_rangeRect = nullptr;
    CurveEditor *m_curve = nullptr;
    bool m_isolineFromGrid = false;
    QWidget *m_panel = nullptr;
    QLabel *m_isolineLabel = nullptr;
    QComboBox *m_isolineBox = nullptr;
    QCheckBox *m_all = nullptr;
    QDoubleSpinBox *m_operand = nullptr;
    QWidget *m_rangeRow = nullptr;
    QSlider *m_start = nullptr;
    QSlider *m_end = nullptr;
    QCheckBox *m_online = nullptr;
};

} // namespace ventrak
