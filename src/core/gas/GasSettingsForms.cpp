/*
 * Holds the tables and number rules behind the gas settings windows: edit ranges, page layout, bit
 * captions and the stepping of corrections and coefficients. Typed text is parsed first and held
 * to its range afterwards, as two separate calls. GasParamDraft gathers the parameter page and
 * gives it out for writing once every field is known. Coefficients are stepped in whole units of
 * 1/1024, while injector corrections are stepped as decimals.
 */
#include "core/gas/GasSettingsForms.h"

#include <algorithm>
#include <cmath>

namespace ventrak {

// A page outside 0..kGasParamPages-1 gives an empty string, so the array is not read out of
// bounds.
QString gasParamPageTitle(int page)
{
    static const char16_t *const titles[kGasParamPages] = {u"Форсунки", u"Клапан газу", u"Інше"};
    return page >= 0 && page < kGasParamPages ? QString::fromUtf16(titles[page]) : QString();
}

// The position in this table is the field index used by the clamp, the parser, the draft and the
// page order, so an entry can't be moved alone. The table is built on the first call and lives
// until the program ends, so references to it stay valid.
const std::array<GasParamEdit, kGasParamCount> &gasParamEdits()
{
    static const std::array<GasParamEdit, kGasParamCount> edits{{
        // edTimp
        {0, u"Час подачі імпульсу для відкриття форсунки (мс) (1..5)",
         u"Час подачі імпульсу для відкриття форсунки (мс) (1..5)", 1, 1, 5, 1},
        // edTvdkr
        {0, u"Час відкриття форсунки (мс) (1..10)", u"Час відкриття форсунки згідно\nпаспорта на форсунку(мс) (1..10)",
         1, 1, 10, 1},
        // edPshim
        {0, u"Наповнення ШIМ для утримання форсунки (65-254)", u"Наповнення ШИМ після старту двигуна (65-254)", 0,
         65, 254, 65},
        // edTzkr
        {0, u"Час закриття форсунки (мс) (1..10)", u"Час закриття форсунки згідно\nпаспорта на форсунку (мс) (1..10)",
         1, 1, 10, 1},
        // edTper
        {2, u"Пауза між циліндрами при переході ГАЗ\\бензин (сек.)",
         u"Пауза між циліндрами при переході ГАЗ\\бензин (сек.)", 1, 0, 25.5, 0},
        // edKf1 .. edKf4
        {0, u"Коефіцієнт поправки на продуктивність форсунки 1 (1..2)",
         u"Коефіцієнт поправки на продуктивність форсунки 1 (1..3)", 3, 1, 3, 1},
        {0, u"Коефіцієнт поправки на продуктивність форсунки 2 (1..2)",
         u"Коефіцієнт поправки на продуктивність форсунки 2 (1..3)", 3, 1, 3, 1},
        {0, u"Коефіцієнт поправки на продуктивність форсунки 3 (1..2)",
         u"Коефіцієнт поправки на продуктивність форсунки 3 (1..3)", 3, 1, 3, 1},
        {0, u"Коефіцієнт поправки на продуктивність форсунки 4 (1..2)",
         u"Коефіцієнт поправки на продуктивність форсунки 4 (1..3)", 3, 1, 3, 1},
        // edNumCLL
        {2, u"Включати другий режим прошивки мікаса після циліндра №(0..4)",
         u"Опція для визначення номера циліндра при переключенні на газ якого включається другий режим блоку "
         u"керування МИКАС",
         0, 0, 4, 0},
        // edTGazKl
        {1, u"Затримка після відкриття клапану газу (сек.) (0..25,5)",
         u"Пауза між відкриттям клапану газу та початком переключення циліндрів на ГАЗ.", 1, 0, 25.5, 0},
        // edPGazNom
        {1, u"Номінальний тиск в редукторі (атм.) (0,5..2,55)", u"Номінальний тиск в редукторі (атм.) (0,5..2,55)", 2,
         0.5, 2.55, 0.5},
        // edTRedStart
        {1, u"Max температура за якої ведеться контроль тиску (град.С) (-40..120)",
         u"Max температура за якої ведеться контроль тиску (град.С) (-40..120)", 0, -40, 120, 0},
        // edBkNumCL
        {2, u"Подавати сигнал на БК після циліндра №(0..4)",
         u"Опція для визначення номера циліндра при переключенні на газ якого включається другий режим блоку "
         u"керування МИКАС",
         0, 0, 4, 0},
        // edCStart
        {2, u"Кількість обертів двигуна для старту двигуна (0..255)",
         u"Кількість обертів двигуна для старту двигуна (0..255)", 0, 0, 255, 0},
        // edPshimStart
        {2, u"Наповнення ШІМ під час старту двигуна (100..254)", u"Наповнення ШІМ під час старту двигуна (100..254)", 0,
         100, 254, 100},
        // edTimeInjMin
        {0, u"Мінімальний час подачі сигналу на форсунку (мс)", u"Мінімальний час подачі сигналу на форсунку (мс)", 1, 0,
         25.5, 0},
        // edTimePContr
        {1, u"Час контролю тиску після включення всіх газових форсунок (сек.) (0..25,5)",
         u"Час контролю тиску після включення всіх газових форсунок (сек.) (0..25,5)", 1, 0, 25.5, 0},
        // edTimeAdapt
        {1, u"Час адаптації після контролю тиску (сек.) (0..25,5)",
         u"Пауза між відкриттям клапану газу та початком переключення циліндрів на ГАЗ.", 1, 0, 25.5, 0},
        // edPStart
        {2, u"Початок координат осі Х графіка поправки по тиску газу од.АЦП (50..255)",
         u"Початок координат осі Х графіка поправки по тиску газу од.АЦП (50..255)", 0, 0, 255, 0},
        // edTStart
        {2, u"Температура редуктора при якій система переходить на газ (грд.С)",
         u"Температура редуктора при якій система переходить на газ (грд.С)", 0, -40, 120, 0},
        // edTeq
        {0, u"Від`ємна поправка до часу роботи форсунки (мс) (0..2)",
         u"Від`ємна поправка до часу роботи форсунки (мс) (0..2)", 1, 0, 3, 0},
    }};
    return edits;
}

// Lists the field indices of one page and stores how many there are in `count`, which may be null.
// The unused tail is -1, and an unknown page gives a count of 0. The assignment to pages is also
// held in GasParamEdit::page, so moving an edit to another page means changing both.
std::array<int, kGasParamCount> gasParamPageOrder(int page, int *count)
{
    // Indices into gasParamFields(), top to bottom on each page.
    static const std::array<std::array<int, 9>, kGasParamPages> order{{
        {0, 1, 3, 2, 5, 6, 7, 8, 16},
        {10, 11, 12, 17, 18, -1, -1, -1, -1},
        {9, 13, 14, 15, 4, 19, 20, -1, -1},
    }};
    std::array<int, kGasParamCount> out{};
    out.fill(-1);
    int n = 0;
    if (page >= 0 && page < kGasParamPages) {
        // The -1 entries only pad the shorter pages to nine and are skipped: page 1 yields 5
        // indices and page 2 yields 7.
        for (int i : order[static_cast<size_t>(page)])
            if (i >= 0)
                out[static_cast<size_t>(n++)] = i;
        // The injector page has ten edits, one more than a row of the table holds, so index 21 is
        // added after the loop.
        if (page == 0)
            out[static_cast<size_t>(n++)] = 21; // edTeq closes the injector page
    }
    if (count)
        *count = n;
    return out;
}

// The index is not checked and must lie in 0..kGasParamCount-1.
double clampGasParam(int index, double value)
{
    const GasParamEdit &e = gasParamEdits()[static_cast<size_t>(index)];
    // std::clamp would pass NaN through, because its comparisons are all false. Infinity is caught
    // here too, so even a positive one gives the minimum and not the maximum.
    if (!std::isfinite(value))
        return e.minimum;
    return std::clamp(value, e.minimum, e.maximum);
}

// Only the number of decimals comes from the edit's entry. A value that parses can still be out of
// range until setTyped or clampGasParam holds it.
TypedNumber readGasParam(int index, QStringView text)
{
    const GasParamEdit &e = gasParamEdits()[static_cast<size_t>(index)];
    NumberRule rule;
    rule.decimals = e.decimals;
    return parseTypedNumber(text, rule, QString::fromUtf16(e.label));
}

// Fills in the defaults for display only: the m_known flags stay false, so forWrite gives nothing
// until each field has been read or typed.
GasParamDraft::GasParamDraft()
{
    const auto &edits = gasParamEdits();
    for (int i = 0; i < kGasParamCount; ++i)
        m_values[static_cast<size_t>(i)] = edits[static_cast<size_t>(i)].defaultValue;
}

bool GasParamDraft::complete() const
{
    return std::all_of(m_known.begin(), m_known.end(), [](bool k) { return k; });
}

void GasParamDraft::setRead(const GasParamValues &values)
{
    // Shown as the controller holds them, even outside an edit's range: a
    // write then holds them to the range.
    m_values = values;
    m_known.fill(true);
}

// Stores the held value, not the typed one, and marks the field known. With bounds 1..5, typing 7
// stores and returns 5 and sets `clamped`.
double GasParamDraft::setTyped(int index, double value, bool *clamped)
{
    const double held = clampGasParam(index, value);
    // NaN compares unequal to everything, so a value that was not a number is reported as clamped
    // as well.
    if (clamped)
        *clamped = held != value;
    m_values[static_cast<size_t>(index)] = held;
    m_known[static_cast<size_t>(index)] = true;
    return held;
}

// Holds a copy to the ranges and leaves m_values alone, so the window goes on showing what the
// controller reported even where the page to send differs from it.
std::optional<GasParamValues> GasParamDraft::forWrite() const
{
    if (!complete())
        return std::nullopt;
    GasParamValues out = m_values;
    for (int i = 0; i < kGasParamCount; ++i)
        out[static_cast<size_t>(i)] = clampGasParam(i, out[static_cast<size_t>(i)]);
    return out;
}

// The position in the table is the bit number, so the two groups stay interleaved: Devices has
// bits 0 to 3, 8 and 11. Sorting the entries by group would tie captions to the wrong bits.
const std::array<GasConfigBox, kGasConfigBits> &gasConfigBoxes()
{
    using G = GasConfigGroup;
    static const std::array<GasConfigBox, kGasConfigBits> boxes{{
        {G::Devices, u"Дат. температури редуктора", u""},
        {G::Devices, u"Дат. тиску газу диференційний", u""},
        {G::Devices, u"Дат. температури газу", u""},
        {G::Devices, u"Вольтметр/ШІМ по напрузі", u""},
        {G::Options, u"Вприск Тгаз<Тбенз", u""},
        {G::Options, u"Усереднення тиску", u""},
        {G::Options, u"Контроль тиску при переході", u""},
        {G::Options, u"Додатковий контроль тиску", u""},
        {G::Devices, u"Дад. абсолютного тиску", u""},
        {G::Options, u"ДАТ Simens", u""},
        {G::Options, u"Писати помилки в ЕЕПРОМ", u""},
        {G::Devices, u"Тахометр", u""},
        {G::Options, u"Автоматичне керування", u""},
        {G::Options, u"3D", u""},
        {G::Options, u"Адаптація без ШІМ",
         u"Коли після старту ведеться контроль тиску газу\nто форсунки працюють без ШІМ до кінця адаптації."},
    }};
    return boxes;
}

// The order follows the bits of the error byte and must not be changed for display.
const std::array<const char16_t *, kGasErrorBits> &gasErrorCaptions()
{
    static const std::array<const char16_t *, kGasErrorBits> captions{{
        u"Обрив датчика температури газу",
        u"Обрив датчика температури редуктора",
        u"Датчик диференційного тиску газу (Тиск газу вищий діапазону рег.)",
        u"Датчик диференційного тиску газу (Тиск газу нищий діапазону рег.)",
        u"Датчик абсолютного тиску (Тиск вищий діапазону рег.)",
        u"Датчик абсолютного тиску (Тиск нищий діапазону рег.)",
    }};
    return captions;
}

namespace {
// Rounded to the thousandths the edits show, so repeated steps do not drift.
double toThousandths(double v) { return std::nearbyint(v * 1000.0) / 1000.0; }
// The largest coefficient that fits the units, 32767/1024, or just over 31.999.
constexpr double kCoefMax = 32767.0 / 1024.0;
} // namespace

// The bounds repeat those of entries 5 to 8 in gasParamEdits(), so both places have to change
// together. A value that is not finite becomes 1.0, the lower bound.
double clampGasInjectorCorrection(double value)
{
    if (!std::isfinite(value))
        return 1.0;
    return std::clamp(value, 1.0, 3.0);
}

// Rounds before holding the range, so 1.250 goes up to 1.251, while a step up from 3.000 stays at
// 3.000. `direction` is the signed number of steps.
double stepGasInjectorCorrection(double value, int direction)
{
    return clampGasInjectorCorrection(toThousandths(value + direction * kGasInjectorStep));
}

TypedNumber readGasInjectorCorrection(QStringView text)
{
    NumberRule rule;
    rule.decimals = 3;
    return parseTypedNumber(text, rule, QStringLiteral("Поправочний коефіцієнт"));
}

// Item 0 and any index outside the list share the default, which is the finest step.
GasCoefStep gasCoefKeyStep(int multiplierIndex)
{
    switch (multiplierIndex) {
    case 1:
        return GasCoefStep::Hundredth;
    case 2:
        return GasCoefStep::Tenth;
    default:
        return GasCoefStep::Unit;
    }
}

// Works on the value without rounding it to units; gasCoefUnits does that conversion.
double clampGasCoefficient(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    return std::clamp(value, 0.0, kCoefMax);
}

// The limits are tested before the multiplication, so a huge value never reaches the conversion to
// an integer. Infinity counts as not finite and gives 0, not the maximum. For example, 0.5 becomes
// 512.
int gasCoefUnits(double value)
{
    if (!std::isfinite(value) || value <= 0)
        return 0;
    if (value >= kCoefMax)
        return kGasCoefUnitsMax;
    return static_cast<int>(std::clamp<std::int64_t>(gasStoredTrunc(value, 1024.0), 0, kGasCoefUnitsMax));
}

// Takes and returns units, so repeated steps carry no hidden fraction. A start outside the range
// is first brought to the nearest end.
int stepGasCoefUnits(int units, GasCoefStep step, int direction)
{
    const int from = std::clamp(units, 0, kGasCoefUnitsMax);
    double size = 0;
    switch (step) {
    case GasCoefStep::Unit:
        // A unit step stays in integers, because 1/1024 is smaller than a thousandth and rounding
        // to three decimals could swallow it.
        return std::clamp(from + direction, 0, kGasCoefUnitsMax);
    case GasCoefStep::One:
        size = 1.0;
        break;
    case GasCoefStep::Tenth:
        size = 0.1;
        break;
    case GasCoefStep::Hundredth:
        size = 0.01;
        break;
    }
    // Rounding to thousandths comes before truncation, so the step starts from the number on
    // screen. From 1034 units, 1.00977 + 0.01 rounds to 1.020, and 1.020 x 1024 = 1044.48 gives
    // 1044. A step below zero ends at 0 in gasCoefUnits.
    return gasCoefUnits(toThousandths(gasCoefValue(from) + direction * size));
}

double stepGasCoefficient(double value, GasCoefStep step, int direction)
{
    return gasCoefValue(stepGasCoefUnits(gasCoefUnits(value), step, direction));
}

TypedNumber readGasCoefficient(QStringView text)
{
    NumberRule rule;
    rule.decimals = 3;
    return parseTypedNumber(text, rule, QStringLiteral("Коефіцієнт"));
}

const std::array<GasCoefficientService, 4> &gasCoefficientServices()
{
    static const std::array<GasCoefficientService, 4> services{{
        {15, 0x61, u"Коефіцієнт від тиску газу"},
        {16, 0x71, u"Коефіцієнт від температури газу"},
        {19, 0x81, u"Коефіцієнт від абсолютного тиску"},
        {23, 0x91, u"Коефіцієнт від обертів двигуна"},
    }};
    return services;
}

// Returns a pointer into the static table, which the caller must not free, or null for a command
// that has no entry, such as 17.
const GasCoefficientService *gasCoefficientServiceFor(int command)
{
    for (const auto &s : gasCoefficientServices())
        if (s.command == command)
            return &s;
    return nullptr;
}

} // namespace ventrak
