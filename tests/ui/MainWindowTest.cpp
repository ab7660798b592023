/*
 * Runs a real main window on a temporary data folder and checks what it shows against what its
 * shared state holds. A test usually writes Ventrak.ini and the live tables first and then starts
 * the window, since the model, the diagnostics type and the tables are taken up during start-up.
 * Commands then go in through menu items, shortcuts or direct calls, and results are read from
 * widgets, SharedState and status texts, with waitFor where an answer arrives through the event
 * loop. Lamps and charts are also checked for needless redrawing. Tests that raise a modal box
 * arrange its answer beforehand, because the call that opens it does not return until it is
 * closed.
 */
#include "support/UiTestSupport.h"
#include "support/LayoutRequests.h"
#include "support/TableLines.h"
#include "ui/ObjectNames.h"

#include "core/app/WindowLayout.h"
#include "ui/app/ChartColumn.h"
#include "ui/app/IndicatorRow.h"
#include "ui/app/GridColorDelegate.h"
#include "ui/app/SettingsDialog.h"
#include "ui/app/MainWindow.h"
#include "ui/app/PendingWindow.h"
#include "ui/gas/GasDiagnosticsWindow.h"
#include "ui/gas/GasSession.h"
#include "core/serial/SerialPort.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/tables/ParamTableModel.h"
#include "ui/widgets/LiveChart.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <array>

using namespace ventrak;
using namespace ventrak::test;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString data() const { return tmp.filePath(u"data"_s); }
    QString exeDir() const { return tmp.filePath(u"bin"_s); }
    AppPaths paths() const { return AppPaths(exeDir(), data(), tmp.filePath(u"share"_s)); }

    void SetUp() override
    {
        QDir().mkpath(exeDir());
        QDir().mkpath(data());
    }
    // Call it before start() for settings that start-up has to see. Keys left out of the text take
    // their defaults.
    void writeIni(const QByteArray &text) { writeFile(data() + u"/Ventrak.ini"_s, text); }
    // Writes the table for extended diagnostics with two rows and the one for normal diagnostics
    // with a single row. Row count and first name differ, so a test can tell which of them was
    // loaded.
    void writeTables()
    {
        // The heading line is not counted as a row: the extended file has three lines and fills
        // two grid rows.
        const QString heading = u"Парам. Од.вим.  Поз К Код Б Фон Тк Назва"_s;
        // The TWAT line carries background code 12 and the UOZ line has empty colour codes. The
        // painting test depends on both, so changing them here changes its expected pixels.
        const QString extended = heading + u"\n"_s +
                                 liveLine(u"TWAT"_s, u"°C"_s, u"12"_s, u"1"_s, u"1"_s, u"0"_s, u"12"_s, u"0"_s, u"Температура"_s) +
                                 u"\n"_s + liveLine(u"UOZ"_s, u"град"_s, u"20"_s, u"1"_s, u"2"_s, u"0"_s, u""_s, u""_s, u"Кут"_s) +
                                 u"\n"_s;
        const QString normal = heading + u"\n"_s +
                               liveLine(u"FREQ"_s, u"об/хв"_s, u"14"_s, u"2"_s, u"3"_s, u"0"_s, u"2"_s, u"13"_s, u"Оберти"_s) + u"\n"_s;
        writeFile(data() + u"/CONFIG/Table103.cfg"_s, extended.toUtf8());
        writeFile(data() + u"/CONFIG/Table103S.cfg"_s, normal.toUtf8());
    }
    // Runs no event loop after show(). Whatever a test checks right after this call must therefore
    // be finished by start-up itself, and anything later needs a waitFor.
    std::unique_ptr<TestMainWindow> start()
    {
        auto form = std::make_unique<TestMainWindow>(paths());
        form->show();
        return form;
    }
};

bool ticked(const MainWindow &f, const char16_t *name)
{
    return f.menuAction(QString::fromUtf16(name))->isChecked();
}

bool enabled(const MainWindow &f, const char16_t *name)
{
    return f.menuAction(QString::fromUtf16(name))->isEnabled();
}

} // namespace

// --- start-up -------------------------------------------------------------------------

struct StartCase {
    // Null means that no settings file is written at all, which is a different case from an empty
    // one.
    const char *ini;
    int ecuType;
    int diagType;
    // False where the model dictates the diagnostics type, so neither of the two engine items may
    // be chosen.
    bool diagItemsEnabled;
    int gasDiagType;
};

// GoogleTest finds this by its name and uses it to print the parameter. Line breaks become spaces
// to keep a case on one line, and a null text is named instead of being passed on.
void PrintTo(const StartCase &c, std::ostream *os)
{
    *os << (c.ini ? QByteArray(c.ini).replace('\n', ' ').toStdString() : std::string("no file"));
}

class StartUp : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

// Runs once for each row below. The same numbers are checked in the shared state and in the ticks
// and enabled items of the menu, so the two cannot drift apart unnoticed.
TEST_P(StartUp, ModelAndDiagnosticsTypeFollowTheSettings)
{
    const StartCase c = GetParam();
    if (c.ini)
        writeIni(c.ini);
    auto f = start();
    ASSERT_TRUE(f->startedUp());
    SharedState &s = f->sharedState();
    EXPECT_EQ(s.ecuType.load(), c.ecuType);
    EXPECT_EQ(s.diagType.load(), c.diagType);
    EXPECT_EQ(s.gasDiagType.load(), c.gasDiagType);
    const char16_t *models[4] = {u"mmnBlok76", u"mmnBlok103", u"mmnBlok113", u"mmnBlok114"};
    // ecuType doubles as the index into this array: for 2 only mmnBlok113 may be ticked.
    // Reordering the names would break that link.
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(ticked(*f, models[m]), m == c.ecuType) << m;
    EXPECT_EQ(ticked(*f, u"mmnDiagnBigM"), c.diagType == 1);
    EXPECT_EQ(ticked(*f, u"mmnDiagnSmaleM"), c.diagType == 0);
    EXPECT_EQ(enabled(*f, u"mmnDiagnBigM"), c.diagItemsEnabled);
    EXPECT_EQ(enabled(*f, u"mmnDiagnSmaleM"), c.diagItemsEnabled);
    // The flags item is available only with extended diagnostics, whichever way that type came
    // about.
    EXPECT_EQ(enabled(*f, u"mmnFlags"), c.diagType == 1);
    EXPECT_EQ(ticked(*f, u"mmnDiagnBigG"), c.gasDiagType == 1);
    EXPECT_EQ(ticked(*f, u"mmnDiagnSmaleG"), c.gasDiagType == 0);
    // True although this test writes no table files: the flag tells that loading is over, not that
    // rows were found.
    EXPECT_TRUE(s.liveTableLoaded.load());
}

