#pragma once

#include <QList>

#include <functional>

namespace ventrak {

// Where a navigation action of the explorer goes. n is the number of chart
// points N (the charts show N + 1 records); `last` is the last record.
struct NavStep {
    int index = 0;
    bool stopPlayback = false;
};

enum class NavAction { Start, PageBack, StepBack, StepForward, PageForward, End };

NavStep navigate(NavAction action, int current, int n, int last);

using MarkedFn = std::function<bool(int)>;

// The nearest marked record below `current` (down to 0); nullopt-like -1 when
// there is none or current is 0.
int previousMarked(int current, const MarkedFn &isMarked);
// The nearest marked record above `current`, up to last − n, so a full chart
// window stays visible; -1 when there is none.
int nextMarked(int current, int n, int last, const MarkedFn &isMarked);

// The chart points 0..n (records first .. first + n) that are marked: where
// the charts draw their vertical mark lines. Records before the start of the
// file (a log shorter than the window) are never marked.
QList<int> markedPoints(int first, int n, const MarkedFn &isMarked);

// Playback timer interval for the speed control's position 0..100.
int playbackIntervalMs(int speed);

inline constexpr int kMinChartPoints = 25;
inline constexpr int kMaxChartPoints = 20000;
inline constexpr int kDefaultChartPoints = 25;
inline constexpr int kDefaultPlaybackSpeed = 80;

} // namespace ventrak
