#pragma once

#include <QStringList>
#include <QTextStream>

#include <csignal>

namespace ventrak {
struct ReportModule;
}

namespace ventrak::cli {

// Every subcommand gets the arguments after its own name and the two output
// streams, and returns the process exit status.
struct Io {
    QTextStream &out;
    QTextStream &err;
};

using CommandFn = int (*)(const QStringList &args, Io &io);

struct Command {
    const char16_t *name;
    CommandFn run;
    const char16_t *usage;
    const char16_t *help; // what "<command> --help" adds below the usage line
};

// The signals that stop a recording in order. main() holds them back from
// its first instruction; `record` catches them, every other command lets
// them act as usual.
inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

int runDecode(const QStringList &args, Io &io);
int runTables(const QStringList &args, Io &io);
int runRecord(const QStringList &args, Io &io);
int runLog(const QStringList &args, Io &io);
int runFirmware(const QStringList &args, Io &io);
int runMap(const QStringList &args, Io &io);
int runReport(const QStringList &args, Io &io);

// The CONFIG folder the commands read: --data-dir DIR (removed from args)
// chooses DIR's own CONFIG when present, else the shipped one.
QString configDirFromArgs(QStringList &args);

// The report's PDF writer (report/ReportModule.h), loaded on first use;
// nullptr, with the reason, when it cannot be.
const ReportModule *reportModule(QString *error);

} // namespace ventrak::cli
