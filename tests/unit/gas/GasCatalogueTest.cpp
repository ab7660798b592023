/*
 * Pins down the exact bytes and label that a gas command turns into. cases() pairs filled-in
 * commands with an expected frame lacking its checksum; the parameterised test builds the request,
 * completes the expected frame and compares the two. Separate tests cover commands that must yield
 * no request and the short diagnostic and speed requests, whose expected bytes already include the
 * checksum. Multi-byte values in the data part go out low byte first, while the address before
 * them goes high byte first.
 */
#include "core/gas/GasCatalogue.h"
#include "core/protocol/GasLineFrame.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the literals only group the
// bytes for reading.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text)); }

// Fields not set here keep the defaults of GasCommand, so a row shows just what it changes.
GasCommand cmd(int number, bool write)
{
    GasCommand c;
    c.command = number;
    c.write = write;
    return c;
}

// The parameters window with every field at its minimum.
GasParamValues minimumParams()
{
    // Fields not assigned below stay at zero, which is their minimum. The temperatures need -40
    // because they are sent with 40 added: -40 becomes byte 00.
    GasParamValues v{};
    v[gasParamIndex(u"edTimp"_s)] = 1;
    v[gasParamIndex(u"edTvdkr"_s)] = 1;
    v[gasParamIndex(u"edTzkr"_s)] = 1;
    v[gasParamIndex(u"edPshim"_s)] = 65;
    for (const char *kf : {"edKf1", "edKf2", "edKf3", "edKf4"})
        v[gasParamIndex(QString::fromLatin1(kf))] = 1;
    v[gasParamIndex(u"edPGazNom"_s)] = 0.5;
    v[gasParamIndex(u"edTRedStart"_s)] = -40;
    v[gasParamIndex(u"edPshimStart"_s)] = 100;
    v[gasParamIndex(u"edTStart"_s)] = -40;
    return v;
}

QVector<double> filled(int count, double value) { return QVector<double>(count, value); }

