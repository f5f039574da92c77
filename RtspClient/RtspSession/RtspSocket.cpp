/*
 * Carries RTSP requests and interleaved RTP over one TCP connection, which is opened by the first
 * request and not by Open. A request gets a CSeq and a timer, waits in m_pending, and ends with
 * its callback when a reply, a time-out or a connection failure reaches it. Incoming bytes are
 * split into replies, matched by CSeq, and frames, passed on by channel number. The work runs on
 * the socket's strand. CloseStreams drops a connection so that a later request can open a new one,
 * while CloseInternal ends the socket for good.
 */
#include "RtspSocket.h"

#include "DeviceActivity.h"
#include "RtspRequestText.h"
#include "Util/Base64.h"

#include "Log.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace Corvane::Rtsp {

namespace asio = boost::asio;

RtspSocket::RtspSocket(asio::io_context& ioContext, std::string url, std::string user, std::string password)
    : m_ioContext(ioContext)
    , m_strand(asio::make_strand(ioContext))
    , m_url(std::move(url))
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_userAgent(kDefaultUserAgent)
    , m_connectTimer(ioContext)
    , m_readBuffer(std::make_shared<std::array<uint8_t, 65536>>())
{
    CLOG_DEBUG(m_tag, "RtspSocket() : {}", LogUrl());
}

RtspSocket::~RtspSocket()
{
    CLOG_DEBUG(m_tag, "~RtspSocket() : {}", LogUrl());
    // Requests still waiting get no callback here; their timers are just stopped.
    for (auto& [cseq, pending] : m_pending)
        pending.timer->cancel();
}

std::string RtspSocket::LogUrl() const
{
    return RedactUrl(m_url);
}

// Resets the connection settings and parses the URL; nothing is sent. A false result is also
// remembered in m_urlError, so a caller that ignores it sees its requests fail in SendText
// instead.
bool RtspSocket::Open(int timeoutSec, uint16_t defaultPort, int transportMethod)
{
    m_timeoutSec = timeoutSec;
    // The value is widened before the multiplication: 3,000,000 seconds give 3,000,000,000 ms,
    // which does not fit a 32-bit int.
    m_requestTimeout = std::chrono::milliseconds(static_cast<int64_t>(timeoutSec) * 1000);
    m_transportMethod = transportMethod;
    m_cseq = 1;
    m_useSsl = false;
    m_bindIp.clear();
    ParsedUrl parsed;
    bool ok = ParseRtspUrl(m_url, defaultPort, parsed);
    m_ip = parsed.ip;
    m_port = parsed.port;
    m_path += parsed.path;
    // Every request on a URL without a usable host fails with this, instead
    // of a connect that cannot be made.
    m_urlError = ok ? std::string() : "invalid RTSP URL: " + LogUrl();
    return ok;
}

void RtspSocket::SetRequestTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds teardown)
{
    m_requestTimeout = normal;
    m_teardownTimeout = teardown;
}

// An empty address leaves the current setting as it is. The value is read at the next connect, so
// an open connection keeps its local address.
void RtspSocket::SetBindIp(const std::string& bindIp)
{
    if (!bindIp.empty())
        m_bindIp = bindIp;
}

void RtspSocket::SetEventCallback(RtspEventCallback callback)
{
    m_eventCallback = std::move(callback);
}

void RtspSocket::SetBackChannel(bool isBackChannel)
{
    m_isBackChannel = isBackChannel;
    CLOG_DEBUG(m_tag, "RtspSocket::SetBackChannel = {}", isBackChannel);
}

// Files the session under both of its channels. The numbers are read here, at the call, so the
// caller has to assign them first; a later registration for the same channel replaces the earlier
// one.
void RtspSocket::SetRtpSession(const std::shared_ptr<IInterleavedSink>& session)
{
    // The channel map is read for every interleaved frame on the strand;
    // the RTSP session registers from its own strand, so the change is
    // carried over rather than made here.
    asio::post(OnStrand([this, session, rtp = session->RtpChannel(), rtcp = session->RtcpChannel()] {
        m_rtpSessions[rtp] = session;
        m_rtpSessions[rtcp] = session;
    }));
}

