/*
 * Checks reading and writing of the settings file, from single values to files that are damaged,
 * too large, read-only or reached through a link. Most tests put exact bytes on disk, act through
 * Ini and compare the bytes afterwards, because a write must leave the rest of the file as it was.
 * Ordinary writes refuse a file that does not parse; writeReplacingBroken moves it aside and
 * starts a new one with the values that could be read. IniDocument, the parser beneath, is also
 * tested directly, partly with repeatable noise.
 */
#include "core/files/AtomicFile.h"
#include "core/settings/Ini.h"
#include "core/settings/IniDocument.h"
#include "core/text/TextCodec.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    // Replaces the whole file. Bytes rather than text, so that a test controls encoding and line
    // ends.
    void put(const QByteArray &bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file and an empty one both give an empty array.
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
    // Reading must not create the file, so looking at defaults leaves no trace on disk.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniFile, RoundTripOfEveryType)
{
    Ini ini(path());
    ASSERT_TRUE(ini.writeString(u"CONNECT", u"Comport", u"/dev/ttyUSB0"_s));
    ASSERT_TRUE(ini.writeInt(u"CONNECT", u"TimeOut", -1234));
    ASSERT_TRUE(ini.writeBool(u"SYSTEM", u"OutWindow", false));
    ASSERT_TRUE(ini.writeString(u"SYSTEM", u"LFile", u"D:/Прошивки/j5v05 ґєї.bin"_s));

    // A second object has to take the values from disk, so nothing remembered by the first can
    // hide a failed write.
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
    // The name is passed in another case than the file has. The existing line must be changed in
    // its own spelling and with its CRLF, not joined by a second TimeOut line.
    ASSERT_TRUE(ini.writeInt(u"CONNECT", u"TimeOut", 900));
    EXPECT_EQ(bytes(), QByteArray("[connect]\r\ntimeout=900\r\n"));
}

TEST_F(IniFile, UnknownContentSurvivesAWrite)
{
    // Holds comments of both kinds, spaces around an equals sign and a value with a semicolon in
    // it. None of this may be tidied up by a write to another key.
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
    // The new key goes after the last filled line of its section, before the blank line, so the
    // gap between sections stays.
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
    // A section that does not exist yet is added at the end, set off by one blank line.
    EXPECT_EQ(bytes(), expected + "\n[NEW]\nKey=1\n");
}

TEST_F(IniFile, FirstSectionAndKeyOfANameWin)
{
    put("[A]\nk=1\nk=2\n[a]\nk=3\nj=4\n");
    Ini ini(path());
    EXPECT_EQ(ini.readInt(u"A", u"K", 0), 1);
    // The first [A] has no j, so the search goes on into the later [a] and finds 4. Repeated
    // sections act as one, with the earliest key winning.
    EXPECT_EQ(ini.readInt(u"A", u"J", 0), 4);
    // A write must hit the same k that a read returns; changing a later one would seem to have no
    // effect.
    ASSERT_TRUE(ini.writeInt(u"A", u"K", 9));
    EXPECT_EQ(bytes(), QByteArray("[A]\nk=9\nk=2\n[a]\nk=3\nj=4\n"));
}

// The expected number is either the parsed value or the default that the test passes.
struct IntCase {
    const char *text;
    int expected;
};

void PrintTo(const IntCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

// Joins the file fixture with gtest's parameter interface, since a class derived from an ordinary
// fixture cannot also use TestWithParam.
class IniIntegers : public IniFile, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IniIntegers, DecimalOrDefault)
{
    put(QByteArray("[S]\nK=") + GetParam().text + "\n");
    // The default of -7 is not the value of any text in the table, so getting it means the text
    // was rejected.
    EXPECT_EQ(Ini(path()).readInt(u"S", u"K", -7), GetParam().expected) << GetParam().text;
}

// The whole trimmed text must be a decimal number: "12abc" is not read as 12. A number too large
// for int gives the default and is not clamped, while 2147483647 still fits. Digits of other
// scripts are refused too.
INSTANTIATE_TEST_SUITE_P(Texts, IniIntegers,
                         ::testing::Values(IntCase{"42", 42}, IntCase{"  42  ", 42}, IntCase{"-3", -3},
                                           IntCase{"+5", 5}, IntCase{"", -7}, IntCase{"abc", -7},
                                           IntCase{"12abc", -7}, IntCase{"1.5", -7}, IntCase{"0x10", -7},
                                           IntCase{"99999999999", -7}, IntCase{"2147483647", INT_MAX},
                                           IntCase{"- 1", -7}, IntCase{"٣", -7}));

// The default is mostly the opposite of the expected value, so that falling back and parsing
// cannot be confused.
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

// Words are not understood: "true" with a default of false stays false, and "yes" is true just
// because the default is. An empty value also gives the default.
INSTANTIATE_TEST_SUITE_P(Texts, IniBooleans,
                         ::testing::Values(BoolCase{"0", true, false}, BoolCase{"1", false, true},
                                           BoolCase{"-1", false, true}, BoolCase{"7", false, true},
                                           BoolCase{"true", false, false}, BoolCase{"yes", true, true},
                                           BoolCase{"", true, true}));

TEST_F(IniFile, Cp1251FileIsReadAndStaysCp1251)
{
    // These Cyrillic bytes are not valid UTF-8, which is how the encoding can be told without a
    // mark in the file.
    put(encodeCp1251(u"[SYSTEM]\r\nLFile=C:\\Прошивки\\файл.bin\r\n"_s));
    Ini ini(path());
    EXPECT_EQ(ini.readString(u"SYSTEM", u"LFile", {}), u"C:\\Прошивки\\файл.bin"_s);
    ASSERT_TRUE(ini.writeString(u"SYSTEM", u"LFileP", u"Порівняння.bin"_s));
    // The added line takes over both the encoding and the CRLF of the file.
    EXPECT_EQ(bytes(), encodeCp1251(u"[SYSTEM]\r\nLFile=C:\\Прошивки\\файл.bin\r\nLFileP=Порівняння.bin\r\n"_s));
}

TEST_F(IniFile, Cp1251FileMovesToUtf8RatherThanLoseACharacter)
{
    put(encodeCp1251(u"[SYSTEM]\nLFile=Прошивка\n"_s));
    Ini ini(path());
    // These characters do not exist in CP1251. The whole file changes encoding, since one file
    // cannot hold both, and the old value has to be converted with it.
    ASSERT_TRUE(ini.writeString(u"SYSTEM", u"LFileP", u"漢字.bin"_s));
    EXPECT_EQ(bytes(), u"[SYSTEM]\nLFile=Прошивка\nLFileP=漢字.bin\n"_s.toUtf8());
    EXPECT_EQ(ini.readString(u"SYSTEM", u"LFileP", {}), u"漢字.bin"_s);
}

TEST_F(IniFile, Utf8ByteOrderMarkIsKept)
{
    put("\xEF\xBB\xBF[A]\nk=1\n");
    Ini ini(path());
    // The mark sits directly before the first bracket, so it has to be taken off for the section
    // to be recognised, then put back on writing.
    EXPECT_EQ(ini.readInt(u"A", u"k", 0), 1);
    ASSERT_TRUE(ini.writeInt(u"A", u"k", 2));
    EXPECT_EQ(bytes(), QByteArray("\xEF\xBB\xBF[A]\nk=2\n"));
}

TEST_F(IniFile, LineBreakInAValueCannotInjectKeys)
{
    Ini ini(path());
    ASSERT_TRUE(ini.writeString(u"SYSTEM", u"LFile", u"a\r\n[CONNECT]\nTimeOut=1"_s));
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 500);
    // Each CR and each LF turns into one space, hence two spaces after "a" and one before TimeOut.
    // The text stays on a single line and the bracket in it opens no section.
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
    // Hidden files are listed as well, so a leftover temporary file would be noticed whatever its
    // name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Ventrak.ini"_s});
}