// The expected numbers are what the window ends up with, not what the file says. BlokTyp=0 with
// TypDiagn=0 gives type 1, and BlokTyp=7 leaves model 2. The last row also shows that section and
// key names are found in lower case and that a word in place of a number gives the default model.
INSTANTIATE_TEST_SUITE_P(
    Settings, StartUp,
    ::testing::Values(
        // No settings file: model 11.3 and the normal type (TypDiagn defaults to 0).
        StartCase{nullptr, 2, 0, true, 0},
        // Model 7.6 forces extended diagnostics even with TypDiagn = 0.
        StartCase{"[SYSTEM]\nBlokTyp=0\nTypDiagn=0\n", 0, 1, false, 0},
        // Model 11.4 forces normal diagnostics whatever TypDiagn says.
        StartCase{"[SYSTEM]\nBlokTyp=3\nTypDiagn=1\n", 3, 0, false, 0},
        StartCase{"[SYSTEM]\nBlokTyp=1\nTypDiagn=1\nTypDiagnG=1\n", 1, 1, true, 1},
        // A model value out of range changes nothing; so does a type out of range.
        StartCase{"[SYSTEM]\nBlokTyp=7\nTypDiagn=5\nTypDiagnG=9\n", 2, 1, true, 0},
        StartCase{"[system]\nbloktyp=garbage\ntypdiagn=1\n", 2, 1, true, 0}),
    [](const ::testing::TestParamInfo<StartCase> &info) {
        // The index keeps the names distinct, as GoogleTest requires: the last two rows both give
        // Model2Diag1 and differ only in Case4 and Case5.
        return "Model" + std::to_string(info.param.ecuType) + "Diag" + std::to_string(info.param.diagType) +
               "Case" + std::to_string(info.index);
    });

TEST_F(MainWindowTest, StartUpAppliesTimingsAndFuelSettings)
{
    writeIni("[CONNECT]\nTimeOut=700\nVZ=60\nTimeOut2=900\nVZ2=30\nTiniL=300\nedTWuP=50\n"
             "[SYSTEM]\nVprysk=1\nFors=200\n");
    auto f = std::make_unique<TestMainWindow>(paths());
    f->show();
    const SharedState &s = f->sharedState();
    EXPECT_EQ(s.timeoutMs.load(), 700);
    EXPECT_EQ(s.vzMs.load(), 60);
    EXPECT_EQ(s.gasTimeoutMs.load(), 900);
    EXPECT_EQ(s.gasVzMs.load(), 30);
    // Not every setting arrives as it was written: 300 for TiniL is expected as 44 here, and 50
    // for edTWuP as 6 in the line below.
    EXPECT_EQ(s.tiniL.load(), 44);
    EXPECT_EQ(s.twupRest.load(), 6);
    EXPECT_EQ(s.injectionType.load(), 1);
    EXPECT_EQ(s.injectorFlow.load(), 200);
    EXPECT_EQ(s.gasPressureAxisStart.load(), 155);
    EXPECT_DOUBLE_EQ(s.ecuKlav.load(), 1.0);
    EXPECT_DOUBLE_EQ(s.ecuAlam1.load(), 0.46);
    EXPECT_FALSE(s.drawCharts.load());
}

TEST_F(MainWindowTest, StopBeforeTheFirstStartNamesThePortsOfTheSettings)
{
    writeIni("[CONNECT]\nComport=/dev/ttyUSB3\nComport2=/dev/ttyUSB4\n");
    auto f = start();
    // Nothing has been started, so no link has opened a port. The names in the two messages can
    // only come from the settings.
    f->menuAction(names::mmnStopMikas)->trigger();
    f->menuAction(names::mmnStopGaz)->trigger();
    // The engine text may arrive through the event loop, hence the wait. The gas text is expected
    // to be there by then and is checked without one.
    ASSERT_TRUE(waitFor([&] { return f->statusText(0) == u"/dev/ttyUSB3: Розрив з`єднання."_s; }))
        << f->statusText(0).toStdString();
    EXPECT_EQ(f->statusText(2), u"/dev/ttyUSB4: ГБО розрив з`єднання"_s);
}

TEST_F(MainWindowTest, StopAfterAPortChangeInTheSettingsNamesTheNewPort)
{
    writeIni("[CONNECT]\nComport=/dev/ttyUSB3\nComport2=/dev/ttyUSB4\n");
    auto f = start();
    SettingsDialog &d = f->settingsDialog();
    // Filled from the file first, as it is when opened from the menu, so that store() writes back
    // the other settings and changes just the two ports.
    d.loadFromFile();
    d.setQuietMessages(true);
    d.findChild<QComboBox *>(u"cbComPort"_s)->setEditText(u"/dev/ttyUSB7"_s);
    d.findChild<QComboBox *>(u"cbComPort2"_s)->setEditText(u"/dev/ttyUSB8"_s);
    // The window started with ports 3 and 4. Seeing 7 and 8 in the messages proves that Стоп uses
    // the settings as stored now, not a copy taken at start-up.
    ASSERT_TRUE(d.store());
    f->menuAction(names::mmnStopMikas)->trigger();
    f->menuAction(names::mmnStopGaz)->trigger();
    ASSERT_TRUE(waitFor([&] { return f->statusText(0) == u"/dev/ttyUSB7: Розрив з`єднання."_s; }))
        << f->statusText(0).toStdString();
    EXPECT_EQ(f->statusText(2), u"/dev/ttyUSB8: ГБО розрив з`єднання"_s);
}

TEST_F(MainWindowTest, LiveTableOfTheDiagnosticsTypeFillsTheGrid)
{
    writeTables();
    writeIni("[SYSTEM]\nTypDiagn=1\n");
    {
        auto f = start();
        // TypDiagn=1 picks Table103.cfg with its two rows, while TypDiagn=0 further down picks
        // Table103S.cfg with one. No model is given, so both runs use the default one.
        ASSERT_EQ(f->mainGridModel()->rowCount(), 2);
        EXPECT_EQ(f->mainGridModel()->index(0, 0).data().toString(), u"TWAT"_s);
        EXPECT_EQ(f->mainGridModel()->index(1, 3).data().toString(), u"Кут"_s);
    }
    // The first window is already destroyed here, so the two never share the settings file.
    writeIni("[SYSTEM]\nTypDiagn=0\n");
    auto f = start();
    ASSERT_EQ(f->mainGridModel()->rowCount(), 1);
    EXPECT_EQ(f->mainGridModel()->index(0, 0).data().toString(), u"FREQ"_s);
}

TEST_F(MainWindowTest, MissingLiveTableLeavesAUsableWindow)
{
    auto f = start();
    EXPECT_EQ(f->mainGridModel()->rowCount(), 0);
    // A missing table still counts as loaded, with zero rows. Code that tests this flag must not
    // take it to mean that the grid has content.
    EXPECT_TRUE(f->sharedState().liveTableLoaded.load());
    EXPECT_TRUE(f->isVisible());
}

