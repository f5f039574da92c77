// Feeds arbitrary bytes, in arbitrary pieces, to the RTSP reply and
// interleaved-frame reader, checking its invariants after every step.
#include "RtspSession/RtspMessageReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Corvane::Rtsp::RtspMessageReader;
    RtspMessageReader reader;
    std::size_t pos = 0;
    // The first byte picks the piece size, so the same text is also read split.
    const std::size_t piece = size > 0 ? (data[0] % 32) + 1 : 1;
    while (pos < size) {
        const std::size_t n = std::min(piece, size - pos);
        reader.Push(data + pos, n);
        pos += n;
        for (;;) {
            auto item = reader.Next();
            if (!reader.checkInvariants())
                std::abort();
            if (item == RtspMessageReader::Item::None || item == RtspMessageReader::Item::Error)
                break;
            if (item == RtspMessageReader::Item::Frame) {
                const auto& f = reader.frame();
                volatile uint8_t sink = 0;
                for (std::size_t i = 0; i < f.size; ++i)
                    sink ^= f.data[i];
                (void)sink;
            }
        }
    }
    return 0;
}
