/*
 * Pins the section names, key names and defaults of the settings, and checks that typed values
 * survive a write and a read. Expected values are literals, so a change to a key's definition
 * shows up here as a mismatch. The default checks open a path in a fresh temporary directory where
 * nothing has been written, so what comes back can only be the default. The round trip writes
 * through typed keys and reads partly through raw section and key strings, which ties each typed
 * key to its place in the file.
 */
#include "core/settings/SettingsKeys.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// What a key should say, spelled out apart from the key itself, so the comparison is not circular.
struct IntDefault {
    IntKey key;
    const char *section;
    const char *name;
    int def;
};

// A key is checked here only if it has a row. The stored name can differ from the constant: TWuP
// is stored as edTWuP, and RecordEngineLog as EngineLog under RECORD.
const IntDefault kIntDefaults[] = {
    {keys::SpeedEBK, "CONNECT", "SpeedEBK", 0},
    {keys::SpeedGas, "CONNECT", "SpeedGas", 0},
    {keys::TimeOut, "CONNECT", "TimeOut", 500},
    {keys::VZ, "CONNECT", "VZ", 100},
    {keys::TimeOut2, "CONNECT", "TimeOut2", 500},
    {keys::VZ2, "CONNECT", "VZ2", 100},
    {keys::TiniL, "CONNECT", "TiniL", 25},
    {keys::TWuP, "CONNECT", "edTWuP", 50},
    {keys::BlokTyp, "SYSTEM", "BlokTyp", 2},
    {keys::TypDiagn, "SYSTEM", "TypDiagn", 0},
    {keys::TypDiagnG, "SYSTEM", "TypDiagnG", 0},
    {keys::Vprysk, "SYSTEM", "Vprysk", 0},
    {keys::Fors, "SYSTEM", "Fors", 128},
    {keys::Potik, "SYSTEM", "Potik", 0},
    {keys::Potik2, "SYSTEM", "Potik2", 0},
    {keys::AcpPlacement.top, "WINDOWS", "AcpTop", 0},
    {keys::AcpPlacement.left, "WINDOWS", "AcpLeft", 0},
    {keys::AcpPlacement.height, "WINDOWS", "AcpHeight", 209},
    {keys::AcpPlacement.width, "WINDOWS", "AcpWidth", 503},
    {keys::FlagssPlacement.top, "WINDOWS", "FlagssTop", 0},
    {keys::FlagssPlacement.left, "WINDOWS", "FlagssLeft", 0},
    {keys::FlagssPlacement.height, "WINDOWS", "FlagssHeight", 433},
    {keys::FlagssPlacement.width, "WINDOWS", "FlagssWidth", 503},
    {keys::ErrorrPPlacement.top, "WINDOWS", "ErrorrPTop", 0},
    {keys::ErrorrPPlacement.left, "WINDOWS", "ErrorrPLeft", 0},
    {keys::ErrorrPPlacement.height, "WINDOWS", "ErrorrPHeight", 433},
    {keys::ErrorrPPlacement.width, "WINDOWS", "ErrorrPWidth", 503},
    {keys::RecordEngineLog, "RECORD", "EngineLog", 0},
    {keys::RecordCombinedLog, "RECORD", "CombinedLog", 0},
    {keys::RecordGasLog, "RECORD", "GasLog", 0},
    {keys::RecordEngineTechLog, "RECORD", "EngineTechLog", 0},
    {keys::RecordGasTechLog, "RECORD", "GasTechLog", 0},
    {keys::AutoTch, "AUTO", "AutoTch", 0},
    {keys::AutoFreq, "AUTO", "AutoFreq", 5},
};

} // namespace

TEST(SettingsKeys, EveryIntegerKeyHasItsNameAndDefault)
{
    QTemporaryDir dir;
    const Ini ini(dir.filePath(u"Ventrak.ini"_s));
    for (const IntDefault &d : kIntDefaults) {
        EXPECT_EQ(d.key.section, QString::fromLatin1(d.section)) << d.name;
        EXPECT_EQ(d.key.key, QString::fromLatin1(d.name)) << d.name;
        EXPECT_EQ(d.key.def, d.def) << d.name;
        // The fallback also passes the key's range check: TimeOut's 500 is the lowest value its
        // range allows and must come back unchanged.
        EXPECT_EQ(read(ini, d.key), d.def) << d.name;
    }
}

