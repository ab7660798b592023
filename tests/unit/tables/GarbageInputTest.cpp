/*
 * Writes seeded random bytes as a table, runs three loaders and the table check over it, then
 * decodes a random frame. The decoder is called first with the cells of the rows that loaded, then
 * with random numbers. DOut and DOutS get the same arguments, so their answers can be held against
 * each other.
 */
#include "core/tables/DecodeCodes.h"
#include "core/tables/DescriptionTables.h"
#include "core/tables/TableCheck.h"

#include "support/TableLines.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::test;
using namespace Qt::StringLiterals;

namespace {

// Random bytes, random lines and random fields must never crash a loader or
// the decoder; every row still has its fixed number of cells.
TEST(GarbageInput, LoadersAndDecoderSurviveRandomBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Table103.cfg"_s);
    // The loop number is the seed, so a failing round can be repeated exactly.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator rng(seed);
        QByteArray bytes(int(rng.bounded(1, 3000)), '\0');
        for (char &b : bytes) {
            // Of ten draws, 0 gives a line feed, 1 a carriage return, 2 to 4 printable ASCII and 5
            // to 9 any byte, so the file breaks into lines.
            const quint32 r = rng.bounded(10);
            b = r == 0 ? '\n' : r == 1 ? '\r' : r < 5 ? char(rng.bounded(0x20, 0x7F)) : char(rng.bounded(256));
        }
        ASSERT_TRUE(writeBytes(path, bytes));
        const TableLoad live = loadLiveTable(path);
        for (const GridRow &r : live.rows)
            ASSERT_EQ(r.size(), LiveCol::CellCount);
        for (const GridRow &r : loadWindowTable(path).rows)
            ASSERT_EQ(r.size(), WindowCol::CellCount);
        for (const GridRow &r : loadCurrentErrorsList(path).rows)
            ASSERT_EQ(r.size(), ErrorCol::CellCount);
        checkTables(dir.path());

        const QByteArray frame = bytes.left(int(rng.bounded(0, 200)));
        for (const GridRow &r : live.rows) {
            const QString text = DOutS(frame, r[LiveCol::Start], r[LiveCol::Count], r[LiveCol::Code], r[LiveCol::Bit]);
            const auto value = DOut(frame, r[LiveCol::Start], r[LiveCol::Count], r[LiveCol::Code], r[LiveCol::Bit]);
            if (!value) {
                EXPECT_TRUE(text.isEmpty());
            }
        }
        for (int i = 0; i < 200; ++i) {
            // The frame has at most 199 bytes, so starts from -3 to 259 fall before, inside and
            // past it.
            const int start = int(rng.bounded(-3, 260));
            const int count = int(rng.bounded(-1, 4));
            const int code = int(rng.bounded(-2, 16));
            const int bit = int(rng.bounded(-2, 18));
            const auto value = DOut(frame, start, count, code, bit);
            const QString text = DOutS(frame, start, count, code, bit);
            if (!value) {
                EXPECT_TRUE(text.isEmpty());
            } else if (code != 10) {
                EXPECT_FALSE(text.isEmpty()) << start << " " << count << " " << code;
            }
        }
    }
}

} // namespace
