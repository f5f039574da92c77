#pragma once

// The partner edition's DDNS server as a device connection uses it: the
// current address and HTTP, HTTPS and RTSP ports of a device, by its MAC
// address. A short-lived client made for one query on the device client's
// I/O context; the query is synchronous.
//
// The partner's server protocol is not part of this build: Query fails as
// an unreachable server does. Tests derive from the class to script it.

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <string>

namespace Corvane::Device {

class Z4DDNS
{
public:
    explicit Z4DDNS(boost::asio::io_context& ioContext);
    virtual ~Z4DDNS();
    Z4DDNS(const Z4DDNS&) = delete;
    Z4DDNS& operator=(const Z4DDNS&) = delete;

    // On success the device's peer address and its three ports; text is the
    // server's own reply text (logged only).
    virtual bool Query(const std::string& mac, std::string& peerAddress, uint16_t& http, uint16_t& https,
                       uint16_t& rtsp, std::string& text, int flags);

protected:
    boost::asio::io_context& m_ioContext;
};

} // namespace Corvane::Device
