#pragma once

#include <string>

namespace Corvane {

// Base of every request to the core. Requests are plain structures created
// with std::make_shared and shared with the core until it has answered.
struct RequestBase {
    std::string userName; // login id of the user on whose behalf the request runs
};

namespace Device {

struct DeviceRequestBase : RequestBase {
    std::string deviceID;
};

struct ChannelRequestBase : DeviceRequestBase {
    std::string channelID;
};

} // namespace Device
} // namespace Corvane
