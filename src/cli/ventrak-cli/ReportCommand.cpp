// ventrak-cli report: a short visit without windows (passports, stored
// errors, optionally their clearing, one snapshot and the charts of the
// run) written as the same PDF report the window makes.
#include "Commands.h"

#include "core/app/StartupSettings.h"
#include "core/app/Workbench.h"
#include "core/engine/ControlQueue.h"
#include "core/logs/ClearBackup.h"
#include "core/report/ReportNames.h"
#include "core/settings/AppPaths.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "report/ReportModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <functional>

using namespace Qt::StringLiterals;

namespace ventrak::cli {

namespace {

// An hour. The limit also keeps the millisecond sums below well inside an int: 3600 gives 3601000.
constexpr int kLongestReportSeconds = 3600;

// Runs the event loop until `done` or `ms` have passed; whether it is done.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is asked before the clock, so one that already holds returns at once. Signals
    // queued to this thread are delivered inside processEvents(), which is why callers wait here
    // instead of sleeping; the short sleep keeps the loop from taking a whole processor core.
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Asked once more, because the last round of events may have met the condition just as the
    // time ran out.
    return done();
}

} // namespace

// Goes through fixed stages: arguments, engine, gas controller, the timed run, snapshot, stopping
// the links, PDF. Trouble with a link sets the status to 1, but the report is still written from
// what was gathered. Only wrong arguments (2) or a PDF that cannot be written (1) end the command
// without a report.
int runReport(const QStringList &argsIn, Io &io)
{
    QStringList args = argsIn;
    // Taken out first, since the loop below refuses options it does not know.
    const QString dataDir = AppPaths::takeDataDirArg(args);
    bool engine = false;
    bool gas = false;
    bool clear = false;
    int seconds = 10;
    QString pdf;
    VehicleFields vehicle;
    QString conclusion;
    bool vehicleTyped = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Takes the next argument as the option's value and moves i past it, so that the loop does
        // not read it as an option. At the end of the list it returns false and leaves the target
        // as it was.
        const auto value = [&](QString &to) {
            if (i + 1 >= args.size())
                return false;
            to = args.at(++i);
            return true;
        };
        bool ok = true;
        if (a == u"--engine"_s) {
            engine = true;
        } else if (a == u"--gas"_s) {
            gas = true;
        } else if (a == u"--clear-errors"_s) {
            clear = true;
        } else if (a == u"--seconds"_s) {
            QString text;
            bool num = false;
            // num stays false both for a missing value and for text that is not a whole number, so
            // one check covers both: "2.5" is refused, " 30 " is taken as 30.
            seconds = value(text) ? text.trimmed().toInt(&num) : -1;
            if (!num || seconds < 1 || seconds > kLongestReportSeconds) {
                io.err << "report: --seconds needs a whole number of seconds from 1 to " << kLongestReportSeconds
                       << '\n';
                return 2;
            }
        } else if (a == u"--pdf"_s) {
            ok = value(pdf);
        } else if (a == u"--registration"_s) {
            ok = value(vehicle.registration);
            vehicleTyped = true;
        } else if (a == u"--vin"_s) {
            ok = value(vehicle.vin);
            vehicleTyped = true;
        } else if (a == u"--mileage"_s) {
            ok = value(vehicle.mileage);
            vehicleTyped = true;
        } else if (a == u"--conclusion"_s) {
            ok = value(conclusion);
        } else {
            io.err << "report: unknown option '" << a << "'\n";
            return 2;
        }
        if (!ok) {
            io.err << "report: " << a << " needs a value\n";
            return 2;
        }
    }
    if (!engine && !gas) {
        io.err << "report: choose --engine, --gas or both\n";
        return 2;
    }
    if (pdf.isEmpty()) {
        io.err << "report: --pdf FILE names the report to write\n";
        return 2;
    }

    const AppPaths paths(QCoreApplication::applicationDirPath(), dataDir);
    Workbench bench(paths);
    bench.startUp();
    if (const QString notice = bench.settingsFileNotice(); !notice.isEmpty())
        io.err << notice << '\n';
    const Ini ini(paths.iniPath());
    SharedState &shared = bench.state();
    // The settings are in the shared state before any link starts.
    applyStartupSettings(ini, shared);
    // The context of every connection below: their lambdas run in this thread, so the counters and
    // flags they change need no lock.
    QObject context;
    int status = 0;
    const auto print = [&io](const QString &text) {
        io.out << text << '\n';
        io.out.flush();
    };

    // --- engine: connect, read the codes, clear them when asked ------------
    bool engineRunning = false;
    // The counters live as long as the connections that count into them
    // (those end with `context`, at the end of the command).
    int answers = 0;
    // Counts the batches of stored errors. The first answers the reading asked for, a later one
    // shows the state after clearing; memo holds the text of the newest.
    int readings = 0;
    int clearAnswers = 0;
    QString memo;
    if (engine) {
        EngineLink *link = bench.engineLink();
        QObject::connect(link, &EngineLink::ended, &context, [&](bool failed, const QString &reason) {
            if (failed) {
                print(u"engine error: "_s + reason);
                status = 1;
            }
            // Each wait on the engine also watches this flag, so a link that ends cuts the wait
            // short instead of letting it run to its time-out.
            engineRunning = false;
        });
        QObject::connect(link, &EngineLink::model114Detected, &context, [&] {
            shared.ecuType = 3;
            shared.diagType = 0;
        });
        QObject::connect(link, &EngineLink::diagnosticsDecoded, &context, [&] { ++answers; });
        QObject::connect(link, &EngineLink::storedErrorsDecoded, &context, [&](const StoredErrorsBatch &b) {
            memo = b.memoText;
            ++readings;
        });
        QObject::connect(link, &EngineLink::troubleCodesClearAnswered, &context, [&] { ++clearAnswers; });
        // Set before the start, so that an end reported during startEngine() is not overwritten.
        engineRunning = true;
        bench.startEngine();
        waitUntil([&] { return answers > 0 || !engineRunning; }, 60000);
        if (engineRunning) {
            ControlQueue &queue = bench.controlQueue();
            shared.errorsWindowOpen = true;
            // The request is in the queue before the link is poked, so it is there to be found.
            queue.queueErrorsRead();
            bench.pokeEngine();
            // The wait also succeeds when the link ends, and a failed end has already printed its
            // reason. This message is therefore for a link that still runs but stayed silent for
            // 15 s.
            if (!waitUntil([&] { return readings > 0 || !engineRunning; }, 15000) && engineRunning) {
                print(u"engine error: ЕБК не відповів на читання помилок"_s);
                status = 1;
            }
            // Clearing needs a finished reading, because the backup is made from its text.
            if (clear && readings > 0) {
                DiagnosticLogs &logs = bench.logs();
                const ClearBackup kept = backUpBeforeClearing(logs.logDir(), u"ecu-errors"_s,
                                                              u"Помилки ЕБК перед стиранням"_s,
                                                              storedErrorLines(memo), &logs.engineTech());
                print(kept.notice());
                // Nothing is cleared without a backup: if it failed, the codes stay in the ECU and
                // the command ends with status 1.
                if (kept.ok()) {
                    queue.queueErrorsClear();
                    bench.pokeEngine();
                    waitUntil([&] { return clearAnswers > 0 || !engineRunning; }, 15000);
                    // A refused clearing reads nothing by itself: read once more.
                    if (clearAnswers > 0 && bench.visit().clearings().last().refused) {
                        queue.queueErrorsRead();
                        bench.pokeEngine();
                    }
                    // One reading was there before the clearing, so more than one means the errors
                    // were read again afterwards, whether the clearing was accepted or refused.
                    if (!waitUntil([&] { return readings > 1 || !engineRunning; }, 15000) && engineRunning) {
                        print(u"engine error: ЕБК не відповів на стирання помилок"_s);
                        status = 1;
                    }
                } else {
                    status = 1;
                }
            }
            shared.errorsWindowOpen = false;
        }
    }

    // --- gas controller: passport, EEPROM errors ----------------------------
    bool gasRunning = false;
    int diag = 0;
    int errorAnswers = 0;
    if (gas) {
        GasLink *link = bench.gasLink();
        QObject::connect(link, &GasLink::ended, &context, [&](const QString &reason) {
            print(u"gas error: "_s + reason);
            status = 1;
            gasRunning = false;
        });
        QObject::connect(link, &GasLink::diagnosticReceived, &context, [&] { ++diag; });
        // Reading and wiping are both answered through this signal, so the first answer belongs to
        // the reading and the second to the wipe.
        QObject::connect(&bench.gasImages(), &GasMemoryImages::errorsAnswered, &context, [&] { ++errorAnswers; });
        gasRunning = true;
        // A refused start comes back as text, empty when the link has started; a later end comes
        // through the signal connected above.
        if (const QString refused = bench.startGas(); !refused.isEmpty()) {
            print(u"gas error: "_s + refused);
            status = 1;
            gasRunning = false;
        }
        // A time-out leaves gasRunning set, so the link still takes part in the run and is stopped
        // in order below.
        if (gasRunning && !waitUntil([&] { return diag > 0 || !gasRunning; }, 30000)) {
            print(u"gas error: газоблок не відповідає"_s);
            status = 1;
        }
        if (gasRunning && diag > 0) {
            bench.gasImages().errorsWindowOpen = true;
            GasCommand read;
            read.command = gascmd::Errors;
            bench.queueGasCommand(read);
            waitUntil([&] { return errorAnswers > 0 || !gasRunning; }, 15000);
            // Without an answer there is no error list to back up, so the clearing is left out.
            if (clear && errorAnswers > 0) {
                DiagnosticLogs &logs = bench.logs();
                const ClearBackup kept = backUpBeforeClearing(logs.logDir(), u"gbo-errors"_s,
                                                              u"Помилки газоблока перед очищенням"_s,
                                                              gasErrorLines(bench.gasImages().errors()),
                                                              &logs.gasTech());
                print(kept.notice());
                if (kept.ok()) {
                    // The same command as the reading; the write flag makes it the wipe.
                    GasCommand wipe;
                    wipe.command = gascmd::Errors;
                    wipe.write = true;
                    bench.queueGasCommand(wipe);
                    waitUntil([&] { return errorAnswers > 1 || !gasRunning; }, 15000);
                } else {
                    status = 1;
                }
            }
            bench.gasImages().errorsWindowOpen = false;
        }
    }

    // --- the run itself: the charts, then one snapshot -----------------------
    if (engineRunning || gasRunning) {
        QElapsedTimer t;
        t.start();
        // Time counts from here, not from the start of the command. The inner clock is meant to
        // end the wait, and the outer limit lies a second later: for 10 s, 10000 against 11000 ms.
        // The run ends early only when no link is left.
        waitUntil([&] { return (!engineRunning && !gasRunning) || t.elapsed() >= qint64(seconds) * 1000; },
                  seconds * 1000 + 1000);
    }
    // Taken before the links are told to stop, so that it shows them at the end of the run.
    const VisitSnapshot snap = bench.takeSnapshot();
    for (const VisitValue &v : snap.engine)
        print(u"Знімок ЕБК: "_s + v.name + u" = "_s + v.value + (v.units.isEmpty() ? QString() : u" "_s + v.units));
    for (const VisitValue &v : snap.gas)
        print(u"Знімок ГБО: "_s + v.name + u" = "_s + v.value + (v.units.isEmpty() ? QString() : u" "_s + v.units));

    if (engineRunning) {
        // The stop is only asked for here; the wait gives the link up to 5 s to reach Idle, and
        // the command goes on either way.
        bench.stopEngine();
        waitUntil([&] { return bench.engineLink()->state() == EngineLink::State::Idle; }, 5000);
    }
    if (gasRunning) {
        bench.stopGas();
        waitUntil([&] { return !bench.gasLink()->sessionRunning(); }, 3000);
    }
    // Delivers what the stopping links have still queued to this thread before the visit is read.
    QCoreApplication::processEvents();

    // --- the report ----------------------------------------------------------
    ReportInput input;
    input.visit = bench.visit();
    // Vehicle details are kept under a key made from both passports, so a later visit with the
    // same passports finds them again.
    const QString key = reportPassportKey(input.visit.enginePassport(), input.visit.gasPassport());
    Ini settings(paths.iniPath());
    // The three fields go together: one typed option means all three come from the command line
    // and are stored; with none typed, the stored ones are used.
    if (!vehicleTyped)
        vehicle = readVehicleFields(settings, key);
    else
        writeVehicleFields(settings, key, vehicle);
    input.fields.workshop = read(settings, keys::ReportWorkshop);
    input.fields.technician = read(settings, keys::ReportTechnician);
    input.fields.made = QDateTime::currentDateTime();
    input.fields.registration = vehicle.registration;
    input.fields.vin = vehicle.vin;
    input.fields.mileage = vehicle.mileage;
    input.fields.conclusion = conclusion;
    // The charts and their caption use the same figure as the run, so 10 s of recording gives
    // charts of the last 10 s.
    input.charts = visitCharts(input.visit, seconds);
    input.chartsCaption = u"Останні %1 с візиту."_s.arg(seconds);
    // The report's input is complete by now, and the writer below works from it alone.
    bench.shutdown();

    QString error;
    const ReportModule *writer = reportModule(&error);
    // With no module the writer is not called. Either failure leaves its reason in the same
    // string.
    if (!writer || !writer->writePdf(input, pdf, &error)) {
        io.err << "report: " << error << '\n';
        return 1;
    }
    // --pdf may be relative, so the full path is printed to show where the file went.
    print(u"Записано: "_s + QDir::toNativeSeparators(QFileInfo(pdf).absoluteFilePath()));
    return status;
}

} // namespace ventrak::cli
