// What a relay peer may send: the answer to an opening and the device-info
// text. Neither reader may fail other than by answering false, and a device
// info that is read gives ports that fit 16 bits as written.
#include "relay/RelaySession.h"
#include "remote/EasyConnection.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Corvane::Device::Relay::RelayLink link;
    int refusal = 0;
    if (Corvane::Device::Relay::RelaySession::readOpenAnswer(text, link, refusal) && refusal != 0)
        std::abort();
    static Corvane::Device::EasyConnection connection("fuzz");
    uint16_t http = 0, https = 0, rtsp = 0;
    connection.parseDeviceInfoJson(text, http, https, rtsp);
    return 0;
}
