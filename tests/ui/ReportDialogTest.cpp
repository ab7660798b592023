// The visit the workbench keeps while the windows work the ECU (errors
// before and after a clearing, a snapshot) and the report dialog over it.
#include "support/LogBuilder.h"
#include "support/SimWorkbenchTest.h"
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "core/app/Workbench.h"
#include "core/report/ReportNames.h"
#include "core/tables/ParamTableModel.h"
#include "report/ReportDocument.h"
#include "ui/app/MainWindow.h"
#include "ui/app/ReportDialog.h"
#include "ui/engine/StoredErrorsWindow.h"
#include "ui/logs/LogExplorerWindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

// Works through the real windows: menu actions and buttons start the work, and the checks read
// what the workbench's visit collected and what the report dialog makes of it. The base fixture
// supplies main and workbench.
class ReportDialogTest : public SimWorkbenchTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because main and workbench, used below, are not declared
        // here.
        SimWorkbenchTest::SetUp();
        SharedState &s = main->sharedState();
        main->diagnCommand(1);
        // Written straight into the shared state, past the settings file. The timeout of 400 is
        // below the 500 that the settings dialog's field accepts, so it could not be chosen there.
        s.vzMs = 60;
        s.timeoutMs = 400;
        EngineLinkTimings t;
        t.stopWaitMs = 20;
        t.clearPauseMs = 50;
        // Handed over before startLink starts the engine link. Fields of the timings not assigned
        // above keep their defaults.
        workbench->setEngineTimings(t);
    }
    // Stays void because the ASSERT macros return without a value. The link must not be running
    // yet when this is called.
    void startLink()
    {
        workbench->startEngine();
        ASSERT_TRUE(waitFor([this] { return workbench->engineLink()->state() == EngineLink::State::Polling; }));
        // Polling alone is not enough: the visit can still lack the engine passport at that
        // moment, and the report dialog brings the vehicle fields back by passport.
        ASSERT_TRUE(waitFor([this] { return !workbench->visit().enginePassport().isEmpty(); }));
    }
    // Triggers the action by its object name, so the test takes the same path as a click in the
    // menu.
    void menu(const QString &name) { main->menuAction(name)->trigger(); }
    ReportDialog *dialog() { return windowAs<ReportDialog>(*main, names::fmReport); }
    template <class T>
    T *child(QWidget *w, const QString &name)
    {
        T *c = w->findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Reads the codes, clears them and waits for the reading after.
    void readAndClear()
    {
        auto *eror = windowAs<StoredErrorsWindow>(*main, names::fmEror);
        menu(names::mmnErorM);
        // The menu action only starts the reading. Waiting until it reaches the visit gives the
        // clearing a reading to keep as its "before".
        ASSERT_TRUE(waitFor([this] { return !workbench->visit().errors().isEmpty(); }));
        eror->findChild<QPushButton *>(u"BitBtn2"_s)->click();
        // The clearing can be listed before the second reading has arrived, so the wait is for its
        // "after" and not just for the entry. The empty check stands first because first() needs
        // an element.
        ASSERT_TRUE(waitFor([this] {
            const auto &c = workbench->visit().clearings();
            return !c.isEmpty() && c.first().after.has_value();
        }));
        eror->close();
    }
};

// Drops the descriptions but keeps the order, so comparing with a list checks the number, the
// order and the text of the codes at once.
QStringList codesOf(const ErrorsReading &r)
{
    QStringList out;
    for (const VisitCode &c : r.codes)
        out << c.code;
    return out;
}

} // namespace