TEST_F(IniFile, BinaryGarbageNeverCrashes)
{
    QByteArray garbage;
    // The multiplier is odd, so the low byte runs through all 256 values in every 256 steps,
    // control characters included. The product stays below the int limit for 70000 steps.
    for (int i = 0; i < 70000; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    garbage.append(QByteArray(300000, 'x')); // one huge line
    garbage.append("\n[CONNECT]\nTimeOut=700\n");
    put(garbage);
    Ini ini(path());
    // The readable section after the noise still counts, so a damaged file does not throw away
    // every setting.
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 700);
    EXPECT_EQ(ini.readInt(u"CONNECT", u"VZ", 100), 100);
    EXPECT_EQ(ini.check().state, Ini::State::Unparsable);
    // Not a settings file: never written over, only replaced by the user's save.
    EXPECT_FALSE(ini.writeInt(u"CONNECT", u"VZ", 60));
    EXPECT_EQ(bytes(), garbage);
    QString aside;
    ASSERT_TRUE(ini.writeReplacingBroken({{u"CONNECT"_s, u"VZ"_s, u"60"_s}}, &aside));
    EXPECT_EQ(ini.readInt(u"CONNECT", u"VZ", 100), 60);
    // TimeOut was not among the values passed in; it was carried over from the old file.
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 700);
    EXPECT_EQ(ini.check().state, Ini::State::Parsed);
    QFile old(aside);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), garbage);
}

