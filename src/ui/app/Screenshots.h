#pragma once

#include <QString>
#include <QStringList>

namespace ventrak {

// Saves every visible top-level window as DIR/<objectName>.png; a message box
// without a name as DIR/message.png (message-2.png, ... for more). Returns
// the files written.
QStringList grabVisibleWindows(const QString &dir);

// Screenshot mode: after `delayMs` every visible window is saved (the files
// printed one a line) and the program quits. Set up before anything can open
// a modal message: a message open then is saved with the windows, one opened
// later is saved too, and each is closed so that the program ends on time.
void takeScreenshotsAndQuit(const QString &dir, int delayMs);

} // namespace ventrak
