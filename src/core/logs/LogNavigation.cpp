/*
 * Turns a navigation action, a wheel zoom, a drag or a list of matches into record numbers and
 * chart points. The functions keep no state: the caller passes the current record, N and the last
 * record, and stores what comes back. A window covers both its ends, first to first + N.
 * nextMatch, previousMatch and matchRuns search by bisection, so their lists must be ascending.
 */
#include "core/logs/LogNavigation.h"

#include <algorithm>
#include <cmath>

namespace ventrak {

NavStep navigate(NavAction action, int current, int n, int last)
{
    // The last whole chart window begins N before the last record; a log
    // shorter than a window has none, and its first record is as far as any
    // move goes (a negative record would be shown and read as such).
    const int lastWindow = std::max(0, last - n);
    // Forward steps stop where a whole chart window still fits.
    auto forward = [&](int next) {
        // With n = 25 and last = 100, a step to 73 is taken (99 < 100), while one to 74 becomes
        // window 75 and stops playback.
        if (static_cast<long long>(next) + n + 1 >= last)
            return NavStep{lastWindow, true};
        return NavStep{next, false};
    };
    switch (action) {
    case NavAction::Start:
        return {0, false};
    case NavAction::PageBack:
        return {std::max(0, current - n - 1), false};
    case NavAction::StepBack:
        return {std::max(0, current - 1), false};
    case NavAction::StepForward:
        return forward(current + 1);
    case NavAction::PageForward:
        return forward(current + n + 1);
    case NavAction::End:
        return {lastWindow, true};
    }
    return {current, false};
}

int previousMarked(int current, const MarkedFn &isMarked)
{
    for (int i = current - 1; i >= 0; --i)
        if (isMarked(i))
            return i;
    return -1;
}

int nextMarked(int current, int n, int last, const MarkedFn &isMarked)
{
    for (int i = current + 1; i <= last - n; ++i)
        if (isMarked(i))
            return i;
    return -1;
}

QList<int> markedPoints(int first, int n, const MarkedFn &isMarked)
{
    QList<int> points;
    // With first = -3 the scan starts at point 3, so isMarked is not asked about a negative
    // record.
    for (int i = std::max(0, -first); i <= n; ++i)
        if (isMarked(first + i))
            points.append(i);
    return points;
}

int playbackIntervalMs(int speed)
{
    // Speed 0 gives 1010 ms, 80 gives 210 and 100 gives 10, so the interval never falls to zero.
    return 1010 - 10 * std::clamp(speed, 0, 100);
}

int zoomedPoints(int points, int steps)
{
    // Kept as a double so that rounding happens once, after the last step: 100 points zoomed in
    // twice go 80, then 64. The cap of 64 steps costs nothing, as far fewer lead from one limit to
    // the other.
    double n = std::clamp(points, kMinChartPoints, kMaxChartPoints);
    const double factor = steps > 0 ? 1 / 1.25 : 1.25;
    for (int i = 0; i < std::abs(steps) && i < 64; ++i)
        n *= factor;
    return std::clamp(int(std::lround(n)), kMinChartPoints, kMaxChartPoints);
}

ChartSpan zoomAround(ChartSpan span, double pointer, int newPoints, int last)
{
    const int n = std::clamp(newPoints, kMinChartPoints, kMaxChartPoints);
    const double p = std::clamp(pointer, 0.0, double(std::max(1, span.points)));
    // The pointer keeps its share of the plot width. From first 100 with 100 points, pointer 25
    // and 80 new points, record 125 moves to point 20, so first becomes 105.
    const double fraction = p / std::max(1, span.points);
    const double under = span.first + p;
    const long long first = std::llround(under - fraction * n);
    return {int(std::clamp<long long>(first, 0, std::max(0, last))), n};
}

int pannedFirst(ChartSpan start, double pixels, double width, int last)
{
    // Written as a negation so that a NaN width is turned away along with zero and negative ones.
    if (!(width > 0))
        return start.first;
    const long long moved = std::llround(-pixels / width * start.points);
    return int(std::clamp<long long>(start.first + moved, 0, std::max(0, last)));
}

int nextMatch(const std::vector<int> &matches, int current)
{
    // upper_bound passes over `current` itself, so repeated calls move on.
    const auto it = std::upper_bound(matches.begin(), matches.end(), current);
    return it == matches.end() ? -1 : *it;
}

int previousMatch(const std::vector<int> &matches, int current)
{
    const auto it = std::lower_bound(matches.begin(), matches.end(), current);
    return it == matches.begin() ? -1 : *(it - 1);
}

std::vector<std::pair<int, int>> matchRuns(const std::vector<int> &matches, int first, int n, int maxRuns)
{
    std::vector<std::pair<int, int>> runs;
    auto it = std::lower_bound(matches.begin(), matches.end(), first);
    for (; it != matches.end() && *it <= first + n; ++it) {
        const int point = *it - first;
        if (!runs.empty() && runs.back().second + 1 == point)
            runs.back().second = point;
        else
            runs.emplace_back(point, point);
    }
    // A non-empty list cannot be joined into fewer than one run, so a lower limit would keep the
    // loop below from ending.
    if (maxRuns < 1)
        maxRuns = 1;
    // Too many: join the runs across the smallest gaps, by doubling the gap
    // allowed until they fit.
    for (int gap = 2; int(runs.size()) > maxRuns; gap *= 2) {
        std::vector<std::pair<int, int>> joined;
        for (const auto &r : runs) {
            if (!joined.empty() && r.first - joined.back().second <= gap)
                joined.back().second = r.second;
            else
                joined.push_back(r);
        }
        runs.swap(joined);
    }
    return runs;
}

std::vector<int> matchBins(const std::vector<int> &matches, int last, int bins)
{
    std::vector<int> out(std::size_t(std::max(0, bins)), 0);
    if (bins <= 0 || last < 0)
        return out;
    const double records = double(last) + 1;
    for (int m : matches) {
        if (m < 0 || m > last)
            continue;
        // The min keeps a quotient rounded up to `bins` inside the last bin.
        ++out[std::size_t(std::min(bins - 1, int(m / records * bins)))];
    }
    return out;
}

} // namespace ventrak
