/*
 * Passes the path to Qt as a file URL inside asTheUserGaveEventLoops() and returns openUrl()'s
 * result.
 */
#include "ui/app/DesktopOpen.h"

#include "core/common/EventLoops.h"

#include <QDesktopServices>
#include <QUrl>

namespace ventrak {

bool openWithDesktop(const QString &path)
{
    bool opened = false;
    asTheUserGaveEventLoops([&] { opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    return opened;
}

} // namespace ventrak
