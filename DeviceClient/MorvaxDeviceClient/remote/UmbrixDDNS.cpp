#include "UmbrixDDNS.h"

#include "Log.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <cctype>

namespace Corvane::Device {

namespace {
constexpr const char* Tag = "[UmbrixDDNS] ";
} // namespace

UmbrixDDNS::UmbrixDDNS(boost::asio::io_context& ioContext)
    : m_ioContext(ioContext)
{
    CLOG_DEBUG(Tag, "Create UmbrixDDNS");
}

UmbrixDDNS::~UmbrixDDNS()
{
    CLOG_DEBUG(Tag, "Destroy UmbrixDDNS");
}

bool UmbrixDDNS::GetAddress(const std::string& id, std::string&, uint16_t&, std::string&, int& status)
{
    // No directory client in this build: the directory counts as unreachable.
    CLOG_ERROR(Tag, "GetAddress :: no DDNS directory available, id={}", id);
    status = StatusUnresolved;
    return false;
}

bool UmbrixDDNS::GetUrlAddress(const std::string& url, std::string& address, bool isSSL)
{
    std::string host = UrlHost(url);
    if (host.empty()) {
        CLOG_ERROR(Tag, "GetUrlAddress :: no host in url={}", url);
        return false;
    }
    if (host.front() == '[' && host.back() == ']') {
        // Already an address.
        address = host;
        return true;
    }
    boost::system::error_code ec;
    boost::asio::ip::tcp::resolver resolver(m_ioContext);
    const auto results = resolver.resolve(host, isSSL ? "https" : "http", ec);
    if (ec || results.empty()) {
        CLOG_ERROR(Tag, "GetUrlAddress :: failed to resolve host={}, error={}", host, ec.message());
        return false;
    }
    const auto resolved = results.begin()->endpoint().address();
    address = resolved.is_v6() ? "[" + resolved.to_string() + "]" : resolved.to_string();
    CLOG_INFO(Tag, "GetUrlAddress :: host={}, address={}", host, address);
    return true;
}

std::string UrlHost(const std::string& url)
{
    std::string rest = url;
    // Surrounding blanks are typing noise.
    const auto first = rest.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    rest = rest.substr(first, rest.find_last_not_of(" \t\r\n") - first + 1);

    const auto scheme = rest.find("://");
    if (scheme != std::string::npos) {
        const std::string name = boost::algorithm::to_lower_copy(rest.substr(0, scheme));
        const bool plainName = !name.empty()
            && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
        if (plainName)
            rest = rest.substr(scheme + 3);
    }
    // The authority ends at the path, query or fragment.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = rest.rfind('@');
    if (at != std::string::npos)
        rest = rest.substr(at + 1);
    if (rest.empty())
        return {};
    if (rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos)
            return {};
        return rest.substr(0, close + 1);
    }
    // A bare IPv6 literal (more than one colon) has no port part.
    if (std::count(rest.begin(), rest.end(), ':') > 1)
        return rest;
    return rest.substr(0, rest.find(':'));
}

} // namespace Corvane::Device
