#include "HttpSessionImpl.h"

#include "Log.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include <openssl/ssl.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdint>

namespace Corvane::Device {

bool PartnerEditionEnabled();

namespace {

constexpr const char* UserAgent = "Corvane Morvax Agent(Boost.Beast/347)";

bool IsPostKind(RequestMethod method)
{
    switch (method) {
    case RequestMethod::upload:
    case RequestMethod::encodedUpload:
    case RequestMethod::post:
    case RequestMethod::postDownload:
    case RequestMethod::configRestore:
        return true;
    default:
        return false;
    }
}

std::string StripBrackets(const std::string& host)
{
    std::string out;
    for (char c : host)
        if (c != '[' && c != ']')
            out.push_back(c);
    return out;
}

std::shared_ptr<HttpResponse> FailureResponse(const HttpRequestTask& task, boost::system::error_code error,
                                              int status, const std::string& location)
{
    auto response = std::make_shared<HttpResponse>();
    response->url = task.url;
    response->isFailed = true;
    response->errorCode = error;
    response->statusCode = status;
    if (status == 301 || status == 302)
        response->location = location;
    return response;
}

} // namespace

HttpSession::Impl::Impl(asio::io_context& ioContext, HttpSessionSettings settings)
    : m_settings(settings)
    , m_strand(asio::make_strand(ioContext))
    , m_resolver(m_strand)
    , m_multipart({}, settings.multipartPartLimit)
    , m_io(std::make_shared<HttpIoStruct>(m_strand))
{
    CLOG_DEBUG(m_logPrefix.c_str(), "HttpSession::HttpSession()");
}

HttpSession::Impl::~Impl()
{
    CLOG_DEBUG(m_logPrefix.c_str(), "HttpSession::~HttpSession()");
}

template <class F>
void HttpSession::Impl::onStrand(F&& f)
{
    if (m_strand.running_in_this_thread()) {
        f();
        return;
    }
    asio::dispatch(m_strand, std::forward<F>(f));
}

void HttpSession::Impl::setConnectionInfo(const std::string& host, uint16_t port, const std::string& user,
                                          const std::string& password, const std::string& macAddress,
                                          bool isSSL, int32_t connectTimeoutSec)
{
    // The session's own fields belong to its strand; log from the arguments.
    const std::string prefix = "[HTTP](" + host + ") ";
    CLOG_INFO(prefix.c_str(), "Set HTTP connection info :: host={}, port={}, mac={}, isSSL={}", host, port,
              macAddress, isSSL);
    onStrand([self = shared_from_this(), host, port, user, password, macAddress, isSSL, connectTimeoutSec] {
        self->closeInternal(true);
        self->m_logPrefix = "[HTTP](" + host + ") ";
        self->m_host = host;
        self->m_port = std::to_string(port);
        self->m_user = user;
        self->m_password = password;
        self->m_isSSL = isSSL;
        self->m_connectTimeoutSec = connectTimeoutSec;
        self->m_macAddress = macAddress;
    });
}

void HttpSession::Impl::close(bool fromDestructor)
{
    // A strong reference: the close must run even when the owner is going away,
    // so that the pending operations end and release the session.
    onStrand([self = shared_from_this(), fromDestructor] {
        CLOG_INFO(self->m_logPrefix.c_str(), "Close HTTP session start :: host={}, port={}, isSSL={}", self->m_host,
                  self->m_port, self->m_isSSL);
        self->closeInternal(true);
        if (!fromDestructor)
            CLOG_INFO(self->m_logPrefix.c_str(), "Close HTTP session end :: host={}, port={}, isSSL={}", self->m_host,
                      self->m_port, self->m_isSSL);
    });
}

void HttpSession::Impl::enqueue(TaskPtr task)
{
    // Always queued, never run inline. When the session is gone before the
    // step runs, the request still gets its failure delivery.
    asio::post(m_strand, [weak = weak_from_this(), task = std::move(task)] {
        if (auto self = weak.lock()) {
            self->push(task);
            return;
        }
        task->finished = true;
        task->callback(FailureResponse(*task, asio::error::operation_aborted, 200, {}));
    });
}

void HttpSession::Impl::startEventStatus(TaskPtr task)
{
    asio::post(m_strand, [weak = weak_from_this(), task = std::move(task)] {
        auto self = weak.lock();
        if (!self) {
            task->finished = true;
            task->callback(FailureResponse(*task, asio::error::operation_aborted, 200, {}));
            return;
        }
        self->closeInternal(false);
        self->m_eventTask = task;
        self->asyncResolve(task);
    });
}

// Queue ---------------------------------------------------------------------

void HttpSession::Impl::push(const TaskPtr& task)
{
    m_requestQueue.push_back(task);
    CLOG_DEBUG(m_logPrefix.c_str(), "HTTP Request Start:: queue count = {}", m_requestQueue.size());
    if (m_requestQueue.size() == 1)
        startRequest(task);
}

void HttpSession::Impl::done(const TaskPtr& task)
{
    if (m_requestQueue.empty() || m_requestQueue.front() != task)
        return;
    m_requestQueue.pop_front();
    CLOG_DEBUG(m_logPrefix.c_str(), "HTTP Request Done:: queue count = {}", m_requestQueue.size());
    if (m_requestQueue.empty())
        return;
    // The next request starts in a step of its own: one that fails at once
    // (an upload file that cannot be opened, an unusable address) must not
    // answer before the finished request's own callback, which the caller of
    // done() runs next.
    const TaskPtr next = m_requestQueue.front();
    asio::post(m_strand, [self = shared_from_this(), next] {
        if (next->finished)
            return;
        if (self->m_requestQueue.empty() || self->m_requestQueue.front() != next) {
            // The queue was cleared meanwhile; clear() leaves the head to its
            // pending operation, and this one had none yet.
            next->finished = true;
            next->callback(FailureResponse(*next, asio::error::operation_aborted, 200, {}));
            return;
        }
        self->startRequest(next);
    });
}

void HttpSession::Impl::clear()
{
    if (m_requestQueue.empty())
        return;
    CLOG_DEBUG(m_logPrefix.c_str(), "Clear all request queue, count={}", m_requestQueue.size());
    auto tasks = std::move(m_requestQueue);
    m_requestQueue.clear();
    // The head is in flight: its pending operation ends with the aborted
    // error and delivers that. The waiting ones are answered here, so that
    // no caller waits forever for a request that will never run.
    for (std::size_t i = 1; i < tasks.size(); ++i) {
        auto& task = tasks[i];
        if (task->finished)
            continue;
        task->finished = true;
        task->callback(FailureResponse(*task, asio::error::operation_aborted, 200, {}));
    }
}

// Connection ------------------------------------------------------------------

bool HttpSession::Impl::isStale(const TaskPtr& task, uint64_t generation, const boost::system::error_code& error)
{
    if (task->finished)
        return true;
    if (generation == m_generation)
        return false;
    // The connection this operation ran on was closed meanwhile.
    task->finished = true;
    if (task == m_eventTask)
        m_eventTask.reset();
    const bool head = !m_requestQueue.empty() && m_requestQueue.front() == task;
    if (head)
        done(task);
    const auto reported = error && error != beast::error::timeout ? error : asio::error::operation_aborted;
    CLOG_DEBUG(m_logPrefix.c_str(), "Failed a HTTP request :: uri={}, ec={}, status={}, socketClosed={}/{}", task->logUrl,
               reported.message(), 200, false, false);
    task->callback(FailureResponse(*task, asio::error::operation_aborted, 200, {}));
    return true;
}

void HttpSession::Impl::startRequest(const TaskPtr& task)
{
    if (task->method == RequestMethod::upload || task->method == RequestMethod::encodedUpload
        || task->method == RequestMethod::configRestore) {
        if (task->fileStream.is_open())
            task->fileStream.close();
        task->fileStream.clear();
        // Only a regular file: a pipe would block this thread, a folder has no
        // length. The bodies read whole are bounded as a reply is.
        const bool readWhole = task->method != RequestMethod::upload;
        struct stat info {};
        if (::stat(task->filePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)
            || (readWhole && static_cast<std::uint64_t>(info.st_size) > m_settings.bodyLimit)) {
            CLOG_WARN(m_logPrefix.c_str(), "Not a regular file of at most {} bytes, path={}", m_settings.bodyLimit,
                      task->filePath);
            closeInternal(false);
            failed(task, http::error::bad_method, 200);
            return;
        }
        task->fileStream.open(task->filePath, std::ios::binary | std::ios::in);
        if (!task->fileStream.is_open()) {
            CLOG_WARN(m_logPrefix.c_str(), "Can not open upload filestream, path={}", task->filePath);
            closeInternal(false);
            failed(task, http::error::bad_method, 200);
            return;
        }
        task->fileStream.seekg(0, std::ios::end);
        task->fileSize = static_cast<uint64_t>(task->fileStream.tellg());
        task->fileStream.seekg(0, std::ios::beg);
    }
    const bool open = socketOpen();
    if (!open) {
        CLOG_DEBUG(m_logPrefix.c_str(), "startRequest()::asyncResolve() :: uri={}, is_open={}", task->logUrl, open);
        asyncResolve(task);
    } else {
        CLOG_DEBUG(m_logPrefix.c_str(), "startRequest()::asyncWrite() :: uri={}, is_open={}", task->logUrl, open);
        asyncWrite(task, true);
    }
}

void HttpSession::Impl::asyncResolve(const TaskPtr& task)
{
    const std::string stripped = StripBrackets(m_host);
    boost::system::error_code parseError;
    const auto address = asio::ip::make_address(stripped, parseError);
    if (parseError) {
        // Only numeric addresses are configured for devices.
        CLOG_DEBUG(m_logPrefix.c_str(), "Failed to identify the IP address type {}", m_host);
        failed(task, asio::error::host_not_found, 200);
        return;
    }
    const auto flags = tcp::resolver::numeric_host | tcp::resolver::numeric_service;
    auto handler = [self = shared_from_this(), task, generation = m_generation](
                       const boost::system::error_code& ec, tcp::resolver::results_type results) {
        if (self->isStale(task, generation, ec))
            return;
        if (ec) {
            CLOG_DEBUG(self->m_logPrefix.c_str(), "Failed async_resolve() :: uri={}, ec={}", task->logUrl, ec.message());
            self->failed(task, ec, 200);
            return;
        }
        self->m_endpoints = std::move(results);
        self->asyncConnect(task);
    };
    if (address.is_v6())
        m_resolver.async_resolve(tcp::v6(), stripped, m_port, flags, std::move(handler));
    else
        m_resolver.async_resolve(tcp::v4(), m_host, m_port, flags, std::move(handler));
}

void HttpSession::Impl::asyncConnect(const TaskPtr& task)
{
    if (m_isSSL) {
        if (!m_tlsContext) {
            // TLS 1.0 and later: devices with old firmware speak nothing
            // newer, and the handshake still settles on the highest version
            // both sides speak. OpenSSL's default security level refuses
            // TLS 1.0/1.1 and their SHA-1 signatures, so device sessions run
            // at level 0. The device certificate is judged by the advisory
            // certificate check, not here.
            m_tlsContext.emplace(asio::ssl::context::tls_client);
            m_tlsContext->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_compression);
            SSL_CTX_set_min_proto_version(m_tlsContext->native_handle(), TLS1_VERSION);
            SSL_CTX_set_security_level(m_tlsContext->native_handle(), 0);
            m_tlsContext->set_verify_mode(asio::ssl::verify_none);
            boost::system::error_code ignored;
            m_tlsContext->set_default_verify_paths(ignored);
        }
        m_io->sslStream = std::make_shared<TlsStream>(m_strand, *m_tlsContext);
        m_io->stream.reset();
    } else {
        m_io->stream = std::make_shared<beast::tcp_stream>(m_strand);
        m_io->sslStream.reset();
    }
    m_io->isSSL = m_isSSL;
    m_io->buffer.consume(m_io->buffer.size());
    m_io->tcp().expires_after(std::chrono::seconds(m_connectTimeoutSec));
    m_io->tcp().async_connect(m_endpoints, [self = shared_from_this(), task, io = m_io, generation = m_generation](
                                               const boost::system::error_code& ec, const tcp::endpoint&) {
        if (self->isStale(task, generation, ec))
            return;
        if (ec) {
            CLOG_DEBUG(self->m_logPrefix.c_str(), "Failed async_connect() :: uri={}, ec={}", task->logUrl, ec.message());
            self->failed(task, ec, 200);
            return;
        }
        self->onConnected(task);
    });
}

