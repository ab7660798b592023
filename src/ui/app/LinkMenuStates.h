#pragma once

#include "core/engine/EngineLink.h"

#include <QStringList>

namespace ventrak {

// What a turn of a link does to the main window's menu items.
struct MenuChange {
    QStringList items; // objectNames
    bool enabled = true;
};

// The engine link's phases. While the combined engine+gas log is on, the gas
// data type stays fixed: its two items are never enabled then.
MenuChange engineMenuChange(EngineLink::Phase phase, bool combinedLogOn);

// "Старт" (enabled = false) and "Стоп" (enabled = true) of the gas link; the
// combined log keeps the gas data type fixed here too.
MenuChange gasMenuChange(bool started, bool combinedLogOn);

} // namespace ventrak