TEST_F(MainWindowTest, GridLayoutAndHiddenAttributeColumns)
{
    // Rows are needed here: rowHeight(0) of an empty grid would not give the 13 checked below.
    writeTables();
    auto f = start();
    QTableView *grid = f->findChild<QTableView *>(u"StringGrid1"_s);
    ASSERT_EQ(grid, f->mainGrid());
    const int widths[4] = {48, 70, 65, 260};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FALSE(grid->isColumnHidden(c));
        EXPECT_EQ(grid->columnWidth(c), widths[c]);
    }
    // The model keeps these columns for each parameter's attributes. They are hidden in the view
    // only, so their values can still be read through the model.
    for (int c = 4; c < 10; ++c)
        EXPECT_TRUE(grid->isColumnHidden(c)) << c;
    EXPECT_EQ(grid->rowHeight(0), 13);
    EXPECT_EQ(grid->horizontalHeader()->height(), 13);
    const QStringList headings = {u"Парам."_s, u"Знач."_s, u"Од.вим."_s, u"Назва параметру"_s};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), headings.at(c));
}

TEST_F(MainWindowTest, FoldersAreCreatedAndExistingOnesLeftAlone)
{
    writeFile(data() + u"/LOG/old.log0"_s, "keep");
    // Taken after old.log0 exists. Adding or removing an entry changes a folder's time, so an
    // equal time afterwards means that start-up left LOG itself untouched.
    const QDateTime logTime = QFileInfo(data() + u"/LOG"_s).lastModified();
    auto f = start();
    for (const QString &name : {u"ARR"_s, u"LOG"_s, u"TXT"_s, u"FLASH"_s})
        EXPECT_TRUE(QFileInfo(data() + u'/' + name).isDir()) << name.toStdString();
    EXPECT_EQ(readFile(data() + u"/LOG/old.log0"_s), QByteArray("keep"));
    EXPECT_EQ(QFileInfo(data() + u"/LOG"_s).lastModified(), logTime);
}

// --- the 25 windows ---------------------------------------------------------------------

TEST_F(MainWindowTest, WindowsNotNeededAtStartAreBuiltWhenFirstOpenedAndOnlyOnce)
{
    auto f = start();
    // Every registered window except the main one. The test rests on the difference between two
    // calls: built() merely looks and gives null for a window not yet made, whereas window() makes
    // it.
    const QStringList later = {names::fmLogExplorer, names::fmLogExport, names::fmReport, names::fmExplorer,
                               names::fmProshivka, names::fmEditParam, names::fmEditGrafik2D, names::fmNastr,
                               names::fmGBOKomplekt, names::fmGBOParam, names::fmGBOError, names::fmGBOKerForce1,
                               names::fmGBOKerOnOff, names::fmGBOEditKoef, names::fmGBOEditGrafik, names::fmAuto,
                               names::fmAcp, names::fmFlagss, names::fmServiseZap, names::fmKerZminn,
                               names::fmKerOnOff, names::fmEror, names::fmKalibrDBDZ, names::fmErrorrP,
                               names::fmGBODiagn};
    for (const QString &name : later)
        EXPECT_EQ(f->windows().built(name), nullptr) << name.toStdString();

    // Opening one window builds its whole group but no other: the export dialog appears together
    // with the log explorer, while fmExplorer stays unbuilt.
    f->menuAction(names::mmnLogExplorer)->trigger();
    QWidget *explorer = f->windows().built(names::fmLogExplorer);
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->isVisible());
    // Its export dialog came with it; the firmware editor did not.
    EXPECT_NE(f->windows().built(names::fmLogExport), nullptr);
    EXPECT_EQ(f->windows().built(names::fmExplorer), nullptr);
    f->menuAction(names::mmnLogExplorer)->trigger();
    EXPECT_EQ(f->window(names::fmLogExplorer), explorer);
    // Counting the children catches a duplicate that comparing pointers would miss, namely a
    // second window built but not registered.
    EXPECT_EQ(f->findChildren<QWidget *>(names::fmLogExplorer).size(), 1);

    // Asking by name builds a group, every window of it at once.
    QWidget *dialog = f->window(names::fmEditParam);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(f->windows().built(names::fmExplorer), nullptr);
    EXPECT_EQ(f->window(names::fmEditParam), dialog);
    explorer->close();

    // The gas session's groups likewise, each on its own.
    QWidget *autoDialog = f->window(names::fmAuto);
    // fmAuto and fmGBOEditGrafik come from one group, so asking for the first builds the second.
    // The parameter and injector groups must remain unbuilt at this point.
    ASSERT_NE(autoDialog, nullptr);
    EXPECT_NE(f->windows().built(names::fmGBOEditGrafik), nullptr);
    EXPECT_NE(f->gasSession().mapEditor(), nullptr);
    EXPECT_EQ(f->findChildren<QWidget *>(names::fmGBOEditGrafik).size(), 1);
    EXPECT_EQ(f->windows().built(names::fmGBOParam), nullptr);
    EXPECT_EQ(f->windows().built(names::fmGBOKerForce1), nullptr);
    // This accessor builds on demand too: fmGBOParam was null two lines earlier, and now its group
    // is there, fmGBOError included, without fmGBOKerOnOff.
    EXPECT_NE(f->gasSession().parametersWindow(), nullptr);
    EXPECT_NE(f->windows().built(names::fmGBOError), nullptr);
    EXPECT_EQ(f->windows().built(names::fmGBOKerOnOff), nullptr);
    // The typed accessor and the lookup by name must lead to one and the same dialog, otherwise
    // changes made in one would not show in the other.
    EXPECT_EQ(&f->settingsDialog(), f->window(names::fmNastr));
    EXPECT_EQ(f->findChildren<QWidget *>(names::fmNastr).size(), 1);

    // The engine windows and the gas diagnostics window, each on its own,
    // by its menu item.
    f->menuAction(names::mmnAcpM)->trigger();
    QWidget *acp = f->windows().built(names::fmAcp);
    ASSERT_NE(acp, nullptr);
    EXPECT_TRUE(acp->isVisible());
    // The engine windows have no common group: after fmAcp the others are still unbuilt, and each
    // item checked below adds just its own window.
    EXPECT_EQ(f->windows().built(names::fmErrorrP), nullptr);
    EXPECT_EQ(f->windows().built(names::fmGBODiagn), nullptr);
    f->menuAction(names::mmnErorMP)->trigger();
    EXPECT_NE(f->windows().built(names::fmErrorrP), nullptr);
    EXPECT_EQ(f->windows().built(names::fmServiseZap), nullptr);
    f->menuAction(names::mmnWinDiagG)->trigger();
    QWidget *gas = f->windows().built(names::fmGBODiagn);
    ASSERT_NE(gas, nullptr);
    EXPECT_TRUE(gas->isVisible());
    EXPECT_EQ(f->gasSession().window(), gas);
    EXPECT_EQ(f->findChildren<QWidget *>(names::fmGBODiagn).size(), 1);
    EXPECT_EQ(f->windows().built(names::fmKerZminn), nullptr);
    f->menuAction(names::mmnG0XX)->trigger();
    EXPECT_NE(f->windows().built(names::fmKerZminn), nullptr);
    EXPECT_EQ(f->windows().built(names::fmKerOnOff), nullptr);
    for (QWidget *w : {acp, gas, f->windows().built(names::fmErrorrP), f->windows().built(names::fmKerZminn)})
        w->close();
}

