#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <optional>

namespace ventrak {

// Conversion of a displayed value to the integer the controller stores.
// The product is cleaned of binary floating-point noise first, so a value
// typed with no more decimals than its field shows gives the whole number it
// denotes (2.55 x 100 is 255, not 254).
double cleanGasProduct(double value, double factor, double offset = 0.0);
// Truncated toward zero.
std::int64_t gasStoredTrunc(double value, double factor, double offset = 0.0);
// Nearest whole number, halves to even.
std::int64_t gasStoredRound(double value, double factor, double offset = 0.0);
// Only the low bits of a stored value go on the line.
inline std::uint8_t gasLow8(std::int64_t v) { return static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) & 0xFF); }
inline std::uint16_t gasLow16(std::int64_t v) { return static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFF); }
// Little-endian signed 16-bit value of the controller memory.
std::int16_t gasI16(const QByteArray &bytes, int offset);

// The ten maps of the controller memory.
enum class GasMap {
    pressureMap,
    gasTempMap,
    gasTempSensorMap,
    pauseMap,
    pwmMap,
    transitionMap,
    reducerTempSensorMap,
    absMpxMap,
    absSiemensMap,
    rpmMap,
};
constexpr int kGasMapCount = 10;

enum class GasMapEncoding {
    I16x1024, // signed 16-bit = y x 1024
    I16,      // signed 16-bit = y
    U8Plus40, // byte = y + 40
    U8x10,    // byte = y x 10, rounded halves to even
    U8,       // byte = y
};

struct GasMapInfo {
    GasMap map;
    const char *key;   // name in code and settings
    std::uint16_t address;
    int points;
    GasMapEncoding encoding;
    int command;       // number of the read / write command
    int bytesPerPoint() const
    {
        return encoding == GasMapEncoding::I16x1024 || encoding == GasMapEncoding::I16 ? 2 : 1;
    }
    int byteCount() const { return points * bytesPerPoint(); }
};

const GasMapInfo &gasMapInfo(GasMap map);
const std::array<GasMapInfo, kGasMapCount> &gasMaps();
std::optional<GasMap> gasMapForCommand(int command);

// Stored integer of one displayed point (before taking the low bits).
std::int64_t encodeGasMapPoint(GasMap map, double value);
// Bytes of one point, as written to the controller.
QByteArray encodeGasMapPointBytes(GasMap map, double value);
// Bytes of a whole map; nullopt when the number of values is not the map's.
std::optional<QByteArray> encodeGasMap(GasMap map, const QVector<double> &values);
// Displayed values of the points held in `data` (missing bytes read as 0).
QVector<double> decodeGasMap(GasMap map, const QByteArray &data);

// The 26-byte parameter page at address 0.
enum class GasParamScale { x1, x10, x100, x1024, plus40 };
struct GasParamField {
    const char *control; // objectName of its edit in the parameters window
    int offset;
    int size;
    GasParamScale scale;
};
constexpr int kGasParamCount = 22;
constexpr int kGasParamPageSize = 26;
constexpr int kGasAxisStartOffset = 23; // edPStart: origin of the pressure map's axis
const std::array<GasParamField, kGasParamCount> &gasParamFields();
int gasParamIndex(const QString &control); // -1 when unknown
using GasParamValues = std::array<double, kGasParamCount>;
QByteArray encodeGasParamPage(const GasParamValues &values);
GasParamValues decodeGasParamPage(const QByteArray &page);

// Configuration bytes at 0x001B: check box n is bit n of byte 0 for n <= 7,
// bit n - 8 of byte 1 for n >= 8; bit 7 of byte 1 is always written 0.
constexpr int kGasConfigBits = 15;
using GasConfigBits = std::array<bool, kGasConfigBits>;
QByteArray encodeGasConfig(const GasConfigBits &bits);
GasConfigBits decodeGasConfig(const QByteArray &bytes);

// Error byte at 0x001A: bits 0-5.
constexpr int kGasErrorBits = 6;
using GasErrorBits = std::array<bool, kGasErrorBits>;
GasErrorBits decodeGasErrors(std::uint8_t byte);

} // namespace ventrak

Q_DECLARE_METATYPE(ventrak::GasMap)
