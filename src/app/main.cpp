/*
 * Starts the desktop program: it settles the command line first, then makes the application
 * object, the paths, the workbench and the main window, and hands over to Qt's event loop. The
 * order matters, as the workbench is built from the paths and an optional port factory, and the
 * window from the workbench. What the options ask for is done once the main window has been shown,
 * through its own menu actions and child windows, before the loop starts. An unknown menu item,
 * window or calibration named there is reported on standard error, and the start goes on.
 */
#include "core/app/Workbench.h"
#include "core/common/EventLoops.h"
#include "core/files/FileErrors.h"
#include "sim/SimBench.h"
#include "ui/app/MainWindow.h"
#include "core/logs/LogExplorerModel.h"
#include "ui/ObjectNames.h"
#include "ui/firmware/FirmwareEditorWindow.h"
#include "ui/logs/LogExplorerWindow.h"
#include "ui/logs/LogExportDialog.h"
#include "ui/app/SettingsDialog.h"
#include "ui/app/AppStyle.h"
#include "ui/app/Screenshots.h"
#include "ui/app/Translations.h"
#include "core/settings/AppPaths.h"
#include "core/firmware/FirmwareImage.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLocale>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;
using namespace ventrak;

// Returns 0 for --version and --help, 2 for wrong usage, and otherwise what the event loop
// returns.
int main(int argc, char **argv)
{
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    // A file-size limit (ulimit -f) must fail a save with a message, not kill
    // a window with unsaved edits.
    ignoreFileSizeSignal();
    choosePlainEventLoops(true, argc, argv);

    // --version needs no window system: it works on a bare console.
    for (int i = 1; i < argc; ++i) {
        // Looks at every argument before the parser does, so the version is printed even beside an
        // option the parser would refuse: "--bogus --version" ends with status 0.
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("ventrak %s\n", VENTRAK_VERSION);
            return 0;
        }
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Ventrak: діагностика ЕБК Мікас і газоблока"_s);
    parser.addHelpOption();
    // The loop above has already answered --version; it is added here so that --help lists it.
    parser.addVersionOption();
    const QCommandLineOption dataDir(u"data-dir"_s, u"Folder for Ventrak.ini, LOG, ARR, TXT, FLASH (and CONFIG, HELP when present)."_s, u"DIR"_s);
    const QCommandLineOption demo(u"demo"_s, u"Both links talk to built-in simulators."_s);
    const QCommandLineOption screenshot(u"screenshot"_s, u"Save every visible window to DIR/<objectName>.png and quit."_s, u"DIR"_s);
    const QCommandLineOption screenshotAfter(u"screenshot-after"_s, u"Delay before the screenshots, ms (default 1000)."_s, u"MS"_s, u"1000"_s);
    const QCommandLineOption show(u"show"_s, u"Show these windows (objectNames, comma-separated) after start-up."_s, u"NAMES"_s);
    const QCommandLineOption tab(u"tab"_s, u"Tab index to select in the windows given by --show."_s, u"N"_s);
    const QCommandLineOption run(u"run"_s, u"Trigger these menu items (objectNames, comma-separated) after start-up, e.g. mmnStartMikas."_s, u"ITEMS"_s);
    const QCommandLineOption openLog(u"open-log"_s, u"Open this diagnostic log in the log explorer and show it."_s, u"FILE"_s);
    const QCommandLineOption startupTime(u"startup-time"_s, u"Print the ms from launch to the shown main window."_s);
    const QCommandLineOption resetSettings(
        u"reset-settings"_s,
        u"Move an existing Ventrak.ini aside (kept byte for byte, date and time in its name) and start with defaults."_s);
    const QCommandLineOption play(u"play"_s, u"With --open-log: start playing the log at this speed (0..100)."_s, u"SPEED"_s);
    const QCommandLineOption openFirmware(u"open-firmware"_s, u"Open this firmware file (11.3/11.4 layout, mode 1) in the firmware editor and show it."_s, u"FILE"_s);
    const QCommandLineOption compareFirmware(u"compare-firmware"_s, u"With --open-firmware: compare with this file."_s, u"FILE"_s);
    const QCommandLineOption openCalibration(u"open-calibration"_s, u"With --open-firmware: open the editor of this calibration (its identifier)."_s, u"ID"_s);
    parser.addOptions({dataDir, demo, screenshot, screenshotAfter, show, tab, run, openLog, play, startupTime, resetSettings,
                       openFirmware, compareFirmware, openCalibration});
    parser.addPositionalArgument(u"FILE"_s, u"A diagnostic log (.log0-.log9, .logs00-.logs17) to open in the log explorer."_s,
                                 u"[FILE]"_s);

    // Read before any window system is touched: wrong usage and --help are
    // answered on a bare console. Wrong usage ends with status 2, the reason
    // on standard error.
    QStringList rawArgs;
    // QCoreApplication::arguments() needs an application object, which does not exist yet, so argv
    // is converted by hand. argv[0] stays in, because the parser takes the first entry for the
    // program's name and skips it.
    for (int i = 0; i < argc; ++i)
        rawArgs.append(QString::fromLocal8Bit(argv[i]));
    // Unlike process(), parse() neither prints nor exits. It returns false and leaves the reason
    // in errorText(), which lets the code below choose the exit status.
    const bool parsed = parser.parse(rawArgs);
    QString usageError = parsed ? QString() : parser.errorText();
    const QStringList files = parsed ? parser.positionalArguments() : QStringList();
    // Two files, or one file together with --open-log, are refused because only one name can go
    // into logToOpen below.
    if (parsed && (files.size() > 1 || (files.size() == 1 && parser.isSet(openLog))))
        usageError = u"one log at a time: give FILE or --open-log FILE, once."_s;
    if (!usageError.isEmpty()) {
        std::fprintf(stderr, "ventrak: %s\n'ventrak --help' lists the options.\n", qPrintable(usageError));
        return 2;
    }
    const bool helpOnly = parser.isSet(u"help"_s);
    const QString logToOpen = files.isEmpty() ? parser.value(openLog) : files.first();

    // Help gets the console-only application object; anything else needs QApplication before the
    // first widget is made. Declared ahead of the workbench and the window, it is destroyed after
    // them.
    const std::unique_ptr<QCoreApplication> app = helpOnly ? std::make_unique<QCoreApplication>(argc, argv)
                                                           : std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(u"Ventrak"_s);
    QApplication::setOrganizationName(u"Ventrak"_s);
    QApplication::setApplicationVersion(QStringLiteral(VENTRAK_VERSION));
    // Ties the windows to the installed desktop entry (its icon and name in
    // the task bar, Wayland included).
    QGuiApplication::setDesktopFileName(u"org.ventrak.Ventrak"_s);
    QLocale::setDefault(QLocale::system());
    // showHelp() prints and ends the process, so the widget code below never runs on a plain
    // QCoreApplication.
    if (helpOnly)
        parser.showHelp(0);
    // Style and translations are installed before the window is built, so that its widgets are
    // created with both in place.
    installAppStyle();
    // The toolkit's dialogs speak Ukrainian like the rest of the program.
    if (!installUkrainianTranslations(*app))
        std::fprintf(stderr, "ventrak: Qt's Ukrainian translation (qtbase_uk.qm) was not found; "
                             "the file dialogs stay English. scripts/setup-deps installs it.\n");

    // Must come before AppPaths::get() below, which hands these paths to the workbench.
    AppPaths::init(QApplication::applicationDirPath(), parser.value(dataDir));
    Workbench::PortFactory ports;
    if (parser.isSet(demo)) {
        // Both links talk to one simulated car; the ECU plays the model
        // chosen when the engine link starts.
        ports = [](Workbench::Link link, int ecuType) -> std::unique_ptr<SerialPort> {
            // Only the engine simulator depends on ecuType; any other link gets the gas one.
            if (link == Workbench::Link::Engine)
                return makeDemoEnginePort(ecuType);
            return makeDemoGasPort();
        };
    }
    Workbench bench(AppPaths::get(), ports);
    bench.listPortsAhead();
    bench.checkTablesAhead();
    // Done before MainWindow exists, so the window is built after the file has been moved. A
    // returned name means it was moved, and an error alone means it was not, in which case the
    // start still goes on.
    if (parser.isSet(resetSettings)) {
        QString error;
        const QString aside = bench.resetSettings(&error);
        if (!aside.isEmpty())
            std::fprintf(stderr, "ventrak: Ventrak.ini moved to %s\n", qPrintable(aside));
        else if (!error.isEmpty())
            std::fprintf(stderr, "ventrak: --reset-settings: %s\n", qPrintable(error));
    }
    MainWindow form(bench);
    // Before anything below can open a modal message: the message is then
    // saved with the windows and closed, and the program quits on time.
    if (parser.isSet(screenshot))
        takeScreenshotsAndQuit(parser.value(screenshot), parser.value(screenshotAfter).toInt());

    // The variable only has to exist, as its value is not read: VENTRAK_STARTUP_TIME=0 prints the
    // time as well.
    const bool printStartup = parser.isSet(startupTime) || qEnvironmentVariableIsSet("VENTRAK_STARTUP_TIME");
    // Connected before the window is shown, so that the signal cannot come too early. The lambdas
    // hold references to locals of main(), which outlive the window.
    QObject::connect(&form, &MainWindow::startUpFinished, &form, [&] {
        if (!printStartup)
            return;
        // Measured once the shown window's first events have run.
        QTimer::singleShot(0, &form, [&] {
            std::printf("startup: %lld ms\n", static_cast<long long>(sinceLaunch.elapsed()));
            // Output into a pipe or a file is buffered in blocks; without the flush the line could
            // appear only when the program ends.
            std::fflush(stdout);
        });
    });

    form.showMaximized();

    // Items are triggered in the order given: "a, b,," runs a, then b, since blanks are trimmed
    // and empty parts dropped. A handler that opens a modal dialog holds the loop until it is
    // closed.
    for (const QString &name : parser.value(run).split(u',', Qt::SkipEmptyParts)) {
        QAction *item = form.menuAction(name.trimmed());
        if (!item) {
            std::fprintf(stderr, "ventrak: --run: no menu item %s\n", qPrintable(name));
            continue;
        }
        item->trigger();
    }

    if (!logToOpen.isEmpty()) {
        if (auto *explorer = qobject_cast<LogExplorerWindow *>(form.window(names::fmLogExplorer))) {
            explorer->show();
            // The export dialog is prepared from the model of the loaded log, so this waits until
            // opening has succeeded. --play counts only here, and a speed that is not a number
            // becomes 0.
            if (explorer->openLog(logToOpen)) {
                explorer->exportDialog()->prepare(explorer->model()->last(), explorer->model()->log().kind().extension);
                if (parser.isSet(play))
                    explorer->startPlayback(parser.value(play).toInt());
            }
        }
    }

    if (parser.isSet(openFirmware)) {
        if (auto *editor = qobject_cast<FirmwareEditorWindow *>(form.window(names::fmExplorer))) {
            // The place of mode 1 in the 11.3 layout, or 0 when there is none. The opened file and
            // the compared one use the same offset, so that like is set against like.
            const qint64 offset = firmwareWindowOffset(FirmwareType::Mikas113, 1).value_or(0);
            editor->show();
            editor->selectGroup(0);
            if (editor->openFirmware(parser.value(openFirmware), offset)) {
                if (parser.isSet(compareFirmware))
                    editor->startCompare(parser.value(compareFirmware), offset);
                if (parser.isSet(openCalibration)) {
                    // openCalibration() takes no argument, so the calibration has to be focused
                    // first.
                    if (editor->focusCalibration(parser.value(openCalibration)))
                        editor->openCalibration();
                    else
                        std::fprintf(stderr, "ventrak: --open-calibration: no calibration %s\n",
                                     qPrintable(parser.value(openCalibration)));
                }
            }
        }
    }

    const QStringList toShow = parser.value(show).split(u',', Qt::SkipEmptyParts);
    for (const QString &name : toShow) {
        QWidget *w = form.window(name.trimmed());
        if (!w) {
            std::fprintf(stderr, "ventrak: --show: no window %s\n", qPrintable(name));
            continue;
        }
        // The settings dialog is filled from the file each time before it is shown here.
        if (w == &form.settingsDialog())
            form.settingsDialog().loadFromFile();
        // One index serves all the windows named: "--show a,b --tab 2" selects the third tab in
        // both. A window without a tab widget is shown as it is, and Qt ignores an index out of
        // range.
        if (parser.isSet(tab)) {
            if (auto *tabs = w->findChild<QTabWidget *>())
                tabs->setCurrentIndex(parser.value(tab).toInt());
        }
        w->show();
    }

    return QApplication::exec();
}
