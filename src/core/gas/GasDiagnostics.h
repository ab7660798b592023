#pragma once

#include "core/gas/GasAnswers.h"
#include "core/gas/GasMemoryLayout.h"
#include "core/tables/DecodeCodes.h"
#include "core/tables/ParamTableModel.h"
#include "core/tables/RollingSeries.h"

#include <QObject>
#include <array>
#include <optional>
#include <vector>

namespace ventrak {

class Ini;

// What chart k of the gas diagnostics window plots (`gasChartField` k): frame
// position, byte count and decode code, decoded with bit 0.
struct GasChartField {
    QString title;
    int numByte = 1;
    int cntByte = 1;
    int algoritm = 1;
};

// Frame positions of the values the receiver reads itself.
struct GasDiagPositions {
    int gasTemp;     // raw, code 5
    int gasPressure; // ADC, 2 bytes
    int absPressure; // ADC, 2 bytes
};
GasDiagPositions gasDiagPositions(bool extended);

// Live labels that follow the last queued command.
struct GasLiveLabels {
    QString mapLabel;      // map editor Label1 (commands 4, 5, 18, 20); empty otherwise
    QString pressureLabel; // coefficient window stP (commands 15, 16)
    QString tempLabel;     // coefficient window stT
};
GasLiveLabels gasLiveLabels(int lastCommand, const QByteArray &frame, bool extended, const DecodeContext &ctx);
// The value the operating-point line of an open map follows (pressure ADC,
// raw gas temperature byte or absolute-pressure ADC); nullopt for the maps
// that have no such line.
std::optional<double> gasOperatingPointValue(GasMap map, const QByteArray &frame, bool extended);
// Chart heights in a panel: charts 1-4 get a fifth each, chart 5 the rest.
std::array<int, 5> gasChartHeights(int panelHeight);

// The data of the gas diagnostics window on the UI thread: the parameter
// grid (a model the window shows), the five chart selections and their
// 51-point series, and what each diagnostic answer derives (gasFormulaFlag,
// live labels). The window is a view over it; the grid fills whether or not
// the window is shown.
class GasDiagnostics : public QObject {
    Q_OBJECT
public:
    static constexpr int kCharts = 5;

    explicit GasDiagnostics(QObject *parent = nullptr);

    ParamTableModel *model() const { return m_model; }

    // The table for the diagnostics kind ("B" extended, "S" short). False
    // when it could not be read at all (the grid keeps its rows); a table that
    // ends early keeps the rows read.
    bool loadTable(const QString &path, bool extended);
    bool extended() const { return m_extended; }
    QString tableSuffix() const { return m_extended ? QStringLiteral("B") : QStringLiteral("S"); }

    // Charts: emptied and filled with 51 zeros.
    void resetCharts();
    const RollingSeries &series(int chart) const { return m_series[static_cast<size_t>(chart)]; }
    const GasChartField &chartField(int chart) const { return m_fields[static_cast<size_t>(chart)]; }
    // "Малювати графіки".
    bool drawCharts() const { return m_drawCharts; }
    void setDrawCharts(bool on) { m_drawCharts = on; }

    // The five selections from sections "GRAFIK01_" ... "GRAFIK05_" + suffix.
    void loadChartSelections(const Ini &ini);
    // Pop-up "Графік №k" (k = 0..4) on a model row: stores the row's name,
    // unit, position, count and code in chart k's section and plots it.
    bool selectChart(int chart, int row, Ini &ini);

    bool formulaFlag() const { return m_formulaFlag; }
    const QByteArray &lastFrame() const { return m_lastFrame; }
    void setLastCommand(int command) { m_lastCommand = command; }
    int lastCommand() const { return m_lastCommand; }

public slots:
    // One diagnostic answer: grid values, gasFormulaFlag, chart points, live labels.
    void applyDiagnostic(const ventrak::GasDiagFrame &frame);

signals:
    void chartTitleChanged(int chart, const QString &title);
    // New points in the charts (only while drawing is on).
    void chartsChanged();
    void chartsReset();
    void liveLabelsChanged(const ventrak::GasLiveLabels &labels);
    // For the automatic map correction: the answer and its gas pressure (ADC, rounded).
    void diagnosticApplied(const QByteArray &frame, int gasPressureAdc);

private:
    ParamTableModel *m_model;
    bool m_extended = false;
    bool m_drawCharts = false;
    bool m_formulaFlag = false;
    int m_lastCommand = 0;
    QByteArray m_lastFrame;
    std::array<GasChartField, kCharts> m_fields{};
    std::array<RollingSeries, kCharts> m_series{};
    // Each grid row's fields, read from its cells once per table, and the
    // text last made of its raw value: at some thirty answers a second most
    // rows hold the value they held, and making its text again was most of
    // what an answer cost this thread.
    struct RowDecode {
        bool shown = false;                 // a row with a position: its value is the answer's
        std::optional<DecodeFields> fields; // none: the row's cells are no numbers (no text)
        std::optional<int> raw;             // what `text` was made of
        bool made = false;
        QString text;
    };
    std::vector<RowDecode> m_rowDecode; // empty: read again from the table
    bool m_decodedFormula = false;
    QLocale m_decodedLocale;
};

} // namespace ventrak

Q_DECLARE_METATYPE(ventrak::GasLiveLabels)
