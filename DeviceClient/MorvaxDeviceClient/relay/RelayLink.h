#pragma once

// What one relay session knows once it is open, and the onward connection it
// makes for each accepted local connection.

#include <boost/asio/ssl/context.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Device::Relay {

struct RelayLink
{
    std::string uid;
    std::string authId;
    std::string authPw; // never logged
    std::string relayHost;
    std::string relayPort;
    // Set when the relay peer named the device's own address.
    std::string directHost;
    std::string deviceInfo;
    std::shared_ptr<boost::asio::ssl::context> tls;

    bool forwarded() const { return directHost.empty(); }
    // The first line of a forwarded connection: which device port it is for.
    std::string connectLine(uint16_t devicePort) const;
};

} // namespace Corvane::Device::Relay