// One row of the catalogue. name becomes part of the test name, so it must consist of letters,
// digits and underscores. label is compared character by character, including the leading space
// that many labels carry.
struct Case {
    const char *name;
    GasCommand command;
    // Expected request without its checksum; the checksum is checked apart.
    QByteArray head;
    QString label;
    bool memoryWrite;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    // The command is taken by value, so a block may go on changing its own c after adding a row
    // without touching the rows already stored. plus is the expected memory-write flag and
    // defaults to false.
    auto add = [&](const char *name, GasCommand c, QByteArray head, QString label, bool plus = false) {
        out.push_back({name, std::move(c), std::move(head), std::move(label), plus});
    };
    add("config_read", cmd(1, false), hex("8510F131 00001B02"), u" EEPROM Читання комплектації"_s);
    {
        // Flags are packed from bit 0 of the first byte upwards. Flag 11 is bit 3 of the second
        // byte and flag 13 is bit 5, so 0x08 + 0x20 gives 00 28.
        GasCommand c = cmd(1, true);
        c.config[11] = true; // Тахометр
        c.config[13] = true; // 3D
        add("config_write_tacho_3d", c, hex("8710F131 01001B82 0028"), u" EEPROM Запис комплектації"_s, true);
    }
    {
        GasCommand c = cmd(1, true);
        c.config.fill(true);
        add("config_write_bit7_of_second_byte_stays_clear", c, hex("8710F131 01001B82 FF7F"),
            u" EEPROM Запис комплектації"_s, true);
    }
    add("params_read", cmd(2, false), hex("8510F131 0000001A"), u" EEPROM Читання параметрів Закладка №1"_s);
    {
        // Coefficients are scaled by 1024: 1.5 gives 1536 = 0x0600, sent as 00 06, and the three
        // left at 1 give 00 04. The leading times are scaled by 10, so 1 becomes 0A, while 65 goes
        // out unscaled as 41.
        GasCommand c = cmd(2, true);
        c.params = minimumParams();
        c.params[gasParamIndex(u"edKf1"_s)] = 1.5;
        add("params_write_kf1_1_5", c,
            hex("9F10F131 0100009A 0A0A410A00 0006 0004 0004 0004 00 00 32 00 00 00 64 00 00 00 00 00 00"),
            u" EEPROM Запис Параметрів Закладка №1"_s, true);
    }
    {
        GasCommand c = cmd(2, true);
        c.params = minimumParams();
        // 2.55 * 100 lands just below 255 in double arithmetic, so cutting off the fraction would
        // send FE instead of the expected FF. The others are 120 + 40 = A0, 25.5 * 10 = FF and 155
        // = 9B.
        c.params[gasParamIndex(u"edPGazNom"_s)] = 2.55;
        c.params[gasParamIndex(u"edTRedStart"_s)] = 120;
        c.params[gasParamIndex(u"edTimeInjMin"_s)] = 25.5;
        c.params[gasParamIndex(u"edPStart"_s)] = 155;
        add("params_write_decimals_give_whole_numbers", c,
            hex("9F10F131 0100009A 0A0A410A00 0004 0004 0004 0004 00 00 FF A0 00 00 64 FF 00 00 9B 00 00"),
            u" EEPROM Запис Параметрів Закладка №1"_s, true);
    }
    add("pressure_read", cmd(4, false), hex("8510F131 00003240"), u" EEPROM Читання графіка поправки по тиску газу"_s);
    {
        // A whole curve takes two bytes per point: 32 points fill 64 bytes, the 40 at the end of
        // the address part. Together with the five bytes before the data that makes 69 = 0x45,
        // hence C5 as format byte.
        GasCommand c = cmd(4, true);
        c.mapValues = filled(32, 1.0);
        QByteArray data;
        for (int i = 0; i < 32; ++i)
            data += hex("0004");
        add("pressure_write_whole", c, hex("C510F131 01003240") + data,
            u"EEPROM Запис графіка поправки по тиску газу"_s, true);
    }
    {
        // A single point is addressed directly: 0x32 + 5 * 2 = 0x3C, with length 02. Only the
        // chosen point travels, 1.25 * 1024 = 0x0500, although the complete curve must be
        // supplied.
        GasCommand c = cmd(4, true);
        c.mapValues = filled(32, 1.0);
        c.mapValues[5] = 1.25;
        c.mapPoint = 5;
        add("pressure_write_point_5", c, hex("8710F131 01003C02 0005"),
            u"EEPROM Запис точки графіка поправки по тиску газу"_s, true);
    }
    {
        // The last point proves the upper bound of the index: 0x32 + 31 * 2 = 0x70.
        GasCommand c = cmd(4, true);
        c.mapValues = filled(32, 1.0);
        c.mapValues[31] = 0.5;
        c.mapPoint = 31;
        add("pressure_write_last_point", c, hex("8710F131 01007002 0002"),
            u"EEPROM Запис точки графіка поправки по тиску газу"_s, true);
    }
    add("gas_temp_read", cmd(5, false), hex("8510F131 00007220"),
        u" EEPROM Читання графіка поправки по температурі газу"_s);
    {
        // Negative corrections use two's complement: -0.5 * 1024 = -512 = 0xFE00, sent as 00 FE.
        GasCommand c = cmd(5, true);
        c.mapValues = filled(16, -0.5);
        QByteArray data;
        for (int i = 0; i < 16; ++i)
            data += hex("00FE");
        add("gas_temp_write_negative", c, hex("A510F131 01007220") + data,
            u"EEPROM Запис графіка поправки по температурі газу"_s, true);
    }
    add("pause_read", cmd(6, false), hex("8510F131 0000B210"), u" EEPROM Читання графіка паузи від температури редуктора"_s);
    {
        // Pauses are sent in tenths, one byte per point, and exact halves round to the even
        // neighbour: 22.5 gives 22 (16), 27.5 gives 28 (1C) and 1.5 gives 2. Rounding halves
        // upwards would turn the first into 17.
        GasCommand c = cmd(6, true);
        c.mapValues = filled(16, 0.0);
        c.mapValues[0] = 2.25;
        c.mapValues[1] = 2.75;
        c.mapValues[2] = 0.15;
        c.mapValues[3] = 1.3;
        add("pause_write_halves_to_even", c, hex("9510F131 0100B210 161C020D 000000000000000000000000"),
            u"EEPROM Запис графіка паузи від температури редуктора"_s, true);
    }
    add("pwm_read", cmd(7, false), hex("8510F131 0000C210"), u" EEPROM Читання графіка наповнення ШІМ напрузі мережі"_s);
    {
        // Unlike the pause curve, this one drops the fraction: 99.9 is sent as 99 = 63, not as
        // 100.
        GasCommand c = cmd(7, true);
        c.mapValues = filled(16, 254);
        c.mapValues[0] = 99.9;
        add("pwm_write_truncates", c, hex("9510F131 0100C210 63FEFEFEFEFEFEFEFEFEFEFEFEFEFEFE"),
            u"EEPROM Запис графіка наповнення ШІМ напрузі мережі"_s, true);
    }
    add("transition_read", cmd(8, false), hex("8510F131 0000D220"),
        u" EEPROM Читання графіка переходу Бензин-Газ по температурі пуску."_s);
    {
        // 40000 = 0x9C40 shows that the values are unsigned 16-bit numbers. 70000 = 0x11170 loses
        // its top digit and leaves 0x1170.
        GasCommand c = cmd(8, true);
        c.mapValues = filled(16, 0);
        c.mapValues[0] = 40000;
        c.mapValues[1] = 70000; // beyond 16 bits: only the low 16 go out
        QByteArray data = hex("409C 7011");
        for (int i = 2; i < 16; ++i)
            data += hex("0000");
        add("transition_write_low_16_bits", c, hex("A510F131 0100D220") + data,
            u"EEPROM Запис графіка переходу Бензин-Газ по температурі пуску."_s, true);
    }
    add("gas_temp_sensor_read", cmd(9, false), hex("8510F131 00009220"),
        u" EEPROM Читання графіка тарування датчика температури газу"_s);
    {
        // Sensor temperatures take one byte with an offset of 40: -40 gives 00, 130 gives AA and 0
        // gives 28. The offset lets temperatures below zero fit into an unsigned byte.
        GasCommand c = cmd(9, true);
        c.mapValues = filled(32, 0);
        c.mapValues[0] = -40;
        c.mapValues[1] = 130;
        QByteArray data = hex("00AA");
        for (int i = 2; i < 32; ++i)
            data += hex("28");
        add("gas_temp_sensor_write_offset", c, hex("A510F131 01009220") + data,
            u"EEPROM Запис графіка тарування датчика температури газу"_s, true);
    }
    add("reducer_sensor_read", cmd(10, false), hex("8510F131 0000F220"),
        u" EEPROM Читання графіка тарування датчика температури редуктора"_s);
    {
        // Same offset as for the gas sensor: 20 + 40 = 60 in all 32 bytes.
        GasCommand c = cmd(10, true);
        c.mapValues = filled(32, 20);
        add("reducer_sensor_write", c, hex("A510F131 0100F220") + QByteArray(32, char(60)),
            u"EEPROM Запис графіка тарування датчика температури редуктора"_s, true);
    }
    {
        // The four rows reuse one command, so the order of the assignments matters. The last byte
        // tells them apart: FF asks, 00 is petrol, 01 is gas and 02 is off.
        GasCommand c = cmd(11, false);
        c.channel = 3;
        add("injector_query", c, hex("8410F141 0103FF"), u" Увімкнення завнішнього керування форсунками."_s);
        c.write = true;
        c.outputOn = true;
        c.fuel = GasInjectorFuel::Petrol;
        add("injector_petrol", c, hex("8410F141 010300"), u" Керування форсунками (БЕНЗИН)"_s);
        c.fuel = GasInjectorFuel::Gas;
        add("injector_gas", c, hex("8410F141 010301"), u" Керування форсунками (ГАЗ)"_s);
        // fuel still holds Gas here, which shows that a switched-off output wins over the chosen
        // fuel.
        c.outputOn = false;
        add("injector_off", c, hex("8410F141 010302"), u" Керування форсунками (ПАЛИВОПОДАЧА ВИМКНЕНА)"_s);
    }
    add("external_control_off", cmd(12, false), hex("8410F141 0000FF"), u" Вимкнення завнішнього керування форсунками."_s);
    {
        // The address moves by two bytes per channel: channel 1 is at 0x05 and channel 4 at 0x05 +
        // 3 * 2 = 0x0B. The label is the same for both channels.
        GasCommand c = cmd(13, true);
        c.channel = 1;
        c.injectorCorrection = 1.25;
        add("injector_correction_1", c, hex("8710F131 01000582 0005"),
            u" EEPROM Запис поправок на продуктивність форсунок 2"_s, true);
        c.channel = 4;
        // 1.010 * 1024 = 1034.24 is sent as 1034 = 0x040A, so the value that reaches the unit
        // differs slightly from the one entered.
        c.injectorCorrection = 1.010;
        add("injector_correction_4", c, hex("8710F131 01000B82 0A04"),
            u" EEPROM Запис поправок на продуктивність форсунок 2"_s, true);
    }
    {
        // Reading leaves outputOn without effect and sends FF; only with write set does the flag
        // choose between 01 and 00.
        GasCommand c = cmd(14, false);
        c.channel = 5;
        add("valve_query", c, hex("8410F141 0105FF"), u" Керування клапаном газу"_s);
        c.write = true;
        c.outputOn = true;
        add("valve_on", c, hex("8410F141 010501"), u" Керування клапаном газу"_s);
        c.outputOn = false;
        add("valve_off", c, hex("8410F141 010500"), u" Керування клапаном газу"_s);
    }
    struct Coef {
        int command;
        int service;
        const char *label;
    };
    // These four commands share one frame layout and differ only in the service id and label, so
    // one loop covers them.
    const Coef coefs[] = {{15, 0x61, " Керування коефіцієнтом по тиску"},
                          {16, 0x71, " Керування коефіцієнтом по температурі"},
                          {19, 0x81, " Керування коефіцієнтом по абсолютному тиску"},
                          {23, 0x91, " Керування коефіцієнтом по обертам"}};
    for (const Coef &k : coefs) {
        const QString label = QString::fromUtf8(k.label);
        const char s = static_cast<char>(k.service);
        // The byte after the service is 01 or 03 for a read, by the switch, and 02 for a write
        // with the switch on. Writing with the switch off gives the same frame as reading with it
        // off.
        GasCommand c = cmd(k.command, false);
        c.coefficientOn = true;
        add("coef_read_on", c, hex("8410F1") + s + hex("010000"), label);
        c.coefficientOn = false;
        add("coef_read_off", c, hex("8410F1") + s + hex("030000"), label);
        c.write = true;
        // Set on purpose to a value other than zero: with the switch off, the coefficient must not
        // appear in the frame, whose last two bytes stay 00 00.
        c.coefficient = 1.5;
        add("coef_write_off", c, hex("8410F1") + s + hex("030000"), label);
        c.coefficientOn = true;
        c.coefficient = 1.010;
        add("coef_write_1_010", c, hex("8410F1") + s + hex("020A04"), label);
    }
    add("axis_start", cmd(17, false), hex("8510F131 00001701"),
        u" EEPROM Запит на початок координат осі Х для графіка поправки по тиску."_s);
    // The write flag has no influence on this command, so both modes must give the same read
    // request.
    add("axis_start_write_mode", cmd(17, true), hex("8510F131 00001701"),
        u" EEPROM Запит на початок координат осі Х для графіка поправки по тиску."_s);
    add("abs_mpx_read", cmd(18, false), hex("8510F131 00011220"),
        u" EEPROM Читання графіка поправки по абсолютному тиску в ресивері MXP5700A"_s);
    {
        GasCommand c = cmd(18, true);
        c.mapValues = filled(16, 1.0);
        QByteArray data;
        for (int i = 0; i < 16; ++i)
            data += hex("0004");
        add("abs_mpx_write", c, hex("A510F131 01011220") + data,
            u"EEPROM Запис графіка поправки по абсолютному тиску в ресивері MXP5700A"_s, true);
    }
    add("abs_siemens_read", cmd(20, false), hex("8510F131 00013238"),
        u" EEPROM Читання графіка поправки по абсолютному тиску в ресивері SIMENS"_s);
    {
        // This curve has 28 points rather than 16, so its length is 56 = 0x38 and the format byte
        // is 0x80 + 5 + 56 = BD.
        GasCommand c = cmd(20, true);
        c.mapValues = filled(28, 2.0);
        QByteArray data;
        for (int i = 0; i < 28; ++i)
            data += hex("0008");
        add("abs_siemens_write", c, hex("BD10F131 01013238") + data,
            u"EEPROM Запис графіка поправки по абсолютному тиску в ресивері SIMENS"_s, true);
    }
    add("errors_read", cmd(21, false), hex("8510F131 00001A01"), u" Читання помилок з EEPROM"_s);
    // Clearing sends a single zero byte. The row leaves plus at false, so the request is expected
    // without the memory-write flag that the curve and parameter writes carry.
    add("errors_clear", cmd(21, true), hex("8610F131 01001A01 00"), u" Очистка помилок в EEPROM"_s);
    add("rpm_read", cmd(22, false), hex("8510F131 00016A38"), u" EEPROM Читання графіка поправки від обертів двигуна"_s);
    {
        GasCommand c = cmd(22, true);
        c.mapValues = filled(28, 0.75);
        QByteArray data;
        for (int i = 0; i < 28; ++i)
            data += hex("0003");
        add("rpm_write", c, hex("BD10F131 01016A38") + data, u"EEPROM Запис графіка поправки від обертів двигуна"_s,
            true);
    }
    add("passport", cmd(24, false), hex("8210F101 01"), u" Читання паспорта ЕБК"_s);
    // As with the axis start, write mode changes nothing in the passport request.
    add("passport_write_mode", cmd(24, true), hex("8210F101 01"), u" Читання паспорта ЕБК"_s);
    return out;
}

