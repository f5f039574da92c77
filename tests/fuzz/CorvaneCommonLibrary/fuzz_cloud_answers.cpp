// Cloud answers as any peer may send them: every reader of the cloud's REST
// answers takes any text without failing, and a device list never holds
// more entries than the text has characters.
#include "Cloud/CloudHttps.h"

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
    using Corvane::Library::CloudHttps;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Corvane::Library::CloudToken token;
    CloudHttps::ReadToken(text, token);
    Corvane::Library::CloudDeviceList devices;
    CloudHttps::ReadDeviceList(text, devices);
    if (devices.devices.size() > size)
        std::abort();
    Corvane::Library::CloudIceServerList ice;
    CloudHttps::ReadIceServerList(text, ice);
    Corvane::Library::CloudTurnConfig turn;
    CloudHttps::ReadTurnConfig(text, turn);
    std::string deviceId;
    CloudHttps::ReadRegistration(text, deviceId);
    (void)CloudHttps::ReadErrorCode(text);
    return 0;
}