TEST_F(IniFile, OversizedFileReadsAsDefaultsAndIsNeverOverwritten)
{
    // Ten bytes above the limit even before the section is put in front. The valid key at the very
    // start must still be ignored, so such a file is not read in part.
    QByteArray huge(Ini::kMaxFileSize + 10, 'a');
    huge.prepend("[CONNECT]\nTimeOut=700\n");
    put(huge);
    Ini ini(path());
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 500);
    EXPECT_FALSE(ini.writeInt(u"CONNECT", u"TimeOut", 600));
    // A refused write leaves a reason behind for the caller to show.
    EXPECT_FALSE(ini.lastError().isEmpty());
    EXPECT_EQ(QFileInfo(path()).size(), huge.size());
}

TEST_F(IniFile, WriteCreatesTheFolder)
{
    // Neither of the two parent folders exists yet.
    Ini ini(dir.filePath(u"sub/deeper/Ventrak.ini"_s));
    ASSERT_TRUE(ini.writeInt(u"A", u"b", 3));
    EXPECT_EQ(ini.readInt(u"A", u"b", 0), 3);
}

TEST(IniDocument, ParseAndSerializeKeepBytes)
{
    // The samples cover an empty file, a missing final line end, text before the first section,
    // and trailing blank lines.
    const QList<QByteArray> samples = {
        "",
        "[A]",
        "[A]\r\nk=1",
        "no section line\n[A]\nk = v \n\n\n",
        "\r[A]\rk=1\r",
    };
    for (const QByteArray &s : samples) {
        // Writing out an untouched document has to give back its input, because each settings
        // write goes through this path.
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
    // "=orphan" has no name and is passed over, ";K2=no" is a comment, and the spaces inside "[ T
    // ]" are not part of the section name.
    const IniDocument doc = IniDocument::parse("[S]\n=orphan\n  Key  =  spaced value  \n;K2=no\n[ T ]\nx=\n");
    EXPECT_EQ(doc.value(u"S", u"key").value_or(u"?"_s), u"spaced value"_s);
    EXPECT_FALSE(doc.value(u"S", u"K2").has_value());
    // The "?" tells an empty value from a missing one: x is present with nothing after the sign,
    // so the result is an empty string.
    EXPECT_EQ(doc.value(u"t", u"X").value_or(u"?"_s), QString());
}

TEST(IniDocument, RandomBytesNeverBreakReadingOrWriting)
{
    // Deterministic noise biased towards the characters that matter to the format.
    quint32 seed = 12345;
    // A linear congruential generator on 32-bit unsigned numbers, where overflow simply wraps. Its
    // low bits repeat after short periods, so the lowest eight are dropped. The fixed seed makes a
    // failing round repeatable.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // The last escape puts a zero byte into the alphabet. Taking one from sizeof below leaves out
    // just the terminator of the literal, so the zero byte is still drawn.
    const char alphabet[] = "[]=;#\r\n \tAbK0\xD0\xFF\x00";
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        const int size = int(next() % 400);
        // About a third of the bytes are arbitrary, the rest come from the alphabet, which gives
        // many half-formed headers and key lines.
        for (int i = 0; i < size; ++i)
            bytes.append(next() % 3 == 0 ? char(next() & 0xFF) : alphabet[next() % (sizeof(alphabet) - 1)]);
        IniDocument doc = IniDocument::parse(bytes);
        doc.setValue(u"K", u"A", u"значення"_s);
        // A section name with brackets, a key that is itself the separator and a value that is a
        // line break. However they are stored, they must not spoil the value set just before.
        doc.setValue(u"[x]", u"=", u"\n"_s);
        const IniDocument again = IniDocument::parse(doc.serialize());
        EXPECT_EQ(again.value(u"K", u"A").value_or(QString()), u"значення"_s) << round;
    }
}

