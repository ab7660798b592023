/*
 * Plays an engine ECU on a K-Line: it collects received bytes, cuts them into requests and
 * schedules framed replies with a start time and a line rate. hear passes each complete message to
 * answer, which checks checksum, address and session before handle picks the service; control
 * serves forced outputs and adjusted values. Session, line rate and calibration flag are reset
 * together in endSession, while forced outputs live in the shared SimCar. A tester has to send
 * StartCommunication first, and a command changes the car before the reply reads its state back.
 */
#include "sim/EngineEcuSim.h"

#include "core/protocol/KLineFrame.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak::sim {

namespace {

constexpr quint8 kTester = 0xF1;
constexpr quint8 kEcu = 0x10;
// Negative response codes.
constexpr quint8 kServiceNotSupported = 0x11;
constexpr quint8 kSubFunctionNotSupported = 0x12;
constexpr quint8 kConditionsNotCorrect = 0x22;
constexpr quint8 kRequestOutOfRange = 0x31;

// Target address comes before source address, so replies name the tester first.
QByteArray header(quint8 format) { return bytesOf({format, kTester, kEcu}); }

// Reads the byte order putWord writes, always as signed: FF 9C gives -100. Both bytes must exist.
int word(const QByteArray &d, int i) { return qint16(quint16(quint8(d.at(i)) << 8 | quint8(d.at(i + 1)))); }

} // namespace

// The length, service id included, sits in the low six bits of the format byte, so data may hold
// at most 62 bytes; one more would spill into the mode bits.
QByteArray klineShortAnswer(quint8 sid, const QByteArray &data)
{
    QByteArray f = header(quint8(0x80 + 1 + data.size()));
    f.append(char(sid));
    f.append(data);
    return kline::withChecksum(f);
}

// A zero length in the format byte announces a separate length byte. The extended data needs this:
// service id, record id and 116 bytes make 118, too many for six bits.
QByteArray klineLongAnswer(quint8 sid, const QByteArray &data)
{
    QByteArray f = header(0x80);
    f.append(char(1 + data.size()));
    f.append(char(sid));
    f.append(data);
    return kline::withChecksum(f);
}

// Carries the refused service and the reason as data: refusing 0x21 with 0x31 gives 83 F1 10 7F 21
// 31 and the checksum.
QByteArray klineNegativeAnswer(quint8 sid, quint8 reason)
{
    return klineShortAnswer(0x7F, bytesOf({sid, reason}));
}

EngineEcuSim::EngineEcuSim(std::shared_ptr<SimCar> car, EcuModel model) : EngineEcuSim(std::move(car), model, Options {})
{
}

EngineEcuSim::EngineEcuSim(std::shared_ptr<SimCar> car, EcuModel model, const Options &options)
    : m_car(std::move(car)), m_model(model), m_options(options)
{
    // What a car on the bench typically brings along: an old lambda fault and an idle-valve one.
    m_codes = {{0x01, 0x30, 0xE0}, {0x05, 0x05, 0xE0}};
}

QString EngineEcuSim::name() const { return u"engine"_s; }

// Stored codes, adjusted fuel quantities and outputs forced in the car outlive the session.
void EngineEcuSim::endSession()
{
    m_session = false;
    m_baud = 10400;
    m_calibrationStarted = false;
}

void EngineEcuSim::hearNoise(Micros t)
{
    // Bytes at another rate come as framing errors: the session is over and
    // the ECU listens for a new StartCommunication at 10400.
    m_rx.clear();
    m_lastByteAt = t;
    // At 10400 the session survives noise and just the partly received request is lost.
    if (m_baud != 10400)
        endSession();
}

QList<SimTransmission> EngineEcuSim::hear(const QByteArray &bytes, Micros t)
{
    if (t - m_lastByteAt > 100 * kMicrosPerMs)
        m_rx.clear(); // a pause ends any half-heard request
    m_lastByteAt = t;
    m_rx.append(bytes);
    QList<SimTransmission> out;
    // The delay counts from the time of this chunk, not from the end of each request in it.
    Micros at = t + Micros(m_options.answerDelayMs) * kMicrosPerMs;
    while (!m_rx.isEmpty()) {
        // Requests are framed by the one K-Line scan: a byte that starts no
        // message is dropped, a message with a wrong checksum is dropped whole.
        const FrameScan scan = kline::scanFrame(m_rx);
        // The partial request stays in m_rx for the next call, unless a pause clears it first.
        if (scan.kind == FrameScan::NeedMore)
            break;
        if (scan.kind == FrameScan::Invalid) {
            // Removing at least one byte guarantees progress; a scan length of 0 would otherwise
            // loop forever on the same data.
            m_rx.remove(0, std::max(1, scan.length));
            continue;
        }
        const int total = scan.length;
        const QByteArray request = m_rx.left(total);
        m_rx.remove(0, total);
        // Taken before answer runs, because a rate change or the end of the session alters m_baud
        // while the reply must still leave at the rate of the request.
        const qint32 rate = m_baud;
        const QByteArray reply = answer(request, t);
        if (!reply.isEmpty()) {
            out.append({reply, at, rate, true});
            // When one chunk holds two requests, the second reply is scheduled behind the first
            // instead of on top of it.
            at += byteEndUs(reply.size() - 1, rate);
        }
    }
    return out;
}