bool RtspSocket::IsOpen() const
{
    return m_socket && m_socket->is_open();
}

// Gives the address the last successful connect reached, or before that the host from the URL.
// Brackets around an IPv6 literal are removed: "[::1]" has five characters, and the three from
// position 1 are "::1".
std::string RtspSocket::ServerAddress() const
{
    if (!m_serverAddress.empty())
        return m_serverAddress;
    std::string host = m_ip;
    if (host.find('[') != std::string::npos && host.size() >= 2)
        host = host.substr(1, host.size() - 2);
    return host;
}

// Can be called from another thread, since the request is posted to the strand. The callback runs
// there too, so callers with state of their own move on to their own strand, as RtspSession::Send
// does.
void RtspSocket::Write(const std::string& method, const std::string& url, const std::string& extraHeaders,
                       SocketResponseCallback callback)
{
    auto request = std::make_shared<RtspSocketRequest>(RtspSocketRequest{method, url, extraHeaders, std::move(callback)});
    asio::post(m_strand, [weak = weak_from_this(), request] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_isClosed) {
            // The connection is gone for good: the command fails instead of
            // waiting for a reply that cannot come.
            if (request->method != "GET_PARAMETER" && request->callback) {
                auto response = std::make_shared<RtspSocketResponse>();
                response->isSuccess = false;
                response->statusCode = kStatusTransportFailure;
                response->errorDetails = "socket closed";
                request->callback(response);
            }
            return;
        }
        self->WriteInternal(request);
    });
}

// Numbers the request, files it in m_pending and sends it. A keep-alive is not worth a new
// connection, so GET_PARAMETER is skipped when the socket is not open, and its callback is not
// called.
void RtspSocket::WriteInternal(const std::shared_ptr<RtspSocketRequest>& request)
{
    if (request->method == "GET_PARAMETER" && !IsOpen()) {
        CLOG_INFO(m_tag, "GET_PARAMETER will be ignored because socket already closed.., url={}", LogUrl());
        return;
    }
    // The number is eight bits wide and wraps: after 255 comes 0.
    const uint8_t cseq = m_cseq++;
    auto text = std::make_shared<const std::string>(MakeRequest(*request, cseq));
    m_requestText = *text;

    auto existing = m_pending.find(cseq);
    if (existing != m_pending.end()) {
        // 256 requests in flight: the oldest holder of this CSeq cannot be
        // told apart from the new one any more.
        auto old = existing->second;
        m_pending.erase(existing);
        old.timer->cancel();
        auto response = std::make_shared<RtspSocketResponse>();
        response->isSuccess = false;
        response->statusCode = kStatusTransportFailure;
        response->errorDetails = "CSeq reused before a reply came";
        if (old.request->callback)
            old.request->callback(response);
    }
    Pending pending;
    // Unlike the CSeq, this id does not repeat after 256 requests, and it survives the resend
    // after a 401. Timers and ordering rely on it.
    pending.id = m_nextPendingId++;
    pending.request = request;
    pending.timer = std::make_shared<asio::steady_timer>(m_ioContext);
    pending.timeout = request->method == "TEARDOWN" ? m_teardownTimeout : m_requestTimeout;
    pending.sentAt = m_clock();
    // The time runs from queuing, so connecting counts against the request's time-out.
    ArmRequestTimer(pending, pending.timeout);
    // The entry must be in the map before SendText, which can fail everything pending at once, for
    // example on a bad URL; a request filed later would miss that failure.
    m_pending.emplace(cseq, std::move(pending));
    SendText(std::move(text));
}

