#pragma once

#include "core/engine/EngineTables.h"

#include <QString>

namespace ventrak {

// Every description table an engine connection loads, from `configDir`, for
// the model and diagnostics type of that connection. A missing or unreadable
// file gives no rows for its grid (the grid's model keeps what it had).
EngineTables loadEngineTables(const QString &configDir, int ecuType, int diagType);

} // namespace ventrak
