/*
 * A client whose Query only logs the MAC, clears the reply text and returns false, leaving the
 * address and the three ports as the caller passed them.
 */
#include "Z4DDNS.h"

#include "Log.h"

namespace Corvane::Device {

namespace {
constexpr const char* Tag = "[Z4DDNS] ";
}

Z4DDNS::Z4DDNS(boost::asio::io_context& ioContext)
    : m_ioContext(ioContext)
{
    CLOG_DEBUG(Tag, "Create Z4DDNS");
}

Z4DDNS::~Z4DDNS()
{
    CLOG_DEBUG(Tag, "Destroy Z4DDNS");
}

bool Z4DDNS::Query(const std::string& mac, std::string&, uint16_t&, uint16_t&, uint16_t&, std::string& text, int)
{
    CLOG_ERROR(Tag, "Query :: no partner DDNS server available, mac={}", mac);
    text.clear();
    return false;
}

} // namespace Corvane::Device