// --- files that do not parse ------------------------------------------------------

struct BrokenCase {
    // Names the case in test output; the bytes themselves would be unreadable there.
    const char *name;
    QByteArray bytes;
    // A part of the reason shown to the user, with the line number where the damage is placed.
    const char *reasonHas;
};

void PrintTo(const BrokenCase &c, std::ostream *os)
{
    *os << c.name;
}

class BrokenIni : public ::testing::TestWithParam<BrokenCase> {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(u"Ventrak.ini"_s); }
    // Takes a path because the file moved aside is compared as well as the settings file.
    QByteArray bytes(const QString &p) const
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_P(BrokenIni, IsReadButNeverWrittenOverUntilTheUserSaves)
{
    const BrokenCase &c = GetParam();
    {
        // The block closes the file before Ini looks at it, so the buffered bytes are on disk.
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
    }
    Ini ini(path());
    // Checking is separate from reading, so the program can tell the user about the damage and
    // still run on the values found.
    const Ini::Check check = ini.check();
    EXPECT_EQ(check.state, Ini::State::Unparsable);
    EXPECT_TRUE(check.reason.contains(QString::fromUtf8(c.reasonHas))) << check.reason.toStdString();

    // What reads as a key still counts.
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 700);

    // A window closing, a chart chosen: refused, the file stays byte for byte.
    EXPECT_FALSE(ini.writeInt(u"WINDOWS", u"AcpTop", 10));
    EXPECT_TRUE(ini.lastError().contains(u"не розпізнано"_s)) << ini.lastError().toStdString();
    EXPECT_EQ(bytes(path()), c.bytes);
    // The refused write must not have made a copy or a temporary file either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Ventrak.ini"_s});

    // The user's save: the old file is moved aside whole, the new one parses
    // and keeps what the old one had that parsed.
    QString aside;
    // The name of the moved file is handed back through the pointer, so the user can be told where
    // it is.
    ASSERT_TRUE(ini.writeReplacingBroken({{u"CONNECT"_s, u"VZ"_s, u"60"_s}}, &aside)) << ini.lastError().toStdString();
    ASSERT_FALSE(aside.isEmpty());
    // Staying in the same folder keeps the old file where its owner would look for it.
    EXPECT_EQ(QFileInfo(aside).dir(), QFileInfo(path()).dir());
    EXPECT_TRUE(QFileInfo(aside).fileName().startsWith(u"Ventrak-"_s)) << aside.toStdString();
    EXPECT_TRUE(QFileInfo(aside).fileName().endsWith(u".ini"_s)) << aside.toStdString();
    EXPECT_EQ(bytes(aside), c.bytes);
    EXPECT_EQ(ini.check().state, Ini::State::Parsed);
    EXPECT_EQ(ini.readInt(u"CONNECT", u"VZ", 100), 60);
    // TimeOut comes from the broken file and VZ from the save, so the new file holds both.
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 700);
    // From now on the ordinary writes work.
    EXPECT_TRUE(ini.writeInt(u"WINDOWS", u"AcpTop", 10));
}

