// Any bytes as a description table or trouble-code catalogue: every line is
// cut into its fields and every row decoded against a frame made of the same
// bytes, and the lines are checked as each kind of table. Nothing may crash,
// whatever the fields hold.
#include "core/tables/DecodeCodes.h"
#include "core/tables/DescriptionTables.h"
#include "core/tables/TableCheck.h"
#include "core/text/TextCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList lines = decodeText(bytes).split(QChar(u'\n'));
    for (const QString &line : lines) {
        const GridRow live = parseLiveLine(line);
        (void)DOutS(bytes, live.value(LiveCol::Start), live.value(LiveCol::Count), live.value(LiveCol::Code),
                    live.value(LiveCol::Bit));
        (void)DOut(bytes, live.value(LiveCol::Start), live.value(LiveCol::Count), live.value(LiveCol::Code),
                   live.value(LiveCol::Bit));
        const GridRow window = parseWindowLine(line);
        (void)DOutS(bytes, window.value(WindowCol::Start), window.value(WindowCol::CountOrBit),
                    window.value(WindowCol::Code), {});
        (void)parseCurrentErrorLine(line);
    }
    // The loaders' filter of unusable rows, as every kind of table.
    for (const TableFileSpec &spec : shippedTableSpecs())
        (void)checkTableLines(spec, lines);
    if (size >= 2)
        (void)lookupTroubleCode(lines, data[0], data[1]);
    return 0;
}
