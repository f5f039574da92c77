#pragma once

// One open session of the relay library: the answer of the relay peer to
// the opening (the device's direct address or forwarding, and its
// device-info text) and the I/O thread on which the session's local servers
// run. Closing the session stops every server it started.

#include "RelayLink.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Corvane::Device::Relay {

class RelayServer;

class RelaySession
{
public:
    static constexpr std::size_t MaxReplyBytes = 64 * 1024;

    // The opening exchange with the relay peer named by "MQTT_HOST"
    // ("host:port"). Null on failure; `refusal` is the relay's error value
    // when it refused (0 otherwise).
    static std::unique_ptr<RelaySession> open(const std::string& uid, const std::map<std::string, std::string>& params,
                                              int& refusal);
    ~RelaySession();
    RelaySession(const RelaySession&) = delete;
    RelaySession& operator=(const RelaySession&) = delete;

    const std::string& uid() const { return m_link->uid; }
    const std::string& deviceInfo() const { return m_link->deviceInfo; }
    int connectionType() const { return m_link->forwarded() ? 1 : 0; }

    // Null when the local port cannot be had.
    RelayServer* startServer(uint16_t localPort, uint16_t devicePort);
    // False for a server this session does not hold.
    bool stopServer(RelayServer* server);

    // Reads the relay peer's answer to the opening (one JSON line); false
    // when it is no answer. For tests and the fuzzer.
    static bool readOpenAnswer(const std::string& line, RelayLink& link, int& refusal);

private:
    explicit RelaySession(std::shared_ptr<RelayLink> link);

    std::shared_ptr<const RelayLink> m_link;
    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    std::thread m_thread;
    std::vector<std::shared_ptr<RelayServer>> m_servers;
};

} // namespace Corvane::Device::Relay
