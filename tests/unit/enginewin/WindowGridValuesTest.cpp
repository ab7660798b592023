#include "core/engine/CurrentErrorsList.h"
#include "core/engine/EngineDecode.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

// A row of the ADC or service table: start, count and code in hidden cells 4..6.
QStringList tableRow(const QString &name, const QString &start, const QString &count, const QString &code)
{
    return {QString(), QString(), name, QString(), start, count, code};
}

// An answer whose byte at frame position 5 is `flags` and whose position 6
// holds a plain number.
QByteArray answer(quint8 flags)
{
    return QByteArray::fromHex("8310F1") + QByteArray(1, '\x61') + QByteArray(1, char(flags)) + QByteArray(1, '\x2A');
}

struct GridCase {
    const char *what;
    EngineGridBatch::Kind kind;
    QList<quint8> flagBytes;  // answers in turn, each with this byte at position 5
    QStringList expected;     // the value cells after the last answer
};

class WindowGridValues : public ::testing::TestWithParam<GridCase> {};

// The grid as the window shows it: each answer merged into what is shown.
TEST_P(WindowGridValues, EveryCoveredRowTakesItsLatestText)
{
    const GridCase &c = GetParam();
    const QList<QStringList> rows = {
        tableRow(u"bit0"_s, u"5"_s, u"1"_s, u"10"_s),
        tableRow(u"raw"_s, u"6"_s, u"1"_s, u"0"_s),
        tableRow(u"no position"_s, u"0"_s, u"1"_s, u"0"_s),
        tableRow(u"beyond the answer"_s, u"40"_s, u"1"_s, u"0"_s),
    };
    QStringList shown = {u""_s, u""_s, u"kept"_s, u"stale"_s};
    for (quint8 flags : c.flagBytes)
        shown = applyDecodedValues(shown, decodeWindowGrid(c.kind, rows, answer(flags)).values);
    EXPECT_EQ(shown, c.expected) << c.what;
}

const QString yes = u"Так"_s;

INSTANTIATE_TEST_SUITE_P(
    Code10, WindowGridValues,
    ::testing::Values(
        GridCase{"adc bit set", EngineGridBatch::Kind::Adc, {0x01}, {yes, u"42"_s, u"kept"_s, u""_s}},
        GridCase{"adc bit set then clear", EngineGridBatch::Kind::Adc, {0x01, 0x00},
                 {u""_s, u"42"_s, u"kept"_s, u""_s}},
        GridCase{"adc clear, set, clear", EngineGridBatch::Kind::Adc, {0x00, 0x01, 0xFE},
                 {u""_s, u"42"_s, u"kept"_s, u""_s}},
        GridCase{"service bit set then clear", EngineGridBatch::Kind::Service, {0x01, 0x00},
                 {u""_s, u"42"_s, u"kept"_s, u""_s}},
        GridCase{"service clear then set", EngineGridBatch::Kind::Service, {0x00, 0x03},
                 {yes, u"42"_s, u"kept"_s, u""_s}}));

} // namespace
