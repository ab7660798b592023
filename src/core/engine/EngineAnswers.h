#pragma once

// Value-type batches the engine receiver hands to the user interface, one
// struct per decoded answer, sent by queued signals.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ventrak {

// Indicator labels in the order of the indicator row.
enum class Indicator { Prg, Stb, Xx, Pxx, Prv, Ptn, Prs, Dtn, Err, Tab, Obm, Force, Uoz, Rxx, Count };
using IndicatorBits = std::array<bool, std::size_t(Indicator::Count)>;

struct ChartPoints {
    double rpm = 0;
    double ignitionAngle = 0;
    double idleValve = 0;
};

// One extended or normal diagnostics answer.
struct EngineDiagBatch {
    bool extended = true;
    // Value cell of every main-grid row (index = row; row 0 the header); a
    // null string leaves the cell as it is.
    QStringList liveValues;
    std::optional<ChartPoints> charts; // when drawCharts is on
    ChartPoints points;                // the same values, whatever drawCharts says
    QString fuelText;                  // Panel5
    IndicatorBits indicators{};
    std::optional<double> klav;
    QString klavText; // "KLZ=..." for stKlav
    std::optional<double> alam1;
    QString alam1Text; // "U lambda = ..." for stUlambda
    QByteArray configBytes;  // normal answers: positions 12..15
    QStringList flagsValues; // extended answers while the flags window is open (index = row)
};

// ADC or service-records answer: value cells of the window's grid. A null
// string leaves the cell as it is; any other string, empty too, is written.
struct EngineGridBatch {
    enum class Kind { Adc, Service };
    Kind kind = Kind::Adc;
    QStringList values;
};

// Current errors: the value of every row of the full list ("Так" or empty).
struct CurrentErrorsBatch {
    QStringList values;
};

// Stored trouble codes: the memo text, and what it says as data.
struct StoredErrorsBatch {
    QString memoText;
    bool read = false;    // the ECU gave its codes
    bool refused = false; // the ECU refused to give them
    QStringList codes;    // "P0130", in the order of the answer
    QStringList lines;    // the catalogue line of each code; empty when none
};

// Throttle calibration dialog.
struct CalibrationBatch {
    std::optional<QString> voltageText; // Label1
    std::optional<int> progress;        // pbAcpDPDZ 0..5000
    std::optional<QString> buttonText;  // BitBtn1
    std::optional<QString> instruction; // Label2
};

// Answer to a control read or write.
struct ControlAnswerBatch {
    int type = 0;
    std::optional<QString> valueText; // set-value dialog
    std::optional<double> value;
    std::optional<int> onOffState; // on/off dialog
};

} // namespace ventrak

Q_DECLARE_METATYPE(ventrak::EngineDiagBatch)
Q_DECLARE_METATYPE(ventrak::EngineGridBatch)
Q_DECLARE_METATYPE(ventrak::CurrentErrorsBatch)
Q_DECLARE_METATYPE(ventrak::StoredErrorsBatch)
Q_DECLARE_METATYPE(ventrak::CalibrationBatch)
Q_DECLARE_METATYPE(ventrak::ControlAnswerBatch)
