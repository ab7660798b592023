/*
 * Checks that a TrackedDialog tells its owner once about each opening and each closing, and that
 * its window placement survives in an ini file. ProbeDialog turns the shown and closed signals and
 * the opening() hook into counters, which the tests compare after each step. The parameterized
 * test runs each entry of kClosePaths against one dialog for two rounds, so a state left over from
 * the first closing would show in the second. The placement tests work on an ini file in a
 * temporary directory and call processEvents() after show() before they check geometry.
 */
#include "ui/widgets/TrackedDialog.h"

#include "core/engine/WindowPlacement.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// Counts what the owner of a window hears, and when opening() ran.
class ProbeDialog : public TrackedDialog {
public:
    explicit ProbeDialog(QWidget *parent = nullptr) : TrackedDialog(parent)
    {
        button = new QPushButton(u"Закрити"_s, this);
        resize(300, 200);
        connect(this, &TrackedDialog::shown, this, [this] { ++shownCount; });
        connect(this, &TrackedDialog::closed, this, [this] { ++closedCount; });
    }
    QPushButton *button = nullptr;
    int shownCount = 0;
    int closedCount = 0;
    int openings = 0;
    // Starts at -1 because 0 is a real result: in the first round the hook runs while shownCount
    // is still 0.
    int shownAtOpening = -1;

protected:
    void opening() override
    {
        ++openings;
        shownAtOpening = shownCount;
    }
};

struct ClosePath {
    const char *name;
    std::function<void(ProbeDialog &)> close;
};

void pressEscape(QWidget &w)
{
    // sendEvent() delivers the key directly, so the dialog has handled it by the time this
    // function returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

// Each entry must work twice on the same dialog, and only while it is shown: windowHandle() is
// null until the native window exists.
const ClosePath kClosePaths[] = {
    {"WindowManager", [](ProbeDialog &d) { d.windowHandle()->close(); }},
    {"Escape", [](ProbeDialog &d) { pressEscape(d); }},
    {"CloseButton",
     [](ProbeDialog &d) {
         // The lambda runs once per round on the same button. Without UniqueConnection the second
         // round would connect again, and one click would call close() twice.
         QObject::connect(d.button, &QPushButton::clicked, &d, &QWidget::close, Qt::UniqueConnection);
         d.button->click();
     }},
    {"AcceptButton",
     [](ProbeDialog &d) {
         QObject::connect(d.button, &QPushButton::clicked, &d, &QDialog::accept, Qt::UniqueConnection);
         d.button->click();
     }},
    {"Close", [](ProbeDialog &d) { d.close(); }},
    {"Reject", [](ProbeDialog &d) { d.reject(); }},
    {"Done", [](ProbeDialog &d) { d.done(3); }},
};

class TrackedDialogClose : public ::testing::TestWithParam<ClosePath> {};

TEST_P(TrackedDialogClose, EveryOpeningAndClosingIsToldOnce)
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    ProbeDialog d(&owner);
    EXPECT_FALSE(d.isOpen());
    for (int round = 1; round <= 2; ++round) {
        d.show();
        QApplication::processEvents();
        EXPECT_TRUE(d.isOpen());
        EXPECT_EQ(d.shownCount, round);
        EXPECT_EQ(d.openings, round);
        EXPECT_EQ(d.shownAtOpening, round - 1); // the hook runs before the owner hears
        // Showing an open window again is no second opening.
        d.show();
        EXPECT_EQ(d.shownCount, round);

        GetParam().close(d);
        QApplication::processEvents();
        EXPECT_FALSE(d.isVisible()) << round;
        EXPECT_FALSE(d.isOpen()) << round;
        EXPECT_EQ(d.closedCount, round);
        // A close of a closed window tells nobody.
        d.close();
        d.reject();
        EXPECT_EQ(d.closedCount, round);
    }
}

// The name becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Paths, TrackedDialogClose, ::testing::ValuesIn(kClosePaths),
                         [](const auto &info) { return std::string(info.param.name); });

