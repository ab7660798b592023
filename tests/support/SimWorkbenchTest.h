#pragma once

#include "support/PullablePort.h"
#include "support/WaitFor.h"

#include "core/app/Workbench.h"
#include "core/settings/AppPaths.h"
#include "sim/SimBench.h"
#include "ui/app/MainWindow.h"
#include "ui/app/WindowRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace ventrak::testing {

// The main window over a Workbench whose engine and gas links reach one
// simulated car, for window tests that talk to the simulators. The engine
// port gets `engineFaults` as they stand when the link opens it; the gas
// port can be pulled out (`gasPort`). Every window still shown is closed
// before the ports, then the window goes before the core.
class SimWorkbenchTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::shared_ptr<sim::SimBench> simBench = sim::SimBench::create();
    sim::SimFaults engineFaults;
    std::atomic<PullablePort *> gasPort {nullptr};
    std::unique_ptr<Workbench> workbench;
    std::unique_ptr<MainWindow> main;

    QString dataDir() const { return tmp.filePath(QStringLiteral("data")); }

    void SetUp() override
    {
        QDir().mkpath(dataDir());
        workbench = std::make_unique<Workbench>(
            AppPaths(QCoreApplication::applicationDirPath(), dataDir()),
            [this](Workbench::Link link, int ecuType) -> std::unique_ptr<SerialPort> {
                if (link == Workbench::Link::Engine)
                    return simBench->enginePort(sim::EcuModel(ecuType), engineFaults);
                auto p = std::make_unique<PullablePort>(simBench->gasPort());
                gasPort.store(p.get());
                return p;
            });
        main = std::make_unique<MainWindow>(*workbench);
        main->show();
    }
    void TearDown() override
    {
        if (!main)
            return;
        for (const WindowRegistry::Entry &e : main->windows().entries())
            if (e.window && e.window != main.get() && e.window->isVisible())
                e.window->close();
        workbench->closePorts();
        main.reset();
        workbench.reset();
    }
};

} // namespace ventrak::testing
