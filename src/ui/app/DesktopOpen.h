#pragma once

class QString;

namespace ventrak {

// Opens a local file with the desktop's application for its type (a workbook,
// a help page). The program started gets the user's environment, not the
// event-loop choice this one made for itself.
bool openWithDesktop(const QString &path);

} // namespace ventrak