// Adds no set-up of its own; it only carries a Case as parameter so that a failure is reported
// under the name of its row.
class GasCatalogueRow : public ::testing::TestWithParam<Case> {};

TEST_P(GasCatalogueRow, BuildsTheRequestByteForByte)
{
    const Case &c = GetParam();
    const auto req = buildGasRequest(c.command);
    // Must be an ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(req.has_value());
    // Compared as spaced hex text, so a mismatch prints readable bytes.
    EXPECT_EQ(req->bytes.toHex(' ').toStdString(), gasline::withChecksum(c.head).toHex(' ').toStdString());
    EXPECT_EQ(req->label.toStdString(), c.label.toStdString());
    EXPECT_EQ(req->isMemoryWrite, c.memoryWrite);
    // The format byte counts the bytes from the service id to the checksum.
    EXPECT_EQ((static_cast<std::uint8_t>(req->bytes.at(0)) & 0x7F) + 4, req->bytes.size());
}

// Test names within a suite must be unique; the appended index keeps them so even if two rows
// share a name.
INSTANTIATE_TEST_SUITE_P(Catalogue, GasCatalogueRow, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name) + "_" + std::to_string(info.index); });

TEST(GasCatalogue, ParameterWriteIs35BytesWithTheWorkedBeginning)
{
    GasCommand c = cmd(2, true);
    c.params = minimumParams();
    c.params[gasParamIndex(u"edKf1"_s)] = 1.5;
    const auto req = buildGasRequest(c);
    ASSERT_TRUE(req);
    // 3 header bytes, 5 for service, mode, address and length, 26 of data and 1 checksum. The size
    // is asserted first because the lines below rely on it.
    ASSERT_EQ(req->bytes.size(), 35);
    EXPECT_TRUE(req->bytes.startsWith(hex("9F10F131010000 9A0A0A410A000006")));
    EXPECT_EQ(static_cast<std::uint8_t>(req->bytes.back()), gasline::checksum(req->bytes.left(34)));
}

