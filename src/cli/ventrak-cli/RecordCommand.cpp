// ventrak-cli record: the links without windows, as "Старт" runs them, with
// the logs that section RECORD of Ventrak.ini switches on.
#include "Commands.h"

#include "core/common/SharedState.h"
#include "core/engine/ControlQueue.h"
#include "core/engine/EngineLinkThread.h"
#include "core/engine/EngineTableLoad.h"
#include "core/gas/GasLink.h"
#include "core/logs/DiagnosticLogs.h"
#include "core/serial/QtSerialPort.h"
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

// The settings a link start reads, applied as start-up and the settings
// dialog apply them (model rules included).
void applySettings(const Ini &ini, SharedState &s)
{
    using namespace keys;
    s.timeoutMs = read(ini, TimeOut);
    s.vzMs = read(ini, VZ);
    s.gasTimeoutMs = read(ini, TimeOut2);
    s.gasVzMs = read(ini, VZ2);
    const int tiniL = read(ini, TiniL);
    s.tiniL = ((tiniL % 256) + 256) % 256;
    s.twupRest = (((read(ini, TWuP) - tiniL) % 256) + 256) % 256;
    s.injectionType = read(ini, Vprysk);
    s.injectorFlow = read(ini, Fors);
    const int model = read(ini, BlokTyp);
    if (model >= 0 && model <= 3)
        s.ecuType = model;
    const int diag = read(ini, TypDiagn);
    if (s.ecuType == 0)
        s.diagType = 1;
    else if (s.ecuType == 3)
        s.diagType = 0;
    else if (diag == 0 || diag == 1)
        s.diagType = diag;
    const int gasDiag = read(ini, TypDiagnG);
    if (gasDiag == 0 || gasDiag == 1)
        s.gasDiagType = gasDiag;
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
    QDir().mkpath(paths.logDir());
    const Ini ini(paths.iniPath());
    auto shared = std::make_unique<SharedState>();
    applySettings(ini, *shared);

    DiagnosticLogs logs(paths.logDir());
    const auto on = [&](const IntKey &k) { return read(ini, k) == 1; };
    if (on(keys::RecordCombinedLog))
        logs.setCombinedLog(true, shared->gasDiagType.load());
    else if (on(keys::RecordEngineLog))
        logs.setEngineLog(true);
    logs.setGasLog(on(keys::RecordGasLog));
    QString error;
    if (on(keys::RecordEngineTechLog) && !logs.setEngineTechLog(true, &error))
        io.err << error << '\n';
    if (on(keys::RecordGasTechLog) && !logs.setGasTechLog(true, &error))
        io.err << error << '\n';
    io.err.flush();

    ControlQueue queue;
    QObject context;
    int status = 0;
    const auto print = [&io](const QString &prefix, const QString &text) {
        io.out << prefix << text << '\n';
        io.out.flush();
    };

    std::unique_ptr<EngineLinkThread> engineLink;
    if (engine) {
        const QString configDir = paths.configDir();
        engineLink = std::make_unique<EngineLinkThread>(
            *shared, logs, queue, [] { return std::unique_ptr<SerialPort>(std::make_unique<QtSerialPort>()); },
            [&ini] {
                EngineLinkSettings s;
                s.portName = read(ini, keys::Comport);
                s.speedCode = read(ini, keys::SpeedEBK);
                s.threadPriority = read(ini, keys::Potik);
                return s;
            },
            [configDir](int model, int diag) { return loadEngineTables(configDir, model, diag); });
        EngineLink *link = engineLink->link();
        QObject::connect(link, &EngineLink::statusText, &context, [&](int panel, const QString &text) {
            print(u"engine[%1]: "_s.arg(panel), text);
        });
        QObject::connect(link, &EngineLink::messageRequested, &context,
                         [&](const QString &text) { print(u"engine message: "_s, text); status = 1; });
        // What the model command of the main window does for a found 11.4.
        QObject::connect(link, &EngineLink::model114Detected, &context, [&] {
            shared->ecuType = 3;
            shared->diagType = 0;
        });
        engineLink->start();
    }

    std::unique_ptr<GasLink> gasLink;
    if (gas) {
        gasLink = std::make_unique<GasLink>(
            [] { return std::unique_ptr<SerialPort>(std::make_unique<QtSerialPort>()); }, *shared, &logs);
        QObject::connect(gasLink.get(), &GasLink::statusText, &context,
                         [&](const QString &text) { print(u"gas: "_s, text); });
        QObject::connect(gasLink.get(), &GasLink::passportReceived, &context,
                         [&](const GasPassport &p) { print(u"gas[3]:"_s, p.statusText()); });
        QObject::connect(gasLink.get(), &GasLink::portFailed, &context, [&](const QString &reason) {
            print(u"gas error: "_s, reason);
            status = 1;
        });
        GasStartConfig config;
        config.portName = read(ini, keys::Comport2);
        config.speedCode = read(ini, keys::SpeedGas);
        gasLink->start(config, read(ini, keys::Potik2));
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
    if (engineLink) {
        engineLink->requestStop();
        QElapsedTimer t;
        t.start();
        while (engineLink->link()->state() != EngineLink::State::Idle && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    if (gasLink) {
        gasLink->stop();
        QElapsedTimer t;
        t.start();
        while (gasLink->sessionRunning() && t.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    QCoreApplication::processEvents();
    engineLink.reset();
    gasLink.reset();
    logs.closeAll();
    return status;
}

} // namespace ventrak::cli
