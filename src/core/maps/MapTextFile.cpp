#include "core/maps/MapTextFile.h"

#include "core/files/AtomicFile.h"
#include "core/files/RegularFile.h"
#include "core/maps/GasMapCatalogue.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// The byte(s) of one point as the file stores them (truncated, low bits).
QList<std::uint8_t> fileBytes(GasMap map, double y)
{
    switch (gasMapInfo(map).encoding) {
    case GasMapEncoding::I16x1024: {
        const std::uint16_t v = gasLow16(gasStoredTrunc(y, 1024));
        return {std::uint8_t(v & 0xFF), std::uint8_t(v >> 8)};
    }
    case GasMapEncoding::I16: {
        const std::uint16_t v = gasLow16(gasStoredTrunc(y, 1));
        return {std::uint8_t(v & 0xFF), std::uint8_t(v >> 8)};
    }
    case GasMapEncoding::U8Plus40: return {gasLow8(gasStoredTrunc(y, 1, 40))};
    case GasMapEncoding::U8x10: return {gasLow8(gasStoredTrunc(y, 10))};
    case GasMapEncoding::U8: return {gasLow8(gasStoredTrunc(y, 1))};
    }
    return {};
}

QByteArray hexByte(std::uint8_t b)
{
    return '$' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
}

} // namespace

QByteArray mapFileText(GasMap map, const QVector<double> &working)
{
    const GasMapView &view = gasMapView(map);
    QByteArray out;
    int k = 0;
    for (int count : {view.firstLinePoints, view.secondLinePoints}) {
        if (count == 0)
            continue;
        QByteArrayList bytes;
        for (int i = 0; i < count; ++i, ++k)
            for (std::uint8_t b : fileBytes(map, k < working.size() ? working[k] : 0.0))
                bytes.append(hexByte(b));
        out += "Edata " + bytes.join(", ") + "\r\n";
    }
    return out;
}

int mapFileField(QByteArrayView field)
{
    const QByteArray t = field.trimmed().toByteArray();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    int v = 0;
    if (t.startsWith('$'))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith("0x") || t.startsWith("0X"))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    // toInt(…, 16) on "$+1" and similar accepts a sign; a sign after "$" is
    // not a number in this format.
    if (ok && t.size() > 1 && (t[1] == '+' || t[1] == '-') && t.startsWith('$'))
        ok = false;
    return ok ? v : 0;
}

QVector<double> parseMapFile(GasMap map, const QByteArray &text)
{
    const GasMapView &view = gasMapView(map);
    const GasMapInfo &info = gasMapInfo(map);
    const bool wide = info.bytesPerPoint() == 2;
    QList<QByteArray> lines = text.split('\n');
    QVector<double> values;
    values.reserve(info.points);
    int lineIndex = 0;
    for (int count : {view.firstLinePoints, view.secondLinePoints}) {
        if (count == 0)
            continue;
        QByteArray line = lineIndex < lines.size() ? lines[lineIndex] : QByteArray();
        ++lineIndex;
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray data = line.size() > 6 ? line.mid(6) : QByteArray();
        auto field = [&data](qsizetype from) {
            return from < data.size() ? QByteArrayView(data).sliced(from, std::min<qsizetype>(3, data.size() - from)) : QByteArrayView();
        };
        for (int k = 0; k < count; ++k) {
            if (wide) {
                const int low = mapFileField(field(10 * k));
                const int high = mapFileField(field(10 * k + 5));
                values.append((high * 256.0 + low) / 1024.0);
            } else {
                const int b = mapFileField(field(5 * k));
                values.append(info.encoding == GasMapEncoding::U8Plus40 ? b - 40.0 : double(b));
            }
        }
    }
    values.resize(info.points, 0.0);
    return values;
}

bool saveMapFile(const QString &path, GasMap map, const QVector<double> &working, QString *error)
{
    return writeFileAtomically(path, mapFileText(map, working), {}, error);
}

bool loadMapFile(const QString &path, GasMap map, QVector<double> *values, QString *error)
{
    QFile in;
    if (!openRegularFile(in, path, error))
        return false;
    if (in.size() > kMaxMapFileSize) {
        if (error)
            *error = u"Файл "_s + path + u" завеликий для файлу графіка."_s;
        return false;
    }
    const QByteArray text = in.read(kMaxMapFileSize + 1);
    if (text.size() > kMaxMapFileSize) {
        if (error)
            *error = u"Файл "_s + path + u" завеликий для файлу графіка."_s;
        return false;
    }
    *values = parseMapFile(map, text);
    return true;
}

} // namespace ventrak