// A command that cannot be expressed must give an empty optional, not a partial frame. The rows
// differ from valid commands in as little as possible, so that the named reason is what causes the
// refusal.
TEST(GasCatalogue, CommandsWithoutARowBuildNothing)
{
    struct NoRow {
        const char *what;
        GasCommand c;
    };
    std::vector<NoRow> rows;
    rows.push_back({"unknown 3", cmd(3, false)});
    rows.push_back({"unknown 0", cmd(0, true)});
    rows.push_back({"unknown 25", cmd(25, false)});
    rows.push_back({"13 read", cmd(13, false)});
    // Command 12 refuses write mode, whereas 17 and 24 ignore it.
    rows.push_back({"12 write", cmd(12, true)});
    {
        GasCommand c = cmd(13, true);
        c.channel = 5;
        rows.push_back({"13 channel 5", c});
    }
    {
        GasCommand c = cmd(11, true);
        c.outputOn = true; // neither fuel chosen
        rows.push_back({"11 on without fuel", c});
    }
    // These curves can only be written whole. The values have the right length for the map and
    // index 2 is in range, so mapPoint being set is the sole reason for refusal.
    for (int number : {5, 6, 7, 8, 9, 10, 18, 20, 22}) {
        GasCommand c = cmd(number, true);
        c.mapValues = filled(gasMapInfo(*gasMapForCommand(number)).points, 1.0);
        c.mapPoint = 2;
        rows.push_back({"single point outside pressureMap", c});
    }
    {
        GasCommand c = cmd(4, true);
        c.mapValues = filled(32, 1.0);
        // One past the end: 32 points have the indexes 0 to 31.
        c.mapPoint = 32;
        rows.push_back({"point beyond the map", c});
    }
    {
        GasCommand c = cmd(4, true);
        // One value short. Sending it would leave the data shorter than the length announced in
        // the frame.
        c.mapValues = filled(31, 1.0);
        rows.push_back({"curve of the wrong length", c});
    }
    for (const NoRow &r : rows)
        EXPECT_FALSE(buildGasRequest(r.c).has_value()) << r.what;
}

