/*
 * Turns a queued GasCommand into the exact bytes to send, with a log label and a mark for memory
 * writes. buildGasRequest first hands map commands to mapRequest, then picks a row by command
 * number; the coefficient commands share coefficientRequest. These rows are written without a
 * checksum and go through finish, which appends it. The first byte of a row is 0x80 plus the
 * number of bytes from the service id on, so it must change whenever a row gains or loses a byte.
 */
#include "core/gas/GasCatalogue.h"

#include "core/protocol/GasLineFrame.h"

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

QByteArray bytesOf(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(static_cast<char>(b & 0xFF));
    return out;
}

GasRequest finish(QByteArray head, const QString &label, bool memoryWrite = false)
{
    return GasRequest{gasline::withChecksum(head), label, memoryWrite};
}

// Data values go out low byte first, so a stored 1280 (0x0500) becomes 00 05. Addresses in the
// rows below go high byte first and must not be passed through here.
QByteArray le16(std::int64_t stored)
{
    const std::uint16_t v = gasLow16(stored);
    return bytesOf({v & 0xFF, v >> 8});
}

struct MapTexts {
    int command;
    QString read;
    QString write;
};

// Finds the log labels by command number, or null for a command without a row. mapRequest uses the
// result unchecked, so every command that gasMapForCommand accepts needs an entry in this table.
const MapTexts *mapTexts(int command)
{
    static const MapTexts texts[] = {
        {gascmd::PressureMap, u" EEPROM Читання графіка поправки по тиску газу"_s,
         u"EEPROM Запис графіка поправки по тиску газу"_s},
        {gascmd::GasTempMap, u" EEPROM Читання графіка поправки по температурі газу"_s,
         u"EEPROM Запис графіка поправки по температурі газу"_s},
        {gascmd::PauseMap, u" EEPROM Читання графіка паузи від температури редуктора"_s,
         u"EEPROM Запис графіка паузи від температури редуктора"_s},
        {gascmd::PwmMap, u" EEPROM Читання графіка наповнення ШІМ напрузі мережі"_s,
         u"EEPROM Запис графіка наповнення ШІМ напрузі мережі"_s},
        {gascmd::TransitionMap, u" EEPROM Читання графіка переходу Бензин-Газ по температурі пуску."_s,
         u"EEPROM Запис графіка переходу Бензин-Газ по температурі пуску."_s},
        {gascmd::GasTempSensorMap, u" EEPROM Читання графіка тарування датчика температури газу"_s,
         u"EEPROM Запис графіка тарування датчика температури газу"_s},
        {gascmd::ReducerTempSensorMap, u" EEPROM Читання графіка тарування датчика температури редуктора"_s,
         u"EEPROM Запис графіка тарування датчика температури редуктора"_s},
        {gascmd::AbsMpxMap, u" EEPROM Читання графіка поправки по абсолютному тиску в ресивері MXP5700A"_s,
         u"EEPROM Запис графіка поправки по абсолютному тиску в ресивері MXP5700A"_s},
        {gascmd::AbsSiemensMap, u" EEPROM Читання графіка поправки по абсолютному тиску в ресивері SIMENS"_s,
         u"EEPROM Запис графіка поправки по абсолютному тиску в ресивері SIMENS"_s},
        {gascmd::RpmMap, u" EEPROM Читання графіка поправки від обертів двигуна"_s,
         u"EEPROM Запис графіка поправки від обертів двигуна"_s},
    };
    for (const auto &t : texts)
        if (t.command == command)
            return &t;
    return nullptr;
}

