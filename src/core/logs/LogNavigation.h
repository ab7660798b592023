#pragma once

#include <QList>

#include <functional>
#include <utility>
#include <vector>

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

// --- zoom, pan and search matches --------------------------------------------

// The chart points after `steps` turns of Ctrl+wheel (positive zooms in:
// fewer records), each by a quarter, held to kMinChartPoints..kMaxChartPoints.
int zoomedPoints(int points, int steps);

struct ChartSpan {
    int first = 0;  // the record at point 0
    int points = 0; // N
};
// The window after a zoom to `newPoints` that keeps the record under the
// pointer (at point `pointer`, 0..points) under it; the first record held to
// 0..last.
ChartSpan zoomAround(ChartSpan span, double pointer, int newPoints, int last);
// The first record after dragging the charts by `pixels` (rightwards
// positive: earlier records come into view) over a plot `width` pixels wide,
// from the window `start`; held to 0..last.
int pannedFirst(ChartSpan start, double pixels, double width, int last);

// The nearest match after / before `current` in ascending records; −1 when none.
int nextMatch(const std::vector<int> &matches, int current);
int previousMatch(const std::vector<int> &matches, int current);
// The runs of consecutive matched records among first..first+n, as chart
// points (from, to inclusive); at most maxRuns, the nearest ones merged
// beyond that so a dense match never costs more than maxRuns shapes.
std::vector<std::pair<int, int>> matchRuns(const std::vector<int> &matches, int first, int n, int maxRuns);
// How many matches fall in each of `bins` equal parts of records 0..last.
std::vector<int> matchBins(const std::vector<int> &matches, int last, int bins);

inline constexpr int kMinChartPoints = 25;
inline constexpr int kMaxChartPoints = 20000;
inline constexpr int kDefaultChartPoints = 25;
inline constexpr int kDefaultPlaybackSpeed = 80;

} // namespace ventrak
