// The explorer's grid rows and its decoder, read from files built byte by byte.
#include "core/logs/LogFields.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"
#include "support/LogBuilder.h"
#include "support/TableLines.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::testing::LogBuilder;

namespace {

const QString kConfig = QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG");
const QLocale kUk(QLocale::Ukrainian, QLocale::Ukraine);

// The folder is made on first use, shared by the tests that call this and removed when the program
// ends.
QTemporaryDir &tmp()
{
    static QTemporaryDir d;
    return d;
}

// Returns the match that follows `skip` earlier ones, so skip = 1 gives the second row of that
// name. The counter drops only on a matching name, because && stops at the first false operand.
// The pointer leads into the caller's list and is valid only while that list lives unchanged;
// nullptr means no such row.
const LogRow *rowNamed(const QList<LogRow> &rows, const QString &name, int skip = 0)
{
    for (const LogRow &r : rows)
        if (r.name() == name && skip-- == 0)
            return &r;
    return nullptr;
}

TEST(LogRows, GasOnlyGridIsTheGasTableMovedByTwelve)
{
    const auto kind = *logKindForExtension(u".LOG9"_s);
    const QList<LogRow> rows = buildLogRows(kind, kConfig);
    const TableLoad table = loadLiveTable(kConfig + u"/TableGBO.cfg"_s, 0);
    ASSERT_EQ(rows.size(), table.rows.size());
    // The grid must keep the table's order as well as its size, since rows are compared by index.
    // A table start of 5 becomes log position 17.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name(), table.rows[i][LiveCol::Name]);
        EXPECT_EQ(rows[i].field.position, table.rows[i][LiveCol::Start].toInt() + 12);
    }
    // Table position 5 reads record byte 4.
    LogBuilder b(u".LOG9"_s);
    b.addRecords(2);
    // Log position 13 is byte 0 of a record, so position 17 is byte 4. The raw record and readRaw
    // must agree on it.
    b.setByte(1, 5 + 12, 0x42);
    LogFile log;
    ASSERT_TRUE(log.open(b.write(tmp().path())));
    EXPECT_EQ(uchar(log.readRecord(1)[4]), 0x42);
    EXPECT_EQ(readRaw(log, 1, 5 + 12, 1), 0x42);
}

// A damaged gas table: the explorer's grid (and so the export) shows the
// rows the live grids show, without the lines that cannot be decoded.
TEST(LogRows, RowsOfADamagedTableThatCannotBeDecodedAreLeftOut)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"TableGBO.cfg"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    using ventrak::test::liveLine;
    // After the heading come two good rows with three bad ones between them: a count that is no
    // number, a line of junk and an unknown code, 77. A bad line must not end the reading, or the
    // last good row would be lost.
    const QStringList lines{
        u"Heading"_s,
        liveLine(u"Pgaz"_s, u"atm"_s, u" 13"_s, u"2"_s, u" 8"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Gas pressure"_s),
        liveLine(u"Xx"_s, u"u"_s, u" 14"_s, u"x"_s, u" 0"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Count is not a number"_s),
        u"~~~ junk junk junk junk junk"_s,
        liveLine(u"Cd"_s, u"u"_s, u" 15"_s, u"1"_s, u"77"_s, u"0"_s, u" 0"_s, u" 0"_s, u"No such code"_s),
        liveLine(u"Tgaz"_s, u"C"_s, u" 12"_s, u"1"_s, u" 5"_s, u"0"_s, u" 0"_s, u" 0"_s, u"Gas temperature"_s),
    };
    f.write(lines.join(u"\r\n"_s).toUtf8());
    // Closing flushes the buffered text, without which buildLogRows could read an incomplete
    // table.
    f.close();
    const QList<LogRow> rows = buildLogRows(*logKindForExtension(u".LOG9"_s), dir.path());
    QStringList names;
    for (const LogRow &r : rows)
        names.append(r.name());
    EXPECT_EQ(names, (QStringList{u"Pgaz"_s, u"Tgaz"_s}));
}

TEST(LogRows, CombinedGridHasBothSeparatorsAndGasRowsAt126)
{
    const auto kind = *logKindForExtension(u".LOGS12"_s);
    const QList<LogRow> rows = buildLogRows(kind, kConfig);
    // -1 stands for a separator not found, so the checks below fail on a missing one before it is
    // used as an index.
    int a = -1, b = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].type == LogRow::Type::SeparatorA)
            a = i;
        if (rows[i].type == LogRow::Type::SeparatorB)
            b = i;
    }
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    EXPECT_EQ(rows[a].cells[LiveCol::Background], u"10"_s);
    EXPECT_EQ(rows[b].cells[LiveCol::Background], u"-1"_s);
    EXPECT_EQ(rows[a + 1].field.position, 222); // the fuel rows follow separator A
    // Gas pressure: frame position 13 of the extended answer.
    const LogRow *pgaz = rowNamed(rows, u"PGaz"_s);
    ASSERT_NE(pgaz, nullptr);
    EXPECT_EQ(pgaz->field.position, 13 + 126);
    LogBuilder log12(u".LOGS12"_s);
    log12.addRecords(3);
    // Position 139 is record byte 126. The word is stored high byte first, so 143 leaves 0 there
    // and 143 in the next byte.
    log12.setWord(2, 13 + 126, 143);
    LogFile log;
    ASSERT_TRUE(log.open(log12.write(tmp().path())));
    // Record byte position + 113.
    EXPECT_EQ(uchar(log.readRecord(2)[13 + 113]), 0);
    // The cast matters: where char is signed, 143 would come out as -113.
    EXPECT_EQ(uchar(log.readRecord(2)[13 + 113 + 1]), 143);
    EXPECT_EQ(*rowValueText(log, *pgaz, 2, false, {}, kUk), u"0,780"_s);
    EXPECT_EQ(*rowValueText(log, *pgaz, 1, false, {}, kUk), u"0,00"_s);
    // A separator gives no value at all, which differs from a row whose text is empty.
    EXPECT_FALSE(rowValueText(log, rows[a], 2, false, {}, kUk).has_value());
}

