// The log explorer window offscreen: opening logs, the grid and status bar,
// stepping and playback, marks on the splitter, the chart choice stored per
// log kind, the export dialog's checks and the array and workbook exports.
#include "support/LogBuilder.h"
#include "support/UiTestSupport.h"
#include "support/WaitFor.h"

#include "core/logs/ArrFile.h"
#include "core/logs/LogExplorerModel.h"
#include "core/settings/Ini.h"
#include "core/tables/ParamTableModel.h"
#include "ui/ObjectNames.h"
#include "ui/engine/EngineGridWindow.h"
#include "ui/logs/LogExplorerWindow.h"
#include "ui/logs/LogExportDialog.h"
#include "ui/logs/LogMatchStrip.h"
#include "ui/logs/LogSearchBar.h"
#include "ui/widgets/RadioGroup.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <random>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

namespace n = names::logs;

// Gives each test a main window over a temporary data folder and the log explorer taken from that
// window. The explorer's hooks for messages, questions and opening a workbook are replaced by
// recorders, so a test reads them from lists. Tests usually write a log with writeLog12, open it
// with openLog, drive the window through its named buttons and keys, and read back the model, the
// status bar, the charts or the recorded texts.
class LogExplorerWindowTest : public ::testing::Test {
protected:
    // Declared before main and so destroyed after it: the window is gone before the folder with
    // its logs and settings is removed.
    QTemporaryDir tmp;
    QString data() const { return tmp.filePath(u"data"_s); }
    AppPaths paths() const { return AppPaths(tmp.filePath(u"bin"_s), data(), tmp.filePath(u"share"_s)); }

    void SetUp() override
    {
        QDir().mkpath(tmp.filePath(u"bin"_s));
        // The window runs on a copy of the shipped CONFIG files, put in place before it is built,
        // so the source tree stays as it is.
        const QDir shipped(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"));
        QDir().mkpath(data() + u"/CONFIG"_s);
        for (const QString &f : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(f), data() + u"/CONFIG/"_s + f);
        main = std::make_unique<TestMainWindow>(paths());
        explorer = windowAs<LogExplorerWindow>(*main, names::fmLogExplorer);
        ASSERT_NE(explorer, nullptr);
        explorer->inform = [this](const QString &t) { messages.append(t); };
        // Answers yes to each question, so an export goes on to write; the text is kept for tests
        // that check the wording.
        explorer->confirm = [this](const QString &q) {
            questions.append(q);
            return true;
        };
        // The result tells the explorer whether a program took the workbook. Setting desktopOpens
        // to false plays a desktop that has none.
        explorer->openWorkbook = [this](const QString &p) {
            opened.append(p);
            return desktopOpens;
        };
    }
    void TearDown() override
    {
        // gtest calls TearDown even when the assertion in SetUp has failed, and explorer can then
        // be null.
        if (explorer)
            explorer->close();
    }
    // Finds a widget by type and object name together. The result is null when either differs, so
    // Edit1 has to be asked for as a QSpinBox and edBegin as a QLineEdit.
    template <class W>
    W *child(const QString &name) const
    {
        return explorer->findChild<W *>(name);
    }
    // A disabled button ignores click(), so the result of a move that is not allowed is simply no
    // change.
    void click(const QString &button) { child<QToolButton>(button)->click(); }
    QString status() const { return explorer->findChild<QStatusBar *>(n::StatusBar1)->findChild<QLabel *>()->text(); }
    // A ".LOGS12" log of `records` records: engine speed 1000 + i, record 30 marked.
    QString writeLog12(int records, const QString &name = u"2024-05-06-07-08-09"_s)
    {
        LogBuilder b(u".LOGS12"_s);
        for (int i = 0; i < records; ++i) {
            // Position 13 is the engine speed, 25 the pressure and 33 Klav, which reads as the
            // word divided by 10000: record 3 holds 9003 and shows 0.9003. A log of 30 records or
            // fewer gets no mark.
            b.addRecord(i == 30);
            b.setWord(i, 13, 1000 + i);
            b.setWord(i, 25, 245);
            b.setWord(i, 33, 9000 + i);
        }
        QDir().mkpath(data() + u"/LOG"_s);
        // Calls without a name give the same path, so a second log in one test needs a name of its
        // own while the first is still wanted.
        return b.write(data() + u"/LOG"_s, name);
    }

    std::unique_ptr<TestMainWindow> main;
    LogExplorerWindow *explorer = nullptr;
    QStringList messages, questions, opened;
    bool desktopOpens = true;
    // The explorer as the active window: keys reach its shortcuts only then.
    bool activate()
    {
        explorer->activateWindow();
        return QTest::qWaitForWindowActive(explorer);
    }
    // A key pressed over `target` (the grid unless said), as a keyboard would.
    void press(int key, QWidget *target = nullptr)
    {
        QTest::keyClick(target ? target : explorer->grid(), Qt::Key(key));
    }
    // Where the mark lines of chart k stand.
    QList<double> markLines(int k) const
    {
        QList<double> at;
        QCustomPlot *plot = explorer->chart(k);
        for (int i = 0; i < plot->itemCount(); ++i) {
            // Positions count from the record shown: with record 10 current, a mark at record 30
            // stands at 20. Lines that exist but are switched off are passed over.
            auto *line = qobject_cast<QCPItemStraightLine *>(plot->item(i));
            if (line && line->visible())
                at.append(line->point1->coords().x());
        }
        return at;
    }
};

TEST_F(LogExplorerWindowTest, OpensFromTheMenuWithNavigationOff)
{
    main->menuAction(names::mmnLogExplorer)->trigger();
    ASSERT_TRUE(waitFor([&] { return explorer->isVisible(); }));
    EXPECT_EQ(explorer->windowTitle(), u"Дослідник логів"_s);
    // Without a log there is nothing to step through, but the number of points can already be
    // chosen.
    EXPECT_FALSE(child<QToolButton>(n::BtnMoveRight)->isEnabled());
    EXPECT_FALSE(child<QScrollBar>(n::ScrollBar1)->isEnabled());
    EXPECT_TRUE(child<QSpinBox>(n::Edit1)->isEnabled());
}

TEST_F(LogExplorerWindowTest, EveryToolbarControlFitsTheWindowAtItsOwnSize)
{
    main->menuAction(names::mmnLogExplorer)->trigger();
    ASSERT_TRUE(waitFor([&] { return explorer->isVisible(); }));
    explorer->resize(868, 638);
    QCoreApplication::processEvents();
    // A control the bar cannot fit goes behind its overflow arrow, out of
    // the technician's sight: the scaling choice was one of them.
    for (const QString &name : {n::BtnOpen, n::BtnLastRecord, n::Edit1, n::Edit2, n::CheckBox1, n::cbMashtab}) {
        auto *w = explorer->findChild<QWidget *>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        EXPECT_TRUE(w->isVisible()) << name.toStdString();
        // The right edge is mapped into the window's coordinates, as the control's own x counts
        // from its parent.
        EXPECT_LE(w->mapTo(explorer, QPoint(w->width(), 0)).x(), explorer->width()) << name.toStdString();
    }
}

TEST_F(LogExplorerWindowTest, OpenedLogFillsGridStatusAndCharts)
{
    explorer->show();
    const QString path = writeLog12(101);
    ASSERT_TRUE(explorer->openLog(path));
    EXPECT_EQ(explorer->windowTitle(), u"Дослідник логів (2024-05-06-07-08-09.logs12)"_s);
    EXPECT_EQ(status(), u"0/100"_s);
    EXPECT_TRUE(child<QToolButton>(n::BtnMoveRight)->isEnabled());
    const ParamTableModel *grid = explorer->model()->grid();
    EXPECT_EQ(grid->cell(0, LiveCol::Name), u"N"_s);
    EXPECT_EQ(grid->cell(0, LiveCol::Value), u"1000"_s);
    // Separator rows are thin.
    int sep = -1;
    for (int i = 0; i < grid->rowCount(); ++i)
        if (explorer->model()->rows().at(i).type == LogRow::Type::SeparatorA)
            sep = i;
    // Finding a separator above row 0 also means that the two heights below belong to different
    // rows.
    ASSERT_GT(sep, 0);
    EXPECT_EQ(explorer->grid()->rowHeight(sep), 5);
    EXPECT_EQ(explorer->grid()->rowHeight(0), 13);
    // Chart points: N + 1 from the current record.
    EXPECT_EQ(explorer->chart(1)->graph(0)->dataCount(), 26);

    // The charts hold records 0 to 25, so the next page starts at 26 and repeats none of them.
    click(n::BtnFastForward);
    EXPECT_EQ(status(), u"26/100"_s);
    EXPECT_EQ(grid->cell(0, LiveCol::Value), u"1026"_s);
    EXPECT_EQ(child<QScrollBar>(n::ScrollBar1)->value(), 26);
    // From 73 one step right ends at 75 and not 74: 100 - 25 = 75 is the last start with a full
    // set of points, where the End key also leads.
    child<QScrollBar>(n::ScrollBar1)->setValue(73);
    click(n::BtnMoveRight);
    EXPECT_EQ(status(), u"75/100"_s);
}

TEST_F(LogExplorerWindowTest, MarkedRecordsPaintTheSplitterAndJump)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(101)));
    auto *splitter = child<QSplitter>(n::Splitter1);
    EXPECT_FALSE(splitter->styleSheet().contains(u"red"_s));
    // BtnLastRecord finds the mark ahead of the current record and BtnFirstRecord the one behind
    // it. The splitter is red only while the current record is itself marked, so the step to 31
    // clears it.
    click(n::BtnLastRecord);
    EXPECT_EQ(status(), u"30/100"_s);
    EXPECT_TRUE(splitter->styleSheet().contains(u"red"_s));
    click(n::BtnMoveRight);
    EXPECT_FALSE(splitter->styleSheet().contains(u"red"_s));
    click(n::BtnFirstRecord);
    EXPECT_EQ(status(), u"30/100"_s);
    click(n::BtnSkipBackward);
    click(n::BtnFirstRecord); // at 0: nothing
    EXPECT_EQ(status(), u"0/100"_s);
}