TEST_F(MainWindowTest, EveryWindowRegisteredOnceUnderItsNameAndHiddenButTheMainOne)
{
    auto f = start();
    // The list is complete before any window but the main one has been asked for, since
    // registering a name does not build its window.
    const auto &entries = f->windows().entries();
    // The 25 windows of the start-up table and the diagnostic report.
    EXPECT_EQ(entries.size(), 26);
    EXPECT_NE(f->window(names::fmReport), nullptr);
    QSet<QString> seen;
    for (const WindowRegistry::Entry &e : entries) {
        EXPECT_FALSE(seen.contains(e.name)) << e.name.toStdString();
        seen.insert(e.name);
        // Builds the window if need be. The visibility check below therefore also shows that
        // building a window does not open it.
        QWidget *w = f->window(e.name);
        ASSERT_NE(w, nullptr) << e.name.toStdString();
        EXPECT_EQ(w->objectName(), e.name);
        EXPECT_FALSE(w->windowTitle().isEmpty()) << e.name.toStdString();
        EXPECT_EQ(w->isVisible(), e.name == names::fmMainForm) << e.name.toStdString();
    }
    // An unknown name gives null and not an assertion, so callers have to check the result for
    // names they did not take from the registry.
    EXPECT_EQ(f->window(u"fmNothing"_s), nullptr);
    EXPECT_TRUE(f->window(names::fmNastr)->inherits("ventrak::SettingsDialog"));
}

// --- menu -----------------------------------------------------------------------------

// With both hands on the bench a technician works from the keyboard: each
// shortcut reaches its command from the main window.
TEST_F(MainWindowTest, ShortcutsOpenTheirWindows)
{
    auto f = start();
    struct Case {
        QKeyCombination key;
        QString window;
    };
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_E, names::fmEror},        {Qt::CTRL | Qt::Key_P, names::fmErrorrP},
        {Qt::CTRL | Qt::Key_A, names::fmAcp},         {Qt::CTRL | Qt::Key_Z, names::fmServiseZap},
        {Qt::CTRL | Qt::Key_D, names::fmGBODiagn},    {Qt::CTRL | Qt::Key_N, names::fmNastr},
    };
    for (const Case &c : cases) {
        // Built before the key is pressed, so the timer below has an object to watch. Being hidden
        // at first shows that it was the shortcut that opened it.
        QWidget *w = f->window(c.window);
        ASSERT_NE(w, nullptr) << c.window.toStdString();
        ASSERT_FALSE(w->isVisible()) << c.window.toStdString();
        f->activateWindow();
        // Shortcuts reach only the active window, and closing the window of the previous case may
        // have moved the focus, so activation is awaited in each round.
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == f.get(); }));
        // The settings dialog is modal: it is looked at and closed from
        // inside its own event loop.
        bool shown = false;
        // Queued before the key press because keyClick() does not return while a modal dialog is
        // open. For the other windows the timer fires later, in the wait after the key press.
        QTimer::singleShot(0, w, [&] {
            shown = waitFor([&] { return w->isVisible(); }, 3000);
            w->close();
        });
        QTest::keyClick(f.get(), c.key.key(), c.key.keyboardModifiers());
        // Waits for both: that the window was seen open, and that it is closed again before the
        // next case starts.
        EXPECT_TRUE(waitFor([&] { return shown && !w->isVisible(); })) << c.window.toStdString();
    }
}

TEST_F(MainWindowTest, FunctionKeysDriveBothLinks)
{
    writeIni("[CONNECT]\nComport=/dev/ttyUSB3\nComport2=/dev/ttyUSB4\n");
    auto f = start();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    // F3 and F5 together must give the same two messages as the two Стоп items of the menu, with
    // the ports taken from the settings.
    QTest::keyClick(f.get(), Qt::Key_F3);
    QTest::keyClick(f.get(), Qt::Key_F5);
    ASSERT_TRUE(waitFor([&] { return f->statusText(0) == u"/dev/ttyUSB3: Розрив з`єднання."_s; }))
        << f->statusText(0).toStdString();
    EXPECT_EQ(f->statusText(2), u"/dev/ttyUSB4: ГБО розрив з`єднання"_s);
}

// --- model and diagnostics-type rules -------------------------------------------------------

struct RuleStep {
    // One command and the state expected after it. Steps build on each other, so inserting or
    // moving one changes what the later ones start from.
    char command; // 'b' model, 'd' diagnostics type
    int arg;
    int ecuType;
    int diagType;
    bool diagItemsEnabled;
};

TEST_F(MainWindowTest, ModelAndDiagnosticsCommandsFollowTheRules)
{
    auto f = start(); // no settings: model 11.3, normal diagnostics
    // Forcing a type outlasts the model that forced it. After 11.4 has set type 0, choosing 10.3
    // frees the items but keeps 0, and after 7.6 has set type 1, choosing 11.3 keeps 1.
    const RuleStep steps[] = {
        {'d', 1, 2, 1, true},  // extended allowed on 11.3
        {'b', 3, 3, 0, false}, // 11.4 forces normal and locks the items
        {'d', 1, 3, 0, false}, // a disabled command does nothing
        {'b', 1, 1, 0, true},  // 10.3 unlocks, the type stays
        {'d', 1, 1, 1, true},
        {'b', 0, 0, 1, false}, // 7.6 forces extended
        {'d', 0, 0, 1, false},
        {'b', 2, 2, 1, true},
        {'d', 0, 2, 0, true},
        {'b', 9, 2, 0, true}, // no such model: nothing changes
    };
    int i = 0;
    for (const RuleStep &s : steps) {
        // Called directly and not through the menu. A disabled QAction ignores trigger(), so only
        // a direct call shows that the command itself refuses a type the model does not allow.
        if (s.command == 'b')
            f->blokCommand(s.arg);
        else
            f->diagnCommand(s.arg);
        EXPECT_EQ(f->sharedState().ecuType.load(), s.ecuType) << "step " << i;
        EXPECT_EQ(f->sharedState().diagType.load(), s.diagType) << "step " << i;
        EXPECT_EQ(ticked(*f, u"mmnDiagnBigM"), s.diagType == 1) << "step " << i;
        EXPECT_EQ(ticked(*f, u"mmnDiagnSmaleM"), s.diagType == 0) << "step " << i;
        EXPECT_EQ(enabled(*f, u"mmnDiagnSmaleM"), s.diagItemsEnabled) << "step " << i;
        EXPECT_EQ(enabled(*f, u"mmnFlags"), s.diagType == 1) << "step " << i;
        // Counted over all four items, so that a leftover tick of the previous model is noticed
        // even when the new one is ticked correctly.
        int tickedModels = 0;
        for (const char16_t *m : {u"mmnBlok76", u"mmnBlok103", u"mmnBlok113", u"mmnBlok114"})
            tickedModels += ticked(*f, m) ? 1 : 0;
        EXPECT_EQ(tickedModels, 1) << "step " << i;
        ++i;
    }
}