// Builds the request text. The Authorization value is computed anew for each request because a
// Digest covers the method, so one made for DESCRIBE does not fit SETUP.
std::string RtspSocket::PlainRequestText(const RtspSocketRequest& request, uint8_t cseq)
{
    std::optional<std::string> authorization;
    if (m_digest.isReady) {
        // The Digest uri is always the session URL, also for track URLs.
        m_digest.makeAuthorization(request.method, m_url);
        authorization = m_digest.authorization;
    }
    std::string text = FormatRtspRequest(request.method, request.url, cseq, authorization, m_userAgent,
                                         request.extraHeaders);
    auto* logger = spdlog::default_logger_raw();
    // The second text is formatted only when debug logging is on, which spares that work on normal
    // runs.
    if (logger && logger->should_log(spdlog::level::debug)) {
        // The logged copy never carries the Authorization value.
        std::string shown = FormatRtspRequest(request.method, RedactUrl(request.url), cseq,
                                              authorization ? std::optional<std::string>("<hidden>") : std::nullopt,
                                              m_userAgent, request.extraHeaders);
        CLOG_DEBUG(m_tag, "[RTSP REQUEST]::{}\n{}\n", LogUrl(), shown);
    }
    return text;
}

std::string RtspSocket::MakeRequest(const RtspSocketRequest& request, uint8_t cseq)
{
    return PlainRequestText(request, cseq);
}

// Sends now, fails, or waits. While a connect is running, texts collect in m_outbox and
// OnConnected writes them in order; the first of them starts the connect and the rest join it.
void RtspSocket::SendText(std::shared_ptr<const std::string> text)
{
    if (m_connected) {
        EnqueueWrite(std::move(text));
        return;
    }
    if (!m_urlError.empty()) {
        CLOG_ERROR(m_tag, "Request not sent: {}", m_urlError);
        m_outbox.clear();
        FailAllPending(kStatusTransportFailure, m_urlError);
        return;
    }
    m_outbox.push_back(std::move(text));
    if (!m_connecting) {
        ArmConnectTimer();
        Connect();
    }
}

void RtspSocket::ArmConnectTimer()
{
    // A connect (with a tunnel's set-up) that the network never answers
    // would otherwise hold every later request until the system gives up
    // on it, minutes later.
    const uint64_t attempt = ++m_connectAttempt;
    m_connectTimer.expires_after(m_requestTimeout);
    m_connectTimer.async_wait(OnStrand([this, attempt](const boost::system::error_code& ec) {
        // Cancelling cannot recall a handler that is already queued. If the expiry of attempt 3
        // runs while attempt 4 is connecting, the numbers differ and attempt 4 is left alone.
        if (ec || attempt != m_connectAttempt || !m_connecting)
            return;
        CLOG_INFO(m_tag, "Connect did not complete within {} ms, url={}", m_requestTimeout.count(), LogUrl());
        // No connection was lost, so no event: what waits fails, and the
        // next request connects afresh.
        CloseStreams();
        // CloseStreams has emptied the outbox but left m_pending alone, so the waiting requests
        // are still there to be answered.
        FailAllPending(kStatusTimeout, "connect timed out");
    }));
}

// Throws when the host is not an address literal; Connect catches that and fails the waiting
// requests.
RtspSocket::Tcp::endpoint RtspSocket::MakeEndpoint()
{
    std::string host = m_ip;
    if (host.find('[') != std::string::npos && host.size() >= 2)
        host = host.substr(1, host.size() - 2);
    // Only address literals: names are not looked up here.
    return Tcp::endpoint(asio::ip::make_address(host), m_port);
}

// Fixes the local address before connecting. The socket is opened first, in the remote's address
// family, because bind needs an open socket, and port 0 lets the system pick a free port. A text
// that is not an address is ignored and the system chooses the local address.
void RtspSocket::BindIfAsked(Tcp::socket& socket, const Tcp::endpoint& remote)
{
    if (m_bindIp.empty())
        return;
    boost::system::error_code ec;
    auto address = asio::ip::make_address(m_bindIp, ec);
    if (ec)
        return;
    if (!socket.is_open())
        socket.open(remote.protocol(), ec);
    CLOG_DEBUG(m_tag, "Connect(), set bind ip, url={}, bind_ip={}", LogUrl(), m_bindIp);
    socket.bind(Tcp::endpoint(address, 0), ec); // a failed bind is not fatal
}

