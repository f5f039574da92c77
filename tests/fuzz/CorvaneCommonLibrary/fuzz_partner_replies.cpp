// Partner service replies as any peer may send them: a partner DDNS packet
// (checked against its length and decrypted) and a SIP daemon reply. Neither
// reader fails, and a DDNS reply is accepted only with a body that fits.
#include "Partner/Z4DDNS.h"
#include "Partner/Z4Sip.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    static const std::vector<uint8_t> key(16, 0x5A);
    static const std::vector<uint8_t> iv(16, 0xA5);
    Corvane::Library::Z4DDNSReply reply;
    if (Corvane::Library::Z4DDNS::ParseReply(data, size, key, iv, reply)) {
        const std::size_t length = static_cast<std::size_t>(data[0] << 8 | data[1]);
        if (length < 2 || 7 + length - 2 > size || length - 2 > 96)
            std::abort();
    }
    const auto response = Corvane::Library::Z4Sip::ParseResponse(data, size);
    if (response.valid && size < 10)
        std::abort();
    return 0;
}