// Builds one of three requests: a read of the whole map, a write of the whole map when mapPoint is
// -1, or a write of a single point. Address and size come from the map's layout entry, so read and
// write cover the same memory.
std::optional<GasRequest> mapRequest(const GasCommand &c, GasMap map)
{
    const GasMapInfo &info = gasMapInfo(map);
    const MapTexts *texts = mapTexts(c.command);
    const int ah = info.address >> 8;
    const int al = info.address & 0xFF;
    if (!c.write)
        return finish(bytesOf({0x85, 0x10, 0xF1, 0x31, 0x00, ah, al, info.byteCount()}), texts->read);
    if (c.mapPoint == -1) {
        const auto data = encodeGasMap(map, c.mapValues);
        // Values that cannot be encoded for this map give no request at all, rather than a partial
        // write.
        if (!data)
            return std::nullopt;
        // The five are service, mode, two address bytes and the count. A map of 64 bytes gives n =
        // 69 and the format byte 0xC5; n has to stay below 128 to fit the seven length bits.
        const int n = 5 + info.byteCount();
        return finish(bytesOf({0x80 + n, 0x10, 0xF1, 0x31, 0x01, ah, al, info.byteCount()}) + *data,
                      texts->write, true);
    }
    // Single points are written for the pressure map only.
    if (map != GasMap::pressureMap || c.mapPoint < 0 || c.mapPoint >= info.points
        || c.mapPoint >= c.mapValues.size())
        return std::nullopt;
    // Each point takes two bytes, so point 3 lies 6 bytes after the start of the map.
    const int address = info.address + 2 * c.mapPoint;
    return finish(bytesOf({0x87, 0x10, 0xF1, 0x31, 0x01, address >> 8, address & 0xFF, 0x02})
                      + encodeGasMapPointBytes(map, c.mapValues.at(c.mapPoint)),
                  u"EEPROM Запис точки графіка поправки по тиску газу"_s, true);
}

// Switching off is tested first and wins over a write. The sub-function is 3 for off, 1 for on
// without a value and 2 for on with the coefficient in the last two bytes; the first two forms
// fill those bytes with zeros to keep the length at 4.
std::optional<GasRequest> coefficientRequest(const GasCommand &c, int service, const QString &label)
{
    if (!c.coefficientOn)
        return finish(bytesOf({0x84, 0x10, 0xF1, service, 0x03, 0x00, 0x00}), label);
    if (!c.write)
        return finish(bytesOf({0x84, 0x10, 0xF1, service, 0x01, 0x00, 0x00}), label);
    return finish(bytesOf({0x84, 0x10, 0xF1, service, 0x02}) + le16(gasStoredTrunc(c.coefficient, 1024.0)),
                  label);
}

} // namespace

