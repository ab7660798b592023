#include "ui/app/DemoMode.h"

#include "ui/app/MainWindow.h"
#include "core/serial/SerialPort.h"
#include "sim/SimBench.h"

namespace ventrak {

bool installDemoMode(MainWindow &main)
{
    SharedState *state = &main.sharedState();
    main.setPortFactory([state](int link) -> std::unique_ptr<SerialPort> {
        // The simulated ECU is of the model chosen when the link starts.
        if (link == 0)
            return makeDemoEnginePort(state->ecuType.load());
        return makeDemoGasPort();
    });
    return true;
}

} // namespace ventrak