TEST_F(LogExplorerWindowTest, PlaybackRunsToTheEndAndStops)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(40)));
    // The largest speed used here, a 10 ms interval, keeps the run well inside the five seconds
    // allowed below.
    child<QSpinBox>(n::Edit2)->setValue(100);
    EXPECT_EQ(explorer->model()->intervalMs(), 10);
    click(n::BtnPlay);
    EXPECT_TRUE(explorer->model()->playing());
    ASSERT_TRUE(waitFor([&] { return !explorer->model()->playing(); }, 5000));
    // Playback ends at 39 - 25 = 14, when the charts already reach the last record, and not at
    // record 39.
    EXPECT_EQ(status(), u"14/39"_s);
}

TEST_F(LogExplorerWindowTest, ALogCutShortWhileOpenIsToldAndWhatIsLeftShown)
{
    explorer->show();
    const QString path = writeLog12(3000);
    ASSERT_TRUE(explorer->openLog(path));
    ASSERT_TRUE(messages.isEmpty());
    // Leaves 120 whole records of 160 bytes, numbered 0 to 119, and 9 bytes of the next one, which
    // must not count as a record.
    ASSERT_TRUE(QFile::resize(path, 120 * 160 + 9));
    // A move is what meets the shorter file. Its target has to come from the new length: 119 - 25
    // = 94, where the speed is 1094, and not from the old last record 2999.
    click(n::BtnSkipForward);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_TRUE(messages.first().contains(u"зменшився"_s)) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(u"0–119"_s)) << messages.first().toStdString();
    EXPECT_EQ(status(), u"94/119"_s);
    EXPECT_EQ(explorer->model()->grid()->cell(0, LiveCol::Value), u"1094"_s);
    EXPECT_EQ(child<QScrollBar>(n::ScrollBar1)->maximum(), 119);
    // More moves in the shortened log must not repeat the message. Processing the events gives a
    // late one its chance to arrive before the count.
    click(n::BtnSkipForward);
    click(n::BtnMoveLeft);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(status(), u"93/119"_s);
}

