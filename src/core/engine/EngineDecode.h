#pragma once

#include "engine/EngineAnswers.h"
#include "engine/EngineTables.h"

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

namespace enginedecode {

// Raw value of `count` bytes at 1-based frame position `pos`, most significant
// first, with the two-byte sign rule of the tables; nullopt when out of the frame.
std::optional<int> rawValue(const QByteArray &frame, int pos, int count);
// Number and text of a decode code (0..13); nullopt/empty for codes outside.
std::optional<double> number(const QByteArray &frame, int pos, int count, int code, int bit, bool gasFormulaFlag = false);
QString text(const QByteArray &frame, int pos, int count, int code, int bit, bool gasFormulaFlag = false);
QString fuelPerHour(int n, int injectionType, int flow, int t);
QString fuelPer100km(int n, int s, int flow, int injectionType, int t);

} // namespace enginedecode

EngineDiagBatch decodeDiagnostics(const EngineTables &tables, const QByteArray &rx, bool extended,
                                  const EngineDecodeSettings &settings);
EngineGridBatch decodeWindowGrid(EngineGridBatch::Kind kind, const QList<QStringList> &rows, const QByteArray &rx);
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
