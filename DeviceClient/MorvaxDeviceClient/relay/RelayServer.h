#pragma once

// One local server of a relay session: listens on 127.0.0.1 at its port and
// carries each accepted connection to the device port, straight to the
// device's direct address or through a TLS connection to the relay peer.
// Runs on the session's I/O thread; start and stop are posted there.

#include "Carried.h"
#include "RelayLink.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Corvane::Device::Relay {

class RelayServer : public std::enable_shared_from_this<RelayServer>
{
public:
    RelayServer(boost::asio::io_context& io, std::shared_ptr<const RelayLink> link, uint16_t localPort,
                uint16_t devicePort);
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Binds and listens; false when the port cannot be had. Blocks until the
    // I/O thread has tried.
    bool start();
    // Closes the listener and every connection it carries. Blocks until done.
    void stop();

private:
    void accept();
    void carry(boost::asio::ip::tcp::socket local);

    boost::asio::io_context& m_io;
    std::shared_ptr<const RelayLink> m_link;
    uint16_t m_localPort;
    uint16_t m_devicePort;
    boost::asio::ip::tcp::acceptor m_acceptor;
    // The connections carried now, and those being set up (I/O thread only).
    std::vector<std::weak_ptr<Carried>> m_carried;
    bool m_stopped = false;
};

} // namespace Corvane::Device::Relay
