#pragma once

#include "core/report/Visit.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class QCoreApplication;
class QTextDocument;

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

// One curve of a chart: seconds from its start against values.
struct ReportSeries {
    QString title;
    QList<double> seconds;
    QList<double> values;
};

// Values of a log at one mark (log explorer).
struct ReportMark {
    QString label;
    QList<VisitValue> values;
};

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

// The report laid out for A4 portrait: the preview prints it, the PDF
// writer below writes it.
std::unique_ptr<QTextDocument> buildReportDocument(const ReportInput &input);

// The report as a PDF (A4 portrait, fonts embedded) written through the one
// file writer; false with the reason in Ukrainian.
bool writeReportPdf(const ReportInput &input, const QString &path, QString *error);

// The application object a program that writes reports without a window
// needs (fonts and painting): a GUI application on the offscreen platform
// unless a platform was chosen.
std::unique_ptr<QCoreApplication> makeReportApplication(int &argc, char **argv);

} // namespace ventrak
