#pragma once

// One synchronous request/reply exchange over TCP whose every step (connect,
// send, one receive) is bounded in time. The partner services answer with
// one packet; a peer that stays silent must not hold the caller, which is a
// device connect waiting on it.
//
// Each exchange runs its socket on an I/O context of its own, so a step that
// times out can be cancelled without touching any other context.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvane::Library {

class BoundedExchange
{
public:
    explicit BoundedExchange(std::chrono::milliseconds timeout);
    ~BoundedExchange();
    BoundedExchange(const BoundedExchange&) = delete;
    BoundedExchange& operator=(const BoundedExchange&) = delete;

    boost::system::error_code connect(const boost::asio::ip::tcp::endpoint& endpoint);
    // One send of the whole buffer.
    boost::system::error_code send(const std::vector<uint8_t>& bytes);
    // One receive of at most `capacity` bytes into `received` (resized to
    // what arrived); boost::asio::error::eof when the peer closed first.
    boost::system::error_code receive(std::size_t capacity, std::vector<uint8_t>& received);
    void close();
    bool isOpen() const { return m_socket.is_open(); }

private:
    boost::system::error_code run(boost::system::error_code& result);

    std::chrono::milliseconds m_timeout;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
};

} // namespace Corvane::Library
