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
