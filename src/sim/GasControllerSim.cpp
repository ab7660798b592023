/*
 * Plays the controller's side of the gas line: received bytes are cut into frames, a valid request
 * is dispatched by its service byte, and the reply is returned with its start time and rate.
 * Settings and maps live in one memory block that requests can read and write. updateMixture()
 * condenses the maps and the tester's coefficients into a single factor and stores it in the car's
 * overrides, which is how a memory write reaches the simulated engine. Diagnostic answers read
 * that factor back, so it is recomputed before they are built.
 */
#include "sim/GasControllerSim.h"
#include "sim/GasAnswerLayout.h"

#include "core/protocol/GasLineFrame.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak::sim {

namespace {

constexpr qint32 kSpeeds[] = {9600, 19200, 38400, 57600, 115200};

// Memory words are stored low byte first, the reverse of the words in diagnostic answers. Two
// bytes from addr on must exist.
void putI16(QByteArray &m, int addr, int v)
{
    const quint16 w = quint16(qint16(v));
    m[addr] = char(w & 0xFF);
    m[addr + 1] = char(w >> 8);
}

// The cast through qint16 restores the sign: FF FF reads as -1, 00 04 as 1024.
int getI16(const QByteArray &m, int addr) { return qint16(quint16(quint8(m.at(addr)) | quint8(m.at(addr + 1)) << 8)); }

// A map value at fractional point u, held at the first and last point.
double interpolate(const QByteArray &m, int addr, int points, double u, bool words, double scale)
{
    u = std::clamp(u, 0.0, double(points - 1));
    // Stopping at points - 2 keeps at(i + 1) inside the map. At the last point the fraction
    // becomes 1, which yields that point exactly; u = 2.5 lies halfway between points 2 and 3. The
    // map needs at least two points.
    const int i = std::min(points - 2, int(u));
    auto at = [&](int k) { return (words ? getI16(m, addr + 2 * k) : quint8(m.at(addr + k))) / scale; };
    return at(i) + (at(i + 1) - at(i)) * (u - i);
}

} // namespace

// The first byte counts the service byte as well as the data, so four data bytes give 0x85. The
// checksum is added last because it covers the header too.
QByteArray gasAnswer(quint8 sid, const QByteArray &data)
{
    QByteArray f = bytesOf({0x80 + 1 + int(data.size()), 0xF1, 0x10, sid});
    f.append(data);
    return gasline::withChecksum(f);
}

QByteArray GasControllerSim::defaultMemory()
{
    QByteArray m(kMemorySize, '\0');
    // Parameter page.
    const int page[26] = {15, 20, 120, 15, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 100, 70, 0, 5, 200, 15, 20, 30, 155, 75, 3};
    for (int i = 0; i < 26; ++i)
        m[i] = char(page[i]);
    // Fills bytes 5 to 12, which the page above left at zero, so this has to follow the page copy.
    for (int k = 0; k < 4; ++k)
        putI16(m, 5 + 2 * k, 1024); // injector corrections 1.000
    m[0x1A] = char(0x04);           // a pressure-sensor fault remembered from an earlier run
    m[0x1B] = char(0x27);           // reducer and gas temperature sensors, differential pressure, averaging
    m[0x1C] = char(0x0D);           // absolute-pressure sensor, errors to EEPROM, tachometer
    // The axis starts at the ADC value in byte 23 (155) and advances 8 per point. Point 2 is
    // therefore ADC 171, which is 1 atm, and holds exactly 1024.
    for (int i = 0; i < 32; ++i) // correction by gas pressure: 1.0 at the working pressure
        putI16(m, 0x32 + 2 * i, int(1024 * std::clamp(1.0 + 0.012 * (2 - i), 0.6, 1.2)));
    // Point i stands for 10 * i - 40 °C: 20 °C is point 6, with a factor of 0.988.
    for (int i = 0; i < 16; ++i) // by gas temperature: warmer gas is thinner
        putI16(m, 0x72 + 2 * i, int(1024 * (0.94 + 0.008 * i)));
    for (int i = 0; i < 32; ++i) { // NTC sensors: ADC point → °C, stored +40
        // The +40 makes the range from -40 to 215 fit an unsigned byte; the last point here is -40
        // °C, stored as 0.
        m[0x92 + i] = char(std::clamp(int(std::lround(120 - i * 5.16)), -40, 215) + 40);
        m[0xF2 + i] = char(std::clamp(int(std::lround(125 - i * 5.3)), -40, 215) + 40);
    }
    for (int i = 0; i < 16; ++i) {
        // Stored in tenths of a second: 30 at the first point, falling to the floor of 5 from
        // point 13 on.
        m[0xB2 + i] = char(std::lround(std::max(0.5, 3.0 - 0.2 * i) * 10)); // pause by reducer temperature, s
        m[0xC2 + i] = char(200 - 7 * i);                                    // PWM fill by supply voltage
        putI16(m, 0xD2 + 2 * i, 40 - 2 * i);                                // switch-over temperature by start temperature
        putI16(m, 0x112 + 2 * i, int(1024 * (1.04 - 0.005 * i)));           // by absolute pressure (MPX5700A)
    }
    for (int i = 0; i < 28; ++i) {
        putI16(m, 0x132 + 2 * i, int(1024 * (1.04 - 0.003 * i))); // by absolute pressure (Siemens)
        // A parabola with its minimum of 1.0 at point 10; point 0 has d = -1 and so a factor of
        // 1.03.
        const double d = (i - 10) / 10.0;
        putI16(m, 0x16A + 2 * i, int(1024 * (1.0 + 0.03 * d * d))); // by engine speed
    }
    return m;
}

