#pragma once

class QWidget;

namespace ventrak {

// Places a dialog or window over the middle of the window it belongs to;
// does nothing for a widget without a parent.
void centreOnOwner(QWidget *widget);

} // namespace ventrak
