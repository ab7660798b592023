#pragma once

#include <QString>

namespace ventrak {

// A system error number of a file operation as a short Ukrainian phrase
// ("на диску немає вільного місця"), for messages that name the file.
QString fileErrorText(int error);

// A file-size limit (ulimit -f) kills a process at its first write past the
// limit unless SIGXFSZ is ignored; ignored, the write fails with EFBIG and is
// reported like a full disk, so a window with unsaved edits stays open.
void ignoreFileSizeSignal();

} // namespace ventrak