TEST_F(LogExplorerWindowTest, ATornLogOpensWithItsRecordsAndSaysWhereTheTearIs)
{
    explorer->show();
    const QString path = writeLog12(300);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Record 200 starts at 200 * 160 = 32000. Taking 33 bytes out of it leaves 127, bytes 32000 to
    // 32126, and moves the records after it 33 bytes forward, off the 160-byte grid.
    bytes.remove(200 * 160 + 20, 33);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(explorer->openLog(path));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(u"Після запису 199: байти 32000–32126 (127 байт)"_s))
        << messages.first().toStdString();
    // The torn record is left out, so 299 of the 300 remain, numbered 0 to 298.
    EXPECT_EQ(status(), u"0/298"_s);
    child<QScrollBar>(n::ScrollBar1)->setValue(200);
    // Record 200 of the window is the record written after the torn one.
    EXPECT_EQ(explorer->model()->grid()->cell(0, LiveCol::Value), u"1201"_s);
}

// The explorer steps, pages and plays through a log that another program
// cuts short, grows again and replaces meanwhile: every step shows records
// or zeros and the window goes on.
TEST_F(LogExplorerWindowTest, SoakOfALogChangingUnderTheWindow)
{
    explorer->show();
    const QString path = writeLog12(4000);
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    source.close();
    ASSERT_TRUE(explorer->openLog(path));
    // A window of 200 points reads far more records at a move than the usual 25, so it reaches
    // across a cut more often.
    child<QSpinBox>(n::Edit1)->setValue(200);
    const QStringList buttons{n::BtnSkipForward, n::BtnFastForward, n::BtnMoveRight, n::BtnMoveLeft,
                              n::BtnRewind,      n::BtnSkipBackward, n::BtnLastRecord, n::BtnFirstRecord};
    // The fixed seed repeats the same order of choices in each run; the clock decides only how far
    // the run gets.
    std::mt19937 rng(22);
    QElapsedTimer clock;
    clock.start();
    int steps = 0, reopened = 0;
    while (clock.elapsed() < 3000) {
        // Values 4 to 7 leave the file alone, so in about half of the rounds the clicks meet it as
        // the round before left it.
        switch (rng() % 8) {
        case 0: // cut short somewhere, not on a record boundary
            // After an earlier cut the chosen length can be above the present one. QFile::resize
            // then makes the file longer with zero bytes, so the window also meets records of
            // zeros.
            QFile::resize(path, qint64(rng() % whole.size()));
            break;
        case 1: // grown back with what was there
        {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(whole);
            break;
        }
        case 2: // replaced by another file under the same name
        {
            const QString other = path + u".new"_s;
            QFile f(other);
            if (f.open(QIODevice::WriteOnly))
                f.write(whole.left(qint64(rng() % whole.size())));
            f.close();
            // QFile::rename does not replace an existing file, so the old one has to go first. The
            // new file is closed before that, so its bytes are written out when it takes the name.
            QFile::remove(path);
            QFile::rename(other, path);
            break;
        }
        case 3: // emptied
            QFile::resize(path, 0);
            break;
        default:
            break;
        }
        for (int k = 0; k < 5; ++k) {
            click(buttons.at(qsizetype(rng() % buttons.size())));
            ++steps;
        }
        // About once in 40 rounds the log is opened again from whatever state the window is in.
        // The file is made whole first, because this opening is asserted to succeed.
        if (rng() % 40 == 0) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(whole);
            f.close();
            ASSERT_TRUE(explorer->openLog(path));
            ++reopened;
        }
        QCoreApplication::processEvents();
        // std::max covers a log without records, where last can be below 0 and the current record
        // must then be 0. The highest number is 3999, since the file is never given more than the
        // 4000 records first written.
        const int last = explorer->model()->last();
        ASSERT_LE(explorer->model()->current(), std::max(0, last)) << "step " << steps;
        ASSERT_LE(last, 3999);
    }
    EXPECT_GT(steps, 50);
    // What the window said was about the file.
    for (const QString &m : messages)
        EXPECT_TRUE(m.contains(u"зменшився"_s) || m.contains(u"зміщені"_s) || m.contains(u"не читається"_s))
            << m.toStdString();
}

TEST_F(LogExplorerWindowTest, ChartChoiceIsStoredPerKindAndRestored)
{
    explorer->show();
    const QString first = writeLog12(60);
    ASSERT_TRUE(explorer->openLog(first));
    // The chart items work on the grid's current row, so the row is selected before the item is
    // triggered.
    explorer->grid()->setCurrentIndex(explorer->model()->grid()->index(17, 0)); // Klav
    QAction *item = explorer->findChild<QAction *>(names::logs::chartItem(2, false));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Read from the ini file while the window is still open: the choice must be stored when it is
    // made, not when the explorer closes.
    const Ini ini(paths().iniPath());
    EXPECT_EQ(ini.readInt(u"GRAFIK2S12", u"NumByte", 0), 33);
    EXPECT_EQ(ini.readInt(u"GRAFIK2S12", u"Algoritm", 0), 4);
    // The chart has to show the chosen parameter at once, without the log being opened again;
    // point 3 is record 3 with 9003 in Klav.
    EXPECT_DOUBLE_EQ(explorer->chart(2)->graph(0)->data()->at(3)->value, 0.9003);

    // Another log of the same kind opens with chart 2 on that parameter.
    explorer->close();
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(60, u"second"_s)));
    EXPECT_EQ(explorer->model()->chartSource(2).field.position, 33);
    auto *title = qobject_cast<QCPTextElement *>(explorer->chart(2)->plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    const LogRow &klav = explorer->model()->rows().at(17);
    EXPECT_EQ(title->text(), klav.description() + u" ("_s + klav.unit() + u")"_s);
    // With an empty description the comparison above could pass on a title that names nothing.
    EXPECT_FALSE(klav.description().isEmpty());

    // The red item of chart 1 sets its title and draws a red line beside
    // the blue one, on a scale of its own.
    EXPECT_EQ(explorer->chart(1)->graph(1)->dataCount(), 0);
    EXPECT_FALSE(explorer->chart(1)->yAxis2->visible());
    explorer->grid()->setCurrentIndex(explorer->model()->grid()->index(0, 0));
    explorer->findChild<QAction *>(names::logs::chartItem(1, true))->trigger();
    // The red line is stored apart from the blue one: the red choice of chart 1 goes to
    // GRAFIK10S12, while the blue choice of chart 2 went to GRAFIK2S12.
    EXPECT_EQ(Ini(paths().iniPath()).readInt(u"GRAFIK10S12", u"NumByte", 0), 13);
    EXPECT_EQ(explorer->model()->chartSource(1).field.position, 13); // engine speed until chart 1 is chosen
    ASSERT_EQ(explorer->chart(1)->graph(1)->dataCount(), 26);
    EXPECT_DOUBLE_EQ(explorer->chart(1)->graph(1)->data()->at(3)->value, 1003.0);
    EXPECT_EQ(explorer->chart(1)->graph(1)->valueAxis(), explorer->chart(1)->yAxis2);
    EXPECT_TRUE(explorer->chart(1)->yAxis2->visible());
    // ... and again when the next log of the kind is opened.
    explorer->close();
    explorer->show();
    ASSERT_TRUE(explorer->openLog(first));
    EXPECT_EQ(explorer->chart(1)->graph(1)->dataCount(), 26);
}

