/*
 * Runs one simulated car on a thread of its own and connects in-process ports to it. portTo()
 * pairs a device with a line in a channel shared by the port and the SimHost, which lives on that
 * thread and is reached through queued calls. Ports hold the bench by shared_ptr, so a bench has
 * to be made through create().
 */
#include "sim/SimBench.h"
#include "sim/EngineEcuSim.h"
#include "sim/GasControllerSim.h"
#include "sim/InProcessSerialPort.h"
#include "sim/SimHost.h"

#include <QMutex>
#include <QThread>

using namespace Qt::StringLiterals;

namespace ventrak::sim {

std::shared_ptr<SimBench> SimBench::create() { return create(Options {}); }

std::shared_ptr<SimBench> SimBench::create(const Options &options)
{
    // make_shared cannot reach the private constructor. Shared ownership is required because
    // portTo() calls shared_from_this().
    return std::shared_ptr<SimBench>(new SimBench(options));
}

// The first line seed is computed modulo 2^32, and portTo() adds one for each further line, so
// lines on one bench get different seeds.
SimBench::SimBench(const Options &options)
    : m_options(options), m_car(std::make_shared<SimCar>(options.scenario, options.seed, options.ambientC)),
      m_nextSeed(options.seed * 2654435761u + 1)
{
    m_thread = new QThread;
    m_thread->setObjectName(u"ventrak-sim-bench"_s);
    // Created without a parent, since Qt does not move an object that has one to another thread.
    m_host = new SimHost(Micros(options.latencyTimerMs) * 1000);
    m_host->moveToThread(m_thread);
    // Lets the host be destroyed on its own thread as that thread ends.
    QObject::connect(m_thread, &QThread::finished, m_host, &QObject::deleteLater);
    m_thread->start();
}

SimBench::~SimBench()
{
    m_thread->quit();
    // Destroying a QThread that still runs is fatal, so its end is awaited first.
    m_thread->wait();
    delete m_thread;
}

std::unique_ptr<SerialPort> SimBench::portTo(std::unique_ptr<SimDevice> device, const SimFaults &faults,
                                             const QString &name)
{
    auto channel = std::make_shared<SimChannel>();
    channel->line = std::make_unique<SimLine>(*device, faults, m_nextSeed++);
    channel->device = std::move(device);
    auto port = std::make_unique<InProcessSerialPort>(shared_from_this(), channel, name);
    {
        QMutexLocker lock(&m_linesMutex);
        // A later port with the same name takes this entry over, and unplug() and plugIn() then
        // reach that one. The pointer is weak, so the table does not keep a channel alive.
        m_lines.insert(name, channel);
    }
    SimHost *host = m_host;
    // The lambda's copy of channel keeps it alive until the host's thread gets to it.
    QMetaObject::invokeMethod(host, [host, channel] { host->add(channel); }, Qt::QueuedConnection);
    return port;
}

void SimBench::unplug(const QString &portName) { setPresent(portName, false); }

void SimBench::plugIn(const QString &portName) { setPresent(portName, true); }

void SimBench::setPresent(const QString &portName, bool present)
{
    std::shared_ptr<SimChannel> channel;
    {
        QMutexLocker lock(&m_linesMutex);
        channel = m_lines.value(portName).lock();
    }
    // Unknown name, or its channel is already gone: nothing to do. The mutex was released above,
    // so it is not held during the blocking call.
    if (!channel)
        return;
    SimHost *host = m_host;
    // Done when this returns: a "Старт" right after plugIn() finds the port.
    const auto how = QThread::currentThread() == m_thread ? Qt::DirectConnection : Qt::BlockingQueuedConnection;
    // A blocking queued call made from the bench's own thread would wait for itself, hence the
    // direct call there.
    QMetaObject::invokeMethod(host, [host, channel, present] { host->setPresent(channel, present); }, how);
}

std::unique_ptr<SerialPort> SimBench::enginePort(EcuModel model, const SimFaults &faults, const QString &name)
{
    auto ecu = std::make_unique<EngineEcuSim>(m_car, model);
    ecu->setRefusedService(faults.negativeService);
    return portTo(std::move(ecu), faults, name.isEmpty() ? u"SIM-ECU"_s : name);
}

std::unique_ptr<SerialPort> SimBench::gasPort(const SimFaults &faults, const QString &name)
{
    auto gas = std::make_unique<GasControllerSim>(m_car);
    gas->setRefusedService(faults.negativeService);
    return portTo(std::move(gas), faults, name.isEmpty() ? u"SIM-GBO"_s : name);
}

namespace {

// The demo's car: shared by both links while either port lives.
std::shared_ptr<SimBench> demoBench()
{
    static QMutex mutex;
    static std::weak_ptr<SimBench> bench;
    // Held over both the check and the creation, so two threads cannot each build a bench.
    QMutexLocker lock(&mutex);
    auto b = bench.lock();
    if (!b) {
        // Adapters as they come, at their factory latency timer: bytes handed over
        // in batches, not one wake-up of both ends per byte.
        SimBench::Options options;
        options.latencyTimerMs = kDemoLatencyTimerMs;
        b = SimBench::create(options);
        bench = b;
    }
    return b;
}

} // namespace

std::unique_ptr<SerialPort> makeDemoEnginePort(int ecuType)
{
    // A number outside 0..3, such as 7, falls back to M113.
    const EcuModel model = ecuType >= 0 && ecuType <= 3 ? EcuModel(ecuType) : EcuModel::M113;
    // The temporary shared_ptr lasts to the end of the statement, when the port already holds its
    // own.
    return demoBench()->enginePort(model);
}

std::unique_ptr<SerialPort> makeDemoGasPort() { return demoBench()->gasPort(); }

} // namespace ventrak::sim
