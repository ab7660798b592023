#pragma once

#include "core/common/SharedState.h"
#include "core/gas/GasAnswers.h"
#include "core/gas/GasMemoryLayout.h"

#include <QObject>
#include <QVector>
#include <array>
#include <optional>

namespace ventrak {

// The one place that holds the images of the gas controller memory and the
// values the control answers report, on the UI thread. The gas windows are
// views over it: they read the images, listen to the signals and set the
// window-open flags; the receiver's answers come in through the apply slots.
class GasMemoryImages : public QObject {
    Q_OBJECT
public:
    // The three curves of one map in the map editor: as last read (or the
    // comparison file), as the controller holds it, and the one being edited.
    struct MapCurves {
        QVector<double> reference;  // Series0 / Series1
        QVector<double> controller; // Series2 / Series3
        QVector<double> working;    // Series4 / Series5
    };
    enum CurveFlag { Reference = 1, Controller = 2, Working = 4 };

    explicit GasMemoryImages(SharedState &shared, QObject *parent = nullptr);

    // Windows shown (gasConfigWindowOpen, gasErrorsWindowOpen, gasParamsWindowOpen,
    // gasInjectorWindowOpen), the map shown by the editor (gasOpenMap) and
    // whether a comparison file was loaded there (gasMapCompareLoaded).
    bool configWindowOpen = false;
    bool errorsWindowOpen = false;
    bool paramsWindowOpen = false;
    bool injectorWindowOpen = false;
    std::optional<GasMap> openMap;
    bool mapCompareLoaded = false;

    const GasConfigBits &config() const { return m_config; }
    const GasErrorBits &errors() const { return m_errors; }
    const GasParamValues &params() const { return m_params; }
    double injectorCorrection() const { return m_injectorCorrection; }
    // gasRxData as left by the last memory answer (128 bytes): image 4 of the
    // memory readers.
    const QByteArray &rxData() const { return m_rxData; }

    const MapCurves &curves(GasMap map) const { return m_maps[static_cast<int>(map)]; }
    // Every point of all three curves to `value` (opening a map in the editor).
    void resetMap(GasMap map, double value);
    // Curves changed by the editor itself (dragging, buttons, files).
    void setCurves(GasMap map, const MapCurves &curves);

public slots:
    void applyMemoryAnswer(const ventrak::GasMemoryAnswer &answer);
    void applyOutputAnswer(const ventrak::GasOutputAnswer &answer);
    void applyCoefficientAnswer(const ventrak::GasCoefficientAnswer &answer);

signals:
    // Each signal also means: the window's exchange is done.
    void configAnswered();
    void errorsAnswered();
    void paramsAnswered();
    void injectorCorrectionAnswered();
    // curveFlags: the curves the answer replaced (0 for a single-point write).
    void mapAnswered(ventrak::GasMap map, int curveFlags);
    // Output control: injector (channel 1..4) or gas valve (channel 5).
    void injectorAnswered(const ventrak::GasOutputAnswer &answer);
    // on: nullopt when the controller reported a state we cannot read; the
    // window keeps its caption but the exchange is still done.
    void valveAnswered(std::optional<bool> on);
    void coefficientAnswered(const ventrak::GasCoefficientAnswer &answer);

private:
    void storeRxData(const QByteArray &data);
    void applyMapAnswer(GasMap map, const GasMemoryAnswer &answer);

    SharedState &m_shared;
    GasConfigBits m_config{};
    GasErrorBits m_errors{};
    GasParamValues m_params{};
    double m_injectorCorrection = 1.0;
    QByteArray m_rxData = QByteArray(128, '\0');
    std::array<MapCurves, kGasMapCount> m_maps;
};

} // namespace ventrak
