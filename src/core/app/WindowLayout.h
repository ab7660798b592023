#pragma once

namespace ventrak {

// Height of each of the main window's three charts: what the window leaves
// after the status bar, the fuel panel, the indicator row and 68 pixels of
// menu and frames, shared in three (truncated); never negative.
constexpr int chartHeightFor(int windowHeight, int statusBarHeight, int fuelPanelHeight, int indicatorRowHeight)
{
    const int free = windowHeight - statusBarHeight - fuelPanelHeight - indicatorRowHeight - 68;
    return free > 0 ? free / 3 : 0;
}

} // namespace ventrak
