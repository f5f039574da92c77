// Firmware progress parts, camera upload replies and the recorder's upgrade
// status come from the device. The input is cut at NUL bytes into parts fed
// one after another, as a multipart reply delivers them: no input may crash,
// the overall percentage stays in 0..100 and never falls back to 0 once
// shown, a failure sticks, and the status parse always succeeds on JSON.
#include "cgis/MediaCameraUpgradeCgi.h"
#include "cgis/SystemFirmwareUpdateCgi.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i)
        if (i == input.size() || input[i] == '\0') {
            parts.push_back(input.substr(start, i - start));
            start = i + 1;
        }

    SystemFirmwareUpdateControl device("[fuzz] ", std::make_shared<DeviceFirmwareUpdateRequest>());
    int shown = 0;
    ErrorCode failure = ErrorCode::Success;
    for (const auto& part : parts) {
        device.CreateResponse();
        device.SetProgress(true);
        if (!device.ParseContent("text/plain", part).isSuccess)
            continue;
        auto response = std::static_pointer_cast<DeviceFirmwareUpdateResponse>(device.ProcessPost());
        if (!response)
            continue;
        if (response->percent < 0 || response->percent > 100 || (shown != 0 && response->percent == 0))
            std::abort();
        if (response->progressStatus < 0 || response->progressStatus > 2)
            std::abort();
        if (failure != ErrorCode::Success && response->errorCode == ErrorCode::Success)
            std::abort();
        if (response->percent != 0)
            shown = response->percent;
        if (response->errorCode != ErrorCode::Success)
            failure = response->errorCode;
    }

    auto request = std::make_shared<DeviceChannelFirmwareUpdateRequest>();
    request->firmwareUpdatingList = {{"1", "a.img"}, {"x", "b.img"}};
    MediaChannelFirmwareUpdateControl upload("[fuzz] ", request, "t", 0);
    for (const auto& part : parts) {
        upload.CreateResponse();
        if (upload.ParseContent("text/plain", part).isSuccess && !upload.ProcessPost())
            std::abort();
    }

    auto statusRequest = std::make_shared<DeviceUpgradeStatusRequest>();
    statusRequest->firmwareUpdatingList = request->firmwareUpdatingList;
    MediaCameraUpgradeRecorderStatusView status("[fuzz] ", statusRequest, "t");
    const auto parsed = status.ParseContent("application/json", input);
    if (parsed.isSuccess && !status.ProcessPost())
        std::abort();
    // Caller texts in the target: whatever they hold, the target keeps to
    // the query's own characters.
    auto odd = std::make_shared<DeviceChannelFirmwareUpdateRequest>();
    odd->firmwareUpdatingList = {{input, input}};
    const std::string target = MediaChannelFirmwareUpdateControl("[fuzz] ", odd, input, 0).RequestUri();
    for (const char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f || c == '#')
            std::abort();
    return 0;
}