TEST(SettingsKeys, StringBoolAndRealDefaults)
{
    QTemporaryDir dir;
    const Ini ini(dir.filePath(u"Ventrak.ini"_s));
    // No port named: the links take the ports present (configuredLinkPorts).
    EXPECT_EQ(read(ini, keys::Comport), QString());
    EXPECT_EQ(read(ini, keys::Comport2), QString());
    EXPECT_FALSE(read(ini, keys::MalGraf));
    EXPECT_FALSE(read(ini, keys::MalGrafG));
    EXPECT_EQ(read(ini, keys::LFile), QString());
    EXPECT_EQ(read(ini, keys::LFileP), QString());
    EXPECT_TRUE(read(ini, keys::OutWindow));
    // AutoKlz and AutoKLZ are separate keys, a switch and a real number, told apart in code only
    // by letter case.
    EXPECT_TRUE(read(ini, keys::AutoKlz));
    EXPECT_FALSE(read(ini, keys::AutoAlam));
    EXPECT_DOUBLE_EQ(read(ini, keys::AutoKLZ), 0.98);
    EXPECT_DOUBLE_EQ(read(ini, keys::AutoALAM), 0.75);
    EXPECT_DOUBLE_EQ(read(ini, keys::AutoStep), 0.001);
    // Chart keys get their section from the suffix passed at the call, so the default has to hold
    // for a section that does not exist yet.
    EXPECT_EQ(read(ini, keys::explorerChart::NumByte, keys::explorerChartSuffix(3, u"S12")), 1);
    EXPECT_EQ(read(ini, keys::explorerChart::NumBit, keys::explorerChartSuffix(3, u"S12")), 0);
    EXPECT_EQ(read(ini, keys::gasChart::Algoritm, keys::gasChartSuffix(1, u"B")), 1);
}

TEST(SettingsKeys, TypedRoundTripsLandInTheirSections)
{
    QTemporaryDir dir;
    Ini ini(dir.filePath(u"Ventrak.ini"_s));
    ASSERT_TRUE(write(ini, keys::TimeOut, 1500));
    ASSERT_TRUE(write(ini, keys::OutWindow, false));
    ASSERT_TRUE(write(ini, keys::Comport2, u"/dev/ttyS1"_s));
    ASSERT_TRUE(write(ini, keys::AutoStep, 0.025));
    ASSERT_TRUE(write(ini, keys::explorerChart::Title, u"Оберти (об/хв)"_s, keys::explorerChartSuffix(3, u"S12")));
    // The two suffix builders differ: gas charts turn 3 and B into 03_B, explorer charts turn 3
    // and S12 into 3S12.
    ASSERT_TRUE(write(ini, keys::gasChart::NumByte, 13, keys::gasChartSuffix(3, u"B")));

    // Lower-case names must find CONNECT and TimeOut, so lookup ignores case. The fallback 0
    // differs from 1500, so a failed lookup cannot pass.
    EXPECT_EQ(ini.readInt(u"connect", u"timeout", 0), 1500);
    EXPECT_FALSE(ini.readBool(u"SYSTEM", u"OutWindow", true));
    EXPECT_EQ(read(ini, keys::Comport2), u"/dev/ttyS1"_s);
    EXPECT_DOUBLE_EQ(read(ini, keys::AutoStep), 0.025);
    EXPECT_EQ(ini.readString(u"GRAFIK3S12", u"Gr1Title", {}), u"Оберти (об/хв)"_s);
    EXPECT_EQ(ini.readInt(u"GRAFIK03_B", u"NumByte", 0), 13);
}

TEST(SettingsKeys, RealsReadWithEitherSeparator)
{
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    // One comma or one point separates the fraction, and outer spaces are dropped. Infinity and
    // NaN are refused although they are floating-point values.
    const Case cases[] = {{"0,75", true, 0.75}, {"0.75", true, 0.75}, {" 1,25 ", true, 1.25},
                          {"1e-3", true, 0.001}, {"", false, 0},     {"abc", false, 0},
                          {"1,2,3", false, 0},  {"inf", false, 0},   {"nan", false, 0}};
    for (const Case &c : cases) {
        // No case expects -1, so a parser that reports success without setting the result fails.
        double v = -1;
        EXPECT_EQ(parseSettingsDouble(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SettingsKeys, BatchEntriesCarryTheSuffix)
{
    // An entry is built without an Ini, yet must name the same section and key as a direct write.
    const Ini::Entry e = entry(keys::gasChart::Title, u"T"_s, keys::gasChartSuffix(5, u"S"));
    EXPECT_EQ(e.section, u"GRAFIK05_S"_s);
    EXPECT_EQ(e.key, u"GrTitle"_s);
    EXPECT_EQ(entry(keys::explorerChart::NumBit, 4, keys::explorerChartSuffix(10, u"B1")).section,
              u"GRAFIK10B1"_s);
    // Booleans are carried as text, true being 1.
    EXPECT_EQ(entry(keys::OutWindow, true).value, u"1"_s);
}
