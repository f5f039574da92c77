#include "RelayServer.h"

#include "RelayLog.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <functional>
#include <chrono>
#include <future>
#include <string>
#include <utility>

namespace Corvane::Device::Relay {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr auto ConnectTimeout = std::chrono::seconds(10);
constexpr std::size_t ChunkBytes = 64 * 1024;
// Room a further read must have: one TLS record's plaintext.
constexpr std::size_t ReadRoomBytes = 16 * 1024;

tcp::socket& Lowest(tcp::socket& socket)
{
    return socket;
}
tcp::socket& Lowest(asio::ssl::stream<tcp::socket>& stream)
{
    return stream.next_layer();
}

// Whether more bytes can be read from `from` at once, without waiting for
// the peer: already in the socket or, behind TLS, decrypted or received by
// the TLS engine.
bool MoreAtHand(tcp::socket& from)
{
    boost::system::error_code ec;
    return from.available(ec) > 0 && !ec;
}
bool MoreAtHand(asio::ssl::stream<tcp::socket>& from)
{
    SSL* ssl = from.native_handle();
    if (SSL_pending(ssl) > 0 || SSL_has_pending(ssl) == 1 || BIO_ctrl_pending(SSL_get_rbio(ssl)) > 0)
        return true;
    return MoreAtHand(from.next_layer());
}

// Copies bytes both ways between the local connection and the onward one
// until either side ends; then both are closed. What arrives together is
// passed on together: a video frame comes from the relay as several TLS
// records, and each write to the local connection wakes its reader, so the
// records at hand are read into one buffer before it is written.
template <class Onward>
class Pipe : public Carried, public std::enable_shared_from_this<Pipe<Onward>>
{
public:
    Pipe(tcp::socket local, Onward onward)
        : m_local(std::move(local))
        , m_onward(std::move(onward))
    {
    }

    void start()
    {
        pump(m_local, m_onward, m_up, 0);
        pump(m_onward, m_local, m_down, 0);
    }

    void close() override
    {
        boost::system::error_code ignored;
        Lowest(m_local).close(ignored);
        Lowest(m_onward).close(ignored);
    }

private:
    using Buffer = std::array<char, ChunkBytes>;

    // Reads into `buffer` after the `filled` bytes already there.
    template <class From, class To>
    void pump(From& from, To& to, Buffer& buffer, std::size_t filled)
    {
        from.async_read_some(asio::buffer(buffer.data() + filled, buffer.size() - filled),
                             [self = this->shared_from_this(), &from, &to, &buffer,
                              filled](const boost::system::error_code& ec, std::size_t n) {
                                 if (ec) {
                                     self->close();
                                     return;
                                 }
                                 const std::size_t now = filled + n;
                                 if (buffer.size() - now >= ReadRoomBytes && MoreAtHand(from)) {
                                     self->pump(from, to, buffer, now);
                                     return;
                                 }
                                 self->pass(from, to, buffer, now);
                             });
    }

    template <class From, class To>
    void pass(From& from, To& to, Buffer& buffer, std::size_t filled)
    {
        asio::async_write(to, asio::buffer(buffer.data(), filled),
                          [self = this->shared_from_this(), &from, &to, &buffer](const boost::system::error_code& ec,
                                                                                 std::size_t) {
                              if (ec) {
                                  self->close();
                                  return;
                              }
                              self->pump(from, to, buffer, 0);
                          });
    }

    tcp::socket m_local;
    Onward m_onward;
    Buffer m_up{};
    Buffer m_down{};
};

// Sets up the onward side of one accepted connection: straight to the
// device's direct address, or a TLS connection to the relay peer that first
// names the device port. Bounded by ConnectTimeout; on success it hands both
// sides to a Pipe.
class Attempt : public Carried, public std::enable_shared_from_this<Attempt>
{
public:
    using Started = std::function<void(std::shared_ptr<Carried>)>;

    Attempt(asio::io_context& io, std::shared_ptr<const RelayLink> link, uint16_t devicePort, tcp::socket local)
        : m_link(std::move(link))
        , m_devicePort(devicePort)
        , m_local(std::move(local))
        , m_onward(io)
        , m_resolver(io)
        , m_timer(io, ConnectTimeout)
    {
    }

    void start(Started started)
    {
        m_started = std::move(started);
        m_timer.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
            if (!ec)
                self->fail("the device port could not be reached in time");
        });
        const bool forwarded = m_link->forwarded();
        const std::string host = forwarded ? m_link->relayHost : m_link->directHost;
        const std::string port = forwarded ? m_link->relayPort : std::to_string(m_devicePort);
        m_resolver.async_resolve(host, port, [self = shared_from_this()](const boost::system::error_code& ec,
                                                                          tcp::resolver::results_type endpoints) {
            if (ec)
                return self->fail("cannot resolve: " + ec.message());
            asio::async_connect(self->m_onward, endpoints,
                                [self](const boost::system::error_code& cec, const tcp::endpoint&) {
                                    if (cec)
                                        return self->fail("cannot connect: " + cec.message());
                                    self->connected();
                                });
        });
    }

    void close() override
    {
        m_closed = true;
        m_timer.cancel();
        m_resolver.cancel();
        boost::system::error_code ignored;
        m_local.close(ignored);
        m_onward.close(ignored);
        if (m_stream)
            m_stream->next_layer().close(ignored);
    }