// Starts a fresh connection with a new generation number. Handlers carry the number they were
// started with, so a late one from an earlier connection is recognised and ignored.
void RtspSocket::Connect()
{
    m_connecting = true;
    try {
        auto endpoint = MakeEndpoint();
        ++m_generation;
        // Bytes left from the previous connection must not be put in front of the new stream.
        m_reader.Reset();
        m_socket = std::make_shared<Tcp::socket>(m_ioContext);
        // On a plain connection reads and writes share this one socket.
        m_readSocket = m_socket;
        BindIfAsked(*m_socket, endpoint);
        CLOG_DEBUG(m_tag, "async_connect() start, url={}, ip={}, port={}", LogUrl(), m_ip, m_port);
        m_socket->async_connect(endpoint,
                                OnStrand([this, gen = m_generation, socket = m_socket](const boost::system::error_code& ec) {
                                    if (gen == m_generation)
                                        HandleAsyncConnect(ec);
                                }));
    } catch (const std::exception& e) {
        CLOG_ERROR(m_tag, "Connect() url={}, exception = {}", LogUrl(), e.what());
        // With the flag cleared the next request tries again. The connect timer may still be
        // running; it finds the flag down or a newer attempt number and does nothing.
        m_connecting = false;
        m_outbox.clear();
        FailAllPending(kStatusTransportFailure, "connect exception!!");
    }
}

void RtspSocket::HandleAsyncConnect(const boost::system::error_code& ec)
{
    if (ec) {
        CLOG_DEBUG(m_tag, "HandleAsyncConnect() : Connect error! error={} message={} url={}", ec.value(), ec.message(),
                   LogUrl());
        HandleSocketError(ec, "HandleAsyncConnect");
        return;
    }
    // The options are tuning, so a failure does not end the connection: a large receive buffer for
    // media bursts, and no delay so that short requests leave at once.
    boost::system::error_code optionError;
    m_socket->set_option(asio::socket_base::receive_buffer_size(1024000), optionError);
    if (optionError)
        CLOG_DEBUG(m_tag, "HandleAsyncConnect() : socket set_option(receive_buffer_size) failed() ignore it, url={}",
                   LogUrl());
    m_socket->set_option(Tcp::no_delay(true), optionError);
    auto remote = m_socket->remote_endpoint(optionError);
    // The address actually reached is kept for ServerAddress, which the RTSP session uses as the
    // UDP peer and expected sender.
    if (!optionError)
        m_serverAddress = remote.address().to_string();
    OnConnected();
}

// Switches from connecting to connected and releases the requests that waited. With startReading
// false no read is started here.
void RtspSocket::OnConnected(bool startReading)
{
    m_connecting = false;
    m_connected = true;
    m_connectTimer.cancel();
    while (!m_outbox.empty()) {
        EnqueueWrite(std::move(m_outbox.front()));
        m_outbox.pop_front();
    }
    if (startReading)
        StartRead();
}

// Adds bytes to the write queue and starts the writer if it is idle. There is at most one
// async_write at a time, because overlapping ones on a stream could mix their bytes.
void RtspSocket::EnqueueWrite(std::shared_ptr<const std::string> bytes, bool backChannel)
{
    m_writeQueue.push_back({std::move(bytes), backChannel});
    if (backChannel)
        ++m_queuedBackChannel;
    if (!m_writing)
        WriteNext();
}

void RtspSocket::WriteNext()
{
    if (m_writeQueue.empty()) {
        m_writing = false;
        return;
    }
    m_writing = true;
    // The entry stays at the front until it is written, and the handler shares ownership of the
    // bytes so that they outlive a cleared queue.
    auto bytes = m_writeQueue.front().bytes;
    auto done = OnStrand([this, gen = m_generation, bytes](const boost::system::error_code& ec, std::size_t) {
        // CloseStreams has already emptied the queue in this case, and popping now would remove an
        // entry of the next connection.
        if (gen != m_generation)
            return;
        if (ec) {
            CLOG_INFO(m_tag, "Write() -- async_write() error! error={}, message={}, url={}", ec.value(), ec.message(),
                      LogUrl());
            HandleSocketError(ec, "async_write");
            return;
        }
        if (!m_writeQueue.empty()) {
            if (m_writeQueue.front().backChannel)
                --m_queuedBackChannel;
            m_writeQueue.pop_front();
        }
        WriteNext();
    });
    if (m_useSsl)
        asio::async_write(*m_sslWriteStream, asio::buffer(*bytes), std::move(done));
    else
        asio::async_write(*m_socket, asio::buffer(*bytes), std::move(done));
}

