// Any bytes as Ventrak.ini, read through the typed keys: every number the
// program gets lies inside its key's range, and a note never spans lines.
#include "core/settings/IniDocument.h"
#include "core/settings/SettingsKeys.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ventrak;

namespace {

void checkNote(const QString &note)
{
    if (note.contains(QChar(u'\n')) || note.contains(QChar(u'\r')) || note.size() > 400)
        std::abort();
}

void checkInt(const IniDocument &doc, const IntKey &k, QStringView suffix = {})
{
    const Checked<int> c = readChecked(doc, k, suffix);
    if (c.value < k.lo || c.value > k.hi)
        std::abort();
    checkNote(c.note);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const IniDocument doc = IniDocument::parse(bytes);

    for (const IntKey &k : allIntKeys())
        checkInt(doc, k);
    for (const DoubleKey &k : allDoubleKeys()) {
        const Checked<double> c = readChecked(doc, k);
        if (!std::isfinite(c.value) || c.value < k.lo || c.value > k.hi)
            std::abort();
        checkNote(c.note);
    }
    for (const BoolKey &k : allBoolKeys())
        checkNote(readChecked(doc, k).note);

    // Chart sections carry their suffix.
    for (int chart = 1; chart <= 5; ++chart) {
        for (const char16_t *suffix : {u"B", u"S"}) {
            const QString s = keys::gasChartSuffix(chart, suffix);
            checkInt(doc, keys::gasChart::NumByte, s);
            checkInt(doc, keys::gasChart::CntByte, s);
            checkInt(doc, keys::gasChart::Algoritm, s);
        }
        const QString s = keys::explorerChartSuffix(chart, u"S12");
        checkInt(doc, keys::explorerChart::NumByte, s);
        checkInt(doc, keys::explorerChart::CntByte, s);
        checkInt(doc, keys::explorerChart::Algoritm, s);
        checkInt(doc, keys::explorerChart::NumBit, s);
    }

    // The parser's verdict is stable: a file that parsed serialises to
    // bytes that parse again to the same lines.
    if (doc.problem().isEmpty()) {
        const IniDocument again = IniDocument::parse(doc.serialize());
        if (!again.problem().isEmpty() || again.lines() != doc.lines())
            std::abort();
    }
    return 0;
}
