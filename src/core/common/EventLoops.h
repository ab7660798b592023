#pragma once

#include <functional>

namespace ventrak {

// Which event loop Qt gives each thread; call first thing in main(), before
// any QCoreApplication or thread exists.
//
// A link thread wakes some 30-80 times a second at the line's limit, and the
// GLib loop Qt picks by default costs up to twice the plain Unix loop per
// wake-up (its prepare/check/dispatch passes over every source); the window's
// main thread wakes at every drawn value. Nothing of ours needs GLib, so every
// thread runs the plain loop, with one exception: a GTK platform theme runs
// the desktop's file dialogs in the main thread, and they answer only to the
// GLib loop, so where one may be loaded (windowed, and named by
// QT_QPA_PLATFORMTHEME or -platformtheme, or a desktop other than KDE/LXQt
// with Qt's GTK theme installed) the main thread keeps GLib. A value the user
// has set is left as it is.
void choosePlainEventLoops(bool withWindows, int argc = 0, char **argv = nullptr);

// Runs `spawn`, which starts another program (a file opened with the desktop's
// application), with the event-loop variables as the user gave them: the
// choice above is ours, and a program started from here makes its own.
void asTheUserGaveEventLoops(const std::function<void()> &spawn);

// The main thread's choice above, as a pure function of the environment
// (for the tests): true when a GTK platform theme may be loaded.
bool gtkThemeMayLoad(const char *platformTheme, const char *currentDesktop, bool gtkThemeInstalled,
                     bool themeOnCommandLine);

} // namespace ventrak