class TrackedDialogPlacement : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString iniPath() const { return tmp.filePath(u"Ventrak.ini"_s); }
    Ini ini() const { return Ini(iniPath()); }
};

TEST_F(TrackedDialogPlacement, ReadWhenShownAndWrittenWhenClosed)
{
    Ini settings(iniPath());
    ASSERT_TRUE(settings.write({entry(keys::AcpPlacement.top, 30), entry(keys::AcpPlacement.left, 40),
                                entry(keys::AcpPlacement.height, 300), entry(keys::AcpPlacement.width, 520)}));
    ProbeDialog d;
    d.setPlacementKeys(iniPath(), keys::AcpPlacement);
    EXPECT_TRUE(d.hasPlacementKeys());
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.size(), QSize(520, 300));
    // The keys are stored as top 30 and left 40, while QPoint takes x first, hence (40, 30).
    EXPECT_EQ(d.pos(), QPoint(40, 30));
    d.resize(560, 320);
    d.move(60, 50);
    QApplication::processEvents();
    pressEscape(d);
    // WindowPlacement lists top, left, height, width, so move(60, 50) and resize(560, 320) read
    // back as {50, 60, 320, 560}.
    EXPECT_EQ(readPlacement(ini(), keys::AcpPlacement), (WindowPlacement{50, 60, 320, 560}));

    // The next opening stands where the last one ended, even after the
    // window was moved while hidden.
    d.move(5, 5);
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.pos(), QPoint(60, 50));
    EXPECT_EQ(d.size(), QSize(560, 320));
    d.close();
}

TEST_F(TrackedDialogPlacement, ClosedMaximisedStoresTheNormalPlacementAndReopensNormal)
{
    ProbeDialog d;
    // The keys are set before the file has any values, yet the dialog opens at 400 x 250: the
    // placement is read on showing, not here.
    d.setPlacementKeys(iniPath(), keys::FlagssPlacement);
    Ini settings(iniPath());
    ASSERT_TRUE(settings.write({entry(keys::FlagssPlacement.top, 20), entry(keys::FlagssPlacement.left, 30),
                                entry(keys::FlagssPlacement.height, 250), entry(keys::FlagssPlacement.width, 400)}));
    d.show();
    QApplication::processEvents();
    ASSERT_EQ(d.size(), QSize(400, 250));
    d.showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(d.isMaximized());
    d.close();
    QApplication::processEvents();
    EXPECT_EQ(d.closedCount, 1);
    EXPECT_FALSE(d.isVisible());
    // These are the values seeded above; the maximised geometry must not replace them.
    EXPECT_EQ(readPlacement(ini(), keys::FlagssPlacement), (WindowPlacement{20, 30, 250, 400}));

    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.shownCount, 2);
    EXPECT_FALSE(d.isMaximized());
    EXPECT_EQ(d.size(), QSize(400, 250));
    d.close();
    EXPECT_EQ(d.closedCount, 2);
}

TEST_F(TrackedDialogPlacement, WithoutKeysNothingIsWrittenAndACentredWindowStandsOverItsOwner)
{
    QWidget owner;
    owner.setGeometry(100, 80, 700, 500);
    owner.show();
    QApplication::processEvents();

    ProbeDialog plain(&owner);
    plain.move(3, 4);
    plain.show();
    QApplication::processEvents();
    EXPECT_EQ(plain.pos(), QPoint(3, 4)); // keeps its own place
    plain.close();

    ProbeDialog centred(&owner);
    centred.setCentredOnParent(true);
    centred.show();
    QApplication::processEvents();
    // Without a window frame the owner's centre is (449, 329) and that of the 300 x 200 dialog
    // (149, 99), in whole numbers, which puts the dialog at (300, 230).
    EXPECT_EQ(centred.pos(), owner.frameGeometry().center() - centred.rect().center());
    centred.close();

    EXPECT_EQ(plain.closedCount, 1);
    EXPECT_EQ(centred.closedCount, 1);
    EXPECT_FALSE(QFile::exists(iniPath()));
}

} // namespace
