#include "app/DemoMode.h"

#include "app/MainForm.h"

namespace ventrak {

bool installDemoMode(TfmMainForm &main)
{
    // The simulator-backed port factory goes here:
    //   main.setPortFactory([](int link) { return makeSimulatedPort(link); });
    (void)main;
    return false;
}

} // namespace ventrak
