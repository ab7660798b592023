#pragma once

#include "core/serial/SerialPort.h"
#include "sim/EcuModel.h"
#include "sim/SimCar.h"
#include "sim/SimFaults.h"

#include <QHash>
#include <QMutex>

#include <memory>

class QThread;

namespace ventrak::sim {

class SimHost;
class SimDevice;
struct SimChannel;

// A simulated car on the bench: one engine state shared by the simulated
// ECU and gas controller, served to in-process serial ports from a thread of
// its own. Ports keep the bench alive; it stops when the last one goes.
class SimBench : public std::enable_shared_from_this<SimBench> {
public:
    struct Options {
        Scenario scenario = Scenario::Drive;
        quint32 seed = 7;
        double ambientC = 15;
        // The adapters' latency timer: bytes reach a port in batches this far
        // apart (0: each within the millisecond it arrives).
        int latencyTimerMs = 0;
    };
    static std::shared_ptr<SimBench> create();
    static std::shared_ptr<SimBench> create(const Options &options);
    ~SimBench();

    // A port whose far end is the K-Line adapter and ECU of the given model.
    std::unique_ptr<SerialPort> enginePort(EcuModel model, const SimFaults &faults = {}, const QString &name = {});
    // A port whose far end is the gas controller.
    std::unique_ptr<SerialPort> gasPort(const SimFaults &faults = {}, const QString &name = {});
    // Any device (tests).
    std::unique_ptr<SerialPort> portTo(std::unique_ptr<SimDevice> device, const SimFaults &faults,
                                       const QString &name);

    // The adapter of the line whose port has this name pulled out (an open
    // port vanishes, opening fails) and put back (it can be opened again;
    // the device behind it kept its state). Any thread; in effect when they
    // return.
    void unplug(const QString &portName);
    void plugIn(const QString &portName);

    std::shared_ptr<SimCar> car() const { return m_car; }
    SimHost *host() const { return m_host; }

private:
    explicit SimBench(const Options &options);

    Options m_options;
    std::shared_ptr<SimCar> m_car;
    QThread *m_thread = nullptr;
    SimHost *m_host = nullptr;
    quint32 m_nextSeed;
    void setPresent(const QString &portName, bool present);
    QMutex m_linesMutex;
    QHash<QString, std::weak_ptr<SimChannel>> m_lines; // by port name
};

// What `ventrak --demo` connects its two links to: one shared simulated car
// (kept while either port lives) with an ECU of the chosen model (ecuType
// numbering: 0 = 7.6, 1 = 10.3, 2 = 11.3, 3 = 11.4) and a gas controller.
// Its adapters hand bytes over every kDemoLatencyTimerMs.
inline constexpr int kDemoLatencyTimerMs = 16;
std::unique_ptr<SerialPort> makeDemoEnginePort(int ecuType = 2);
std::unique_ptr<SerialPort> makeDemoGasPort();

} // namespace ventrak::sim

namespace ventrak {
using sim::makeDemoEnginePort;
using sim::makeDemoGasPort;
} // namespace ventrak
