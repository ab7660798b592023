/*
 * Drives the gas diagnostics window through the main window's menu actions, first with a scripted
 * controller and then with the simulated one, and reads the results back from the grid, the
 * charts, the status line and the settings file. A menu start makes the Workbench call its port
 * factory; answers then arrive while the event loop runs, so anything that depends on an answer is
 * awaited with waitFor, while effects of the click itself are checked at once. The last two tests
 * start no link and look only at layout and scrolling. Table, settings and window state live in a
 * temporary folder per test, so the tests share nothing.
 */
#include "support/FakeGasPort.h"
#include "support/TableLines.h"
#include "support/WaitFor.h"
#include "ui/ObjectNames.h"

#include "sim/SimBench.h"
#include "core/app/Workbench.h"
#include "ui/app/MainWindow.h"
#include "core/gas/GasDiagnostics.h"
#include "ui/gas/GasDiagnosticsWindow.h"
#include "ui/gas/GasSession.h"
#include "core/settings/AppPaths.h"
#include "core/settings/Ini.h"
#include "core/text/TextCodec.h"
#include "ui/widgets/LiveChart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::test;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

// A data folder with the gas table and a settings file, a main window on it
// whose gas port is the scripted controller.
struct GasUi {
    // The files come first and the objects after them, so table and settings are on disk before
    // Workbench and MainWindow are built. With withTable false the CONFIG folder exists but holds
    // no table, which makes a later start fail.
    explicit GasUi(bool withTable = true)
    {
        QDir(dir.path()).mkpath(u"CONFIG"_s);
        if (withTable) {
            // Row order matters, because the tests address rows by index: 3 is Pgaz and 5 is N.
            // The third, fourth and fifth arguments are what a popup choice later stores as
            // NumByte, CntByte and Algoritm, so Pgaz gives 13, 2 and 8.
            const QStringList lines{
                liveLine(u"Стан"_s, QString(), u"  6"_s, u"1"_s, u" 0"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Стан газоблока"_s),
                liveLine(u"Tred"_s, u"°C"_s, u"  8"_s, u"1"_s, u" 5"_s, u"0"_s, u" 3"_s, u" 0"_s, u"Температура редуктора"_s),
                liveLine(u"Tgaz"_s, u"°C"_s, u" 12"_s, u"1"_s, u" 5"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Температура газу"_s),
                liveLine(u"Pgaz"_s, u"атм"_s, u" 13"_s, u"2"_s, u" 8"_s, u"0"_s, u" 5"_s, u" 1"_s, u"Тиск газу"_s),
                liveLine(u"Pabs"_s, u"мм.рт.ст"_s, u" 15"_s, u"2"_s, u"11"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Абсолютний тиск"_s),
                liveLine(u"N"_s, u"об/хв"_s, u" 17"_s, u"2"_s, u" 0"_s, u"0"_s, u" 4"_s, u" 0"_s, u"Оберти двигуна"_s),
            };
            // The file object ends with this block, which flushes and closes the table before
            // anything below can read it.
            QFile f(QDir(dir.path()).filePath(u"CONFIG/TableGBO.cfg"_s));
            f.open(QIODevice::WriteOnly);
            f.write(encodeCp1251(u"Назва  Од.вим.  Поз К Код\r\n"_s + lines.join(u"\r\n"_s) + u"\r\n"_s));
        }
        paths = std::make_unique<AppPaths>(dir.path(), dir.path());
        Ini ini(paths->iniPath());
        ini.writeString(u"CONNECT", u"Comport2", u"COM9"_s);
        // Ownership of the fake port goes to the caller of the factory; `port` only observes it.
        // It stays null until the factory runs, and the missing-table test relies on that to show
        // that no port was requested.
        bench = std::make_unique<Workbench>(*paths, [this](Workbench::Link, int) -> std::unique_ptr<SerialPort> {
            auto p = std::make_unique<FakeGasPort>();
            port.store(p.get());
            return p;
        });
        main = std::make_unique<MainWindow>(*bench);
        main->sharedState().gasDiagType = 1;
        main->sharedState().gasVzMs = 20;
        session = &main->gasSession();
    }
    // The link is stopped while both objects still exist. The main window was built on a reference
    // to the bench, so it goes first; `session` came from the main window and must not be used
    // after that reset.
    ~GasUi()
    {
        bench->stopGas();
        main.reset();
        bench.reset();
    }
    QAction *item(const char *name) const { return main->menuAction(QString::fromLatin1(name)); }
    GasDiagnosticsWindow *window() const { return session->window(); }

    // Declared first and so destroyed last: the folder is removed only after the members that work
    // on it are gone.
    QTemporaryDir dir;
    std::unique_ptr<AppPaths> paths;
    std::unique_ptr<Workbench> bench;
    std::unique_ptr<MainWindow> main;
    GasSession *session = nullptr;
    std::atomic<FakeGasPort *> port{nullptr};
};

TEST(GasDiagnWindow, StartFillsTheGridAndShowsTheWindowOnTheSpeedAnswer)
{
    GasUi ui;
    ui.item("mmnStartGaz")->trigger();
    // Checked without running the event loop, so the items must already be disabled when trigger()
    // returns, not only once the controller answers.
    for (const char *name : {"mmnStartGaz", "mmnLogG", "mmnDiagnSmaleG", "mmnDiagnBigG"})
        EXPECT_FALSE(ui.item(name)->isEnabled()) << name;
    ASSERT_TRUE(waitFor([&] { return ui.window()->isVisible(); }));
    EXPECT_EQ(ui.main->statusText(2), u"COM9: GBO Speed 9600 Ok!"_s);
    // The identification text comes separately from the speed answer, so the visible window alone
    // does not mean that this field is filled.
    ASSERT_TRUE(waitFor([&] { return !ui.main->statusText(3).isEmpty(); }));
    EXPECT_EQ(ui.main->statusText(3), u" Блок керування ГБО: \"GBO-4\" Версія ПЗ: 2.7"_s);
    QAbstractItemModel *m = ui.window()->grid()->model();
    ASSERT_EQ(m->rowCount(), 6);
    // The rows exist as soon as the table is loaded, but their values stay empty until an answer
    // is decoded, hence a second wait after the row count.
    ASSERT_TRUE(waitFor([&] { return !m->index(5, 1).data().toString().isEmpty(); }));
    // Engine speed: the scripted answer counts up from its diagnostic counter.
    bool number = false;
    // The counter makes the exact value depend on timing, so only its form is checked: toInt
    // clears the flag for text that is not a whole number.
    m->index(5, 1).data().toString().toInt(&number);
    EXPECT_TRUE(number);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), u"Парам."_s);
    EXPECT_EQ(ui.window()->grid()->columnWidth(3), 260);
    for (int c = 4; c < 10; ++c)
        EXPECT_TRUE(ui.window()->grid()->isColumnHidden(c)) << c;

    ui.item("mmnStopGaz")->trigger();
    EXPECT_EQ(ui.main->statusText(2), u"COM9: ГБО розрив з`єднання"_s);
    for (const char *name : {"mmnStartGaz", "mmnLogG", "mmnDiagnSmaleG", "mmnDiagnBigG"})
        EXPECT_TRUE(ui.item(name)->isEnabled()) << name;
    EXPECT_FALSE(ui.bench->gasLink()->sessionRunning());
}

TEST(GasDiagnWindow, MissingTableEndsStartWithTheItemsDisabled)
{
    GasUi ui(false);
    QString reason;
    // The lambda writes to a local, and `reason` is read right after trigger(), so the failure has
    // to be reported within the click itself.
    QObject::connect(ui.bench.get(), &Workbench::gasStartFailed, ui.session, [&](const QString &r) { reason = r; });
    ui.item("mmnStartGaz")->trigger();
    EXPECT_TRUE(reason.contains(u"TableGBO.cfg"_s)) << reason.toStdString();
    QApplication::processEvents();
    EXPECT_FALSE(ui.item("mmnStartGaz")->isEnabled());
    // Absence cannot be awaited with waitFor. The pause gives a port created late, outside the
    // click, time to show up before the pointer is checked.
    QThread::msleep(300);
    QApplication::processEvents();
    EXPECT_EQ(ui.port.load(), nullptr); // no port was ever created
    EXPECT_FALSE(ui.bench->gasLink()->sessionRunning());
    if (auto *box = ui.main->findChild<QMessageBox *>(u"gasErrorBox"_s))
        box->close();
    // After a failed start the stop item is the way back: it enables the start item again although
    // no session was running.
    ui.item("mmnStopGaz")->trigger();
    EXPECT_TRUE(ui.item("mmnStartGaz")->isEnabled());
}

TEST(GasDiagnWindow, PopupChoiceWritesItsSectionAndTheChartFollows)
{
    GasUi ui;
    ui.item("mmnStartGaz")->trigger();
    ASSERT_TRUE(waitFor([&] { return ui.window()->isVisible(); }));
    GasDiagnosticsWindow *w = ui.window();
    // The popup action works on the selected row, so the selection must come first. Row 3 with N31
    // goes to section GRAFIK03_B, which is the chart with zero-based index 2.
    w->grid()->selectRow(3);
    QAction *n31 = w->popupMenu()->findChild<QAction *>(u"N31"_s);
    ASSERT_NE(n31, nullptr);
    n31->trigger();
    // Opened after the click, to read what was stored. The title joins description and unit, "Тиск
    // газу" and "атм" giving "Тиск газу (атм)", and the padded table field " 13" reads back as
    // "13".
    Ini ini(ui.main->iniPath());
    EXPECT_EQ(ini.readString(u"GRAFIK03_B", u"GrTitle", {}), u"Тиск газу (атм)"_s);
    EXPECT_EQ(ini.readString(u"GRAFIK03_B", u"NumByte", {}), u"13"_s);
    EXPECT_EQ(ini.readString(u"GRAFIK03_B", u"CntByte", {}), u"2"_s);
    EXPECT_EQ(ini.readString(u"GRAFIK03_B", u"Algoritm", {}), u"8"_s);
    EXPECT_EQ(w->chart(2)->title(), u"Тиск газу (атм)"_s);

    // Charts stand still until "Малювати графіки" is ticked; the grid goes on.
    const QVector<double> still = w->chart(2)->values();
    const QString before = w->grid()->model()->index(5, 1).data().toString();
    // A changed engine speed proves that a new answer has been processed since `still` was taken.
    // Without this wait the comparison below would pass merely because nothing had happened yet.
    ASSERT_TRUE(waitFor([&] { return w->grid()->model()->index(5, 1).data().toString() != before; }));
    EXPECT_EQ(w->chart(2)->values(), still);
    w->drawChartsBox()->setChecked(true);
    ASSERT_TRUE(waitFor([&] { return w->chart(2)->values() != still; }));

    // For a look at the window: VENTRAK_GAS_SHOT=file.png
    const QString shot = qEnvironmentVariable("VENTRAK_GAS_SHOT");
    if (!shot.isEmpty()) {
        const int rows[] = {1, 2, 3, 4, 5};
        for (int k = 0; k < 5; ++k) {
            w->grid()->selectRow(rows[k]);
            w->popupMenu()->actions().at(k)->trigger();
        }
        QElapsedTimer t;
        t.start();
        // Events are pumped rather than slept through, since a sleep on this thread would also
        // stop the drawing that the picture is meant to show.
        while (t.elapsed() < 1500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        w->grab().save(shot);
    }
}

TEST(GasDiagnWindow, DemoControllerFillsTheShippedTable)
{
    QTemporaryDir dir;
    // No table is written in this test, so it has to be found beside the test program; the
    // temporary folder starts empty.
    AppPaths paths(QCoreApplication::applicationDirPath(), dir.path());
    // The setting shows up below as 38400 in the status text, while the fixture, which does not
    // write it, expects 9600.
    Ini(paths.iniPath()).writeInt(u"CONNECT", u"SpeedGas", 2);
    Workbench bench(paths, [](Workbench::Link link, int ecuType) -> std::unique_ptr<SerialPort> {
        return link == Workbench::Link::Engine ? makeDemoEnginePort(ecuType) : makeDemoGasPort();
    });
    // Declared after the bench it refers to, so it is destroyed before it; the bench in turn goes
    // before `paths` and `dir`.
    MainWindow main(bench);
    main.sharedState().gasDiagType = 1;
    GasSession *session = &main.gasSession();
    main.menuAction(names::mmnStartGaz)->trigger();
    GasDiagnosticsWindow *w = session->window();
    ASSERT_TRUE(waitFor([&] { return w->isVisible(); }, 8000));
    EXPECT_TRUE(main.statusText(2).endsWith(u": GBO Speed 38400 Ok!"_s)) << main.statusText(2).toStdString();
    QAbstractItemModel *m = w->grid()->model();
    ASSERT_GT(m->rowCount(), 10);
    // Every row with a position gets a value from the simulated controller
    // (bit rows may show an empty text for a clear bit).
    int pressureRow = -1;
    // The shipped table's order is not assumed, so the row is looked up by name. A result of -1
    // means not found, and the assertion below ends the test before it is used as an index.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == u"PGaz"_s)
            pressureRow = r;
    ASSERT_GE(pressureRow, 0);
    ASSERT_TRUE(waitFor([&] { return !m->index(pressureRow, 1).data().toString().isEmpty(); }, 8000));
    // The comma is the decimal separator, so this checks that the pressure is shown as a fraction
    // and not as a raw whole number.
    EXPECT_TRUE(m->index(pressureRow, 1).data().toString().contains(u","_s));

    // For a look at the window: VENTRAK_GAS_DEMO_SHOT=file.png
    const QString shot = qEnvironmentVariable("VENTRAK_GAS_DEMO_SHOT");
    if (!shot.isEmpty()) {
        Ini ini(main.iniPath());
        const QStringList names{u"PGaz"_s, u"TGaz"_s, u"TRed"_s, u"N"_s, u"PAbs"_s};
        // Each name goes to the chart of the same index, using the first row that matches in any
        // letter case. A name the table lacks leaves its chart as it was.
        for (int k = 0; k < 5; ++k)
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 0).data().toString().compare(names[k], Qt::CaseInsensitive) == 0) {
                    w->grid()->selectRow(r);
                    w->chooseChart(k);
                    break;
                }
        w->drawChartsBox()->setChecked(true);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 8000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        w->grab().save(shot);
        // The suffix is appended to the full name, so file.png gives file.png.main.png beside the
        // first picture.
        main.grab().save(shot + u".main.png"_s);
    }
    main.menuAction(names::mmnStopGaz)->trigger();
}

