#include "core/text/TextCodec.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

TEST(TextCodec, Utf8AndCp1251AreBothRead)
{
    const QString word = u"Оберти двигуна ґ Є"_s;
    EXPECT_EQ(decodeText(word.toUtf8()), word);
    EXPECT_EQ(decodeText(encodeCp1251(word)), word);
}

TEST(TextCodec, Cp1251RoundTripsUkrainianLetters)
{
    const QString letters = u"АБВГҐДЕЄЖЗИІЇЙКЛМНОПРСТУФХЦЧШЩЬЮЯабвгґдеєжзиіїйклмнопрстуфхцчшщьюя№"_s;
    const QByteArray bytes = encodeCp1251(letters);
    ASSERT_EQ(bytes.size(), letters.size());
    EXPECT_EQ(decodeCp1251(bytes), letters);
    EXPECT_EQ(encodeCp1251(u"漢"_s), QByteArray("?"));
}

TEST(TextCodec, LinesWithMixedEndings)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"t.cfg"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\r\nb\nc\rd\n");
    f.close();
    QStringList lines;
    ASSERT_TRUE(readTextLines(f.fileName(), lines));
    EXPECT_EQ(lines, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_FALSE(readTextLines(dir.filePath(u"missing.cfg"_s), lines));
}

TEST(TextCodec, ATableThatIsAFifoOrADeviceIsNotRead)
{
    // A FIFO without a writer would hold the open for ever; /dev/zero never ends.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"table.cfg"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString device = dir.filePath(u"device.cfg"_s);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, device));
    QStringList lines{u"kept"_s};
    EXPECT_FALSE(readTextLines(fifo, lines));
    EXPECT_FALSE(readTextLines(device, lines));
    EXPECT_EQ(lines, QStringList{u"kept"_s});
}

namespace {

// A table of Cyrillic lines as a technician's folder has them.
QString cyrillicLines()
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += u"Обер%1  об/хв   13 1  0 0  0  0  Оберти двигуна з датчика положення\n"_s.arg(i, 2, 10, QChar(u'0'));
    return text;
}

struct DecodeCase {
    const char *name;
    QByteArray bytes;
    QString expected;
};

class TextCodecDecide : public ::testing::TestWithParam<DecodeCase> {};

} // namespace

// What a file is read as must not depend on a damaged tail or a stray byte:
// the intact lines read the same as in the whole file.
TEST_P(TextCodecDecide, ReadsEachFileAsItsOwnEncoding)
{
    EXPECT_EQ(decodeText(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextCodecDecide,
    ::testing::Values(
        // Cut inside the two bytes of the last "я": the rest stays UTF-8.
        DecodeCase{"utf8CutInsideALetter", (cyrillicLines() + u"Кінець рядк я"_s).toUtf8().chopped(1),
                   cyrillicLines() + u"Кінець рядк \uFFFD"_s},
        // Cut inside a three-byte character.
        DecodeCase{"utf8CutInsideThreeBytes", (cyrillicLines() + u"№"_s).toUtf8().chopped(2),
                   cyrillicLines() + u"\uFFFD"_s},
        // One byte damaged in the middle of a long UTF-8 table.
        DecodeCase{"utf8OneBadByte",
                   cyrillicLines().toUtf8() + QByteArray("\xFF") + u"Далі"_s.toUtf8(),
                   cyrillicLines() + u"\uFFFDДалі"_s},
        // Windows-1251 stays Windows-1251, also when it ends in a byte that
        // would begin a UTF-8 character ("Р" is 0xD0).
        DecodeCase{"cp1251Whole", encodeCp1251(cyrillicLines()), cyrillicLines()},
        DecodeCase{"cp1251EndsInALeadByte", encodeCp1251(u"Name  Р"_s), u"Name  Р"_s},
        DecodeCase{"cp1251Capitals", encodeCp1251(u"МІКАС ТАБЛИЦЯ"_s), u"МІКАС ТАБЛИЦЯ"_s},
        // Plain ASCII and valid UTF-8 as before.
        DecodeCase{"ascii", QByteArray("abc 13 1"), u"abc 13 1"_s},
        DecodeCase{"utf8Bom", QByteArray("\xEF\xBB\xBF") + u"Тло"_s.toUtf8(), u"Тло"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextCodec, CensusCountsCharactersBadBytesAndACutTail)
{
    const Utf8Census whole = utf8Census(u"Їжак ab"_s.toUtf8());
    EXPECT_EQ(whole.validSequences, 4);
    EXPECT_EQ(whole.invalidBytes, 0);
    EXPECT_FALSE(whole.truncatedTail);
    const Utf8Census cut = utf8Census(u"Їжак"_s.toUtf8().chopped(1));
    EXPECT_EQ(cut.validSequences, 3);
    EXPECT_EQ(cut.invalidBytes, 0);
    EXPECT_TRUE(cut.truncatedTail);
    // Overlong forms and surrogates are no characters.
    const Utf8Census bad = utf8Census(QByteArray("\xC0\xAF\xED\xA0\x80"));
    EXPECT_EQ(bad.validSequences, 0);
    EXPECT_EQ(bad.invalidBytes, 5);
}