TEST_F(LogExplorerWindowTest, RefusedFilesAreReportedAndNothingIsShown)
{
    explorer->show();
    const QString bad = data() + u"/LOG/x.logs12"_s;
    // 100 bytes are less than one record of 160, so nothing in the file can be shown.
    writeFile(bad, QByteArray(100, 'z'));
    EXPECT_FALSE(explorer->openLog(bad));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"жодного цілого запису"_s));
    EXPECT_FALSE(child<QToolButton>(n::BtnMoveRight)->isEnabled());
    EXPECT_EQ(readFile(bad), QByteArray(100, 'z'));
}

TEST_F(LogExplorerWindowTest, ExportDialogChecks)
{
    LogExportDialog *dialog = explorer->exportDialog();
    // check() gives no value when the export may start and otherwise the text for the user. The
    // first choice, the workbook, accepts a .LOGS11 log and keeps the range fields off.
    dialog->prepare(100, u".LOGS11"_s);
    EXPECT_FALSE(dialog->findChild<QLineEdit *>(n::edBegin)->isEnabled());
    EXPECT_EQ(dialog->check(), std::nullopt);
    dialog->findChild<RadioGroup *>(n::rgExport)->setItemIndex(1);
    EXPECT_TRUE(dialog->findChild<QLineEdit *>(n::edBegin)->isEnabled());
    // The array is made from .LOGS12 logs only, so the same dialog state is refused once the
    // second choice is taken.
    EXPECT_EQ(dialog->check().value_or(QString()), u"Доступно тільки для логів що мають розшинення \"logs12\"!"_s);
    dialog->prepare(100, u".LOGS12"_s);
    dialog->findChild<QLineEdit *>(n::edBegin)->setText(u"10"_s);
    dialog->findChild<QLineEdit *>(n::edEnd)->setText(u"14"_s);
    // The end less the beginning has to be at least 5: 14 - 10 = 4 is refused and 15 - 10 = 5
    // passes.
    EXPECT_EQ(dialog->check().value_or(QString()), u"Діапазон має бути білшим ніж на 5 одиниць!"_s);
    dialog->findChild<QLineEdit *>(n::edEnd)->setText(u"15"_s); // six records, every one exported
    EXPECT_EQ(dialog->check(), std::nullopt);
    dialog->findChild<QLineEdit *>(n::edEnd)->setText(u"1x"_s);
    EXPECT_TRUE(dialog->check().has_value());
    dialog->findChild<QLineEdit *>(n::edEnd)->setText(u"16"_s);
    EXPECT_EQ(dialog->check(), std::nullopt);
}

TEST_F(LogExplorerWindowTest, ArrayExportWritesTheArrFileWithProgress)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(200)));
    LogExportDialog *dialog = explorer->exportDialog();
    // prepare takes the number of the last record, not the count, so 200 records give 199.
    dialog->prepare(199, u".LOGS12"_s);
    dialog->findChild<RadioGroup *>(n::rgExport)->setItemIndex(1);
    dialog->findChild<QLineEdit *>(n::edBegin)->setText(u"0"_s);
    dialog->findChild<QLineEdit *>(n::edEnd)->setText(u"199"_s);
    // An export that fails reports an empty path, so an empty start value could not tell a failure
    // from an export still running. The signal is connected before runExport so that it cannot be
    // missed.
    QString finished = u"(none)"_s;
    QObject::connect(explorer, &LogExplorerWindow::exportFinished, explorer, [&](const QString &p) { finished = p; });
    explorer->runExport();
    ASSERT_TRUE(waitFor([&] { return finished != u"(none)"_s; }, 10000));
    const QString arr = data() + u"/ARR/2024-05-06-07-08-09.arr"_s;
    EXPECT_EQ(finished, arr);
    // The message says where the file went.
    EXPECT_EQ(messages, QStringList{u"Ok!\n"_s + QDir::toNativeSeparators(arr)});
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(u"Ви дійсно бажаєте вигрузити дані в масив?"_s));
    EXPECT_FALSE(child<QProgressBar>(n::pbAll)->isVisible());
    // Reading the file back checks what reached the disk: the speeds 1000 to 1015 share one cell,
    // whose value is (0.9000 + 0.9015) / 2 = 0.90075.
    const ArrRead back = readArrFile(arr);
    EXPECT_TRUE(back.faults.isEmpty());
    // Engine speed 1000..1015 lands in column 20, pressure 245 in row 84;
    // Klav 0,9000 .. 0,9015 averaged over those records.
    EXPECT_NEAR(back.table.at(84, 20), 0.90075, 1e-9);
}

