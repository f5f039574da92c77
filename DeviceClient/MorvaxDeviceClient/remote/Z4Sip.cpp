/*
 * A SIP link whose GetPort logs the request, sets kind to -1 and returns false, leaving the HTTP
 * and HTTPS ports as passed; the daemon port serves only for logging and the accessor.
 */
#include "Z4Sip.h"

#include "Log.h"

namespace Corvane::Device {

namespace {
constexpr const char* Tag = "[Z4SIP] ";
}

Z4Sip::Z4Sip(boost::asio::io_context& ioContext, uint16_t daemonPort)
    : m_ioContext(ioContext)
    , m_daemonPort(daemonPort)
{
    CLOG_DEBUG(Tag, "Create Z4Sip, daemonPort={}", daemonPort);
}

Z4Sip::~Z4Sip()
{
    CLOG_DEBUG(Tag, "Destroy Z4Sip");
}

bool Z4Sip::GetPort(const std::string& mac, uint16_t&, uint16_t&, int16_t& kind)
{
    CLOG_ERROR(Tag, "GetPort :: no partner SIP daemon available, port={}, mac={}", m_daemonPort, mac);
    kind = -1;
    return false;
}

void Z4Sip::Disconnect()
{
    CLOG_DEBUG(Tag, "Disconnect :: nothing to release");
}

} // namespace Corvane::Device