GasControllerSim::GasControllerSim(std::shared_ptr<SimCar> car) : GasControllerSim(std::move(car), Options {}) {}

GasControllerSim::GasControllerSim(std::shared_ptr<SimCar> car, const Options &options)
    : m_car(std::move(car)), m_options(options), m_memory(defaultMemory())
{
}

QString GasControllerSim::name() const { return u"gas"_s; }

void GasControllerSim::hearNoise(Micros t)
{
    // A request cut short by the noise can't be completed, and its remains would spoil the framing
    // of the next one.
    m_rx.clear();
    m_lastByteAt = t;
    // The tester is back at the negotiation rate (a new Start): listen there.
    m_baud = 9600;
}

// One call may complete several requests or none. An unfinished frame stays in m_rx for the next
// call, and replies are queued one after another.
QList<SimTransmission> GasControllerSim::hear(const QByteArray &bytes, Micros t)
{
    // A pause of more than 100 ms abandons a half-received request. The comparison has to come
    // before m_lastByteAt is updated.
    if (t - m_lastByteAt > 100 * kMicrosPerMs)
        m_rx.clear();
    // updateMixture() samples the car at this time, so it must be set before a request is handled.
    m_lastByteAt = t;
    m_rx.append(bytes);
    QList<SimTransmission> out;
    Micros at = t + Micros(m_options.answerDelayMs) * kMicrosPerMs;
    while (!m_rx.isEmpty()) {
        // Requests are framed by the one gas-line scan: a byte that starts no
        // frame is dropped, a frame with a wrong checksum is dropped whole.
        const FrameScan scan = gasline::scanFrame(m_rx);
        if (scan.kind == FrameScan::NeedMore)
            break;
        if (scan.kind == FrameScan::Invalid) {
            // Removing at least one byte keeps the loop moving even if the scan reports length 0.
            m_rx.remove(0, std::max(1, scan.length));
            continue;
        }
        const int total = scan.length;
        const QByteArray request = m_rx.left(total);
        m_rx.remove(0, total);
        // Taken before answer(), because a speed request changes m_baud inside it while its reply
        // still belongs to the old rate.
        const qint32 rate = m_baud;
        const QByteArray reply = answer(request, t);
        if (!reply.isEmpty()) {
            out.append({reply, at, rate, true});
            // The next reply starts once the last byte of this one has ended, so replies never
            // overlap on the line.
            at += byteEndUs(reply.size() - 1, rate);
        }
    }
    return out;
}

QByteArray GasControllerSim::answer(const QByteArray &request, Micros t)
{
    // Four header bytes and the checksum are the minimum, a request without data. Anything shorter
    // or with a wrong checksum gets silence, not a negative answer.
    if (request.size() < 5
        || gasline::checksum(QByteArrayView(request).first(request.size() - 1)) != quint8(request.back()))
        return {};
    const quint8 sid = quint8(request.at(3));
    const QByteArray data = request.mid(4, request.size() - 5);
    // Refusing before dispatch leaves memory, outputs and rate untouched. The initial -1 matches
    // no service byte.
    if (sid == m_refusedService)
        return gasAnswer(0x7F, bytesOf({sid, 0x22}));
    return handle(sid, data, t);
}