TEST_F(LogExplorerWindowTest, WorkbookExportIsOpenedWithTheDesktopProgram)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(20)));
    explorer->exportDialog()->prepare(19, u".LOGS12"_s);
    const QString out = tmp.filePath(u"book.xlsx"_s);
    // Takes the place of the file dialog: the explorer hands over its suggestion and writes to the
    // path returned here.
    explorer->chooseWorkbook = [&](const QString &suggested) {
        // Beside the other exports of logs, not among the maps' files.
        EXPECT_EQ(suggested, data() + u"/ARR/2024-05-06-07-08-09.xlsx"_s);
        return out;
    };
    explorer->runExport();
    ASSERT_TRUE(waitFor([&] { return !explorer->exportRunning() && !opened.isEmpty(); }, 10000));
    EXPECT_EQ(opened, QStringList{out});
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_TRUE(questions.value(0).startsWith(u"Ви дійсно бажаєте вигрузити дані в файл MicrosoftExcel?"_s));
    EXPECT_TRUE(messages.isEmpty());

    // No program opens workbooks here: the message names the saved file.
    desktopOpens = false;
    // The path kept from the first run would satisfy the wait below before the second export had
    // opened anything.
    opened.clear();
    explorer->runExport();
    ASSERT_TRUE(waitFor([&] { return !explorer->exportRunning() && !opened.isEmpty(); }, 10000));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"Ok!\n"_s + QDir::toNativeSeparators(out) + u"\n"_s)) << messages[0].toStdString();
}

TEST_F(LogExplorerWindowTest, WorkbookExportWithoutRoomOnTheDisksIsRefusedWithAMessage)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(20)));
    explorer->exportDialog()->prepare(19, u".LOGS12"_s);
    // A folder that holds nothing else, so that whatever is found in it at the end was left by the
    // export.
    const QString books = tmp.filePath(u"books"_s);
    ASSERT_TRUE(QDir().mkpath(books));
    explorer->chooseWorkbook = [&](const QString &) { return books + u"/book.xlsx"_s; };
    // Every folder's disk is full.
    explorer->folderSpace = [](const QString &) { return std::optional<FolderSpace>(FolderSpace{0, 1}); };
    QString finished = u"(none)"_s;
    QObject::connect(explorer, &LogExplorerWindow::exportFinished, explorer, [&](const QString &p) { finished = p; });
    explorer->runExport();
    ASSERT_TRUE(waitFor([&] { return finished != u"(none)"_s; }, 10000));
    // A refused export still reports that it has finished, with an empty path. Code waiting for
    // the signal would otherwise wait forever.
    EXPECT_EQ(finished, QString());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"Замало місця на диску"_s)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(books))) << messages[0].toStdString();
    EXPECT_TRUE(opened.isEmpty());
    // Hidden files are listed too, so a temporary file left beside the workbook would be found as
    // well.
    EXPECT_TRUE(QDir(books).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(child<QToolButton>(n::BtnSave)->isEnabled());
}

TEST_F(LogExplorerWindowTest, ExportOfALogOfSixRecords)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(6)));
    LogExportDialog *dialog = explorer->exportDialog();
    // Six records end at number 5, and 5 - 0 = 5 is the smallest range that passes.
    dialog->prepare(explorer->model()->last(), u".LOGS12"_s);
    EXPECT_EQ(dialog->check(), std::nullopt); // the workbook
    dialog->findChild<RadioGroup *>(n::rgExport)->setItemIndex(1);
    EXPECT_EQ(dialog->check(), std::nullopt); // the array, 0 to 5
    dialog->findChild<RadioGroup *>(n::rgExport)->setItemIndex(0);
    ASSERT_TRUE(explorer->openLog(writeLog12(5, u"five"_s)));
    dialog->prepare(explorer->model()->last(), u".LOGS12"_s);
    // Five records end at number 4, one short of the limit, which holds for the workbook too even
    // though its range fields cannot be edited.
    EXPECT_EQ(dialog->check().value_or(QString()), u"Діапазон має бути білшим ніж на 5 одиниць!"_s);
}

TEST_F(LogExplorerWindowTest, KeysStepPageJumpAndPlay)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(101)));
    ASSERT_TRUE(activate());
    explorer->grid()->setFocus();
    // Each step starts where the one before ended, so the order of the table matters: PageDown
    // goes from 1 to 1 + 26 = 27, PageUp back to 1, End to 100 - 25 = 75, and the last Left stays
    // at 0.
    struct Step {
        int key;
        const char16_t *status;
    } steps[] = {
        {Qt::Key_Right, u"1/100"}, {Qt::Key_Right, u"2/100"}, {Qt::Key_Left, u"1/100"},
        {Qt::Key_PageDown, u"27/100"}, {Qt::Key_PageUp, u"1/100"}, {Qt::Key_End, u"75/100"},
        {Qt::Key_Home, u"0/100"}, {Qt::Key_Left, u"0/100"},
    };
    for (const Step &st : steps) {
        press(st.key);
        EXPECT_EQ(status(), QString::fromUtf16(st.status)) << st.key;
    }
    press(Qt::Key_Space);
    EXPECT_TRUE(explorer->model()->playing());
    press(Qt::Key_Space);
    EXPECT_FALSE(explorer->model()->playing());
    // A number being typed keeps its own keys.
    auto *points = child<QSpinBox>(n::Edit1);
    points->setFocus();
    press(Qt::Key_Right, points);
    press(Qt::Key_Space, points);
    EXPECT_EQ(status(), u"0/100"_s);
    EXPECT_FALSE(explorer->model()->playing());
}

TEST_F(LogExplorerWindowTest, EscapeClosesAsTheCloseButtonDoes)
{
    // Ticking CheckBox1 in the explorer shows this window, and it has to disappear together with
    // the explorer whichever way that is closed.
    auto *flagsWindow = windowAs<QWidget>(*main, names::fmFlagss);
    ASSERT_NE(flagsWindow, nullptr);
    struct Way {
        const char *name;
        std::function<void()> close;
    } ways[] = {
        {"escape", [&] { press(Qt::Key_Escape); }}, // over the grid, which has the focus
        {"closeButton", [&] { explorer->close(); }},
    };
    for (const Way &way : ways) {
        explorer->show();
        ASSERT_TRUE(explorer->openLog(writeLog12(101)));
        child<QCheckBox>(n::CheckBox1)->setChecked(true);
        ASSERT_TRUE(flagsWindow->isVisible()) << way.name;
        ASSERT_TRUE(activate()) << way.name;
        explorer->grid()->setFocus();
        // The window is closed in the middle of playback, so closing has to stop it as well as let
        // go of the log.
        click(n::BtnPlay);
        ASSERT_TRUE(explorer->model()->playing());
        way.close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(explorer->isVisible()) << way.name;
        EXPECT_FALSE(explorer->model()->playing()) << way.name;
        EXPECT_FALSE(explorer->model()->hasLog()) << way.name;
        EXPECT_FALSE(flagsWindow->isVisible()) << way.name;
        // A check box signals only a change of state. Unticked here, it can be ticked again in the
        // next round and show the flags window once more.
        child<QCheckBox>(n::CheckBox1)->setChecked(false);
    }
}

