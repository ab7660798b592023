/*
 * Decodes one field given on the command line: collects the code, the bytes and two optional
 * settings, asks DOut whether that combination can be shown, and prints the text from DOutS.
 * Status 2 means wrong usage, 1 a field that cannot be shown.
 */
#include "Commands.h"

#include "core/tables/DecodeCodes.h"
#include "core/tables/NumberFormat.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace ventrak::cli {

namespace {

// Separators are removed first, then one 0x prefix. "0xFF:CE" becomes "0xFFCE", then "FFCE", then
// the two bytes FF and CE. Nothing left, or an odd number of digits, is refused.
std::optional<QByteArray> parseHex(QString text)
{
    text.remove(u' ');
    text.remove(u':');
    text.remove(u'#');
    if (text.startsWith(u"0x"_s, Qt::CaseInsensitive))
        text = text.mid(2);
    if (text.isEmpty() || text.size() % 2 != 0)
        return std::nullopt;
    // fromHex() silently skips characters it does not know, so "FFZZ" would pass as the single
    // byte FF without this check.
    for (QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

} // namespace

// The given bytes are the field itself: position 1, as many bytes as given.
int runDecode(const QStringList &args, Io &io)
{
    // Optional, so that a missing code differs from code 0. The bit and the gas formula have
    // defaults instead and may be left out.
    std::optional<int> code;
    std::optional<QByteArray> bytes;
    int bit = 0;
    bool gasFormula = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        const QString value = hasValue ? args.at(i + 1) : QString();
        // Checked once for the four known options, before any of them reads its value. When an
        // option is repeated, the last one wins.
        if ((a == u"--code"_s || a == u"--bit"_s || a == u"--gas-formula"_s || a == u"--bytes"_s) && !hasValue) {
            io.err << "decode: " << a << " needs a value\n";
            return 2;
        }
        if (a == u"--code"_s) {
            code = fieldToInt(value);
            if (!code) {
                io.err << "decode: --code takes a whole number\n";
                return 2;
            }
        } else if (a == u"--bytes"_s) {
            bytes = parseHex(value);
            if (!bytes) {
                io.err << "decode: --bytes takes hexadecimal bytes, e.g. FFCE or \"FF CE\"\n";
                return 2;
            }
        } else if (a == u"--bit"_s) {
            const auto b = fieldToInt(value);
            if (!b) {
                io.err << "decode: --bit takes a whole number\n";
                return 2;
            }
            bit = *b;
        } else if (a == u"--gas-formula"_s) {
            if (value != u"0"_s && value != u"1"_s) {
                io.err << "decode: --gas-formula takes 0 or 1\n";
                return 2;
            }
            gasFormula = value == u"1"_s;
        } else {
            io.err << "decode: unknown option " << a << '\n';
            return 2;
        }
        // Steps over the value; each option accepted above takes exactly one.
        ++i;
    }
    if (!code || !bytes) {
        io.err << "usage: ventrak-cli decode --code C --bytes HEX [--bit B] [--gas-formula 0|1]\n";
        return 2;
    }
    const DecodeContext ctx{gasFormula, QLocale::system()};
    const int count = int(bytes->size());
    // Must get the same arguments as DOutS below, because it decides whether there is any text to
    // print.
    if (!DOut(*bytes, 1, count, *code, bit, ctx)) {
        io.err << "decode: nothing to show (the field must be 1 or 2 bytes, the code 0..13, the bit 0..15)\n";
        return 1;
    }
    io.out << DOutS(*bytes, 1, count, *code, bit, ctx) << '\n';
    return 0;
}

} // namespace ventrak::cli