TEST(LogRows, NonCombinedKindsReadTheGasPartWhereTheWriterPutIt)
{
    // S05: 40-byte engine part, gas part from record byte 42.
    const auto kind = *logKindForExtension(u".LOGS05"_s);
    const QList<LogRow> rows = buildLogRows(kind, kConfig);
    const LogRow *tgaz = rowNamed(rows, u"TGaz"_s);
    ASSERT_NE(tgaz, nullptr);
    LogBuilder b(u".LOGS05"_s);
    b.addRecords(2);
    // Short answer: gas temperature at frame position 9 is gas part byte 4.
    b.setByte(1, 13 + 42 + (9 - 5), 75);
    LogFile log;
    ASSERT_TRUE(log.open(b.write(tmp().path())));
    EXPECT_EQ(*rowValueText(log, *tgaz, 1, false, {}, kUk), u"35"_s);
}

// One raw value with the code, bit and formula switch that decode it, and the text and number it
// must give.
struct DecodeCase {
    const char *name;
    int raw;
    int code;
    int bit;
    bool sw;
    const char16_t *text;
    double number;
};

class ExplorerDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ExplorerDecode, TextAndNumber)
{
    const auto &c = GetParam();
    // The raw value is handed in directly, so position and count stay fixed and only code and bit
    // vary.
    const FieldSpec f{13, 2, c.code, c.bit};
    EXPECT_EQ(decodeLogText(c.raw, f, c.sw, kUk), QString::fromUtf16(c.text));
    EXPECT_NEAR(decodeLogValue(c.raw, f, c.sw), c.number, 1e-6);
}

// The pairs around raw 43 pin the lower limit of the pressure codes. Code 11 turns the same raw
// 100 into 338 or 161,2 depending on the switch, and the switched form keeps one decimal. Raw 0x08
// has bit 3 set, so the bit case gives "Так" and 1. Codes without an explorer form give empty text
// and 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, ExplorerDecode,
    ::testing::Values(DecodeCase{"separator", 500, -1, 0, false, u"-----", 0},
                      DecodeCase{"gasPressureBelow44", 43, 8, 0, false, u"0,00", 0},
                      DecodeCase{"gasPressure", 143, 8, 0, false, u"0,780", 0.780005216},
                      DecodeCase{"absPressureBelow44", 43, 11, 0, false, u"0", 0},
                      DecodeCase{"absPressure", 100, 11, 0, false, u"338", 337.899193},
                      DecodeCase{"absPressureSiemensOneDecimal", 100, 11, 0, true, u"161,2", 161.151786},
                      DecodeCase{"clockHasNoExplorerForm", 3725, 13, 0, false, u"", 0},
                      DecodeCase{"unknownCode", 5, 14, 0, false, u"", 0},
                      DecodeCase{"bit", 0x08, 10, 3, false, u"Так", 1},
                      DecodeCase{"tenths", -49, 1, 0, false, u"-4,9", -4.9}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExplorerRead, FieldsOutsideTheFileReadZero)
{
    LogBuilder b(u".LOG5"_s);
    b.addRecords(2);
    // 0xFFCE is 65486 and must read as -49, that is raw - 65535, not the -50 of two's complement.
    b.setWord(0, 28, 0xFFCE);
    b.setWord(1, 28, 0x0102);
    LogFile log;
    ASSERT_TRUE(log.open(b.write(tmp().path())));
    EXPECT_EQ(readRaw(log, 0, 28, 2), -49);
    EXPECT_EQ(readRaw(log, 1, 28, 2), 0x0102);
    // Records -1 and 2 lie just outside the two that exist. These, a zero byte count and a file
    // never opened must all give 0 instead of failing.
    EXPECT_EQ(readRaw(log, -1, 28, 2), 0);
    EXPECT_EQ(readRaw(log, 2, 28, 2), 0);
    EXPECT_EQ(readRaw(log, 1, 13 + 41, 2), 0); // last byte of the file plus one
    EXPECT_EQ(readRaw(log, 1, 28, 0), 0);
    LogFile closed;
    EXPECT_EQ(readRaw(closed, 0, 28, 2), 0);
}