TEST_F(ReportDialogTest, TheVisitKeepsTheCodesBeforeAndAfterAClearingAndASnapshot)
{
    startLink();
    readAndClear();
    // Held by reference, so the snapshot taken further down shows up in v without asking the
    // workbench again.
    const Visit &v = workbench->visit();
    ASSERT_EQ(v.clearings().size(), 1);
    const ErrorsClearing &c = v.clearings().first();
    EXPECT_FALSE(c.refused);
    ASSERT_TRUE(c.before.has_value());
    EXPECT_EQ(codesOf(*c.before), QStringList({u"P0130"_s, u"P0505"_s}));
    // The description is the line the stored-errors window shows.
    EXPECT_TRUE(c.before->codes.first().text.startsWith(u"P0130 - "_s)) << c.before->codes.first().text.toStdString();
    // An empty list inside a present reading means "read, and no errors". A reading that never
    // came would leave the optional without a value, and readAndClear has already waited for one.
    EXPECT_TRUE(c.after->codes.isEmpty());
    // Not strictly greater, since both times can be equal at the clock's resolution.
    EXPECT_GE(c.after->time, c.time);
    // The last reading is the one after the clearing, so the two codes from before no longer count
    // as current.
    EXPECT_EQ(v.lastErrors(VisitUnit::Engine)->codes.size(), 0);

    // "Зняти знімок": the main grid's rows as they show at that moment.
    ASSERT_TRUE(waitFor([this] {
        return !workbench->engineDiagnostics().liveModel()->cell(0, ParamTableModel::kValueColumn).isEmpty();
    }));
    // The wait above matters here: a snapshot copies what the grid shows, and before the first
    // answer the value cell is still empty.
    menu(names::mmnSnapshot);
    ASSERT_EQ(v.snapshots().size(), 1);
    const VisitSnapshot &s = v.snapshots().first();
    const ParamTableModel *grid = workbench->engineDiagnostics().liveModel();
    ASSERT_FALSE(s.engine.isEmpty());
    EXPECT_EQ(s.engine.first().name, grid->cell(0, 0).trimmed());
    EXPECT_EQ(s.engine.first().units, grid->cell(0, 2).trimmed());
    // Only checked for being filled: polling goes on, so the grid's value may have changed since
    // the snapshot, while name and units stay put.
    EXPECT_FALSE(s.engine.first().value.isEmpty());
    EXPECT_TRUE(s.gas.isEmpty()) << "the gas link did not run";
    EXPECT_FALSE(v.chartSamples(60).isEmpty());
}

TEST_F(ReportDialogTest, SavesThePdfUnderTheDateAndASafeRegistrationAndRemembersTheVehicle)
{
    startLink();
    readAndClear();
    menu(names::mmnSnapshot);
    menu(names::mmnReport);
    ReportDialog *d = dialog();
    ASSERT_TRUE(d->isVisible());
    EXPECT_TRUE(child<QLabel>(d, names::lbReportSummary)->text().contains(u"стирань: 1"_s));
    // Chosen to hold characters that mean something in a path. The name expected below ends in
    // "_АА_1234.pdf": dots and slashes are dropped and the space becomes an underscore.
    child<QLineEdit>(d, names::edRegistration)->setText(u"../АА 12/34"_s);
    child<QLineEdit>(d, names::edVin)->setText(u"XTA21120040000001"_s);
    child<QLineEdit>(d, names::edMileage)->setText(u"123456"_s);
    child<QPlainTextEdit>(d, names::mmConclusion)->setPlainText(u"Давач кисню замінено."_s);

    const QString path = d->savePdf();
    ASSERT_FALSE(path.isEmpty());
    // Shows that the "../" typed in the registration did not lead out of the report folder.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(workbench->paths().reportDir()).absolutePath());
    EXPECT_TRUE(QFileInfo(path).fileName().endsWith(u"_АА_1234.pdf"_s)) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 1000);
    EXPECT_TRUE(child<QLabel>(d, names::lbReportSaved)->text().contains(QDir::toNativeSeparators(path)));

    // The report's text: what the visit read, as laid out for paper.
    const auto doc = buildReportDocument(d->reportInput());
    const QString text = doc->toPlainText();
    EXPECT_TRUE(text.contains(u"P0130 - "_s));
    EXPECT_TRUE(text.contains(u"Помилок немає"_s));
    EXPECT_TRUE(text.contains(u"Давач кисню замінено."_s));
    EXPECT_TRUE(text.contains(u"XTA21120040000001"_s));

    // The vehicle fields come back for the same passport.
    d->close();
    // Emptied while the dialog is closed, so the text found after reopening can only come from
    // what was remembered.
    child<QLineEdit>(d, names::edRegistration)->clear();
    menu(names::mmnReport);
    // The registration comes back as it was typed, not in the shortened form used for the file
    // name.
    EXPECT_EQ(child<QLineEdit>(d, names::edRegistration)->text(), u"../АА 12/34"_s);
    EXPECT_EQ(child<QLineEdit>(d, names::edMileage)->text(), u"123456"_s);

    // The preview lays out pages.
    QDialog *preview = d->makePreview();
    preview->resize(900, 1000);
    preview->show();
    auto *widget = preview->findChild<QPrintPreviewWidget *>();
    ASSERT_NE(widget, nullptr);
    // The page count is waited for because it may still be zero right after show().
    ASSERT_TRUE(waitFor([&] { return widget->pageCount() > 0; }));
    EXPECT_GE(widget->pageCount(), 2);
    // With the variable unset or empty no picture is written; set to a folder, it gets an image of
    // the preview for looking at by eye.
    if (const QString shots = qEnvironmentVariable("VENTRAK_REPORT_SHOTS"); !shots.isEmpty())
        preview->grab().save(QDir(shots).filePath(u"report-preview.png"_s));
    preview->close();
}

