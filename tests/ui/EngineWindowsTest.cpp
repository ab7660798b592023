/*
 * Drives the engine windows and dialogs without starting the engine link, the test standing in for
 * the worker at both ends. Answers go in through the on...() methods of EngineWindows, and what a
 * control asks for is read from the ControlQueue. snapshot() looks at the queue and leaves it as
 * it is, while takeControl() takes the waiting request, so a test takes one request before it
 * checks for the next. Each test has its own temporary folders, workbench and main window, and the
 * set-value dialog's tests extend the same fixture with helpers for keys, wheel and queue.
 */
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "ui/app/MainWindow.h"
#include "core/engine/ControlQueue.h"
#include "ui/engine/AdcWindow.h"
#include "ui/engine/EngineGridWindow.h"
#include "ui/engine/EngineModesWindow.h"
#include "ui/engine/ServiceRecordsWindow.h"
#include "core/app/Workbench.h"
#include "ui/engine/EngineSession.h"
#include "ui/engine/EngineWindows.h"
#include "ui/engine/HighlightRowDelegate.h"
#include "ui/engine/StoredErrorsWindow.h"
#include "ui/engine/CurrentErrorsWindow.h"
#include "ui/engine/ThrottleCalibrationDialog.h"
#include "ui/engine/OnOffDialog.h"
#include "ui/engine/SetValueDialog.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/tables/ParamTableModel.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

// The text an active error or flag has in its value cell; an inactive one has an empty cell.
const QString yes = u"Так"_s;

// Builds the eight cells of a grid row: the name in 0, the value, still empty, in 1, and the
// highlight mark in 7. Columns 4 to 7 are attributes that the ADC grid keeps hidden.
QStringList windowRow(const QString &name, const QString &highlight)
{
    return {name, QString(), u"В"_s, name + u" повністю"_s, u"13"_s, u"2"_s, u"6"_s, highlight};
}

// Builds the six cells of an error row: the value in 1, the name in 2, the bit number in 4. Cell 5
// is "1" for bit 0 alone, so a test can see whether that cell travels with its row.
QStringList errorRow(const QString &name, int bit)
{
    return {QString(), QString(), name, u"13"_s, QString::number(bit), bit == 0 ? u"1"_s : u""_s};
}