// Line numbers count from 1: in LoneCr the bare CR is in the third line. Byte 0x98 has no
// character in CP1251, and the bytes before it are not valid UTF-8, so neither encoding can take
// that file. Lengths 26 and 33 are given because the data holds zero bytes, where a plain literal
// would be cut short. The UTF-16 literal is split before the A, which would otherwise be read as
// part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenIni,
    ::testing::Values(
        BrokenCase{"LoneCr", QByteArray("[CONNECT]\r\nTimeOut=700\r\nVZ=50\rFors=1\r\n"), "рядок 3: символ CR без LF"},
        BrokenCase{"ByteWithNoCharacter", QByteArray("[CONNECT]\r\nTimeOut=700\r\n[SYSTEM]\r\nLFile=\xCF\xF0\x98.bin\r\n"),
                   "рядок 4: байт 0x98"},
        BrokenCase{"HeaderWithoutBracket", QByteArray("[CONNECT]\nTimeOut=700\n[WINDOWS\nAcpTop=5\n"),
                   "рядок 3: заголовок розділу без «]»"},
        BrokenCase{"LineOfNeither", QByteArray("[CONNECT]\nTimeOut=700\nthis is not a key\n"), "рядок 3"},
        BrokenCase{"NulBytes", QByteArray("[CONNECT]\nTimeOut=700\n\x00\x01\x02\n", 26), "керівний символ 0x00"},
        BrokenCase{"Utf16", QByteArray("\xFF\xFE[\x00""A\x00]\x00\n\x00\n[CONNECT]\nTimeOut=700\n", 33),
                   "рядок 1: керівний символ"}));

TEST(IniBroken, RandomBytesAreKeptAside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Ventrak.ini"_s);
    QByteArray noise;
    quint32 seed = 99;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Uses the top byte, the best mixed part of this generator; the overflow of the unsigned
        // seed is intended.
        noise.append(char(seed >> 24));
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(noise);
    }
    Ini ini(path);
    EXPECT_EQ(ini.check().state, Ini::State::Unparsable);
    EXPECT_FALSE(ini.writeString(u"SYSTEM", u"LFile", u"x.bin"_s));
    QString aside;
    ASSERT_TRUE(ini.writeReplacingBroken({{u"SYSTEM"_s, u"LFile"_s, u"x.bin"_s}}, &aside));
    QFile old(aside);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // Compares all 4096 bytes, so the move may not pass through a text conversion that alters
    // them.
    EXPECT_EQ(old.readAll(), noise);
    EXPECT_EQ(ini.readString(u"SYSTEM", u"LFile", {}), u"x.bin"_s);
    EXPECT_EQ(ini.check().state, Ini::State::Parsed);
}

TEST(IniBroken, AFolderInItsPlaceIsUnreadableAndMovedAsideOnSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Ventrak.ini"_s);
    // Creates a folder with the settings file's own name and another one in it, to see later that
    // the content moved along.
    ASSERT_TRUE(QDir().mkpath(path + u"/inside"_s));
    Ini ini(path);
    const Ini::Check c = ini.check();
    // Unreadable differs from Unparsable: there are no bytes to examine, so reads give just the
    // defaults.
    EXPECT_EQ(c.state, Ini::State::Unreadable);
    EXPECT_TRUE(c.reason.contains(u"тека"_s)) << c.reason.toStdString();
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 500);
    EXPECT_FALSE(ini.writeInt(u"CONNECT", u"TimeOut", 600));
    EXPECT_TRUE(QFileInfo(path).isDir());
    QString aside;
    // The save works here as well; the obstacle is renamed, not deleted, and a real file takes its
    // place.
    ASSERT_TRUE(ini.writeReplacingBroken({{u"CONNECT"_s, u"TimeOut"_s, u"600"_s}}, &aside));
    EXPECT_TRUE(QFileInfo(aside + u"/inside"_s).isDir());
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(ini.readInt(u"CONNECT", u"TimeOut", 500), 600);
}

TEST(IniBroken, TwoMovesInOneSecondGetTwoNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Ventrak.ini"_s);
    QStringList names;
    // Three moves run directly after each other, so a name built from the time of day alone would
    // repeat.
    for (int i = 0; i < 3; ++i) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(i));
        // Closed by hand so that the digit is on disk before the file is renamed.
        f.close();
        names.append(moveFileAside(path));
    }
    // After duplicates are dropped, three names must be left; the loop below then shows that no
    // move overwrote an earlier file.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QFile f(names.at(i));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray::number(i));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    // With nothing at the path an empty name comes back, which is also how a caller can tell that
    // no file was moved.
    EXPECT_TRUE(moveFileAside(path).isEmpty());
}

