#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace ventrak {

// Text forms shared by the log writers.
// Time stamp of a technology-log line: hh:mm:ss:zzz.
QString techLogTime(const QTime &time);
// Date and time in a log file name: YYYY-MM-DD-hh-mm-ss.
QString logFileStamp(const QDateTime &when);
// Bytes as "#80#F1#10".
QString hexWithHashes(const QByteArray &bytes);

} // namespace ventrak