TEST_F(LogExplorerWindowTest, RefusedOpeningShowsNoOldDataUnderTheNewName)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(101)));
    click(n::BtnLastRecord); // a marked record: red splitter, a mark line
    const QString bad = data() + u"/LOG/broken.logs12"_s;
    writeFile(bad, QByteArray(100, 'z'));
    EXPECT_FALSE(explorer->openLog(bad));
    EXPECT_EQ(explorer->windowTitle(), u"Дослідник логів"_s);
    // openLog has returned false, yet the display must be emptied: rows, curves or marks left from
    // the first log would pass for the contents of the refused one.
    EXPECT_EQ(explorer->model()->grid()->rowCount(), 0);
    EXPECT_EQ(explorer->chart(1)->graph(0)->dataCount(), 0);
    EXPECT_TRUE(markLines(1).isEmpty());
    EXPECT_TRUE(status().isEmpty());
    EXPECT_FALSE(child<QSplitter>(n::Splitter1)->styleSheet().contains(u"red"_s));
    EXPECT_FALSE(child<QToolButton>(n::BtnMoveRight)->isEnabled());
}

TEST_F(LogExplorerWindowTest, MarkedRecordsAreLinesOnEveryChart)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(101))); // record 30 marked
    // Charts are numbered from 1. At record 0 they reach up to record 25, so the mark at 30 is
    // still outside.
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(markLines(k).isEmpty()) << k;
    // The charts now cover records 10 to 35, which puts the mark at 30 - 10 = 20. Comparing the
    // whole list also rules out a second line.
    child<QScrollBar>(n::ScrollBar1)->setValue(10);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(markLines(k), QList<double>{20.0}) << k;
    click(n::BtnMoveRight);
    EXPECT_EQ(markLines(3), QList<double>{19.0});
    // The window starts one record past the mark, which must vanish and not be drawn at -1.
    child<QScrollBar>(n::ScrollBar1)->setValue(31);
    EXPECT_TRUE(markLines(3).isEmpty());
}

TEST_F(LogExplorerWindowTest, FirstColumnStaysWhileTheGridScrollsSideways)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(101)));
    QTableView *grid = explorer->grid();
    // The first column is shown by a second table view, named after the grid with Fixed added,
    // which stays at the left edge while the grid below it scrolls.
    auto *frozen = explorer->findChild<QTableView *>(n::StringGrid1 + u"Fixed"_s);
    ASSERT_NE(frozen, nullptr);
    QScrollBar *sideways = grid->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0); // 443 pixels of columns in a 185-pixel panel
    sideways->setValue(sideways->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->width(), 48);
    EXPECT_LE(frozen->geometry().left(), grid->frameWidth());
    // The grid is scrolled fully to the right here, so only a view that does not move with it can
    // still answer with column 0.
    const QModelIndex at = frozen->indexAt(QPoint(10, 2));
    EXPECT_EQ(at.column(), 0);
    EXPECT_EQ(at.data().toString(), u"N"_s);
    // Scrolling down moves both together.
    grid->verticalScrollBar()->setValue(10);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), 10);
}

TEST_F(LogExplorerWindowTest, ChartsAreLaidOutBeforeALogIsOpened)
{
    explorer->show();
    QCoreApplication::processEvents();
    // Five charts share the panel, not five slivers of 20 pixels.
    int total = 0;
    for (int k = 1; k <= 5; ++k) {
        EXPECT_GT(explorer->chart(k)->height(), 80) << k;
        total += explorer->chart(k)->height();
    }
    EXPECT_GT(total, explorer->height() / 2);
    EXPECT_EQ(explorer->grid()->columnWidth(0), 48);
    EXPECT_EQ(explorer->grid()->columnWidth(3), 260);
}

// --- search, zoom, cursor and a second log -------------------------------------

class LogExplorerAnalysisTest : public LogExplorerWindowTest {
protected:
    // Enters a search as a user does, with Return after the text. The search may still be running
    // when this returns, so results are read after searched().
    void type(const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QLineEdit *edit = child<QLineEdit>(n::edSearch);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return, modifiers);
    }
    // Waits for the end of a search. It is true at once when none is running, so it does not prove
    // that one was started.
    bool searched() { return waitFor([&] { return !explorer->searchBar()->running(); }); }
    QString matchesLabel() const { return child<QLabel>(n::lbMatches)->text(); }
    // The visible match bands of chart k: (from, to) in chart points.
    QList<QPair<double, double>> bands(int k) const
    {
        QList<QPair<double, double>> at;
        QCustomPlot *plot = explorer->chart(k);
        // Neighbouring matches share one rectangle that reaches half a point beyond them on both
        // sides: points 0 to 2 give -0.5 to 2.5. Rectangles that are switched off are left out.
        for (int i = 0; i < plot->itemCount(); ++i)
            if (auto *rect = qobject_cast<QCPItemRect *>(plot->item(i)); rect && rect->visible())
                at.append({rect->topLeft->coords().x(), rect->bottomRight->coords().x()});
        return at;
    }
    // The place is given in chart points and turned into pixels at half the height of the plot. In
    // Qt a delta of 120 is one notch of a usual wheel, positive when turned away from the user.
    void wheel(QCustomPlot *plot, double point, int delta, Qt::KeyboardModifiers modifiers)
    {
        const QPointF at(plot->xAxis->coordToPixel(point), plot->height() / 2.0);
        QWheelEvent e(at, plot->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &e);
    }
    // Here x is in pixels. Qt gives a move no button of its own, so only press and release name
    // the left one, while buttons tells which are held after the event: none after a release.
    void mouse(QCustomPlot *plot, QEvent::Type type, double x, Qt::MouseButtons buttons)
    {
        const QPointF at(x, plot->height() / 2.0);
        QMouseEvent e(type, at, plot->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(plot, &e);
    }
};

