// The engine windows and dialogs against the simulated ECU: what each
// control puts on the line, and what the ECU's answers show.
#include "support/SimWorkbenchTest.h"
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "ui/app/MainWindow.h"
#include "core/engine/ControlQueue.h"
#include "core/engine/EngineTableLoad.h"
#include "core/app/Workbench.h"
#include "ui/engine/EngineSession.h"
#include "ui/engine/AdcWindow.h"
#include "ui/engine/EngineWindows.h"
#include "ui/engine/StoredErrorsWindow.h"
#include "ui/engine/CurrentErrorsWindow.h"
#include "ui/engine/ThrottleCalibrationDialog.h"
#include "ui/engine/OnOffDialog.h"
#include "ui/engine/SetValueDialog.h"
#include "core/engine/ControlDisplay.h"
#include "core/logs/DiagnosticLogs.h"
#include "core/settings/AppPaths.h"
#include "sim/SimBench.h"
#include "core/tables/ParamTableModel.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "core/protocol/KLineFrame.h"
#include "core/text/TextCodec.h"

#include <QMessageBox>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// A K-Line request with its checksum.
QByteArray withChecksum(QByteArray body) { return kline::withChecksum(std::move(body)); }

// Records each request the link writes, so that a test can press a control and then look for the
// exact bytes on the line. The usual order is startLink(), open a window from the menu, forget(),
// act, waitSent().
class EngineWindowsLinkTest : public SimWorkbenchTest {
protected:
    // Guards `written`, which the link's thread fills while the test's thread reads it.
    std::mutex mutex;
    QList<QByteArray> written;
    EngineWindows *windows = nullptr;

    void SetUp() override
    {
        SimWorkbenchTest::SetUp();
        SharedState &s = main->sharedState();
        main->diagnCommand(1);
        s.vzMs = 60;
        s.timeoutMs = 400;
        // Just these two times are shortened; the other timings keep their defaults.
        EngineLinkTimings t;
        t.stopWaitMs = 20;
        t.clearPauseMs = 50;
        workbench->setEngineTimings(t);
        EngineLink *l = workbench->engineLink();
        // A direct connection runs the lambda in the thread that emits the signal, so a request is
        // recorded as it is written, without waiting for the test's event loop. That is also why
        // the list needs the mutex.
        QObject::connect(
            l, &EngineLink::requestWritten, l,
            [this](const QByteArray &r, qint64, qint64) {
                std::lock_guard lock(mutex);
                written.append(r);
            },
            Qt::DirectConnection);
        windows = &main->engineSession().windows();
    }
    ControlQueue &queue() { return workbench->controlQueue(); }