TEST_F(MainWindowTest, NormalDiagnosticsClosesTheFlagsItem)
{
    writeIni("[SYSTEM]\nTypDiagn=1\n");
    auto f = start();
    // The tick and the open flag are set by hand, as if the flags window were in use. Switching to
    // normal diagnostics then has to reset both and also disable the item.
    f->menuAction(names::mmnFlags)->setChecked(true);
    f->sharedState().flagsWindowOpen = true;
    f->menuAction(names::mmnDiagnSmaleM)->trigger();
    EXPECT_FALSE(ticked(*f, u"mmnFlags"));
    EXPECT_FALSE(enabled(*f, u"mmnFlags"));
    EXPECT_FALSE(f->sharedState().flagsWindowOpen.load());
    EXPECT_EQ(f->sharedState().diagType.load(), 0);
}

TEST_F(MainWindowTest, ClickingTheTickedModelKeepsItTicked)
{
    auto f = start();
    // Triggering a checkable item on its own would take its tick away. Choosing the model already
    // in use must leave it ticked, since one model is always selected.
    f->menuAction(names::mmnBlok113)->trigger();
    EXPECT_TRUE(ticked(*f, u"mmnBlok113"));
    EXPECT_EQ(f->sharedState().ecuType.load(), 2);
    f->menuAction(names::mmnDiagnSmaleG)->trigger();
    EXPECT_TRUE(ticked(*f, u"mmnDiagnSmaleG"));
    f->menuAction(names::mmnDiagnBigG)->trigger();
    EXPECT_TRUE(ticked(*f, u"mmnDiagnBigG"));
    EXPECT_FALSE(ticked(*f, u"mmnDiagnSmaleG"));
    EXPECT_EQ(f->sharedState().gasDiagType.load(), 1);
}

TEST_F(MainWindowTest, ChartTickSwitchesDrawing)
{
    auto f = start();
    f->addChartPoints(800, 10, 30);
    auto *rpm = qobject_cast<LiveChart *>(f->chart(0));
    ASSERT_NE(rpm, nullptr);
    // A chart always holds 51 values and begins with zeros, so an ignored point shows as an
    // unchanged row of zeros.
    EXPECT_EQ(rpm->values(), QVector<double>(51, 0.0)); // drawCharts off: ignored

    f->menuAction(names::mmnMalGrafM)->trigger();
    ASSERT_TRUE(f->sharedState().drawCharts.load());
    f->addChartPoints(800, 10, 30);
    f->addChartPoints(900, 12, 31);
    const QVector<double> v = rpm->values();
    ASSERT_EQ(v.size(), 51);
    // New values enter at the right end, index 50, and push the older ones to the left: after 800
    // and 900 they stand at 49 and 50.
    EXPECT_DOUBLE_EQ(v.at(49), 800);
    EXPECT_DOUBLE_EQ(v.at(50), 900);
    // The axis follows the data with a margin of 5 on both sides. The zeros still in the history
    // give 0 - 5 = -5, and the newest value gives 900 + 5 = 905.
    EXPECT_DOUBLE_EQ(rpm->yAxis->range().lower, -5);
    EXPECT_DOUBLE_EQ(rpm->yAxis->range().upper, 905);
    auto *uoz = qobject_cast<LiveChart *>(f->chart(1));
    // The arguments of addChartPoints go to the charts in order, so the 12 from the second call
    // belongs to chart 1.
    EXPECT_DOUBLE_EQ(uoz->values().at(50), 12);

    // Switching off stops new points but does not clear the chart, so the last curve stays
    // readable.
    f->menuAction(names::mmnMalGrafM)->trigger(); // frozen
    f->addChartPoints(1000, 1, 1);
    EXPECT_DOUBLE_EQ(rpm->values().at(50), 900);
}

TEST_F(MainWindowTest, CombinedLogKeepsTheGasDataTypeThroughLinkStops)
{
    auto f = start();
    // A second log file of another record length must never be opened
    // under the combined log: its gas data type stays fixed.
    f->menuAction(names::mmnLogMG)->trigger();
    ASSERT_TRUE(f->menuAction(names::mmnLogMG)->isChecked());
    // True only if both gas type items are disabled; one left open would be enough to change the
    // record length under the log.
    const auto locked = [&] {
        return !f->menuAction(names::mmnDiagnSmaleG)->isEnabled() && !f->menuAction(names::mmnDiagnBigG)->isEnabled();
    };
    EXPECT_TRUE(locked());
    // Stopping a link is the moment when these items would normally be freed, as the end of this
    // test shows. The lock of the combined log has to win over that.
    f->menuAction(names::mmnStopGaz)->trigger();
    EXPECT_TRUE(locked()) << "gas Стоп";
    f->menuAction(names::mmnStopMikas)->trigger();
    // Without a settings file the port name is not known to the test, so only the end of the
    // message is compared.
    ASSERT_TRUE(waitFor([&] { return f->statusText(0).endsWith(u": Розрив з`єднання."_s); }));
    EXPECT_TRUE(locked()) << "engine Стоп";
    // The item is disabled, so triggering it must not change the type, which stays at its starting
    // value 0.
    f->menuAction(names::mmnDiagnBigG)->trigger();
    EXPECT_EQ(f->sharedState().gasDiagType.load(), 0);

    // Off again: the choice is free.
    f->menuAction(names::mmnLogMG)->trigger();
    // The item is checked only after a gas Стоп, the very command that had to leave it locked
    // while the combined log was on.
    f->menuAction(names::mmnStopGaz)->trigger();
    EXPECT_TRUE(f->menuAction(names::mmnDiagnBigG)->isEnabled());
}

