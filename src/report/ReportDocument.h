#pragma once

#include "core/report/ReportData.h"

#include <QString>

#include <memory>

class QCoreApplication;
class QTextDocument;

namespace ventrak {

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
