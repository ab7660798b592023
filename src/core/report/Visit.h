#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ventrak {

// One row of a grid as the grid shows it: short name, value text, units and
// full name.
struct VisitValue {
    QString name;
    QString value;
    QString units;
    QString title;
};

// A trouble code with the text the stored-errors window shows for it (the
// catalogue line); the text is empty when the catalogue has no line for it.
struct VisitCode {
    QString code;
    QString text;
};

enum class VisitUnit { Engine, EngineCurrent, Gas };

// One reading of a unit's errors. For the current errors of the engine and
// the gas controller's EEPROM errors, `codes` holds the names of the errors
// present (code empty).
struct ErrorsReading {
    VisitUnit unit = VisitUnit::Engine;
    QDateTime time;
    bool refused = false; // the unit refused to give them
    QList<VisitCode> codes;

    bool sameCodes(const ErrorsReading &other) const;
};

// A clearing of a unit's stored errors: the reading before it and the first
// reading after it (none until that reading came).
struct ErrorsClearing {
    VisitUnit unit = VisitUnit::Engine;
    QDateTime time;
    bool refused = false; // the unit refused the clearing
    std::optional<ErrorsReading> before;
    std::optional<ErrorsReading> after;
};

struct ServiceReading {
    QDateTime time;
    QList<VisitValue> rows;
};

// An actuator or output taken over by the technician: consecutive answers
// of the same command are one test, with every distinct value reported.
struct ActuatorTest {
    QString name;
    QDateTime started;
    QDateTime last;
    QStringList values;
};

struct VisitSnapshot {
    QDateTime time;
    QList<VisitValue> engine;
    QList<VisitValue> gas;
};

// The three main engine charts at one answer.
struct ChartSample {
    qint64 msecs = 0; // since the epoch
    double rpm = 0;
    double ignitionAngle = 0;
    double idleValve = 0;
};

// What one service visit found: kept from the first "Старт" of either link
// from what the links answered, and read by the report. Plain data: the
// workbench feeds it from the links' signals, on the user-interface thread.
class Visit {
public:
    // The engine chart history is kept this long.
    static constexpr qint64 kChartKeepMs = 30 * 60 * 1000;
    // A test keeps at most this many distinct values (the last ones).
    static constexpr int kActuatorValues = 12;

    // Forgets everything: a new visit.
    void clear();
    // The visit began (the first "Старт"); later starts keep the time.
    void begin(const QDateTime &time);
    QDateTime started() const { return m_started; }

    // Nothing was read from either unit.
    bool nothingRead() const;

    void setEnginePassport(const QString &text);
    void setGasPassport(const QString &text);
    QString enginePassport() const { return m_enginePassport; }
    QString gasPassport() const { return m_gasPassport; }

    // A reading; it also completes a clearing of the same unit waiting for
    // its reading after. Current errors are kept only when they differ from
    // the previous reading (they come with every poll).
    void addErrors(const ErrorsReading &reading);
    // A clearing answered by the unit (refused: it said no); the last reading
    // of the unit is the one before it.
    void addClearing(VisitUnit unit, const QDateTime &time, bool refused);
    const QList<ErrorsReading> &errors() const { return m_errors; }
    const QList<ErrorsClearing> &clearings() const { return m_clearings; }
    // The last reading of a unit, if any.
    std::optional<ErrorsReading> lastErrors(VisitUnit unit) const;

    // Service records: a reading is kept when its values differ from the
    // last one kept.
    void addService(const ServiceReading &reading);
    const QList<ServiceReading> &service() const { return m_service; }

    void addActuatorValue(const QString &name, const QString &value, const QDateTime &time);
    const QList<ActuatorTest> &actuatorTests() const { return m_actuators; }

    void addSnapshot(const VisitSnapshot &snapshot);
    const QList<VisitSnapshot> &snapshots() const { return m_snapshots; }

    // Samples older than kChartKeepMs before the newest one are dropped.
    void addChartSample(const ChartSample &sample);
    // The samples of the last `seconds` before the newest one.
    QList<ChartSample> chartSamples(int seconds) const;

private:
    QDateTime m_started;
    QString m_enginePassport;
    QString m_gasPassport;
    QList<ErrorsReading> m_errors;
    QList<ErrorsClearing> m_clearings;
    QList<ServiceReading> m_service;
    QList<ActuatorTest> m_actuators;
    QList<VisitSnapshot> m_snapshots;
    QList<ChartSample> m_chart;
    qsizetype m_chartStart = 0; // samples before it are dropped
};

} // namespace ventrak