// A shown main window on a workbench of its own, with all paths inside a temporary folder. The
// folder is declared first, so it outlives everything that may still write to it.
class EngineWindowsTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::unique_ptr<Workbench> bench;
    std::unique_ptr<MainWindow> main;
    ControlQueue *queuePtr = nullptr;
    EngineWindows *windows = nullptr;

    void SetUp() override
    {
        QDir().mkpath(tmp.filePath(u"bin"_s));
        QDir().mkpath(tmp.filePath(u"data"_s));
        // The ini and other files lie under the temporary folder, so settings written by one test
        // cannot reach another.
        bench = std::make_unique<Workbench>(
            AppPaths(tmp.filePath(u"bin"_s), tmp.filePath(u"data"_s), tmp.filePath(u"share"_s)));
        main = std::make_unique<MainWindow>(*bench);
        main->show();
        windows = &main->engineSession().windows();
        queuePtr = &bench->controlQueue();
    }
    // Open windows are closed while the main window and the workbench still exist, since closing
    // writes placements and queues releases. Entries without a window are skipped. The main window
    // then goes before the workbench it refers to.
    void TearDown() override
    {
        for (const WindowRegistry::Entry &e : main->windows().entries())
            if (e.window && e.window != main.get())
                e.window->close();
        main.reset();
        bench.reset();
    }
    ControlQueue &queueRef() { return *queuePtr; }
    // A missing item ends this helper, not the test: the failure is recorded and the caller goes
    // on to its own checks.
    void menu(const QString &name)
    {
        QAction *a = main->menuAction(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        a->trigger();
    }
    bool ticked(const QString &name) const { return main->menuAction(name)->isChecked(); }
    template <class T>
    T *child(QWidget *w, const QString &name)
    {
        T *c = w->findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Opened anew for every check, so that a test looks at what a window wrote when it closed.
    Ini ini() const { return Ini(main->iniPath()); }
};

// Each cast succeeds only if the window registered under that name has the expected class. None of
// the windows has been opened through the menu here, so they must be available without that.
TEST_F(EngineWindowsTest, EveryWindowIsItsOwnClassUnderItsName)
{
    EXPECT_NE(windowAs<AdcWindow>(*main, names::fmAcp), nullptr);
    EXPECT_NE(windowAs<EngineModesWindow>(*main, names::fmFlagss), nullptr);
    EXPECT_NE(windowAs<ServiceRecordsWindow>(*main, names::fmServiseZap), nullptr);
    EXPECT_NE(windowAs<StoredErrorsWindow>(*main, names::fmEror), nullptr);
    EXPECT_NE(windowAs<CurrentErrorsWindow>(*main, names::fmErrorrP), nullptr);
    EXPECT_NE(windowAs<SetValueDialog>(*main, names::fmKerZminn), nullptr);
    EXPECT_NE(windowAs<OnOffDialog>(*main, names::fmKerOnOff), nullptr);
    EXPECT_NE(windowAs<ThrottleCalibrationDialog>(*main, names::fmKalibrDBDZ), nullptr);
    EXPECT_EQ(main->window(names::fmAcp)->windowTitle(), u"АЦП (Мікас)"_s);
    EXPECT_EQ(main->window(names::fmErrorrP)->windowTitle(), u"Помилки поточні (Мікас)"_s);
}

TEST_F(EngineWindowsTest, MenuItemsOpenWindowsSetTheirFlagAndClosingClearsIt)
{
    main->diagnCommand(1); // the flags item is enabled only in extended diagnostics
    SharedState &s = main->sharedState();
    // Ties a menu item to its window and to the shared flag that follows it. The flags are
    // atomics, hence the pointer and the load() on every check.
    struct Row {
        QString menu;
        QString window;
        std::atomic<bool> *flag;
    };
    const Row rows[] = {
        {names::mmnAcpM, names::fmAcp, &s.adcWindowOpen},
        {names::mmnFlags, names::fmFlagss, &s.flagsWindowOpen},
        {names::mmnServiceM, names::fmServiseZap, &s.serviceWindowOpen},
        {names::mmnErorM, names::fmEror, &s.errorsWindowOpen},
        {names::mmnErorMP, names::fmErrorrP, &s.currentErrorsWindowOpen},
    };
    // The windows are left open as the loop goes on, so all five are up together when the flags
    // window is closed on its own below.
    for (const Row &r : rows) {
        menu(r.menu);
        QWidget *w = main->window(r.window);
        EXPECT_TRUE(w->isVisible()) << r.window.toStdString();
        EXPECT_TRUE(ticked(r.menu)) << r.menu.toStdString();
        EXPECT_TRUE(r.flag->load()) << r.menu.toStdString();
        // A second click on the ticked item keeps the window, tick and flag.
        menu(r.menu);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(ticked(r.menu));
        EXPECT_TRUE(r.flag->load());
    }
    // Closing the flags window touches nothing else.
    main->window(names::fmFlagss)->close();
    for (const Row &r : rows) {
        const bool isFlags = r.window == names::fmFlagss;
        EXPECT_EQ(ticked(r.menu), !isFlags) << r.menu.toStdString();
        EXPECT_EQ(r.flag->load(), !isFlags) << r.menu.toStdString();
        EXPECT_EQ(main->window(r.window)->isVisible(), !isFlags) << r.window.toStdString();
    }
    // The flags window is closed for a second time here; its tick and its flag must simply stay
    // off.
    for (const Row &r : rows) {
        main->window(r.window)->close();
        EXPECT_FALSE(ticked(r.menu));
        EXPECT_FALSE(r.flag->load());
    }
}

TEST_F(EngineWindowsTest, PlacementIsReadWhenShownAndWrittenWhenClosed)
{
    QWidget *acp = main->window(names::fmAcp);
    // No keys: the default size.
    menu(names::mmnAcpM);
    EXPECT_EQ(acp->size(), QSize(503, 209));
    acp->close();
    EXPECT_TRUE(ini().contains(u"WINDOWS", u"AcpWidth"));
    EXPECT_EQ(read(ini(), keys::AcpPlacement.width), 503);

    // The keys are written after the window manager is built but before this window is first
    // shown, which proves that the placement is read on showing.
    Ini settings(main->iniPath());
    ASSERT_TRUE(settings.write({entry(keys::ErrorrPPlacement.top, 30), entry(keys::ErrorrPPlacement.left, 40),
                                entry(keys::ErrorrPPlacement.height, 300), entry(keys::ErrorrPPlacement.width, 520)}));
    QWidget *errors = main->window(names::fmErrorrP);
    menu(names::mmnErorMP);
    EXPECT_EQ(errors->size(), QSize(520, 300));
    EXPECT_EQ(errors->pos(), QPoint(40, 30));
    errors->resize(560, 320);
    errors->move(60, 50);
    errors->close();
    // The fields run top, left, height, width: moving to x 60, y 50 and resizing to 560 by 320
    // gives 50, 60, 320, 560.
    EXPECT_EQ(readPlacement(ini(), keys::ErrorrPPlacement), (WindowPlacement{50, 60, 320, 560}));
    // The flags window was never shown: its keys stay absent.
    EXPECT_FALSE(ini().contains(u"WINDOWS", u"FlagssTop"));
    // The service window keeps no placement.
    menu(names::mmnServiceM);
    main->window(names::fmServiseZap)->close();
    EXPECT_FALSE(ini().contains(u"WINDOWS", u"ServiseZapTop"));
}

TEST_F(EngineWindowsTest, HiddenWindowsAreFilledAndHighlightRows)
{
    EngineTables tables;
    // Three marks for the highlight check: "1" counts, "0" does not, and neither does " 1",
    // because the cell is compared as it is, without trimming.
    tables.adc = {windowRow(u"UACC"_s, u"1"_s), windowRow(u"UTHR"_s, u"0"_s), windowRow(u"UTW"_s, u" 1"_s)};
    tables.service = {windowRow(u"S1"_s, u"1"_s)};
    tables.flags = {windowRow(u"F1"_s, u""_s), windowRow(u"F2"_s, u"1"_s)};
    tables.currentErrors = {errorRow(u"E1"_s, 0)};
    // Rows come before values: the batches below carry values alone, matched to the rows by
    // position.
    windows->onTablesLoaded(tables);
    // The third value is a null string; it reads back as an empty cell, which keeps the later rows
    // in step with their values.
    windows->onGrid({EngineGridBatch::Kind::Adc, {u"13,9"_s, u"0,52"_s, QString()}});
    windows->onGrid({EngineGridBatch::Kind::Service, {u"17"_s}});
    EngineDiagBatch diag;
    diag.flagsValues = {yes, u""_s};
    windows->onDiagnostics(diag);

    // The window has not been shown yet, but its model must already hold the values that arrived.
    auto *acp = windowAs<AdcWindow>(*main, names::fmAcp);
    EXPECT_FALSE(acp->isVisible());
    EXPECT_EQ(acp->model()->values(), (QStringList{u"13,9"_s, u"0,52"_s, u""_s}));
    EXPECT_EQ(windowAs<ServiceRecordsWindow>(*main, names::fmServiseZap)->model()->values(), QStringList{u"17"_s});
    EXPECT_EQ(windowAs<EngineModesWindow>(*main, names::fmFlagss)->model()->values(), (QStringList{yes, u""_s}));

    menu(names::mmnAcpM);
    QTableView *grid = child<QTableView>(acp, u"StringGrid1"_s);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1)).toString(), u"13,9"_s);
    // Exactly "1" highlights a row.
    EXPECT_TRUE(HighlightRowDelegate::isHighlighted(acp->model()->index(0, 1)));
    EXPECT_FALSE(HighlightRowDelegate::isHighlighted(acp->model()->index(1, 1)));
    EXPECT_FALSE(HighlightRowDelegate::isHighlighted(acp->model()->index(2, 1)));
    EXPECT_NE(qobject_cast<HighlightRowDelegate *>(grid->itemDelegate()), nullptr);
    // Attribute columns stay hidden; the service grid is never highlighted.
    for (int c = 4; c < 8; ++c)
        EXPECT_TRUE(grid->isColumnHidden(c));
    // The service row was loaded with the mark "1" as well, so it is the missing delegate that
    // keeps it plain.
    auto *serviceGrid = main->window(names::fmServiseZap)->findChild<QTableView *>(u"StringGrid1"_s);
    EXPECT_EQ(qobject_cast<HighlightRowDelegate *>(serviceGrid->itemDelegate()), nullptr);
}

