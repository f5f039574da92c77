#pragma once

// The partner edition's local SIP daemon (a separate program reached over
// TCP on 127.0.0.1 at the daemon port): it reaches a device by its MAC and
// serves the device's HTTP and HTTPS ports on local ports. One per device
// client, made on the first partner SIP connect and kept while the client
// lives.
//
// The daemon's protocol is not part of this build: GetPort finds no device
// and Disconnect has nothing to release. Tests use ScriptedZ4Sip.

#include "MorvaxDeviceClientLinks.h"

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <string>

namespace Corvane::Device {

class Z4Sip : public IPartnerSipLink
{
public:
    static constexpr uint16_t DefaultDaemonPort = 17987;

    Z4Sip(boost::asio::io_context& ioContext, uint16_t daemonPort);
    ~Z4Sip() override;

    bool GetPort(const std::string& mac, uint16_t& http, uint16_t& https, int16_t& kind) override;
    void Disconnect() override;

    uint16_t daemonPort() const { return m_daemonPort; }

private:
    boost::asio::io_context& m_ioContext;
    uint16_t m_daemonPort;
};

} // namespace Corvane::Device
