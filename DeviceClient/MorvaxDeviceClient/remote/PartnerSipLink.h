#pragma once

// The device client's link to the partner SIP daemon: the common library's
// Z4Sip behind the client's narrow interface. One per device client, made on
// the first partner SIP connect and kept while the client lives; the daemon
// holds the device for it until Disconnect.

#include "MorvaxDeviceClientLinks.h"

#include "Partner/Z4Sip.h"

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <string>

namespace Corvane::Device {

class PartnerSipLink : public IPartnerSipLink
{
public:
    PartnerSipLink(boost::asio::io_context& ioContext, uint16_t daemonPort);

    // A MAC text that is not hexadecimal fails the lookup with a log line.
    bool GetPort(const std::string& mac, uint16_t& http, uint16_t& https, int16_t& kind) override;
    void Disconnect() override;

    uint16_t daemonPort() const { return m_sip.daemonPort(); }

private:
    Library::Z4Sip m_sip;
};

} // namespace Corvane::Device