TEST_F(EngineWindowsTest, RowsOfAConnectionReachAWindowFirstOpenedAfterIt)
{
    EngineTables tables;
    tables.adc = {windowRow(u"UACC"_s, u""_s)};
    tables.service = {windowRow(u"S1"_s, u""_s), windowRow(u"S2"_s, u""_s)};
    tables.flags = {windowRow(u"F1"_s, u""_s)};
    tables.currentErrors = {errorRow(u"E1"_s, 0), errorRow(u"E2"_s, 1), errorRow(u"E3"_s, 2)};
    // The rows arrive while none of these windows has been opened, so each one must be given them
    // when it first appears.
    windows->onTablesLoaded(tables);
    main->diagnCommand(1);
    // The row counts differ, apart from two tables of one row, so a window given the wrong table
    // is likely to show it.
    const struct {
        QString item, window;
        int rows;
    } cases[] = {{names::mmnServiceM, names::fmServiseZap, 2},
                 {names::mmnAcpM, names::fmAcp, 1},
                 {names::mmnFlags, names::fmFlagss, 1},
                 {names::mmnErorMP, names::fmErrorrP, 3}};
    for (const auto &c : cases) {
        menu(c.item);
        QWidget *w = main->window(c.window);
        ASSERT_TRUE(w->isVisible()) << c.window.toStdString();
        auto *grid = child<QTableView>(w, u"StringGrid1"_s);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->model()->rowCount(), c.rows) << c.window.toStdString();
    }
    EXPECT_EQ(windowAs<ServiceRecordsWindow>(*main, names::fmServiseZap)->model()->cell(1, 0), u"S2"_s);

    // The next connection's rows replace them, in built windows as in others.
    tables.service = {windowRow(u"S9"_s, u""_s)};
    // The service window is still open with two rows. Loading again must replace them, leaving
    // one, and not add to them.
    windows->onTablesLoaded(tables);
    EXPECT_EQ(windowAs<ServiceRecordsWindow>(*main, names::fmServiseZap)->model()->rowCount(), 1);
}