TEST(IniModes, AWriteKeepsTheFileMode)
{
    // One write bit of any class is enough for the file to count as writable.
    constexpr QFileDevice::Permissions kAnyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Ventrak.ini"_s);
    // Private with group reading, shared with a writing group, and no rights at all. The last is
    // the one where the write has to be refused.
    const QFileDevice::Permissions modes[] = {
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
            QFileDevice::ReadOther,
        QFileDevice::Permissions(),
    };
    for (const QFileDevice::Permissions mode : modes) {
        // Starts each round with a new file, so the mode of the round before has no influence.
        QFile::remove(path);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[CONNECT]\nTimeOut=700\n");
        }
        ASSERT_TRUE(QFile::setPermissions(path, mode));
        Ini ini(path);
        // Readability matters too, because a write first has to read what it keeps. The mode is
        // tested separately, since the superuser can read the file with no bits set.
        const bool writable = QFileInfo(path).isReadable() && (mode & kAnyWrite);
        const bool written = ini.writeInt(u"CONNECT", u"VZ", 60);
        if (writable) {
            EXPECT_TRUE(written) << int(mode);
            EXPECT_EQ(ini.readInt(u"CONNECT", u"VZ", 100), 60);
        } else {
            // A file without a write bit is kept, even by the superuser who
            // could write it.
            EXPECT_FALSE(written);
            EXPECT_FALSE(ini.lastError().isEmpty());
        }
        // The mask keeps the owner, group and other bits and leaves out Qt's user bits, which
        // describe the current user's access and are not part of the mode set here. A save that
        // replaces the file would otherwise easily give it default rights.
        EXPECT_EQ(QFile::permissions(path) & 0x7077, mode & 0x7077) << int(mode);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

TEST(IniFullDisk, AFailedWriteIsReportedAndTheFileKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Ventrak.ini"_s);
    const QByteArray before = "[CONNECT]\r\nTimeOut=700\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    Ini ini(path);
    // Starts as true, so the check below fails unless the write really reported a failure.
    bool written = true;
    {
        // Room for the old file's size but not for the longer new one.
        const ventrak::testing::FileSizeLimit full(before.size());
        // Without a working limit the write would succeed and the test would prove nothing.
        ASSERT_TRUE(full.isSet());
        // The old file has 24 bytes, and the 200 characters alone are far more than the limit
        // allows.
        written = ini.writeString(u"SYSTEM", u"LFile", QString(200, u'x'));
    }
    EXPECT_FALSE(written);
    // The message has to name the file, so the user knows what was not saved.
    EXPECT_TRUE(ini.lastError().contains(u"Ventrak.ini"_s)) << ini.lastError().toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The half-written new content must be cleaned up after the failure, hidden files included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Ventrak.ini"_s});
}

TEST(IniLinks, ASettingsFileBehindALinkStaysBehindIt)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(u"shared.ini"_s);
    const QString link = dir.filePath(u"Ventrak.ini"_s);
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[CONNECT]\nTimeOut=700\n");
    }
    ASSERT_TRUE(QFile::link(real, link));
    // Replacing a file by renaming a new one over it would destroy the link, so the write has to
    // follow the link and replace its target.
    ASSERT_TRUE(Ini(link).writeInt(u"CONNECT", u"VZ", 60));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Read through the real name, which shows that the shared file got the value and not a
    // separate copy.
    EXPECT_EQ(Ini(real).readInt(u"CONNECT", u"VZ", 0), 60);
}

TEST(IniGoodFile, KeepsEveryByteButTheChangedValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Ventrak.ini"_s);
    const QString before = u"[CONNECT]\r\nComport=COM3\r\nTimeOut=700\r\nVZ=50\r\n\r\n; Коментар майстра\r\n"
                           u"[SYSTEM]\r\nLFile=D:\\Прошивки\\j5.bin\r\nBlokTyp=1\r\n[WINDOWS]\r\nAcpTop=10\r\n"_s;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Stored as CP1251 with CRLF, a comment and several sections, so encoding, line ends and
        // order are all at stake in one write.
        f.write(encodeCp1251(before));
    }
    Ini ini(path);
    EXPECT_EQ(ini.check().state, Ini::State::Parsed);
    ASSERT_TRUE(ini.writeInt(u"CONNECT", u"VZ", 60));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The expected bytes are the old text with one replacement. "VZ=50" occurs once in it, so any
    // other difference makes the comparison fail.
    EXPECT_EQ(f.readAll(), encodeCp1251(QString(before).replace(u"VZ=50"_s, u"VZ=60"_s)));
}
