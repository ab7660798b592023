/*
 * Checks the rules for correcting a map point by point: which point a pressure belongs to, on
 * which answers a step is made, and which way the value moves. Also covered are the stored
 * settings and the text that shows the state.
 */
#include "core/maps/AutoCorrection.h"

#include "core/settings/Ini.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

TEST(AutoCorrection, PointChoiceByDistance)
{
    // Points lie 8 apart from 155, so point 3 is at 179. The pressure must be off a point by
    // exactly the distance: with 1, both 178 and 180 give point 3 but 179 gives none. From the
    // ends outward the distance no longer matters: 150 gives point 0 and 403 gives point 31 for
    // all three.
    const struct {
        int pressure;
        int distance;
        std::optional<int> expected;
    } cases[] = {
        {179, 0, 3}, {180, 0, std::nullopt}, {155, 0, 0}, {403, 0, 31},
        {178, 1, 3}, {180, 1, 3}, {179, 1, std::nullopt}, {156, 1, 0}, {402, 1, 31},
        {177, 2, 3}, {181, 2, 3}, {179, 2, std::nullopt}, {178, 2, std::nullopt},
        {150, 0, 0}, {150, 1, 0}, {150, 2, 0}, {403, 1, 31}, {403, 2, 31}, {500, 2, 31},
        {183, 0, std::nullopt}, {187, 0, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(autoCorrectionPoint(c.pressure, 155, c.distance), c.expected) << c.pressure << " d=" << c.distance;
}

TEST(AutoCorrection, FrequencyFiveStepsOnEveryFifthAnswer)
{
    AutoCorrectionCounter counter;
    QList<int> steps;
    for (int answer = 1; answer <= 16; ++answer)
        if (counter.countAnswer(5))
            steps.append(answer);
    EXPECT_EQ(steps, (QList<int>{5, 10, 15}));
    // The count starts again after each step, so the 16th answer is the first of a new round.
    EXPECT_EQ(counter.count(), 1);
}

TEST(AutoCorrection, LoweredFrequencyWrapsThroughTheByte)
{
    AutoCorrectionCounter counter;
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE(counter.countAnswer(50));
    int answers = 0;
    while (!counter.countAnswer(2))
        ++answers;
    // The count is compared for equality and is already 4, past the new 2. It has to climb to 255,
    // wrap to 0 and reach 2, which takes 254 answers; the loop counts the 253 before the last.
    EXPECT_EQ(answers, 256 - 4 + 2 - 1);
}

TEST(AutoCorrection, StepFollowsKlzOrVoltage)
{
    AutoSettings klz; // 0.98, step 0.001
    AutoSettings alam;
    alam.byKlz = false;
    alam.targetVoltage = 0.75;
    alam.step = 0.01;
    // The two modes move in opposite directions: a klav above its target raises the value, a
    // voltage above its target lowers it. On the target nothing changes, and the other reading is
    // ignored.
    const struct {
        const AutoSettings *s;
        double klav, alam, expected;
    } cases[] = {
        {&klz, 1.02, 0.46, 1.001}, {&klz, 0.95, 0.46, 0.999}, {&klz, 0.98, 0.1, 1.0},
        {&alam, 1.0, 0.46, 1.01},  {&alam, 1.0, 0.9, 0.99},   {&alam, 0.5, 0.75, 1.0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(autoCorrectedValue(1.0, *c.s, c.klav, c.alam), c.expected, 1e-12) << c.klav << " " << c.alam;
}

TEST(AutoCorrection, SettingsDefaultsAndRoundTrip)
{
    QTemporaryDir dir;
    Ini ini(dir.filePath(u"Ventrak.ini"_s));
    const AutoSettings d = readAutoSettings(ini);
    EXPECT_TRUE(d.byKlz);
    EXPECT_DOUBLE_EQ(d.targetKlz, 0.98);
    EXPECT_DOUBLE_EQ(d.targetVoltage, 0.75);
    EXPECT_DOUBLE_EQ(d.step, 0.001);
    EXPECT_EQ(d.distance, 0);
    EXPECT_EQ(d.frequency, 5);

    // Every field differs from its default, so one that is not saved or read back shows up.
    AutoSettings s{false, 1.05, 0.55, 0.012, 2, 17};
    ASSERT_TRUE(writeAutoSettings(ini, s));
    const AutoSettings back = readAutoSettings(ini);
    EXPECT_FALSE(back.byKlz);
    // The choice is stored inverted: byKlz == false is written as Alam = true.
    EXPECT_TRUE(ini.readBool(u"AUTO", u"Alam", false));
    EXPECT_DOUBLE_EQ(back.targetKlz, 1.05);
    EXPECT_DOUBLE_EQ(back.targetVoltage, 0.55);
    EXPECT_DOUBLE_EQ(back.step, 0.012);
    EXPECT_EQ(back.distance, 2);
    EXPECT_EQ(back.frequency, 17);
}

TEST(AutoCorrection, StateTellsTheValueNowTheTargetAndTheSteps)
{
    // The last part of the text appears only when there were rewrites.
    const struct {
        bool byKlz;
        double target, klav, alam;
        int steps, rewrites;
        const char16_t *expected;
    } cases[] = {
        {true, 0.98, 1.02, 0.46, 12, 0, u"KLZ: зараз 1,0200, бажано 0,9800. Кроків: 12."},
        {false, 0.75, 1.02, 0.4625, 0, 0, u"Напруга ДК: зараз 0,4625 в, бажано 0,7500 в. Кроків: 0."},
        {true, 1.0, 0.9, 0.46, 1234, 2, u"KLZ: зараз 0,9000, бажано 1,0000. Кроків: 1234. Повторних записів: 2."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(autoStateText(c.byKlz, c.target, c.klav, c.alam, c.steps, c.rewrites, QLocale(QLocale::Ukrainian)),
                  QString::fromUtf16(c.expected));
}

} // namespace