TEST_F(EngineWindowsTest, GridRowAndHeadingHeights)
{
    EngineTables tables;
    tables.adc = {windowRow(u"A1"_s, u""_s), windowRow(u"A2"_s, u""_s)};
    tables.service = {windowRow(u"S1"_s, u""_s), windowRow(u"S2"_s, u""_s)};
    tables.flags = {windowRow(u"F1"_s, u""_s), windowRow(u"F2"_s, u""_s)};
    tables.currentErrors = {errorRow(u"E1"_s, 0), errorRow(u"E2"_s, 1)};
    windows->onTablesLoaded(tables);
    // Both errors are made active so that the second grid, which lists active errors alone, has
    // two rows to measure like the others.
    windows->onCurrentErrors({{yes, yes}});
    const struct {
        QString window, grid;
        int row, heading; // 0: no required heading height
    } cases[] = {
        {names::fmAcp, u"StringGrid1"_s, 13, 0},
        {names::fmFlagss, u"StringGrid1"_s, 13, 0},
        {names::fmServiseZap, u"StringGrid1"_s, 15, 15},
        {names::fmErrorrP, u"StringGrid1"_s, 13, 0},
        {names::fmErrorrP, u"StringGrid2"_s, 16, 16},
    };
    for (const auto &c : cases) {
        QWidget *w = main->window(c.window);
        w->show();
        auto *grid = w->findChild<QTableView *>(c.grid);
        ASSERT_NE(grid, nullptr) << c.window.toStdString();
        grid->show(); // the second tab's grid
        // Row and heading heights are settled by the layout, which needs the show events delivered
        // first.
        QApplication::processEvents();
        ASSERT_EQ(grid->model()->rowCount(), 2) << c.window.toStdString();
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(grid->rowHeight(r), c.row) << c.window.toStdString() << " " << c.grid.toStdString();
        if (c.heading) {
            EXPECT_EQ(grid->horizontalHeader()->height(), c.heading)
                << c.window.toStdString() << " " << c.grid.toStdString();
        }
        w->close();
    }
}

// Follows the marks in the queue through opening, clearing, reading and following.
// errorsAnswered() plays the worker reporting that a read is done.
TEST_F(EngineWindowsTest, StoredErrorsWindowQueuesReadsClearsAndFollowing)
{
    auto *eror = windowAs<StoredErrorsWindow>(*main, names::fmEror);
    menu(names::mmnErorM);
    // Opening the window is itself a request to read, without a clear.
    EXPECT_TRUE(queueRef().snapshot().errorsPending);
    EXPECT_FALSE(queueRef().snapshot().errorsClear);
    EXPECT_TRUE(ticked(names::mmnErorM));

    // The worker answered once: nothing more is due.
    queueRef().errorsAnswered();
    EXPECT_FALSE(queueRef().snapshot().errorsPending);

    child<QPushButton>(eror, u"BitBtn2"_s)->click(); // "Стерти помилки"
    // A clear also leaves a read pending, so that the memo shows what is left after it.
    EXPECT_TRUE(queueRef().snapshot().errorsPending);
    EXPECT_TRUE(queueRef().snapshot().errorsClear);
    // Taking the clear also resets it; otherwise the plain read below would still find the clear
    // mark set.
    EXPECT_TRUE(queueRef().takeErrorsClear());
    queueRef().errorsAnswered();

    child<QPushButton>(eror, u"BitBtn1"_s)->click(); // "Прочитати"
    EXPECT_TRUE(queueRef().snapshot().errorsPending);
    EXPECT_FALSE(queueRef().snapshot().errorsClear);
    queueRef().errorsAnswered();

    auto *watch = child<QCheckBox>(eror, u"CheckBox1"_s);
    EXPECT_EQ(watch->text(), u"Слідкувати за помилками постійно"_s);
    watch->click();
    EXPECT_TRUE(queueRef().snapshot().errorsWatch);
    queueRef().errorsAnswered();
    EXPECT_TRUE(queueRef().snapshot().errorsPending); // following: the next read is due at once
    // The read made due while following is still pending after the untick. One more answer settles
    // it, and this time no new one follows.
    watch->click();
    queueRef().errorsAnswered();
    EXPECT_FALSE(queueRef().snapshot().errorsPending);

    EXPECT_EQ(child<QPushButton>(eror, u"BitBtn1"_s)->toolTip(), u"Повторно прочитати помилки з пам`ті ЕБК"_s);
    EXPECT_EQ(child<QPushButton>(eror, u"BitBtn2"_s)->toolTip(), u"Стерти помилки з пам`яті ЕБК"_s);

    StoredErrorsBatch none;
    none.memoText = u"Помилки ЕСКД, відсутні."_s;
    windows->onStoredErrors(none);
    EXPECT_EQ(eror->memoText(), u"Помилки ЕСКД, відсутні."_s);
}