    // A failed ASSERT in a helper leaves the helper, not the test: the failure is recorded and the
    // test body goes on.
    void startLink()
    {
        workbench->startEngine();
        ASSERT_TRUE(waitFor([this] { return workbench->engineLink()->state() == EngineLink::State::Polling; }));
    }
    // Hands out a copy made under the lock, so the caller can search or loop over it while the
    // link keeps appending.
    QList<QByteArray> sent()
    {
        std::lock_guard lock(mutex);
        return written;
    }
    // Starts a new observation. Needed before waiting for a request whose bytes have been sent
    // before, since waitSent() would find the old one at once.
    void forget()
    {
        std::lock_guard lock(mutex);
        written.clear();
    }
    bool waitSent(const QByteArray &request) { return waitFor([&] { return sent().contains(request); }); }
    void menu(const QString &name) { main->menuAction(name)->trigger(); }
    // A missing child is recorded as a failure and null is still returned: the fatal ASSERT cannot
    // be used in a function that returns a value.
    template <class T>
    T *child(QWidget *w, const QString &name)
    {
        T *c = w->findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
};

TEST_F(EngineWindowsLinkTest, IgnitionAngleDialogShowsTheEcuValueStepsAndHandsControlBack)
{
    startLink();
    auto *dlg = windowAs<SetValueDialog>(*main, names::fmKerZminn);
    auto *edit = child<QLineEdit>(dlg, u"EditParam"_s);
    // Ticked before the dialog opens, because the step is taken at the moment it is shown.
    child<QRadioButton>(dlg, u"rgMnozhnyk10"_s)->setChecked(true);
    forget();
    menu(names::mmnRkKZ);
    // The last byte is the low byte of the sum of those before it: 85+10+F1+30+44+01 is 1FB in
    // hex, which leaves FB.
    ASSERT_TRUE(waitSent(hex("8510F13044010000FB")));
    // The read's answer replaces the 0,0 the dialog opened with.
    ASSERT_TRUE(waitFor([&] { return edit->text() != u"0,0"_s; })) << edit->text().toStdString();
    const auto shown = parseDisplayValue(edit->text());
    ASSERT_TRUE(shown.has_value());

    // A known number in the field makes the result certain whatever the ECU reported. The button
    // counts from the field: 12,3 is 123 tenths, a step of ten makes 133, and 133 goes out as
    // 0085.
    edit->setText(u"12,3"_s);
    child<QToolButton>(dlg, u"SpeedButton2"_s)->click();
    EXPECT_TRUE(waitSent(withChecksum(hex("8510F13044070085"))));

    forget();
    child<QPushButton>(dlg, u"BitBtn2"_s)->click();
    // The byte after 44 tells the three requests apart: 01 when the dialog opens, 07 with a value,
    // 00 when control is handed back.
    EXPECT_TRUE(waitSent(hex("8510F13044000000FA")));
}

TEST_F(EngineWindowsLinkTest, ClosingTheIdleSpeedDialogReadsInsteadOfReleasing)
{
    startLink();
    auto *dlg = windowAs<SetValueDialog>(*main, names::fmKerZminn);
    menu(names::mmnFreqXX);
    ASSERT_TRUE(waitSent(hex("8510F13042010000F9")));
    ASSERT_TRUE(waitFor([&] { return child<QLineEdit>(dlg, u"EditParam"_s)->text() != u"0"_s; }));
    // The request expected on closing has the same bytes as the one sent on opening, so the
    // earlier one must be dropped first.
    forget();
    dlg->close();
    ASSERT_TRUE(waitSent(hex("8510F13042010000F9")));
    // For this command closing repeats the read, 42 01. A release would begin with 42 00, so no
    // request recorded since the close may carry that prefix.
    for (const QByteArray &r : sent())
        EXPECT_FALSE(r.startsWith(hex("8510F1304200"))) << r.toHex().toStdString();
}

TEST_F(EngineWindowsLinkTest, NegativeIdleValveValueIsSentAsTwosComplement)
{
    startLink();
    auto *dlg = windowAs<SetValueDialog>(*main, names::fmKerZminn);
    menu(names::mmnRkRXX);
    ASSERT_TRUE(waitSent(hex("8510F13041010000F8")));
    // Brackets mean a negative number. -5 in sixteen bits is 65536 - 5 = 65531, hex FFFB, and
    // those two bytes follow the 07.
    child<QLineEdit>(dlg, u"EditParam"_s)->setText(u"(5)"_s);
    child<QPushButton>(dlg, u"BitBtn1"_s)->click();
    EXPECT_TRUE(waitSent(withChecksum(hex("8510F1304107FFFB"))));
    dlg->close();
    EXPECT_TRUE(waitSent(hex("8510F13041000000F7")));
}

TEST_F(EngineWindowsLinkTest, InjectorSwitchedOnAndOff)
{
    startLink();
    auto *dlg = windowAs<OnOffDialog>(*main, names::fmKerOnOff);
    auto *button = child<QPushButton>(dlg, u"SpeedButton1"_s);
    menu(names::mmnRkFB1);
    ASSERT_TRUE(waitSent(hex("8510F13001010000B8")));
    // The button has no text until the ECU's first answer arrives, so text of any kind means the
    // state is known.
    ASSERT_TRUE(waitFor([&] { return !button->text().isEmpty(); }));
    // A running engine may have the injector on or off at this moment.
    const bool initiallyOn = button->text() == u"Увімкнено"_s;
    EXPECT_EQ(button->styleSheet().contains(u"red"_s), initiallyOn);
    const QString on = u"Увімкнено"_s;
    const QString off = u"Вимкнено"_s;

    // Starting with the opposite state makes both presses real changes, and the second leaves the
    // injector as it was found. The two requests differ in one byte, 01 or 00, so neither wait can
    // be met by the other's request.
    for (const bool wantOn : {!initiallyOn, initiallyOn}) {
        button->click();
        EXPECT_TRUE(waitSent(withChecksum(wantOn ? hex("8510F13001060100") : hex("8510F13001060000"))));
        ASSERT_TRUE(waitFor([&] { return button->text() == (wantOn ? on : off); })) << button->text().toStdString();
        EXPECT_EQ(button->styleSheet().contains(u"red"_s), wantOn);
    }

    forget();
    dlg->close();
    EXPECT_TRUE(waitSent(hex("8510F13001000000B7")));
}

TEST_F(EngineWindowsLinkTest, CalibrationAccepted)
{
    startLink();
    auto *dlg = windowAs<ThrottleCalibrationDialog>(*main, names::fmKalibrDBDZ);
    menu(names::mmnKalibrDPDZ);
    // While the dialog is open the ADC is read in every rotation.
    ASSERT_TRUE(waitFor([&] { return dlg->voltageText() != u"0 в"_s; }));
    EXPECT_GT(dlg->progress(), 0);

    // One button does both steps. The first press sends 31 10, and the wait for the new label
    // below matters: a second press before it could still count as a start instead of the accept,
    // 31 11.
    dlg->pressMainButton();
    ASSERT_TRUE(waitSent(hex("8210F13110C4")));
    ASSERT_TRUE(waitFor([&] { return dlg->buttonText() == u"Прийняти"_s; }));
    EXPECT_TRUE(dlg->instruction().startsWith(u"Процедуру калібрування"_s)) << dlg->instruction().toStdString();
    dlg->pressMainButton();
    ASSERT_TRUE(waitSent(hex("8210F13111C5")));
    ASSERT_TRUE(waitFor([&] { return dlg->instruction() == u"Успішно завершено."_s; }));
    EXPECT_EQ(dlg->buttonText(), u"Почати"_s);
    dlg->close();
    // Closing has to leave calibration mode, or the queue would go on reporting it with no dialog
    // open.
    EXPECT_FALSE(queue().snapshot().throttleCalibrationMode);
}

TEST_F(EngineWindowsLinkTest, CalibrationRefusedStaysAtStart)
{
    // 31 is the service byte of the calibration requests, the fourth in 82 10 F1 31 10. Reads use
    // other services and are still answered, so the link itself comes up normally.
    engineFaults.negativeService = 0x31;
    startLink();
    auto *dlg = windowAs<ThrottleCalibrationDialog>(*main, names::fmKalibrDBDZ);
    menu(names::mmnKalibrDPDZ);
    dlg->pressMainButton();
    ASSERT_TRUE(waitSent(hex("8210F13110C4")));
    ASSERT_TRUE(waitFor([&] { return dlg->instruction().contains(u"відхилив"_s); }));
    EXPECT_EQ(dlg->instruction(), u"Блок керування відхилив команду запуску процедури калібрування дросельної "
                                  u"заслінки. За потреби повторіть спробу ще раз."_s);
    EXPECT_EQ(dlg->buttonText(), u"Почати"_s);
    // The next press starts again rather than accepting.
    forget();
    dlg->pressMainButton();
    ASSERT_TRUE(waitSent(hex("8210F13110C4")));
    EXPECT_FALSE(sent().contains(hex("8210F13111C5")));
    dlg->close();
}

TEST_F(EngineWindowsLinkTest, TroubleCodesReadClearedAndFollowed)
{
    startLink();
    auto *eror = windowAs<StoredErrorsWindow>(*main, names::fmEror);
    menu(names::mmnErorM);
    ASSERT_TRUE(waitSent(hex("8410F11800FF009C")));
    ASSERT_TRUE(waitFor([&] { return !eror->memoText().isEmpty(); }));
    const QString first = eror->memoText();

    // The order check below compares first positions, so a read left over from opening the window
    // would spoil it. While the new read is missing its position is -1, which is below that of the
    // clear, and the wait goes on.
    forget();
    child<QPushButton>(eror, u"BitBtn2"_s)->click();
    ASSERT_TRUE(waitSent(hex("8310F114FF0097")));
    // After the clear the codes are read again.
    ASSERT_TRUE(waitFor([&] { return sent().indexOf(hex("8410F11800FF009C")) > sent().indexOf(hex("8310F114FF0097")); }));
    ASSERT_TRUE(waitFor([&] { return eror->memoText() == u"Помилки ЕСКД, відсутні."_s; }))
        << first.toStdString() << " / " << eror->memoText().toStdString();

    // Following: reads keep coming without a press.
    child<QCheckBox>(eror, u"CheckBox1"_s)->click();
    forget();
    // Three reads after forget(), with no press between them, can come only from following.
    ASSERT_TRUE(waitFor([&] { return sent().count(hex("8410F11800FF009C")) >= 3; }));
    child<QCheckBox>(eror, u"CheckBox1"_s)->click();
    // Unticking does not withdraw a read that is already due; the pending mark goes once that read
    // has been answered.
    ASSERT_TRUE(waitFor([&] { return !queue().snapshot().errorsPending; }));
}

// What LOG holds, under a name pattern, at the moment a request is written
// to the line (taken in the link's thread, before the request leaves).
struct LogAtRequest {
    // The record is filled in the link's thread and read in the test's, so both sides take this
    // lock.
    std::mutex m;
    QStringList files;
    QByteArray kept;
};

// The returned connection lets the test stop watching. The lambda holds its own copies of the
// strings and a share of `seen`, so they stay valid for as long as the connection does.
QMetaObject::Connection watchLogAt(EngineLink *link, const QByteArray &request, const QString &logDir,
                                   const QString &pattern, std::shared_ptr<LogAtRequest> seen)
{
    return QObject::connect(
        link, &EngineLink::requestWritten, link,
        [=](const QByteArray &r, qint64, qint64) {
            if (r != request)
                return;
            std::lock_guard lock(seen->m);
            // The first sighting with a matching file is kept. If nothing matched, the list is
            // still empty and the next equal request looks again.
            if (!seen->files.isEmpty())
                return;
            seen->files = QDir(logDir).entryList({pattern}, QDir::Files);
            if (!seen->files.isEmpty())
                seen->kept = readFile(QDir(logDir).filePath(seen->files.constFirst()));
        },
        Qt::DirectConnection);
}

TEST_F(EngineWindowsLinkTest, ClearingTroubleCodesKeepsTheCodesReadLastInLogBeforeTheClearGoesOut)
{
    startLink();
    ASSERT_TRUE(workbench->logs().setEngineTechLog(true));
    auto *eror = windowAs<StoredErrorsWindow>(*main, names::fmEror);
    menu(names::mmnErorM);
    // Waits for a memo that names errors, not just for some text: with no codes read there would
    // be nothing to keep.
    ASSERT_TRUE(waitFor([&] { return eror->memoText().contains(u"Виявлено помилки"_s); }));
    const QString codes = eror->memoText();

    const QString logDir = workbench->logs().logDir();
    auto seen = std::make_shared<LogAtRequest>();
    const auto watch =
        watchLogAt(workbench->engineLink(), hex("8310F114FF0097"), logDir, u"ecu-errors-*.txt"_s, seen);
    child<QPushButton>(eror, u"BitBtn2"_s)->click();
    ASSERT_TRUE(waitSent(hex("8310F114FF0097")));
    // Disconnecting stops further calls, but one may still be running in the link's thread, hence
    // the lock taken next.
    QObject::disconnect(watch);

    std::lock_guard lock(seen->m);
    ASSERT_EQ(seen->files.size(), 1);
    const QString kept = QString::fromUtf8(seen->kept);
    EXPECT_TRUE(kept.contains(u"Помилки ЕБК перед стиранням"_s));
    // The memo separates its lines with a bare line feed, the kept file ends each with CR LF, so
    // the two are compared line by line.
    for (const QString &line : codes.split(u'\n'))
        EXPECT_TRUE(kept.contains(line + u"\r\n"_s)) << line.toStdString();
    const QString where = QDir::toNativeSeparators(QDir(logDir).filePath(seen->files.constFirst()));
    EXPECT_TRUE(eror->backupNotice().contains(where)) << eror->backupNotice().toStdString();
    workbench->logs().setEngineTechLog(false);
    // The technology log is in code page 1251 while the kept file above is UTF-8, so each needs
    // its own decoding.
    const QString tech = decodeCp1251(readFile(QDir(logDir).filePath(u"LOG.TXT"_s)));
    EXPECT_TRUE(tech.contains(u" Помилки ЕБК перед стиранням: записано у файл "_s + where));
}

struct AdaptationCase {
    // Becomes the end of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char *name;
    int negativeService; // the simulated ECU refuses this service
    const char16_t *outcome;
};

class EngineAdaptationClearTest : public EngineWindowsLinkTest,
                                  public ::testing::WithParamInterface<AdaptationCase> {};

TEST_P(EngineAdaptationClearTest, ValuesAreKeptFirstAndTheAnswerIsReported)
{
    engineFaults.negativeService = GetParam().negativeService;
    startLink();
    // The adaptation values of the live data, as last decoded.
    ParamTableModel *live = workbench->engineDiagnostics().liveModel();
    // The row is looked up by its name, so the test does not depend on the order of the table; -1
    // stands for not found.
    int mula = -1;
    for (int r = 0; r < live->rowCount(); ++r)
        if (live->cell(r, 0) == u"MULA"_s)
            mula = r;
    ASSERT_GE(mula, 0);
    // The file is written from values already decoded, so the clear must not be pressed while this
    // cell is still empty.
    ASSERT_TRUE(waitFor([&] { return !live->cell(mula, ParamTableModel::kValueColumn).isEmpty(); }));

    const QString logDir = workbench->logs().logDir();
    auto seen = std::make_shared<LogAtRequest>();
    const auto watch =
        watchLogAt(workbench->engineLink(), hex("8210F13130E4"), logDir, u"ecu-adaptation-*.txt"_s, seen);
    menu(names::mmnClearTabAdapt);
    ASSERT_TRUE(waitSent(hex("8210F13130E4")));
    QObject::disconnect(watch);
    {
        // The block limits the lock to these checks, so it is not held during the waits that
        // follow.
        std::lock_guard lock(seen->m);
        ASSERT_EQ(seen->files.size(), 1);
        const QString kept = QString::fromUtf8(seen->kept);
        EXPECT_TRUE(kept.contains(u"MULA = "_s)) << kept.toStdString();
        EXPECT_TRUE(kept.contains(u"Мультиплікативна складова адаптації паливоподачі"_s));
    }

    QMessageBox *note = windows->adaptationNote();
    ASSERT_NE(note, nullptr);
    const QString where = QDir::toNativeSeparators(QDir(logDir).filePath(seen->files.constFirst()));
    // The note is there once the request has gone out, but its outcome depends on the ECU's
    // answer, so the text is waited for.
    ASSERT_TRUE(waitFor([&] { return note->text().contains(QString::fromUtf16(GetParam().outcome)); }))
        << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(where));
    note->close();
}