void HttpSession::Impl::setKeepAliveOptions()
{
    auto& socket = m_io->tcp().socket();
    boost::system::error_code ignored;
    socket.set_option(asio::socket_base::keep_alive(true), ignored);
    const int fd = socket.native_handle();
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &m_settings.tcpKeepAliveIdleSec, sizeof(int));
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &m_settings.tcpKeepAliveIntervalSec, sizeof(int));
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &m_settings.tcpKeepAliveCount, sizeof(int));
}

void HttpSession::Impl::onConnected(const TaskPtr& task)
{
    if (task->method == RequestMethod::eventStatus && m_settings.eventStreamTcpKeepAlive)
        setKeepAliveOptions();
    if (!m_io->sslStream) {
        asyncWrite(task, false);
        return;
    }
    CLOG_DEBUG(m_logPrefix.c_str(), "asyncConnect() :: Handshaking for SSL");
    boost::system::error_code ignored;
    m_io->tcp().socket().set_option(tcp::no_delay(true), ignored);
    m_io->sslStream->async_handshake(
        asio::ssl::stream_base::client,
        [self = shared_from_this(), task, io = m_io, generation = m_generation](const boost::system::error_code& ec) {
            if (self->isStale(task, generation, ec))
                return;
            if (ec) {
                CLOG_DEBUG(self->m_logPrefix.c_str(), "Failed async_handshake() :: uri={}, ec={}", task->logUrl,
                           ec.message());
                self->failed(task, ec, 200);
                return;
            }
            self->checkCertificate();
            self->asyncWrite(task, false);
        });
}

