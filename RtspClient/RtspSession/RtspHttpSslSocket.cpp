/*
 * Runs the same two-channel HTTP set-up with TLS on both connections. Each channel has its own
 * context and stream, and goes through TCP connect, TLS handshake and HTTP header in that order,
 * the send channel starting only after the GET has been answered with 200. Cookie, header texts
 * and the wait for the answer come from the base class; only the steps that touch a stream are
 * replaced. Handlers check m_generation here too, which also ensures that the stream members they
 * use belong to their own set-up.
 */
#include "RtspHttpSslSocket.h"

#include "Log.h"

#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include <openssl/opensslv.h>
#include <openssl/x509.h>

namespace Corvane::Rtsp {

namespace asio = boost::asio;

namespace {
// Sets protocol options only; the verify mode and paths are added by Connect() before each set-up.
std::unique_ptr<asio::ssl::context> MakeContext()
{
    auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_compression);
    return context;
}
} // namespace

RtspHttpSslSocket::RtspHttpSslSocket(asio::io_context& ioContext, std::string url, std::string user,
                                     std::string password)
    : RtspHttpSocket(ioContext, std::move(url), std::move(user), std::move(password))
    , m_recvContext(MakeContext())
    , m_sendContext(MakeContext())
{
    m_tag = "[RTSP-HTTPS] ";
    CLOG_DEBUG(m_tag, "RtspHttpSslSocket : {}", LogUrl());
}

RtspHttpSslSocket::~RtspHttpSslSocket()
{
    CLOG_DEBUG(m_tag, "~RtspHttpSslSocket(), url={}", LogUrl());
}

bool RtspHttpSslSocket::Open(int timeoutSec, uint16_t defaultPort, int transportMethod)
{
    bool ok = RtspHttpSocket::Open(timeoutSec, defaultPort, transportMethod);
    // The base call leaves m_cseq at 2 and m_useSsl at false, so both must be set after it.
    // SendPostHeader() relies on the flag to write to m_sslWriteStream and not to the plain
    // socket.
    m_cseq = 1;
    m_useSsl = true;
    return ok;
}

// Looks at the TLS streams because Connect() in this class does not create the plain sockets that
// the base version tests.
bool RtspHttpSslSocket::IsOpen() const
{
    return m_sslReadStream && m_sslWriteStream && m_sslReadStream->lowest_layer().is_open()
           && m_sslWriteStream->lowest_layer().is_open() && m_connected;
}

bool RtspHttpSslSocket::VerifyCertificate(bool preverified, asio::ssl::verify_context& context)
{
    bool verdict = preverified;
    if (m_certificateCheck)
        verdict = m_certificateCheck(preverified, context);
    if (!verdict) {
        X509* cert = X509_STORE_CTX_get_current_cert(context.native_handle());
        char subject[256] = "";
        if (cert)
            X509_NAME_oneline(X509_get_subject_name(cert), subject, sizeof subject);
        CLOG_INFO(m_tag, "Device certificate not verified ({}), continuing, url={}", subject, LogUrl());
    }
    return true; // advisory
}

// Runs next only if the handshake succeeds and the set-up is still the current one; a failure goes
// to HandleSocketError(). The step text is kept as a bare pointer until then, so pass a string
// literal.
void RtspHttpSslSocket::Handshake(const std::shared_ptr<SslStream>& stream, std::function<void()> next,
                                  const char* step)
{
    boost::system::error_code ignored;
    // Set here rather than in the connect handlers, so that one place covers both channels.
    stream->lowest_layer().set_option(Tcp::no_delay(true), ignored);
    stream->set_verify_mode(asio::ssl::verify_peer, ignored);
    // The object owns the stream and the stream owns this callback, so a shared pointer here would
    // form a cycle that keeps all of them alive. The weak one is locked first, and the object is
    // used only if it still exists.
    stream->set_verify_callback(
        [weak = std::weak_ptr<RtspSocket>(shared_from_this()), this](bool preverified, asio::ssl::verify_context& ctx) {
            auto self = weak.lock();
            return self ? VerifyCertificate(preverified, ctx) : true;
        },
        ignored);
    stream->async_handshake(asio::ssl::stream_base::client,
                            OnStrand([this, next = std::move(next), step, gen = m_generation](const boost::system::error_code& ec) {
                                if (gen != m_generation)
                                    return;
                                if (ec) {
                                    CLOG_INFO(m_tag, "{} failed.. url={}, error={}, message={}", step, LogUrl(),
                                              ec.value(), ec.message());
                                    HandleSocketError(ec, step);
                                    return;
                                }
                                next();
                            }));
}

