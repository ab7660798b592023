#pragma once

#include "core/logs/LogCursor.h"
#include "core/tables/DecodeCodes.h"

#include <QLocale>
#include <QString>

#include <vector>

namespace ventrak {

struct LogKind;

// Where a value lies in a record and how it is decoded: the fields of a grid
// row or of a chart's parameter. Position is the log position (byte p of
// record i is file byte i·L + p − 13).
struct FieldSpec {
    int position = 0;
    int count = 0;
    int code = -1;
    int bit = 0;
};

// Raw value of a field: `count` bytes, most significant first, with the
// two-byte rule of the live decoder. 0 when the count is not 1..4 or any byte
// lies outside the file or could not be read (a negative record index included).
int readRaw(const LogCursor &log, int record, int position, int count);

// The raw value of `count` (1..4) bytes at p, by the same rule.
inline int rawFromBytes(const unsigned char *p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        v |= p[i];
        if (i + 1 < count)
            v = int(unsigned(v) << 8);
        // The live decoder's rule, applied inside the loop: FF FE also gives −1.
        if (count == 2 && v >= 32768)
            v -= 65535;
    }
    return v;
}

// The explorer's decoder: the live decode codes with its own differences
// (code −1 a separator, code 8 below 44 written "0,00", code 11 by the
// record's own formula switch with one decimal in its Siemens form, code 13
// and unknown codes nothing). A value that cannot be computed is 0 / empty.
double readField(const LogCursor &log, int record, const FieldSpec &f, bool decode11Switch);
QString readFieldText(const LogCursor &log, int record, const FieldSpec &f, bool decode11Switch,
                      const QLocale &locale = QLocale());
inline double decodeLogValue(int raw, const FieldSpec &f, bool decode11Switch)
{
    if (f.code == -1 || f.code == 13)
        return 0;
    long double v = 0;
    return decodeRawNumber(raw, f.code, f.bit, decode11Switch, v) ? double(v) : 0;
}
QString decodeLogText(int raw, const FieldSpec &f, bool decode11Switch, const QLocale &locale = QLocale());

// One field read from many records of one open log (the charts, the
// exports): where its bytes lie and how they are decoded is worked out once,
// and the bytes come from the cursor's block. Reads give exactly what
// readRaw / readField give (0 for bytes outside the file). The cursor must
// outlive the reader.
class FieldReader {
public:
    FieldReader() = default;
    FieldReader(const LogCursor &cursor, const FieldSpec &f);
    // A cursor made for the call would be gone before the first read.
    FieldReader(LogCursor &&, const FieldSpec &) = delete;

    const FieldSpec &field() const { return m_field; }
    // Whether the value depends on the record's formula switch (code 11).
    bool usesSwitch() const { return m_field.code == 11; }

    Q_ALWAYS_INLINE int raw(int record) const
    {
        if (!m_readable || record < 0)
            return 0;
        const unsigned char *p = m_cursor->field(record, m_offset, m_field.count);
        if (!p)
            return 0;
        switch (m_field.count) {
        case 1:
            return rawFromBytes(p, 1);
        case 2:
            return rawFromBytes(p, 2);
        case 3:
            return rawFromBytes(p, 3);
        default:
            return rawFromBytes(p, 4);
        }
    }
    Q_ALWAYS_INLINE double value(int record, bool decode11Switch) const
    {
        if (m_table.empty())
            return decodeLogValue(raw(record), m_field, decode11Switch);
        const std::size_t half = m_table.size() / (usesSwitch() ? 2 : 1);
        const std::size_t base = usesSwitch() && decode11Switch ? half : 0;
        const unsigned char *p = m_readable && record >= 0 ? m_cursor->field(record, m_offset, m_field.count) : nullptr;
        // Bytes outside the file read as raw 0, which is the bytes 00 (00).
        if (!p)
            return m_table[base];
        return m_table[base + (m_field.count == 1 ? p[0] : std::size_t(p[0]) << 8 | p[1])];
    }

    // Whether valueIn() can read this field: it is tabulated and its bytes
    // lie inside a record of `recordLength` bytes.
    bool readsWithin(int recordLength) const
    {
        return m_readable && !m_table.empty() && m_offset >= 0 && m_offset + m_field.count <= recordLength;
    }
    // The value from the bytes of a whole record held in memory, for a
    // reader that readsWithin() the record's length: what value() gives for
    // the same bytes, without asking the cursor for each field.
    Q_ALWAYS_INLINE double valueIn(const unsigned char *record, bool decode11Switch) const
    {
        return m_table[patternIn(record, decode11Switch)];
    }
    // Where valueIn() looks the value up in table(): a pass that works out
    // a figure of its own from each value can tabulate that figure once per
    // entry and look it up the same way.
    Q_ALWAYS_INLINE std::size_t patternIn(const unsigned char *record, bool decode11Switch) const
    {
        const unsigned char *p = record + m_offset;
        return (decode11Switch ? m_switchBase : 0) + (m_field.count == 1 ? p[0] : std::size_t(p[0]) << 8 | p[1]);
    }
    const std::vector<double> &table() const { return m_table; }
    // What patternIn() reads, as a plain value: a pass over many records
    // keeps it in registers, where the reader's own members are loaded
    // again after every store the pass makes.
    struct Pattern {
        int offset = 0;
        bool twoBytes = false;
        std::size_t switchBase = 0;
        Q_ALWAYS_INLINE std::size_t in(const unsigned char *record, bool decode11Switch) const
        {
            const unsigned char *p = record + offset;
            return (decode11Switch ? switchBase : 0) + (twoBytes ? std::size_t(p[0]) << 8 | p[1] : p[0]);
        }
        bool operator==(const Pattern &) const = default;
    };
    Pattern pattern() const { return {m_offset, m_field.count != 1, m_switchBase}; }

    // Decodes one- and two-byte fields through a table of every value their
    // bytes can hold, worked out once with the same decoder: for passes over
    // many records (the exports), where decoding each record's bytes anew
    // costs more than the whole table. Wider fields stay as they are.
    void tabulate();

private:
    const LogCursor *m_cursor = nullptr;
    int m_offset = 0;
    bool m_readable = false; // an open log and a count of 1..4
    FieldSpec m_field;
    // The value of every byte pattern, then of every pattern under the
    // formula switch for code 11; empty when not tabulated.
    std::vector<double> m_table;
    std::size_t m_switchBase = 0; // where the values under the switch start
};

// Bit 5 of byte 7 of the gas answer recorded with the record (the gas
// controller's Siemens-sensor flag); false in logs without a gas part.
bool decode11SwitchOf(const LogCursor &log, int record);

// The injection settings the fuel rows use.
struct FuelSettings {
    int injectionType = 0; // 0 phased, 1 pairwise parallel
    int injectorFlow = 128; // ml/min
};

// Fields the fuel rows read, by the log's family: engine speed and injection
// time (per hour), and the vehicle speed (per 100 km). The gas-only kinds have
// none (position 0).
struct FuelFields {
    FieldSpec speed, injection, vehicleSpeed;
};
FuelFields fuelFieldsOf(const LogKind &kind);

// Texts of the fuel rows of a record ("%.3f"); empty for the gas-only kinds.
QString fuelPerHourText(const LogCursor &log, int record, const FuelSettings &s, const QLocale &locale = QLocale());
QString fuelPer100KmText(const LogCursor &log, int record, const FuelSettings &s, const QLocale &locale = QLocale());

} // namespace ventrak

namespace ventrak {
class Ini;
// "Vprysk" and "Fors" of the settings file.
FuelSettings readFuelSettings(const Ini &ini);
} // namespace ventrak
