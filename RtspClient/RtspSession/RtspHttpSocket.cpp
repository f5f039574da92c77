/*
 * Builds the HTTP tunnel as a chain of asynchronous steps over two TCP connections. Connect()
 * opens the receive channel and sends the GET; a 200 answer, handled in OnHttpResponse(), leads to
 * the send channel and its POST header, after which OnConnected() is called. Both headers carry
 * the same session cookie, made once per set-up. Each Connect() raises m_generation, and a handler
 * that finds another number than the one it captured does nothing, so late results of an abandoned
 * set-up cannot disturb the new one.
 */
#include "RtspHttpSocket.h"

#include "RtspRequestText.h"
#include "Util/Base64.h"
#include "Util/SessionCookie.h"

#include "Log.h"

#include <boost/asio/write.hpp>

namespace Corvane::Rtsp {

namespace asio = boost::asio;

RtspHttpSocket::RtspHttpSocket(asio::io_context& ioContext, std::string url, std::string user, std::string password)
    : RtspSocket(ioContext, std::move(url), std::move(user), std::move(password))
{
    m_tag = "[RTSP-HTTP] ";
    CLOG_DEBUG(m_tag, "RtspHttpSocket() : {}", LogUrl());
}

RtspHttpSocket::~RtspHttpSocket()
{
    CLOG_DEBUG(m_tag, "~RtspHttpSocket(), url={}", LogUrl());
}

bool RtspHttpSocket::Open(int timeoutSec, uint16_t defaultPort, int transportMethod)
{
    bool ok = RtspSocket::Open(timeoutSec, defaultPort, transportMethod);
    // Set after the base call, so that these values stand whatever it did to them.
    m_cseq = 2;
    m_useSsl = false;
    return ok;
}

// Both channels must be open and be separate sockets. Connect() clears m_connected, so a
// half-built tunnel does not count as open.
bool RtspHttpSocket::IsOpen() const
{
    return m_readSocket && m_socket && m_readSocket != m_socket && m_readSocket->is_open() && m_socket->is_open()
           && m_connected;
}

std::string RtspHttpSocket::MakeRequest(const RtspSocketRequest& request, uint8_t cseq)
{
    // Each request is encoded by itself, padding included.
    return Base64Encode(PlainRequestText(request, cseq));
}

// Called once per set-up, before the GET is built; the POST then reuses the stored value. Calling
// it between the two would break the pairing.
void RtspHttpSocket::NewSessionCookie()
{
    m_sessionCookie = MakeSessionCookie().substr(0, 22);
}

std::string RtspHttpSocket::MakeGetRequest()
{
    std::string out = "GET " + m_path + " HTTP/1.1\r\n";
    out += "CSeq: " + std::to_string(m_cseq++) + "\r\n";
    out += "User-Agent: " + m_userAgent + "\r\n";
    out += "x-sessioncookie: " + m_sessionCookie + "\r\n";
    out += "Accept: application/x-rtsp-tunnelled\r\n";
    // Without a parsed challenge the request goes out with no Authorization header;
    // OnHttpResponse() fills m_digest after a 401.
    if (m_digest.isReady) {
        m_digest.makeAuthorization("GET", m_path);
        out += "Authorization: " + m_digest.authorization + "\r\n";
    }
    out += "Pragma: no-cache\r\nCache-Control: no-cache\r\n";
    std::string host = m_ip;
    // The address parser takes no brackets, so they come off first and go back on in the header.
    // The zone is cut because it has meaning only on this machine: [fe80::1%eth0] is sent as
    // [fe80::1].
    if (host.find('[') != std::string::npos && host.size() >= 2)
        host = host.substr(1, host.size() - 2);
    boost::system::error_code ec;
    auto address = asio::ip::make_address(host, ec);
    if (ec)
        CLOG_ERROR(m_tag, "Failed to identify the IP address type {}", ec.message());
    else if (address.is_v6())
        out += "Host: [" + host.substr(0, host.find('%')) + "]\r\n";
    out += "\r\n";
    return out;
}

std::string RtspHttpSocket::MakePostRequest()
{
    std::string out = "POST " + m_path + " HTTP/1.1\r\n";
    out += "CSeq: " + std::to_string(m_cseq++) + "\r\n";
    out += "User-Agent: " + m_userAgent + "\r\n";
    std::string host = m_ip;
    // Here the brackets are still on, so cutting at the zone also loses the closing one, which is
    // put back. An address without a zone is used unchanged.
    if (std::size_t zone = host.find('%'); zone != std::string::npos)
        host = host.substr(0, zone) + "]";
    out += "Host: " + host + "\r\n";
    out += "x-sessioncookie: " + m_sessionCookie + "\r\n";
    out += "Content-Type: application/x-rtsp-tunnelled\r\n";
    if (m_digest.isReady) {
        m_digest.makeAuthorization("POST", m_path);
        out += "Authorization: " + m_digest.authorization + "\r\n";
    }
    // The body is the run of requests still to come, whose total size cannot be known here, so the
    // length is a fixed figure and not a measured one.
    out += "Pragma: no-cache\r\nCache-Control: no-cache\r\nContent-Length: 32767\r\n";
    out += "Expires: Sun, 9 Jan 1972 00:00:00 GMT\r\n\r\n";
    return out;
}

void RtspHttpSocket::Connect()
{
    CLOG_DEBUG(m_tag, "Connect(), url={}", LogUrl());
    m_connecting = true;
    m_connected = false;
    try {
        auto endpoint = MakeEndpoint();
        // Raised before any handler captures it, so that handlers of the previous sockets no
        // longer match.
        ++m_generation;
        m_reader.Reset();
        m_readSocket = std::make_shared<Tcp::socket>(m_ioContext);
        // Created now but connected only after the GET has been answered with 200.
        m_socket = std::make_shared<Tcp::socket>(m_ioContext);
        BindIfAsked(*m_readSocket, endpoint);
        m_readSocket->async_connect(endpoint, OnStrand([this, gen = m_generation](const boost::system::error_code& ec) {
                                        if (gen == m_generation)
                                            HandleAsyncConnect(ec);
                                    }));
    } catch (const std::exception& e) {
        CLOG_ERROR(m_tag, "Connect() exception = {}, url={}", e.what(), LogUrl());
        // No handler will follow a throw, so whatever waits has to be failed here.
        m_connecting = false;
        m_outbox.clear();
        FailAllPending(kStatusTransportFailure, "connect exception!!");
    }
}

void RtspHttpSocket::HandleAsyncConnect(const boost::system::error_code& ec)
{
    if (ec) {
        CLOG_INFO(m_tag, "RtspHttpSocket::HandleAsyncConnect() error! url={}, error={}, message={}", LogUrl(),
                  ec.value(), ec.message());
        HandleSocketError(ec, "HandleAsyncConnect");
        return;
    }
    boost::system::error_code ignored;
    m_readSocket->set_option(Tcp::no_delay(true), ignored);
    // Media arrive on this channel, hence the large buffer. Errors are ignored because the
    // connection works without these options.
    m_readSocket->set_option(asio::socket_base::receive_buffer_size(1024000), ignored);
    auto remote = m_readSocket->remote_endpoint(ignored);
    if (!ignored)
        m_serverAddress = remote.address().to_string();
    NewSessionCookie();
    // The handler captures this pointer because the text must stay in memory until the
    // asynchronous write ends.
    auto get = std::make_shared<const std::string>(MakeGetRequest());
    asio::async_write(*m_readSocket, asio::buffer(*get),
                      OnStrand([this, get, gen = m_generation](const boost::system::error_code& ec, std::size_t) {
                          if (gen != m_generation)
                              return;
                          if (ec) {
                              CLOG_WARN(m_tag, "async_write(recv) failed.. url={}, error={}, message={}", LogUrl(),
                                        ec.value(), ec.message());
                              HandleSocketError(ec, "async_write(recv)");
                              return;
                          }
                          AwaitHttpAnswer();
                      }));
}

// The answer to the GET has no natural end: RTSP replies and media follow its header on the same
// connection. The reader is therefore told to finish this one reply at the header, and that must
// be done before reading starts.
void RtspHttpSocket::AwaitHttpAnswer()
{
    m_awaitingHttpResponse = true;
    m_reader.SetNextReplyHeaderOnly();
    StartRead();
}

void RtspHttpSocket::OnHttpResponse(const RtspReply& reply)
{
    m_awaitingHttpResponse = false;
    if (reply.status == 200) {
        // The tunnel was accepted, so a later set-up may answer a challenge again.
        m_httpAuthRetried = false;
        m_digest.requestCount = 0;
        try {
            auto endpoint = MakeEndpoint();
            BindIfAsked(*m_socket, endpoint);
            m_socket->async_connect(endpoint, OnStrand([this, gen = m_generation](const boost::system::error_code& ec) {
                                        if (gen == m_generation)
                                            HandleAsyncConnect2(ec);
                                    }));
        } catch (const std::exception& e) {
            CLOG_ERROR(m_tag, "Connect() exception = {}, url={}", e.what(), LogUrl());
            // The receive channel is already up at this point, so it has to be closed as well.
            CloseStreams();
            FailAllPending(kStatusTransportFailure, "connect exception!!");
        }
        return;
    }
    // The first 401 parses the challenge and connects anew, now with an Authorization header. A
    // second 401 finds m_httpAuthRetried set and falls through to the failure below, so wrong
    // credentials cannot loop.
    if (reply.status == 401 && m_digest.requestCount == 0 && !m_httpAuthRetried) {
        CLOG_DEBUG(m_tag, "HandleAsyncConnect() nStatusCode == RTSP_Unauthorized && m_auth.GetRetryCount() == 0, url={}",
                   LogUrl());
        // One new set-up per challenge, also when the challenge has no qop.
        m_httpAuthRetried = true;
        m_digest.isReady = false;
        m_digest.authorization.clear();
        m_digest.parseAuthenticate(ChooseChallenge(reply), m_user, m_password);
        Connect();
        return;
    }
    m_httpAuthRetried = false;
    // The tunnel cannot stand: fail what waits; the next request starts over.
    CloseStreams();
    FailAllPending(static_cast<int16_t>(reply.status), "invalid http response");
}

void RtspHttpSocket::HandleAsyncConnect2(const boost::system::error_code& ec)
{
    if (ec) {
        CLOG_INFO(m_tag, "RtspHttpSocket::HandleAsyncConnect2 error! url={}, error={}, message={}", LogUrl(),
                  ec.value(), ec.message());
        HandleSocketError(ec, "HandleAsyncConnect2");
        return;
    }
    SendPostHeader();
}

// Shared with the TLS class, where m_useSsl selects the stream. The tunnel counts as standing once
// the header is written; no answer to the POST is awaited.
void RtspHttpSocket::SendPostHeader()
{
    auto post = std::make_shared<const std::string>(MakePostRequest());
    auto done = OnStrand([this, post, gen = m_generation](const boost::system::error_code& ec, std::size_t) {
        if (gen != m_generation)
            return;
        if (ec) {
            CLOG_INFO(m_tag, "RtspHttpSocket::async_write(send) failed.. url={} error={}, message={}", LogUrl(),
                      ec.value(), ec.message());
            HandleSocketError(ec, "async_write(send)");
            return;
        }
        CLOG_DEBUG(m_tag, "RtspHttpSocket::HTTP connection has been established...url={}", LogUrl());
        OnConnected(false); // the receive channel is being read already
    });
    if (m_useSsl)
        asio::async_write(*m_sslWriteStream, asio::buffer(*post), std::move(done));
    else
        asio::async_write(*m_socket, asio::buffer(*post), std::move(done));
}

void RtspHttpSocket::CloseInternal()
{
    if (m_isClosed)
        return;
    RtspSocket::CloseInternal();
    // Dropped last, so the callback is still in place while the base class closes.
    m_eventCallback = nullptr;
}

} // namespace Corvane::Rtsp
