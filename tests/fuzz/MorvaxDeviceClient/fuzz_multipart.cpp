// Multipart reader: arbitrary bytes, fed in pieces whose sizes come from the
// input itself; the invariants hold after every step, every delivery is
// non-empty and within the part limit.

#include "MultipartParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using Corvane::Device::MultipartChunk;
using Corvane::Device::MultipartParser;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void PullAll(MultipartParser& parser)
{
    MultipartChunk chunk;
    while (parser.pull(chunk)) {
        Check(!chunk.body.empty());
        Check(chunk.body.size() <= 256);
    }
    Check(parser.checkInvariants());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t step = 1 + data[0] % 17;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    MultipartParser parser("B", 256);
    for (std::size_t pos = 0; pos < input.size(); pos += step) {
        parser.push(input.substr(pos, step));
        PullAll(parser);
    }
    parser.finish();
    PullAll(parser);
    return 0;
}
