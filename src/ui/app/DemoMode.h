#pragma once

namespace ventrak {

class MainWindow;

// `ventrak --demo`: both links talk to in-process simulators instead of
// serial ports, through the main window's port factory (link 0 engine,
// 1 gas). Returns false when no simulator backend is available.
bool installDemoMode(MainWindow &main);

} // namespace ventrak
