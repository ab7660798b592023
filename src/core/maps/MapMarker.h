#pragma once

#include <QList>

#include <optional>

namespace ventrak {

// Horizontal pixel of the operating-point line on a gas map chart. mapType is
// the map selector (4 gas pressure, 5 gas temperature, 18 MPX absolute
// pressure, 20 Siemens absolute pressure); pixels holds the horizontal pixel of
// every point of the working curve. nullopt for other map types or when the
// curve has fewer points than the map.
std::optional<int> marker2Pixel(int mapType, double x, int gasPressureAxisStart, const QList<int> &pixels);

} // namespace ventrak
