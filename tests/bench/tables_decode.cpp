// Decoding one extended diagnostics answer into every row of the shipped
// engine table, as the receiver does for each answer.
#include "core/tables/DecodeCodes.h"
#include "core/tables/DescriptionTables.h"

#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

QString shippedTable()
{
    const QString config = QString::fromUtf8(VENTRAK_SOURCE_DIR "/data/CONFIG");
    return QDir(config).filePath(u"Table103.cfg"_s);
}

// Builds a fixed frame of 129 bytes: 12 literal ones, 116 generated and a closing zero that is not
// computed from the others.
QByteArray extendedAnswer()
{
    QByteArray frame = QByteArrayLiteral("\x82\x10\xF1\x21\xE1\x85\x80\xF1\x10\x76\x61\xE1");
    // 29 is odd, so the 116 values are all different modulo 256: 7, 36, 65, and at i = 9 the sum
    // 268 wraps to 12.
    for (int i = 0; i < 116; ++i)
        frame.append(char((i * 29 + 7) & 0xFF));
    frame.append(char(0));
    return frame;
}

void BM_DecodeExtendedAnswer(benchmark::State &state)
{
    // Table, frame and locale are prepared before the timed loop, so only the decoding is
    // measured.
    const QList<GridRow> rows = loadLiveTable(shippedTable()).rows;
    const QByteArray frame = extendedAnswer();
    const DecodeContext ctx{false, QLocale(QLocale::Ukrainian, QLocale::Ukraine)};
    QStringList values(rows.size());
    for (auto _ : state) {
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const GridRow &row = rows.at(r);
            values[r] = DOutS(frame, row[LiveCol::Start], row[LiveCol::Count], row[LiveCol::Code], row[LiveCol::Bit], ctx);
        }
        // Keeps the compiler from discarding the strings as unused.
        benchmark::DoNotOptimize(values);
    }
    // Counts rows, not answers, so the reported rate is rows decoded per second.
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_DecodeExtendedAnswer);

void BM_LoadEngineTable(benchmark::State &state)
{
    const QString path = shippedTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(loadLiveTable(path));
}
BENCHMARK(BM_LoadEngineTable);

} // namespace

BENCHMARK_MAIN();
