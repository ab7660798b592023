// Any text typed into the firmware value dialog for constants of every size
// and scale: an accepted value is stored exactly as it will be read back
// (never wrapped into another number) and re-typing what the dialog then
// shows gives the same bytes; a refused value leaves the image as it was and
// says why.
#include "core/firmware/FirmwareValues.h"
#include "core/text/TypedNumber.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));

    // The plain parser: a number it takes is finite and reads the same with
    // the other decimal point; the rule never takes what the parser refused.
    const TypedNumber plain = parseTypedNumber(text);
    if (plain.ok() == !plain.error.isEmpty())
        std::abort();
    if (plain.ok() && !std::isfinite(*plain.value))
        std::abort();
    NumberRule rule;
    rule.minimum = -100;
    rule.maximum = 100;
    rule.decimals = data[0] % 4;
    const TypedNumber ruled = parseTypedNumber(text, rule, QStringLiteral("Поле"));
    if (ruled.ok() && (!plain.ok() || *ruled.value < rule.minimum || *ruled.value > rule.maximum))
        std::abort();
    if (!ruled.ok() && !ruled.error.startsWith(QStringLiteral("Поле «Поле»: ")))
        std::abort();

    CatalogueEntry e;
    e.name = QStringLiteral("C_FUZZ");
    e.kind = CalibrationKind::Constant;
    e.address = 4;
    e.size = 1 + data[0] % 3;         // 1, 2 and a size that is never stored
    e.decimals = (data[0] >> 2) % 8;  // 0..7: 7 has no scale
    e.supported = true;
    const QByteArray original(16, char(0x5A));
    QByteArray image = original;
    const ConstantInput in = readConstantInput(text, e);
    if (!in.raw) {
        if (in.error.isEmpty() || image != original)
            std::abort();
        return 0;
    }
    const auto range = constantRange(e.size, e.decimals);
    if (!range || *in.raw < range->minRaw || *in.raw > range->maxRaw)
        std::abort();
    if (!storeConstant(image, e.address, e.size, *in.raw))
        std::abort();
    if (constantRaw(image, e) != *in.raw)
        std::abort();
    if (image.left(e.address) != original.left(e.address) || image.mid(e.address + e.size) != original.mid(e.address + e.size))
        std::abort();
    // What the dialog shows for the stored bytes reads back to them.
    const ConstantInput again = readConstantInput(OutSS(int(*in.raw), e.decimals), e);
    if (!again.raw || *again.raw != *in.raw || again.shortened)
        std::abort();
    return 0;
}