QByteArray GasControllerSim::handle(quint8 sid, const QByteArray &data, Micros t)
{
    // -1 stands for a missing first byte, so requests without data fail the range checks below
    // rather than reading past the end.
    const int sub = data.isEmpty() ? -1 : quint8(data.at(0));
    switch (sid) {
    case 0x11: {
        // The accepted values index kSpeeds: 4 selects 115200 and is confirmed as F4.
        if (sub < 0 || sub > 4)
            return gasAnswer(0x7F, bytesOf({sid, 0x31}));
        const QByteArray reply = gasAnswer(0x11, bytesOf({0xF0 + sub}));
        m_baud = kSpeeds[sub]; // after this answer, which still goes out at the old rate
        return reply;
    }
    case 0x01: {
        QByteArray d(1, m_memory.at(23)); // origin of the pressure map's axis
        d.append("GBO-4");
        d.append(bytesOf({2, 7}));
        return gasAnswer(0x01, d);
    }
    case 0x21: {
        if (sub != 0x01 && sub != 0x02)
            return gasAnswer(0x7F, bytesOf({sid, 0x12}));
        // Must precede the copy of the overrides below: the reported total correction is the
        // gasMixture stored by this call.
        updateMixture();
        const EngineState s = m_car->stateAt(t);
        const EngineOverrides o = m_car->overrides();
        GasView g;
        g.config1B = quint8(m_memory.at(0x1B));
        g.config1C = quint8(m_memory.at(0x1C));
        g.storedErrors = quint8(m_memory.at(0x1A));
        g.external = m_external;
        g.valveOpen = o.gasValve.value_or(s.onGas);
        for (int i = 0; i < 4; ++i) {
            // In states 0 and 3 the coefficient has no effect on the mixture, so the neutral 1024
            // is reported.
            g.coefficient[i] = m_coefficients[i].state == 1 || m_coefficients[i].state == 2 ? m_coefficients[i].value : 1024;
            g.injectorFactor[i] = getI16(m_memory, 5 + 2 * i) / 1024.0;
            g.injectorMode[i] = o.gasInjectorMode[i].value_or(1);
        }
        g.totalCorrection = int(std::lround(o.gasMixture * 1024));
        // A replay with no data for this layout falls through to the simulated car.
        if (m_replay)
            if (const auto recorded = m_replay->gasData(sub == 0x01))
                return gasAnswer(0x21, QByteArray(1, char(sub)) + *recorded);
        return gasAnswer(0x21, QByteArray(1, char(sub)) + gasDiagnosticsData(s, g, sub == 0x01));
    }
    case 0x31:
        return memoryService(data);
    case 0x41:
        return outputService(data, t);
    case 0x61:
    case 0x71:
    case 0x81:
    case 0x91:
        return coefficientService(sid, data);
    default:
        return gasAnswer(0x7F, bytesOf({sid, 0x11}));
    }
}

// Sub-function 0 reads and 1 writes; both answer with what memory holds afterwards, so a write is
// confirmed by its read-back. The address comes high byte first, unlike the words stored in
// memory.
QByteArray GasControllerSim::memoryService(const QByteArray &data)
{
    constexpr quint8 sid = 0x31;
    if (data.size() < 4)
        return gasAnswer(0x7F, bytesOf({sid, 0x12}));
    const int sub = quint8(data.at(0));
    const int addr = quint8(data.at(1)) << 8 | quint8(data.at(2));
    // Writes into the parameter page and configuration mark the count with bit 7.
    const int count = quint8(data.at(3)) & 0x7F;
    // The range may end exactly at the end of memory: address 0x1F0 with count 0x10 passes, count
    // 0x11 is refused.
    if (count == 0 || addr + count > kMemorySize || (sub != 0 && sub != 1))
        return gasAnswer(0x7F, bytesOf({sid, 0x31}));
    if (sub == 1) {
        const QByteArray bytes = data.mid(4);
        // Replacing count bytes with a different number would resize the memory and shift the maps
        // behind it.
        if (bytes.size() != count)
            return gasAnswer(0x7F, bytesOf({sid, 0x12}));
        m_memory.replace(addr, count, bytes);
        m_memory[0x1C] = char(quint8(m_memory.at(0x1C)) & 0x7F); // bit 7 does not exist
        updateMixture();
    }
    return gasAnswer(sid, QByteArray(1, char(sub)) + m_memory.mid(addr, count));
}

