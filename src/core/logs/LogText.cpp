/*
 * Thin wrappers over the shared decoding helpers.
 */
#include "core/logs/LogText.h"

#include "core/tables/Decode.h"

namespace ventrak {

// The date is filler: the stamp shows the time alone.
QString techLogTime(const QTime &time) { return IND(QDateTime(QDate(2000, 1, 1), time)); }
QString logFileStamp(const QDateTime &when) { return IND2(when); }
QString hexWithHashes(const QByteArray &bytes) { return StrToHex(bytes); }

} // namespace ventrak
