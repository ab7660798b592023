#pragma once

namespace ventrak {

class MainWindow;

// The windows of the "Інструменти" menu and the settings dialog: creates and
// registers them (the ones still to be built stand in as PendingWindow) and
// connects their menu items.
void createToolWindows(MainWindow &main);

} // namespace ventrak
