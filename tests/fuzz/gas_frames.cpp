// Any bytes arriving on the gas line, in pieces chosen by the input itself:
// frame assembly, the checksum test and every answer parser.
#include "core/gas/GasAnswers.h"
#include "core/gas/GasMemoryImages.h"
#include "core/gas/GasSettingsForms.h"
#include "core/gas/GasPollStep.h"

#include "core/protocol/GasLineFrame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    if (size == 0)
        return 0;
    // Every window open: each takes what an answer holds for it.
    SharedState shared;
    GasMemoryImages images(shared);
    images.configWindowOpen = images.errorsWindowOpen = images.paramsWindowOpen = images.injectorWindowOpen = true;
    images.openMap = static_cast<GasMap>(data[0] % kGasMapCount);
    GasLinkState state;
    state.speedConfirmed = (data[0] & 1) != 0;
    const int piece = 1 + data[0] % 17;
    Millis now = 1000;
    for (std::size_t at = 1; at < size; at += std::size_t(piece)) {
        const std::size_t n = std::min<std::size_t>(std::size_t(piece), size - at);
        const QByteArray chunk(reinterpret_cast<const char *>(data + at), static_cast<qsizetype>(n));
        const GasRxResult r = gasReceive(state, chunk, now += 3);
        (void)gasline::scanFrame(state.rxBuffer);
        // A taken frame is one whole frame: its header's length, and valid
        // exactly when its checksum is right there.
        if (r.complete && gasline::isValidFrame(r.frame) != r.valid)
            __builtin_trap();
        if (r.complete)
            gasClearReceive(state); // the next request
        if (r.complete && r.valid) {
            (void)gasRxDataOf(r.frame);
            (void)parseGasPassport(r.frame);
            (void)parseGasDiag(r.frame);
            (void)parseGasOutput(r.frame);
            (void)parseGasCoefficient(r.frame);
            (void)gasWrittenData(r.frame, 64);
            GasCommand command;
            command.write = (data[0] & 2) != 0;
            images.applyMemoryAnswer(GasMemoryAnswer{gasRxDataOf(r.frame), command, r.frame});
            images.applyOutputAnswer(parseGasOutput(r.frame));
            images.applyCoefficientAnswer(parseGasCoefficient(r.frame));
            // Whatever the controller reported, a write holds every field to its range.
            GasParamDraft draft;
            draft.setRead(images.params());
            const auto page = draft.forWrite();
            if (!page)
                __builtin_trap();
            for (int i = 0; i < kGasParamCount; ++i) {
                const GasParamEdit &e = gasParamEdits()[static_cast<size_t>(i)];
                const double v = (*page)[static_cast<size_t>(i)];
                if (!(v >= e.minimum && v <= e.maximum))
                    __builtin_trap();
            }
        }
    }
    return 0;
}
