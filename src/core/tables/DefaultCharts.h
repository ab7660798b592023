#pragma once

#include "core/tables/DescriptionTables.h"

#include <QStringList>

namespace ventrak {

// What the five charts of a window show until the user chooses otherwise:
// rows of the description tables by their short names (column "Назва").
// Engine: engine speed, ignition angle, injection time, coolant temperature,
// oxygen sensor. Gas: gas pressure, reducer temperature, gas injection time,
// engine speed and the petrol injection time the gas time is set against
// (the gas controller's answer carries no lambda value).
enum class ChartSet { Engine, Gas };
QStringList defaultChartNames(ChartSet set);

// The first of `rows` whose short name (trimmed) is `name`; -1 when none.
int findRowByName(const QList<GridRow> &rows, QStringView name);

} // namespace ventrak
