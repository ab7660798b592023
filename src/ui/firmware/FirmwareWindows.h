#pragma once

namespace ventrak {

class MainWindow;

// The firmware editor and its three dialogs: registers them to be built with
// the editor's model on first use, connects "Редактор прошивок" and gives the
// main window its question about unsaved firmware changes at shutdown.
void createFirmwareWindows(MainWindow &main);

} // namespace ventrak