TEST_F(MainWindowTest, NotBuiltCommandSaysSoAndLeavesTheTick)
{
    auto f = start();
    ModalAnswerer answer;
    // The firmware loader is still to come (its item stays disabled; the
    // fallback is what an enabled item without a command would do).
    QAction *log = f->menuAction(names::mmnChipLoader);
    // Needed because trigger() on a disabled action does nothing, and the fallback would then
    // never run.
    log->setEnabled(true);
    log->trigger();
    EXPECT_FALSE(log->isChecked());
    ASSERT_EQ(answer.texts().size(), 1);
    EXPECT_TRUE(answer.texts().first().contains(u"ще не реалізовано"_s));

    bool ran = false;
    // A handler set later replaces the fallback. The count of texts stays at 1, which shows that
    // the message is not given in addition to the command.
    f->setMenuHandler(names::mmnChipLoader, [&ran] { ran = true; });
    log->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(answer.texts().size(), 1);
}

// --- indicator row, marker, status bar, fuel panel -------------------------------------------

TEST_F(MainWindowTest, IndicatorLabelsCaptionsAndHints)
{
    auto f = start();
    // An empty hint is a real expectation: those lamps must have no tooltip at all.
    const struct {
        const char16_t *name, *caption, *hint;
    } lamps[] = {
        {u"lbPrg", u"ПРГ", u""},
        {u"lbStb", u"СТБ", u""},
        {u"lbXx", u"ХХ", u""},
        {u"lbPxx", u"ПХХ", u""},
        {u"lbPrv", u"ПРВ", u""},
        {u"lbPtn", u"ПТН", u"Ознака збагачення по потужності"},
        {u"lbPrs", u"ПРС", u"Ознака збагачення при прискоренні"},
        {u"lbDtn", u"ДТН", u"Ознака виявлення детонації"},
        {u"lbErr", u"ERR", u"Ознака наявності несправностей"},
        {u"lbTab", u"ТАБ", u"Ознака переключення на таблиці №2"},
        {u"lbObm", u"ОБМ", u"Ознака обміну даними з ЕБК"},
        {u"lbForce", u"ФРС", u"Ознака OnLine керування форсунками"},
        {u"lbUoz", u"УОЗ", u"Ознака OnLine керування кутом запалювання"},
        {u"lbRxx", u"РХХ", u"Ознака OnLine керування регулятором холостого ходу"},
    };
    QWidget *row = f->findChild<QWidget *>(u"Panel1"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height(), 29);
    int i = 0;
    for (const auto &l : lamps) {
        auto *label = row->findChild<QLabel *>(QString::fromUtf16(l.name));
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->text(), QString::fromUtf16(l.caption));
        EXPECT_EQ(label->toolTip(), QString::fromUtf16(l.hint));
        EXPECT_EQ(label->size(), QSize(34, 20));
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        ++i;
    }
    auto *marker = row->findChild<QToolButton *>(u"sbMitka"_s);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->text(), u"Мітка"_s);
    EXPECT_EQ(marker->size(), QSize(61, 25));
}

