#pragma once

#include "core/common/LinkThread.h"
#include "core/gas/GasLink.h"

#include <QObject>

namespace ventrak::testing {

// A gas link in its thread, driven the way the Workbench drives it. Signals
// connected with `context` arrive on the test's thread.
struct GasLinkDriver {
    template <typename... Args>
    explicit GasLinkDriver(Args &&...args) : thread(QStringLiteral("gas-link"), std::forward<Args>(args)...)
    {
    }

    GasLink *worker() const { return thread.worker(); }
    void start(const GasStartConfig &config, int priority = -1)
    {
        thread.post([config, priority](GasLink &l) { l.start(config, priority); });
    }
    void stop()
    {
        thread.worker()->markStopping();
        thread.post([](GasLink &l) { l.stop(); });
    }
    void queueCommand(const GasCommand &command)
    {
        thread.post([command](GasLink &l) { l.queueCommand(command); });
    }
    bool sessionRunning() const { return thread.worker()->sessionRunning(); }

    LinkThread<GasLink> thread;
    QObject context;
};

} // namespace ventrak::testing