// Starts one read, and OnRead starts the next, so a single read is outstanding. The handler holds
// the buffer, which therefore stays valid until the operation ends.
void RtspSocket::StartRead()
{
    auto buffer = m_readBuffer;
    auto done = OnStrand([this, gen = m_generation, buffer](const boost::system::error_code& ec, std::size_t n) {
        if (gen == m_generation)
            OnRead(ec, n);
    });
    if (m_useSsl)
        m_sslReadStream->async_read_some(asio::buffer(*buffer), std::move(done));
    else
        m_readSocket->async_read_some(asio::buffer(*buffer), std::move(done));
}

void RtspSocket::OnRead(const boost::system::error_code& ec, std::size_t bytes)
{
    if (ec) {
        CLOG_DEBUG(m_tag, "RtspSocket::HandleAsyncReadStart() error! error={} message={}, url={}", ec.value(),
                   ec.message(), LogUrl());
        HandleSocketError(ec, "read");
        return;
    }
    // A read does not follow message borders: it can hold a reply and several frames, or half of
    // one. The loop takes out what is complete, and the rest stays in the reader until more bytes
    // arrive.
    m_reader.Push(m_readBuffer->data(), bytes);
    const uint64_t gen = m_generation;
    for (;;) {
        auto item = m_reader.Next();
        if (item == RtspMessageReader::Item::None)
            break;
        if (item == RtspMessageReader::Item::Error) {
            ProtocolError(m_reader.error());
            return;
        }
        if (item == RtspMessageReader::Item::Reply)
            HandleReply(m_reader.TakeReply());
        else
            HandleFrame(m_reader.frame());
        if (m_isClosed || gen != m_generation)
            return; // a handler closed or restarted the connection
    }
    StartRead();
}

// Routes a frame by its channel. Both channels of a media lead to the same session, so parity
// tells them apart: with the pair 2 and 3, channel 2 goes in as RTP and 3 as RTCP. Frames on
// unregistered channels are dropped.
void RtspSocket::HandleFrame(const InterleavedFrame& frame)
{
    auto it = m_rtpSessions.find(frame.channel);
    if (it == m_rtpSessions.end()) {
        CLOG_DEBUG(m_tag, "RtspSocket::Critical Error!!, check please.. Invalid RTP Channel::{}, url={}", frame.channel,
                   LogUrl());
        return;
    }
    if (frame.channel % 2 == 1)
        it->second->ReadRawRtcpData(frame.data, frame.size);
    else
        it->second->ReadRawRtpData(frame.data, frame.size);
}

