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

#include <csignal>
#include <memory>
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
        } else if (a == u"--seconds"_s && i + 1 < args.size()) {
            bool ok = false;
            seconds = args.at(++i).toDouble(&ok);
            if (!ok || seconds < 0) {
                io.err << "record: --seconds needs a number of seconds\n";
                return 2;
            }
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
    int status = 0;
    const auto print = [&io](const QString &prefix, const QString &text) {
        io.out << prefix << text << '\n';
        io.out.flush();
    };

    if (engine) {
        EngineLink *link = bench.engineLink();
        QObject::connect(link, &EngineLink::statusText, &context, [&](int panel, const QString &text) {
            print(u"engine[%1]: "_s.arg(panel), text);
        });
        QObject::connect(link, &EngineLink::messageRequested, &context,
                         [&](const QString &text) { print(u"engine message: "_s, text); status = 1; });
        // What the model command of the main window does for a found 11.4.
        QObject::connect(link, &EngineLink::model114Detected, &context, [&] {
            shared.ecuType = 3;
            shared.diagType = 0;
        });
        bench.startEngine();
    }

    if (gas) {
        GasLink *link = bench.gasLink();
        QObject::connect(link, &GasLink::statusText, &context, [&](const QString &text) { print(u"gas: "_s, text); });
        QObject::connect(link, &GasLink::passportReceived, &context,
                         [&](const GasPassport &p) { print(u"gas[3]:"_s, p.statusText()); });
        QObject::connect(link, &GasLink::portFailed, &context, [&](const QString &reason) {
            print(u"gas error: "_s, reason);
            status = 1;
        });
        QObject::connect(&bench, &Workbench::gasStartFailed, &context, [&](const QString &reason) {
            print(u"gas error: "_s, reason);
            status = 1;
        });
        bench.startGas();
    }

    // Ctrl+C and SIGTERM end the recording like the time limit.
    QEventLoop loop;
    if (::pipe(g_signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    if (seconds >= 0)
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();

    // "Стоп" of each link, then wait until the engine link has carried out
    // its stop procedure (the answer in flight and the StopCommunication).
    if (engine) {
        bench.stopEngine();
        QElapsedTimer t;
        t.start();
        while (bench.engineLink()->state() != EngineLink::State::Idle && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    if (gas) {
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