// The second tab is worked out anew from each answer, or from the errors gathered so far while the
// keeping box is ticked.
TEST_F(EngineWindowsTest, ActiveErrorsFollowEveryAnswerAndKeptErrorsStay)
{
    auto *win = windowAs<CurrentErrorsWindow>(*main, names::fmErrorrP);
    EngineTables tables;
    tables.currentErrors = {errorRow(u"Обрив ДТОР"_s, 0), errorRow(u"Датчик кисню"_s, 1), errorRow(u"ДПДЗ"_s, 2)};
    windows->onTablesLoaded(tables);
    menu(names::mmnErorMP);
    auto *tabs = child<QTabWidget>(win, u"PageControl1"_s);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), u"Всі помилки"_s);
    EXPECT_EQ(tabs->tabText(1), u"Тільки активні помилки"_s);
    EXPECT_EQ(child<QCheckBox>(win, u"CheckBox1"_s)->text(), u"Запам`ятовувати помилки"_s);

    // An answer has one value for each row, in table order. Rows 0 and 2 are active, so the second
    // grid has two rows and the middle error is left out.
    windows->onCurrentErrors({{yes, u""_s, yes}});
    ASSERT_EQ(win->activeModel()->rowCount(), 2);
    EXPECT_EQ(win->activeModel()->cell(0, 2), u"Обрив ДТОР"_s);
    EXPECT_EQ(win->activeModel()->cell(1, 2), u"ДПДЗ"_s);
    // Attribute cells travel with the row, so highlighting follows it.
    EXPECT_EQ(win->activeModel()->cell(0, 5), u"1"_s);

    windows->onCurrentErrors({{u""_s, u""_s, yes}});
    ASSERT_EQ(win->activeModel()->rowCount(), 1);
    EXPECT_EQ(win->activeModel()->cell(0, 2), u"ДПДЗ"_s);

    windows->onCurrentErrors({{u""_s, u""_s, u""_s}});
    EXPECT_EQ(win->activeModel()->rowCount(), 0);

    // With the box ticked an error stays once seen: the first answer sets the middle row and the
    // empty answer after it must not take it away.
    child<QCheckBox>(win, u"CheckBox1"_s)->setChecked(true);
    windows->onCurrentErrors({{u""_s, yes, u""_s}});
    windows->onCurrentErrors({{u""_s, u""_s, u""_s}});
    EXPECT_EQ(win->allModel()->values(), (QStringList{u""_s, yes, u""_s}));
    ASSERT_EQ(win->activeModel()->rowCount(), 1);
    EXPECT_EQ(win->activeModel()->cell(0, 2), u"Датчик кисню"_s);

    // Unticked again, the next answer shows the present state.
    child<QCheckBox>(win, u"CheckBox1"_s)->setChecked(false);
    windows->onCurrentErrors({{u""_s, u""_s, u""_s}});
    EXPECT_EQ(win->activeModel()->rowCount(), 0);
}

TEST_F(EngineWindowsTest, PassportAndEquipmentList)
{
    {
        // A new answerer for each box, so that its list of texts holds that one box and the count
        // of 1 can be checked. It also keeps the box from blocking the test.
        ModalAnswerer answer;
        menu(names::mmnPasport);
        ASSERT_EQ(answer.texts().size(), 1);
        EXPECT_EQ(answer.texts().first(), QString());
    }
    // The passport is stored when it arrives and shown on request, so the next click has the new
    // text.
    windows->onPassport(u"Мікас 11.3 / 1234"_s);
    {
        ModalAnswerer answer;
        menu(names::mmnPasport);
        ASSERT_EQ(answer.texts().size(), 1);
        EXPECT_EQ(answer.texts().first(), u"Мікас 11.3 / 1234"_s);
    }

    // The equipment list is built from the bytes of a normal diagnostics batch. One byte here is
    // not zero, and one item is named in the list below.
    EngineDiagBatch normal;
    normal.extended = false;
    normal.configBytes = QByteArray::fromHex("00010000");
    windows->onDiagnostics(normal);

    // The mode is tested at the click: with 1 the user gets an explanation in place of the list.
    // Back at 0, the bytes delivered earlier are still there to be listed.
    main->sharedState().diagType = 1;
    {
        ModalAnswerer answer;
        menu(names::mmnKomplektM);
        ASSERT_EQ(answer.texts().size(), 1);
        EXPECT_EQ(answer.texts().first(),
                  u"Комплектацію системи можна переглянути тільки в режимі звичайної діагностики!"_s);
    }
    main->sharedState().diagType = 0;
    {
        ModalAnswerer answer;
        menu(names::mmnKomplektM);
        ASSERT_EQ(answer.texts().size(), 1);
        // The first item is absent: the list starts with a line break.
        EXPECT_EQ(answer.texts().first(), u"\nДавач положення дроселя #1 (основний)"_s);
    }
}

// The starting state is read and not assumed, so the test holds for either default; the second
// click puts it back.
TEST_F(EngineWindowsTest, DrawChartsFollowsItsTick)
{
    QAction *a = main->menuAction(names::mmnMalGrafM);
    const bool before = a->isChecked();
    a->trigger();
    EXPECT_EQ(a->isChecked(), !before);
    EXPECT_EQ(main->sharedState().drawCharts.load(), !before);
    a->trigger();
    EXPECT_EQ(main->sharedState().drawCharts.load(), before);
}

// --- the set-value dialog --------------------------------------------------------

