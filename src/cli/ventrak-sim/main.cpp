// ventrak-sim: the simulated engine ECU and gas controller on pseudo-terminals
// or serial ports, for end-to-end tests and bench training.
#include "core/common/EventLoops.h"
#include "sim/EngineEcuSim.h"
#include "sim/GasControllerSim.h"
#include "sim/LineServer.h"
#include "sim/SimFaults.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace ventrak::sim;

namespace {

// Wrong usage ends with status 2, a failure to serve with 1.
constexpr int kUsage = 2;
constexpr int kFailure = 1;

// Prints the reason and hands the status back, so that "return fail(...)" in main does both.
// Without a second argument the status is that of wrong usage; failures met while opening or
// serving something must pass kFailure.
int fail(const QString &text, int status = kUsage)
{
    QTextStream(stderr) << "ventrak-sim: " << text << Qt::endl;
    return status;
}

} // namespace

// Works in three stages. The options are parsed and checked before any port is opened, so wrong
// usage leaves no half-started device behind. Then each wanted simulator is built, configured and
// handed to the server with its port. Last, the stop signals are turned into a descriptor, the
// ports are announced and the server runs.
int main(int argc, char **argv)
{
    ventrak::choosePlainEventLoops(false);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"ventrak-sim"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(VENTRAK_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Simulated \"Мікас\" engine ECU (K-Line adapter included) and gas controller on new "
        "pseudo-terminals or on given serial ports. Prints \"engine: PATH\" and \"gas: PATH\" once listening; "
        "runs until SIGINT or SIGTERM."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption engineOpt(u"engine"_s, u"Serve the engine ECU of MODEL: 7.6, 10.3, 11.3 or 11.4."_s,
                                       u"MODEL"_s);
    const QCommandLineOption gasOpt(u"gas"_s, u"Serve the gas controller."_s);
    const QCommandLineOption enginePortOpt(u"engine-port"_s, u"Serve the ECU on this serial device."_s, u"DEV"_s);
    const QCommandLineOption gasPortOpt(u"gas-port"_s, u"Serve the gas controller on this serial device."_s,
                                        u"DEV"_s);
    const QCommandLineOption faultsOpt(
        u"faults"_s,
        u"Comma-separated faults, each for both devices or prefixed engine: or gas: — silence, echo-only, "
        "drop[=P], badsum[=P], split[=P], garbage[=P], garbage-before[=P], garbage-after[=P], negative=SID, "
        "latency=MS, lose=MS, unplug=N (the port vanishes as the Nth answer is due), unplug-mid=N (halfway "
        "through the Nth answer), vanish=MS (every MS ms), back=MS (a vanished port returns after MS ms) "
        "(P a share 0..1, SID hex)."_s,
        u"LIST"_s);
    const QCommandLineOption scenarioOpt(u"scenario"_s, u"idle (warm-up at idle) or drive (default)."_s,
                                         u"NAME"_s, u"drive"_s);
    // The default is a fixed number, so runs without --seed all start from the same one.
    const QCommandLineOption seedOpt(u"seed"_s, u"Seed of the engine behaviour and the faults."_s, u"N"_s,
                                     u"7"_s);
    const QCommandLineOption replayOpt(
        u"replay"_s,
        u"Answer the diagnostics requests with the records of this diagnostic log, one record per answer (the ECU "
        "model and the devices served follow the log's kind unless given); other requests as usual."_s,
        u"LOGFILE"_s);
    const QCommandLineOption loopOpt(u"loop"_s, u"With --replay: start the log again after its last record."_s);
    const QCommandLineOption engineLinkOpt(
        u"engine-link"_s,
        u"Name the engine's pseudo-terminal by a symbolic link at PATH, kept across a vanished port's return."_s,
        u"PATH"_s);
    const QCommandLineOption gasLinkOpt(u"gas-link"_s, u"The same for the gas controller's pseudo-terminal."_s,
                                        u"PATH"_s);
    const QCommandLineOption sentLogOpt(
        u"sent-log"_s, u"Write every answer sent to FILE, one \"LABEL HEX\" line each (before checksum faults and noise)."_s,
        u"FILE"_s);
    parser.addOptions({engineOpt, gasOpt, enginePortOpt, gasPortOpt, faultsOpt, scenarioOpt, seedOpt, replayOpt, loopOpt,
                       engineLinkOpt, gasLinkOpt, sentLogOpt});
    // Parsed here rather than by process(), which ends wrong usage with
    // status 1: wrong usage is 2 for every Ventrak program.
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText() + u" (--help lists the options)"_s);
    // parse() only records these two options. showHelp and showVersion end the process themselves,
    // so nothing below runs after them.
    if (parser.isSet(u"help"_s))
        parser.showHelp(0);
    if (parser.isSet(u"version"_s))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        return fail(u"unexpected argument %1 (--help lists the options)"_s.arg(parser.positionalArguments().first()));

    // Stays null without --replay. Both simulators get this same pointer, so one opened log serves
    // the engine and the gas side together.
    std::shared_ptr<LogReplay> replay;
    if (parser.isSet(replayOpt)) {
        replay = std::make_shared<LogReplay>();
        QString error;
        if (!replay->open(parser.value(replayOpt), parser.isSet(loopOpt), &error))
            return fail(error, kFailure);
    }
    // A device is served when its own option, its port option or the log calls for it. The port
    // option alone is enough: "--engine-port DEV" serves an 11.3. Options add to what the log
    // holds and take nothing away: with a log that has both kinds of records, --gas does not
    // switch the engine off.
    const bool wantEngine = parser.isSet(engineOpt) || parser.isSet(enginePortOpt) || (replay && replay->hasEngine());
    const bool wantGas = parser.isSet(gasOpt) || parser.isSet(gasPortOpt) || (replay && replay->hasGas());
    if (!wantEngine && !wantGas)
        return fail(u"nothing to serve: give --engine MODEL and/or --gas"_s);
    // The index is the ECU type the log reports, 0 for 7.6 up to 3 for 11.4, so the order must not
    // change.
    static const char16_t *const kModelNames[] = {u"7.6", u"10.3", u"11.3", u"11.4"};
    // A model given by --engine wins, then the type from the log, then 11.3. A log of type 1 gives
    // 10.3, but with "--engine 7.6" it is answered as 7.6. The replay pointer is tested before it
    // is used, and the type is read only when the log has one.
    const QString modelName = !parser.value(engineOpt).isEmpty() ? parser.value(engineOpt)
                              : replay && replay->ecuType() ? QString::fromUtf16(kModelNames[*replay->ecuType()])
                                                            : u"11.3"_s;
    const auto model = ecuModelFromName(modelName);
    if (!model)
        return fail(u"unknown ECU model %1 (7.6, 10.3, 11.3, 11.4)"_s.arg(parser.value(engineOpt)));
    QString why;
    // The result keeps the faults of the engine and of the gas controller apart, and each device
    // below gets its own part.
    const auto faults = parseSimFaults(parser.value(faultsOpt), &why);
    if (!faults)
        return fail(why);
    const auto scenario = scenarioFromName(parser.value(scenarioOpt));
    if (!scenario)
        return fail(u"unknown scenario %1 (idle, drive)"_s.arg(parser.value(scenarioOpt)));
    bool seedOk = false;
    // toUInt clears seedOk for text that is not a number, for negative numbers and for values
    // above 4294967295. Zero is accepted.
    const quint32 seed = parser.value(seedOpt).toUInt(&seedOk);
    if (!seedOk)
        return fail(u"--seed needs a number"_s);

    // One car stands behind both simulators, so a run that serves both draws on the same state.
    // The car takes the seed itself and the two lines take the next two numbers: with the default
    // 7 they get 8 and 9. This way the lines do not start from equal seeds, and a run can be
    // repeated from one number.
    auto car = std::make_shared<SimCar>(*scenario, seed);
    LineServer server;
    if (wantEngine) {
        auto ecu = std::make_unique<EngineEcuSim>(car, *model);
        // All settings must be made before std::move below hands the simulator to the server; ecu
        // must not be used after that.
        ecu->setRefusedService(faults->engine.negativeService);
        ecu->setReplay(replay);
        // A given device is opened as it is; otherwise a pseudo-terminal is made. The link path is
        // passed only in the second case, so --engine-link has no effect together with
        // --engine-port.
        const bool ok = parser.isSet(enginePortOpt)
            ? server.addOnPort(u"engine"_s, parser.value(enginePortOpt), std::move(ecu), faults->engine, seed + 1, &why)
            : server.addOnPty(u"engine"_s, std::move(ecu), faults->engine, seed + 1, &why,
                              parser.value(engineLinkOpt));
        if (!ok)
            return fail(u"engine: %1"_s.arg(why), kFailure);
    }
    // Built the same way as the engine, with the gas part of the faults and its own line seed.
    if (wantGas) {
        auto gas = std::make_unique<GasControllerSim>(car);
        gas->setRefusedService(faults->gas.negativeService);
        gas->setReplay(replay);
        const bool ok = parser.isSet(gasPortOpt)
            ? server.addOnPort(u"gas"_s, parser.value(gasPortOpt), std::move(gas), faults->gas, seed + 2, &why)
            : server.addOnPty(u"gas"_s, std::move(gas), faults->gas, seed + 2, &why, parser.value(gasLinkOpt));
        if (!ok)
            return fail(u"gas: %1"_s.arg(why), kFailure);
    }

    if (parser.isSet(sentLogOpt) && !server.setSentLog(parser.value(sentLogOpt), &why))
        return fail(u"--sent-log: %1"_s.arg(why), kFailure);

    // SIGINT and SIGTERM are blocked and read from a descriptor the serving
    // loop polls: no handler runs at an arbitrary point, and a signal that
    // comes before the loop waits, pending, until the loop looks.
    sigset_t stopSignals;
    ::sigemptyset(&stopSignals);
    ::sigaddset(&stopSignals, SIGINT);
    ::sigaddset(&stopSignals, SIGTERM);
    // Must come before signalfd: a signal that is not blocked takes its default action and ends
    // the process instead of waiting for the descriptor.
    if (::sigprocmask(SIG_BLOCK, &stopSignals, nullptr) != 0)
        return fail(u"sigprocmask"_s, kFailure);
    // The -1 asks for a new descriptor. SFD_NONBLOCK makes a read return at once when no signal is
    // pending, so it cannot hold up the serving loop.
    const int stopFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (stopFd < 0)
        return fail(u"signalfd"_s, kFailure);
    ::signal(SIGPIPE, SIG_IGN);

    {
        // Printed only after the ports are open and the signals blocked, so a script that has read
        // these lines can connect, or send SIGTERM, right away.
        QTextStream out(stdout);
        for (const auto &e : server.endpoints())
            out << e->label << ": " << e->path << Qt::endl; // endl flushes: a test waits for these lines
    }
    // Both callbacks write to standard error, which leaves standard output to the port lines
    // above.
    const int result = server.run(
        stopFd,
        [](const LineServer::Endpoint &e) {
            QTextStream(stderr) << e.label << ": port " << e.path << " closed (lost-port fault)" << Qt::endl;
        },
        [](const LineServer::Endpoint &e) {
            QTextStream(stderr) << e.label << ": port " << e.path << " back" << Qt::endl;
        });
    // What the faults did, for whoever ran a soak against us.
    for (const auto &e : server.endpoints()) {
        // The server still owns the endpoints and their lines after run() returns, so the
        // reference stays valid here.
        const SimLine::Stats &st = e->line->stats();
        QTextStream(stderr) << e->label << ": answers " << st.answers << ", dropped " << st.dropped << ", badsum "
                            << st.badChecksum << ", split " << st.split << ", garbage " << st.garbage
                            << ", delayed " << st.delayed << ", unplugged " << st.unplugged << Qt::endl;
    }
    // The counters above are printed whatever the result, which becomes the exit status.
    return result;
}
