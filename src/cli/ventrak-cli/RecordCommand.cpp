// ventrak-cli record: the links without windows, as "Старт" runs them, with
// the diagnostic log of every link it runs, or the logs --log names.
#include "Commands.h"

#include "core/app/StartupSettings.h"
#include "core/app/Workbench.h"
#include "core/settings/AppPaths.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <pthread.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ventrak::cli {

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
    errno = saved;
}

// main() holds the stop signals back from its first instruction; here they
// get their handler, and one that came meanwhile is delivered now and ends
// the recording in order like any later one.
bool catchStopSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : kStopSignals)
        ::sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kStopSignals)
        sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return true;
}

// The LOG folder must take files before a link starts when a log is on:
// a recording that cannot keep what it records is not begun.
QString logFolderProblem(const QString &logDir)
{
    const QFileInfo info(logDir);
    if (!info.exists())
        return u"Папки логів %1 немає, і її не вдалося створити"_s.arg(logDir);
    if (!info.isDir())
        return u"%1 не є папкою: логи нікуди записати"_s.arg(logDir);
    if (::access(QFile::encodeName(logDir).constData(), W_OK | X_OK) != 0)
        return u"Немає дозволу записувати в папку логів %1: %2"_s.arg(logDir, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// The longest recording --seconds asks for: a week, far beyond any bench
// session, and well inside what a timer can count in milliseconds.
constexpr int kLongestRecordSeconds = 7 * 24 * 3600;

std::optional<double> recordSeconds(const QString &text)
{
    bool ok = false;
    const double s = text.trimmed().toDouble(&ok);
    // NaN fails every comparison, so it is refused with the infinities.
    if (!ok || !(s >= 0 && s <= kLongestRecordSeconds))
        return std::nullopt;
    return s;
}

// The logs one recording writes, each by the writers the window's log menu
// items switch on.
struct RecordLogs {
    bool engineDiag = false;
    bool combined = false; // engine+gas records, in place of the engine-only log
    bool gasDiag = false;
    bool engineTech = false;
    bool gasTech = false;

    bool any() const { return engineDiag || combined || gasDiag || engineTech || gasTech; }
};

constexpr auto kLogNames = u"diag, tech, engine-diag, gas-diag, combined, engine-tech, gas-tech, none";

// --log LIST: exactly the logs named, checked against the links that run (a
// log of a link that does not run would stay empty, and a technology log
// switched on empties the one of the last session). The refusal in
// Ukrainian, empty when the list is good.
QString parseLogList(const QString &list, bool engine, bool gas, RecordLogs &logs)
{
    logs = {};
    const QStringList names = list.split(u',', Qt::SkipEmptyParts);
    if (names.isEmpty())
        return u"--log потребує переліку логів через кому: %1"_s.arg(QString::fromUtf16(kLogNames));
    bool none = false;
    bool engineDiagNamed = false;
    for (const QString &raw : names) {
        const QString n = raw.trimmed();
        const auto needs = [&](bool link, const char16_t *option) {
            return link ? QString()
                        : u"лог \"%1\" пишеться лише разом з %2"_s.arg(n, QString::fromUtf16(option));
        };
        QString refused;
        if (n == u"diag"_s) {
            // The engine's records go to the engine+gas log when that is named.
            logs.engineDiag = engine;
            logs.gasDiag = gas;
        } else if (n == u"tech"_s) {
            logs.engineTech = engine;
            logs.gasTech = gas;
        } else if (n == u"engine-diag"_s) {
            refused = needs(engine, u"--engine");
            logs.engineDiag = engineDiagNamed = true;
        } else if (n == u"gas-diag"_s) {
            refused = needs(gas, u"--gas");
            logs.gasDiag = true;
        } else if (n == u"combined"_s) {
            refused = needs(engine && gas, u"--engine і --gas");
            logs.combined = true;
        } else if (n == u"engine-tech"_s) {
            refused = needs(engine, u"--engine");
            logs.engineTech = true;
        } else if (n == u"gas-tech"_s) {
            refused = needs(gas, u"--gas");
            logs.gasTech = true;
        } else if (n == u"none"_s) {
            none = true;
        } else {
            refused = u"невідомий лог \"%1\" у --log; можна: %2"_s.arg(n, QString::fromUtf16(kLogNames));
        }
        if (!refused.isEmpty())
            return refused;
    }
    if (none && names.size() > 1)
        return u"\"none\" у --log не поєднується з іншими логами"_s;
    if (logs.combined && engineDiagNamed)
        return u"логи \"combined\" і \"engine-diag\" не пишуться разом: записи ЕБК ідуть в один із них"_s;
    if (logs.combined)
        logs.engineDiag = false;
    return {};
}

// Without --log: what section RECORD of Ventrak.ini switches on, and the
// diagnostic log of every link that runs in any case (a fresh Ventrak.ini
// names no log, and a recording that keeps nothing is no recording). A log
// of a link that does not run is left off.
RecordLogs logsFromSettings(const Ini &ini, bool engine, bool gas)
{
    const auto on = [&](const IntKey &k) { return read(ini, k) == 1; };
    RecordLogs logs;
    logs.combined = engine && gas && on(keys::RecordCombinedLog);
    logs.engineDiag = engine && !logs.combined;
    logs.gasDiag = gas;
    logs.engineTech = engine && on(keys::RecordEngineTechLog);
    logs.gasTech = gas && on(keys::RecordGasTechLog);
    return logs;
}

// The files the recording wrote, one line each; a file it opened that holds
// nothing (a connection that ended before its first record) is removed, as
// a failing log leaves no empty file either.
void reportFiles(const DiagnosticLogs &logs, bool anyLog, QTextStream &out)
{
    int written = 0;
    for (const QString &path : logs.openedFiles()) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        if (info.size() == 0) {
            QFile::remove(path);
            continue;
        }
        out << "Записано: " << QDir::toNativeSeparators(path) << '\n';
        ++written;
    }
    if (anyLog && written == 0)
        out << "Нічого не записано.\n";
    out.flush();
}

} // namespace

