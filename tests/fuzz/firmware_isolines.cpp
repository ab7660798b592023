// Any bytes as an isoline list (List<n>.cfg).
#include "core/firmware/FirmwareCatalogue.h"
#include "core/text/TextCodec.h"

#include <cstddef>
#include <cstdint>

// Decodes and parses the input; no result is asserted, so only a crash or sanitizer report fails a
// run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // split keeps empty parts, so the parser gets at least one line.
    const IsolineList list = parseIsolineList(decodeText(bytes).split(QChar(u'\n')));
    (void)list.caption.size();
    (void)list.labels.size();
    return 0;
}
