/*
 * Passes port lookups and disconnects on to the Z4Sip member and turns the std::invalid_argument
 * of a malformed MAC into a log line, with GetPort then returning false; an exception of an
 * unrelated type still reaches the caller.
 */
#include "PartnerSipLink.h"

#include "Log.h"

#include <stdexcept>

namespace Corvane::Device {

PartnerSipLink::PartnerSipLink(boost::asio::io_context& ioContext, uint16_t daemonPort)
    : m_sip(ioContext, daemonPort)
{
}

bool PartnerSipLink::GetPort(const std::string& mac, uint16_t& http, uint16_t& https, int16_t& kind)
{
    try {
        return m_sip.GetPort(mac, http, https, kind);
    } catch (const std::invalid_argument& error) {
        CLOG_ERROR("[Z4-SIP] ", "Invalid MAC address({}): {}", mac, error.what());
        return false;
    }
}

void PartnerSipLink::Disconnect()
{
    try {
        m_sip.Disconnect();
    } catch (const std::invalid_argument& error) {
        CLOG_ERROR("[Z4-SIP] ", "Invalid MAC address: {}", error.what());
    }
}

} // namespace Corvane::Device
