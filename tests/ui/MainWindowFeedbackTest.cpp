// What the main window tells a technician at a glance: status panels whose
// texts are never cut off unseen, which logs are being written, what "Мітка"
// did, the exit question that can be cancelled, and "Малювати графіки"
// remembered between runs.
#include "support/UiTestSupport.h"

#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "ui/ObjectNames.h"
#include "ui/gas/GasDiagnosticsWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

// A fresh folder tree for each test, with one Ventrak.ini in it. Several windows started in turn
// within a test share that file, which is how the chart test gets its "next run".
class MainWindowFeedbackTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString data() const { return tmp.filePath(u"data"_s); }
    AppPaths paths() const { return AppPaths(tmp.filePath(u"bin"_s), data(), tmp.filePath(u"share"_s)); }
    QString ini() const { return data() + u"/Ventrak.ini"_s; }
    void SetUp() override
    {
        QDir().mkpath(tmp.filePath(u"bin"_s));
        QDir().mkpath(data());
    }
    // Gives a window that has been shown at 1366 x 768 and laid out, so panel widths can be
    // measured straight away. The caller owns it, and its destruction ends one run of the program.
    std::unique_ptr<TestMainWindow> start()
    {
        auto f = std::make_unique<TestMainWindow>(paths());
        f->resize(1366, 768);
        f->show();
        QApplication::processEvents();
        return f;
    }
};

TEST_F(MainWindowFeedbackTest, StatusPanelsEndLongTextsVisiblyWithTheWholeTextInTheTooltip)
{
    auto f = start();
    QStatusBar *bar = f->statusBar();
    // Must be wider than each of the three fixed panels, or nothing would be shortened and the
    // checks on the ellipsis would fail.
    const QString longText = u"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0: Кількість спроб "
                             u"з`єднання вичерпано! Перевірте адаптер, запалювання і кабель діагностики."_s;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto *panel = bar->findChild<QLabel *>(u"StatusPanel%1"_s.arg(i));
        ASSERT_NE(panel, nullptr);
        // A text that fits comes first: it is shown whole and needs no tooltip, so the tooltip
        // checked further down can only come from the shortening.
        f->setStatusText(i, u"ГБО"_s);
        EXPECT_EQ(panel->text(), u"ГБО"_s);
        EXPECT_TRUE(panel->toolTip().isEmpty());

        // The last panel takes what the fixed ones leave of the window,
        // whose least width the grid and charts set: twice the text
        // overflows it too.
        const QString text = i == 3 ? longText + u' ' + longText : longText;
        f->setStatusText(i, text);
        QApplication::processEvents();
        // The window keeps the full text. Only the label shows a shortened one, so code reading
        // statusText() never meets the ellipsis.
        EXPECT_EQ(f->statusText(i), text);
        EXPECT_TRUE(panel->text().endsWith(u"…"_s)) << panel->text().toStdString();
        // Measured in the panel's own font against the area inside its frame, so the ellipsis
        // itself has to fit too.
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width());
        // The ellipsis is a single QChar, so chopped(1) removes just that. What remains must be an
        // unaltered beginning of the text.
        EXPECT_TRUE(text.startsWith(panel->text().chopped(1)));
        EXPECT_EQ(panel->toolTip(), text);
    }
    // A panel that grows with the window shows more of its text again.
    auto *last = bar->findChild<QLabel *>(u"StatusPanel3"_s);
    const QString shortShown = last->text();
    // Nobody sets the text again here: the resize alone has to shorten it anew from the full text.
    // Comparing lengths works even if 3000 pixels still cannot hold the whole of it.
    f->resize(3000, 768);
    QApplication::processEvents();
    EXPECT_GT(last->text().size(), shortShown.size());
}