TEST_F(LogExplorerAnalysisTest, SearchCountsTheMatchesAndEnterStepsThroughThem)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(101))); // N = 1000 + record
    type(u"N >= 1050 && N < 1053 || N == 1090"_s);
    ASSERT_TRUE(searched());
    EXPECT_EQ(matchesLabel(), u"Збігів: 4"_s);
    EXPECT_EQ(explorer->model()->matches(), (std::vector<int>{50, 51, 52, 90}));
    EXPECT_EQ(status(), u"50/100"_s); // the first match after the record shown
    // The run 50..52 is one band at the left of every chart; 90 is outside.
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(bands(k), (QList<QPair<double, double>>{{-0.5, 2.5}})) << k;
    QLineEdit *edit = child<QLineEdit>(n::edSearch);
    // Return on unchanged text steps from match to match: 50, 51, 52, 90. After the last one the
    // record stays where it is and the label says that no more follow.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(status(), u"51/100"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(status(), u"90/100"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(status(), u"90/100"_s);
    EXPECT_TRUE(matchesLabel().contains(u"Далі збігів немає"_s)) << matchesLabel().toStdString();
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(status(), u"52/100"_s);
    click(n::BtnPrevMatch);
    EXPECT_EQ(status(), u"51/100"_s);
    click(n::BtnNextMatch);
    EXPECT_EQ(status(), u"52/100"_s);
    EXPECT_TRUE(explorer->isVisible()); // Enter never pressed the dialog's buttons

    // The strip along the charts: a click goes to its record.
    LogMatchStrip *strip = explorer->matchStrip();
    ASSERT_TRUE(strip->isVisible());
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip->width() / 2, 3));
    // The expected record comes from the strip's own recordAt, so the check holds for whatever
    // width the layout gave it.
    EXPECT_EQ(explorer->model()->current(), strip->recordAt(strip->width() / 2));

    // A search for nothing says so; Escape clears it and keeps the window.
    type(u"N > 5000"_s);
    ASSERT_TRUE(searched());
    EXPECT_EQ(matchesLabel(), u"Збігів немає"_s);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(explorer->isVisible());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(explorer->model()->matches().empty());
    EXPECT_TRUE(bands(1).isEmpty());
    // With nothing left to clear, Escape closes the explorer as it does elsewhere.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(explorer->isVisible());
}

TEST_F(LogExplorerAnalysisTest, ABadExpressionShowsWhereItIsWrong)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(101)));
    type(u"N > 1010 && Foo"_s);
    // The expression is refused before a search starts, so the label can be read without waiting.
    EXPECT_FALSE(explorer->searchBar()->running());
    EXPECT_TRUE(matchesLabel().contains(u"Невідомий параметр «Foo»"_s)) << matchesLabel().toStdString();
    // The unknown name begins after the 12 characters in front of it, and the cursor is put there
    // for the user to correct it.
    EXPECT_EQ(child<QLineEdit>(n::edSearch)->cursorPosition(), 12);
    type(u"(N > 1010"_s);
    EXPECT_TRUE(matchesLabel().contains(u"Дужку не закрито"_s));
    EXPECT_TRUE(explorer->model()->matches().empty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LogExplorerAnalysisTest, ASearchOfALongLogCanBeStoppedAndAnotherLogOpenedMeanwhile)
{
    explorer->show();
    LogBuilder b(u".LOG9"_s);
    // A million records keep the search busy long enough to be caught running and stopped; a short
    // log could be finished before the next line.
    b.addRecords(1000000);
    QDir().mkpath(data() + u"/LOG"_s);
    const QString big = b.write(data() + u"/LOG"_s, u"gbo_big"_s);
    ASSERT_TRUE(explorer->openLog(big));
    type(u"N == 0"_s);
    ASSERT_TRUE(explorer->searchBar()->running());
    child<QPushButton>(n::btnStopSearch)->click();
    // Stopping is complete when the click returns. What was found until then is dropped and not
    // shown as a partial result.
    EXPECT_FALSE(explorer->searchBar()->running());
    EXPECT_EQ(matchesLabel(), u"Пошук зупинено"_s);
    EXPECT_TRUE(explorer->model()->matches().empty());
    // Opening another log while a search runs stops the search first.
    type(u"N == 0"_s);
    // Matches are record numbers of the log searched, so none found in the big log may reach the
    // new one, where they would point at other records.
    ASSERT_TRUE(explorer->openLog(writeLog12(101)));
    EXPECT_FALSE(explorer->searchBar()->running());
    EXPECT_EQ(status(), u"0/100"_s);
    EXPECT_TRUE(explorer->model()->matches().empty());
}