// -1 equals no service byte, so nothing is refused in the first case. In the second, 0x31 is the
// service of the clearing request 82 10 F1 31 30.
const AdaptationCase kAdaptationCases[] = {
    {"answered", -1, u"ЕБК підтвердив очищення таблиць адаптації."},
    {"refused", 0x31, u"ЕБК відхилив очищення таблиць адаптації."},
};
INSTANTIATE_TEST_SUITE_P(Answers, EngineAdaptationClearTest, ::testing::ValuesIn(kAdaptationCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineWindowsLinkTest, WindowFlagsDriveTheRotationAndKeptErrorsStay)
{
    startLink();
    menu(names::mmnAcpM);
    menu(names::mmnErorMP);
    auto *acp = windowAs<AdcWindow>(*main, names::fmAcp);
    auto *errors = windowAs<CurrentErrorsWindow>(*main, names::fmErrorrP);
    ASSERT_TRUE(waitSent(hex("8210F121E286")));
    ASSERT_TRUE(waitFor([&] {
        for (const QString &v : acp->model()->values())
            if (!v.isEmpty())
                return true;
        return false;
    }));
    // Closed, the window's request leaves the rotation.
    acp->close();
    EXPECT_FALSE(main->sharedState().adcWindowOpen.load());
    forget();
    // E4 is asked for in every round whether the ADC window is open or not. Three of them prove
    // that the rotation has gone on, so the absence of E2 means something.
    ASSERT_TRUE(waitFor([&] { return sent().count(hex("8210F121E488")) >= 3; }));
    EXPECT_FALSE(sent().contains(hex("8210F121E286")));

    // An error shown once (here: put there by hand, as if the ECU had
    // reported it) stays while errors are kept, and goes when they are not.
    ASSERT_GT(errors->allModel()->rowCount(), 0);
    // Finds the first row with an empty value and a positive number in its fourth cell; the loop
    // stops as soon as one is found.
    int quiet = -1;
    for (int r = 0; r < errors->allModel()->rowCount() && quiet < 0; ++r)
        if (errors->allModel()->cell(r, 1).isEmpty() && errors->allModel()->cell(r, 3).toInt() > 0)
            quiet = r;
    ASSERT_GE(quiet, 0);
    errors->findChild<QCheckBox *>(u"CheckBox1"_s)->setChecked(true);
    errors->allModel()->setValue(quiet, u"Так"_s);
    // Two further rounds give the ECU's answers the chance to overwrite the cell set by hand, and
    // processEvents() delivers those still queued.
    forget();
    ASSERT_TRUE(waitFor([&] { return sent().count(hex("8210F121E488")) >= 2; }));
    QApplication::processEvents();
    EXPECT_EQ(errors->allModel()->cell(quiet, 1), u"Так"_s);

    errors->findChild<QCheckBox *>(u"CheckBox1"_s)->setChecked(false);
    // Nothing is cleared by hand here: with the tick gone, the wait ends when the cell has been
    // emptied again.
    ASSERT_TRUE(waitFor([&] { return errors->allModel()->cell(quiet, 1).isEmpty(); }));
}

} // namespace