std::string HttpSession::Impl::hostHeader(bool ipv6Treatment) const
{
    std::string host = m_host;
    const std::string stripped = StripBrackets(m_host);
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(stripped, ec);
    if (ipv6Treatment && !ec && address.is_v6())
        host = "[" + stripped.substr(0, stripped.find('%')) + "]";
    // RFC 7230: the port is part of Host unless it is the scheme's default.
    const bool defaultPort = (m_isSSL && m_port == "443") || (!m_isSSL && m_port == "80");
    if (!defaultPort && !m_port.empty())
        host += ":" + m_port;
    return host;
}

void HttpSession::Impl::setHeaders(http::fields& fields, bool ipv6Treatment, const TaskPtr& task)
{
    fields.set(http::field::host, hostHeader(ipv6Treatment));
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(StripBrackets(m_host), ec);
    if (ipv6Treatment && !ec && address.is_v6())
        fields.set(http::field::accept, "*/*");
    fields.set(http::field::user_agent, UserAgent);
    fields.set(http::field::connection, "keep-alive");
    if (PartnerEditionEnabled() && !m_macAddress.empty()) {
        CLOG_DEBUG(m_logPrefix.c_str(), "[HttpSession] asyncWrite : z4Support set mac address in the request = {}",
                   m_macAddress);
        fields.set("NVR-Identify-ID", m_macAddress);
    }
    if (task->acceptJson)
        fields.set(http::field::accept, "application/json");
}

