#pragma once

#include "core/report/Visit.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ventrak {

// Who made the report and what was typed about the vehicle.
struct ReportFields {
    QString workshop;
    QString technician;
    QDateTime made;
    QString registration;
    QString vin;
    QString mileage;
    QString conclusion;
};

// One curve of a chart: positions along the time axis (seconds, or record
// numbers of a log) against values.
struct ReportSeries {
    QString title;
    QList<double> positions;
    QList<double> values;
    QString positionUnit = QStringLiteral("с");
};

// Values of a log at one mark (log explorer).
struct ReportMark {
    QString label;
    QList<VisitValue> values;
};

// Everything one report shows.
struct ReportInput {
    ReportFields fields;
    Visit visit;
    // What the charts show ("Останні 5 хв візиту", the log's name and range).
    QString chartsCaption;
    QList<ReportSeries> charts;
    QList<ReportMark> marks;
};

// The three main engine charts of the visit's last `seconds`.
QList<ReportSeries> visitCharts(const Visit &visit, int seconds);

// The charts the log explorer draws for a log (charts 1..5 as chosen for its
// kind in the settings) over records first..last, and the grid's values at
// every marked record of that range, into `into` (charts, caption, marks).
// False with the reason when the log cannot be read.
bool addLogToReport(const QString &configDir, const QString &iniPath, const QString &logPath, int first, int last,
                    ReportInput &into, QString *error = nullptr);

} // namespace ventrak