// Sub-function 1 takes over one output: channels 1 to 4 are injectors, 5 is the gas valve. An
// out-of-range state changes no output, so the answer just reports the current one, though
// external control is still flagged.
QByteArray GasControllerSim::outputService(const QByteArray &data, Micros t)
{
    constexpr quint8 sid = 0x41;
    if (data.size() < 3)
        return gasAnswer(0x7F, bytesOf({sid, 0x12}));
    const int sub = quint8(data.at(0));
    const int channel = quint8(data.at(1));
    const int state = quint8(data.at(2));
    if (sub == 0x00) { // the tester hands every output back
        m_external = false;
        // Empty overrides return the outputs to the simulated car's own control.
        m_car->changeOverrides([](EngineOverrides &o) {
            o.gasInjectorMode.fill(std::nullopt);
            o.gasValve.reset();
        });
        return gasAnswer(sid, bytesOf({0, 0, 0, 0}));
    }
    if (sub != 0x01 || channel < 1 || channel > 5)
        return gasAnswer(0x7F, bytesOf({sid, 0x31}));
    m_external = true;
    const EngineState s = m_car->stateAt(t);
    if (channel == 5) {
        if (state == 0 || state == 1)
            m_car->changeOverrides([&](EngineOverrides &o) { o.gasValve = state == 1; });
        const bool open = m_car->overrides().gasValve.value_or(s.onGas);
        return gasAnswer(sid, bytesOf({5, open ? 1 : 0, 0, 0}));
    }
    const int k = channel - 1;
    if (state <= 2)
        m_car->changeOverrides([&](EngineOverrides &o) { o.gasInjectorMode[k] = state; });
    // Read back after the change, so the answer shows the mode in force; without an override it
    // follows whether the car runs on gas.
    const int mode = m_car->overrides().gasInjectorMode[k].value_or(s.onGas ? 1 : 0);
    QByteArray d = bytesOf({channel, mode});
    d.append(m_memory.mid(5 + 2 * k, 2)); // the injector's correction, as stored
    return gasAnswer(sid, d);
}

QByteArray GasControllerSim::coefficientService(quint8 sid, const QByteArray &data)
{
    if (data.size() < 3)
        return gasAnswer(0x7F, bytesOf({sid, 0x12}));
    // Services 0x61, 0x71, 0x81 and 0x91 map to indexes 0 to 3; handle() lets no other service in
    // here.
    Coefficient &c = m_coefficients[(sid >> 4) - 6];
    switch (quint8(data.at(0))) {
    case 0x01:
        // Keeps the last value and puts it in force.
        c.state = 1;
        break;
    case 0x02:
        c.state = 2;
        // Low byte first: 00 04 is 1024. Negative values become 0.
        c.value = std::max(0, int(qint16(quint16(quint8(data.at(1)) | quint8(data.at(2)) << 8))));
        break;
    case 0x03:
        // Takes the coefficient out of the product and forgets its value, so a later state 1
        // starts from 1024.
        c.state = 3;
        c.value = 1024;
        break;
    default:
        return gasAnswer(0x7F, bytesOf({sid, 0x12}));
    }
    updateMixture();
    QByteArray d = bytesOf({c.state});
    // Two bytes are appended after the state byte first, because putI16 overwrites and doesn't
    // grow the array.
    putI16(d.append(2, '\0'), 1, c.value);
    return gasAnswer(sid, d);
}

void GasControllerSim::updateMixture()
{
    // The controller's own correction at the operating point, and what the
    // tester imposes on top: the engine's lambda control sees the product.
    const EngineState s = m_car->stateAt(m_lastByteAt);
    const bool siemens = quint8(m_memory.at(0x1C)) & 0x02;
    const int pressureAdc = gasPressureAdc(s.gasPressureAtm);
    const int absAdc = absolutePressureAdc(s.mapMmHg, siemens);
    // Dividing the temperature and absolute-pressure factors by their default curves leaves about
    // 1.0 for unchanged maps, so just the edits count there. The gas-pressure map has no divisor
    // and acts in full: at 1 atm the index is (171 - 155) / 8 = 2, where the default is 1.0.
    double total = interpolate(m_memory, 0x32, 32, (pressureAdc - quint8(m_memory.at(23))) / 8.0, true, 1024)
        * interpolate(m_memory, 0x72, 16, (s.gasC + 40) / 10.0, true, 1024)
        / (0.94 + 0.008 * ((s.gasC + 40) / 10.0)) // the defaults are what the engine needs
        * (siemens ? interpolate(m_memory, 0x132, 28, absAdc / 32.0, true, 1024) / (1.04 - 0.003 * absAdc / 32.0)
                   : interpolate(m_memory, 0x112, 16, (absAdc - 65) / 8.0, true, 1024)
                 / (1.04 - 0.005 * std::clamp((absAdc - 65) / 8.0, 0.0, 15.0)));
    for (const Coefficient &c : m_coefficients)
        if (c.state == 1 || c.state == 2)
            total *= c.value / 1024.0;
    // Applied after the coefficients, so even a coefficient of 0 leaves a factor of 0.5.
    total = std::clamp(total, 0.5, 1.5);
    m_car->changeOverrides([&](EngineOverrides &o) { o.gasMixture = total; });
}

} // namespace ventrak::sim
