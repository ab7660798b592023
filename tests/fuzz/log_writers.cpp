// Whatever answers reach the log writers, in whatever order and with the
// marker pressed at any time, every record of every file has its kind's one
// length: the explorer reads a log as records of one length.
#include "core/logs/DiagnosticLogs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    static QTemporaryDir dir;
    if (size < 3 || !dir.isValid())
        return 0;
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());

    const std::uint8_t mode = data[0];
    const bool extended = mode & 1;
    const int ecuType = (mode >> 1) & 3;
    const int gasDiagType = (mode >> 3) & 1;
    const bool combined = mode & 0x10;
    const bool gasLog = mode & 0x20;
    int seconds = 0;
    {
        DiagnosticLogs logs(dir.path(), [&] {
            // A new name for every file: one file per record length.
            return QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(++seconds);
        });
        if (combined) {
            logs.gasDiag().setSessionRunning(true);
            logs.setCombinedLog(true, gasDiagType);
        } else {
            logs.setEngineLog(true);
        }
        if (gasLog) {
            logs.setGasLog(true);
            logs.openGasLog(gasDiagType);
        }
        // The rest: [kind][length][bytes...] pieces.
        std::size_t at = 1;
        while (at + 2 <= size) {
            const std::uint8_t kind = data[at];
            const std::size_t n = std::min<std::size_t>(data[at + 1] % 140, size - at - 2);
            const QByteArray bytes(reinterpret_cast<const char *>(data + at + 2), qsizetype(n));
            at += 2 + n;
            switch (kind % 4) {
            case 0:
                logs.writeEngineLogRecord(bytes, extended, ecuType, gasDiagType);
                break;
            case 1:
                logs.gasDiag().setFrame(bytes);
                logs.writeGasLogRecord(bytes);
                break;
            case 2:
                logs.marker().press();
                break;
            default:
                logs.closeEngineLog();
                break;
            }
        }
        logs.closeAll();
    }
    const int part = engineLogPartLength(extended, ecuType);
    const int gasFrame = gasDiagType == 1 ? 45 : 34;
    const qint64 engineRecord = combined ? part + 2 + (gasFrame - 5) + 2 : part + 2;
    const qint64 gasRecord = gasFrame + 2;
    for (const QFileInfo &f : QDir(dir.path()).entryInfoList(QDir::Files)) {
        const bool isGas = QLatin1Char('.') + f.suffix() == gasLogExtension(gasDiagType);
        const qint64 record = isGas ? gasRecord : engineRecord;
        if (f.size() % record != 0)
            __builtin_trap();
    }
    return 0;
}