class SetValueDialogTest : public EngineWindowsTest {
protected:
    // Looked up on every use, so the helpers need no pointer that is set in SetUp.
    SetValueDialog *dlg() { return windowAs<SetValueDialog>(*main, names::fmKerZminn); }
    QLineEdit *edit() { return child<QLineEdit>(dlg(), u"EditParam"_s); }
    // The worker's turn at slot 5: what it would send.
    ControlQueue::Snapshot take()
    {
        ControlQueue::Snapshot s;
        // Fails the test when no request is waiting. After a successful take the queue is empty
        // again, so a later pending mark belongs to a later action.
        EXPECT_TRUE(queueRef().takeControl(s));
        return s;
    }
    // sendEvent() delivers the key at once to the given widget, so neither the keyboard focus nor
    // the event loop matters.
    void key(QWidget *target, int k, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }
    // `delta` is the vertical turn in Qt's units, where 120 is one notch of an ordinary wheel. The
    // pixel distance is left empty, so the angle alone counts.
    void wheel(QWidget *target, int delta)
    {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
};

TEST_F(SetValueDialogTest, OpeningQueuesAReadAndShowsZeroInTheCommandsFormat)
{
    // `type` is the command number in the queue and `zero` the text shown before the ECU has
    // answered, with as many decimals as the command uses.
    struct Row {
        QString menu;
        int type;
        bool clearsRelease;
        QString zero;
    };
    const Row rows[] = {
        {names::mmnFreqXX, 2, false, u"0"_s},      {names::mmnG0XX, 3, false, u"0"_s},
        {names::mmnG0B, 4, false, u"0"_s},         {names::mmnRkRXX, 9, true, u"0"_s},
        {names::mmnRkKZ, 10, true, u"0,0"_s},      {names::mmnRkGt, 11, true, u"0,00"_s},
        {names::mmnRkAdsorb, 19, true, u"0"_s},
    };
    for (const Row &r : rows) {
        menu(r.menu);
        ASSERT_TRUE(dlg()->isVisible()) << r.menu.toStdString();
        // The dialog is modal for the user, yet trigger() has already returned: it is opened
        // without an event loop of its own, which is what lets the test go on.
        EXPECT_TRUE(dlg()->isModal());
        EXPECT_EQ(dlg()->windowTitle(), u"Керування"_s);
        EXPECT_EQ(child<QLabel>(dlg(), u"Label1"_s)->text(), main->menuAction(r.menu)->text());
        EXPECT_EQ(edit()->text(), r.zero);
        const auto s = queueRef().snapshot();
        EXPECT_EQ(s.type, r.type);
        // Pending without apply is a read: opening the dialog asks for the present value and
        // changes nothing.
        EXPECT_TRUE(s.pending);
        EXPECT_FALSE(s.apply);
        // Types without a release request keep the flag of the last close.
        if (r.clearsRelease) {
            EXPECT_FALSE(s.release) << r.menu.toStdString();
        }
        // The read must be taken before closing, or the pending mark checked afterwards could be
        // the one left from opening.
        take();
        dlg()->close();
        EXPECT_TRUE(queueRef().snapshot().release);
        EXPECT_TRUE(queueRef().snapshot().pending);
        // Takes the request made by closing, so that the next command starts with nothing waiting.
        take();
    }
}

TEST_F(SetValueDialogTest, PlusWithStepTenFromTheEcuValue)
{
    // The box is ticked before the dialog opens, since a later change does not affect the step in
    // use.
    child<QRadioButton>(dlg(), u"rgMnozhnyk10"_s)->setChecked(true);
    menu(names::mmnRkKZ);
    take();
    ControlAnswerBatch answer;
    answer.type = 10;
    // The answer is in display units; the command counts in tenths, so 12.3 corresponds to 123 in
    // the queue.
    answer.value = 12.3;
    windows->onControlAnswer(answer);
    EXPECT_EQ(edit()->text(), u"12,3"_s);
    EXPECT_EQ(dlg()->step(), 10);

    child<QToolButton>(dlg(), u"SpeedButton2"_s)->click();
    auto s = take();
    EXPECT_TRUE(s.apply);
    // 123 plus a step of ten.
    EXPECT_EQ(s.value, 133);
    // The field waits for the ECU's answer.
    EXPECT_EQ(edit()->text(), u"12,3"_s);

    child<QToolButton>(dlg(), u"SpeedButton1"_s)->click();
    // 113 is 123 - 10, not 133 - 10: until the ECU answers, the field stays at 12,3 and each press
    // counts from there.
    EXPECT_EQ(take().value, 113);

    child<QPushButton>(dlg(), u"sbAdd"_s)->click();
    EXPECT_EQ(main->bench().marker().value(), LogMarker::Marked);
    // The step was taken when the dialog was shown.
    child<QRadioButton>(dlg(), u"rgMnozhnyk1"_s)->setChecked(true);
    child<QToolButton>(dlg(), u"SpeedButton2"_s)->click();
    // Still 133 and not 124, although the box for step one is now ticked.
    EXPECT_EQ(take().value, 133);
    child<QPushButton>(dlg(), u"BitBtn2"_s)->click();
    EXPECT_FALSE(dlg()->isVisible());
    s = take();
    EXPECT_TRUE(s.release);
    EXPECT_EQ(s.type, 10);
}

TEST_F(SetValueDialogTest, ApplySendsTheTypedValueScaled)
{
    struct Row {
        QString menu;
        QString typed;
        int raw;
    };
    // Raw values follow the decimals of the command: two for mmnRkGt, so 0,53 is 53 and 1.5 is
    // 150, and one for mmnRkKZ, so (4,9) is -49. Comma and point both separate decimals, a space
    // between digits is ignored, brackets or a minus sign make a number negative, and 70000 is
    // held at 32767, the largest signed sixteen-bit value.
    const Row rows[] = {
        {names::mmnRkRXX, u"(5)"_s, -5},     {names::mmnRkRXX, u"-5"_s, -5},     {names::mmnFreqXX, u"1 250"_s, 1250},
        {names::mmnRkGt, u"0,53"_s, 53},     {names::mmnRkGt, u"1.5"_s, 150},    {names::mmnRkKZ, u"(4,9)"_s, -49},
        {names::mmnRkAdsorb, u"70000"_s, 32767},
    };
    for (const Row &r : rows) {
        menu(r.menu);
        take();
        edit()->setText(r.typed);
        child<QPushButton>(dlg(), u"BitBtn1"_s)->click();
        const auto s = take();
        EXPECT_TRUE(s.apply) << r.typed.toStdString();
        EXPECT_EQ(s.value, r.raw) << r.typed.toStdString();
        // Closing queues a request too; it is taken at once so that the next row's first take()
        // gets the read made by opening.
        dlg()->close();
        take();
    }
    // Something that is no number is not sent: the field shows the ECU value again.
    menu(names::mmnRkRXX);
    // With the opening read out of the way, the pending mark checked below can be set by the apply
    // button alone.
    take();
    ControlAnswerBatch answer;
    answer.type = 9;
    answer.value = 40;
    windows->onControlAnswer(answer);
    edit()->setText(u"abc"_s);
    child<QPushButton>(dlg(), u"BitBtn1"_s)->click();
    // Text that cannot be read as a number must leave the queue untouched, and the last answer,
    // 40, returns to the field.
    EXPECT_FALSE(queueRef().snapshot().pending);
    EXPECT_EQ(edit()->text(), u"40"_s);
}

TEST_F(SetValueDialogTest, KeysAndWheelPressTheStepButtons)
{
    // The multiplier is left alone here; the results below show a step of one.
    menu(names::mmnFreqXX);
    take();
    ControlAnswerBatch answer;
    answer.type = 2;
    answer.value = 850;
    windows->onControlAnswer(answer);
    EXPECT_EQ(edit()->text(), u"850"_s);

    // One key goes to the field and the other to the dialog, because stepping has to work wherever
    // the focus is.
    key(edit(), Qt::Key_Plus, u"+"_s);
    EXPECT_EQ(take().value, 851);
    key(dlg(), Qt::Key_Minus, u"-"_s);
    // Minus gives 849 and not 850: like the buttons, the keys count from the value in the field,
    // which waits for the ECU.
    EXPECT_EQ(take().value, 849);
    // The keys step; they are not typed into the field.
    EXPECT_EQ(edit()->text(), u"850"_s);

    // The wheel does nothing until its box is ticked.
    wheel(edit(), 120);
    EXPECT_FALSE(queueRef().snapshot().pending);
    child<QCheckBox>(dlg(), u"cbWheel"_s)->setChecked(true);
    wheel(edit(), 120);
    EXPECT_EQ(take().value, 851);
    wheel(dlg(), -120);
    EXPECT_EQ(take().value, 849);
    // Half a notch waits for the other half.
    wheel(edit(), 60);
    // The turns add up: the first 60 queues nothing, the second completes 120 and makes one step,
    // 850 to 851.
    EXPECT_FALSE(queueRef().snapshot().pending);
    wheel(edit(), 60);
    EXPECT_EQ(take().value, 851);
    dlg()->close();
}

TEST_F(SetValueDialogTest, AnswersOfAnotherCommandDoNotReachTheField)
{
    menu(names::mmnRkKZ);
    ControlAnswerBatch other;
    // Type 2 is the idle speed command, while the open dialog is for type 10. An answer still on
    // its way from an earlier command must not appear as this one's value.
    other.type = 2;
    other.value = 900;
    windows->onControlAnswer(other);
    EXPECT_EQ(edit()->text(), u"0,0"_s);
    dlg()->close();
}

// --- on/off, calibration, adaptation ------------------------------------------------

TEST_F(EngineWindowsTest, OnOffDialogSwitchesAnInjectorAndHandsItBack)
{
    auto *dlg = windowAs<OnOffDialog>(*main, names::fmKerOnOff);
    menu(names::mmnRkFB2);
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->isModal());
    auto *button = child<QPushButton>(dlg, u"SpeedButton1"_s);
    EXPECT_EQ(child<QLabel>(dlg, u"Label1"_s)->text(), u"Форсунка №2"_s);
    // The button stays blank until an answer arrives, so no state is claimed before it is known.
    EXPECT_EQ(button->text(), QString());
    EXPECT_EQ(button->toolTip(), u"Можна використовувати клавішу пробіл для керування"_s);
    ControlQueue::Snapshot s;
    ASSERT_TRUE(queueRef().takeControl(s));
    EXPECT_EQ(s.type, 13);
    EXPECT_FALSE(s.apply);
    EXPECT_FALSE(s.release);