TEST_F(MainWindowTest, IndicatorBitsLightTheirLamps)
{
    auto f = start();
    // Reads a painted pixel instead of the palette, so a style that ignored the palette would be
    // noticed. The point (2, 2) lies near the corner, away from the centred caption.
    auto colourOf = [&f](const char16_t *name) {
        auto *label = f->findChild<QLabel *>(QString::fromUtf16(name));
        return label->grab().toImage().pixelColor(2, 2);
    };
    EXPECT_EQ(colourOf(u"lbPrg"), QColor(0xC0, 0xC0, 0xC0));
    // Fourteen binary digits, one per lamp: the rightmost is bit 0 for ПРГ, the leftmost is bit 13
    // for РХХ.
    f->setIndicatorBits(0b10000000000001); // ПРГ and РХХ
    EXPECT_EQ(colourOf(u"lbPrg"), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(colourOf(u"lbRxx"), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(colourOf(u"lbStb"), QColor(0xC0, 0xC0, 0xC0));
    f->setIndicatorBits(0);
    EXPECT_EQ(colourOf(u"lbPrg"), QColor(0xC0, 0xC0, 0xC0));
}

// Counts the palette changes of a widget: a lamp repainted for nothing is one.
class PaletteChanges : public ventrak::testing::EventCount {
public:
    // Restricts the counting filter to palette changes, so that paint, move and other events of a
    // lamp do not enter the count.
    PaletteChanges() : EventCount(QEvent::PaletteChange) {}
};

TEST_F(MainWindowTest, LampsChangeOnlyWhenTheirBitDoes)
{
    auto f = start();
    auto *row = f->findChild<IndicatorRow *>(u"Panel1"_s);
    ASSERT_NE(row, nullptr);
    // One counter per lamp, in lamp order. The filters are installed by address, and std::array
    // keeps its elements in place.
    std::array<PaletteChanges, 14> changes;
    for (int i = 0; i < 14; ++i)
        row->lamp(i)->installEventFilter(&changes[static_cast<std::size_t>(i)]);
    auto counts = [&changes] {
        QList<int> out;
        for (const PaletteChanges &c : changes)
            out.append(c.count);
        return out;
    };
    // Bits 0 and 2 go on, so lamps 0 and 2 change once each and the other twelve not at all.
    f->setIndicatorBits(0b101);
    EXPECT_EQ(counts(), (QList<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    f->setIndicatorBits(0b101); // the same answer again
    f->setIndicatorBits(0b101);
    EXPECT_EQ(counts(), (QList<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // From 101 to 110 lamp 0 goes off and lamp 1 comes on, while lamp 2 stays lit. The totals
    // become 2, 1, 1.
    f->setIndicatorBits(0b110);
    EXPECT_EQ(counts(), (QList<int>{2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f->indicatorBits(), 0b110);
}

TEST_F(MainWindowTest, ChartsRedrawOncePerFrameAndOnlyWhenChanged)
{
    auto f = start();
    f->menuAction(names::mmnMalGrafM)->trigger();
    ASSERT_TRUE(f->sharedState().drawCharts.load());
    // Counts finished redraws of each chart through its afterReplot signal, so data added without
    // drawing does not count.
    std::array<int, 3> replots{};
    for (int i = 0; i < 3; ++i)
        QObject::connect(f->chart(i), &QCustomPlot::afterReplot, f.get(),
                         [&replots, i] { ++replots[static_cast<std::size_t>(i)]; });
    // Lets events run for five redraw intervals, long enough for a pending redraw to happen and
    // for a superfluous second one to show itself.
    auto settle = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5 * ChartColumn::kReplotIntervalMs)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    settle(); // whatever start-up left to draw
    replots = {};

    // Answers faster than the screen: one redraw carries them all.
    for (int k = 0; k < 10; ++k)
        f->addChartPoints(800 + k, 10, 30);
    QElapsedTimer t;
    t.start();
    // Waits for the first redraw with a generous limit instead of a fixed pause, so a slow machine
    // does not fail the test.
    while (replots[0] == 0 && t.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(replots[0], 1);
    settle();
    EXPECT_EQ(replots, (std::array<int, 3>{1, 1, 1}));
    // The last of the ten values is 800 + 9 = 809. Merging the redraws must not lose any data,
    // only the drawing in between.
    EXPECT_DOUBLE_EQ(qobject_cast<LiveChart *>(f->chart(0))->values().at(50), 809);

    // Nothing new, nothing drawn; drawing switched off, nothing either.
    settle();
    // This turns drawing off again. The point added next must neither enter the charts nor cause a
    // redraw, so the counts stay at one each.
    f->menuAction(names::mmnMalGrafM)->trigger();
    f->addChartPoints(1000, 1, 1);
    settle();
    EXPECT_EQ(replots, (std::array<int, 3>{1, 1, 1}));
}

TEST_F(MainWindowTest, MarkerButtonMarksExactlyOneRecord)
{
    auto f = start();
    int requests = 0;
    QObject::connect(f.get(), &MainWindow::markerRequested, f.get(), [&requests] { ++requests; });
    auto *marker = f->findChild<QToolButton *>(u"sbMitka"_s);
    EXPECT_EQ(f->bench().marker().value(), 0);
    marker->click();
    marker->click();
    EXPECT_EQ(requests, 2);
    // Two presses before a record are still a single mark. The first record takes 240 and uses it
    // up, so the next one gets 255.
    EXPECT_EQ(f->bench().marker().takeForRecord(LogMarker::AfterSingleRecord), 240);
    EXPECT_EQ(f->bench().marker().takeForRecord(LogMarker::AfterSingleRecord), 255);
}

TEST_F(MainWindowTest, StatusPanelsAndFuelPanel)
{
    auto f = start();
    QStatusBar *bar = f->findChild<QStatusBar *>(u"StatusBar1"_s);
    ASSERT_NE(bar, nullptr);
    // The first three widths are exact. The 50 of the last panel is only a minimum, because that
    // panel takes the space left over in the bar.
    const int widths[4] = {195, 260, 230, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = bar->findChild<QLabel *>(u"StatusPanel%1"_s.arg(i));
        ASSERT_NE(panel, nullptr);
        EXPECT_GE(panel->width(), widths[i]);
        if (i < 3) {
            EXPECT_EQ(panel->width(), widths[i]);
        }
        f->setStatusText(i, u"текст %1"_s.arg(i));
        EXPECT_EQ(panel->text(), u"текст %1"_s.arg(i));
        EXPECT_EQ(f->statusText(i), u"текст %1"_s.arg(i));
    }
    f->setStatusText(7, u"нікуди"_s); // out of range: ignored
    auto *fuel = f->findChild<QLabel *>(u"Panel5"_s);
    ASSERT_NE(fuel, nullptr);
    // The trailing space belongs to the text, both here and in the text set below, and is kept as
    // given.
    EXPECT_EQ(fuel->text(), u"0,00 л/год "_s);
    EXPECT_EQ(fuel->height(), 33);
    f->setFuelText(u"7,35 л/100 км "_s);
    EXPECT_EQ(fuel->text(), u"7,35 л/100 км "_s);
}

TEST_F(MainWindowTest, ChartsTitlesAndRanges)
{
    auto f = start();
    // In order of position, which is not the order of the object names: chart(1) is Chart3 and
    // chart(2) is Chart2. Look charts up by index or by name, but do not mix the two.
    const struct {
        const char16_t *name, *title;
        double hi;
    } charts[] = {{u"Chart1", u"Оберти двигуна (об/хв)", 15000},
                  {u"Chart3", u"Кут запалювання (град.)", 50},
                  {u"Chart2", u"Регулятор ХХ (крок)", 256}};
    for (int i = 0; i < 3; ++i) {
        auto *c = qobject_cast<LiveChart *>(f->chart(i));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->objectName(), QString::fromUtf16(charts[i].name));
        EXPECT_EQ(c->title(), QString::fromUtf16(charts[i].title));
        // These ranges hold only until the first points are drawn; from then on the axis follows
        // the data.
        EXPECT_DOUBLE_EQ(c->yAxis->range().lower, 0);
        EXPECT_DOUBLE_EQ(c->yAxis->range().upper, charts[i].hi);
        EXPECT_EQ(c->values(), QVector<double>(51, 0.0));
        EXPECT_FALSE(c->legend->visible());
        EXPECT_EQ(c->series()->pen().color(), QColor(0, 0, 255));
        EXPECT_EQ(c->series()->pen().width(), 2);
    }
}

// --- chart resizing -------------------------------------------------------------------------

TEST_F(MainWindowTest, ChartsFollowTheWindowHeight)
{
    auto f = start();
    for (int h : {478, 700, 900}) {
        // A maximised window would not keep the size asked for, so it is brought back to its
        // normal state first.
        f->showNormal();
        f->resize(816, h);
        QApplication::processEvents();
        // No tables here: the notice bar saying so takes its height too.
        const QWidget *notice = f->findChild<QWidget *>(names::pnNotice);
        const int noticeHeight = notice && notice->isVisible() ? notice->height() : 0;
        // Computed from the height the window really has, not from h, because its minimum size may
        // not allow the height asked for. The notice bar is added to the indicator row, as both
        // take height away from the charts.
        const int expected = chartHeightFor(f->height(), f->statusBar()->height(),
                                            f->findChild<QWidget *>(u"Panel5"_s)->height(),
                                            f->findChild<QWidget *>(u"Panel1"_s)->height() + noticeHeight);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f->chart(i)->height(), expected) << h;
    }
}

// --- cell colours ---------------------------------------------------------------------------

TEST(GridColours, CodesGiveTheirColours)
{
    const QColor face = GridColorDelegate::buttonFace();
    // An empty or non-numeric code gives black text on the button face. A number without a colour
    // of its own, such as 2, 24 or -1, gives the face colour for both, so text in it cannot be
    // seen.
    const struct {
        const char *code;
        QColor background, text;
    } cases[] = {
        {"", face, Qt::black},           // empty: black on the button face
        {"2", face, face},               // code 2 has no colour of its own
        {"0", Qt::black, Qt::black},     {"7", QColor(0x00, 0x80, 0x80), QColor(0x00, 0x80, 0x80)},
        {"12", QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0xFF, 0x00)},
        {"20", QColor(0xA0, 0xA0, 0xA4), QColor(0xA0, 0xA0, 0xA4)},
        {"24", face, face},              // the heading row's code
        {"abc", face, Qt::black},        {"-1", face, face},
    };
    for (const auto &c : cases) {
        // Compared through rgb(), so that two QColor objects with the same colour but a different
        // inner form count as equal.
        EXPECT_EQ(GridColorDelegate::backgroundFor(QString::fromLatin1(c.code)).rgb(), c.background.rgb()) << c.code;
        EXPECT_EQ(GridColorDelegate::textFor(QString::fromLatin1(c.code)).rgb(), c.text.rgb()) << c.code;
    }
}

TEST_F(MainWindowTest, GridCellsArePaintedInTheirRowColours)
{
    writeTables();
    writeIni("[SYSTEM]\nTypDiagn=1\n");
    auto f = start();
    QTableView *grid = f->mainGrid();
    // A selected or current cell would be painted with a highlight over its own colour, so both
    // are removed before the picture is taken.
    grid->clearSelection();
    grid->setCurrentIndex({});
    QApplication::processEvents();
    // The viewport is grabbed, not the whole table, because visualRect() below gives viewport
    // coordinates. With the heading included all rows would be shifted.
    const QImage image = grid->viewport()->grab().toImage();
    // Row 0 has background code 12 (yellow); row 1 has empty codes (button face).
    const QRect r0 = grid->visualRect(grid->model()->index(0, 3));
    const QRect r1 = grid->visualRect(grid->model()->index(1, 3));
    // A pixel close to the lower right corner of the wide name column, where the short names do
    // not reach, so it shows the background and not a letter.
    EXPECT_EQ(image.pixelColor(r0.right() - 2, r0.bottom() - 1), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(image.pixelColor(r1.right() - 2, r1.bottom() - 1).rgb(), GridColorDelegate::buttonFace().rgb());
}

// --- shutdown -------------------------------------------------------------------------------

TEST_F(MainWindowTest, ShutdownRunsItsStepsInOrder)
{
    // answer matters only in the rows with firmwareModified set; in the others no question may
    // appear. saved is expected only where changes meet a Yes.
    const struct {
        bool engineRunning, gasRunning, firmwareModified;
        QMessageBox::StandardButton answer;
        bool saved;
    } cases[] = {
        {false, false, false, QMessageBox::Yes, false},
        {true, false, false, QMessageBox::Yes, false},
        {true, true, true, QMessageBox::Yes, true},
        {false, true, true, QMessageBox::No, false},
    };
    for (const auto &c : cases) {
        auto f = start();
        f->bench().logs().setEngineTechLog(true);
        int asked = 0;
        int saved = 0;
        // The first callback runs inside close(), so its checks see the state at the moment of
        // asking. It must find the link, the log and the gas window still in place.
        f->setFirmwareGuard(
            [&] {
                ++asked;
                // Asked before anything closes, so that Cancel can keep it all.
                EXPECT_NE(f->bench().engineLink(), nullptr);
                EXPECT_TRUE(f->bench().logs().engineTech().isOpen());
                EXPECT_TRUE(f->window(names::fmGBODiagn)->isVisible());
                return c.firmwareModified;
            },
            [&] {
                ++saved;
                return true;
            });
        // No port is opened here: a disabled Старт item stands for a running link, so the cases
        // cover closing with neither, one or both of them.
        f->menuAction(names::mmnStartMikas)->setEnabled(!c.engineRunning);
        f->menuAction(names::mmnStartGaz)->setEnabled(!c.gasRunning);
        f->window(names::fmGBODiagn)->show();
        f->window(names::fmAcp)->show();
        ModalAnswerer answer(c.answer);
        EXPECT_TRUE(f->close()); // Yes and No both close
        // Exactly one query per close, even when there are no changes: a second would mean that
        // the question could come up twice.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(saved, c.saved ? 1 : 0);
        EXPECT_EQ(answer.texts().size(), c.firmwareModified ? 1 : 0);
        if (c.firmwareModified) {
            EXPECT_EQ(answer.texts().first(), u"Ви робили зміни у прошивці, бажаєте їх зберегти?"_s);
        }
        // Both windows were built and shown above, so window() only looks them up here and their
        // being hidden is the work of close().
        EXPECT_FALSE(f->window(names::fmGBODiagn)->isVisible());
        EXPECT_FALSE(f->window(names::fmAcp)->isVisible());
    }
}

TEST_F(MainWindowTest, ClosingBuildsNoWindowThatWasNeverOpened)
{
    auto f = start();
    // No window other than the main one has been asked for. Closing has to pass over the unbuilt
    // ones and not create them just to close them or save their place.
    ASSERT_TRUE(f->close());
    for (const QString &name : {names::fmGBODiagn, names::fmAcp, names::fmFlagss, names::fmServiseZap})
        EXPECT_EQ(f->windows().built(name), nullptr) << name.toStdString();
    // Nor does it write a placement for them.
    const Ini ini(f->iniPath());
    // A stored position would be made up for a window that was never on the screen, so the keys
    // have to be absent, not merely zero.
    for (const char16_t *key : {u"AcpTop", u"FlagssTop", u"ErrorrPTop"})
        EXPECT_FALSE(ini.contains(u"WINDOWS", QString::fromUtf16(key))) << QString::fromUtf16(key).toStdString();
}

TEST_F(MainWindowTest, ExitItemClosesTheWindow)
{
    auto f = start();
    // Goes through the same closing as the window's own button. With no firmware changes it asks
    // nothing, so no answer has to be prepared.
    f->menuAction(names::mmnExit)->trigger();
    EXPECT_FALSE(f->isVisible());
}

TEST_F(MainWindowTest, SettingsItemOpensTheDialogFilledFromTheFile)
{
    auto f = start();
    // Written after start-up on purpose: the running window does not know 1234, so the dialog can
    // show it only by reading the file when it opens.
    writeIni("[CONNECT]\nTimeOut=1234\n");
    QString shownTimeOut;
    bool wasModal = false;
    // Set up before the menu item is triggered, because trigger() returns only when the modal
    // dialog has closed. The timer fires inside the dialog's own event loop.
    QTimer::singleShot(50, f.get(), [&] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        // If no settings dialog is open, the lambda leaves its results untouched and the checks on
        // wasModal and shownTimeOut fail.
        if (!dialog)
            return;
        wasModal = dialog->isModal();
        shownTimeOut = dialog->findChild<QSpinBox *>(u"seTimeOut"_s)->text();
        dialog->findChild<QSpinBox *>(u"seTimeOut"_s)->setValue(2000);
        // Saving also closes the dialog, which is what lets the trigger() call below return.
        dialog->findChild<QPushButton *>(u"btnSave"_s)->click();
    });
    f->menuAction(names::mmnProperty)->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(shownTimeOut, u"1234"_s);
    // One save has to reach both places: the file for the next run and the shared state for this
    // one, without a restart.
    EXPECT_EQ(read(Ini(data() + u"/Ventrak.ini"_s), keys::TimeOut), 2000);
    EXPECT_EQ(f->sharedState().timeoutMs.load(), 2000);
}
