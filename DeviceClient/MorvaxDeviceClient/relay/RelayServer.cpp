/*
 * Listens on a loopback port and carries each accepted connection to one port of the device. An
 * accepted socket first goes to an Attempt, which resolves and connects the onward side within a
 * time limit, then passes both sockets to a Pipe (direct address) or a RelayTlsPipe (through the
 * relay). The server lists these only weakly, so that stop() can close them; pending asynchronous
 * operations keep them alive. State is touched on the I/O thread, to which start() and stop() post
 * their work and wait for it.
 */
#include "RelayServer.h"

#include "RelayLog.h"
#include "RelayTlsPipe.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Device::Relay {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// One limit for the whole set-up: name lookup, connecting and, through the relay, the TLS part
// share these 10 seconds.
constexpr auto ConnectTimeout = std::chrono::seconds(10);
// One read takes whatever the socket holds up to this, so a burst is passed
// on in one write.
constexpr std::size_t ChunkBytes = 128 * 1024;

// Copies bytes both ways between the local connection and the device's
// direct address until either side ends; then both are closed.
class Pipe : public Carried, public std::enable_shared_from_this<Pipe>
{
public:
    Pipe(tcp::socket local, tcp::socket onward)
        : m_local(std::move(local))
        , m_onward(std::move(onward))
        , m_up(ChunkBytes)
        , m_down(ChunkBytes)
    {
    }

    // The two directions run independently, each with its own buffer. The object must already be
    // owned by a shared_ptr, as pump() calls shared_from_this().
    void start()
    {
        pump(m_local, m_onward, m_up);
        pump(m_onward, m_local, m_down);
    }

    // May run more than once: closing the sockets makes the other direction's pending operation
    // fail, and that handler calls close() again. The error_code overloads keep the repeat from
    // throwing.
    void close() override
    {
        boost::system::error_code ignored;
        m_local.close(ignored);
        m_onward.close(ignored);
    }

private:
    // One step of a direction: read, write all of it, then read again. No read starts while a
    // write still uses the buffer, so data is not overwritten and a slow receiver holds back the
    // sender. The references point to members, which the captured self keeps alive.
    void pump(tcp::socket& from, tcp::socket& to, std::vector<char>& buffer)
    {
        from.async_read_some(asio::buffer(buffer), [self = shared_from_this(), &from, &to,
                                                    &buffer](const boost::system::error_code& ec, std::size_t n) {
            if (ec)
                return self->close();
            asio::async_write(to, asio::buffer(buffer.data(), n),
                              [self, &from, &to, &buffer](const boost::system::error_code& wec, std::size_t) {
                                  if (wec)
                                      return self->close();
                                  self->pump(from, to, buffer);
                              });
        });
    }

    tcp::socket m_local;
    tcp::socket m_onward;
    std::vector<char> m_up;
    std::vector<char> m_down;
};

// Sets up the onward side of one accepted connection: straight to the
// device's direct address, or a TLS connection to the relay peer that first
// names the device port. Bounded by ConnectTimeout; on success it hands both
// sides to a Pipe or a RelayTlsPipe.
class Attempt : public Carried, public std::enable_shared_from_this<Attempt>
{
public:
    using Started = std::function<void(std::shared_ptr<Carried>)>;

    // The time limit starts here, with the timer's construction, not with start().
    Attempt(asio::io_context& io, std::shared_ptr<const RelayLink> link, uint16_t devicePort, tcp::socket local)
        : m_link(std::move(link))
        , m_devicePort(devicePort)
        , m_local(std::move(local))
        , m_onward(io)
        , m_resolver(io)
        , m_timer(io, ConnectTimeout)
    {
    }

    // Calls started once, on success only. On failure the local socket is closed instead, so the
    // local program sees its connection end.
    void start(Started started)
    {
        m_started = std::move(started);
        m_timer.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
            // Cancelling the timer completes this wait with an error, which is why an error means
            // there is nothing to do.
            if (!ec)
                self->fail("the device port could not be reached in time");
        });
        const bool forwarded = m_link->forwarded();
        // Example for device port 554: with directHost set, the target is directHost and "554";
        // with it empty, the target is relayHost and relayPort, and the device port is named
        // later, inside the TLS connection.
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
        // Set before anything is cancelled. The aborted operations still run their handlers, and
        // fail() then returns at once instead of logging a second reason.
        m_closed = true;
        m_timer.cancel();
        m_resolver.cancel();
        boost::system::error_code ignored;
        m_local.close(ignored);
        m_onward.close(ignored);
        if (m_tls)
            m_tls->close();
    }

private:
    void connected()
    {
        // The connect may have succeeded with its handler already queued when close() ran, so
        // success alone does not mean the attempt is still wanted.
        if (m_closed)
            return;
        // Both sides carry requests and replies as they come: no waiting to
        // fill a segment.
        boost::system::error_code ignored;
        m_local.set_option(tcp::no_delay(true), ignored);
        m_onward.set_option(tcp::no_delay(true), ignored);
        if (!m_link->forwarded()) {
            m_timer.cancel();
            auto pipe = std::make_shared<Pipe>(std::move(m_local), std::move(m_onward));
            // Started before it is handed over: its pending reads hold it, while the server keeps
            // no more than a weak pointer.
            pipe->start();
            m_started(pipe);
            return;
        }
        // Kept in m_tls during the set-up so that a timeout or stop() can close it; both sockets
        // have moved into it, so closing m_local and m_onward no longer reaches them.
        m_tls = std::make_shared<RelayTlsPipe>(m_link, m_devicePort, std::move(m_local), std::move(m_onward));
        m_tls->start([self = shared_from_this()](const std::string& failure) {
            if (!failure.empty())
                return self->fail(failure);
            if (self->m_closed)
                return;
            self->m_timer.cancel();
            // Moving it out leaves m_tls null, so a later close() of this attempt cannot end the
            // running pipe.
            auto pipe = std::move(self->m_tls);
            self->m_started(pipe);
        });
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
    std::shared_ptr<RelayTlsPipe> m_tls; // while its TLS connection is set up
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

// Returns whether the port is being listened on. It blocks until the posted work has run, so it
// must be called from a thread other than the I/O thread, with the io_context running; otherwise
// it waits forever. That wait is also what lets the lambda refer to the local promise.
bool RelayServer::start()
{
    std::promise<bool> started;
    asio::post(m_io, [this, &started] {
        boost::system::error_code ec;
        // Bound to the loopback address, so only programs on this machine can connect.
        const tcp::endpoint at(asio::ip::address_v4::loopback(), m_localPort);
        m_acceptor.open(at.protocol(), ec);
        // Takes effect only between open and bind. Each step runs only while ec is clear, so the
        // log names the first failure.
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

// Closes the listener and what is still carried, and returns when that is done. Like start(), it
// must not be called on the I/O thread.
void RelayServer::stop()
{
    std::promise<void> stopped;
    asio::post(m_io, [this, &stopped] {
        // An accept or set-up that had already finished may have its handler queued behind this
        // one; the flag tells it to go no further.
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
    // The pending accept holds the server, so it lives until the accept ends, even if its owner
    // lets go. Closing the acceptor in stop() releases it.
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
    // Listed during set-up too, so stop() also reaches connections that are not through yet.
    m_carried.push_back(attempt);
    // Holds the server weakly, so a slow set-up does not prolong its life. The pipe gets its own
    // entry, as the attempt's entry expires once its handlers are done.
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
