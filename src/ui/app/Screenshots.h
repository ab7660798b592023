#pragma once

#include <QString>
#include <QStringList>

namespace ventrak {

// Saves every visible top-level window as DIR/<objectName>.png. Returns the
// files written.
QStringList grabVisibleWindows(const QString &dir);

} // namespace ventrak
