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
#include "ui/widgets/RadioGroup.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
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
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

namespace n = names::logs;

class LogExplorerWindowTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString data() const { return tmp.filePath(u"data"_s); }
    AppPaths paths() const { return AppPaths(tmp.filePath(u"bin"_s), data(), tmp.filePath(u"share"_s)); }

    void SetUp() override
    {
        QDir().mkpath(tmp.filePath(u"bin"_s));
        const QDir shipped(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"));
        QDir().mkpath(data() + u"/CONFIG"_s);
        for (const QString &f : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(f), data() + u"/CONFIG/"_s + f);
        main = std::make_unique<TestMainWindow>(paths());
        explorer = windowAs<LogExplorerWindow>(*main, names::fmLogExplorer);
        ASSERT_NE(explorer, nullptr);
        explorer->inform = [this](const QString &t) { messages.append(t); };
        explorer->confirm = [this](const QString &q) {
            questions.append(q);
            return true;
        };
        explorer->openWorkbook = [this](const QString &p) { opened.append(p); };
    }
    void TearDown() override
    {
        if (explorer)
            explorer->close();
    }
    template <class W>
    W *child(const QString &name) const
    {
        return explorer->findChild<W *>(name);
    }
    void click(const QString &button) { child<QToolButton>(button)->click(); }
    QString status() const { return explorer->findChild<QStatusBar *>(n::StatusBar1)->findChild<QLabel *>()->text(); }
    // A ".LOGS12" log of `records` records: engine speed 1000 + i, record 30 marked.
    QString writeLog12(int records, const QString &name = u"2024-05-06-07-08-09"_s)
    {
        LogBuilder b(u".LOGS12"_s);
        for (int i = 0; i < records; ++i) {
            b.addRecord(i == 30);
            b.setWord(i, 13, 1000 + i);
            b.setWord(i, 25, 245);
            b.setWord(i, 33, 9000 + i);
        }
        QDir().mkpath(data() + u"/LOG"_s);
        return b.write(data() + u"/LOG"_s, name);
    }

    std::unique_ptr<TestMainWindow> main;
    LogExplorerWindow *explorer = nullptr;
    QStringList messages, questions, opened;
};

TEST_F(LogExplorerWindowTest, OpensFromTheMenuWithNavigationOff)
{
    main->menuAction(names::mmnLogExplorer)->trigger();
    ASSERT_TRUE(waitFor([&] { return explorer->isVisible(); }));
    EXPECT_EQ(explorer->windowTitle(), u"Дослідник логів"_s);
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
    ASSERT_GT(sep, 0);
    EXPECT_EQ(explorer->grid()->rowHeight(sep), 5);
    EXPECT_EQ(explorer->grid()->rowHeight(0), 13);
    // Chart points: N + 1 from the current record.
    EXPECT_EQ(explorer->chart(1)->graph(0)->dataCount(), 26);

    click(n::BtnFastForward);
    EXPECT_EQ(status(), u"26/100"_s);
    EXPECT_EQ(grid->cell(0, LiveCol::Value), u"1026"_s);
    EXPECT_EQ(child<QScrollBar>(n::ScrollBar1)->value(), 26);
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
    child<QSpinBox>(n::Edit2)->setValue(100);
    EXPECT_EQ(explorer->model()->intervalMs(), 10);
    click(n::BtnPlay);
    EXPECT_TRUE(explorer->model()->playing());
    ASSERT_TRUE(waitFor([&] { return !explorer->model()->playing(); }, 5000));
    EXPECT_EQ(status(), u"14/39"_s);
}

TEST_F(LogExplorerWindowTest, ChartChoiceIsStoredPerKindAndRestored)
{
    explorer->show();
    const QString first = writeLog12(60);
    ASSERT_TRUE(explorer->openLog(first));
    explorer->grid()->setCurrentIndex(explorer->model()->grid()->index(17, 0)); // Klav
    QAction *item = explorer->findChild<QAction *>(names::logs::chartItem(2, false));
    ASSERT_NE(item, nullptr);
    item->trigger();
    const Ini ini(paths().iniPath());
    EXPECT_EQ(ini.readInt(u"GRAFIK2S12", u"NumByte", 0), 33);
    EXPECT_EQ(ini.readInt(u"GRAFIK2S12", u"Algoritm", 0), 4);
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
    EXPECT_FALSE(klav.description().isEmpty());

    // The red item of chart 1 only changes its title.
    explorer->grid()->setCurrentIndex(explorer->model()->grid()->index(0, 0));
    explorer->findChild<QAction *>(names::logs::chartItem(1, true))->trigger();
    EXPECT_EQ(Ini(paths().iniPath()).readInt(u"GRAFIK10S12", u"NumByte", 0), 13);
    EXPECT_EQ(explorer->chart(1)->graph(1)->dataCount(), 0);
    EXPECT_EQ(explorer->model()->chartSource(1).field.position, 1);
}

TEST_F(LogExplorerWindowTest, RefusedFilesAreReportedAndNothingIsShown)
{
    explorer->show();
    const QString bad = data() + u"/LOG/x.logs12"_s;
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
    dialog->prepare(100, u".LOGS11"_s);
    EXPECT_FALSE(dialog->findChild<QLineEdit *>(n::edBegin)->isEnabled());
    EXPECT_EQ(dialog->check(), std::nullopt);
    dialog->findChild<RadioGroup *>(n::rgExport)->setItemIndex(1);
    EXPECT_TRUE(dialog->findChild<QLineEdit *>(n::edBegin)->isEnabled());
    EXPECT_EQ(dialog->check().value_or(QString()), u"Доступно тільки для логів що мають розшинення \"logs12\"!"_s);
    dialog->prepare(100, u".LOGS12"_s);
    dialog->findChild<QLineEdit *>(n::edBegin)->setText(u"10"_s);
    dialog->findChild<QLineEdit *>(n::edEnd)->setText(u"15"_s);
    EXPECT_EQ(dialog->check().value_or(QString()), u"Діапазон має бути білшим ніж на 5 одиниць!"_s);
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
    dialog->prepare(199, u".LOGS12"_s);
    dialog->findChild<RadioGroup *>(n::rgExport)->setItemIndex(1);
    dialog->findChild<QLineEdit *>(n::edBegin)->setText(u"0"_s);
    dialog->findChild<QLineEdit *>(n::edEnd)->setText(u"199"_s);
    QString finished = u"(none)"_s;
    QObject::connect(explorer, &LogExplorerWindow::exportFinished, explorer, [&](const QString &p) { finished = p; });
    explorer->runExport();
    ASSERT_TRUE(waitFor([&] { return finished != u"(none)"_s; }, 10000));
    const QString arr = data() + u"/ARR/2024-05-06-07-08-09.arr"_s;
    EXPECT_EQ(finished, arr);
    EXPECT_EQ(messages, QStringList{u"Ok!"_s});
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(u"Ви дійсно бажаєте вигрузити дані в масив?"_s));
    EXPECT_FALSE(child<QProgressBar>(n::pbAll)->isVisible());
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
    explorer->chooseWorkbook = [&](const QString &suggested) {
        EXPECT_TRUE(suggested.endsWith(u"2024-05-06-07-08-09.xlsx"_s));
        return out;
    };
    explorer->runExport();
    ASSERT_TRUE(waitFor([&] { return !explorer->exportRunning() && !opened.isEmpty(); }, 10000));
    EXPECT_EQ(opened, QStringList{out});
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_TRUE(questions.value(0).startsWith(u"Ви дійсно бажаєте вигрузити дані в файл MicrosoftExcel?"_s));
}

} // namespace
