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

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ventrak::cli {

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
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
    if (on(keys::RecordCombinedLog))
        logs.setCombinedLog(true, shared.gasDiagType.load());
    else if (on(keys::RecordEngineLog))
        logs.setEngineLog(true);
    logs.setGasLog(on(keys::RecordGasLog));
    QString error;
    if (on(keys::RecordEngineTechLog) && !logs.setEngineTechLog(true, &error))
        io.err << error << '\n';
    if (on(keys::RecordGasTechLog) && !logs.setGasTechLog(true, &error))
        io.err << error << '\n';
    io.err.flush();

    QObject context;
    QEventLoop loop;
    int status = 0;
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
        QObject::connect(link, &GasLink::portFailed, &context,
                         [&](const QString &reason) { print(u"gas: "_s, reason); });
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

    // Ctrl+C and SIGTERM end the recording like the time limit.
    if (::pipe(g_signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (seconds >= 0)
        limit.start(std::chrono::milliseconds(qint64(seconds * 1000)));
    if (engineRunning || gasRunning)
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
    bench.shutdown();
    return status;
}

} // namespace ventrak::cli
