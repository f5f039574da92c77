#pragma once

// The maker's DDNS directory as a device connection uses it: look up the
// address of a registered DDNS identifier, or resolve the host of a URL.
// A short-lived client: made for one lookup on the device client's I/O
// context and dropped after it. Both calls are synchronous.
//
// The directory speaks one text request and one text reply over TCP, on
// port 7026 and, as the second choice, 7016. Its host name is a setting of
// the installation (SetDirectoryHost); without one every lookup fails as an
// unreachable directory does (status 0) and nothing leaves the machine.
// Every exchange is bounded in time and the reply in size, so a silent or
// endless directory cannot hold a connect forever. Tests derive from the
// class to script both answers.

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdint>
#include <istream>
#include <string>
#include <unordered_map>

namespace Corvane::Device {

class UmbrixDDNS
{
public:
    // The id is not registered in the directory.
    static constexpr int StatusNotRegistered = 400;
    // The directory host could not be resolved.
    static constexpr int StatusUnresolved = 0;
    static constexpr uint16_t DirectoryPort = 7026;
    static constexpr uint16_t SecondDirectoryPort = 7016;
    // A reply that has not ended within this many bytes is no reply.
    static constexpr std::size_t MaxReplyBytes = 8 * 1024;

    // The directory's host name for every lookup of this process; empty
    // (the default) disables the lookups.
    static void SetDirectoryHost(const std::string& host);
    static std::string DirectoryHost();
    // Bound on each exchange (connect, send, reply); 10 s unless set.
    static void SetExchangeTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds ExchangeTimeout();

    // The request text for one identifier.
    static std::string BuildRequest(const std::string& id);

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

    // One query to one directory port; the outputs as for GetAddress.
    bool GetDDNSAddress(const std::string& server, uint16_t serverPort, const std::string& id, std::string& ip,
                        uint16_t& port, std::string& productP2PID, int& status);
    // Fills the map (lower-case names, the first value of a name wins) from
    // the reply's lines.
    static void ParseResponse(std::istream& stream, std::unordered_map<std::string, std::string>& response);
    // The first address of a host name, as text.
    bool GetUrlAddress(const std::string& host, std::string& address);

protected:
    boost::asio::io_context& m_ioContext;
};

// The host part of a URL as a user registers it: with or without scheme,
// user info, port, path, query; an IPv6 literal keeps its brackets
// ("http://[fe80::1]:8080/x" -> "[fe80::1]"). Empty when there is no host.
std::string UrlHost(const std::string& url);

} // namespace Corvane::Device