TEST(GasDiagnWindow, ChartsShareThePanelHeight)
{
    GasUi ui;
    GasDiagnosticsWindow *w = ui.window();
    w->show();
    w->resize(868, 638);
    // The new size must be laid out before the panel's height is read, or the expected heights
    // would be computed from the old one.
    QApplication::processEvents();
    const auto heights = gasChartHeights(w->chartPanel()->height());
    // Running top edge: each chart must begin where the previous one ended. Ending exactly at the
    // panel height then rules out gaps, overlaps and a leftover strip from rounding.
    int y = 0;
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(w->chart(k)->geometry().top(), y) << k;
        EXPECT_EQ(w->chart(k)->height(), heights[static_cast<size_t>(k)]) << k;
        y += heights[static_cast<size_t>(k)];
    }
    EXPECT_EQ(y, w->chartPanel()->height());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w->isModal());
}

TEST(GasDiagnWindow, RowsAreSixteenHighAndColumnZeroStaysWhenScrolledSideways)
{
    QTemporaryDir dir;
    QStringList lines;
    // Names carry the row number, so a cell's text tells which row is shown. Positions repeat in
    // tens, 6 to 15: row 13 gets 6 + 3 = 9, padded to three characters.
    for (int i = 0; i < 40; ++i)
        lines.append(liveLine(u"P%1"_s.arg(i), u"од"_s, QString::number(6 + i % 10).rightJustified(3), u"1"_s, u" 0"_s, u"0"_s,
                              u" 0"_s, u" 0"_s, u"Параметр номер %1"_s.arg(i)));
    const QString table = dir.filePath(u"TableGBO.cfg"_s);
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(encodeCp1251(u"Назва  Од.вим.  Поз К Код\r\n"_s + lines.join(u"\r\n"_s) + u"\r\n"_s));
    // Closed explicitly because loadTable opens the same path next, and buffered text might not be
    // on disk yet.
    f.close();
    // Must outlive the window, which is given its address; declaring it first ensures that.
    GasDiagnostics diag;
    ASSERT_TRUE(diag.loadTable(table, true));
    GasDiagnosticsWindow w;
    w.setDiagnostics(&diag, dir.filePath(u"Ventrak.ini"_s));
    w.resize(500, 400);
    w.show();
    QApplication::processEvents();

    QTableView *grid = w.grid();
    QTableView *fixed = w.fixedColumn();
    ASSERT_NE(fixed, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 40);
    for (int r = 0; r < 40; ++r) {
        EXPECT_EQ(grid->rowHeight(r), 16) << r;
        EXPECT_EQ(fixed->rowHeight(r), 16) << r;
    }

    // A grid narrower than its columns scrolls sideways; column 0 does not.
    grid->setFixedWidth(200);
    QApplication::processEvents();
    QScrollBar *sideways = grid->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0);
    sideways->setValue(sideways->maximum());
    QApplication::processEvents();
    EXPECT_LT(grid->columnViewportPosition(0), 0) << "the grid itself did scroll";
    ASSERT_TRUE(fixed->isVisible());
    EXPECT_EQ(fixed->geometry().left(), grid->frameWidth());
    EXPECT_EQ(fixed->width(), grid->columnWidth(0));
    EXPECT_EQ(fixed->columnViewportPosition(0), 0);
    // A point five pixels inside the first cell, in the grid's own coordinates, past frame and
    // header. childAt returns the topmost child there, so this shows that the fixed column really
    // covers the scrolled grid.
    const QPoint firstCell(grid->frameWidth() + 5, grid->horizontalHeader()->height() + grid->frameWidth() + 5);
    EXPECT_EQ(grid->childAt(firstCell), fixed->viewport());
    EXPECT_EQ(fixed->indexAt(QPoint(5, 5)).data().toString(), u"P0"_s);

    // Scrolling down moves both together, row for row.
    grid->verticalScrollBar()->setValue(5 * 16);
    QApplication::processEvents();
    EXPECT_EQ(fixed->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
    EXPECT_EQ(fixed->indexAt(QPoint(5, 5)).data().toString(), u"P5"_s);
    EXPECT_EQ(grid->indexAt(QPoint(grid->viewport()->width() - 5, 5)).row(), 5);

    // Widening column 0 widens what stays.
    grid->setColumnWidth(0, 70);
    QApplication::processEvents();
    EXPECT_EQ(fixed->width(), 70);
}

} // namespace
