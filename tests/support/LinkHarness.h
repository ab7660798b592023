/*
 * Runs an EngineLink in its own thread against a simulated ECU port and records what it emits, so
 * that a test can compare the outcome with what it expected. A test adjusts the harness's plain
 * members first, since building the link hands them over or lets its callbacks read them. Starting
 * is posted to the link's thread, while stop requests and state queries are direct calls from the
 * test's thread. Signals are recorded on the thread that emits them, so both threads share the
 * record and reach it under one mutex.
 */
#pragma once

#include "core/common/LinkThread.h"
#include "core/engine/EngineLink.h"
#include "core/logs/DiagnosticLogs.h"
#include "support/FakeEcuPort.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>

namespace ventrak::testing {

using namespace Qt::StringLiterals;

// History of the link's signals, in order of arrival within each list. Nothing here clears it, so
// after a second start the entries of the first run are still present.
struct Recorded {
    std::mutex mutex;
    // Panel number and text of each status.
    QList<QPair<int, QString>> statuses;
    QList<EngineLink::Phase> phases;
    QStringList messages;
    QList<QPair<bool, QString>> endings; // ended(failed, reason)
    QList<EngineDiagBatch> diag;
    QList<EngineGridBatch> grids;
    QList<CurrentErrorsBatch> currentErrors;
    QList<StoredErrorsBatch> storedErrors;
    QList<CalibrationBatch> calibration;
    QList<ControlAnswerBatch> control;
    QStringList passports;
    int model114 = 0;
    QList<EngineLink::State> states;

    // Runs f under the lock and returns its result. Plain auto returns by value, so a list handed
    // out is a copy that stays valid after the lock is released. The mutex is not recursive: f
    // must not call with(), panel() or hasStatus().
    template <typename F>
    auto with(F f)
    {
        std::lock_guard lock(mutex);
        return f();
    }
    // Texts sent to panel p, oldest first and repeats included. With (1, A), (2, B), (1, C)
    // recorded, panel(1) gives A, C; a panel without entries gives an empty list.
    QStringList panel(int p)
    {
        std::lock_guard lock(mutex);
        QStringList out;
        for (const auto &s : statuses)
            if (s.first == p)
                out << s.second;
        return out;
    }
    // Compares whole texts, on any panel and over the full history, so a status since replaced by
    // another still counts.
    bool hasStatus(const QString &text)
    {
        std::lock_guard lock(mutex);
        for (const auto &s : statuses)
            if (s.second == text)
                return true;
        return false;
    }
};

// Table rows as text, with the value column left empty. XX is the one row with bit 1 and a count
// of 1; the last row has start and count 0.
inline QList<QStringList> sampleLiveRows()
{
    // name, value, units, full name, start, count, code, background, bit, text colour
    return {{u"N"_s, {}, u"об/хв"_s, u"Оберти"_s, u"13"_s, u"2"_s, u"0"_s, u"7"_s, u"0"_s, u"16"_s},
            {u"UOZ"_s, {}, u"град"_s, u"Кут"_s, u"17"_s, u"2"_s, u"1"_s, u"7"_s, u"0"_s, u"16"_s},
            {u"Klav"_s, {}, {}, u"Коеф"_s, u"33"_s, u"2"_s, u"4"_s, u"7"_s, u"0"_s, u"16"_s},
            {u"Alam1"_s, {}, u"В"_s, u"Лямбда"_s, u"31"_s, u"2"_s, u"3"_s, u"7"_s, u"0"_s, u"16"_s},
            {u"XX"_s, {}, {}, u"ХХ"_s, u"35"_s, u"1"_s, u"10"_s, u"7"_s, u"1"_s, u"16"_s},
            {u"Gh"_s, {}, u"л/год"_s, u"Витрата"_s, u"222"_s, u"2"_s, u"0"_s, u"7"_s, u"0"_s, u"16"_s},
            {u"---"_s, {}, {}, u"Розділ"_s, u"0"_s, u"0"_s, u"0"_s, u"7"_s, u"0"_s, u"16"_s}};
}

// The argument changes only normalTableLoaded; the rows are the same either way.
inline EngineTables sampleTables(bool normal = false)
{
    EngineTables t;
    t.live = sampleLiveRows();
    t.normalTableLoaded = normal;
    t.liveTableLoaded = true;
    t.adc = {{u"UDPDZ"_s, {}, u"В"_s, u"ДПДЗ"_s, u"30"_s, u"2"_s, u"6"_s, u"1"_s},
             {u"-"_s, {}, {}, u"-"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}};
    t.service = {{u"S1"_s, {}, {}, u"Запис"_s, u"12"_s, u"1"_s, u"0"_s, u"0"_s}};
    t.flags = {{u"F1"_s, {}, {}, u"Ознака"_s, u"35"_s, u"1"_s, {}, u"0"_s}};
    t.currentErrors = {{{}, {}, u"Помилка 1"_s, u"12"_s, u"0"_s, u"0"_s},
                       {{}, {}, u"Помилка 2"_s, u"12"_s, u"2"_s, u"1"_s},
                       {{}, {}, u"Помилка 3"_s, u"13"_s, u"0"_s, u"0"_s}};
    t.errorCatalogue = {u"P0100 Датчик витрати повітря"_s, u"P0130 Датчик кисню"_s,
                        u"P0300 Пропуски запалювання"_s};
    return t;
}

struct LinkHarness {
    SharedState shared;
    QTemporaryDir tmp;
    // Built from tmp's path, so tmp has to be declared before it.
    DiagnosticLogs logs{tmp.path()};
    ControlQueue queue;
    EcuBehaviour ecu;
    LineRecord line;
    Recorded rec;
    EngineLinkSettings settings;
    EngineLinkTimings timings;
    EngineTables tables = sampleTables();
    // The port most recently made by the factory, null until the link asks for one. The link owns
    // it; this is only a view for the test.
    std::atomic<FakeEcuPort *> port{nullptr};
    QObject context;
    std::unique_ptr<LinkThread<EngineLink>> thread;
    // The link's clock; a test that jumps time sets a JumpClock before make().
    const Clock *clock = &SteadyClock::instance();

