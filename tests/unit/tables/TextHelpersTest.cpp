/*
 * Pins the bit, integer, timestamp and hex helpers to literal results, with byte images made by a
 * small builder that takes ints, so values above 0x7F can be written as they are.
 */
#include "core/tables/TextHelpers.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

TEST(TextHelpers, BitHelpers)
{
    EXPECT_EQ(BitZN(0x20, 5), u"Так"_s);
    EXPECT_EQ(BitZN(0xDF, 5), QString());
    EXPECT_EQ(BitZNBool(0x80, 7), 1);
    EXPECT_EQ(BitZNBool(0x7F, 7), 0);
    EXPECT_EQ(BitToInteger(0x01, 0), 1);
    EXPECT_EQ(BitToInteger(0x01, 8), 0);
}

TEST(TextHelpers, ArrToIntIsLittleEndianSigned)
{
    // Offset 0 holds 00 04, which gives 4 * 256 = 1024, so the low byte comes first. FF FF reads
    // as -1 while a lone 0x80 reads as 128: the sign counts only at two bytes.
    const QByteArray image = bytes({0x00, 0x04, 0xFF, 0xFF, 0x34, 0x12, 0x80});
    EXPECT_EQ(ArrToInt(image, 0, 2), 1024);
    EXPECT_EQ(ArrToInt(image, 2, 2), -1);
    EXPECT_EQ(ArrToInt(image, 4, 2), 0x1234);
    EXPECT_EQ(ArrToInt(image, 6, 1), 0x80);
    EXPECT_EQ(ArrToInt(image, 6, 2), 0x0080) << "the byte past the image reads as 0";
    EXPECT_EQ(ArrToInt(image, -1, 2), 0x0000);
    EXPECT_EQ(ArrToInt(image, 0, 3), 0);
}

TEST(TextHelpers, TimeStampsAndHex)
{
    const QDateTime when(QDate(2011, 3, 7), QTime(9, 5, 7, 42));
    EXPECT_EQ(IND(when), u"09:05:07:042"_s);
    EXPECT_EQ(IND(when.time()), u"09:05:07:042"_s);
    EXPECT_EQ(IND2(when), u"2011-03-07-09-05-07"_s);
    EXPECT_EQ(StrToHex(bytes({0x81, 0x10, 0xF1})), u"#81#10#F1"_s);
    EXPECT_EQ(StrToHex(bytes({0x00, 0x0A})), u"#00#0A"_s);
    EXPECT_EQ(StrToHex(QByteArray()), QString());
    EXPECT_EQ(IND().size(), 12);
    EXPECT_EQ(IND2().size(), 19);
}

} // namespace
