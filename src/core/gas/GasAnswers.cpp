/*
 * Cuts received gas controller frames into plain answer values by fixed byte offsets. The output
 * and coefficient parsers take their numbers through gasRxDataOf, while the passport and
 * diagnostic parsers index the frame directly. Nothing here checks the checksum or the service id,
 * so the caller has to validate the frame and choose the parser by service first.
 */
#include "core/gas/GasAnswers.h"

#include "core/protocol/GasLineFrame.h"
#include "core/text/TextCodec.h"

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {
int byteAt(const QByteArray &b, int i, int missing = 0)
{
    // The cast keeps bytes from 0x80 up positive, and an offset past the end gives the fallback
    // instead of reading outside the array.
    return i >= 0 && i < b.size() ? static_cast<std::uint8_t>(b.at(i)) : missing;
}
} // namespace

QByteArray gasRxDataOf(const QByteArray &frame)
{
    if (frame.isEmpty())
        return {};
    const int n = static_cast<std::uint8_t>(frame.at(0)) & 0x7F;
    if (n < 2)
        return {};
    return frame.mid(gasline::kData, n - 1);
}

QString GasPassport::statusText() const
{
    return u" Блок керування ГБО: \""_s + name + u"\" Версія ПЗ: "_s + QString::number(versionMajor) + u"."_s
        + QString::number(versionMinor);
}

std::optional<GasPassport> parseGasPassport(const QByteArray &frame)
{
    // Five bytes guarantee only the axis origin; name or version bytes beyond the end of the frame
    // read as zero.
    if (frame.size() < 5)
        return std::nullopt;
    GasPassport p;
    p.axisStart = byteAt(frame, 4);
    QByteArray name;
    for (int i = 5; i < 10; ++i)
        name.append(static_cast<char>(byteAt(frame, i)));
    p.name = decodeCp1251(name);
    p.versionMajor = byteAt(frame, 10);
    p.versionMinor = byteAt(frame, 11);
    return p;
}

GasDiagFrame parseGasDiag(const QByteArray &frame)
{
    return GasDiagFrame{frame, ((byteAt(frame, 6) >> 5) & 1) != 0};
}

GasOutputAnswer parseGasOutput(const QByteArray &frame)
{
    const QByteArray data = gasRxDataOf(frame);
    GasOutputAnswer a;
    a.channel = byteAt(frame, gasline::kSubFunction);
    a.state = byteAt(data, 0, -1);
    a.correction = gasI16(data, 1) / 1024.0;
    return a;
}

std::optional<bool> GasOutputAnswer::valveOn() const
{
    switch (state) {
    case 0: return false;
    case 1: return true;
    default: return std::nullopt;
    }
}

std::optional<bool> GasCoefficientAnswer::controlOn() const
{
    switch (state) {
    case 0:
    case 3: return false;
    case 1:
    case 2: return true;
    default: return std::nullopt;
    }
}

bool isGasCoefficientService(int service)
{
    return service == 0x61 || service == 0x71 || service == 0x81 || service == 0x91;
}

GasCoefficientAnswer parseGasCoefficient(const QByteArray &frame)
{
    const QByteArray data = gasRxDataOf(frame);
    GasCoefficientAnswer a;
    a.service = byteAt(frame, gasline::kService);
    // Unlike the output answer, the state sits in the sub-function byte here, so the data begins
    // directly with the coefficient.
    a.state = byteAt(frame, gasline::kSubFunction, -1);
    a.coefficient = gasI16(data, 0) / 1024.0;
    return a;
}

QByteArray gasWrittenData(const QByteArray &lastWrite, int count)
{
    // Skips the format, target, source, service, mode, two address bytes and the count.
    return lastWrite.mid(8, count);
}

} // namespace ventrak
