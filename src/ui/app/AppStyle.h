#pragma once

class QStyle;

namespace ventrak {

// The desktop's style, as Qt chooses it (the -style option and
// QT_STYLE_OVERRIDE included), with one difference nobody sees: the menu
// bar's overflow button gets its icon when the button is first drawn, not
// when the bar is made. Reading that one image loads every image-format
// plugin of the system, a millisecond of the main window's start, for a
// button that shows only in a window too narrow for the menus.
QStyle *newAppStyle();

// Makes it the application's style; before the first window is built.
void installAppStyle();

} // namespace ventrak