    // Short waits keep tests quick; a test can override any of these before make().
    LinkHarness()
    {
        shared.vzMs = 5;
        shared.timeoutMs = 300; // generous: a loaded machine must not time out a prompt answer
        shared.tiniL = 2;
        shared.twupRest = 2;
        shared.ecuType = 2;
        timings.attemptReadMs = 10;
        timings.stopWaitMs = 5;
        timings.clearPauseMs = 20;
        settings.portName = u"COM9"_s;
    }
    // Drops the link first, while the members its callbacks and recorders reach through this still
    // exist.
    ~LinkHarness() { thread.reset(); }

    // Builds the link and connects the recorders without starting it, so that signals from the
    // first start are already caught. Call it directly to prepare the link further before start().
    void make()
    {
        thread = std::make_unique<LinkThread<EngineLink>>(
            QStringLiteral("engine-link"), shared, logs, queue,
            [this] {
                // The raw pointer is taken before the move, which leaves p empty.
                auto p = std::make_unique<FakeEcuPort>(ecu, line);
                port.store(p.get());
                return std::unique_ptr<SerialPort>(std::move(p));
            },
            [this] { return settings; }, [this](int, int) { return tables; }, *clock);
        EngineLink *link = thread->worker();
        link->setTimings(timings);
        // Direct connections run the recorder inside the emit, so entries appear without the
        // test's thread running an event loop.
        const auto d = Qt::DirectConnection;
        QObject::connect(link, &EngineLink::statusText, &context,
                         [this](int p, const QString &t) { rec.with([&] { rec.statuses.append({p, t}); }); }, d);
        QObject::connect(link, &EngineLink::phaseChanged, &context,
                         [this](EngineLink::Phase ph) { rec.with([&] { rec.phases.append(ph); }); }, d);
        QObject::connect(link, &EngineLink::messageRequested, &context,
                         [this](const QString &t) { rec.with([&] { rec.messages.append(t); }); }, d);
        QObject::connect(link, &EngineLink::ended, &context,
                         [this](bool failed, const QString &r) { rec.with([&] { rec.endings.append({failed, r}); }); },
                         d);
        QObject::connect(link, &EngineLink::model114Detected, &context,
                         [this] { rec.with([&] { ++rec.model114; }); }, d);
        QObject::connect(link, &EngineLink::stateChanged, &context,
                         [this](EngineLink::State s) { rec.with([&] { rec.states.append(s); }); }, d);
        QObject::connect(link, &EngineLink::passportChanged, &context,
                         [this](const QString &p) { rec.with([&] { rec.passports.append(p); }); }, d);
        QObject::connect(link, &EngineLink::diagnosticsDecoded, &context,
                         [this](const EngineDiagBatch &b) { rec.with([&] { rec.diag.append(b); }); }, d);
        QObject::connect(link, &EngineLink::gridDecoded, &context,
                         [this](const EngineGridBatch &b) { rec.with([&] { rec.grids.append(b); }); }, d);
        QObject::connect(link, &EngineLink::currentErrorsDecoded, &context,
                         [this](const CurrentErrorsBatch &b) { rec.with([&] { rec.currentErrors.append(b); }); }, d);
        QObject::connect(link, &EngineLink::storedErrorsDecoded, &context,
                         [this](const StoredErrorsBatch &b) { rec.with([&] { rec.storedErrors.append(b); }); }, d);
        QObject::connect(link, &EngineLink::calibrationUpdated, &context,
                         [this](const CalibrationBatch &b) { rec.with([&] { rec.calibration.append(b); }); }, d);
        QObject::connect(link, &EngineLink::controlAnswered, &context,
                         [this](const ControlAnswerBatch &b) { rec.with([&] { rec.control.append(b); }); }, d);
    }

    // Keeps a link that make() has already built, along with its connections.
    void start()
    {
        if (!thread)
            make();
        startAgain();
    }
    // "Старт" of a link that exists.
    void startAgain()
    {
        thread->post([](EngineLink &l) { l.start(); });
    }
    // Called directly instead of posted, so it does not queue behind work posted to the link.
    // Needs a link that exists.
    void requestStop() { thread->worker()->requestStop(); }
    EngineLink *link() const { return thread->worker(); }

    EngineLink::State state() { return thread->worker()->state(); }

    // Looks at the current state, not at rec.states, so a Polling entry from an earlier run does
    // not satisfy it.
    bool waitPolling() { return waitFor([this] { return state() == EngineLink::State::Polling; }); }
    // Counts batches, not the values within them.
    int diagCount() { return rec.with([&] { return int(rec.diag.size()); }); }
};

} // namespace ventrak::testing
