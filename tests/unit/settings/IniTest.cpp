#include "core/settings/Ini.h"
#include "core/settings/IniDocument.h"
#include "core/text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

class IniFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(u"Ventrak.ini"_s); }

    void put(const QByteArray &bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(IniFile, MissingFileGivesDefaults)
{
    Ini ini(path());
    EXPECT_EQ(ini.readString(u"CONNECT", u"Comport", u"COM1"_s), u"COM1"_s);
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 500);
    EXPECT_TRUE(ini.readBool(u"SYSTEM", u"OutWindow", true));
    EXPECT_FALSE(ini.contains(u"CONNECT", u"Comport"));
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniFile, RoundTripOfEveryType)
{
    Ini ini(path());
    ASSERT_TRUE(ini.writeString(u"CONNECT", u"Comport", u"/dev/ttyUSB0"_s));
    ASSERT_TRUE(ini.writeInt(u"CONNECT", u"TimeOut", -1234));
    ASSERT_TRUE(ini.writeBool(u"SYSTEM", u"OutWindow", false));
    ASSERT_TRUE(ini.writeString(u"SYSTEM", u"LFile", u"D:/Прошивки/j5v05 ґєї.bin"_s));

    Ini again(path());
    EXPECT_EQ(again.readString(u"CONNECT", u"Comport", {}), u"/dev/ttyUSB0"_s);
    EXPECT_EQ(again.readInt(u"CONNECT", u"TimeOut", 0), -1234);
    EXPECT_FALSE(again.readBool(u"SYSTEM", u"OutWindow", true));
    EXPECT_EQ(again.readString(u"SYSTEM", u"LFile", {}), u"D:/Прошивки/j5v05 ґєї.bin"_s);
    // Booleans as 1 and 0, Ukrainian text as is (no escapes).
    EXPECT_TRUE(bytes().contains("OutWindow=0"));
    EXPECT_TRUE(bytes().contains(u"LFile=D:/Прошивки/j5v05 ґєї.bin"_s.toUtf8()));
}

TEST_F(IniFile, NamesIgnoreCaseAndKeepTheFileSpelling)
{
    put("[connect]\r\ntimeout=700\r\n");
    Ini ini(path());
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 700);
    EXPECT_EQ(ini.readInt(u"Connect", u"TIMEOUT", 500), 700);
    ASSERT_TRUE(ini.writeInt(u"CONNECT", u"TimeOut", 900));
    EXPECT_EQ(bytes(), QByteArray("[connect]\r\ntimeout=900\r\n"));
}

TEST_F(IniFile, UnknownContentSurvivesAWrite)
{
    const QByteArray original = "; comment line\n"
                                "[OTHER]\n"
                                "Thing = some value ; with tail\n"
                                "\n"
                                "[CONNECT]\n"
                                "# another comment\n"
                                "VZ=100\n"
                                "\n"
                                "[GRAFIK3S12]\n"
                                "Gr1Title=Оберти (об/хв)\n";
    put(original);
    Ini ini(path());
    ASSERT_TRUE(ini.writeInt(u"CONNECT", u"TimeOut", 600));
    const QByteArray expected = "; comment line\n"
                                "[OTHER]\n"
                                "Thing = some value ; with tail\n"
                                "\n"
                                "[CONNECT]\n"
                                "# another comment\n"
                                "VZ=100\n"
                                "TimeOut=600\n"
                                "\n"
                                "[GRAFIK3S12]\n"
                                "Gr1Title=Оберти (об/хв)\n";
    EXPECT_EQ(bytes(), expected);
    ASSERT_TRUE(ini.writeInt(u"NEW", u"Key", 1));
    EXPECT_EQ(bytes(), expected + "\n[NEW]\nKey=1\n");
}

TEST_F(IniFile, FirstSectionAndKeyOfANameWin)
{
    put("[A]\nk=1\nk=2\n[a]\nk=3\nj=4\n");
    Ini ini(path());
    EXPECT_EQ(ini.readInt(u"A", u"K", 0), 1);
    EXPECT_EQ(ini.readInt(u"A", u"J", 0), 4);
    ASSERT_TRUE(ini.writeInt(u"A", u"K", 9));
    EXPECT_EQ(bytes(), QByteArray("[A]\nk=9\nk=2\n[a]\nk=3\nj=4\n"));
}

