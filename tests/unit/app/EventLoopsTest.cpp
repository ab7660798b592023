#include "core/common/EventLoops.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>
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

// The environment this process was started with (setenv does not change it).
std::optional<QByteArray> startedWith(const QByteArray &name)
{
    QFile f(QStringLiteral("/proc/self/environ"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &entry : f.readAll().split('\0'))
        if (entry.startsWith(name + '='))
            return entry.mid(name.size() + 1);
    return std::nullopt;
}

std::optional<QByteArray> now(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

// A program the window starts (a workbook opened in the spreadsheet) gets the
// user's event-loop variables, and ours are back afterwards.
TEST(EventLoops, AProgramStartedFromHereGetsTheUsersSettings)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral("/proc/self/environ")));
    const char *names[] = {"QT_NO_GLIB", "QT_NO_THREADED_GLIB"};
    ASSERT_EQ(now("QT_NO_THREADED_GLIB"), std::optional<QByteArray>("1")); // chosen at start
    std::optional<QByteArray> before[2], during[2];
    for (int i = 0; i < 2; ++i)
        before[i] = now(names[i]);
    asTheUserGaveEventLoops([&] {
        for (int i = 0; i < 2; ++i)
            during[i] = now(names[i]);
    });
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(during[i], startedWith(names[i])) << names[i];
        EXPECT_EQ(now(names[i]), before[i]) << names[i];
    }
}

} // namespace