void RtspHttpSslSocket::Connect()
{
    CLOG_DEBUG(m_tag, "Connect(), SSL VER::{}, url={}", OPENSSL_VERSION_TEXT, LogUrl());
    m_connecting = true;
    m_connected = false;
    try {
        // Done before the streams are built, because a stream takes over the verify mode of its
        // context when it is created.
        for (auto* context : {m_recvContext.get(), m_sendContext.get()}) {
            context->set_verify_mode(asio::ssl::verify_peer);
            boost::system::error_code ignored;
            context->set_default_verify_paths(ignored);
        }
        auto endpoint = MakeEndpoint();
        ++m_generation;
        m_reader.Reset();
        // A TLS stream cannot be used for a second session, so each set-up makes new ones while
        // the contexts are kept. The write stream stays unconnected until OnHttpResponse().
        m_sslReadStream = std::make_shared<SslStream>(m_ioContext, *m_recvContext);
        m_sslWriteStream = std::make_shared<SslStream>(m_ioContext, *m_sendContext);
        BindIfAsked(m_sslReadStream->next_layer(), endpoint);
        m_sslReadStream->next_layer().async_connect(
            endpoint, OnStrand([this, gen = m_generation](const boost::system::error_code& ec) {
                // After a newer Connect(), m_sslReadStream is already another stream, so this test
                // must come before any use of it.
                if (gen != m_generation)
                    return;
                if (ec) {
                    CLOG_INFO(m_tag, "HandleAsyncConnect error! url={}, error={}, message={}", LogUrl(), ec.value(),
                              ec.message());
                    HandleSocketError(ec, "HandleAsyncConnect");
                    return;
                }
                boost::system::error_code ignored;
                m_sslReadStream->lowest_layer().set_option(asio::socket_base::receive_buffer_size(1024000), ignored);
                auto remote = m_sslReadStream->lowest_layer().remote_endpoint(ignored);
                if (!ignored)
                    m_serverAddress = remote.address().to_string();
                // The GET may be written only after the handshake, so that it travels encrypted.
                // The generation captured inside is the current one, since Handshake() has just
                // checked it before running this step.
                Handshake(m_sslReadStream, [this] {
                    NewSessionCookie();
                    // Held by the write handler, as the buffer only refers to the text.
                    auto get = std::make_shared<const std::string>(MakeGetRequest());
                    asio::async_write(*m_sslReadStream, asio::buffer(*get),
                                      OnStrand([this, get, gen = m_generation](const boost::system::error_code& ec,
                                                                               std::size_t) {
                                          if (gen != m_generation)
                                              return;
                                          if (ec) {
                                              CLOG_WARN(m_tag, "HandleAsyncWriteForConnect2() failed.. url={}, error={}, message={}",
                                                        LogUrl(), ec.value(), ec.message());
                                              HandleSocketError(ec, "HandleAsyncWriteForConnect2");
                                              return;
                                          }
                                          AwaitHttpAnswer();
                                      }));
                }, "HandleAsyncReadForConnect2()");
            }));
    } catch (const std::exception& e) {
        // Reported at once rather than left to the request time-out.
        CLOG_WARN(m_tag, "Connect() exception!, url={}, exception = {}", LogUrl(), e.what());
        // The try block covers only the steps up to starting the connect. Its handlers run later
        // and report through HandleSocketError(), so after a throw nothing else would release the
        // waiting requests.
        m_connecting = false;
        m_outbox.clear();
        FailAllPending(kStatusTransportFailure, "connect exception!!");
    }
}

void RtspHttpSslSocket::OnHttpResponse(const RtspReply& reply)
{
    m_awaitingHttpResponse = false;
    // Any status but 200 ends the set-up, and the waiting requests fail with that status: a 404
    // reaches them as 404.
    if (reply.status != 200) {
        CloseStreams();
        FailAllPending(static_cast<int16_t>(reply.status), "invalid http response");
        return;
    }
    try {
        auto endpoint = MakeEndpoint();
        // Binding has to come before the connect, which would otherwise choose the local address
        // itself.
        BindIfAsked(m_sslWriteStream->next_layer(), endpoint);
        m_sslWriteStream->next_layer().async_connect(
            endpoint, OnStrand([this, gen = m_generation](const boost::system::error_code& ec) {
                if (gen != m_generation)
                    return;
                if (ec) {
                    CLOG_INFO(m_tag, "HandleAsyncConnect2 error! url={} error={}, message={}", LogUrl(), ec.value(),
                              ec.message());
                    HandleSocketError(ec, "HandleAsyncConnect2");
                    return;
                }
                // The inherited SendPostHeader() sends the cookie made for the GET and then
                // reports the tunnel as connected.
                Handshake(m_sslWriteStream, [this] { SendPostHeader(); }, "HandleAsyncConnect3()");
            }));
    } catch (const std::exception& e) {
        CLOG_WARN(m_tag, "Connect() exception!, url={}, exception = {}", LogUrl(), e.what());
        // Unlike a throw in Connect(), this one finds the receive channel already running, so the
        // streams are closed before the requests are failed.
        CloseStreams();
        FailAllPending(kStatusTransportFailure, "connect exception!!");
    }
}

} // namespace Corvane::Rtsp
