// Any bytes as what came back after each engine request: the frame scan,
// the checksum and every decoder must cope with short, long and hostile
// buffers.
#include "core/engine/EngineDecode.h"
#include "core/engine/KLine.h"
#include "core/tables/DescriptionTables.h"

#include "core/protocol/KLineFrame.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// Built once, on the first call, and constant from then on, so the cost is not paid for each input
// and no input can affect the next.
const ventrak::EngineTables &tables()
{
    using namespace ventrak;
    static const EngineTables t = [] {
        EngineTables e;
        // A few rows of every kind, positions inside and far outside any answer.
        for (const QString &line : {u"N      об/хв     13  2  0   0  16 00 Оберти"_s,
                                    u"Klav             17  2  4   0  16 00 Коефіцієнт"_s,
                                    u"Alam1  В        200  2  6   0  16 00 Лямбда"_s,
                                    u"Flag             35  1 10 5  16 00 Ознака"_s,
                                    u"Fuel   л/год    222  2  0   0  16 00 Витрата"_s})
            e.live.append(parseLiveLine(line));
        e.adc.append(parseWindowLine(u"Ubat   В          30 2  6 1 Напруга"_s));
        e.service.append(parseWindowLine(u"T      с          12 2 13 0 Час"_s));
        e.flags.append(parseWindowLine(u"F                 35 7    1 Ознака"_s));
        e.currentErrors.append(parseCurrentErrorLine(u"12 3 1 Помилка"_s));
        // The rows are put in directly rather than loaded from files, so the loaded flag has to be
        // set by hand as well.
        e.errorCatalogue = QStringList{u"P0130 Давач кисню"_s};
        e.liveTableLoaded = true;
        return e;
    }();
    return t;
}

} // namespace

// The fuzzer calls this once for each input. The decoders' results are thrown away: an input fails
// only by crashing, by a sanitizer report or by the trap below.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    const QByteArray answer(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The same input is tried behind every request, since the request stands at the front of the
    // buffer as its echo and also goes to the scan and the control decoder.
    const QList<QByteArray> requests{
        kline::extendedDiagnostics(), kline::normalDiagnostics(), kline::adcValues(),
        kline::serviceRecords(),      kline::readTroubleCodes(),  kline::currentErrors(),
        kline::readIdentification(0x92), kline::controlRequest(10, kline::ControlMode::Read),
        kline::controlRequest(12, kline::ControlMode::Write, 0, 1)};
    // These switches stay on for all inputs; only ecuType changes, in the inner loop.
    EngineDecodeSettings settings;
    settings.drawCharts = true;
    settings.flagsWindowOpen = true;
    settings.throttleCalibrationMode = true;
    for (const QByteArray &request : requests) {
        // The raw buffer as well as the frame the receiver would take from it.
        QByteArray rx = request + answer;
        const AnswerScan scan = kline::scanAnswer(request, rx);
        // While the scan wants more bytes, rx stays raw and the decoders get the unframed buffer.
        // Otherwise it is cut to what the receiver would keep, still with the request in front. A
        // frame called complete must give the same length when scanned again behind that request,
        // or the trap stops the run.
        if (scan.kind != FrameScan::NeedMore) {
            rx = kline::answerFrame(request, rx, scan);
            if (scan.kind == FrameScan::Complete && kline::scanFrame(rx.mid(request.size())).length != scan.length)
                __builtin_trap();
        }
        // Every model number sees the same buffer, and decodeDiagnostics() gets it with its flag
        // both set and clear.
        for (int model = 0; model < 4; ++model) {
            settings.ecuType = model;
            (void)decodeDiagnostics(tables(), rx, true, settings);
            (void)decodeDiagnostics(tables(), rx, false, settings);
            (void)calibrationFromAdc(model, rx);
        }
        (void)decodeWindowGrid(EngineGridBatch::Kind::Adc, tables().adc, rx);
        (void)decodeCurrentErrors(tables().currentErrors, rx);
        (void)decodeStoredErrors(tables().errorCatalogue, rx);
        (void)decodeControlAnswer(request, rx);
    }
    // libFuzzer expects 0 from an input that was handled normally.
    return 0;
}
