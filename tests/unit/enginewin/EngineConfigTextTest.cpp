/*
 * Checks how engineConfigText turns configuration bytes into text: bits are taken byte by byte,
 * lowest bit first, and the texts of set bits are joined with CR. Input shorter than four bytes,
 * even empty, is accepted.
 */
#include "core/engine/EngineConfigText.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

struct ConfigCase {
    QByteArray bytes;
    QString expected;
};

class ConfigTextTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigTextTest, ListsSetBitsInTableOrder)
{
    // For example, 00402000 sets bit 6 of the second byte and bit 5 of the third, which gives two
    // lines in that order.
    EXPECT_EQ(engineConfigText(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ConfigTextTest,
    ::testing::Values(
        ConfigCase{QByteArray::fromHex("00000000"), u""_s},
        // The first item absent: the text begins with a CR.
        ConfigCase{QByteArray::fromHex("00010000"), u"\rДавач положення дроселя #1 (основний)"_s},
        ConfigCase{QByteArray::fromHex("01000000"), u"Давач барометричної корекції"_s},
        ConfigCase{QByteArray::fromHex("03000000"), u"Давач барометричної корекції\rВитратомір повітря"_s},
        // Bits without text add nothing, not even a line break.
        ConfigCase{QByteArray::fromHex("00A000C0"), u""_s},
        ConfigCase{QByteArray::fromHex("00000622"),
                   u"\rКлапан \"КУФ\"\rКлапан \"КУВ\"\rВихід СРАСТ\rДрайвери MC33385"_s},
        ConfigCase{QByteArray::fromHex("00402000"), u"\rПеремикач таблиць\rРеле \"РВВ\""_s},
        ConfigCase{QByteArray::fromHex("80"), u"\rДавач швидкості автомобіля"_s},
        ConfigCase{QByteArray(), u""_s}));

TEST(ConfigText, AllBitsGiveTwentyEightLines)
{
    const QString text = engineConfigText(QByteArray::fromHex("FFFFFFFF"));
    const QStringList lines = text.split(u'\r');
    // Of 32 bits, four have no text: 5 and 7 of the second byte, 6 and 7 of the fourth.
    ASSERT_EQ(lines.size(), 28);
    EXPECT_EQ(lines.first(), u"Давач барометричної корекції"_s);
    // This is overall bit 14; one textless bit, 13, comes before it, so its line index is 13.
    EXPECT_EQ(lines.at(13), u"Перемикач таблиць"_s);
    EXPECT_EQ(lines.last(), u"Драйвери MC33385"_s);
}

} // namespace
