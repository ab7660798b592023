/*
 * Reads fields out of log records and turns them into numbers or display texts. A field's bytes
 * come through the cursor, are joined into one raw integer and then decoded by the field's code,
 * with the record's formula switch deciding the form of code 11. FieldReader does the same for
 * repeated reads, optionally through a table. The fuel texts rest on the same field reads, taking
 * their positions from the log's family.
 */
#include "core/logs/LogFields.h"

#include "core/logs/LogFile.h"
#include "core/tables/DecodeCodes.h"
#include "core/tables/FuelConsumption.h"
#include "core/tables/NumberFormat.h"

using namespace Qt::StringLiterals;

namespace ventrak {

// Log positions start at 13, so position 13 is offset 0 in the record. Bytes the cursor cannot
// supply read as 0.
int readRaw(const LogCursor &log, int record, int position, int count)
{
    if (count < 1 || count > 4 || record < 0 || !log.log().isOpen())
        return 0;
    const unsigned char *p = log.field(record, position - 13, count);
    return p ? rawFromBytes(p, count) : 0;
}

// Settles the cases where the log's text differs from the shared decoder and hands the rest over.
// The shortcuts in fieldCell repeat these rules, so a change here has to be made there too.
QString decodeLogText(int raw, const FieldSpec &f, bool decode11Switch, const QLocale &locale)
{
    switch (f.code) {
    case -1:
        return u"-----"_s;
    case 8:
        if (raw < 44)
            return formatFixed(0, 2, locale);
        break;
    case 11:
        if (decode11Switch)
            return formatFixed(raw * kSiemensSlope + 77, 1, locale);
        break;
    case 13:
        return {};
    default:
        break;
    }
    return decodeRawText(raw, f.code, f.bit, DecodeContext{decode11Switch, locale});
}

FieldReader::FieldReader(const LogCursor &cursor, const FieldSpec &f) : m_field(f)
{
    // Returning early leaves the reader unreadable, so its raw value is 0 for every record.
    if (!cursor.log().isOpen() || f.count < 1 || f.count > 4)
        return;
    m_cursor = &cursor;
    m_offset = f.position - 13;
    m_readable = true;
}

void FieldReader::tabulate()
{
    if (!m_table.empty() || m_field.count < 1 || m_field.count > 2)
        return;
    const int patterns = m_field.count == 1 ? 256 : 65536;
    // Code 11 needs a second half for the values under the switch: 131072 entries for a two-byte
    // field, 512 for a one-byte one.
    m_table.resize(std::size_t(patterns) * (usesSwitch() ? 2 : 1));
    m_switchBase = usesSwitch() ? std::size_t(patterns) : 0;
    for (int sw = 0; sw < (usesSwitch() ? 2 : 1); ++sw) {
        for (int bytes = 0; bytes < patterns; ++bytes) {
            // The pattern is split with the high byte first, so its number equals the index
            // value() and valueIn() form from the bytes: 01 02 is entry 258.
            const unsigned char b[2] = {static_cast<unsigned char>(m_field.count == 1 ? bytes : bytes >> 8),
                                        static_cast<unsigned char>(bytes & 0xFF)};
            m_table[std::size_t(sw) * std::size_t(patterns) + std::size_t(bytes)] =
                decodeLogValue(rawFromBytes(b, m_field.count), m_field, sw != 0);
        }
    }
}

double readField(const LogCursor &log, int record, const FieldSpec &f, bool decode11Switch)
{
    return decodeLogValue(readRaw(log, record, f.position, f.count), f, decode11Switch);
}

QString readFieldText(const LogCursor &log, int record, const FieldSpec &f, bool decode11Switch, const QLocale &locale)
{
    return decodeLogText(readRaw(log, record, f.position, f.count), f, decode11Switch, locale);
}

bool decode11SwitchOf(const LogCursor &log, int record)
{
    if (!log.log().isOpen() || !log.log().kind().hasGas())
        return false;
    // The shift brings bit 5 down to bit 0, so 0x20 gives true and 0x1F false.
    return (readRaw(log, record, 7 + log.log().kind().gasOffset, 1) >> 5) & 1;
}

FuelFields fuelFieldsOf(const LogKind &kind)
{
    // Each entry is position, byte count, code and bit. Speeds are whole numbers (code 0), the
    // injection time has two decimals (code 2).
    switch (kind.family) {
    case LogKind::Family::Extended:
        return {{13, 2, 0, 0}, {19, 2, 2, 0}, {47, 2, 0, 0}};
    case LogKind::Family::Normal:
        // The vehicle speed of a normal answer is the one byte at 46 (47 is
        // the engine load), as the live view reads it.
        return {{28, 2, 0, 0}, {34, 2, 2, 0}, {46, 1, 0, 0}};
    case LogKind::Family::GasOnly:
        break;
    }
    return {};
}

namespace {

struct FuelInputs {
    int n = 0, t = 0, s = 0;
};

// The conversion to int drops the fraction, so an injection time of 2.79 counts as 2.
// WorkbookCells::read cuts its inputs the same way, which keeps both exports in step.
FuelInputs fuelInputs(const LogCursor &log, int record)
{
    const FuelFields f = fuelFieldsOf(log.log().kind());
    // The injection time is cut to whole milliseconds, as the live view does.
    return {int(readField(log, record, f.speed, false)), int(readField(log, record, f.injection, false)),
            int(readField(log, record, f.vehicleSpeed, false))};
}

} // namespace

QString fuelPerHourText(const LogCursor &log, int record, const FuelSettings &s, const QLocale &locale)
{
    if (!log.log().isOpen() || !log.log().kind().hasEngine())
        return {};
    const FuelInputs in = fuelInputs(log, record);
    return RozhidG(in.n, s.injectionType, s.injectorFlow, in.t, locale);
}

QString fuelPer100KmText(const LogCursor &log, int record, const FuelSettings &s, const QLocale &locale)
{
    if (!log.log().isOpen() || !log.log().kind().hasEngine())
        return {};
    const FuelInputs in = fuelInputs(log, record);
    // Takes the injector flow before the injection type, the reverse of the per-hour call; both
    // are ints, so a swap would compile.
    return RozhidS(in.n, in.s, s.injectorFlow, s.injectionType, in.t, locale);
}

} // namespace ventrak

#include "core/settings/SettingsKeys.h"

namespace ventrak {

// The values fill FuelSettings by position, so their order must follow its members: injection
// type, then injector flow.
FuelSettings readFuelSettings(const Ini &ini)
{
    return {read(ini, keys::Vprysk), read(ini, keys::Fors)};
}

} // namespace ventrak
