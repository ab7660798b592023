#pragma once

#include "core/engine/EngineAnswers.h"
#include "core/engine/EngineTables.h"

#include <QByteArray>

namespace ventrak {

// What the decoding of an engine answer reads besides the answer itself.
struct EngineDecodeSettings {
    int ecuType = 2;
    int injectionType = 0;
    int injectorFlow = 128;
    bool drawCharts = false;
    bool flagsWindowOpen = false;
    bool throttleCalibrationMode = false;
    bool gasFormulaFlag = false;
};


EngineDiagBatch decodeDiagnostics(const EngineTables &tables, const QByteArray &rx, bool extended,
                                  const EngineDecodeSettings &settings);
EngineGridBatch decodeWindowGrid(EngineGridBatch::Kind kind, const QList<QStringList> &rows, const QByteArray &rx);
// Live rows are the table lines (model row 0 = first line after the heading).
// Only when the calibration dialog is open; nullopt for model 11.4.
std::optional<CalibrationBatch> calibrationFromAdc(int ecuType, const QByteArray &rx);
CurrentErrorsBatch decodeCurrentErrors(const QList<QStringList> &rows, const QByteArray &rx);
// rx: echo of the 8-byte read request, then the answer.
StoredErrorsBatch decodeStoredErrors(const QStringList &catalogue, const QByteArray &rx);
// Start (accept == false) or accept answer; `positive` is the 0x71 test.
CalibrationBatch calibrationAnswer(bool accept, bool positive);
// Read/write answer of a control request (nullopt for releases and others).
std::optional<ControlAnswerBatch> decodeControlAnswer(const QByteArray &request, const QByteArray &rx);

} // namespace ventrak