struct IntCase {
    const char *text;
    int expected;
};

void PrintTo(const IntCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class IniIntegers : public IniFile, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IniIntegers, DecimalOrDefault)
{
    put(QByteArray("[S]\nK=") + GetParam().text + "\n");
    EXPECT_EQ(Ini(path()).readInt(u"S", u"K", -7), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, IniIntegers,
                         ::testing::Values(IntCase{"42", 42}, IntCase{"  42  ", 42}, IntCase{"-3", -3},
                                           IntCase{"+5", 5}, IntCase{"", -7}, IntCase{"abc", -7},
                                           IntCase{"12abc", -7}, IntCase{"1.5", -7}, IntCase{"0x10", -7},
                                           IntCase{"99999999999", -7}, IntCase{"2147483647", INT_MAX},
                                           IntCase{"- 1", -7}, IntCase{"٣", -7}));

struct BoolCase {
    const char *text;
    bool def;
    bool expected;
};

void PrintTo(const BoolCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class IniBooleans : public IniFile, public ::testing::WithParamInterface<BoolCase> {};

TEST_P(IniBooleans, ZeroIsFalseOtherIntegersTrue)
{
    put(QByteArray("[S]\nB=") + GetParam().text + "\n");
    EXPECT_EQ(Ini(path()).readBool(u"S", u"B", GetParam().def), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, IniBooleans,
                         ::testing::Values(BoolCase{"0", true, false}, BoolCase{"1", false, true},
                                           BoolCase{"-1", false, true}, BoolCase{"7", false, true},
                                           BoolCase{"true", false, false}, BoolCase{"yes", true, true},
                                           BoolCase{"", true, true}));

TEST_F(IniFile, Cp1251FileIsReadAndStaysCp1251)
{
    put(encodeCp1251(u"[SYSTEM]\r\nLFile=C:\\Прошивки\\файл.bin\r\n"_s));
    Ini ini(path());
    EXPECT_EQ(ini.readString(u"SYSTEM", u"LFile", {}), u"C:\\Прошивки\\файл.bin"_s);
    ASSERT_TRUE(ini.writeString(u"SYSTEM", u"LFileP", u"Порівняння.bin"_s));
    EXPECT_EQ(bytes(), encodeCp1251(u"[SYSTEM]\r\nLFile=C:\\Прошивки\\файл.bin\r\nLFileP=Порівняння.bin\r\n"_s));
}

TEST_F(IniFile, Cp1251FileMovesToUtf8RatherThanLoseACharacter)
{
    put(encodeCp1251(u"[SYSTEM]\nLFile=Прошивка\n"_s));
    Ini ini(path());
    ASSERT_TRUE(ini.writeString(u"SYSTEM", u"LFileP", u"漢字.bin"_s));
    EXPECT_EQ(bytes(), u"[SYSTEM]\nLFile=Прошивка\nLFileP=漢字.bin\n"_s.toUtf8());
    EXPECT_EQ(ini.readString(u"SYSTEM", u"LFileP", {}), u"漢字.bin"_s);
}

TEST_F(IniFile, Utf8ByteOrderMarkIsKept)
{
    put("\xEF\xBB\xBF[A]\nk=1\n");
    Ini ini(path());
    EXPECT_EQ(ini.readInt(u"A", u"k", 0), 1);
    ASSERT_TRUE(ini.writeInt(u"A", u"k", 2));
    EXPECT_EQ(bytes(), QByteArray("\xEF\xBB\xBF[A]\nk=2\n"));
}

TEST_F(IniFile, LineBreakInAValueCannotInjectKeys)
{
    Ini ini(path());
    ASSERT_TRUE(ini.writeString(u"SYSTEM", u"LFile", u"a\r\n[CONNECT]\nTimeOut=1"_s));
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 500);
    EXPECT_EQ(ini.readString(u"SYSTEM", u"LFile", {}), u"a  [CONNECT] TimeOut=1"_s);
}

TEST_F(IniFile, BatchWriteIsOneReplaceAndLeavesNoTemporaryFile)
{
    Ini ini(path());
    ASSERT_TRUE(ini.write({{u"CONNECT"_s, u"TimeOut"_s, u"800"_s},
                           {u"CONNECT"_s, u"VZ"_s, u"50"_s},
                           {u"SYSTEM"_s, u"Fors"_s, u"200"_s}}));
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 0), 800);
    EXPECT_EQ(ini.readInt(u"CONNECT", u"VZ", 0), 50);
    EXPECT_EQ(ini.readInt(u"SYSTEM", u"Fors", 0), 200);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Ventrak.ini"_s});
}