QByteArray EngineEcuSim::answer(const QByteArray &request, Micros t)
{
    // Five bytes are the minimum: a three-byte header, the service id and the checksum.
    if (request.size() < 5
        || kline::checksum(QByteArrayView(request).first(request.size() - 1)) != quint8(request.back()))
        return {}; // a corrupted request is not answered
    // A request for another address gets silence, not a refusal, since several units can share the
    // line.
    if (quint8(request.at(1)) != kEcu)
        return {};
    // The header has a fourth byte when the six length bits are zero. For 82 10 F1 21 01 and a
    // checksum, head is 3, the service is 0x21 and 6 - 3 - 2 leaves one data byte.
    const int head = (quint8(request.at(0)) & 0x3F) == 0 ? 4 : 3;
    const quint8 sid = quint8(request.at(head));
    const QByteArray data = request.mid(head + 1, request.size() - head - 2);

    // Expiry is noticed when the next request arrives, and that request then meets the closed
    // session below. A timeout of 0 turns the check off.
    if (m_session && m_options.sessionTimeoutMs > 0
        && t - m_lastRequestAt > Micros(m_options.sessionTimeoutMs) * kMicrosPerMs)
        endSession();
    if (!m_session && sid != 0x81)
        return {}; // outside a session the ECU only listens for StartCommunication
    // Updated before the service is looked at, so a refused request also keeps the session alive.
    m_lastRequestAt = t;
    if (sid == m_refusedService)
        return klineNegativeAnswer(sid, kConditionsNotCorrect);
    QByteArray reply = handle(sid, data, t);
    return reply;
}

EcuView EngineEcuSim::view() const
{
    EcuView v;
    // Counts the stored codes alone. Injectors forced off are added only in the code list of
    // service 0x18; the answers show them through the overrides.
    v.storedCodes = int(m_codes.size());
    v.exchange = m_session;
    v.overrides = m_car->overrides();
    return v;
}