void HttpSession::Impl::asyncWrite(const TaskPtr& task, bool reconnect)
{
    auto& request = m_io->request;
    request = {};
    request.version(11);
    request.keep_alive(true);
    const bool post = IsPostKind(task->method);
    request.method(post ? http::verb::post : http::verb::get);
    request.target(task->url);
    setHeaders(request, true, task);
    if (m_digestAuth.isReady) {
        m_digestAuth.makeAuthorization(post ? "POST" : "GET", task->url);
        request.set(http::field::authorization, m_digestAuth.authorization);
    }
    task->probe = false;
    if (post) {
        if (m_digestAuth.isReady || task->sendBodyWithoutAuth) {
            if (task->method == RequestMethod::upload) {
                asyncFileUploadHeader(task);
                return;
            }
            std::string body;
            if (!buildFormBody(task, body)) {
                failed(task, http::error::bad_method, 200);
                return;
            }
            request.set(http::field::content_type, "application/x-www-form-urlencoded; charset=utf-8");
            request.body() = std::move(body);
        } else {
            // No challenge yet: the empty POST obtains it, so the body is
            // sent once, with credentials.
            task->probe = true;
        }
        request.prepare_payload();
    }
    m_io->tcp().expires_after(std::chrono::seconds(task->timeoutSec));
    auto handler = [self = shared_from_this(), task, io = m_io, reconnect, generation = m_generation](
                       const boost::system::error_code& ec, std::size_t) {
        if (self->isStale(task, generation, ec))
            return;
        if (ec) {
            const bool open = self->socketOpen();
            const bool wasClosed = IsClosedConnectionError(ec);
            const bool closed = !open || wasClosed;
            CLOG_DEBUG(self->m_logPrefix.c_str(),
                       "http_async_write() failed :: uri={}, ec={}, open={}, wasClosed={}, ovClosed={}", task->logUrl,
                       ec.message(), open, wasClosed, closed);
            if (closed && reconnect)
                self->asyncConnect(task);
            else
                self->failed(task, ec, 200);
            return;
        }
        if (task->method == RequestMethod::eventStatus || task->method == RequestMethod::getMultipart)
            self->asyncReadHeader(task);
        else
            self->asyncRead(task);
    };
    withStream([&](auto& stream) { http::async_write(stream, m_io->request, std::move(handler)); });
}

