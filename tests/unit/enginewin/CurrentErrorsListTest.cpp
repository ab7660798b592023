/*
 * Checks the two steps that keep the list of current errors: mergeCurrentErrors puts a decoded
 * answer over the texts already shown, and activeErrorRows then picks the rows that are set. The
 * merge works on one column of texts, the filter on whole rows, so the tests carry texts from one
 * to the other. Rows are matched by index alone, so both sides must keep the same order.
 */
#include "core/engine/CurrentErrorsList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

const QString yes = u"Так"_s;

TEST(CurrentErrors, MergeTakesTheAnswerUnlessAShownErrorIsKept)
{
    // The last case has nothing shown and one decoded text; the result stays empty, so an answer
    // longer than the list adds no rows.
    struct Case {
        QStringList shown, decoded;
        bool keep;
        QStringList expected;
    };
    const Case cases[] = {
        {{yes, u""_s, yes}, {u""_s, yes, yes}, false, {u""_s, yes, yes}},
        // Kept: the error that went away stays shown, a new one appears.
        {{yes, u""_s, yes}, {u""_s, yes, u""_s}, true, {yes, yes, yes}},
        // Rows the answer does not cover keep their text.
        {{yes, u""_s}, {QString(), yes}, false, {yes, yes}},
        // A shorter answer leaves the remaining rows alone.
        {{yes, yes, u""_s}, {u""_s}, false, {u""_s, yes, u""_s}},
        {{}, {yes}, false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mergeCurrentErrors(c.shown, c.decoded, c.keep), c.expected);
}

// Cell 1 carries the value that decides whether a row is active; cell 0 stays null.
QStringList row(const QString &value, const QString &name, const QString &pos, const QString &bit, const QString &hl)
{
    return {QString(), value, name, pos, bit, hl};
}

TEST(CurrentErrors, ActiveRowsFollowTheFullListOrder)
{
    const QList<QStringList> full = {
        row(yes, u"Обрив ДТОР"_s, u"13"_s, u"0"_s, u"1"_s),
        row(u""_s, u"Низька напруга"_s, u"13"_s, u"1"_s, u""_s),
        row(yes, u"Датчик кисню"_s, u"14"_s, u"5"_s, u"0"_s),
    };
    const QList<QStringList> active = activeErrorRows(full);
    ASSERT_EQ(active.size(), 2);
    EXPECT_EQ(active.at(0), full.at(0));
    EXPECT_EQ(active.at(1), full.at(2));
}

TEST(CurrentErrors, TwoThenOneActiveError)
{
    QList<QStringList> full = {
        row(u""_s, u"A"_s, u"13"_s, u"0"_s, u""_s),
        row(u""_s, u"B"_s, u"13"_s, u"1"_s, u""_s),
    };
    // Plays one answer through the cycle: take column 1 as shown, merge, write it back, filter.
    // Because full is captured by reference, each call starts from the result of the call before.
    auto apply = [&](const QStringList &decoded, bool keep) {
        QStringList shown;
        for (const auto &r : full)
            shown << r.at(1);
        const QStringList merged = mergeCurrentErrors(shown, decoded, keep);
        for (int i = 0; i < full.size(); ++i)
            full[i][1] = merged.at(i);
        return activeErrorRows(full);
    };
    EXPECT_EQ(apply({yes, yes}, false).size(), 2);
    const auto one = apply({u""_s, yes}, false);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.at(0).at(2), u"B"_s);
    EXPECT_TRUE(apply({u""_s, u""_s}, false).isEmpty());
    EXPECT_EQ(apply({yes, u""_s}, true).size(), 1);
    // The answer clears A, but keep holds the text set by the previous call, so one row remains.
    EXPECT_EQ(apply({u""_s, u""_s}, true).size(), 1);
}

TEST(CurrentErrors, ShortOrOddRowsDoNotBreakTheList)
{
    // Neither the empty row nor the lower-case text counts as active. The two-cell row does, and
    // it comes back padded to six cells.
    const QList<QStringList> full = {{}, {QString(), yes}, {QString(), u"так"_s, u"x"_s}};
    const auto active = activeErrorRows(full);
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active.at(0).size(), 6);
    EXPECT_EQ(active.at(0).at(1), yes);
}

} // namespace
