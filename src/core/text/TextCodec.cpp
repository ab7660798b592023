#include "core/text/TextCodec.h"

#include "core/files/RegularFile.h"

#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Windows-1251 upper half, 0x80..0xFF.
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

} // namespace

QString decodeCp1251(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b < 0x80 ? QChar(char16_t(b)) : QChar(kCp1251High[b - 0x80]));
    }
    return out;
}

QByteArray encodeCp1251(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 128; ++i) {
            if (kCp1251High[i] == u && u != 0xFFFD) {
                mapped = char(0x80 + i);
                break;
            }
        }
        out.append(mapped);
    }
    return out;
}

Utf8Census utf8Census(const QByteArray &bytes)
{
    Utf8Census c;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Length of the sequence and the range of its second byte, which
        // rules out overlong forms, surrogates and values past U+10FFFF.
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        }
        if (len == 0) {
            ++c.invalidBytes;
            ++i;
            continue;
        }
        int k = 1;
        while (k < len && i + k < n) {
            const unsigned char t = p[i + k];
            const bool ok = k == 1 ? (t >= lo && t <= hi) : (t >= 0x80 && t <= 0xBF);
            if (!ok)
                break;
            ++k;
        }
        if (k == len) {
            ++c.validSequences;
            i += len;
        } else if (i + k == n) {
            // The bytes end inside a character: a file cut short.
            c.truncatedTail = true;
            i = n;
        } else {
            ++c.invalidBytes;
            ++i;
        }
    }
    return c;
}

bool readsAsUtf8(const Utf8Census &c)
{
    if (c.invalidBytes == 0)
        return true; // valid, or valid up to a character cut off at the end
    // Windows-1251 text read as UTF-8 breaks on almost every letter (its
    // lower-case letters are lead bytes that want continuation bytes it
    // seldom has), so valid sequences are rare in it. UTF-8 with a few
    // damaged bytes keeps many more valid sequences than bad bytes.
    return c.validSequences >= 8 * c.invalidBytes;
}

QString decodeText(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const Utf8Census census = utf8Census(body);
    // A table cut inside a character, or one with a damaged byte or two,
    // is still read as UTF-8 (the damaged bytes become U+FFFD) so that its
    // intact lines keep their characters and so their fixed columns.
    if (!readsAsUtf8(census) || (census.validSequences == 0 && census.truncatedTail))
        return decodeCp1251(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return utf8.decode(body);
}

bool readTextLines(const QString &path, QStringList &lines)
{
    // A FIFO or a device in a table's place would block or never end.
    QFile file;
    if (!openRegularFile(file, path))
        return false;
    const QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QString text = decodeText(all);
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(QChar(u'\r'), QChar(u'\n'));
    lines = text.split(QChar(u'\n'));
    // A final line break does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

} // namespace ventrak
