// Replies of the maintenance views come from the device: storage summary,
// password expiry, user list, RSA key and pictures. Any body must give a
// clean result: storage sums within the int32 range, a user table that only
// holds ids the body named, and a JPEG kept byte for byte.
#include "cgis/SecurityCgi.h"
#include "cgis/SystemMaintenanceCgi.h"
#include "cgis/VideoCgi.h"

#include <Responses/DeviceMaintenanceResponses.h>

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane;
using namespace Corvane::Device;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string body(reinterpret_cast<const char*>(data), size);

    SystemStorageInfoView storage("[fuzz] ");
    if (storage.ParseContent("text/plain", body).isSuccess)
        (void)storage.ProcessPost();

    DevicePasswordExpiryView expiry("[fuzz] ");
    if (expiry.ParseContent("text/plain", body).isSuccess)
        (void)expiry.ProcessPost();

    SecurityUserView users("[fuzz] ", "admin");
    if (users.ParseContent("text/plain", body).isSuccess) {
        for (const auto& [id, index] : users.users())
            if (body.find(id) == std::string::npos || body.find(index) == std::string::npos)
                std::abort();
        auto answer = users.ProcessPost();
        if ((answer == nullptr) != (users.users().count("admin") == 1))
            std::abort();
    }

    SecurityRsa rsa("[fuzz] ");
    (void)rsa.ParseContent("application/json", body);
    if (!rsa.publicKey().empty() && rsa.ProcessPost() != nullptr)
        std::abort();

    auto request = std::make_shared<DeviceSnapshotRequest>();
    request->channelID = body.substr(0, 16);
    VideoSnapshotView snapshot("[fuzz] ", request);
    (void)snapshot.RequestUri();
    const bool taken = snapshot.ParseContent("image/jpeg", body).isSuccess;
    const auto& picture = static_cast<DeviceSnapshotResponse&>(*snapshot.response()).data;
    if (taken != !body.empty() || std::string(picture.begin(), picture.end()) != (taken ? body : std::string()))
        std::abort();
    return 0;
}
