// ventrak-cli record: the links without windows, as "Старт" runs them, with
// the logs that section RECORD of Ventrak.ini switches on.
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

} // namespace

int runRecord(const QStringList &argsIn, Io &io)
{
    QStringList args = argsIn;
    const QString dataDir = AppPaths::takeDataDirArg(args);
    bool engine = false;
    bool gas = false;
    double seconds = -1;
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
        } else {
            io.err << "record: unknown option '" << a << "'\n";
            return 2;
        }
    }
    if (!engine && !gas) {
        io.err << "record: choose --engine, --gas or both\n";
        return 2;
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
    bench.startUp();
    if (const QString notice = bench.settingsFileNotice(); !notice.isEmpty())
        io.err << notice << '\n';
    const Ini ini(paths.iniPath());
    SharedState &shared = bench.state();
    applyStartupSettings(ini, shared);

    DiagnosticLogs &logs = bench.logs();
    const auto on = [&](const IntKey &k) { return read(ini, k) == 1; };
    const bool anyLog = on(keys::RecordCombinedLog) || on(keys::RecordEngineLog) || on(keys::RecordGasLog)
        || on(keys::RecordEngineTechLog) || on(keys::RecordGasTechLog);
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
    if (on(keys::RecordCombinedLog))
        logs.setCombinedLog(true, shared.gasDiagType.load());
    else if (on(keys::RecordEngineLog))
        logs.setEngineLog(true);
    logs.setGasLog(on(keys::RecordGasLog));
    QString error;
    if ((on(keys::RecordEngineTechLog) && !logs.setEngineTechLog(true, &error))
        || (on(keys::RecordGasTechLog) && !logs.setGasTechLog(true, &error))) {
        io.err << "record: " << error << '\n';
        logs.setFailureHandler({});
        bench.shutdown();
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
        QObject::connect(link, &GasLink::portFailed, &context, [&](const QString &reason) {
            print(u"gas: "_s, reason);
            gasFailure = reason.isEmpty() ? u"Порт ГБО не відповідає"_s : reason;
        });
        // Any answer shows the link works again.
        QObject::connect(link, &GasLink::diagnosticReceived, &context, [&] { gasFailure.clear(); });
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
    return status;
}

} // namespace ventrak::cli