TEST_F(MainWindowFeedbackTest, StatusPanelsStandSideBySideAtTheirWidths)
{
    auto f = start();
    QStatusBar *bar = f->statusBar();
    for (int i = 0; i < 4; ++i)
        f->setStatusText(i, u"MIKAS 11.3 V3 12 — Успішне з`єднання. 10400"_s);
    QApplication::processEvents();
    // Only three widths, because the fourth panel stretches and is checked for its position alone.
    const int widths[3] = {195, 260, 230};
    int right = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto *panel = bar->findChild<QLabel *>(u"StatusPanel%1"_s.arg(i));
        ASSERT_NE(panel, nullptr);
        if (i < 3) {
            EXPECT_EQ(panel->width(), widths[i]);
        }
        // Each panel begins where the one before it ends: none is drawn
        // over another.
        EXPECT_GE(panel->x(), right);
        // QRect::right() is the last pixel inside, hence the 1: a panel at x = 0 and 195 wide has
        // right() = 194, and the next may start at 195.
        right = panel->geometry().right() + 1;
    }
    EXPECT_LE(right, bar->width());
}

TEST_F(MainWindowFeedbackTest, IndicatorShowsWhichLogsAreBeingWritten)
{
    auto f = start();
    auto *label = f->findChild<QLabel *>(names::lbLogsOn);
    ASSERT_NE(label, nullptr);
    // Called directly so that the check need not wait for the periodic refresh.
    f->refreshLogActivity();
    EXPECT_TRUE(f->logActivityText().isEmpty());
    EXPECT_FALSE(label->isVisible());

    // Switched on elsewhere: the indicator follows within a second.
    ASSERT_TRUE(f->bench().logs().setEngineTechLog(true));
    // No refreshLogActivity() here on purpose: the text has to appear through the window's own
    // timing. The 3000 ms leave slack on a slow machine.
    ASSERT_TRUE(waitFor([&] { return f->logActivityText().contains(u"тех. лог Мікас"_s); }, 3000));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xB0, 0x00, 0x00)) << "said in red";
    EXPECT_TRUE(label->toolTip().contains(u"LOG.TXT"_s)) << label->toolTip().toStdString();

    // A diagnostic log that waits for its link says so.
    f->bench().logs().setEngineLog(true);
    // No link has been started in this test, so the engine log is switched on but has nothing to
    // record and must be listed as waiting.
    f->refreshLogActivity();
    EXPECT_TRUE(f->logActivityText().contains(u"лог Мікас (чекає)"_s)) << f->logActivityText().toStdString();
    EXPECT_TRUE(label->toolTip().contains(u"чекає на з`єднання"_s));

    // Both logs have to go off before the label may hide, as either one keeps a text in it.
    f->bench().logs().setEngineLog(false);
    f->bench().logs().setEngineTechLog(false);
    f->refreshLogActivity();
    EXPECT_TRUE(f->logActivityText().isEmpty());
    EXPECT_FALSE(label->isVisible());
}

TEST_F(MainWindowFeedbackTest, MarkerPressSaysWhatItDid)
{
    auto f = start();
    auto *note = f->findChild<QLabel *>(names::lbMarkerNote);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().isEmpty());
    auto *marker = f->findChild<QToolButton *>(u"sbMitka"_s);
    marker->click();
    EXPECT_EQ(f->bench().marker().value(), 240);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(f->markerNote().startsWith(u"Мітку поставлено"_s));
    EXPECT_TRUE(f->markerNote().contains(u"лог діагностики не ведеться"_s)) << f->markerNote().toStdString();

    // Switched on is enough for the other wording, even with no link: the note now speaks of the
    // next log record instead of saying that no log is kept.
    f->bench().logs().setEngineLog(true);
    marker->click();
    EXPECT_TRUE(f->markerNote().contains(u"наступний запис логу"_s)) << f->markerNote().toStdString();
}