std::optional<GasRequest> buildGasRequest(const GasCommand &c)
{
    // Map commands are settled here, before the switch, which is why they have no case below.
    if (const auto map = gasMapForCommand(c.command))
        return mapRequest(c, *map);

    switch (c.command) {
    case gascmd::Config:
        if (!c.write)
            return finish(bytesOf({0x85, 0x10, 0xF1, 0x31, 0x00, 0x00, 0x1B, 0x02}),
                          u" EEPROM Читання комплектації"_s);
        // The length 7 leaves room for exactly two data bytes after the count, so encodeGasConfig
        // has to return two.
        return finish(bytesOf({0x87, 0x10, 0xF1, 0x31, 0x01, 0x00, 0x1B, 0x82}) + encodeGasConfig(c.config),
                      u" EEPROM Запис комплектації"_s, true);
    case gascmd::Params:
        if (!c.write)
            return finish(bytesOf({0x85, 0x10, 0xF1, 0x31, 0x00, 0x00, 0x00, 0x1A}),
                          u" EEPROM Читання параметрів Закладка №1"_s);
        // The length is 31: five leading bytes plus the 26 (0x1A) that the read above asks for. A
        // change in the size of the parameter page must be carried into the length and count bytes
        // of both rows.
        return finish(bytesOf({0x9F, 0x10, 0xF1, 0x31, 0x01, 0x00, 0x00, 0x9A}) + encodeGasParamPage(c.params),
                      u" EEPROM Запис Параметрів Закладка №1"_s, true);
    case gascmd::Injector:
        // The order of the tests matters: without the write flag neither outputOn nor the fuel is
        // looked at, and with the output off the fuel is ignored.
        if (!c.write)
            return finish(bytesOf({0x84, 0x10, 0xF1, 0x41, 0x01, c.channel, 0xFF}),
                          u" Увімкнення завнішнього керування форсунками."_s);
        if (!c.outputOn)
            return finish(bytesOf({0x84, 0x10, 0xF1, 0x41, 0x01, c.channel, 0x02}),
                          u" Керування форсунками (ПАЛИВОПОДАЧА ВИМКНЕНА)"_s);
        if (c.fuel == GasInjectorFuel::Petrol)
            return finish(bytesOf({0x84, 0x10, 0xF1, 0x41, 0x01, c.channel, 0x00}),
                          u" Керування форсунками (БЕНЗИН)"_s);
        if (c.fuel == GasInjectorFuel::Gas)
            return finish(bytesOf({0x84, 0x10, 0xF1, 0x41, 0x01, c.channel, 0x01}),
                          u" Керування форсунками (ГАЗ)"_s);
        // The output is on but no fuel is chosen, so there is nothing definite to send.
        return std::nullopt;
    case gascmd::ExternalControlOff:
        if (c.write)
            return std::nullopt;
        return finish(bytesOf({0x84, 0x10, 0xF1, 0x41, 0x00, 0x00, 0xFF}),
                      u" Вимкнення завнішнього керування форсунками."_s);
    case gascmd::InjectorCorrection: {
        // The range check keeps the computed address inside the four correction words; another
        // channel would write over neighbouring memory.
        if (!c.write || c.channel < 1 || c.channel > 4)
            return std::nullopt;
        // Channels 1 to 4 give the addresses 0x05, 0x07, 0x09 and 0x0B, two bytes apart.
        const int address = 0x05 + 2 * (c.channel - 1);
        return finish(bytesOf({0x87, 0x10, 0xF1, 0x31, 0x01, 0x00, address, 0x82})
                          + le16(gasStoredTrunc(c.injectorCorrection, 1024.0)),
                      u" EEPROM Запис поправок на продуктивність форсунок 2"_s, true);
    }
    case gascmd::GasValve:
        // The channel byte is fixed at 5, so c.channel has no effect here. Without the write flag
        // the state byte is 0xFF, whatever outputOn says.
        return finish(bytesOf({0x84, 0x10, 0xF1, 0x41, 0x01, 0x05, !c.write ? 0xFF : (c.outputOn ? 0x01 : 0x00)}),
                      u" Керування клапаном газу"_s);
    case gascmd::CoefPressure:
        return coefficientRequest(c, 0x61, u" Керування коефіцієнтом по тиску"_s);
    case gascmd::CoefGasTemp:
        return coefficientRequest(c, 0x71, u" Керування коефіцієнтом по температурі"_s);
    case gascmd::CoefAbsPressure:
        return coefficientRequest(c, 0x81, u" Керування коефіцієнтом по абсолютному тиску"_s);
    case gascmd::CoefRpm:
        return coefficientRequest(c, 0x91, u" Керування коефіцієнтом по обертам"_s);
    case gascmd::AxisStart:
        // This is a read of one byte in either mode; c.write is not consulted.
        return finish(bytesOf({0x85, 0x10, 0xF1, 0x31, 0x00, 0x00, 0x17, 0x01}),
                      u" EEPROM Запит на початок координат осі Х для графіка поправки по тиску."_s);
    case gascmd::Errors:
        if (!c.write)
            return finish(bytesOf({0x85, 0x10, 0xF1, 0x31, 0x00, 0x00, 0x1A, 0x01}), u" Читання помилок з EEPROM"_s);
        return finish(bytesOf({0x86, 0x10, 0xF1, 0x31, 0x01, 0x00, 0x1A, 0x01, 0x00}), u" Очистка помилок в EEPROM"_s);
    case gascmd::Passport:
        return finish(bytesOf({0x82, 0x10, 0xF1, 0x01, 0x01}), u" Читання паспорта ЕБК"_s);
    default:
        return std::nullopt;
    }
}

GasRequest gasDiagnosticRequest(bool extended)
{
    // These rows already end in their checksum and so bypass finish. For the extended one 82 + 10
    // + F1 + 21 + 01 is 0x1A5, of which the low byte A5 is kept; editing a byte means working out
    // the last one again.
    return GasRequest{extended ? bytesOf({0x82, 0x10, 0xF1, 0x21, 0x01, 0xA5}) : bytesOf({0x82, 0x10, 0xF1, 0x21, 0x02, 0xA6}),
                      u" Запита на діагностику."_s, false};
}

std::optional<QByteArray> gasSpeedRequest(int speedCode)
{
    if (speedCode < 0 || speedCode > 4)
        return std::nullopt;
    return gasline::withChecksum(bytesOf({0x82, 0x10, 0xF1, 0x11, speedCode}));
}

std::optional<int> gasBaudForSpeedCode(int speedCode)
{
    static constexpr int bauds[] = {9600, 19200, 38400, 57600, 115200};
    // Guards the array index below; the bounds must follow the length of the table.
    if (speedCode < 0 || speedCode > 4)
        return std::nullopt;
    return bauds[speedCode];
}

std::optional<int> gasBaudForAnswerCode(int answerCode)
{
    // An answer of 0xF4 becomes code 4 and so 115200. Anything below 0xF0 turns negative and is
    // rejected by the range check of gasBaudForSpeedCode.
    return gasBaudForSpeedCode(answerCode - 0xF0);
}

} // namespace ventrak