TEST_F(LogExplorerAnalysisTest, CtrlWheelZoomsAroundThePointerDragPansAndTheCursorReads)
{
    explorer->resize(868, 638);
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(1001)));
    child<QScrollBar>(n::ScrollBar1)->setValue(40);
    QCoreApplication::processEvents();
    QCustomPlot *third = explorer->chart(3);
    // Out by a quarter around point 12.5 (record 52.5): 31 points from 37.
    wheel(third, 12.5, -120, Qt::ControlModifier);
    // One notch out makes 25 * 1.25 = 31.25, cut to 31 points. The pointer is halfway across and
    // record 52.5 has to stay under it, so the window starts at 52.5 - 15.5 = 37. The spin box,
    // the other charts and the axis follow the same number, with one record more than points in
    // the graph.
    EXPECT_EQ(explorer->model()->windowPoints(), 31);
    EXPECT_EQ(child<QSpinBox>(n::Edit1)->value(), 31);
    EXPECT_EQ(explorer->model()->current(), 37);
    EXPECT_EQ(explorer->chart(1)->graph(0)->dataCount(), 32);
    EXPECT_DOUBLE_EQ(third->xAxis->range().upper, 31);
    // In again, at the left edge: record 37 stays first; at least 25 points.
    wheel(third, 0, 240, Qt::ControlModifier);
    // Two notches in would leave 31 / 1.25 / 1.25, about 20 points, so the lower limit of 25 takes
    // over.
    EXPECT_EQ(explorer->model()->windowPoints(), 25);
    EXPECT_EQ(explorer->model()->current(), 37);
    // The plain wheel steps over the first chart only, as before.
    wheel(third, 5, 120, Qt::NoModifier);
    EXPECT_EQ(explorer->model()->current(), 37);
    wheel(explorer->chart(1), 5, 120, Qt::NoModifier);
    EXPECT_EQ(explorer->model()->current(), 38);

    // Dragging right by half the plot brings half a window of earlier records.
    const double left = third->axisRect()->left() + 10;
    // The press is 10 pixels inside the axis rectangle, because the drag has to begin on the plot
    // area and not on the axis labels.
    mouse(third, QEvent::MouseButtonPress, left, Qt::LeftButton);
    mouse(third, QEvent::MouseMove, left + third->axisRect()->width() / 2.0, Qt::LeftButton);
    mouse(third, QEvent::MouseButtonRelease, left + third->axisRect()->width() / 2.0, Qt::NoButton);
    // Half of 25 points is 12.5, which becomes 13 whole records, so the window now starts at
    // record 25.
    EXPECT_EQ(explorer->model()->current(), 38 - 13);

    // The cursor follows the pointer over every chart with the record and values.
    mouse(third, QEvent::MouseMove, third->xAxis->coordToPixel(10), Qt::NoButton);
    const QString text = explorer->cursorText();
    // Point 10 of a window that starts at 25 is record 35 with speed 1035. Four separators part
    // the values of the five charts.
    EXPECT_TRUE(text.startsWith(u"№35: 1035"_s)) << text.toStdString();
    EXPECT_EQ(text.count(u" | "_s), 4);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(third, &leave);
    EXPECT_TRUE(explorer->cursorText().isEmpty());
    // Gone with the pointer: only the line of marked record 30 stays.
    EXPECT_EQ(markLines(1), QList<double>{5.0});
}

TEST_F(LogExplorerAnalysisTest, ASecondLogOfTheSameKindIsComparedGreyAndSideBySide)
{
    explorer->show();
    ASSERT_TRUE(explorer->openLog(writeLog12(101)));
    LogBuilder b(u".LOGS12"_s);
    // Speeds from 2000 on cannot be confused with those of the first log, and with only 60 records
    // the second one ends well before the first.
    for (int i = 0; i < 60; ++i) {
        b.addRecord();
        b.setWord(i, 13, 2000 + i);
    }
    const QString second = b.write(data() + u"/LOG"_s, u"2024-05-07-00-00-00"_s);
    auto *together = child<QCheckBox>(n::cbTogether);
    EXPECT_FALSE(together->isVisible());
    ASSERT_TRUE(explorer->openCompareLog(second));
    EXPECT_TRUE(together->isVisible());
    const int column = LogExplorerModel::kCompareColumn;
    const ParamTableModel *grid = explorer->model()->grid();
    EXPECT_EQ(grid->headerData(column, Qt::Horizontal).toString(), u"Знач. 2"_s);
    EXPECT_FALSE(explorer->grid()->isColumnHidden(column));
    // The column's index in the model differs from its place on screen: the header moves it, so
    // cells are read by column and the place by visualIndex.
    EXPECT_EQ(explorer->grid()->horizontalHeader()->visualIndex(column), 2); // beside "Знач."
    EXPECT_EQ(grid->cell(0, LiveCol::Value), u"1000"_s);
    EXPECT_EQ(grid->cell(0, column), u"2000"_s);
    // Graph 0 is the blue line, graph 1 the red one and graph 2 the grey line of the second log.
    QCPGraph *grey = explorer->chart(1)->graph(2);
    ASSERT_EQ(grey->dataCount(), 26);
    EXPECT_EQ(grey->data()->at(3)->value, 2003);
    // Together: both move.
    click(n::BtnMoveRight);
    EXPECT_EQ(grid->cell(0, column), u"2001"_s);
    EXPECT_EQ(child<QScrollBar>(n::ScrollBar2)->value(), 1);
    // Apart: the first moves alone, the second by its own scroll bar.
    together->setChecked(false);
    // The first log goes on to record 2 while the second stays at record 1, where the shared step
    // had left it.
    click(n::BtnMoveRight);
    EXPECT_EQ(grid->cell(0, LiveCol::Value), u"1002"_s);
    EXPECT_EQ(grid->cell(0, column), u"2001"_s);
    child<QScrollBar>(n::ScrollBar2)->setValue(10);
    EXPECT_EQ(grid->cell(0, column), u"2010"_s);
    EXPECT_EQ(grid->cell(0, LiveCol::Value), u"1002"_s);
    EXPECT_EQ(grey->data()->at(0)->value, 2010);
    // The second log never goes past its own records.
    together->setChecked(true);
    // The first log goes to 100 - 25 = 75. The second has no such record and is held at its last
    // one, 59.
    click(n::BtnSkipForward);
    EXPECT_EQ(explorer->model()->compareCurrent(), 59);

    // A log of another kind is refused and the comparison stays as it was.
    LogBuilder other(u".LOGS11"_s);
    other.addRecords(10);
    EXPECT_FALSE(explorer->openCompareLog(other.write(data() + u"/LOG"_s, u"other"_s)));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(u"іншого типу"_s)) << messages.last().toStdString();
    EXPECT_TRUE(explorer->model()->comparing());

    click(n::BtnCloseCompare);
    EXPECT_FALSE(explorer->model()->comparing());
    EXPECT_TRUE(explorer->grid()->isColumnHidden(column));
    // The grey graph stays in the plot and is only emptied, so the pointer taken above is still
    // good and the graph numbers do not shift.
    EXPECT_EQ(grey->dataCount(), 0);
    EXPECT_TRUE(grid->cell(0, column).isEmpty());
    // Opening another first log ends the comparison too.
    ASSERT_TRUE(explorer->openCompareLog(second));
    // The second log was compared with the one now replaced, so it has to be chosen anew for the
    // next.
    ASSERT_TRUE(explorer->openLog(writeLog12(50, u"2024-05-08-00-00-00"_s)));
    EXPECT_FALSE(explorer->model()->comparing());
}

} // namespace
