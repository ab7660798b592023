#include "core/common/EventLoops.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>

#include <cstring>

namespace ventrak {

bool gtkThemeMayLoad(const char *platformTheme, const char *currentDesktop, bool gtkThemeInstalled,
                     bool themeOnCommandLine)
{
    if (themeOnCommandLine)
        return true;
    const QByteArray theme = QByteArray(platformTheme).toLower();
    if (!theme.isEmpty())
        return theme.contains("gtk");
    const QByteArray desktop = QByteArray(currentDesktop).toUpper();
    if (desktop.isEmpty() || desktop.contains("KDE") || desktop.contains("LXQT"))
        return false;
    return gtkThemeInstalled;
}

void choosePlainEventLoops(bool withWindows, int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_NO_THREADED_GLIB"))
        qputenv("QT_NO_THREADED_GLIB", "1");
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
    qputenv("QT_NO_GLIB", "1");
}

} // namespace ventrak
