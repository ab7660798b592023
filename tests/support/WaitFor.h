#pragma once
// The one way a test waits: the test thread's event loop keeps running, so
// queued signals, timers and port notifications arrive while it waits.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <functional>

namespace ventrak::testing {

// A ceiling, not a pace: waits end as soon as their condition holds, so a
// generous bound costs nothing on a quick machine and spares a loaded one.
inline constexpr int kWaitMs = 8000;

// Ceilings stretch under the sanitizers, whose builds run several times
// slower: VENTRAK_TEST_TIME_SCALE=N multiplies every ceiling by N.
inline int scaledMs(int ms)
{
    static const int scale = [] {
        const char *v = std::getenv("VENTRAK_TEST_TIME_SCALE");
        const int n = v ? std::atoi(v) : 1;
        return n >= 1 && n <= 50 ? n : 1;
    }();
    return ms * scale;
}

// A recording's length in whole seconds for a program under test, stretched
// like the ceilings so that a slowed build still gets past its connection.
inline QString scaledSeconds(int seconds)
{
    return QString::number(scaledMs(seconds * 1000) / 1000);
}

// Runs the event loop until `done` holds or `ms` have passed; one last look
// after the deadline, so a condition met in the final slice still counts.
inline bool waitFor(const std::function<bool()> &done, int ms = kWaitMs)
{
    QElapsedTimer t;
    t.start();
    const int limit = scaledMs(ms);
    while (!done()) {
        if (t.elapsed() > limit)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Waits for `done` WITHOUT running this thread's event loop: for tests that
// need signals sent meanwhile to stay queued, unread, for now.
inline bool waitHoldingEvents(const std::function<bool()> &done, int ms = kWaitMs)
{
    QElapsedTimer t;
    t.start();
    const int limit = scaledMs(ms);
    while (!done()) {
        if (t.elapsed() > limit)
            return done();
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for `ms` whatever happens: for checks that something
// does not follow.
inline void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace ventrak::testing
