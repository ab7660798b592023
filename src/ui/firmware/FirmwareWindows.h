#pragma once

namespace ventrak {

class FirmwareEditorWindow;
class MainWindow;

// The firmware editor and its three dialogs: creates the editor's model and
// windows, registers them, connects "Редактор прошивок" and gives the main
// window its question about unsaved firmware changes at shutdown.
FirmwareEditorWindow *createFirmwareWindows(MainWindow &main);

} // namespace ventrak
