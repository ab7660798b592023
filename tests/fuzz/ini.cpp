// Any bytes as Ventrak.ini: parsing, reading, changing and writing back must
// neither crash nor lose the value just written.
#include "core/settings/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    ventrak::IniDocument doc = ventrak::IniDocument::parse(bytes);
    (void)doc.value(u"CONNECT", u"TimeOut");
    doc.setValue(u"CONNECT", u"TimeOut", u"750"_s);
    doc.setValue(u"SYSTEM", u"LFile", u"Прошивка ґ.bin"_s);
    const ventrak::IniDocument again = ventrak::IniDocument::parse(doc.serialize());
    if (again.value(u"CONNECT", u"TimeOut").value_or(QString()) != u"750"_s)
        std::abort();
    if (again.value(u"SYSTEM", u"LFile").value_or(QString()) != u"Прошивка ґ.bin"_s)
        std::abort();
    return 0;
}
