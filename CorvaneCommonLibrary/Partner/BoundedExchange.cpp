#include "BoundedExchange.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>

namespace Corvane::Library {

BoundedExchange::BoundedExchange(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
    , m_socket(m_io)
{
}

BoundedExchange::~BoundedExchange()
{
    close();
}

boost::system::error_code BoundedExchange::run(boost::system::error_code& result)
{
    // The handler sets `result`; until it has run it holds would_block.
    m_io.restart();
    m_io.run_for(m_timeout);
    if (!m_io.stopped()) {
        close();
        m_io.run();
        result = boost::asio::error::timed_out;
    }
    return result;
}

boost::system::error_code BoundedExchange::connect(const boost::asio::ip::tcp::endpoint& endpoint)
{
    close();
    boost::system::error_code result = boost::asio::error::would_block;
    m_socket.async_connect(endpoint, [&result](const boost::system::error_code& ec) { result = ec; });
    return run(result);
}

boost::system::error_code BoundedExchange::send(const std::vector<uint8_t>& bytes)
{
    boost::system::error_code result = boost::asio::error::would_block;
    if (!m_socket.is_open())
        return boost::asio::error::not_connected;
    boost::asio::async_write(m_socket, boost::asio::buffer(bytes),
                             [&result](const boost::system::error_code& ec, std::size_t) { result = ec; });
    return run(result);
}

boost::system::error_code BoundedExchange::receive(std::size_t capacity, std::vector<uint8_t>& received)
{
    received.assign(capacity, 0);
    if (!m_socket.is_open()) {
        received.clear();
        return boost::asio::error::not_connected;
    }
    boost::system::error_code result = boost::asio::error::would_block;
    std::size_t count = 0;
    m_socket.async_read_some(boost::asio::buffer(received),
                             [&result, &count](const boost::system::error_code& ec, std::size_t n) {
                                 result = ec;
                                 count = n;
                             });
    run(result);
    received.resize(result ? 0 : count);
    return result;
}

void BoundedExchange::close()
{
    boost::system::error_code ignored;
    if (m_socket.is_open()) {
        m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
    }
}

} // namespace Corvane::Library
