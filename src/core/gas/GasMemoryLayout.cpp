/*
 * Converts between the numbers shown on screen and the bytes of the gas controller's memory, in
 * both directions, for maps, the parameter page, configuration bits and error bits. Encoding runs
 * from a displayed value through scaling and noise removal to a whole number, whose low 8 or 16
 * bits are stored; decoding undoes the scale and reads missing bytes as zero. Two constant tables
 * drive the map and parameter code, so layout changes belong there. The functions keep no state
 * between calls, and no order of calls is needed.
 */
#include "core/gas/GasMemoryLayout.h"

#include <cmath>

namespace ventrak {

namespace {

// Products stay far below 2^53 / 1e6, so the noise cut keeps every digit a
// technician can type.
constexpr double kNoiseScale = 1e6;

// NaN and infinity become 0. Converting a double beyond the 64-bit range to an integer is
// undefined in C++, so the value is first reduced modulo 2^32: 4294967297 becomes 1, which has the
// same low bits. fmod keeps the sign, so negative values still wrap as two's complement later.
std::int64_t toInt64(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Keep the low 32 bits meaningful for values far outside any field.
    const double wrapped = std::fmod(v, 4294967296.0);
    return static_cast<std::int64_t>(wrapped);
}

} // namespace

double cleanGasProduct(double value, double factor, double offset)
{
    // 0.29 x 100 comes out just below 29 in binary. Rounding at the sixth decimal brings it back
    // to 29 before a caller truncates; without this step 28 would be stored. Real fractions
    // coarser than that, such as 28.9, survive.
    const long double p = static_cast<long double>(value) * static_cast<long double>(factor)
        + static_cast<long double>(offset);
    const long double cleaned = std::nearbyint(p * kNoiseScale) / kNoiseScale;
    return static_cast<double>(cleaned);
}

std::int64_t gasStoredTrunc(double value, double factor, double offset)
{
    return toInt64(std::trunc(cleanGasProduct(value, factor, offset)));
}

std::int64_t gasStoredRound(double value, double factor, double offset)
{
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    return toInt64(std::nearbyint(cleanGasProduct(value, factor, offset)));
}

std::int16_t gasI16(const QByteArray &bytes, int offset)
{
    // The bytes are joined as unsigned and only then reinterpreted, so FF FF gives -1. An index
    // outside the array supplies 0, so a lone last byte 34 reads as 0x0034.
    const auto byteAt = [&](int i) -> std::uint16_t {
        return i >= 0 && i < bytes.size() ? static_cast<std::uint8_t>(bytes.at(i)) : 0;
    };
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(byteAt(offset) | (byteAt(offset + 1) << 8)));
}

const std::array<GasMapInfo, kGasMapCount> &gasMaps()
{
    // Rows must stay in the order of the GasMap enumerators, because gasMapInfo() indexes by the
    // enum value. The maps lie back to back: 0x0032 plus 32 points of 2 bytes is 0x0072, the next
    // address. Changing a point count or encoding therefore affects whether the following
    // addresses still fit.
    static const std::array<GasMapInfo, kGasMapCount> maps{{
        {GasMap::pressureMap, "pressureMap", 0x0032, 32, GasMapEncoding::I16x1024, 4},
        {GasMap::gasTempMap, "gasTempMap", 0x0072, 16, GasMapEncoding::I16x1024, 5},
        {GasMap::gasTempSensorMap, "gasTempSensorMap", 0x0092, 32, GasMapEncoding::U8Plus40, 9},
        {GasMap::pauseMap, "pauseMap", 0x00B2, 16, GasMapEncoding::U8x10, 6},
        {GasMap::pwmMap, "pwmMap", 0x00C2, 16, GasMapEncoding::U8, 7},
        {GasMap::transitionMap, "transitionMap", 0x00D2, 16, GasMapEncoding::I16, 8},
        {GasMap::reducerTempSensorMap, "reducerTempSensorMap", 0x00F2, 32, GasMapEncoding::U8Plus40, 10},
        {GasMap::absMpxMap, "absMpxMap", 0x0112, 16, GasMapEncoding::I16x1024, 18},
        {GasMap::absSiemensMap, "absSiemensMap", 0x0132, 28, GasMapEncoding::I16x1024, 20},
        {GasMap::rpmMap, "rpmMap", 0x016A, 28, GasMapEncoding::I16x1024, 22},
    }};
    return maps;
}

