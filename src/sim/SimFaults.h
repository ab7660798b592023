#pragma once

#include <QString>

#include <optional>

namespace ventrak::sim {

// Faults a simulated line shows on request. Shares are 0..1 (the part of
// answers affected); the defaults are a healthy line.
struct SimFaults {
    bool silence = false;    // nothing comes back: no echo, no answer (no adapter)
    bool echoOnly = false;   // the K-Line adapter echoes, the ECU stays silent
    double drop = 0;         // answers lost
    double badChecksum = 0;  // answers with a wrong last byte
    double split = 0;        // answers delivered in random pieces with pauses
    double garbageBefore = 0; // noise bytes ahead of an answer
    double garbageAfter = 0;  // noise bytes after an answer
    int negativeService = -1; // service id answered with 7F, or -1
    int extraLatencyMs = 0;   // added before every answer
    int loseAfterMs = -1;     // the port disappears this long after it first opened
    int unplugAtAnswer = 0;   // the port disappears as the device is to give its Nth answer (none of it goes out)
    int unplugMidAnswer = 0;  // the port disappears halfway through the device's Nth answer
    int vanishEveryMs = 0;    // the port disappears each time it has been there this long
    int backAfterMs = -1;     // a port that disappeared comes back after this long (never when negative)

    bool any() const;
};

// The faults of both simulators, from the ventrak-sim option syntax:
// a comma-separated list of items, each for both devices or, prefixed with
// "engine:" or "gas:", for one of them:
//   silence | echo-only | drop[=P] | badsum[=P] | split[=P] | garbage[=P] |
//   garbage-before[=P] | garbage-after[=P] | negative=SID | latency=MS | lose=MS |
//   unplug=N | unplug-mid=N | vanish=MS | back=MS
// P is a share 0..1 (default 1, drop defaults to 0.5); SID is hex (21 or 0x21).
struct SimFaultPlan {
    SimFaults engine;
    SimFaults gas;
};

// nullopt with *error set (Ukrainian) when the list cannot be read.
std::optional<SimFaultPlan> parseSimFaults(const QString &list, QString *error = nullptr);

} // namespace ventrak::sim