TEST(ExplorerRead, FormulaSwitchComesFromTheRecordedGasFrame)
{
    LogBuilder b(u".LOGS12"_s);
    b.addRecords(2);
    // The switch is bit 0x20 at gas frame position 7, here log position 133. Only record 1 has it,
    // so it must be looked up for each record and not once per log. In the gas-only log the same
    // byte is at position 19.
    b.setByte(1, 7 + 126, 0x20);
    LogFile log;
    ASSERT_TRUE(log.open(b.write(tmp().path())));
    EXPECT_FALSE(decode11SwitchOf(log, 0));
    EXPECT_TRUE(decode11SwitchOf(log, 1));
    LogBuilder g(u".LOG9"_s);
    g.addRecords(1);
    g.setByte(0, 7 + 12, 0x20);
    LogFile gas;
    ASSERT_TRUE(gas.open(g.write(tmp().path(), u"g"_s)));
    EXPECT_TRUE(decode11SwitchOf(gas, 0));
}

TEST(ExplorerFuel, NormalLogsTakeTheVehicleSpeedFromOneByte)
{
    // n = 3000, t = 4 ms, V = 50 km/h at 46 and engine load 200 at 47.
    LogBuilder b(u".LOG5"_s);
    b.addRecords(1);
    b.setWord(0, 28, 3000);
    b.setWord(0, 34, 400);
    b.setByte(0, 46, 50);
    // The two neighbours differ so that a wrong read shows: the byte at 47 would give 1,536 per
    // 100 km, and a word at 46 would be a speed of 13000.
    b.setByte(0, 47, 200);
    LogFile log;
    ASSERT_TRUE(log.open(b.write(tmp().path())));
    const FuelSettings fuel{0, 128};
    // Q = 4/1000 × 2 × 128 × 3000 / 1000 = 3,072 l/h; per 100 km at 50 km/h: 6,144.
    EXPECT_EQ(fuelPerHourText(log, 0, fuel, kUk), u"3,072"_s);
    EXPECT_EQ(fuelPer100KmText(log, 0, fuel, kUk), u"6,144"_s);
    // Changing the first setting from 0 to 1 doubles the result, from 6,144 to 12,288.
    EXPECT_EQ(fuelPer100KmText(log, 0, FuelSettings{1, 128}, kUk), u"12,288"_s);
}

TEST(ExplorerFuel, ExtendedLogsReadSpeedAt47AndGasLogsHaveNone)
{
    LogBuilder b(u".LOG1"_s);
    b.addRecords(1);
    b.setWord(0, 13, 800);
    b.setWord(0, 19, 300);
    // At standstill the figure per 100 km must be 0,000 and not a division by zero. The hourly
    // figure is still worked out: 3/1000 × 2 × 128 × 800 / 1000 = 0,614.
    b.setWord(0, 47, 0);
    LogFile log;
    ASSERT_TRUE(log.open(b.write(tmp().path())));
    EXPECT_EQ(fuelPerHourText(log, 0, {0, 128}, kUk), u"0,614"_s);
    EXPECT_EQ(fuelPer100KmText(log, 0, {0, 128}, kUk), u"0,000"_s);
    LogBuilder g(u".LOG8"_s);
    g.addRecords(1);
    LogFile gas;
    ASSERT_TRUE(gas.open(g.write(tmp().path())));
    // A gas-only log has no injection data to count from, so the text is empty and not a zero.
    EXPECT_EQ(fuelPerHourText(gas, 0, {0, 128}, kUk), QString());
}

} // namespace