    ControlAnswerBatch answer;
    answer.type = 13;
    answer.onOffState = 0;
    // The state goes to the queue as well as to the dialog. The next press must then ask for the
    // opposite: 0 now, so 1 after the space key.
    queueRef().setOnOffState(0);
    windows->onControlAnswer(answer);
    EXPECT_EQ(button->text(), u"Вимкнено"_s);

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
    // The key is sent to the dialog and not to the button, so it has to work without the button
    // having the focus.
    QApplication::sendEvent(dlg, &space);
    ASSERT_TRUE(queueRef().takeControl(s));
    EXPECT_TRUE(s.apply);
    EXPECT_EQ(s.onOffState, 1);
    // The button shows the new state only when the ECU reports it.
    EXPECT_EQ(button->text(), u"Вимкнено"_s);
    answer.onOffState = 1;
    queueRef().setOnOffState(1);
    windows->onControlAnswer(answer);
    EXPECT_EQ(button->text(), u"Увімкнено"_s);
    EXPECT_TRUE(button->styleSheet().contains(u"red"_s));

    button->click();
    ASSERT_TRUE(queueRef().takeControl(s));
    // The ECU last reported on, so the same button now asks for off.
    EXPECT_EQ(s.onOffState, 0);
    answer.onOffState = 0;
    windows->onControlAnswer(answer);
    EXPECT_EQ(button->text(), u"Вимкнено"_s);
    EXPECT_FALSE(button->styleSheet().contains(u"red"_s));

