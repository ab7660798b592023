#include "core/maps/MapMarker.h"

#include <cmath>

namespace ventrak {

std::optional<int> marker2Pixel(int mapType, double x, int gasPressureAxisStart, const QList<int> &pixels)
{
    double u = 0;
    int last = 0;
    switch (mapType) {
    case 4:
        u = (x - gasPressureAxisStart) / 8.0;
        last = 31;
        break;
    case 5:
        u = x / 10.0;
        last = 15;
        break;
    case 18:
        // The points of absMpxMap stand at ADC 43 + 8k: their labels say so
        // and the array overlay places its rows there, so the line follows
        // the same axis.
        u = (x - 43) / 8.0;
        last = 15;
        break;
    case 20:
        u = x / 32.0;
        last = 27;
        break;
    default:
        return std::nullopt;
    }
    if (pixels.size() <= last || !std::isfinite(u))
        return std::nullopt;
    // Below the first point the line sits on it; between points 0 and 1 it is
    // interpolated like everywhere else on the curve.
    if (u < 0)
        return pixels.at(0);
    const int p = int(std::trunc(u));
    if (p >= last)
        return pixels.at(last);
    return pixels.at(p) + int(std::trunc((pixels.at(p + 1) - pixels.at(p)) * (u - p)));
}

} // namespace ventrak
