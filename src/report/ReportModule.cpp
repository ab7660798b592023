/*
 * Exposes the report writer through one C-named entry point.
 */
#include "report/ReportModule.h"

#include "report/ReportDocument.h"

#include <QCoreApplication>

extern "C" __attribute__((visibility("default"))) const ventrak::ReportModule *ventrakReportModule()
{
    // Static, so the returned pointer outlives the call.
    static const ventrak::ReportModule module{ventrak::makeReportApplication, ventrak::writeReportPdf};
    return &module;
}
