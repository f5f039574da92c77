#pragma once

#include <string>

namespace Corvane {

// Base of every request to the core. Requests are plain structures created
// with std::make_shared and shared with the core until it has answered. The
// virtual destructor lets an entry point that takes a base pointer check the
// request's real type before reading it as a derived one.
struct RequestBase {
    virtual ~RequestBase() = default;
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
