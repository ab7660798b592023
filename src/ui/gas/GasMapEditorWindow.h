#pragma once

#include "core/gas/GasCatalogue.h"
#include "core/gas/GasMemoryLayout.h"
#include "core/logs/ArrFile.h"
#include "core/maps/AutoCorrection.h"
#include "core/maps/CurveHistory.h"
#include "core/maps/GasMapCatalogue.h"
#include "ui/widgets/TrackedDialog.h"

class QCheckBox;
class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;
class QDoubleSpinBox;
class QLabel;
class QMouseEvent;
class QPushButton;
class QSlider;
class QToolButton;

namespace ventrak {

class ArrayOverlayLayer;
class AutoCorrectionDialog;
class CurveEditor;
class GasExchangeStrip;
class Workbench;

// The editor of one of the gas controller's ten maps: the reference,
// controller and working curves over the map's points, the transfers
// through the gas command queue, dragging, the buttons, map text files and
// undo / redo of the working curve. The curves themselves live in the
// Workbench's GasMemoryImages.
class GasMapEditorWindow : public TrackedDialog {
    Q_OBJECT
public:
    explicit GasMapEditorWindow(Workbench &bench, QWidget *parent = nullptr);
    ~GasMapEditorWindow() override;

    // Re-initialises the window for `map` and queues a whole-map read.
    void openMap(GasMap map);
    GasMap map() const { return m_map; }
    QVector<double> working() const;
    bool chartEnabled() const;
    // Points of the working curve that differ from the controller's copy.
    QVector<bool> changedPoints() const;
    // Pixel of point k of the working curve on the chart, for the mouse.
    QPoint pointPixel(int k) const;
    QCustomPlot *chart() const { return m_chart; }

    // "Авто": the dialog asks for the settings before a start.
    void setAutoCorrectionDialog(AutoCorrectionDialog *dialog) { m_autoDialog = dialog; }
    bool autoCorrectionOn() const { return m_autoOn; }
    void startAutoCorrection(const AutoSettings &settings);
    void stopAutoCorrection();
    // One diagnostic answer with gas pressure P (ADC, rounded).
    void autoCorrectionStep(int pressure);
    // Steps made since the correction was started, and the writes among
    // them repeated because their answer was lost.
    int autoSteps() const { return m_autoSteps; }
    int autoRewrites() const { return m_autoRewrites; }
    // What the label beside the live values tells of the running correction.
    QString autoStateText() const;

    // "M": the averages of an arr file drawn over absMpxMap or rpmMap,
    // filtered by the bar below the buttons when `filter`. False when the
    // file could not be read (the overlay stays as it was); `message` gets
    // why, or the fields that were not numbers.
    bool loadArray(const QString &path, bool filter, QString *message = nullptr);
    void arrayOverlayOff();
    bool arrayOverlayOn() const { return m_arrayOn; }
    const ArrTable &arrayData() const { return m_arrayData; }
    // Centres of the crosses drawn at the chart's current size.
    QVector<QPoint> arrayCrossPixels() const;

public slots:
    void readMap();
    void writeMap();
    void undo();
    void redo();
    void applyOperation(ventrak::MapOperation op);
    // The file actions without their dialogs; false with a message shown.
    // `done` gets what to say after a load ("Ok!" and the fields read as 0).
    bool saveTo(const QString &path);
    bool loadFrom(const QString &path, bool forComparison, QString *done = nullptr);

    CurveEditor *curveEditor() const { return m_curve; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildChart();
    void mapAnswered(GasMap map, int flags);
    void requestWritten(const QByteArray &request);
    void transferLost(const GasCommand &command);
    void showAutoState();
    void queue(bool write, int point);
    void setWorking(const QVector<double> &curve, bool record);
    void redraw();
    double dragTo(int point, double pointerValue);
    void release(int point);
    void saveDialog();
    void loadDialog(bool forComparison);
    void showOperatingPoint(const QByteArray &frame);
    void autoClicked();
    void massClicked();
    void filterMoved(int position);
    QString label(MapCurve curve, int k) const;
    void fitPointLabels();

    Workbench &m_bench;
    GasMap m_map = GasMap::pressureMap;
    QVector<double> m_dragStart;
    CurveHistory m_history;
    CurveEditor *m_curve = nullptr;
    QCustomPlot *m_chart = nullptr;
    QCPGraph *m_reference = nullptr;
    QCPGraph *m_controller = nullptr;
    QCPGraph *m_working = nullptr;
    QCPGraph *m_changed = nullptr;
    QCPItemStraightLine *m_marker = nullptr;
    double m_tickPoints = 0; // the point size the point labels are drawn at when they fit
    GasExchangeStrip *m_strip = nullptr;
    QLabel *m_live = nullptr;
    QPushButton *m_write = nullptr;
    QPushButton *m_loadButton = nullptr;
    QPushButton *m_compareButton = nullptr;
    QCheckBox *m_linear = nullptr;
    QCheckBox *m_round = nullptr;
    QCheckBox *m_online = nullptr;
    QCheckBox *m_markerBox = nullptr;
    QDoubleSpinBox *m_operand = nullptr;
    QToolButton *m_auto = nullptr;
    QToolButton *m_mass = nullptr;
    QWidget *m_panel = nullptr;
    QSlider *m_filter = nullptr; // tbXXX
    ArrayOverlayLayer *m_overlay = nullptr;
    bool m_arrayOn = false; // arrayOverlayOn
    ArrTable m_arrayData;
    AutoCorrectionDialog *m_autoDialog = nullptr;
    bool m_autoOn = false; // autoCorrectionOn
    AutoSettings m_autoSettings;
    AutoCorrectionCounter m_autoCounter;
    std::optional<int> m_autoWrite; // the point whose write awaits its answer
    // The editor's last transfer until its answer: its request, and whether
    // the link has sent it yet.
    GasCommand m_transfer;
    std::optional<QByteArray> m_transferRequest;
    bool m_transferSent = false;
    int m_autoSteps = 0;
    int m_autoRewrites = 0;
    QLabel *m_autoState = nullptr;
};

} // namespace ventrak
