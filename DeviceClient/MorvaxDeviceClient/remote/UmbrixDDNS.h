#pragma once

// The maker's DDNS directory as a device connection uses it: look up the
// address of a registered DDNS identifier, or resolve the host of a URL.
// A short-lived client: made for one lookup on the device client's I/O
// context and dropped after it. Both calls are synchronous.
//
// This build has no directory client (the directory protocol belongs to the
// maker's platform library): GetAddress fails as an unreachable directory
// does (status 0). GetUrlAddress resolves the URL's host with the system
// resolver. Tests derive from the class to script both answers.

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <string>

namespace Corvane::Device {

class UmbrixDDNS
{
public:
    // The id is not registered in the directory.
    static constexpr int StatusNotRegistered = 400;
    // The directory host could not be resolved.
    static constexpr int StatusUnresolved = 0;

    explicit UmbrixDDNS(boost::asio::io_context& ioContext);
    virtual ~UmbrixDDNS();
    UmbrixDDNS(const UmbrixDDNS&) = delete;
    UmbrixDDNS& operator=(const UmbrixDDNS&) = delete;

    // On success fills ip, port (the device's HTTP port), productP2PID and
    // status; on failure status tells why (400, 0, or the directory's code).
    virtual bool GetAddress(const std::string& id, std::string& ip, uint16_t& port, std::string& productP2PID,
                            int& status);
    // The address of the URL's host ("https" default scheme when isSSL,
    // else "http"); an IPv6 address may come in square brackets.
    virtual bool GetUrlAddress(const std::string& url, std::string& address, bool isSSL);

protected:
    boost::asio::io_context& m_ioContext;
};

// The host part of a URL as a user registers it: with or without scheme,
// user info, port, path, query; an IPv6 literal keeps its brackets
// ("http://[fe80::1]:8080/x" -> "[fe80::1]"). Empty when there is no host.
std::string UrlHost(const std::string& url);

} // namespace Corvane::Device