private:
    void connected()
    {
        if (m_closed)
            return;
        if (!m_link->forwarded()) {
            m_timer.cancel();
            auto pipe = std::make_shared<Pipe<tcp::socket>>(std::move(m_local), std::move(m_onward));
            pipe->start();
            m_started(pipe);
            return;
        }
        m_stream = std::make_unique<asio::ssl::stream<tcp::socket>>(std::move(m_onward), *m_link->tls);
        SSL_set_tlsext_host_name(m_stream->native_handle(), m_link->relayHost.c_str());
        m_stream->set_verify_callback(asio::ssl::host_name_verification(m_link->relayHost));
        m_stream->async_handshake(asio::ssl::stream_base::client,
                                  [self = shared_from_this()](const boost::system::error_code& ec) {
                                      if (ec)
                                          return self->fail("relay handshake failed: " + ec.message());
                                      self->m_line = self->m_link->connectLine(self->m_devicePort);
                                      asio::async_write(*self->m_stream, asio::buffer(self->m_line),
                                                        [self](const boost::system::error_code& wec, std::size_t) {
                                                            if (wec)
                                                                return self->fail("relay request failed: "
                                                                                  + wec.message());
                                                            self->forwarding();
                                                        });
                                  });
    }

    void forwarding()
    {
        if (m_closed)
            return;
        m_timer.cancel();
        auto pipe = std::make_shared<Pipe<asio::ssl::stream<tcp::socket>>>(std::move(m_local), std::move(*m_stream));
        m_stream.reset();
        pipe->start();
        m_started(pipe);
    }

    void fail(const std::string& why)
    {
        if (m_closed)
            return;
        RelayLog(RelayError, "device port " + std::to_string(m_devicePort) + ": " + why);
        close();
    }

    std::shared_ptr<const RelayLink> m_link;
    uint16_t m_devicePort;
    tcp::socket m_local;
    tcp::socket m_onward;
    tcp::resolver m_resolver;
    asio::steady_timer m_timer;
    std::unique_ptr<asio::ssl::stream<tcp::socket>> m_stream;
    std::string m_line;
    Started m_started;
    bool m_closed = false;
};

} // namespace

RelayServer::RelayServer(asio::io_context& io, std::shared_ptr<const RelayLink> link, uint16_t localPort,
                         uint16_t devicePort)
    : m_io(io)
    , m_link(std::move(link))
    , m_localPort(localPort)
    , m_devicePort(devicePort)
    , m_acceptor(io)
{
}

RelayServer::~RelayServer() = default;

bool RelayServer::start()
{
    std::promise<bool> started;
    asio::post(m_io, [this, &started] {
        boost::system::error_code ec;
        const tcp::endpoint at(asio::ip::address_v4::loopback(), m_localPort);
        m_acceptor.open(at.protocol(), ec);
        if (!ec)
            m_acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec)
            m_acceptor.bind(at, ec);
        if (!ec)
            m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            RelayLog(RelayError, "cannot listen on 127.0.0.1:" + std::to_string(m_localPort) + ": " + ec.message());
            boost::system::error_code ignored;
            m_acceptor.close(ignored);
            started.set_value(false);
            return;
        }
        RelayLog(RelayInfo, "serving 127.0.0.1:" + std::to_string(m_localPort) + " for device port "
                                + std::to_string(m_devicePort));
        accept();
        started.set_value(true);
    });
    return started.get_future().get();
}

void RelayServer::stop()
{
    std::promise<void> stopped;
    asio::post(m_io, [this, &stopped] {
        m_stopped = true;
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        for (auto& weak : m_carried) {
            if (auto carried = weak.lock())
                carried->close();
        }
        m_carried.clear();
        stopped.set_value();
    });
    stopped.get_future().get();
}

void RelayServer::accept()
{
    m_acceptor.async_accept([self = shared_from_this()](const boost::system::error_code& ec, tcp::socket local) {
        if (ec || self->m_stopped)
            return;
        self->carry(std::move(local));
        self->accept();
    });
}

void RelayServer::carry(tcp::socket local)
{
    // Connections that ended are dropped from the list as new ones come.
    m_carried.erase(std::remove_if(m_carried.begin(), m_carried.end(),
                                   [](const std::weak_ptr<Carried>& weak) { return weak.expired(); }),
                    m_carried.end());
    auto attempt = std::make_shared<Attempt>(m_io, m_link, m_devicePort, std::move(local));
    m_carried.push_back(attempt);
    attempt->start([weak = weak_from_this()](std::shared_ptr<Carried> pipe) {
        if (auto self = weak.lock()) {
            if (self->m_stopped)
                pipe->close();
            else
                self->m_carried.push_back(pipe);
        }
    });
}

} // namespace Corvane::Device::Relay
