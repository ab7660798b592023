// The explorer's chart windows kept between steps: a step reads only the
// records that came into the window, and what the charts show is always what
// a fresh read of the window gives, across steps, pages, jumps, a new number
// of points, another chosen parameter and a log cut short under the window.
#include "core/logs/LogCharts.h"
#include "core/logs/LogCursor.h"
#include "core/logs/LogExplorerModel.h"
#include "core/logs/RecordWindow.h"
#include "support/LogBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::testing::LogBuilder;

namespace {

struct Move {
    const char *name;
    int first, count;       // the window before
    int nextFirst, nextCount; // the window asked for
    int read;               // records read for it
};

class RecordWindowMoves : public ::testing::TestWithParam<Move> {};

double valueOf(int record)
{
    return record * 3.0 + 1.0;
}

TEST_P(RecordWindowMoves, ReadsOnlyWhatCameInAndHoldsWhatAFreshReadGives)
{
    const Move &m = GetParam();
    RecordWindow<double> window;
    int read = 0;
    auto fill = [&](int from, double *out, int n) {
        read += n;
        for (int i = 0; i < n; ++i)
            out[i] = valueOf(from + i);
    };
    window.update(m.first, m.count, fill);
    ASSERT_EQ(read, m.count);
    read = 0;
    const QList<double> &values = window.update(m.nextFirst, m.nextCount, fill);
    EXPECT_EQ(read, m.read);
    ASSERT_EQ(values.size(), m.nextCount);
    for (int i = 0; i < m.nextCount; ++i)
        ASSERT_EQ(values.at(i), valueOf(m.nextFirst + i)) << "point " << i;
    EXPECT_EQ(window.first(), m.nextFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RecordWindowMoves,
    ::testing::Values(Move{"sameWindow", 100, 26, 100, 26, 0}, Move{"stepForward", 100, 26, 101, 26, 1},
                      Move{"stepBack", 100, 26, 99, 26, 1}, Move{"pageForward", 100, 26, 125, 26, 25},
                      Move{"pageBack", 100, 26, 75, 26, 25}, Move{"jumpPastTheWindow", 100, 26, 500, 26, 26},
                      Move{"jumpBeforeTheWindow", 100, 26, 10, 26, 26}, Move{"touchingButNotOverlapping", 100, 26, 126, 26, 26},
                      Move{"widerAroundTheSameStart", 100, 26, 100, 101, 75},
                      Move{"narrowerInsideTheWindow", 100, 101, 120, 26, 0},
                      Move{"widerOnBothSides", 100, 26, 90, 50, 24}, Move{"negativeFirstRecords", 0, 26, -5, 26, 5},
                      Move{"emptyAfterAWindow", 100, 26, 100, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecordWindow, AClearedWindowIsReadWhole)
{
    RecordWindow<double> window;
    int read = 0;
    double offset = 0;
    auto fill = [&](int from, double *out, int n) {
        read += n;
        for (int i = 0; i < n; ++i)
            out[i] = valueOf(from + i) + offset;
    };
    window.update(0, 10, fill);
    offset = 1000; // the values changed under the window (another field, a refitted log)
    window.clear();
    read = 0;
    const QList<double> &values = window.update(1, 10, fill);
    EXPECT_EQ(read, 10);
    EXPECT_EQ(values.first(), valueOf(1) + 1000);
    EXPECT_EQ(values.last(), valueOf(10) + 1000);
}

// The model's windows against fresh reads of the same records, through every
// way the window moves or its content changes.
class ExplorerWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        LogBuilder b(u".LOGS12"_s);
        for (int i = 0; i < 3000; ++i) {
            const int r = b.addRecord(i % 97 == 5);
            // Every data byte varies, so whichever field a chart plots, a
            // stale value shows.
            for (int p = 13; p < 13 + b.kind().engineLength; ++p)
                b.setByte(r, p, (i * (p % 7 + 1) + p) & 0xFF);
        }
        path = b.write(dir.path());
        model = std::make_unique<LogExplorerModel>(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"),
                                                   dir.filePath(u"Ventrak.ini"_s));
        ASSERT_TRUE(model->openLog(path));
    }

    void expectFresh(const char *where)
    {
        SCOPED_TRACE(where);
        const LogCursor fresh(model->log());
        for (int k = 1; k <= kChartCount; ++k) {
            const QList<double> want = chartValues(fresh, model->current(), model->windowPoints(), model->chartSource(k).field);
            ASSERT_EQ(model->chartWindow(k), want) << "chart " << k << " at " << model->current();
            // The span kept as the window moved is the fresh values' span.
            const ValueSpan span = model->chartSpan(k);
            const ValueSpan wantSpan = valueSpanOf(want.constData(), want.size());
            ASSERT_EQ(span.low, wantSpan.low) << "chart " << k << " at " << model->current();
            ASSERT_EQ(span.high, wantSpan.high) << "chart " << k << " at " << model->current();
        }
        QList<int> marks;
        for (int i = 0; i <= model->windowPoints(); ++i)
            if (fresh.isMarked(model->current() + i))
                marks.append(i);
        ASSERT_EQ(model->markedPoints(), marks);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<LogExplorerModel> model;
};

TEST_F(ExplorerWindows, ShowWhatAFreshReadGivesThroughEveryMove)
{
    model->setWindowPoints(200);
    expectFresh("opened");
    for (int i = 0; i < 30; ++i)
        model->act(NavAction::StepForward);
    expectFresh("stepped forward");
    model->act(NavAction::StepBack);
    expectFresh("stepped back");
    model->act(NavAction::PageForward);
    expectFresh("paged forward");
    model->act(NavAction::PageBack);
    expectFresh("paged back");
    model->goTo(2500);
    expectFresh("jumped near the end");
    model->act(NavAction::End);
    expectFresh("at the end");
    model->setWindowPoints(1000);
    expectFresh("more points");
    model->setWindowPoints(25);
    expectFresh("fewer points");
    ASSERT_TRUE(model->chooseChart(2, 7));
    expectFresh("another parameter for chart 2");
    model->goTo(100);
    model->act(NavAction::StepForward);
    expectFresh("stepped after the choice");
}

// A window wider than the log: its end and the forward moves show the
// first record, never one before it.
TEST_F(ExplorerWindows, AWindowWiderThanTheLogStaysAtItsFirstRecord)
{
    model->goTo(10);
    model->setWindowPoints(model->last() + 500);
    for (const NavAction a : {NavAction::End, NavAction::StepForward, NavAction::PageForward, NavAction::End}) {
        model->act(a);
        EXPECT_EQ(model->current(), 0);
        expectFresh("a window wider than the log");
    }
}

TEST_F(ExplorerWindows, ALogCutShortUnderTheWindowShowsWhatIsLeft)
{
    model->setWindowPoints(500);
    model->goTo(1000);
    expectFresh("before the cut");
    // Cut inside the window: the records past the cut read 0 now.
    ASSERT_TRUE(QFile::resize(path, qint64(model->log().kind().recordLength) * 1200));
    model->act(NavAction::StepForward);
    EXPECT_LE(model->last(), 1199);
    expectFresh("after the cut");
    model->act(NavAction::StepBack);
    expectFresh("stepped back after the cut");
}

} // namespace
