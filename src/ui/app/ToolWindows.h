#pragma once

namespace ventrak {

class MainWindow;
class SettingsDialog;

// The windows of the "Інструменти" menu and the settings dialog: creates and
// registers them (the ones still to be built stand in as PendingWindow) and
// connects their menu items. Returns the settings dialog.
SettingsDialog *createToolWindows(MainWindow &main);

} // namespace ventrak
