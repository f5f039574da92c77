#pragma once

// The client's side of the partner SIP daemon, a separate program under
// "Z4/Z4SipDaemon" of the program folder that offers each device's HTTP and
// HTTPS services on ports of 127.0.0.1. Ten-byte messages over TCP to
// 127.0.0.1 at the daemon port: a connect request (6) answered by a connect
// response (7) with the local ports and the connection type, and a
// disconnect request (8) that is not answered.
//
// GetPort starts the daemon, detached, when no process of it runs for this
// user. Every exchange is bounded in time: a daemon that does not answer
// fails the lookup instead of holding the device's connect.

#include <boost/asio/io_context.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Library {

// What a connect response carries; `valid` is false for another type or a
// reply shorter than ten bytes.
struct Z4SipResponse
{
    bool valid = false;
    uint16_t http = 0;
    uint16_t https = 0;
    int16_t connectionType = -1;
};

class Z4Sip
{
public:
    static constexpr uint16_t DefaultDaemonPort = 17987;
    static constexpr uint16_t ConnectRequest = 6;
    static constexpr uint16_t ConnectResponse = 7;
    static constexpr uint16_t DisconnectRequest = 8;
    static constexpr const char* DaemonName = "Z4SipDaemon";

    static void SetExchangeTimeout(std::chrono::milliseconds timeout);
    // The folder the daemon is looked up under; empty (the default) is the
    // folder of the running program.
    static void SetProgramFolder(const std::string& folder);

    Z4Sip(boost::asio::io_context& ioContext, uint16_t daemonPort);
    virtual ~Z4Sip();
    Z4Sip(const Z4Sip&) = delete;
    Z4Sip& operator=(const Z4Sip&) = delete;

    // The caller sets the ports to 0 and the type to -1 first; true when the
    // daemon answered a type other than -1. Raises
    // std::invalid_argument("Invalid input string") for a MAC text that is
    // not hexadecimal.
    bool GetPort(const std::string& mac, uint16_t& http, uint16_t& https, int16_t& connectionType);
    // Tells the daemon to release the MAC of the last answered GetPort.
    void Disconnect();
    // Starts the daemon program when no process of it runs.
    void CheckAndRunDaemon();

    static std::vector<uint8_t> BuildMessage(uint16_t type, const std::array<uint8_t, 6>& mac);
    static Z4SipResponse ParseResponse(const uint8_t* data, std::size_t size);
    // The daemon program: <program folder>/Z4/Z4SipDaemon/Z4SipDaemon.
    static std::string DaemonPath();

    uint16_t daemonPort() const { return m_daemonPort; }

private:
    boost::asio::io_context& m_ioContext;
    uint16_t m_daemonPort;
    std::string m_mac;
    std::chrono::milliseconds m_timeout;
};

// True when a process of this user whose kernel name is exactly the
// daemon's runs.
bool IsDaemonAlive();

} // namespace Corvane::Library
