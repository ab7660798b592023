#pragma once

#include "core/gas/GasMemoryLayout.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <optional>

namespace ventrak {

// Commands a window can queue. The numbers are the controller protocol's.
namespace gascmd {
constexpr int Config = 1;
constexpr int Params = 2;
constexpr int PressureMap = 4;
constexpr int GasTempMap = 5;
constexpr int PauseMap = 6;
constexpr int PwmMap = 7;
constexpr int TransitionMap = 8;
constexpr int GasTempSensorMap = 9;
constexpr int ReducerTempSensorMap = 10;
constexpr int Injector = 11;
constexpr int ExternalControlOff = 12;
constexpr int InjectorCorrection = 13;
constexpr int GasValve = 14;
constexpr int CoefPressure = 15;
constexpr int CoefGasTemp = 16;
constexpr int AxisStart = 17;
constexpr int AbsMpxMap = 18;
constexpr int CoefAbsPressure = 19;
constexpr int AbsSiemensMap = 20;
constexpr int Errors = 21;
constexpr int RpmMap = 22;
constexpr int CoefRpm = 23;
constexpr int Passport = 24;
} // namespace gascmd

// Fuel an injector runs on while switched on ("Бензин" / "Газ"); None while
// neither radio button is chosen.
enum class GasInjectorFuel { None, Petrol, Gas };

// One queued command with every window value its request needs, taken on
// the UI thread when the command is queued; the worker never reads a widget.
struct GasCommand {
    int command = 0;       // gasCommand
    bool write = false;    // gasCommandWrite
    int mapPoint = -1;     // gasMapPoint: -1 whole map, 0..31 one point of pressureMap
    int channel = 0;       // gasChannel: injector 1..4, 5 the gas valve
    bool outputOn = false; // gasOutputOn
    GasInjectorFuel fuel = GasInjectorFuel::None;
    bool coefficientOn = false;     // "Увімк." of the coefficient window
    double coefficient = 1.0;       // edKoef
    double injectorCorrection = 1.0; // EditForce1Pr
    QVector<double> mapValues;      // working curve, point 0 first
    GasParamValues params{};        // parameters window, in gasParamFields() order
    GasConfigBits config{};         // CheckBox0..CheckBox14 of the configuration window
};

// A request built from the catalogue, checksum included.
struct GasRequest {
    QByteArray bytes;
    QString label;          // text of the technology-log line
    bool isMemoryWrite = false; // copied to gasLastWrite for the write check
};

// nullopt when the catalogue has no row for the command and mode: the
// previous request is then sent again.
std::optional<GasRequest> buildGasRequest(const GasCommand &command);
// 82 10 F1 21 01 A5 (extended) or 82 10 F1 21 02 A6 (short).
GasRequest gasDiagnosticRequest(bool extended);
// Speed negotiation, sent at 9600; nullopt for a code outside 0..4.
std::optional<QByteArray> gasSpeedRequest(int speedCode);
// Baud rate named by a speed code 0..4 or an answer code 0xF0..0xF4.
std::optional<int> gasBaudForSpeedCode(int speedCode);
std::optional<int> gasBaudForAnswerCode(int answerCode);

} // namespace ventrak

Q_DECLARE_METATYPE(ventrak::GasCommand)