    dlg->close();
    ASSERT_TRUE(queueRef().takeControl(s));
    // Closing hands the injector back to the ECU under the same command number, 13.
    EXPECT_TRUE(s.release);
    EXPECT_EQ(s.type, 13);
}

TEST_F(EngineWindowsTest, CalibrationStartsRefusesAndAccepts)
{
    auto *dlg = windowAs<ThrottleCalibrationDialog>(*main, names::fmKalibrDBDZ);
    menu(names::mmnKalibrDPDZ);
    ASSERT_TRUE(dlg->isVisible());
    auto s = queueRef().snapshot();
    EXPECT_EQ(s.type, 1);
    // Opening the dialog selects the command and turns calibration mode on, but no request is due
    // until the button is pressed.
    EXPECT_FALSE(s.pending);
    EXPECT_TRUE(s.throttleCalibrationMode);
    EXPECT_EQ(dlg->buttonText(), u"Почати"_s);
    EXPECT_EQ(dlg->instruction(), ThrottleCalibrationDialog::openingInstruction());
    EXPECT_EQ(dlg->voltageText(), u"0 в"_s);

    // A batch carries just what has changed. This one has no instruction and no button text, only
    // the reading and the bar.
    CalibrationBatch adc;
    adc.voltageText = u"0,585938"_s;
    adc.progress = 585;
    windows->onCalibration(adc);
    EXPECT_EQ(dlg->voltageText(), u"0,585938"_s);
    EXPECT_EQ(child<QProgressBar>(dlg, u"pbAcpDPDZ"_s)->value(), 585);

    child<QPushButton>(dlg, u"BitBtn1"_s)->click();
    EXPECT_TRUE(queueRef().snapshot().pending);
    ControlQueue::Snapshot taken;
    ASSERT_TRUE(queueRef().takeControl(taken));
    // With apply off, a request means start; with apply on, it means accept.
    EXPECT_FALSE(taken.apply); // the start request

    // Refused start: the worker leaves apply at 0.
    queueRef().setCalibrationApply(false);
    CalibrationBatch refused;
    refused.instruction = u"Блок керування відхилив команду запуску процедури калібрування дросельної заслінки. "
                          u"За потреби повторіть спробу ще раз."_s;
    windows->onCalibration(refused);
    EXPECT_EQ(dlg->buttonText(), u"Почати"_s);
    EXPECT_EQ(dlg->instruction(), *refused.instruction);

    // Accepted start, then a refused accept: the next press starts again,
    // and the button says so.
    queueRef().setCalibrationApply(true);
    CalibrationBatch started;
    started.buttonText = u"Прийняти"_s;
    started.instruction = u"запущено"_s;
    windows->onCalibration(started);
    EXPECT_EQ(dlg->buttonText(), u"Прийняти"_s);
    queueRef().setCalibrationApply(false);
    // This batch gives no button text, yet the label must go back from "Прийняти": with apply off
    // again, the next press is a start.
    CalibrationBatch refusedAccept;
    refusedAccept.instruction = u"відхилив"_s;
    windows->onCalibration(refusedAccept);
    EXPECT_EQ(dlg->buttonText(), u"Почати"_s);

    child<QPushButton>(dlg, u"BitBtn2"_s)->click();
    EXPECT_FALSE(dlg->isVisible());
    // Leaving by the second button must end calibration mode too.
    EXPECT_FALSE(queueRef().snapshot().throttleCalibrationMode);
}

TEST_F(EngineWindowsTest, ClearingAdaptationQueuesTypeEighteenWithoutADialog)
{
    // The menu item queues the command directly; there is no value to choose and so no dialog to
    // open.
    menu(names::mmnClearTabAdapt);
    const auto s = queueRef().snapshot();
    EXPECT_EQ(s.type, 18);
    EXPECT_TRUE(s.pending);
    // The three control dialogs are looked up by name, and each must have stayed hidden.
    for (const char16_t *name : {u"fmKerZminn", u"fmKerOnOff", u"fmKalibrDBDZ"})
        EXPECT_FALSE(main->window(QString::fromUtf16(name))->isVisible());
}

} // namespace
