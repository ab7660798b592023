/*
 * Turns the command line into one call: the first argument picks a row of kCommands, and that
 * row's run function gets the remaining arguments and supplies the exit status. The same rows make
 * the usage list and the per-command help, so a new row is dispatched, listed and explained
 * without further code. The steps of main() depend on their order: the stop signals are blocked
 * before threads can exist, the application object is made next, and the streams and the argument
 * list follow it. Two names are treated apart: "report" takes its application object from the
 * loaded module, and "record" starts with the stop signals still blocked.
 */
#include "Commands.h"

#include "core/common/EventLoops.h"
#include "core/files/FileErrors.h"
#include "report/ReportModule.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>
#include <iterator>
#include <pthread.h>

using namespace Qt::StringLiterals;
using namespace ventrak::cli;

namespace {

// Subcommands of ventrak-cli; each lives in its own file.
const Command kCommands[] = {
    {u"decode", runDecode, u"decode --code C --bytes HEX [--bit B] [--gas-formula 0|1]",
     u"Decodes one field of an answer by a decode code of the description tables and prints its text.\n"
     "  --code C           decode code, 0..13\n"
     "  --bytes HEX        the field itself, 1 or 2 bytes, e.g. FFCE or \"FF CE\"\n"
     "  --bit B            bit of code 10, 0..15 (default 0)\n"
     "  --gas-formula 0|1  1: code 11 with the Siemens formula the gas controller reports (default 0)\n"},
    {u"tables", runTables, u"tables check [DIR] [--data-dir DIR] [--firmware FILE]",
     u"Checks the description tables and catalogues in DIR and lists every fault; exit status 1 when\n"
     "there are faults.\n"
     "  DIR             folder of the tables (default: the CONFIG folder in use)\n"
     "  --data-dir DIR  use DIR/CONFIG when present, else the shipped CONFIG\n"
     "  --firmware FILE also check FILE's calibrations (11.3/11.4, both modes) against the catalogue\n"},
    {u"record", runRecord, u"record --data-dir DIR [--engine] [--gas] [--log LIST] [--seconds S]",
     u"Runs the engine and/or the gas link without windows, as \"Старт\" does, on the ports of\n"
     "DIR/Ventrak.ini, until SIGINT, SIGTERM or SIGHUP, the time limit, or until no link is left\n"
     "running (a link that ends by itself is not restarted). It writes the diagnostic log of every\n"
     "link it runs into DIR/LOG, and with it the logs section RECORD of Ventrak.ini switches on;\n"
     "--log chooses the logs instead. At the end (also after a signal) it prints every file it wrote,\n"
     "one \"Записано: FILE\" line each; a log that got no record is removed. A log that cannot be\n"
     "written ends the recording.\n"
     "Exit status 1 when a link ended by a failure or a log could not be written (the reason is\n"
     "printed), 2 for bad options.\n"
     "  --data-dir DIR  folder of Ventrak.ini and the LOG folder\n"
     "  --engine        run the engine link\n"
     "  --gas           run the gas link\n"
     "  --log LIST      the logs to write, comma-separated, in place of the settings:\n"
     "                    diag         the diagnostic log of every link run (default)\n"
     "                    tech         the technology log of every link run (LOG.TXT, LOG_GAZ.TXT)\n"
     "                    engine-diag  engine records only (.log0 .. .log7)\n"
     "                    gas-diag     gas records only (gbo_*.log8, .log9)\n"
     "                    combined     engine+gas records (.logs00 .. .logs17), in place of engine-diag;\n"
     "                                 needs --engine and --gas\n"
     "                    engine-tech  LOG.TXT\n"
     "                    gas-tech     LOG_GAZ.TXT\n"
     "                    none         no log at all\n"
     "                  a log of a link that does not run is refused (exit status 2)\n"
     "  --seconds S     stop after S seconds (0 to 604800, a week)\n"},
    {u"report", runReport,
     u"report --data-dir DIR [--engine] [--gas] [--seconds S] --pdf FILE [--clear-errors] [vehicle options]",
     u"Connects as \"record\" does, reads the passports and the stored errors, runs S seconds for the\n"
     "charts, takes one snapshot of the live grids and writes the diagnostic report (the one the window's\n"
     "\"Звіт про діагностику\" makes) as a PDF. Nothing is logged.\n"
     "Exit status 1 when a link failed or the report could not be written, 2 for bad options.\n"
     "  --data-dir DIR        folder of Ventrak.ini (ports; section REPORT: workshop, technician)\n"
     "  --engine, --gas       the links to run\n"
     "  --seconds S           how long to run for the charts, 1 to 3600 (default 10)\n"
     "  --pdf FILE            the report to write\n"
     "  --clear-errors        read the stored errors, clear them (after keeping them in LOG), read again\n"
     "  --registration TEXT, --vin TEXT, --mileage TEXT\n"
     "                        the vehicle; remembered for the passport read (without them: as last typed)\n"
     "  --conclusion TEXT     the conclusion\n"},
    {u"log", runLog, u"log info|csv|xlsx|arr|find|stats FILE [options]",
     u"Reads a diagnostic log (never writes it) with the log explorer's own decoding.\n"
     "  log info FILE                        kind code, record length, records and where records are\n"
     "                                       misaligned in a torn log at once; then the marked records,\n"
     "                                       counted in one pass that leaves the file uncached, and the\n"
     "                                       seconds it took\n"
     "  log csv FILE [--from A] [--to B]     the grid's texts, one ';'-separated UTF-8 line per record\n"
     "  log xlsx FILE OUT.xlsx [--from A] [--to B]\n"
     "                                       the same as an Excel workbook; its writer's temporary files\n"
     "                                       (several times the workbook) go to the temporary folder\n"
     "                                       ($TMPDIR, else /tmp) when it has room, else beside OUT.xlsx;\n"
     "                                       with room in neither it is refused before it starts (exit 1)\n"
     "  log arr FILE --begin B --end E       averaged array of a .logs12 log into ARR/<name>.arr\n"
     "  log find FILE EXPR [--count]         the numbers of the records that match EXPR, one a line\n"
     "                                       (the first record is 0); --count prints only how many;\n"
     "                                       exit status 0 when any matched, 1 when none, 2 for a bad\n"
     "                                       expression (its place shown) or a log that cannot be read\n"
     "  log stats FILE [NAME...] [--where EXPR]\n"
     "                                       per parameter (default: every one with a value): count,\n"
     "                                       minimum, mean, maximum and the 5/50/95 percentiles\n"
     "                                       (nearest rank), tab-separated, of the records EXPR keeps\n"
     "  EXPR  the grid's short names (N, THR, TWat, Alam1, GAZ...) compared as the grid shows them:\n"
     "        numbers with '.' or ',', < <= > >= == !=, && || ! and parentheses; a flag is 1 when\n"
     "        set, 0 otherwise; NAME#2 is the second parameter of that name in a combined log.\n"
     "        Example: 'N > 3000 && THR >= 90 && Alam1 < 0,95'\n"
     "  --from A, --to B  first and last record (default: the whole log)\n"
     "  --data-dir DIR    folder of Ventrak.ini (injection settings), CONFIG and ARR\n"
     "A log that shrinks while it is read stops the command with a message and exit status 1.\n"},
    {u"fw", runFirmware, u"fw list|diff|export|import|table|get|set ... [--type 10.3|11] [--mode 1|2] [--data-dir DIR]",
     u"Reads the calibrations of engine-ECU firmware files by the catalogue CONFIG/EKSPL103.cfg.\n"
     "  fw list FILE [--group N]   one line per calibration: name, value\n"
     "  fw diff A B [--group N]    only the calibrations that differ, with both values;\n"
     "                             exit status 1 when there are any\n"
     "  fw export FILE NAME OUT    one calibration into a calibration file\n"
     "  fw import FILE NAME IN     a calibration file into FILE (written atomically)\n"
     "  fw table FILE NAME         a table or curve as tab-separated text in the editor's units:\n"
     "                             header row the point-axis caption and the isoline labels,\n"
     "                             then one row a point: its label and its values\n"
     "  fw table FILE NAME --set TSV\n"
     "                             such text (a file, - for standard input) back into FILE, written\n"
     "                             atomically; only that table's bytes change; a value that is not\n"
     "                             a number or out of range is refused naming the cell (exit 1)\n"
     "  fw get FILE NAME           an option (1 or 0) or a constant (its number, '.' as the point)\n"
     "  fw set FILE NAME VALUE     the same back into FILE, written atomically\n"
     "  --type 10.3|11             firmware type (default 11: Мікас 11.3 (10.3+), 11.4)\n"
     "  --mode 1|2                 mode whose calibration window is read (default 1)\n"
     "  --group N                  only tree group N (0: all)\n"
     "  --data-dir DIR             use DIR/CONFIG when present, else the shipped CONFIG\n"
     "NAME is a calibration's identifier (its first word, e.g. T_UOZ) or its whole name.\n"},
    {u"map", runMap, u"map show|check FILE --map KEY [--axis-start N]",
     u"Reads a gas map text file as the map editor's \"Загрузити\" does (never writes it).\n"
     "  map show FILE --map KEY   one line per point: number, the editor's axis label, value;\n"
     "                            exit status 1 with the editor's message when it would refuse the file\n"
     "  map check FILE --map KEY  exit status 0 when the editor would load the file, 1 with its\n"
     "                            message when it would refuse it\n"
     "  --map KEY                 pressureMap, gasTempMap, gasTempSensorMap, pauseMap, pwmMap,\n"
     "                            transitionMap, reducerTempSensorMap, absMpxMap, absSiemensMap, rpmMap\n"
     "  --axis-start N            ADC code of the first pressureMap point (default 155)\n"
     "Exit status 2 for bad options.\n"},
};

// The caller chooses the stream: main() passes standard output when help was asked for and
// standard error when the command is missing or unknown, so usage shown because of a mistake does
// not mix with a command's normal output.
void printUsage(QTextStream &to)
{
    to << "usage: ventrak-cli <command> [options]\n";
    // The table holds zero-terminated char16_t texts; fromUtf16() without a length reads up to
    // that zero. The lines come out in table order.
    for (const Command &c : kCommands)
        to << "  ventrak-cli " << QString::fromUtf16(c.usage) << '\n';
    to << "  ventrak-cli --version\n"
          "'ventrak-cli <command> --help' tells more about one command.\n";
}

// Blocks or releases the signals of kStopSignals for the calling thread and leaves the rest of its
// mask as it was. A signal that arrives while blocked is not lost: it stays pending and takes
// effect on release. Threads made later inherit the mask of the thread that starts them, but
// threads already running keep their own, so the place of each call in main() matters.
void holdStopSignals(bool hold)
{
    sigset_t set;
    // A sigset_t has no defined content until it is emptied, so this has to come before the first
    // sigaddset().
    sigemptyset(&set);
    for (const int sig : kStopSignals)
        sigaddset(&set, sig);
    ::pthread_sigmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Looks for a whole argument equal to one of the two spellings at any position, so "decode --code
// 3 --help" counts while "--helpful" does not. The options are not parsed yet at this point, so
// the text counts wherever it stands.
bool asksForHelp(const QStringList &args)
{
    return args.contains(u"--help"_s) || args.contains(u"-h"_s);
}

} // namespace

// Exit status: 0 for help and version, 2 for a missing or unknown command, 1 when the report
// module cannot be loaded, otherwise whatever the command's run function returns.
int main(int argc, char **argv)
{
    // Before anything else, and so before any thread exists (every thread
    // inherits the mask): a recording stopped in its first milliseconds
    // still closes its ports and logs in order.
    holdStopSignals(true);
    // A file-size limit then fails the write with a message instead of
    // killing the run.
    ventrak::ignoreFileSizeSignal();
    // Stands ahead of both ways of making the application object, because Qt gives the main thread
    // its event dispatcher when that object is constructed.
    ventrak::choosePlainEventLoops(false);
    // A report lays out text and draws charts: that takes the GUI library
    // (on the offscreen platform: no screen is needed), which only the
    // report's module loads; the rest stays light.
    const bool report = argc > 1 && std::strcmp(argv[1], "report") == 0;
    // Held by the base class so that both branches fill the same pointer. It is declared before
    // the streams and therefore destroyed after them, at the very end of main().
    std::unique_ptr<QCoreApplication> app;
    // The choice rests on the raw argv because arguments() needs an application object, and which
    // object to make is just what is being decided. "report --help" takes this way too, since help
    // is answered further down.
    if (report) {
        QString why;
        const ventrak::ReportModule *writer = reportModule(&why);
        // There is no falling back to the plain application object here: without the module the
        // run ends before an option of the report is read. The streams do not exist yet, hence
        // fprintf.
        if (!writer) {
            // UTF-8 whatever the locale, as every other message of ventrak-cli.
            std::fprintf(stderr, "report: %s\n", why.toUtf8().constData());
            return 1;
        }
        // The object's code lives in the module. reportModule() leaves the library open once it
        // has succeeded, so that code is still mapped when app is destroyed at the end of main().
        app = writer->makeApplication(argc, argv);
    } else {
        // Qt keeps a reference to argc and the pointer argv for as long as the object lives; as
        // parameters of main() they outlast it.
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Both streams buffer. What is still held is written when they are destroyed as main()
    // returns, so a command has to come back with a status: leaving through exit() would skip
    // these destructors and lose the text.
    QTextStream out(stdout);
    QTextStream err(stderr);
    // A QTextStream cannot be copied, so Io refers to these two, and the command's output shares
    // its buffers with what main() writes.
    Io io{out, err};

    // mid(1) drops the program's name; when nothing else was typed the result is an empty list,
    // which the next test handles.
    QStringList args = app->arguments().mid(1);
    // The empty test has to come first, as first() must not be called on an empty list. A missing
    // command is a mistake (standard error, status 2); help that was asked for is a result
    // (standard output, status 0).
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        printUsage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == u"--version"_s) {
        out << "ventrak-cli " << VENTRAK_VERSION << '\n';
        return 0;
    }
    // Taking the name out leaves just the command's own options, which is what asksForHelp() and
    // the run function expect.
    const QString name = args.takeFirst();
    // "record" goes on with the signals held. For other names a stop signal that came in since the
    // start takes effect here, in the main thread: threads started earlier still have it blocked.
    if (name != u"record"_s)
        holdStopSignals(false);
    // The comparison is exact and case-sensitive, and the first matching row ends the search, so
    // names in the table must be unique.
    for (const Command &c : kCommands) {
        if (name != QString::fromUtf16(c.name))
            continue;
        // Answered here for every command alike, before a command reads any
        // option or touches a port.
        if (asksForHelp(args)) {
            // The help texts end with their own line break, so none is added. The status is 0 even
            // if other options on the line are wrong, since nothing has checked them.
            out << "usage: ventrak-cli " << QString::fromUtf16(c.usage) << "\n\n" << QString::fromUtf16(c.help);
            return 0;
        }
        return c.run(args, io);
    }
    // Reached when no row matched. The name is shown first and the list of commands after it, both
    // on standard error.
    err << "ventrak-cli: unknown command '" << name << "'\n";
    printUsage(err);
    return 2;
}