TEST(GasCatalogue, DiagnosticAndSpeedRequests)
{
    // The last byte is the sum of the others modulo 256: 82 + 10 + F1 + 21 + 01 = 1A5 in hex, so
    // A5.
    EXPECT_EQ(gasDiagnosticRequest(true).bytes, hex("8210F12101A5"));
    EXPECT_EQ(gasDiagnosticRequest(false).bytes, hex("8210F12102A6"));
    EXPECT_EQ(gasDiagnosticRequest(false).label, u" Запита на діагностику."_s);
    const char *speed[] = {"8210F1110094", "8210F1110195", "8210F1110296", "8210F1110397", "8210F1110498"};
    const int bauds[] = {9600, 19200, 38400, 57600, 115200};
    for (int code = 0; code < 5; ++code) {
        EXPECT_EQ(gasSpeedRequest(code), hex(speed[code])) << code;
        // The answer code is 0xF0 plus the code that was requested, so 0xF3 stands for 57600.
        EXPECT_EQ(gasBaudForAnswerCode(0xF0 + code), bauds[code]);
    }
    // Codes just outside 0 to 4 give no request, and answers outside 0xF0 to 0xF4 give no speed.
    EXPECT_FALSE(gasSpeedRequest(5));
    EXPECT_FALSE(gasSpeedRequest(-1));
    EXPECT_FALSE(gasBaudForAnswerCode(0xF5));
    EXPECT_FALSE(gasBaudForAnswerCode(0x00));
}

} // namespace
