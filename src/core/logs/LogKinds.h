#pragma once

#include <QString>

#include <optional>

namespace ventrak {

// What a diagnostic log holds, decided by its extension.
struct LogKind {
    enum class Family { Extended, Normal, GasOnly };

    QString extension;   // upper case, with the dot: ".LOGS12"
    QString kindCode;    // "B0".."B7", "S00".."S17", "G", "Gb"
    Family family = Family::Extended;
    int ecuType = 0;          // 0..3; 0 for the gas-only kinds
    int engineLength = 0;     // bytes of the engine part; 0 for the gas-only kinds
    int gasLength = 0;        // gas part (29 / 40) or, gas-only, the whole frame (34 / 45); 0 without gas
    int recordLength = 0;     // L
    int gasOffset = 0;        // added to the positions of the gas table rows
    QString engineTable;      // file in CONFIG, empty for the gas-only kinds
    QString gasTable;         // file in CONFIG, empty without a gas part

    bool hasEngine() const { return family != Family::GasOnly; }
    bool hasGas() const { return !gasTable.isEmpty(); }
    bool combined() const { return hasEngine() && hasGas(); }
    // Record byte of the marker (the first byte of the separator pair).
    int markerByte() const { return hasEngine() ? engineLength : gasLength; }
};

// The kind of an upper-case extension with its dot; nullopt outside the kind table.
std::optional<LogKind> logKindForExtension(const QString &extension);

// The extension the explorer takes from a file name: from the last dot on, in
// upper case (".LOGS12"); empty when the name has no dot.
QString logExtensionOf(const QString &fileName);
// The upper-case file name without folder, cut before the first occurrence of
// its extension ("2009-03-15-14-05-09").
QString logBaseNameOf(const QString &fileName);

} // namespace ventrak
