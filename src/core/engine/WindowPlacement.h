#pragma once

#include "core/settings/SettingsKeys.h"

#include <QRect>

namespace ventrak {

// Where an engine window stands: its top-left corner and size, as kept in
// section WINDOWS.
struct WindowPlacement {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;

    bool operator==(const WindowPlacement &) const = default;
};

// Missing or unreadable keys give their defaults.
WindowPlacement readPlacement(const Ini &ini, const keys::WindowPlacementKeys &k);
// All four keys in one replace of the file.
bool writePlacement(Ini &ini, const keys::WindowPlacementKeys &k, const WindowPlacement &p);

// Saved coordinates may come from a larger screen or a second monitor that
// is gone: the window is shrunk to the available area and moved inside it,
// so it can always be seen and closed. Sizes below `minimum` are raised.
QRect fitPlacement(const WindowPlacement &p, const QRect &available, const QSize &minimum = {120, 80});

} // namespace ventrak
