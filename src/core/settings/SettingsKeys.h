#pragma once

#include "core/settings/Ini.h"

#include <QStringView>

#include <functional>
#include <limits>
#include <optional>

// Every key of Ventrak.ini, declared once with its type and default. Code
// reads and writes settings only through these declarations, so no key is
// spelled in two places.
//
// Sections named by a prefix and a suffix known only at run time (chart
// selections per log kind, per gas diagnostics kind) declare the prefix as
// `section` and pass the rest as `sectionSuffix` to read/write/entry.

namespace ventrak {

class IniDocument;

// What a number outside its key's range becomes when it is read.
enum class OutOfRange {
    Clamp,    // the nearer end of the range (the dialog's spin fields)
    Default,  // the key's default
    NoChoice, // -1: a list or radio group with nothing chosen, as the dialog writes it
};

// A value that is not a decimal integer (empty, letters, a fraction) reads
// as the default; a number outside lo..hi as `outOfRange` says. Either way
// one note says what was used instead (see readChecked).
struct IntKey {
    QStringView section;
    QStringView key;
    int def;
    int lo = std::numeric_limits<int>::min();
    int hi = std::numeric_limits<int>::max();
    OutOfRange outOfRange = OutOfRange::Default;
};

// 0 is false, any other integer true; anything else reads as the default.
struct BoolKey {
    QStringView section;
    QStringView key;
    bool def;
};

struct StringKey {
    QStringView section;
    QStringView key;
    QStringView def;
};

// Reals are written with the system's decimal separator and read with
// either a comma or a point.
struct DoubleKey {
    QStringView section;
    QStringView key;
    double def;
    double lo = std::numeric_limits<double>::lowest();
    double hi = std::numeric_limits<double>::max();
    OutOfRange outOfRange = OutOfRange::Clamp;
};

// A value as read, and the note saying what was used instead of the text of
// the file (empty when the text was used as it stands).
template <class T>
struct Checked {
    T value;
    QString note;
};

// The typed readers over a parsed file: pure, for the readers below, the
// fuzz target and the tests. A missing key gives its default and no note.
Checked<int> readChecked(const IniDocument &doc, const IntKey &k, QStringView sectionSuffix = {});
Checked<bool> readChecked(const IniDocument &doc, const BoolKey &k, QStringView sectionSuffix = {});
Checked<double> readChecked(const IniDocument &doc, const DoubleKey &k, QStringView sectionSuffix = {});
// The same for a value text as the file holds it (nullopt: no such key).
Checked<int> checkValue(const std::optional<QString> &text, const IntKey &k, QStringView section);
Checked<bool> checkValue(const std::optional<QString> &text, const BoolKey &k, QStringView section);
Checked<double> checkValue(const std::optional<QString> &text, const DoubleKey &k, QStringView section);

// Where the notes of the readers below go: the application core writes them
// to the technology logs. One listener at a time, called on the reading
// thread; `owner` removes only its own.
using SettingsNoteListener = std::function<void(const QString &note)>;
void setSettingsNoteListener(const void *owner, SettingsNoteListener listener);
void removeSettingsNoteListener(const void *owner);

int read(const Ini &ini, const IntKey &k, QStringView sectionSuffix = {});
bool read(const Ini &ini, const BoolKey &k, QStringView sectionSuffix = {});
QString read(const Ini &ini, const StringKey &k, QStringView sectionSuffix = {});
double read(const Ini &ini, const DoubleKey &k, QStringView sectionSuffix = {});

bool write(Ini &ini, const IntKey &k, int value, QStringView sectionSuffix = {});
bool write(Ini &ini, const BoolKey &k, bool value, QStringView sectionSuffix = {});
bool write(Ini &ini, const StringKey &k, const QString &value, QStringView sectionSuffix = {});
bool write(Ini &ini, const DoubleKey &k, double value, QStringView sectionSuffix = {});

// One entry of a batch write (Ini::write), for groups of keys that must
// reach the file together.
Ini::Entry entry(const IntKey &k, int value, QStringView sectionSuffix = {});
Ini::Entry entry(const BoolKey &k, bool value, QStringView sectionSuffix = {});
Ini::Entry entry(const StringKey &k, const QString &value, QStringView sectionSuffix = {});
Ini::Entry entry(const DoubleKey &k, double value, QStringView sectionSuffix = {});

// Real text with either decimal separator; false for anything else.
bool parseSettingsDouble(QStringView text, double &out);

// Every key of fixed section above (not the chart sections, whose names
// end in a suffix), for a check of a whole file.
QList<IntKey> allIntKeys();
QList<DoubleKey> allDoubleKeys();
QList<BoolKey> allBoolKeys();

namespace keys {

// --- CONNECT: serial links -------------------------------------------------
// Empty (a new Ventrak.ini): the links take the ports present, USB adapters
// first (configuredLinkPorts in core/app/StartupSettings.h).
inline constexpr StringKey Comport{u"CONNECT", u"Comport", u""};
inline constexpr StringKey Comport2{u"CONNECT", u"Comport2", u""};
// 0 = stay at 10400, 1 = 38400, 2 = 57600 baud; other values stay at 10400.
// Lists and radio groups: -1 is "nothing chosen" (what the dialog writes for
// it, and what a link treats as "other values"); a number beyond the items
// reads as -1 too. Spin fields clamp to the dialog's ranges.
inline constexpr IntKey SpeedEBK{u"CONNECT", u"SpeedEBK", 0, -1, 2, OutOfRange::NoChoice};
// Index into 9600, 19200, 38400, 57600, 115200.
inline constexpr IntKey SpeedGas{u"CONNECT", u"SpeedGas", 0, -1, 4, OutOfRange::NoChoice};
inline constexpr IntKey TimeOut{u"CONNECT", u"TimeOut", 500, 500, 10000, OutOfRange::Clamp};
inline constexpr IntKey VZ{u"CONNECT", u"VZ", 100, 10, 5000, OutOfRange::Clamp};
inline constexpr IntKey TimeOut2{u"CONNECT", u"TimeOut2", 500, 500, 10000, OutOfRange::Clamp};
inline constexpr IntKey VZ2{u"CONNECT", u"VZ2", 100, 10, 5000, OutOfRange::Clamp};
// Free text fields in the dialog; held in 8 bits (modulo 256), so every
// integer has a meaning (WakeUpTimings.h).
inline constexpr IntKey TiniL{u"CONNECT", u"TiniL", 25};
inline constexpr IntKey TWuP{u"CONNECT", u"edTWuP", 50};

// --- SYSTEM ------------------------------------------------------------------
// 0 = Мікас 7.6, 1 = 10.3, 2 = 10.3+ (11.3), 3 = 11.4.
inline constexpr IntKey BlokTyp{u"SYSTEM", u"BlokTyp", 2, -1, 3, OutOfRange::NoChoice};
// 0 = normal, 1 = extended engine diagnostics.
inline constexpr IntKey TypDiagn{u"SYSTEM", u"TypDiagn", 0, -1, 1, OutOfRange::NoChoice};
// 0 = brief, 1 = extended gas diagnostics data.
inline constexpr IntKey TypDiagnG{u"SYSTEM", u"TypDiagnG", 0, -1, 1, OutOfRange::NoChoice};
// 0 = phased, 1 = pairwise parallel injection.
inline constexpr IntKey Vprysk{u"SYSTEM", u"Vprysk", 0, -1, 1, OutOfRange::NoChoice};
// Injector flow, ml/min.
inline constexpr IntKey Fors{u"SYSTEM", u"Fors", 128, 0, 500, OutOfRange::Clamp};
// Poll thread priority: 0 normal, 1 lower, 2 lowest, 3 idle.
inline constexpr IntKey Potik{u"SYSTEM", u"Potik", 0, -1, 3, OutOfRange::NoChoice};
inline constexpr IntKey Potik2{u"SYSTEM", u"Potik2", 0, -1, 3, OutOfRange::NoChoice};
inline constexpr BoolKey OutWindow{u"SYSTEM", u"OutWindow", true};
// "Малювати графіки (Мікас)" of the main window and "Малювати графіки" of the
// gas diagnostics window, as the user last left them.
inline constexpr BoolKey MalGraf{u"SYSTEM", u"MalGraf", false};
inline constexpr BoolKey MalGrafG{u"SYSTEM", u"MalGrafG", false};
inline constexpr StringKey LFile{u"SYSTEM", u"LFile", u""};
inline constexpr StringKey LFileP{u"SYSTEM", u"LFileP", u""};

// --- WINDOWS: placement of the engine windows --------------------------------
// Positions and sizes beyond any screen are clamped; the window then fits
// what it reads onto the screen it opens on.
inline constexpr int kPlacementLimit = 32767;
struct WindowPlacementKeys {
    IntKey top, left, height, width;
};
inline constexpr WindowPlacementKeys AcpPlacement{{u"WINDOWS", u"AcpTop", 0, -kPlacementLimit, kPlacementLimit, OutOfRange::Clamp},
                                                  {u"WINDOWS", u"AcpLeft", 0, -kPlacementLimit, kPlacementLimit, OutOfRange::Clamp},
                                                  {u"WINDOWS", u"AcpHeight", 209, 0, kPlacementLimit, OutOfRange::Clamp},
                                                  {u"WINDOWS", u"AcpWidth", 503, 0, kPlacementLimit, OutOfRange::Clamp}};
inline constexpr WindowPlacementKeys FlagssPlacement{{u"WINDOWS", u"FlagssTop", 0, -kPlacementLimit, kPlacementLimit, OutOfRange::Clamp},
                                                     {u"WINDOWS", u"FlagssLeft", 0, -kPlacementLimit, kPlacementLimit, OutOfRange::Clamp},
                                                     {u"WINDOWS", u"FlagssHeight", 433, 0, kPlacementLimit, OutOfRange::Clamp},
                                                     {u"WINDOWS", u"FlagssWidth", 503, 0, kPlacementLimit, OutOfRange::Clamp}};
inline constexpr WindowPlacementKeys ErrorrPPlacement{{u"WINDOWS", u"ErrorrPTop", 0, -kPlacementLimit, kPlacementLimit, OutOfRange::Clamp},
                                                      {u"WINDOWS", u"ErrorrPLeft", 0, -kPlacementLimit, kPlacementLimit, OutOfRange::Clamp},
                                                      {u"WINDOWS", u"ErrorrPHeight", 433, 0, kPlacementLimit, OutOfRange::Clamp},
                                                      {u"WINDOWS", u"ErrorrPWidth", 503, 0, kPlacementLimit, OutOfRange::Clamp}};

// --- RECORD: which logs `ventrak-cli record` keeps (0/1) ---------------------
inline constexpr IntKey RecordEngineLog{u"RECORD", u"EngineLog", 0, 0, 1};
inline constexpr IntKey RecordCombinedLog{u"RECORD", u"CombinedLog", 0, 0, 1};
inline constexpr IntKey RecordGasLog{u"RECORD", u"GasLog", 0, 0, 1};
inline constexpr IntKey RecordEngineTechLog{u"RECORD", u"EngineTechLog", 0, 0, 1};
inline constexpr IntKey RecordGasTechLog{u"RECORD", u"GasTechLog", 0, 0, 1};

// --- REPORT: who makes the diagnostic report --------------------------------
inline constexpr StringKey ReportWorkshop{u"REPORT", u"Workshop", u""};
inline constexpr StringKey ReportTechnician{u"REPORT", u"Technician", u""};
// --- VEHICLE_<passport key>: the vehicle fields last typed in the report for
// the units of one passport (reportPassportKey) --------------------------------
inline constexpr StringKey VehicleRegistration{u"VEHICLE_", u"Registration", u""};
inline constexpr StringKey VehicleVin{u"VEHICLE_", u"Vin", u""};
inline constexpr StringKey VehicleMileage{u"VEHICLE_", u"Mileage", u""};

// --- AUTO: automatic map correction ------------------------------------------
inline constexpr BoolKey AutoKlz{u"AUTO", u"Klz", true};
inline constexpr BoolKey AutoAlam{u"AUTO", u"Alam", false};
inline constexpr DoubleKey AutoKLZ{u"AUTO", u"AutoKLZ", 0.98, 0.75, 1.25};
inline constexpr DoubleKey AutoALAM{u"AUTO", u"AutoALAM", 0.75, 0.45, 1.0};
inline constexpr DoubleKey AutoStep{u"AUTO", u"AutoStep", 0.001, 0.001, 0.1};
inline constexpr IntKey AutoTch{u"AUTO", u"AutoTch", 0, 0, 2, OutOfRange::Clamp};
inline constexpr IntKey AutoFreq{u"AUTO", u"AutoFreq", 5, 1, 50, OutOfRange::Clamp};

// --- Log explorer chart selections -------------------------------------------
// Section "GRAFIK" + chart number (1..5, or 10 for the red parameter of chart
// 1) + log kind code, e.g. GRAFIK3S12: pass explorerChartSuffix(3, u"S12").
namespace explorerChart {
inline constexpr StringKey Title{u"GRAFIK", u"Gr1Title", u""};
inline constexpr IntKey NumByte{u"GRAFIK", u"NumByte", 1, 0, 65535};
inline constexpr IntKey CntByte{u"GRAFIK", u"CntByte", 1, 0, 2};
inline constexpr IntKey Algoritm{u"GRAFIK", u"Algoritm", 1, 0, 13};
inline constexpr IntKey NumBit{u"GRAFIK", u"NumBit", 0, 0, 7};
} // namespace explorerChart
QString explorerChartSuffix(int chart, QStringView kindCode);

// --- Gas diagnostics window chart selections ---------------------------------
// Section "GRAFIK0" + chart (1..5) + "_" + table suffix ("B" or "S"), e.g.
// GRAFIK03_B: pass gasChartSuffix(3, u"B").
namespace gasChart {
inline constexpr StringKey Title{u"GRAFIK0", u"GrTitle", u""};
inline constexpr IntKey NumByte{u"GRAFIK0", u"NumByte", 1, 0, 65535};
inline constexpr IntKey CntByte{u"GRAFIK0", u"CntByte", 1, 0, 2};
inline constexpr IntKey Algoritm{u"GRAFIK0", u"Algoritm", 1, 0, 13};
} // namespace gasChart
QString gasChartSuffix(int chart, QStringView tableSuffix);

} // namespace keys

} // namespace ventrak
