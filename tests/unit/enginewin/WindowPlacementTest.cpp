/*
 * Checks that window placements survive the trip through an Ini file and are fitted to a screen
 * before use. readPlacement fills each missing or unreadable number with that window's own
 * default, writePlacement stores one window's numbers, and fitPlacement turns the result into a
 * QRect. A placement lists top, left, height and width, while QRect takes left, top, width and
 * height, so the pairs swap places.
 */
#include "core/engine/WindowPlacement.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

TEST(WindowPlacement, MissingKeysGiveTheDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is new, so no file exists at this path and every number must come from the
    // defaults.
    const Ini ini(dir.filePath(u"Ventrak.ini"_s));
    EXPECT_EQ(readPlacement(ini, keys::AcpPlacement), (WindowPlacement{0, 0, 209, 503}));
    EXPECT_EQ(readPlacement(ini, keys::FlagssPlacement), (WindowPlacement{0, 0, 433, 503}));
    EXPECT_EQ(readPlacement(ini, keys::ErrorrPPlacement), (WindowPlacement{0, 0, 433, 503}));
}

TEST(WindowPlacement, WrittenPlacementReadsBackAndLeavesOtherWindowsAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"Ventrak.ini"_s);
    {
        // The inner block closes the file, which flushes the text to disk before Ini opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[WINDOWS]\nFlagssTop=40\nAcpWidth=abc\n[SYSTEM]\nBlokTyp=1\n");
    }
    Ini ini(path);
    // An unreadable number falls back to its default.
    EXPECT_EQ(readPlacement(ini, keys::AcpPlacement).width, 503);
    ASSERT_TRUE(writePlacement(ini, keys::AcpPlacement, {10, 20, 300, 600}));
    EXPECT_EQ(readPlacement(ini, keys::AcpPlacement), (WindowPlacement{10, 20, 300, 600}));
    EXPECT_EQ(readPlacement(ini, keys::FlagssPlacement), (WindowPlacement{40, 0, 433, 503}));
    EXPECT_EQ(read(ini, keys::BlokTyp), 1);
}

TEST(WindowPlacement, FitKeepsTheWindowOnTheScreen)
{
    const QRect screen(0, 0, 1024, 768);
    struct Case {
        WindowPlacement saved;
        QRect expected;
    };
    // In the third case the left edge 1800 is pulled back to 1024 - 503 = 521, so the right edge
    // just meets the screen's.
    const Case cases[] = {
        {{0, 0, 209, 503}, {0, 0, 503, 209}},
        {{100, 200, 433, 503}, {200, 100, 503, 433}},
        // From a wider screen or a monitor to the right.
        {{50, 1800, 433, 503}, {521, 50, 503, 433}},
        {{-300, -50, 433, 503}, {0, 0, 503, 433}},
        // Larger than the screen: shrunk to it.
        {{0, 0, 2000, 3000}, {0, 0, 1024, 768}},
        // A collapsed window is given a usable size.
        {{10, 10, 0, 0}, {10, 10, 120, 80}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitPlacement(c.saved, screen), c.expected) << c.saved.left << "," << c.saved.top;
    // A screen not at the origin.
    EXPECT_EQ(fitPlacement({0, 0, 209, 503}, QRect(1920, 0, 1280, 1024)), QRect(1920, 0, 503, 209));
}

} // namespace