QByteArray EngineEcuSim::handle(quint8 sid, const QByteArray &data, Micros t)
{
    switch (sid) {
    case 0x81: // StartCommunication: key bytes of a KWP2000 ECU with header variants
        // Also accepted inside an open session, which puts the rate back to 10400.
        m_session = true;
        m_baud = 10400;
        return klineShortAnswer(0xC1, QByteArray("\xEF\x8F", 2));
    case 0x82: {
        const QByteArray reply = klineShortAnswer(0xC2, {});
        // hear has already noted the rate, so this answer still goes out at the rate of the
        // session being closed.
        endSession();
        return reply;
    }
    case 0x10: { // diagnostic session with a new line rate
        if (data.size() < 1 || quint8(data.at(0)) != 0x81)
            return klineNegativeAnswer(sid, kSubFunctionNotSupported);
        // The rate byte is optional, and without it the rate stays. An unknown one is refused
        // before m_baud is touched.
        qint32 next = m_baud;
        if (data.size() >= 2) {
            switch (quint8(data.at(1))) {
            case 0x26:
                next = 38400;
                break;
            case 0x39:
                next = 57600;
                break;
            case 0x0A: // back to the wake-up rate
                next = 10400;
                break;
            default:
                return klineNegativeAnswer(sid, kRequestOutOfRange);
            }
        }
        const QByteArray reply = klineShortAnswer(0x50, QByteArray(1, char(0x81)));
        // The answer still goes out at the old rate; the new one applies after it.
        m_baud = next;
        return reply;
    }
    case 0x1A: {
        // Missing data becomes -1, which matches no id and so ends in the out-of-range refusal.
        const int id = data.isEmpty() ? -1 : quint8(data.at(0));
        const QByteArray text = identificationText(id, m_model);
        if (text.isEmpty())
            return klineNegativeAnswer(sid, kRequestOutOfRange);
        return klineShortAnswer(0x5A, QByteArray(1, char(id)) + text);
    }
    case 0x21: {
        const int lid = data.isEmpty() ? -1 : quint8(data.at(0));
        const EngineState s = m_car->stateAt(t);
        const EcuView v = view();
        const QByteArray id(1, char(lid));
        switch (lid) {
        case 0xE1:
            // A recording takes precedence; the simulated data serve when it has nothing to offer.
            if (m_replay)
                if (const auto recorded = m_replay->engineData(true, 0))
                    return klineLongAnswer(0x61, id + *recorded);
            return klineLongAnswer(0x61, id + extendedDiagnosticsData(s, v, m_model));
        case 0x01: {
            // Built even when a recording is loaded, because its first byte, a configuration byte,
            // is passed to the replay.
            const QByteArray live = normalDiagnosticsData(s, v, m_model);
            if (m_replay)
                if (const auto recorded = m_replay->engineData(false, live.isEmpty() ? char(0) : live.at(0)))
                    return klineShortAnswer(0x61, id + *recorded);
            return klineShortAnswer(0x61, id + live);
        }
        case 0xE2:
            return klineShortAnswer(0x61, id + adcData(s, m_model));
        case 0xF3:
            return klineShortAnswer(0x61, id + serviceRecordsData(s, m_model));
        case 0xE4:
            return klineShortAnswer(0x61, id + currentErrorsData(s, v, m_model));
        default:
            return klineNegativeAnswer(sid, kRequestOutOfRange);
        }
    }
    case 0x18: { // stored codes, the ones the tester forces now added as active
        // Works on a copy, so a code from a switched-off injector disappears once it is released,
        // and clearing the memory does not remove it. The third injector gives 02 03 E1.
        QList<TroubleCode> codes = m_codes;
        const EngineOverrides o = m_car->overrides();
        for (int i = 0; i < 4; ++i)
            if (o.injector[i].has_value() && !*o.injector[i])
                codes.append({0x02, quint8(0x01 + i), 0xE1});
        // Twenty codes make 61 data bytes, which still fits the short header's limit of 62; a
        // twenty-first would need 64. The count byte is capped in step with the loop.
        QByteArray d(1, char(std::min<qsizetype>(codes.size(), 20)));
        for (qsizetype i = 0; i < codes.size() && i < 20; ++i)
            d.append(bytesOf({codes[i].high, codes[i].low, codes[i].status}));
        return klineShortAnswer(0x58, d);
    }
    case 0x14:
        m_codes.clear();
        // The explicit length keeps the trailing zero byte, which would otherwise end the string.
        return klineShortAnswer(0x54, QByteArray("\xFF\x00", 2));
    case 0x30:
        return control(data, t);
    case 0x31: {
        const int routine = data.isEmpty() ? -1 : quint8(data.at(0));
        switch (routine) {
        case 0x10:
            m_calibrationStarted = true;
            break;
        // Finishing is accepted only after a start in the same session and uses that start up, so
        // a second finish is refused.
        case 0x11:
            if (!m_calibrationStarted)
                return klineNegativeAnswer(sid, kConditionsNotCorrect);
            m_calibrationStarted = false;
            break;
        case 0x30:
            m_car->clearAdaptation();
            break;
        default:
            return klineNegativeAnswer(sid, kSubFunctionNotSupported);
        }
        return klineShortAnswer(0x71, QByteArray(1, char(routine)));
    }
    default:
        return klineNegativeAnswer(sid, kServiceNotSupported);
    }
}