// Finds the request a reply belongs to and completes it, or resends it with a login after a 401.
// Only status 200 counts as success; other replies pass on the CSeq and status but neither headers
// nor body.
void RtspSocket::HandleReply(RtspReply reply)
{
    CLOG_DEBUG(m_tag, "[RTSP RESPONSE]::{}\n{}\n", LogUrl(), reply.headerText);
    // Recorded before any matching, so late or unsolicited replies also show HandleTimeOut that
    // the device is alive.
    DeviceActivity::Instance().Answered(DeviceKey(), m_clock());
    // During a tunnel's set-up the reply is an HTTP one and answers no entry in m_pending.
    if (m_awaitingHttpResponse) {
        OnHttpResponse(reply);
        return;
    }
    if (!reply.headerText.empty() && reply.headerText[0] != 'R')
        CLOG_ERROR(m_tag, "RtspSocket::RTSP RESPONSE did not start with 'R', continue anyway..., url={}", LogUrl());

    auto it = reply.hasCseq ? m_pending.find(reply.cseq) : m_pending.end();
    if (!reply.hasCseq && !m_pending.empty()) {
        // No CSeq to match by: the oldest request is the one answered.
        it = std::min_element(m_pending.begin(), m_pending.end(),
                              [](const auto& a, const auto& b) { return a.second.id < b.second.id; });
    }
    if (it == m_pending.end()) {
        CLOG_DEBUG(m_tag, "Reply with CSeq {} matches no waiting request (late or unsolicited), dropped, url={}",
                   reply.cseq, LogUrl());
        return;
    }

    // A request is retried once at most. A second 401 for it falls through and fails the request
    // with that status, which prevents an endless login loop.
    if (reply.status == 401 && m_digest.requestCount == 0 && !it->second.authRetried) {
        const std::string challenge = ChooseChallenge(reply);
        m_digest.isReady = false;
        m_digest.authorization.clear();
        m_digest.parseAuthenticate(challenge, m_user, m_password);
        DigestLogin(it);
        return;
    }

    auto response = std::make_shared<RtspSocketResponse>();
    response->cseq = reply.cseq;
    response->statusCode = static_cast<int16_t>(reply.status);
    if (reply.status == 200) {
        // A success resets the count, so a later 401 can start a new login.
        m_digest.requestCount = 0;
        response->isSuccess = true;
        response->headers = std::move(reply.headers);
        response->content = std::move(reply.body);
        if (!response->content.empty())
            CLOG_DEBUG(m_tag, "RTSP RESPONSE(DESCRIBE) Content\n{}\n", response->content);
    } else {
        response->isSuccess = false;
    }
    Complete(it, response);
}

// Picks the challenge to answer when the server offers several. The first one naming SHA-256 wins;
// otherwise it is the last in the order sent. With an MD5 challenge followed by a SHA-256 one, the
// second is taken. Without such a header the result is empty.
std::string RtspSocket::ChooseChallenge(const RtspReply& reply)
{
    // Header order comes from the text: the table does not keep it.
    std::vector<std::pair<std::size_t, std::string>> ordered;
    auto range = reply.headers.equal_range("www-authenticate");
    for (auto h = range.first; h != range.second; ++h)
        ordered.emplace_back(reply.headerText.find(h->second), h->second);
    std::sort(ordered.begin(), ordered.end());
    for (auto& [pos, value] : ordered)
        if (value.find("SHA-256") != std::string::npos)
            return value;
    return ordered.empty() ? std::string() : ordered.back().second;
}

// Sends the refused request again under a new CSeq: a DESCRIBE sent as 1 goes out again as 2. The
// entry is moved out before erase makes the iterator invalid. Its id and send time stay the same,
// so the login does not extend the time allowed.
void RtspSocket::DigestLogin(std::map<uint8_t, Pending>::iterator it)
{
    Pending pending = std::move(it->second);
    m_pending.erase(it);
    pending.authRetried = true;
    const uint8_t cseq = m_cseq++;
    auto text = std::make_shared<const std::string>(MakeRequest(*pending.request, cseq));
    m_requestText = *text;
    m_pending[cseq] = std::move(pending); // the timer armed for the first attempt keeps running
    SendText(std::move(text));
}

// Finishes one request. The entry leaves the map before the callback runs, so a second reply with
// this CSeq, or a timer handler already queued, no longer finds it.
void RtspSocket::Complete(std::map<uint8_t, Pending>::iterator it, const std::shared_ptr<RtspSocketResponse>& response)
{
    Pending pending = std::move(it->second);
    m_pending.erase(it);
    pending.timer->cancel();
    if (pending.request->callback)
        pending.request->callback(response);
}

// The handler keeps the id, not a reference or a CSeq, because the entry is moved into the map
// afterwards and changes its CSeq on a login.
void RtspSocket::ArmRequestTimer(Pending& pending, std::chrono::milliseconds after)
{
    pending.timer->expires_after(after);
    pending.timer->async_wait(OnStrand([this, id = pending.id](const boost::system::error_code& ec) {
        if (!ec)
            HandleTimeOut(id);
    }));
}

