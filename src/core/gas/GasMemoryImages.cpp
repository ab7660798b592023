#include "core/gas/GasMemoryImages.h"

namespace ventrak {

GasMemoryImages::GasMemoryImages(SharedState &shared, QObject *parent) : QObject(parent), m_shared(shared)
{
    for (const GasMapInfo &info : gasMaps())
        resetMap(info.map, 0.0);
}

void GasMemoryImages::resetMap(GasMap map, double value)
{
    const int n = gasMapInfo(map).points;
    m_maps[static_cast<int>(map)] = MapCurves{QVector<double>(n, value), QVector<double>(n, value),
                                              QVector<double>(n, value)};
}

void GasMemoryImages::setCurves(GasMap map, const MapCurves &curves) { m_maps[static_cast<int>(map)] = curves; }

void GasMemoryImages::storeRxData(const QByteArray &data)
{
    // Like the controller's own buffer: bytes beyond this answer keep their
    // earlier values.
    m_rxData.replace(0, std::min<qsizetype>(data.size(), m_rxData.size()), data.left(m_rxData.size()));
}

void GasMemoryImages::applyMemoryAnswer(const GasMemoryAnswer &answer)
{
    storeRxData(answer.data);
    const QByteArray &d = answer.data;
    // gasRxData ends with the frame's checksum; the block is what precedes it.
    // An answer too short for a window's block is another window's (a read
    // left queued when that one closed): taking it would fill the edits with
    // bytes that are not theirs, and a later write would store them.
    const qsizetype block = d.size() - 1;
    if (configWindowOpen && block >= 2) {
        m_config = decodeGasConfig(d.left(2));
        emit configAnswered();
    }
    if (errorsWindowOpen && block >= 1) {
        m_errors = decodeGasErrors(d.isEmpty() ? 0 : static_cast<std::uint8_t>(d.at(0)));
        emit errorsAnswered();
    }
    if (paramsWindowOpen && block >= kGasParamPageSize) {
        m_params = decodeGasParamPage(d.left(kGasParamPageSize));
        m_shared.gasPressureAxisStart.store(d.size() > kGasAxisStartOffset
                                                ? static_cast<std::uint8_t>(d.at(kGasAxisStartOffset))
                                                : 0);
        emit paramsAnswered();
    }
    if (injectorWindowOpen) {
        m_injectorCorrection = gasI16(d, 0) / 1024.0;
        emit injectorCorrectionAnswered();
    }
    if (openMap)
        applyMapAnswer(*openMap, answer);
}

void GasMemoryImages::applyMapAnswer(GasMap map, const GasMemoryAnswer &answer)
{
    MapCurves &c = m_maps[static_cast<int>(map)];
    int flags = 0;
    if (answer.command.mapPoint == -1) {
        const QVector<double> values = decodeGasMap(map, answer.data);
        const int bytes = gasMapInfo(map).byteCount();
        if (answer.command.write) {
            const bool same = gasWrittenData(answer.lastWrite, bytes) == answer.data.left(bytes)
                && answer.data.size() >= bytes;
            flags = same ? Controller | Working : Controller;
        } else {
            flags = Controller | Working | (mapCompareLoaded ? 0 : Reference);
        }
        if (flags & Reference)
            c.reference = values;
        if (flags & Controller)
            c.controller = values;
        if (flags & Working)
            c.working = values;
    }
    emit mapAnswered(map, flags);
}

void GasMemoryImages::applyOutputAnswer(const GasOutputAnswer &answer)
{
    if (answer.channel >= 1 && answer.channel <= 4) {
        m_injectorCorrection = answer.correction;
        emit injectorAnswered(answer);
    } else if (answer.channel == 5) {
        emit valveAnswered(answer.valveOn());
    }
}

void GasMemoryImages::applyCoefficientAnswer(const GasCoefficientAnswer &answer)
{
    emit coefficientAnswered(answer);
}

} // namespace ventrak