TEST_F(IniFile, BinaryGarbageNeverCrashes)
{
    QByteArray garbage;
    for (int i = 0; i < 70000; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    garbage.append(QByteArray(300000, 'x')); // one huge line
    garbage.append("\n[CONNECT]\nTimeOut=700\n");
    put(garbage);
    Ini ini(path());
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 700);
    EXPECT_EQ(ini.readInt(u"CONNECT", u"VZ", 100), 100);
    ASSERT_TRUE(ini.writeInt(u"CONNECT", u"VZ", 60));
    EXPECT_EQ(ini.readInt(u"CONNECT", u"VZ", 100), 60);
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 700);
}

TEST_F(IniFile, OversizedFileReadsAsDefaultsAndIsNeverOverwritten)
{
    QByteArray huge(Ini::kMaxFileSize + 10, 'a');
    huge.prepend("[CONNECT]\nTimeOut=700\n");
    put(huge);
    Ini ini(path());
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 500);
    EXPECT_FALSE(ini.writeInt(u"CONNECT", u"TimeOut", 600));
    EXPECT_FALSE(ini.lastError().isEmpty());
    EXPECT_EQ(QFileInfo(path()).size(), huge.size());
}

TEST_F(IniFile, WriteCreatesTheFolder)
{
    Ini ini(dir.filePath(u"sub/deeper/Ventrak.ini"_s));
    ASSERT_TRUE(ini.writeInt(u"A", u"b", 3));
    EXPECT_EQ(ini.readInt(u"A", u"b", 0), 3);
}

TEST(IniDocument, ParseAndSerializeKeepBytes)
{
    const QList<QByteArray> samples = {
        "",
        "[A]",
        "[A]\r\nk=1",
        "no section line\n[A]\nk = v \n\n\n",
        "\r[A]\rk=1\r",
    };
    for (const QByteArray &s : samples) {
        const QByteArray out = IniDocument::parse(s).serialize();
        // Lone CR line ends are normalised to the platform's; all others keep their bytes.
        if (!s.contains('\r') || s.contains("\r\n"))
            EXPECT_EQ(out, s);
        else
            EXPECT_EQ(IniDocument::parse(out).lines(), IniDocument::parse(s).lines());
    }
}

TEST(IniDocument, ValueIsTrimmedAndKeyLinesNeedAName)
{
    const IniDocument doc = IniDocument::parse("[S]\n=orphan\n  Key  =  spaced value  \n;K2=no\n[ T ]\nx=\n");
    EXPECT_EQ(doc.value(u"S", u"key").value_or(u"?"_s), u"spaced value"_s);
    EXPECT_FALSE(doc.value(u"S", u"K2").has_value());
    EXPECT_EQ(doc.value(u"t", u"X").value_or(u"?"_s), QString());
}

TEST(IniDocument, RandomBytesNeverBreakReadingOrWriting)
{
    // Deterministic noise biased towards the characters that matter to the format.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const char alphabet[] = "[]=;#\r\n \tAbK0\xD0\xFF\x00";
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        const int size = int(next() % 400);
        for (int i = 0; i < size; ++i)
            bytes.append(next() % 3 == 0 ? char(next() & 0xFF) : alphabet[next() % (sizeof(alphabet) - 1)]);
        IniDocument doc = IniDocument::parse(bytes);
        doc.setValue(u"K", u"A", u"значення"_s);
        doc.setValue(u"[x]", u"=", u"\n"_s);
        const IniDocument again = IniDocument::parse(doc.serialize());
        EXPECT_EQ(again.value(u"K", u"A").value_or(QString()), u"значення"_s) << round;
    }
}