// Handles an expired request timer. An id that is no longer in the map was completed meanwhile,
// and nothing happens. A time-out fails this one request and leaves the connection open; its
// reply, should it still come, is dropped by HandleReply.
void RtspSocket::HandleTimeOut(uint64_t id)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->second.id != id)
            continue;
        // A device that keeps answering our other requests is busy, not
        // gone: the request waits while the device is heard from (a
        // TEARDOWN, at closing, does not).
        if (it->second.request->method != "TEARDOWN") {
            const auto decision = DeviceActivity::Decide(
                it->second.sentAt, DeviceActivity::Instance().LastAnswer(DeviceKey()), m_clock(), it->second.timeout);
            if (!decision.fail) {
                CLOG_DEBUG(m_tag, "{} (CSeq {}) unanswered for {} ms, the device answers other requests: waiting "
                                  "{} ms more, url={}",
                           it->second.request->method, it->first,
                           std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - it->second.sentAt).count(),
                           decision.wait.count(), LogUrl());
                ArmRequestTimer(it->second, decision.wait);
                return;
            }
        }
        CLOG_INFO(m_tag, "Write() HandleTimeOut:: msec={}, url={}", it->second.timeout.count(), LogUrl());
        auto response = std::make_shared<RtspSocketResponse>();
        response->isSuccess = false;
        response->statusCode = kStatusTimeout;
        response->errorDetails = "request timed out";
        Complete(it, response);
        return;
    }
}

// Fails the waiting requests, oldest first. The map is moved aside before the callbacks run, so
// they do not touch the container being walked.
void RtspSocket::FailAllPending(int16_t status, const std::string& details)
{
    auto pending = std::move(m_pending);
    m_pending.clear();
    std::vector<Pending> ordered;
    for (auto& [cseq, p] : pending)
        ordered.push_back(std::move(p));
    // Map order is CSeq order, which is wrong after a wrap: a request with CSeq 255 is older than
    // the next one with 0, yet 0 comes first in the map.
    std::sort(ordered.begin(), ordered.end(), [](const Pending& a, const Pending& b) { return a.id < b.id; });
    for (auto& p : ordered) {
        p.timer->cancel();
        auto response = std::make_shared<RtspSocketResponse>();
        response->isSuccess = false;
        response->statusCode = status;
        response->errorDetails = details;
        if (p.request->callback)
            p.request->callback(response);
    }
}

// Drops the connection and the bytes queued for it. Requests in m_pending, the channel map and the
// login state stay, so the caller has to settle the requests itself, and a later request can
// reconnect.
void RtspSocket::CloseStreams()
{
    // Raised first, so that handlers ended by the closing below already count as stale.
    ++m_generation;
    boost::system::error_code ignored;
    // Both pointers can name the same socket; the second round then finds it closed and skips it.
    for (auto* socket : {m_socket.get(), m_readSocket.get()}) {
        if (socket && socket->is_open()) {
            socket->shutdown(Tcp::socket::shutdown_both, ignored);
            socket->close(ignored);
        }
    }
    for (auto* stream : {m_sslReadStream.get(), m_sslWriteStream.get()}) {
        if (stream && stream->lowest_layer().is_open()) {
            stream->lowest_layer().shutdown(Tcp::socket::shutdown_both, ignored);
            stream->lowest_layer().close(ignored);
        }
    }
    m_connected = false;
    m_connecting = false;
    m_connectTimer.cancel();
    m_awaitingHttpResponse = false;
    m_writing = false;
    m_writeQueue.clear();
    m_queuedBackChannel = 0;
    m_outbox.clear();
    m_reader.Reset();
}

// Central handling of connect, read and write failures. Waiting requests learn of it through their
// failed replies; the event is raised only when nothing was waiting, so one loss is not reported
// both ways.
void RtspSocket::HandleSocketError(const boost::system::error_code& ec, const char* where)
{
    if (m_isClosed)
        return;
    if (ec == asio::error::operation_aborted) {
        CLOG_DEBUG(m_tag, "RtspSocket::operation was aborted..., url={}", LogUrl());
        return;
    }
    const bool byPeer = ec == asio::error::eof || ec == asio::error::connection_reset
                        || ec == asio::error::connection_aborted || ec == asio::error::connection_refused
                        || ec == asio::ssl::error::stream_truncated;
    CLOG_DEBUG(m_tag, "{} failed: error={}, message={}, url={}", where, ec.value(), ec.message(), LogUrl());
    // A broken stream cannot be read in step again: drop it; the next
    // request connects anew unless the peer has gone.
    CloseStreams();
    if (!m_pending.empty()) {
        if (byPeer)
            CLOG_DEBUG(m_tag, "RtspSocket::Socket was closed..., url={}", LogUrl());
        FailAllPending(byPeer ? kStatusPeerClosed : kStatusTransportFailure, ec.message());
    } else if (m_eventCallback) {
        auto event = std::make_shared<RtspEvent>();
        event->eventType = 0;
        m_eventCallback(event);
    }
    // This comes after FailAllPending because CloseInternal clears m_pending without calling back.
    // Later writes then fail with "socket closed", whereas after other errors the next request
    // reconnects.
    if (byPeer)
        CloseInternal();
}