void HttpSession::Impl::asyncRead(const TaskPtr& task)
{
    m_io->fullParser = std::make_unique<http::response_parser<http::string_body>>();
    m_io->fullParser->header_limit(static_cast<std::uint32_t>(m_settings.headerLimit));
    m_io->fullParser->body_limit(m_settings.bodyLimit);
    auto handler = [self = shared_from_this(), task, io = m_io, generation = m_generation](
                       const boost::system::error_code& ec, std::size_t) {
        if (self->isStale(task, generation, ec))
            return;
        if (ec == asio::ssl::error::stream_truncated && task->retryCount == 0) {
            CLOG_DEBUG(self->m_logPrefix.c_str(), "asyncRead():: stream truncated. retry asyncResolve() once");
            task->retryCount = 1;
            self->closeInternal(false);
            self->asyncResolve(task);
            return;
        }
        if (ec) {
            CLOG_DEBUG(self->m_logPrefix.c_str(), "Failed async_read() :: uri={}, ec={}", task->logUrl, ec.message());
            self->failed(task, ec, 200);
            return;
        }
        auto& response = io->fullParser->get();
        const int status = static_cast<int>(response.result_int());
        const bool keepAlive = response.keep_alive();
        if (status == 401 && task->authStatus == 200) {
            self->answerChallenge(task, response, keepAlive);
            return;
        }
        if (self->resendAfterProbe(task, status, keepAlive))
            return;
        if (!keepAlive)
            self->closeInternal(false);
        if (status == 200) {
            self->success(task, std::string(response[http::field::content_type]), std::move(response.body()), false);
            return;
        }
        self->failed(task, {}, status, std::string(response[http::field::location]));
    };
    withStream([&](auto& stream) { http::async_read(stream, m_io->buffer, *m_io->fullParser, std::move(handler)); });
}

