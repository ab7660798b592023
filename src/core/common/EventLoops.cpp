/*
 * Selects Qt's event loop through two environment variables and remembers which of them it set
 * itself. That record lets asTheUserGaveEventLoops() take exactly those away while another program
 * is started, then put them back.
 */
#include "core/common/EventLoops.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>

#include <cstring>

namespace ventrak {

namespace {

// The variables choosePlainEventLoops set (they were empty before).
bool g_setNoThreadedGlib = false;
bool g_setNoGlib = false;

} // namespace

bool gtkThemeMayLoad(const char *platformTheme, const char *currentDesktop, bool gtkThemeInstalled,
                     bool themeOnCommandLine)
{
    if (themeOnCommandLine)
        return true;
    // A null pointer gives an empty array, the same as an unset variable. A named theme decides
    // alone: "gtk3" gives true and "kde" false, whatever the desktop.
    const QByteArray theme = QByteArray(platformTheme).toLower();
    if (!theme.isEmpty())
        return theme.contains("gtk");
    const QByteArray desktop = QByteArray(currentDesktop).toUpper();
    // Matches anywhere in the list, so "X:KDE" counts as KDE.
    if (desktop.isEmpty() || desktop.contains("KDE") || desktop.contains("LXQT"))
        return false;
    return gtkThemeInstalled;
}

void choosePlainEventLoops(bool withWindows, int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_NO_THREADED_GLIB"))
        g_setNoThreadedGlib = qputenv("QT_NO_THREADED_GLIB", "1");
    // Returning here leaves g_setNoGlib false, so the user's own value is never removed for a
    // started program.
    if (!qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        return;
    if (withWindows) {
        bool named = false;
        for (int i = 1; i < argc && argv; ++i)
            named = named || std::strcmp(argv[i], "-platformtheme") == 0 || std::strcmp(argv[i], "--platformtheme") == 0;
        const bool installed = !qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP")
            && QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so"));
        if (gtkThemeMayLoad(qgetenv("QT_QPA_PLATFORMTHEME").constData(), qgetenv("XDG_CURRENT_DESKTOP").constData(),
                            installed, named))
            return;
    }
    // The flag holds the result of qputenv(), so a failed call is not undone later.
    g_setNoGlib = qputenv("QT_NO_GLIB", "1");
}

void asTheUserGaveEventLoops(const std::function<void()> &spawn)
{
    // Called from the main thread, which is also the only one that starts
    // threads of ours: none starts while the variables are away.
    if (g_setNoThreadedGlib)
        qunsetenv("QT_NO_THREADED_GLIB");
    if (g_setNoGlib)
        qunsetenv("QT_NO_GLIB");
    spawn();
    // Put back so that threads started later still get the plain loop.
    if (g_setNoThreadedGlib)
        qputenv("QT_NO_THREADED_GLIB", "1");
    if (g_setNoGlib)
        qputenv("QT_NO_GLIB", "1");
}

} // namespace ventrak
