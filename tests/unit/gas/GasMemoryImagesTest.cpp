#include "core/gas/GasMemoryImages.h"

#include <gtest/gtest.h>

using namespace ventrak;

namespace {

// Block bytes followed by the frame's checksum, as gasRxData holds them.
GasMemoryAnswer answerWith(const QByteArray &block)
{
    GasMemoryAnswer a;
    a.data = block + QByteArray(1, '\x5A');
    return a;
}

struct Counts {
    int config = 0, errors = 0, params = 0;
};

TEST(GasMemoryImages, EachWindowTakesOnlyAnswersThatHoldItsBlock)
{
    SharedState shared;
    GasMemoryImages images(shared);
    Counts n;
    QObject::connect(&images, &GasMemoryImages::configAnswered, [&] { ++n.config; });
    QObject::connect(&images, &GasMemoryImages::errorsAnswered, [&] { ++n.errors; });
    QObject::connect(&images, &GasMemoryImages::paramsAnswered, [&] { ++n.params; });
    images.paramsWindowOpen = true;
    images.configWindowOpen = true;
    images.errorsWindowOpen = true;

    QByteArray page(kGasParamPageSize, '\0');
    page[2] = char(120);
    page[23] = char(160);
    images.applyMemoryAnswer(answerWith(page));
    EXPECT_EQ(n.params, 1);
    EXPECT_EQ(images.params()[static_cast<size_t>(gasParamIndex(QStringLiteral("edPshim")))], 120);
    EXPECT_EQ(shared.gasPressureAxisStart.load(), 160);

    // A configuration answer (two bytes) left over from the configuration
    // window: not a parameter page, so the parameter edits keep what they hold.
    images.applyMemoryAnswer(answerWith(QByteArray::fromHex("0542")));
    EXPECT_EQ(n.params, 1);
    EXPECT_EQ(n.config, 2);
    EXPECT_EQ(images.params()[static_cast<size_t>(gasParamIndex(QStringLiteral("edPshim")))], 120);
    EXPECT_EQ(shared.gasPressureAxisStart.load(), 160);

    // An error byte alone is no configuration.
    images.applyMemoryAnswer(answerWith(QByteArray::fromHex("04")));
    EXPECT_EQ(n.config, 2);
    EXPECT_EQ(n.errors, 3);
    EXPECT_TRUE(images.config()[0]);
    EXPECT_TRUE(images.errors()[2]);
}

} // namespace