QByteArray EngineEcuSim::control(const QByteArray &data, Micros t)
{
    constexpr quint8 sid = 0x30;
    if (data.size() < 2)
        return klineNegativeAnswer(sid, kSubFunctionNotSupported);
    const quint8 lid = quint8(data.at(0));
    const quint8 option = quint8(data.at(1));
    // A request too short to carry a value counts as 0, which the clamps below then apply to: 0x42
    // set without a value gives 600 rpm.
    const int value = data.size() >= 4 ? word(data, 2) : 0;
    const int state = data.size() >= 3 ? quint8(data.at(2)) & 1 : 0;
    // Both forms give five data bytes: id, option, two value bytes and status. The on/off form
    // puts the state in the first value byte, the other a word, so 850 is sent as 03 52.
    auto reply = [&](int v, bool onOff) {
        QByteArray d = bytesOf({lid, option});
        if (onOff)
            d.append(bytesOf({v ? 1 : 0, 0}));
        else {
            d.append(2, '\0');
            putWord(d, 2, v);
        }
        d.append('\0'); // status
        return klineShortAnswer(0x70, d);
    };

    // Outputs that are switched on or off.
    auto onOffSlot = [&](EngineOverrides &o) -> std::optional<bool> * {
        switch (lid) {
        case 0x09:
            return &o.fuelPump;
        case 0x0C:
            return &o.lamp;
        case 0x0B:
            return &o.acRelay;
        case 0x0E:
            return &o.throttleHeater;
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x04:
            return &o.injector[lid - 1];
        case 0x05:
        case 0x06:
            return &o.coil[lid - 5];
        default:
            return nullptr;
        }
    };
    EngineOverrides probe;
    // The probe only classifies the id; its contents are thrown away.
    if (onOffSlot(probe)) {
        if (option == 0x06)
            m_car->changeOverrides([&](EngineOverrides &o) { *onOffSlot(o) = state != 0; });
        else if (option == 0x00)
            m_car->changeOverrides([&](EngineOverrides &o) { onOffSlot(o)->reset(); });
        else if (option != 0x01)
            return klineNegativeAnswer(sid, kSubFunctionNotSupported);
        // Read after the change, so the reply tells what the car's state shows and not merely the
        // bit that was asked for.
        const EngineState s = m_car->stateAt(t);
        bool on = false;
        switch (lid) {
        case 0x09:
            on = s.fuelPumpOn;
            break;
        case 0x0C:
            on = s.lampOn;
            break;
        case 0x0B:
            on = s.acRelayOn;
            break;
        case 0x0E:
            on = s.throttleHeaterOn;
            break;
        case 0x05:
        case 0x06:
            on = s.coilOn[lid - 5];
            break;
        // Only ids 1 to 4 get here, since onOffSlot has already rejected the rest, so the index
        // stays within 0 to 3.
        default:
            on = s.injectorOn[lid - 1];
            break;
        }
        return reply(on, true);
    }

    // Values: adjusted short-term (07) or long-term (08), reported (01), released (00).
    const bool set = option == 0x07 || option == 0x08;
    if (!set && option != 0x00 && option != 0x01)
        return klineNegativeAnswer(sid, kSubFunctionNotSupported);
    switch (lid) {
    case 0x42: // idle speed target, rpm
        if (set)
            m_car->changeOverrides([&](EngineOverrides &o) { o.idleTargetRpm = std::clamp(value, 600, 1800); });
        else if (option == 0x00)
            m_car->changeOverrides([](EngineOverrides &o) { o.idleTargetRpm.reset(); });
        // Reading back from the car means a limited value is reported as limited.
        return reply(int(std::lround(m_car->stateAt(t).idleTargetRpm)), false);
    case 0x61:
    case 0x63: { // idle and base fuel quantities, kept in the ECU
        // The reference lets one branch serve both members. Options 00 and 01 merely report, so a
        // release leaves the last value in place.
        int &stored = lid == 0x61 ? m_g0xx : m_g0b;
        if (set)
            stored = value;
        return reply(stored, false);
    }
    case 0x41: // idle air valve, steps
        if (set)
            m_car->changeOverrides([&](EngineOverrides &o) { o.idleValveSteps = std::clamp(value, 0, 255); });
        else if (option == 0x00)
            m_car->changeOverrides([](EngineOverrides &o) { o.idleValveSteps.reset(); });
        return reply(int(std::lround(m_car->stateAt(t).idleValveSteps)), false);
    case 0x44: // ignition angle, 0.1 degree
        // Tenths of a degree on the line, degrees in the override: 125 becomes 12.5, and the
        // limits are -20 and 60 degrees.
        if (set)
            m_car->changeOverrides([&](EngineOverrides &o) { o.ignitionDeg = std::clamp(value, -200, 600) / 10.0; });
        else if (option == 0x00)
            m_car->changeOverrides([](EngineOverrides &o) { o.ignitionDeg.reset(); });
        return reply(int(std::lround(m_car->stateAt(t).ignitionDeg * 10)), false);
    case 0x43: { // fuel supply: injection time, 0.01 ms
        if (set) {
            const EngineState s = m_car->stateAt(t);
            // The override is a factor, so the requested time is divided by the base time. The
            // fallback of 2.8 ms avoids dividing by almost nothing: a value of 420 then gives 4.2
            // / 2.8 = 1.5.
            const double base = s.baseInjectionMs > 0.1 ? s.baseInjectionMs : 2.8;
            m_car->changeOverrides(
                [&](EngineOverrides &o) { o.fuelSupply = std::clamp(value / 100.0 / base, 0.0, 3.0); });
            // Echoes the requested time, whereas release and report read the injection time from
            // the car.
            return reply(value, false);
        } else if (option == 0x00) {
            m_car->changeOverrides([](EngineOverrides &o) { o.fuelSupply.reset(); });
        }
        return reply(int(std::lround(m_car->stateAt(t).injectionMs * 100)), false);
    }
    case 0x51: // canister purge valve duty, %
        // Whole percent in both directions, without the tenfold scale of the data records.
        if (set)
            m_car->changeOverrides([&](EngineOverrides &o) { o.canisterPct = std::clamp(value, 0, 100); });
        else if (option == 0x00)
            m_car->changeOverrides([](EngineOverrides &o) { o.canisterPct.reset(); });
        return reply(int(std::lround(m_car->stateAt(t).canisterPct)), false);
    default:
        return klineNegativeAnswer(sid, kRequestOutOfRange);
    }
}

} // namespace ventrak::sim
