// Any bytes saved as a .qel file must be read, or refused, without crashing
// the reader or reading outside the file: open, try a password, read every
// record into the queue (emptied as it fills), seek forward and backward,
// play fast, and read on.
#include "MediaSource/QelReader.h"
#include "ReaderFuzzSupport.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off); // damaged inputs log on every run
        return true;
    }();
    (void)quiet;
    return ReaderFuzz::RunOwnContainer<Corvane::Media::QelReader>("fuzz_qel_reader", ".qel", data, size);
}
