/*
 * Runs RTSP commands against one server and turns the replies into running RTP sessions. A command
 * is posted to the strand, sent as one or more requests, and ended by Complete, which hands the
 * caller a response. For a set-up, DESCRIBE yields the media list, one SETUP per kept media
 * follows in turn, and the media start after the last reply; QUICKPLAY gets there with a single
 * reply. Replies come through the socket and are posted to the same strand, so their handlers need
 * no locks. Initialize has to come first, because it creates the socket the commands use.
 */
#include "RtspSession.h"

#include "RtpSession/RtpSession.h"
#include "RtspHttpSocket.h"
#include "RtspHttpSslSocket.h"
#include "RtspRequestText.h"

#include "Http/DeviceCertificateCheck.h"
#include "Log.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/verify_context.hpp>

#include <openssl/x509.h>

namespace Corvane::Rtsp {

namespace asio = boost::asio;

namespace {
constexpr const char* kRtspSessionTag = "[RTSP-SESS] ";
}

RtspSession::RtspSession(asio::io_context& ioContext)
    : m_ioContext(ioContext)
    , m_strand(asio::make_strand(ioContext))
    , m_keepAliveTimer(ioContext)
    , m_startTime(std::chrono::steady_clock::now())
{
    CLOG_DEBUG(kRtspSessionTag, "RtspSession()");
}

RtspSession::~RtspSession()
{
    CLOG_DEBUG(kRtspSessionTag, "~RtspSession()");
    // A wait can still be pending here, because its handler holds a weak reference and does not
    // keep the session alive. Once cancelled, the handler finds nothing to lock and returns.
    m_keepAliveTimer.cancel();
}

std::string RtspSession::LogUrl() const
{
    return RedactUrl(m_url);
}

// Picks the socket class for the transport and prepares it. RtspSocket::Open parses the URL and
// does not connect; the first request does that. Open's verdict is not passed on, so an unusable
// URL still gives true here and shows up later as a failed command.
bool RtspSession::Initialize(int streamMode, const std::string& url, int transportMethod, const std::string& user,
                             const std::string& password, int timeoutSec, const std::string& bindIp)
{
    m_streamMode = streamMode;
    m_url = url;
    m_transportMethod = transportMethod;
    // Requests and track URLs are built from m_baseUrl, while m_url keeps the text as the caller
    // gave it.
    m_baseUrl = NormaliseBaseUrl(url);
    const uint16_t defaultPort = DefaultPortFor(transportMethod);
    if (transportMethod == TransportHttp)
        m_socket = std::make_shared<RtspHttpSocket>(m_ioContext, m_baseUrl, user, password);
    else if (transportMethod == TransportHttps) {
        auto socket = std::make_shared<RtspHttpSslSocket>(m_ioContext, m_baseUrl, user, password);
        // The device's own certificate (chain depth 0) is judged by the
        // maker-CA check; its verdict is only logged by the socket.
        socket->SetCertificateCheck([url = RedactUrl(url)](bool, asio::ssl::verify_context& context) {
            X509_STORE_CTX* store = context.native_handle();
            if (X509_STORE_CTX_get_error_depth(store) != 0)
                return true;
            std::string mac;
            const std::string verdict =
                DeviceCertificate::Instance().CheckDeviceCertificate(X509_STORE_CTX_get_current_cert(store), mac);
            CLOG_INFO(kRtspSessionTag, "Device certificate: {}, url={}", verdict, url);
            return verdict == DeviceCertificate::Certified;
        });
        // The certificate check is set while the pointer still has the SSL type; m_socket holds it
        // as the base class from here on.
        m_socket = std::move(socket);
    }
    else
        m_socket = std::make_shared<RtspSocket>(m_ioContext, m_baseUrl, user, password);
    m_socket->Open(timeoutSec, defaultPort, transportMethod);
    // This has to follow Open, which clears the bind address; set earlier, it would be lost.
    m_socket->SetBindIp(bindIp);
    CLOG_DEBUG(kRtspSessionTag, "RtspSession initialized :: url={}, baseUrl={}", LogUrl(), RedactUrl(m_baseUrl));
    return true;
}

// Call this after Initialize, or the socket never gets the event callback, and before a set-up
// command, because ParseDescribeResponse gives m_frameCallback to each RtpSession as it creates
// it. The event callback is kept twice: the socket reports lost connections with it, this class
// fatal RTP transport problems.
void RtspSession::SetCallbacks(RtspEventCallback eventCallback, FrameCallback frameCallback)
{
    m_frameCallback = std::move(frameCallback);
    m_eventCallback = eventCallback;
    if (m_socket)
        m_socket->SetEventCallback(std::move(eventCallback));
}

// Moves the command onto the strand and starts it there. There is one slot for the item and one
// for its completion, so the next command has to wait until the previous completion has run. On a
// session that is closed or gone the command is dropped and its completion is not called.
void RtspSession::ExecuteCommand(const std::shared_ptr<RtspCommandItem>& item, Completion completion)
{
    asio::post(m_strand, [weak = weak_from_this(), item, completion = std::move(completion)]() mutable {
        auto self = weak.lock();
        if (!self || self->m_closed)
            return;
        self->m_item = item;
        self->m_completion = std::move(completion);
        self->Dispatch(item);
    });
}

// Writes a request and brings its reply back to this session's strand, since the socket calls back
// on its own. The handlers passed in capture a plain this; that works because the posted step
// locks the weak pointer first and holds the session until the handler returns.
void RtspSession::Send(const std::string& method, const std::string& url, const std::string& headers,
                       std::function<void(const Reply&)> handler)
{
    m_socket->Write(method, url, headers,
                    [weak = weak_from_this(), strand = m_strand, handler = std::move(handler)](const Reply& reply) {
                        // The reply is captured by value as a shared pointer, so it outlives the
                        // socket's callback.
                        asio::post(strand, [weak, handler, reply] {
                            auto self = weak.lock();
                            if (!self || self->m_closed)
                                return; // a reply after the close is dropped
                            handler(reply);
                        });
                    });
}

// The URL for requests on the whole presentation. It is computed on each call because
// m_contentBase can change with a DESCRIBE or QUICKPLAY reply.
std::string RtspSession::AggregateUrlNow() const
{
    return AggregateUrl(m_contentBase, m_baseUrl, m_streamMode);
}

// In camera playback mode this is the URL stored by the Setup command, so that command has to come
// before a PLAY, QUICKPLAY or TEARDOWN in this mode.
std::string RtspSession::PlayUrl() const
{
    return m_streamMode == StreamCameraPlayback ? m_playbackUrl : AggregateUrlNow();
}

// Sends the first request of a command. Every path ends in Complete, either from a reply handler
// or at once through CompleteFailure; a new case has to keep to that, or the caller waits for a
// completion that does not come.
void RtspSession::Dispatch(const std::shared_ptr<RtspCommandItem>& item)
{
    switch (item->type) {
    case CommandSetup:
    case CommandSetupBackChannel:
        if (item->type == CommandSetup) {
            CLOG_DEBUG(kRtspSessionTag, "Setup command, url={}", LogUrl());
        } else {
            CLOG_DEBUG(kRtspSessionTag, "Setup backchannel command, url={}", LogUrl());
            // The flag is set before DESCRIBE is written, so the socket knows the mode before the
            // first request of this set-up.
            m_socket->SetBackChannel(true);
        }
        if (m_streamMode == StreamCameraPlayback) {
            // The playback URL is checked before anything is sent. A failure here uses status 0,
            // because no server reply exists to take one from.
            if (!IsCameraPlaybackUrl(m_baseUrl)) {
                CLOG_ERROR(kRtspSessionTag, "Failed to tokenize morvax camera url for playback, url={}", LogUrl());
                CompleteFailure(0, "Invalid Morvax Camera RTSP URL:" + m_url);
                return;
            }
            m_playbackUrl = m_baseUrl;
        }
        // Both set-up commands send the same DESCRIBE; which media are kept is decided from m_item
        // when the reply is parsed.
        Send("DESCRIBE", m_baseUrl, DescribeHeaders(m_streamMode), [this](const Reply& r) { OnDescribe(r); });
        return;
    case CommandPlay:
        CLOG_DEBUG(kRtspSessionTag, "Play command, url={}", LogUrl());
        Send("PLAY", PlayUrl(), PlayHeaders(m_streamMode, m_sessionId, item->playParam),
             [this](const Reply& r) { OnPlay(r); });
        return;
    case CommandPause:
        CLOG_DEBUG(kRtspSessionTag, "Pause command, url={}", LogUrl());
        Send("PAUSE", AggregateUrlNow(), PauseTeardownHeaders(m_streamMode, m_sessionId), [this](const Reply& r) {
            CLOG_DEBUG(kRtspSessionTag, "RtspSendPauseResponse, url={}", LogUrl());
            Complete(r->isSuccess, r);
        });
        return;
    case CommandTeardown:
        CLOG_DEBUG(kRtspSessionTag, "Teardown command, url={}", LogUrl());
        Send("TEARDOWN", PlayUrl(), PauseTeardownHeaders(m_streamMode, m_sessionId), [this](const Reply& r) {
            CLOG_DEBUG(kRtspSessionTag, "RtspSendTeardownResponse, url={}", LogUrl());
            Complete(r->isSuccess, r);
        });
        return;
    case CommandQuickPlay:
        // QUICKPLAY carries play and set-up parameters together, as no SETUP follows it. Without
        // set-up parameters a default-constructed SetupParam is sent, the same fallback
        // ParseDescribeResponse uses when it filters the media.
        Send("QUICKPLAY", PlayUrl(),
             QuickPlayHeaders(m_streamMode, m_sessionId, item->playParam, item->setupParam.value_or(SetupParam{})),
             [this](const Reply& r) { OnQuickPlay(r); });
        return;
    default:
        CompleteFailure(0, "unknown command");
        return;
    }
}

void RtspSession::OnDescribe(const Reply& reply)
{
    CLOG_DEBUG(kRtspSessionTag, "RtspDescribeResponse(), url={}", LogUrl());
    if (!reply->isSuccess) {
        Complete(false, reply);
        return;
    }
    if (!ParseDescribeResponse(reply)) {
        Complete(false, reply, "Create RTP Source failed");
        return;
    }
    // Index 0 exists here, because ParseDescribeResponse returns true only when m_rtpSessions is
    // not empty.
    SendSetup(0);
}

// Asks for the transport of one media. UDP and multicast offer the local ports opened while the
// SDP was parsed, the other transports a channel pair. SETUPs go out one after another because the
// session id read from the first reply has to be in the headers of the next.
void RtspSession::SendSetup(std::size_t index)
{
    auto& rtp = m_rtpSessions[index];
    std::string transport;
    if (m_transportMethod == TransportUdp || m_transportMethod == TransportMulticast)
        transport = TransportUdpLine(m_transportMethod == TransportMulticast, rtp->RtpLocalPort(), rtp->RtcpLocalPort());
    else
        transport = TransportInterleavedLine(rtp->RtpChannel(), rtp->RtcpChannel());
    Send("SETUP", rtp->Url(), SetupHeaders(m_streamMode, transport, m_sessionId),
         [this, index](const Reply& r) { OnSetup(index, r); });
}

// Advances the SETUP chain. With three media the replies for index 0 and 1 each send the next
// SETUP, and the reply for index 2 finds 2 + 1 equal to the size and finishes the command. One
// failed SETUP fails the whole command, and the remaining media are not asked for.
void RtspSession::OnSetup(std::size_t index, const Reply& reply)
{
    CLOG_DEBUG(kRtspSessionTag, "RtspSetupResponse(), Index={}, url={}", index, LogUrl());
    if (!reply->isSuccess) {
        Complete(false, reply);
        return;
    }
    if (!ParseSetupResponse(index, reply)) {
        Complete(false, reply, reply->errorDetails);
        return;
    }
    if (index + 1 < m_rtpSessions.size()) {
        SendSetup(index + 1);
        return;
    }
    // Starting waits for the last SETUP, so no media runs when a later one is refused.
    for (auto& rtp : m_rtpSessions)
        rtp->Start();
    // A time-out of 0 means no keep-alive. The start is posted, so it runs after the completion
    // below has returned.
    if (m_timeout != 0)
        asio::post(m_strand, [weak = weak_from_this()] {
            if (auto self = weak.lock(); self && !self->m_closed)
                self->StartKeepAliveTimer();
        });
    Complete(true, reply);
}

// Hands the server's Date to the media in live mode; the other modes ignore it. A missing header
// is only logged, and the play still counts as successful.
void RtspSession::ApplyPlayDate(const Reply& reply)
{
    if (m_streamMode != StreamLive)
        return;
    auto date = reply->Header("date");
    if (!date) {
        CLOG_WARN(kRtspSessionTag, "Can not find Date field in PLAY response, url={}", LogUrl());
        return;
    }
    for (auto& rtp : m_rtpSessions)
        rtp->SetPlayDate(*date);
}

void RtspSession::OnPlay(const Reply& reply)
{
    CLOG_DEBUG(kRtspSessionTag, "RtspPlayResponse, url={}", LogUrl());
    if (reply->isSuccess)
        ApplyPlayDate(reply);
    // Play sends a single request, so its reply ends the command whether it succeeded or not.
    Complete(reply->isSuccess, reply);
}

// Does the work of DESCRIBE, SETUP and PLAY from one reply: its body is parsed as SDP and its
// headers give the session id. The order matters: the session header is read first so that the new
// RtpSessions can be given the id, and Complete comes last because it clears m_item, which the
// parser reads.
void RtspSession::OnQuickPlay(const Reply& reply)
{
    CLOG_DEBUG(kRtspSessionTag, "RtspQuickPlayResponse, url={}", LogUrl());
    if (!reply->isSuccess) {
        Complete(false, reply);
        return;
    }
    if (!ReadSessionHeader(reply))
        CLOG_WARN(kRtspSessionTag, "There is no session field in QUICKPLAY response!, continue anyway");
    if (!ParseDescribeResponse(reply)) {
        Complete(false, reply, "Create RTP Source failed");
        return;
    }
    for (auto& rtp : m_rtpSessions) {
        rtp->sessionId = m_sessionId;
        // In the SETUP sequence ParseSetupResponse does this registration. It must come before
        // Start, and after the channels were assigned by the parser, because the socket reads the
        // channel numbers when it is called.
        m_socket->SetRtpSession(rtp);
        rtp->Start();
    }
    ApplyPlayDate(reply);
    if (m_timeout != 0)
        StartKeepAliveTimer();
    Complete(true, reply);
}

// Passes the header value to ReadSessionValue together with the id and time-out members. Without
// the header both keep their values, so the time-out stays at its initial 60 until a server names
// one.
bool RtspSession::ReadSessionHeader(const Reply& reply)
{
    auto value = reply->Header("session");
    if (!value)
        return false;
    ReadSessionValue(*value, m_sessionId, m_timeout);
    return true;
}

// Builds one RtpSession for each SDP media the current command wants and returns whether there is
// at least one. Media that are switched off, get no UDP ports or have no usable source are
// skipped, so one bad track does not fail the set-up. The position in m_rtpSessions is later the
// SETUP index.
bool RtspSession::ParseDescribeResponse(const Reply& reply)
{
    // The base has to be stored before the loop, because the track URLs are resolved against it.
    if (auto base = reply->Header("content-base"))
        m_contentBase = *base;
    m_sdp.Parse(reply->content);
    int nextChannel = 0;
    const SetupParam setup = m_item && m_item->setupParam ? *m_item->setupParam : SetupParam{};
    const bool backChannel = m_item && m_item->type == CommandSetupBackChannel;
    for (const auto& media : m_sdp.MediaList()) {
        // A back-channel set-up keeps just the audio the SDP marks as send-only. In a normal
        // set-up the three flags filter video, audio and application media; a video track flagged
        // metaImage stays even with video off, and other media types pass through.
        if (backChannel) {
            if (media.mediaType != "audio" || !media.sendOnly)
                continue;
        } else if (media.mediaType == "video" && !setup.video && !media.metaImage) {
            CLOG_DEBUG(kRtspSessionTag, "ParseDescribeResponse() Video is off, url={}", LogUrl());
            continue;
        } else if (media.mediaType == "audio" && !setup.audio) {
            CLOG_DEBUG(kRtspSessionTag, "ParseDescribeResponse() Audio is off, url={}", LogUrl());
            continue;
        } else if (media.mediaType == "application" && !setup.metadata) {
            CLOG_DEBUG(kRtspSessionTag, "ParseDescribeResponse() Metadata is off, url={}", LogUrl());
            continue;
        }
        const std::string controlUrl = ControlUrl(media.control, m_contentBase, m_baseUrl);
        auto rtp = std::make_shared<RtpSession>(m_ioContext);
        rtp->SetReorderWindow(m_reorderWindow);
        rtp->Initialize(controlUrl, m_streamMode, media, m_frameCallback);
        // The callback holds a weak pointer, since this session owns the RtpSession and a strong
        // one would form a cycle. It is posted to the strand, where m_closed and the event
        // callback are used. Non-fatal problems end in the log; fatal ones also raise an event.
        rtp->SetErrorCallback([weak = weak_from_this(), strand = m_strand](const std::string& what, bool fatal) {
            asio::post(strand, [weak, what, fatal] {
                auto self = weak.lock();
                if (!self || self->m_closed)
                    return;
                CLOG_INFO(kRtspSessionTag, "RTP transport problem: {}, url={}", what, self->LogUrl());
                if (fatal && self->m_eventCallback)
                    self->m_eventCallback(std::make_shared<RtspEvent>());
            });
        });
        bool transportOk = true;
        if (m_transportMethod == TransportUdp) {
            transportOk = rtp->CreateUDPSocket(media.rtcpMux, 0);
        } else if (m_transportMethod == TransportMulticast) {
            // For multicast the SDP's port is passed as the local port; unicast above passes 0.
            transportOk = rtp->CreateUDPSocket(media.rtcpMux, static_cast<uint16_t>(media.port));
        } else if (media.hasInterleaved) {
            CLOG_DEBUG(kRtspSessionTag, "QUICKPLAY set tcp interrleaved channel, rtp={}, rtcp={}", media.interleavedRtp,
                       media.interleavedRtcp);
            // Channels named in the media description win over the counter below and do not
            // advance it.
            rtp->SetupTcpInterleaved(media.interleavedRtp, media.interleavedRtcp);
        } else {
            // Channels are handed out in pairs: the first media gets 0 and 1, the next 2 and 3. A
            // media filtered out above takes no pair, but one whose source cannot be created
            // afterwards has used its pair, so the numbers can have a gap.
            rtp->SetupTcpInterleaved(nextChannel, nextChannel + 1);
            nextChannel += 2;
        }
        if (!transportOk) {
            CLOG_ERROR(kRtspSessionTag, "No UDP ports for media {}, skipped, url={}", media.mediaType, LogUrl());
            continue;
        }
        // A send-only media gets a sink instead of a source. It is also added to m_rtpSessions
        // below, so it goes through SETUP, Start and Close like the others.
        if (media.sendOnly) {
            m_backChannelSession = rtp;
            rtp->CreateRtpSink();
        } else if (!rtp->CreateRtpSource(m_startTime)) {
            CLOG_INFO(kRtspSessionTag, "Create RTP Source failed, Skip this rtsp source... codec={}, url={}", media.codecName,
                      LogUrl());
            rtp->Close();
            continue;
        }
        m_rtpSessions.push_back(rtp);
    }
    return !m_rtpSessions.empty();
}

// Applies the server's transport answer to one RtpSession. There are three outcomes: interleaved
// channels named in the reply, TCP confirmed without channels, or UDP with addresses and ports. On
// false, errorDetails in the reply says why, and OnSetup passes that text to the caller.
bool RtspSession::ParseSetupResponse(std::size_t index, const Reply& reply)
{
    auto& rtp = m_rtpSessions[index];
    if (ReadSessionHeader(reply))
        rtp->sessionId = m_sessionId;
    auto transportHeader = reply->Header("transport");
    if (!transportHeader) {
        CLOG_WARN(kRtspSessionTag, "Can not find Transport field in setup response, url={}", LogUrl());
        reply->errorDetails = "Can not find Transport field";
        return false;
    }
    const TransportValue t = ParseTransportValue(*transportHeader);
    CLOG_DEBUG(kRtspSessionTag, "ParseSetupResponse isMulticast={} clientPort={} interleaved={} destination={}", t.multicast,
               t.clientPort.value_or(""), t.interleaved.value_or(""), t.destination.value_or(""));
    if (t.interleaved) {
        int a = 0, b = 0;
        if (ParseChannelPair(*t.interleaved, a, b)) {
            // The server may choose other channels than those asked for. If 0-1 was requested and
            // the reply says 4-5, the session moves to 4 and 5 first, and the socket then
            // registers it under these numbers.
            rtp->SetupTcpInterleaved(a, b);
            m_socket->SetRtpSession(rtp);
        }
        return true;
    }
    if (rtp->IsInterleaved()) {
        // Tolerated: a server that confirms TCP without naming the channels
        // uses the ones we asked for.
        m_socket->SetRtpSession(rtp);
        return true;
    }
    UdpTransport udp;
    udp.multicast = t.multicast;
    // The sender is the connected server for multicast too, where the address below is the group
    // and not the source.
    udp.expectedSender = m_socket->ServerAddress();
    if (t.multicast) {
        // The group and its ports come from the reply: a server may announce
        // port 0 in the SDP and name the pair only here.
        auto target = ResolveMulticastTarget(t, rtp->Media(), rtp->RtpLocalPort(), rtp->RtcpLocalPort());
        if (!target) {
            CLOG_WARN(kRtspSessionTag, "Can not find multicast destination in setup response, url={}", LogUrl());
            reply->errorDetails = "Can not find multicast destination";
            return false;
        }
        CLOG_DEBUG(kRtspSessionTag, "Multicast group={} port={}-{} ttl={}, url={}", target->group, target->rtpPort,
                   target->rtcpPort, target->ttl, LogUrl());
        udp.address = target->group;
        // Both ends use the group's ports, so client and server values are the same.
        udp.clientRtpPort = udp.serverRtpPort = target->rtpPort;
        udp.clientRtcpPort = udp.serverRtcpPort = target->rtcpPort;
        udp.multicastTtl = target->ttl;
    } else {
        // The local ports are the starting values, and the reply's client ports are applied over
        // them when present.
        udp.clientRtpPort = rtp->RtpLocalPort();
        udp.clientRtcpPort = rtp->RtcpLocalPort();
        if (t.clientPort)
            ParsePortPair(*t.clientPort, udp.clientRtpPort, udp.clientRtcpPort);
        udp.address = m_socket->ServerAddress();
        if (!t.serverPort || !ParsePortPair(*t.serverPort, udp.serverRtpPort, udp.serverRtcpPort)) {
            // Without a readable server port pair the server is assumed to use our numbers: with
            // client ports 5000-5001, RTP goes to 5000 and RTCP to 5001.
            udp.serverRtpPort = udp.clientRtpPort;
            udp.serverRtcpPort = udp.clientRtcpPort;
        }
    }
    // Equal ports mean RTP and RTCP share one: 5000-5000 is multiplexed, 5000-5001 is not.
    udp.rtcpMux = udp.clientRtpPort == udp.clientRtcpPort;
    std::string error;
    if (!rtp->SetupUdpTransport(udp, error)) {
        reply->errorDetails = error;
        return false;
    }
    return true;
}

// Ends the current command. The response takes the CSeq and status from the reply, and its error
// text too unless details is given.
void RtspSession::Complete(bool success, const Reply& reply, const std::string& details)
{
    auto response = std::make_shared<RtspResponse>();
    response->isSuccess = success;
    response->cseq = reply->cseq;
    response->statusCode = reply->statusCode;
    response->errorDetails = details.empty() ? reply->errorDetails : details;
    if (!success)
        CLOG_INFO(kRtspSessionTag, "Complete(), rtsp responose is failed, statusCode={}, details={}", response->statusCode,
                  response->errorDetails);
    // The slots are emptied before the call, so a completion that starts the next command does not
    // have it overwritten. The explicit nullptr is needed because a moved-from std::function has
    // no specified state.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    m_item.reset();
    if (completion)
        completion(response);
}

// Fails a command that got no server reply. It makes up a reply, so that Complete stays the one
// place that reports results.
void RtspSession::CompleteFailure(int16_t status, const std::string& details)
{
    auto reply = std::make_shared<RtspSocketResponse>();
    reply->isSuccess = false;
    reply->cseq = 1;
    reply->statusCode = status;
    reply->errorDetails = details;
    Complete(false, reply);
}

// Arms one keep-alive wait, and the handler arms the next after each request. Calling it again
// does not double the loop while a wait is pending, because expires_after cancels that wait.
void RtspSession::StartKeepAliveTimer()
{
    if (m_timeout == 0 || m_closed)
        return;
    // An interval set through SetKeepAliveInterval wins over the one derived from the server's
    // time-out. Whole seconds convert to the override's milliseconds, so 30 s becomes 30000 ms.
    const auto interval = m_keepAliveOverride.value_or(std::chrono::seconds(KeepAliveIntervalSec(m_timeout)));
    m_keepAliveTimer.expires_after(interval);
    m_keepAliveTimer.async_wait(asio::bind_executor(m_strand, [weak = weak_from_this()](const boost::system::error_code& ec) {
        auto self = weak.lock();
        if (!self)
            return;
        if (ec == asio::error::operation_aborted) {
            CLOG_DEBUG(kRtspSessionTag, "KeepAlive timer aborted, url={}", self->LogUrl());
            return;
        }
        // A wait that had already expired when Close cancelled the timer arrives without an error,
        // so m_closed is checked as well.
        if (ec || self->m_closed)
            return;
        self->SendGetParameter();
        self->StartKeepAliveTimer();
    }));
}

// Goes to the socket directly rather than through Send, because the reply changes no session
// state. The callback captures the URL text and not this, so it can run after the session is gone.
void RtspSession::SendGetParameter()
{
    CLOG_DEBUG(kRtspSessionTag, "RtspSession::RtspSendGetParameter(), url={}", LogUrl());
    m_socket->Write("GET_PARAMETER", AggregateUrlNow(), GetParameterHeaders(m_sessionId),
                    [url = LogUrl()](const Reply&) {
                        CLOG_DEBUG(kRtspSessionTag, "RtspSendGetParameter() response, url={}", url);
                    });
}

// Can be called from another thread. The posted step shares ownership of the data, so the bytes
// stay valid until they are sent. Before a send-only media has been set up, and after the close,
// the data is dropped.
void RtspSession::SendBackChannelData(const std::shared_ptr<BackChannelData>& data)
{
    asio::post(m_strand, [weak = weak_from_this(), data] {
        auto self = weak.lock();
        if (!self || self->m_closed || !self->m_backChannelSession)
            return;
        self->m_backChannelSession->SendBackChannel(data->data.data(), data->data.size(), self->m_socket.get());
    });
}

// Returns at once; the closing runs on the strand after work already queued there. The caller has
// to keep a reference until then, because the posted step does nothing when the session is gone.
void RtspSession::Close()
{
    asio::post(m_strand, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_keepAliveTimer.cancel();
        self->CloseInternal1();
    });
}

void RtspSession::CloseInternal1()
{
    CLOG_DEBUG(kRtspSessionTag, "RtspSession::CloseInternal1() START url={}----", LogUrl());
    // The flag is raised before anything is torn down, so replies and errors still queued on the
    // strand are dropped. The exchange also turns a second close into a no-op.
    if (m_closed.exchange(true))
        return;
    if (m_socket)
        m_socket->Close();
    for (auto& rtp : m_rtpSessions)
        rtp->Close();
    m_rtpSessions.clear();
    if (m_backChannelSession) {
        // This session was also in m_rtpSessions, so its Close runs a second time here, and
        // RtpSession::Close has to accept that.
        m_backChannelSession->Close();
        m_backChannelSession.reset();
    }
    m_frameCallback = nullptr;
    // The completion of a command still in flight is discarded without being called.
    m_completion = nullptr;
    m_item.reset();
    CLOG_DEBUG(kRtspSessionTag, "CloseInternal1() END url={}----", LogUrl());
}

} // namespace Corvane::Rtsp