const GasMapInfo &gasMapInfo(GasMap map) { return gasMaps()[static_cast<int>(map)]; }

std::optional<GasMap> gasMapForCommand(int command)
{
    // Command numbers do not follow the row order (9 comes before 6), so the table is searched
    // instead of indexed.
    for (const auto &m : gasMaps())
        if (m.command == command)
            return m.map;
    return std::nullopt;
}

// Only the U8x10 encoding rounds: 1.26 is stored as 13. The others truncate, and for U8Plus40 that
// happens after the offset is added, so -5.5 becomes 34.5, is stored as 34 and reads back as -6.
std::int64_t encodeGasMapPoint(GasMap map, double value)
{
    switch (gasMapInfo(map).encoding) {
    case GasMapEncoding::I16x1024:
        return gasStoredTrunc(value, 1024.0);
    case GasMapEncoding::I16:
    case GasMapEncoding::U8:
        return gasStoredTrunc(value, 1.0);
    case GasMapEncoding::U8Plus40:
        return gasStoredTrunc(value, 1.0, 40.0);
    case GasMapEncoding::U8x10:
        return gasStoredRound(value, 10.0);
    }
    return 0;
}

QByteArray encodeGasMapPointBytes(GasMap map, double value)
{
    const std::int64_t stored = encodeGasMapPoint(map, value);
    QByteArray out;
    // Low byte first, matching gasI16(). Values are not clamped to the field: 300 in a one-byte
    // map is written as 44.
    if (gasMapInfo(map).bytesPerPoint() == 2) {
        const std::uint16_t v = gasLow16(stored);
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>(v >> 8));
    } else {
        out.append(static_cast<char>(gasLow8(stored)));
    }
    return out;
}

std::optional<QByteArray> encodeGasMap(GasMap map, const QVector<double> &values)
{
    // Checked before anything is encoded, so a caller gets a complete block or nothing.
    if (values.size() != gasMapInfo(map).points)
        return std::nullopt;
    QByteArray out;
    for (double v : values)
        out.append(encodeGasMapPointBytes(map, v));
    return out;
}

QVector<double> decodeGasMap(GasMap map, const QByteArray &data)
{
    const GasMapInfo &info = gasMapInfo(map);
    QVector<double> out;
    out.reserve(info.points);
    // The map's own point count sets the length of the result, so trailing bytes such as a
    // checksum are ignored and short data still yields a full curve. A missing byte in a U8Plus40
    // map shows as -40, not 0.
    for (int i = 0; i < info.points; ++i) {
        const int at = i * info.bytesPerPoint();
        const int byte = at < data.size() ? static_cast<std::uint8_t>(data.at(at)) : 0;
        switch (info.encoding) {
        case GasMapEncoding::I16x1024:
            out.append(gasI16(data, at) / 1024.0);
            break;
        case GasMapEncoding::I16:
            out.append(gasI16(data, at));
            break;
        case GasMapEncoding::U8Plus40:
            out.append(byte - 40);
            break;
        case GasMapEncoding::U8x10:
            out.append(byte / 10.0);
            break;
        case GasMapEncoding::U8:
            out.append(byte);
            break;
        }
    }
    return out;
}

const std::array<GasParamField, kGasParamCount> &gasParamFields()
{
    using S = GasParamScale;
    // The row number is also the index into GasParamValues. Together the 18 one-byte and 4
    // two-byte fields cover offsets 0 to 25 without gaps or overlap. The offset of edPStart must
    // agree with kGasAxisStartOffset.
    static const std::array<GasParamField, kGasParamCount> fields{{
        {"edTimp", 0, 1, S::x10},
        {"edTvdkr", 1, 1, S::x10},
        {"edPshim", 2, 1, S::x1},
        {"edTzkr", 3, 1, S::x10},
        {"edTper", 4, 1, S::x10},
        {"edKf1", 5, 2, S::x1024},
        {"edKf2", 7, 2, S::x1024},
        {"edKf3", 9, 2, S::x1024},
        {"edKf4", 11, 2, S::x1024},
        {"edNumCLL", 13, 1, S::x1},
        {"edTGazKl", 14, 1, S::x10},
        {"edPGazNom", 15, 1, S::x100},
        {"edTRedStart", 16, 1, S::plus40},
        {"edBkNumCL", 17, 1, S::x1},
        {"edCStart", 18, 1, S::x1},
        {"edPshimStart", 19, 1, S::x1},
        {"edTimeInjMin", 20, 1, S::x10},
        {"edTimePContr", 21, 1, S::x10},
        {"edTimeAdapt", 22, 1, S::x10},
        {"edPStart", 23, 1, S::x1},
        {"edTStart", 24, 1, S::plus40},
        {"edTeq", 25, 1, S::x10},
    }};
    return fields;
}