int runRecord(const QStringList &argsIn, Io &io)
{
    QStringList args = argsIn;
    const QString dataDir = AppPaths::takeDataDirArg(args);
    bool engine = false;
    bool gas = false;
    double seconds = -1;
    std::optional<QString> logList;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--engine"_s) {
            engine = true;
        } else if (a == u"--gas"_s) {
            gas = true;
        } else if (a == u"--seconds"_s) {
            const std::optional<double> s = i + 1 < args.size() ? recordSeconds(args.at(++i)) : std::nullopt;
            if (!s) {
                io.err << "record: --seconds needs a number of seconds from 0 to " << kLongestRecordSeconds
                       << " (a week)\n";
                return 2;
            }
            seconds = *s;
        } else if (a == u"--log"_s) {
            logList = i + 1 < args.size() ? args.at(++i) : QString();
        } else {
            io.err << "record: unknown option '" << a << "'\n";
            return 2;
        }
    }
    if (!engine && !gas) {
        io.err << "record: choose --engine, --gas or both\n";
        return 2;
    }
    RecordLogs chosen;
    if (logList) {
        if (const QString refused = parseLogList(*logList, engine, gas, chosen); !refused.isEmpty()) {
            io.err << "record: " << refused << '\n';
            return 2;
        }
    }

    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (catchStopSignals())
        stopNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    bool stopAsked = false;
    // Empties the pipe; true once any stop signal has come.
    const auto takeStop = [&] {
        char buf[16];
        while (stopNotifier && ::read(g_signalPipe[0], buf, sizeof buf) > 0)
            stopAsked = true;
        return stopAsked;
    };

    const AppPaths paths(QCoreApplication::applicationDirPath(), dataDir);
    Workbench bench(paths);
    // Nothing here shows the answers: the logs are written by the links.
    bench.setLiveViews(false);
    bench.startUp();
    if (const QString notice = bench.settingsFileNotice(); !notice.isEmpty())
        io.err << notice << '\n';
    const Ini ini(paths.iniPath());
    SharedState &shared = bench.state();
    applyStartupSettings(ini, shared);

    DiagnosticLogs &logs = bench.logs();
    if (!logList)
        chosen = logsFromSettings(ini, engine, gas);
    const bool anyLog = chosen.any();
    if (const QString problem = anyLog ? logFolderProblem(logs.logDir()) : QString(); !problem.isEmpty()) {
        io.err << "record: " << problem << '\n';
        bench.shutdown();
        return 1;
    }

    QObject context;
    QEventLoop loop;
    int status = 0;
    // A log that cannot be written ends the recording: what is recorded
    // after it would be lost without a word.
    const auto logFailed = [&](const QString &reason) {
        io.err << "record: " << reason << '\n';
        io.err.flush();
        status = 1;
        loop.quit();
    };
    logs.setFailureHandler([&context, logFailed](const QString &reason) {
        QMetaObject::invokeMethod(&context, [logFailed, reason] { logFailed(reason); }, Qt::QueuedConnection);
    });
    if (chosen.combined)
        logs.setCombinedLog(true, shared.gasDiagType.load());
    else if (chosen.engineDiag)
        logs.setEngineLog(true);
    logs.setGasLog(chosen.gasDiag);
    QString error;
    if ((chosen.engineTech && !logs.setEngineTechLog(true, &error))
        || (chosen.gasTech && !logs.setGasTechLog(true, &error))) {
        io.err << "record: " << error << '\n';
        logs.setFailureHandler({});
        bench.shutdown();
        reportFiles(logs, anyLog, io.out);
        return 1;
    }
    io.err.flush();
    bool engineRunning = false;
    bool gasRunning = false;
    // The recording ends when no link is left to record: a link that ended
    // by itself (no port, no adapter, attempts exhausted) is not started
    // again here; one whose port vanished while it ran connects again once
    // the port is back.
    const auto endWhenIdle = [&] {
        if (!engineRunning && !gasRunning)
            loop.quit();
    };
    const auto print = [&io](const QString &prefix, const QString &text) {
        io.out << prefix << text << '\n';
        io.out.flush();
    };

    // A stop that came while the settings were read: no link is started.
    if (takeStop()) {
        engine = false;
        gas = false;
    }

    if (engine) {
        EngineLink *link = bench.engineLink();
        QObject::connect(link, &EngineLink::statusText, &context, [&](int panel, const QString &text) {
            if (!text.isEmpty())
                print(u"engine[%1]: "_s.arg(panel), text);
        });
        QObject::connect(link, &EngineLink::ended, &context, [&](bool failed, const QString &reason) {
            if (failed) {
                print(u"engine error: "_s, reason);
                status = 1;
            }
            engineRunning = false;
            endWhenIdle();
        });
        // The port vanished while polling: the link waits for it and
        // connects again (a note, as the gas link's, not the end of it).
        QObject::connect(link, &EngineLink::portVanished, &context,
                         [&](const QString &reason) { print(u"engine: "_s, reason); });
        // What the model command of the main window does for a found 11.4.
        QObject::connect(link, &EngineLink::model114Detected, &context, [&] {
            shared.ecuType = 3;
            shared.diagType = 0;
        });
        engineRunning = true;
        bench.startEngine();
    }

    // The last failure the gas link reported and has not got over: a link
    // still failing when the recording ends ended by failure.
    QString gasFailure;
    QMetaObject::Connection gasRecovery;
    if (gas) {
        GasLink *link = bench.gasLink();
        QObject::connect(link, &GasLink::statusText, &context, [&](const QString &text) {
            // The start clears the panel; a cleared panel is no line to print.
            if (!text.isEmpty())
                print(u"gas: "_s, text);
        });
        QObject::connect(link, &GasLink::passportReceived, &context,
                         [&](const GasPassport &p) { print(u"gas[3]:"_s, p.statusText()); });
        // The link goes on after this (it reopens the port at each time-out):
        // a note, not the end of the link ("gas error" is kept for that).
        // Any answer after it shows the link works again: heard of only
        // while a failure stands, so that a healthy link's answers do not
        // wake this thread at all.
        QObject::connect(link, &GasLink::portFailed, &context, [&, link](const QString &reason) {
            print(u"gas: "_s, reason);
            gasFailure = reason.isEmpty() ? u"Порт ГБО не відповідає"_s : reason;
            if (!gasRecovery)
                gasRecovery = QObject::connect(link, &GasLink::diagnosticReceived, &context, [&] {
                    gasFailure.clear();
                    QObject::disconnect(gasRecovery);
                    gasRecovery = {};
                });
        });
        QObject::connect(link, &GasLink::passportReceived, &context, [&] { gasFailure.clear(); });
        QObject::connect(link, &GasLink::ended, &context, [&](const QString &reason) {
            print(u"gas error: "_s, reason);
            status = 1;
            gasRunning = false;
            endWhenIdle();
        });
        gasRunning = true;
        const QString refused = bench.startGas();
        if (!refused.isEmpty()) {
            print(u"gas error: "_s, refused);
            status = 1;
            gasRunning = false;
        }
    }

    // Ctrl+C, SIGTERM and SIGHUP end the recording like the time limit.
    if (stopNotifier) {
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &loop, [&] {
            takeStop();
            loop.quit();
        });
    }
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (seconds >= 0)
        limit.start(std::chrono::milliseconds(qint64(seconds * 1000)));
    // A signal that came before the loop runs is already in the pipe.
    if ((engineRunning || gasRunning) && !takeStop())
        loop.exec();

    // "Стоп" of each link, then wait until the engine link has carried out
    // its stop procedure (the answer in flight and the StopCommunication).
    if (engineRunning) {
        bench.stopEngine();
        QElapsedTimer t;
        t.start();
        while (bench.engineLink()->state() != EngineLink::State::Idle && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    if (gasRunning) {
        bench.stopGas();
        QElapsedTimer t;
        t.start();
        while (bench.gasLink()->sessionRunning() && t.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    QCoreApplication::processEvents();
    if (gasRunning && !gasFailure.isEmpty()) {
        print(u"gas error: "_s, gasFailure);
        status = 1;
    }
    logs.setFailureHandler({});
    bench.shutdown();
    reportFiles(logs, anyLog, io.out);
    return status;
}

} // namespace ventrak::cli
