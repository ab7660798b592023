#pragma once

// The report's PDF writer as ventrak-cli loads it, for its `report` command
// alone: the GUI library the writer needs (fonts, painting) and the thirty
// libraries behind it then load for that command only, and every other
// command starts without them (`log info` on a small log: a third of its
// time went to loading them).

#include "core/report/ReportData.h"

#include <QString>

#include <memory>

class QCoreApplication;

namespace ventrak {

struct ReportModule {
    std::unique_ptr<QCoreApplication> (*makeApplication)(int &argc, char **argv);
    bool (*writePdf)(const ReportInput &input, const QString &path, QString *error);
};

// The module's file, and the one name it exports: a function returning its
// ReportModule.
inline constexpr char kReportModuleFile[] = "ventrak-cli-report.so";
inline constexpr char kReportModuleEntry[] = "ventrakReportModule";

} // namespace ventrak