int gasParamIndex(const QString &control)
{
    const auto &fields = gasParamFields();
    for (int i = 0; i < kGasParamCount; ++i)
        if (control == QLatin1StringView(fields[i].control))
            return i;
    return -1;
}

namespace {
// plus40 gives 1 because it is a shift, not a factor; the page encoder and decoder apply the 40
// themselves.
double scaleFactor(GasParamScale s)
{
    switch (s) {
    case GasParamScale::x10:
        return 10.0;
    case GasParamScale::x100:
        return 100.0;
    case GasParamScale::x1024:
        return 1024.0;
    case GasParamScale::x1:
    case GasParamScale::plus40:
        return 1.0;
    }
    return 1.0;
}
} // namespace

QByteArray encodeGasParamPage(const GasParamValues &values)
{
    QByteArray page(kGasParamPageSize, '\0');
    const auto &fields = gasParamFields();
    for (int i = 0; i < kGasParamCount; ++i) {
        const GasParamField &f = fields[i];
        const double offset = f.scale == GasParamScale::plus40 ? 40.0 : 0.0;
        // For example, 30 in a plus40 field is stored as 70, and 0.5 in an x1024 field as 512,
        // bytes 00 02.
        const std::int64_t stored = gasStoredTrunc(values[i], scaleFactor(f.scale), offset);
        if (f.size == 2) {
            const std::uint16_t v = gasLow16(stored);
            page[f.offset] = static_cast<char>(v & 0xFF);
            page[f.offset + 1] = static_cast<char>(v >> 8);
        } else {
            page[f.offset] = static_cast<char>(gasLow8(stored));
        }
    }
    return page;
}

GasParamValues decodeGasParamPage(const QByteArray &page)
{
    GasParamValues values{};
    const auto &fields = gasParamFields();
    for (int i = 0; i < kGasParamCount; ++i) {
        const GasParamField &f = fields[i];
        if (f.size == 2) {
            // Two-byte fields are signed, while the one-byte fields below are read as 0 to 255.
            values[i] = gasI16(page, f.offset) / scaleFactor(f.scale);
            continue;
        }
        const int byte = f.offset < page.size() ? static_cast<std::uint8_t>(page.at(f.offset)) : 0;
        values[i] = f.scale == GasParamScale::plus40 ? byte - 40.0 : byte / scaleFactor(f.scale);
    }
    return values;
}

QByteArray encodeGasConfig(const GasConfigBits &bits)
{
    std::uint8_t b0 = 0, b1 = 0;
    for (int n = 0; n < kGasConfigBits; ++n) {
        if (!bits[n])
            continue;
        // Boxes 3 and 9 set, for example, give the bytes 08 02.
        if (n <= 7)
            b0 |= static_cast<std::uint8_t>(1u << n);
        else
            b1 |= static_cast<std::uint8_t>(1u << (n - 8));
    }
    QByteArray out;
    out.append(static_cast<char>(b0));
    out.append(static_cast<char>(b1 & 0x7F));
    return out;
}

GasConfigBits decodeGasConfig(const QByteArray &bytes)
{
    // Absent bytes read as all boxes clear. Bit 7 of the second byte has no box and is dropped, so
    // decoding and encoding again writes it as 0.
    const std::uint8_t b0 = bytes.size() > 0 ? static_cast<std::uint8_t>(bytes.at(0)) : 0;
    const std::uint8_t b1 = bytes.size() > 1 ? static_cast<std::uint8_t>(bytes.at(1)) : 0;
    GasConfigBits bits{};
    for (int n = 0; n < kGasConfigBits; ++n)
        bits[n] = n <= 7 ? (b0 >> n) & 1 : (b1 >> (n - 8)) & 1;
    return bits;
}

GasErrorBits decodeGasErrors(std::uint8_t byte)
{
    GasErrorBits bits{};
    // Bits 6 and 7 are ignored: 0xC1 reports error bit 0 alone.
    for (int n = 0; n < kGasErrorBits; ++n)
        bits[n] = (byte >> n) & 1;
    return bits;
}

} // namespace ventrak
