#pragma once

#include "core/gas/GasMemoryLayout.h"
#include "core/text/TypedNumber.h"

#include <QString>
#include <array>
#include <optional>

namespace ventrak {

// What the settings and control windows of the gas controller show and
// accept: the edits of the parameter page with their ranges, the captions of
// the configuration and error bits, and the steps of the correction edits.

// --- parameter page ---------------------------------------------------------------
constexpr int kGasParamPages = 3;
// "Форсунки", "Клапан газу", "Інше".
QString gasParamPageTitle(int page);

struct GasParamEdit {
    int page;          // 0..2
    const char16_t *label;
    const char16_t *hint;
    int decimals;
    double minimum;
    double maximum;
    double defaultValue; // shown until the controller has answered
};
// In gasParamFields() order.
const std::array<GasParamEdit, kGasParamCount> &gasParamEdits();
// The edits of one page, in the order they stand on it.
std::array<int, kGasParamCount> gasParamPageOrder(int page, int *count);

// A value held at the edit's bounds.
double clampGasParam(int index, double value);
// The text of edit `index` as a number with at most the edit's decimals; a
// refusal names the edit by its label. The range is not part of it: a value
// beyond it is held at the bound (clampGasParam) and the window says so.
TypedNumber readGasParam(int index, QStringView text);

// The values the parameters window would write. A field is known once the
// controller has reported it or the technician has typed it; the window's
// defaults are never sent in place of what the controller holds.
class GasParamDraft {
public:
    GasParamDraft();
    const GasParamValues &values() const { return m_values; }
    bool known(int index) const { return m_known[static_cast<size_t>(index)]; }
    bool complete() const;
    // A page read from the controller: every field known.
    void setRead(const GasParamValues &values);
    // A value typed into field `index`; returns what the field holds now
    // (held at its bounds) and whether the bounds changed it.
    double setTyped(int index, double value, bool *clamped = nullptr);
    // The page to send, or nullopt while any field is still unknown.
    std::optional<GasParamValues> forWrite() const;

private:
    GasParamValues m_values{};
    std::array<bool, kGasParamCount> m_known{};
};

// --- configuration and errors -------------------------------------------------------
enum class GasConfigGroup { Devices, Options };
struct GasConfigBox {
    GasConfigGroup group;
    const char16_t *caption;
    const char16_t *hint; // empty when none
};
// Box n is bit n of the configuration bytes (see decodeGasConfig).
const std::array<GasConfigBox, kGasConfigBits> &gasConfigBoxes();
// Box n is bit n of the error byte.
const std::array<const char16_t *, kGasErrorBits> &gasErrorCaptions();

// --- injector correction and online coefficients ------------------------------------
// The injector correction is written into the parameter page (edKf1..edKf4)
// and holds to their range.
constexpr double kGasInjectorStep = 0.001;
double clampGasInjectorCorrection(double value);
double stepGasInjectorCorrection(double value, int direction);
// The typed correction (3 decimals); the range is held by the clamp above.
TypedNumber readGasInjectorCorrection(QStringView text);

// Steps of the coefficient edit: the four step buttons and the three
// "Множник" choices of the + and - keys.
enum class GasCoefStep { One, Tenth, Hundredth, Unit };
// "Множник" item 0, 1, 2 (1, 10, 100): 1/1024, 0.01, 0.1.
GasCoefStep gasCoefKeyStep(int multiplierIndex);
// The controller holds a coefficient as whole units of 1/1024 (signed 16
// bits, of which the window uses 0..32767). The window keeps these units and
// the text it shows is only their picture: re-reading the three-decimal text
// before a step would lose the finest step.
constexpr int kGasCoefUnitsMax = 32767;
// value x 1024 truncated toward zero, held to 0..kGasCoefUnitsMax.
int gasCoefUnits(double value);
inline double gasCoefValue(int units) { return units / 1024.0; }
// Unit moves the units by exactly one; the decimal steps move the value shown
// (three decimals) by 1, 0.1 or 0.01 and truncate it to units again, so
// 1.000 + 0.01 is 1034 (1.010 x 1024 = 1034.24). Never below 0 nor beyond
// kGasCoefUnitsMax.
int stepGasCoefUnits(int units, GasCoefStep step, int direction);
// The same on a value (units / 1024).
double stepGasCoefficient(double value, GasCoefStep step, int direction);
double clampGasCoefficient(double value);
// The coefficient typed into "Коефіцієнт" (3 decimals); the range is held by
// gasCoefUnits.
TypedNumber readGasCoefficient(QStringView text);

struct GasCoefficientService {
    int command;   // 15, 16, 19, 23
    int service;   // 0x61, 0x71, 0x81, 0x91
    const char16_t *caption;
};
const std::array<GasCoefficientService, 4> &gasCoefficientServices();
const GasCoefficientService *gasCoefficientServiceFor(int command);

} // namespace ventrak
