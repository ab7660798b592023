/*
 * Loads and saves a window's corner and size through the settings, and fits a saved rectangle to
 * the screen area at hand.
 */
#include "core/engine/WindowPlacement.h"

#include <algorithm>

namespace ventrak {

WindowPlacement readPlacement(const Ini &ini, const keys::WindowPlacementKeys &k)
{
    return {read(ini, k.top), read(ini, k.left), read(ini, k.height), read(ini, k.width)};
}

bool writePlacement(Ini &ini, const keys::WindowPlacementKeys &k, const WindowPlacement &p)
{
    return ini.write({entry(k.top, p.top), entry(k.left, p.left), entry(k.height, p.height), entry(k.width, p.width)});
}

QRect fitPlacement(const WindowPlacement &p, const QRect &available, const QSize &minimum)
{
    int width = std::max(p.width, minimum.width());
    int height = std::max(p.height, minimum.height());
    if (!available.isValid())
        return {p.left, p.top, width, height};
    width = std::min(width, available.width());
    height = std::min(height, available.height());
    // The size was capped first, so the upper bound cannot fall below the lower one, as std::clamp
    // requires. With an area from 0 and 1920 wide, a window 800 wide saved at 2500 lands at 1120.
    const int left = std::clamp(p.left, available.left(), available.left() + available.width() - width);
    const int top = std::clamp(p.top, available.top(), available.top() + available.height() - height);
    return {left, top, width, height};
}

} // namespace ventrak