// Handles bytes the reader cannot interpret. It reports like HandleSocketError but leaves the
// socket usable, so the next request opens a new connection.
void RtspSocket::ProtocolError(const std::string& details)
{
    CLOG_INFO(m_tag, "Unusable data from the server ({}), connection dropped, url={}", details, LogUrl());
    CloseStreams();
    if (!m_pending.empty()) {
        FailAllPending(kStatusTransportFailure, details);
    } else if (m_eventCallback) {
        auto event = std::make_shared<RtspEvent>();
        m_eventCallback(event);
    }
}

// Wraps a packet as an interleaved frame: a '$', the channel, and the length in two bytes, high
// byte first. For channel 2 and 500 bytes the header is 24 02 01 F4 in hex. The length field ends
// at 65535, hence the check. The data is copied before the post, so the caller may reuse its
// buffer on return.
void RtspSocket::WriteBackChannelData(int channel, const uint8_t* data, std::size_t length)
{
    if (length > 0xFFFF) {
        CLOG_INFO(m_tag, "Back-channel packet of {} bytes does not fit an interleaved frame, dropped, url={}", length,
                  LogUrl());
        return;
    }
    std::string frame;
    frame.reserve(4 + length);
    frame += '$';
    frame += static_cast<char>(channel & 0xFF);
    frame += static_cast<char>((length >> 8) & 0xFF);
    frame += static_cast<char>(length & 0xFF);
    frame.append(reinterpret_cast<const char*>(data), length);
    // In the HTTP and HTTPS tunnels the whole frame, header included, is sent as Base64.
    if (m_transportMethod == TransportHttp || m_transportMethod == TransportHttps)
        frame = Base64Encode(frame);
    auto bytes = std::make_shared<const std::string>(std::move(frame));
    asio::post(OnStrand([this, bytes] {
        // Audio is dropped while there is no connection; it neither waits in the outbox nor starts
        // a connect.
        if (!m_connected)
            return;
        // The limit counts back-channel frames alone, including the one being written, so a slow
        // link loses audio while requests still get into the queue.
        if (m_queuedBackChannel >= kMaxQueuedBackChannelFrames) {
            CLOG_DEBUG(m_tag, "HandleAsyncWriteBackChannelData: send queue full, packet dropped, url={}", LogUrl());
            return;
        }
        EnqueueWrite(bytes, true);
    }));
}

// Posts the close and returns, so the socket may still be open for a moment afterwards.
void RtspSocket::Close()
{
    CLOG_DEBUG(m_tag, "RtspSocket::Close(), url={}", LogUrl());
    asio::post(OnStrand([this] { CloseInternal(); }));
}

// Closes for good; m_isClosed makes later writes fail and further closes do nothing. Requests
// still waiting are discarded without a callback, so a caller that wants them answered runs
// FailAllPending first. Clearing the channel map releases the registered sessions.
void RtspSocket::CloseInternal()
{
    if (m_isClosed.exchange(true))
        return;
    if (IsOpen())
        CLOG_DEBUG(m_tag, "RtspSocket::CloseInternal(), url={}", LogUrl());
    CloseStreams();
    for (auto& [cseq, pending] : m_pending)
        pending.timer->cancel();
    m_pending.clear();
    m_rtpSessions.clear();
}

} // namespace Corvane::Rtsp