TEST_F(MainWindowFeedbackTest, ExitQuestionCancelKeepsEverythingRunning)
{
    // saveWorks is what the save callback returns, saves how often it must be called. Cancel and
    // No never call it, so saveWorks has no effect in their rows.
    const struct {
        QMessageBox::StandardButton answer;
        bool saveWorks;
        bool closes;
        int saves;
    } cases[] = {
        {QMessageBox::Cancel, true, false, 0},
        {QMessageBox::Yes, false, false, 1}, // the save failed: the changes are kept
        {QMessageBox::Yes, true, true, 1},
        {QMessageBox::No, true, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        auto f = start();
        int saves = 0;
        // The first callback reports unsaved firmware changes, which makes close() ask the
        // question. The second does the saving, and its false must stop the closing.
        f->setFirmwareGuard([] { return true; },
                            [&] {
                                ++saves;
                                return c.saveWorks;
                            });
        f->window(names::fmGBODiagn)->show();
        ASSERT_TRUE(f->bench().logs().setEngineTechLog(true));
        // Has to exist before close(): the question is modal and would otherwise hold the test
        // until somebody answered it.
        ModalAnswerer answer(c.answer);
        EXPECT_EQ(f->close(), c.closes);
        EXPECT_EQ(saves, c.saves);
        ASSERT_EQ(answer.texts().size(), 1);
        EXPECT_EQ(answer.texts().first(), u"Ви робили зміни у прошивці, бажаєте їх зберегти?"_s);
        // A refused close leaves the main window, the gas window and the engine link as they were,
        // while an accepted one ends all three.
        EXPECT_EQ(f->isVisible(), !c.closes);
        EXPECT_EQ(f->window(names::fmGBODiagn)->isVisible(), !c.closes);
        EXPECT_EQ(f->bench().engineLink() != nullptr, !c.closes);
        if (!c.closes) {
            EXPECT_TRUE(f->bench().logs().engineTech().isOpen());
            // With no changes reported the second close() asks nothing, so a window that refused
            // once can still be closed.
            f->setFirmwareGuard([] { return false; }, [] { return true; });
            EXPECT_TRUE(f->close());
        }
    }
}

TEST_F(MainWindowFeedbackTest, DrawChartsIsRememberedBetweenRuns)
{
    {
        auto f = start();
        QAction *item = f->menuAction(names::mmnMalGrafM);
        EXPECT_FALSE(item->isChecked());
        EXPECT_FALSE(f->sharedState().drawCharts.load());
        auto *gas = windowAs<GasDiagnosticsWindow>(*f, names::fmGBODiagn);
        ASSERT_NE(gas, nullptr);
        EXPECT_FALSE(gas->drawChartsBox()->isChecked());
        // The menu item and the gas window's box are separate settings: the item drives the shared
        // state, the box the gas diagnostics, and each has its own key in the file.
        item->trigger();
        gas->drawChartsBox()->setChecked(true);
        EXPECT_TRUE(f->sharedState().drawCharts.load());
        EXPECT_TRUE(f->bench().gasDiagnostics().drawCharts());
        f->close();
    }
    // Read only after the block has closed and destroyed the first window, so the values come from
    // the file and not from a living object.
    EXPECT_TRUE(read(Ini(ini()), keys::MalGraf));
    EXPECT_TRUE(read(Ini(ini()), keys::MalGrafG));
    {
        auto f = start();
        EXPECT_TRUE(f->menuAction(names::mmnMalGrafM)->isChecked());
        EXPECT_TRUE(f->sharedState().drawCharts.load());
        auto *gas = windowAs<GasDiagnosticsWindow>(*f, names::fmGBODiagn);
        EXPECT_TRUE(gas->drawChartsBox()->isChecked());
        EXPECT_TRUE(f->bench().gasDiagnostics().drawCharts());
        // Unticked, it stays unticked next time.
        f->menuAction(names::mmnMalGrafM)->trigger();
        gas->drawChartsBox()->setChecked(false);
        f->close();
    }
    EXPECT_FALSE(read(Ini(ini()), keys::MalGraf));
    EXPECT_FALSE(read(Ini(ini()), keys::MalGrafG));
    // A third run shows that the stored "off" is read back as well, not just the "on".
    auto f = start();
    EXPECT_FALSE(f->menuAction(names::mmnMalGrafM)->isChecked());
    EXPECT_FALSE(f->sharedState().drawCharts.load());
}

} // namespace