TEST_F(ReportDialogTest, AVisitWithNothingReadSaysSo)
{
    // startLink is left out on purpose, so the visit is empty when the dialog opens.
    menu(names::mmnReport);
    ReportDialog *d = dialog();
    EXPECT_TRUE(child<QLabel>(d, names::lbReportSummary)->text().contains(u"нічого не прочитано"_s));
    const QString text = buildReportDocument(d->reportInput())->toPlainText();
    EXPECT_TRUE(text.contains(u"нічого не прочитано"_s)) << text.toStdString();
    // Sections without data are left out altogether, heading included, rather than printed empty.
    EXPECT_FALSE(text.contains(u"Прочитані помилки"_s));
    EXPECT_FALSE(text.contains(u"Знімок о"_s));
}

TEST_F(ReportDialogTest, TheLogExplorerMakesAReportOfTheOpenLog)
{
    LogBuilder b(u".LOG2"_s);
    // Forty records with a mark on record 12 alone. Word 13 counts up from 900, so the marked
    // record holds 900 + 12 = 912, which is looked for in the report's text at the end.
    for (int r = 0; r < 40; ++r) {
        b.addRecord(r == 12);
        b.setWord(r, 13, 900 + r);
    }
    // The log folder may not exist yet, and the log is written into it next.
    QDir().mkpath(workbench->paths().logDir());
    const QString log = b.write(workbench->paths().logDir());
    auto *explorer = windowAs<LogExplorerWindow>(*main, names::fmLogExplorer);
    explorer->show();
    ASSERT_TRUE(explorer->openLog(log));
    auto *item = explorer->findChild<QAction *>(names::mmnLogReport);
    ASSERT_NE(item, nullptr);
    item->trigger();
    ReportDialog *d = dialog();
    ASSERT_TRUE(d->isVisible());
    // Opened from the log explorer, the dialog has the log already chosen as the source of its
    // charts.
    EXPECT_TRUE(child<QRadioButton>(d, names::rbChartsLog)->isChecked());
    QString error;
    const ReportInput in = d->reportInput(&error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(in.charts.isEmpty());
    EXPECT_EQ(in.charts.first().values.size(), 40) << "no export range chosen: the whole log";
    ASSERT_EQ(in.marks.size(), 1);
    // The label counts records from zero: it carries the same 12 as the loop index above.
    EXPECT_EQ(in.marks.first().label, u"Мітка: запис 12"_s);
    const QString text = buildReportDocument(in)->toPlainText();
    EXPECT_TRUE(text.contains(u"Мітка: запис 12"_s));
    EXPECT_TRUE(text.contains(u"912"_s));
    d->close();
    explorer->close();
}
