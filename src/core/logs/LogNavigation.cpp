#include "core/logs/LogNavigation.h"

#include <algorithm>

namespace ventrak {

NavStep navigate(NavAction action, int current, int n, int last)
{
    // Forward steps stop where a whole chart window still fits.
    auto forward = [&](int next) {
        if (static_cast<long long>(next) + n + 1 >= last)
            return NavStep{last - n, true};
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
        return {last - n, true};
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
    for (int i = std::max(0, -first); i <= n; ++i)
        if (isMarked(first + i))
            points.append(i);
    return points;
}

int playbackIntervalMs(int speed)
{
    return 1010 - 10 * std::clamp(speed, 0, 100);
}

} // namespace ventrak
