#include "core/common/EventLoops.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <gtest/gtest.h>

#include <string>

using namespace ventrak;

namespace {

struct ThemeCase {
    const char *name;
    const char *platformTheme;
    const char *desktop;
    bool gtkInstalled;
    bool onCommandLine;
    bool glibKept;
};

class MainLoopChoice : public ::testing::TestWithParam<ThemeCase> {};

// The main thread keeps GLib only where a GTK theme, whose dialogs need it, may load.
TEST_P(MainLoopChoice, KeepsGlibOnlyWhereAGtkThemeMayLoad)
{
    const ThemeCase &c = GetParam();
    EXPECT_EQ(gtkThemeMayLoad(c.platformTheme, c.desktop, c.gtkInstalled, c.onCommandLine), c.glibKept);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, MainLoopChoice,
    ::testing::Values(ThemeCase{"no_desktop", "", "", true, false, false},
                      ThemeCase{"gnome_with_gtk_theme", "", "GNOME", true, false, true},
                      ThemeCase{"ubuntu_gnome_with_gtk_theme", "", "ubuntu:GNOME", true, false, true},
                      ThemeCase{"xfce_with_gtk_theme", "", "XFCE", true, false, true},
                      ThemeCase{"gnome_without_gtk_theme", "", "GNOME", false, false, false},
                      ThemeCase{"kde", "", "KDE", true, false, false},
                      ThemeCase{"lxqt", "", "LXQt", true, false, false},
                      ThemeCase{"gtk3_named", "gtk3", "KDE", false, false, true},
                      ThemeCase{"gtk2_named", "GTK2", "", false, false, true},
                      ThemeCase{"other_theme_named", "qt6ct", "GNOME", true, false, false},
                      ThemeCase{"theme_on_command_line", "", "", false, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// The link threads run the plain loop whatever the main thread runs.
TEST(EventLoops, LinkThreadsRunThePlainLoop)
{
    QThread thread;
    thread.start();
    QAbstractEventDispatcher *d = nullptr;
    while (!(d = thread.eventDispatcher()))
        QThread::msleep(1);
    EXPECT_STREQ(d->metaObject()->className(), "QEventDispatcherUNIX");
    thread.quit();
    thread.wait();
}

} // namespace
