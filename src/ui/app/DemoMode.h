#pragma once

namespace ventrak {

class TfmMainForm;

// `ventrak --demo`: both links talk to in-process simulators instead of
// serial ports, through the main window's port factory. Returns false while
// no simulator backend is wired in.
bool installDemoMode(TfmMainForm &main);

} // namespace ventrak
