/*
 * Gathers the readings of one service visit in memory and thins out repeats as they arrive.
 * Actuator answers in a row under one name are merged into one test, and old chart samples fall
 * out of a sliding window. A clearing copies the error reading before it, and a later reading
 * fills in the one after, so both must be added in the order they happened.
 */
#include "core/report/Visit.h"

namespace ventrak {

namespace {

// Rows are compared in order, so the same rows in another order count as different; units and
// titles are ignored.
bool sameValues(const QList<VisitValue> &a, const QList<VisitValue> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].value != b[i].value)
            return false;
    }
    return true;
}

} // namespace

// Unit and time are not compared, so the caller has to pick readings of the same unit.
bool ErrorsReading::sameCodes(const ErrorsReading &other) const
{
    if (refused != other.refused || codes.size() != other.codes.size())
        return false;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (codes[i].code != other.codes[i].code || codes[i].text != other.codes[i].text)
            return false;
    }
    return true;
}

void Visit::clear()
{
    *this = Visit();
}

void Visit::begin(const QDateTime &time)
{
    if (!m_started.isValid())
        m_started = time;
}

// The start time is not looked at: a visit that has begun but stored nothing still counts as
// empty.
bool Visit::nothingRead() const
{
    return m_enginePassport.isEmpty() && m_gasPassport.isEmpty() && m_errors.isEmpty() && m_clearings.isEmpty()
        && m_service.isEmpty() && m_actuators.isEmpty() && m_snapshots.isEmpty() && m_chartStart >= m_chart.size();
}

void Visit::setEnginePassport(const QString &text)
{
    // A reconnection clears the ECU's passport without reading it again:
    // the visit keeps the one it read.
    if (!text.trimmed().isEmpty())
        m_enginePassport = text;
}

void Visit::setGasPassport(const QString &text)
{
    if (!text.trimmed().isEmpty())
        m_gasPassport = text;
}

std::optional<ErrorsReading> Visit::lastErrors(VisitUnit unit) const
{
    for (qsizetype i = m_errors.size() - 1; i >= 0; --i) {
        if (m_errors[i].unit == unit)
            return m_errors[i];
    }
    return std::nullopt;
}

void Visit::addErrors(const ErrorsReading &reading)
{
    if (reading.unit == VisitUnit::EngineCurrent) {
        const auto last = lastErrors(VisitUnit::EngineCurrent);
        if (last && last->sameCodes(reading))
            return;
    }
    m_errors.append(reading);
    // A clearing that already has its reading after keeps it, and a refused one never gets any.
    for (ErrorsClearing &c : m_clearings) {
        if (c.unit == reading.unit && !c.refused && !c.after)
            c.after = reading;
    }
}

void Visit::addClearing(VisitUnit unit, const QDateTime &time, bool refused)
{
    ErrorsClearing c;
    c.unit = unit;
    c.time = time;
    c.refused = refused;
    // A copy, so readings added later do not change it; it stays empty when the unit has no
    // reading yet.
    c.before = lastErrors(unit);
    m_clearings.append(c);
}

void Visit::addService(const ServiceReading &reading)
{
    if (!m_service.isEmpty() && sameValues(m_service.last().rows, reading.rows))
        return;
    m_service.append(reading);
}

void Visit::addActuatorValue(const QString &name, const QString &value, const QDateTime &time)
{
    if (m_actuators.isEmpty() || m_actuators.last().name != name) {
        ActuatorTest t;
        t.name = name;
        t.started = time;
        m_actuators.append(t);
    }
    ActuatorTest &t = m_actuators.last();
    t.last = time;
    // Only the last value is compared, so A, B, A is kept as three entries.
    if (!value.isEmpty() && (t.values.isEmpty() || t.values.last() != value)) {
        t.values.append(value);
        if (t.values.size() > kActuatorValues)
            t.values.removeFirst();
    }
}

void Visit::addSnapshot(const VisitSnapshot &snapshot)
{
    m_snapshots.append(snapshot);
}

void Visit::addChartSample(const ChartSample &sample)
{
    m_chart.append(sample);
    // With 1,800,000 ms kept, a newest sample at 1,900,000 forgets those before 100,000. The
    // newest is never older than its own limit, so it always stays.
    while (m_chartStart < m_chart.size() && m_chart[m_chartStart].msecs < sample.msecs - kChartKeepMs)
        ++m_chartStart;
    // Drop the forgotten samples in one go now and then, not one by one.
    if (m_chartStart > 4096 && m_chartStart * 2 > m_chart.size()) {
        // For example, 5000 forgotten out of 9000 are removed, because 10000 exceeds 9000, and
        // 4000 are left.
        m_chart.remove(0, m_chartStart);
        m_chartStart = 0;
    }
}

QList<ChartSample> Visit::chartSamples(int seconds) const
{
    QList<ChartSample> out;
    if (m_chartStart >= m_chart.size())
        return out;
    const qint64 from = m_chart.last().msecs - qint64(seconds) * 1000;
    for (qsizetype i = m_chartStart; i < m_chart.size(); ++i) {
        if (m_chart[i].msecs >= from)
            out.append(m_chart[i]);
    }
    return out;
}

} // namespace ventrak