void HttpSession::Impl::answerChallenge(const TaskPtr& task, const http::fields& header, bool keepAlive)
{
    task->authStatus = 401;
    // Several WWW-Authenticate fields are one list of offers, in order.
    std::string challenge;
    for (auto it = header.find(http::field::www_authenticate);
         it != header.end() && it->name() == http::field::www_authenticate; ++it) {
        if (!challenge.empty())
            challenge += ", ";
        challenge.append(it->value().data(), it->value().size());
    }
    if (!m_digestAuth.parseAuthenticate(challenge, m_user, m_password)) {
        if (!keepAlive)
            closeInternal(false);
        failed(task, {}, 401);
        return;
    }
    CLOG_DEBUG(m_logPrefix.c_str(), "asyncRead():: Generate Authorization");
    if (keepAlive) {
        asyncWrite(task, false);
    } else {
        closeInternal(false);
        asyncConnect(task);
    }
}

bool HttpSession::Impl::resendAfterProbe(const TaskPtr& task, int status, bool keepAlive)
{
    if (!task->probe || status != 200)
        return false;
    // The device accepted the empty POST without a challenge: it asks for no
    // credentials, so the body goes out now instead of being silently lost.
    CLOG_DEBUG(m_logPrefix.c_str(), "POST answered without challenge, sending its body :: uri={}", task->logUrl);
    task->probe = false;
    task->sendBodyWithoutAuth = true;
    if (keepAlive) {
        asyncWrite(task, true);
    } else {
        closeInternal(false);
        asyncConnect(task);
    }
    return true;
}

std::string HttpSession::Impl::logBody(const std::string& body) const
{
    std::string prefix = body.substr(0, 32);
    for (char& c : prefix)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            c = '.';
    return "length=" + std::to_string(body.size()) + " prefix=\"" + prefix + "\"";
}

void HttpSession::Impl::success(const TaskPtr& task, const std::string& contentType, std::string body, bool more,
                                bool keepAlive)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "HTTP request returned OK :: contentType={}, uri={}", contentType, task->logUrl);
    auto response = std::make_shared<HttpResponse>();
    response->url = task->url;
    response->statusCode = 200;
    response->contentType = contentType;
    response->hasMore = more;
    if (spdlog::default_logger_raw()->should_log(spdlog::level::trace))
        CLOG_TRACE(m_logPrefix.c_str(), "HTTP reply body {}", logBody(body));
    response->body = std::move(body);
    if (!more) {
        if (task->method == RequestMethod::download || task->method == RequestMethod::postDownload)
            deliverDownload(task, *response);
        task->finished = true;
        if (task == m_eventTask)
            m_eventTask.reset();
        if (IsPostKind(task->method) || !keepAlive)
            closeInternal(false);
        done(task);
    }
    task->callback(response);
}

void HttpSession::Impl::failed(const TaskPtr& task, boost::system::error_code error, int status,
                               const std::string& location)
{
    const bool closedError = IsClosedConnectionError(error);
    CLOG_DEBUG(m_logPrefix.c_str(), "Failed a HTTP request :: uri={}, ec={}, status={}, socketClosed={}/{}", task->logUrl,
               error.message(), status, closedError, error == http::error::end_of_stream);
    if (closedError) {
        closeInternal(false);
        CLOG_DEBUG(m_logPrefix.c_str(), "HTTP error::end_of_stream, check retry count={}", task->retryCount);
        if (task->retryCount == 0) {
            task->retryCount = 1;
            startRequest(task);
            return;
        }
    }
    // A transport error leaves the connection in an unknown state (a reply
    // half read, a body over the limit still arriving): never reuse it.
    if (error || IsPostKind(task->method))
        closeInternal(false);
    task->finished = true;
    if (task == m_eventTask)
        m_eventTask.reset();
    done(task);
    task->callback(FailureResponse(*task, error, status, location));
}

void HttpSession::Impl::closeInternal(bool reset)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "Close internally HTTP session :: host={}, port={}, isSSL={}, reset={}", m_host,
               m_port, m_isSSL, reset);
    ++m_generation;
    if (reset)
        clear();
    m_resolver.cancel();
    boost::system::error_code ignored;
    auto& tcpStream = m_io->tcp();
    tcpStream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    tcpStream.close();
    if (reset) {
        m_digestAuth.isReady = false;
        m_digestAuth.authorization.clear();
    } else {
        m_digestAuth.requestCount = 0;
    }
    m_io->buffer.consume(m_io->buffer.size());
}

} // namespace Corvane::Device
