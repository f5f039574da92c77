/*
 * Connects one media's transport to its depacketiser or talk packer. Initialize stores the media
 * and callback that the later steps read; CreateUDPSocket or SetupTcpInterleaved picks the
 * transport, and CreateRtpSource or CreateRtpSink makes the end that uses it. SetupUdpTransport
 * then fits the sockets to the SETUP reply, and Start begins receiving. Received RTP passes
 * through ReadRawRtpData into m_source, while sender reports set that source's time base. Talk
 * data runs the other way, from SendBackChannel through the sink's packets to the socket or
 * channel.
 */
#include "RtpSession.h"

#include "RtcpReader.h"
#include "RtpSource/RtpSource.h"
#include "RtpSource/RtpSourceFactory.h"
#include "RtspSession/RtspRequestText.h"

#include "Log.h"

#include <boost/asio/ip/address.hpp>

namespace Corvane::Rtsp {

namespace {
constexpr const char* kRtpSessionTag = "[RTP-SESS] ";
}

RtpSession::RtpSession(boost::asio::io_context& ioContext)
    : m_ioContext(ioContext)
{
    CLOG_DEBUG(kRtpSessionTag, "RtpSession()");
}

RtpSession::~RtpSession()
{
    CLOG_DEBUG(kRtpSessionTag, "~RtpSession(), URL={}", RedactUrl(m_url));
}

void RtpSession::Initialize(const std::string& url, int streamMode, const SdpMedia& media, FrameCallback frameCallback)
{
    m_url = url;
    m_streamMode = streamMode;
    m_media = media;
    m_frameCallback = std::move(frameCallback);
}

// The socket gets only a weak reference back, because the session owns its sockets and a strong
// one would keep both alive for good. shared_from_this() needs the session to be held by a
// shared_ptr already. The bound port can differ from the one asked for, so callers compare
// GetLocalPort().
std::shared_ptr<RtpUdpSocket> RtpSession::MakeSocket(uint16_t port, bool ipv6)
{
    auto socket = std::make_shared<RtpUdpSocket>(std::weak_ptr<IRtpPacketReceiver>(shared_from_this()), m_ioContext,
                                                 port, ipv6);
    // The window is handed over here only: a later SetReorderWindow() on the session reaches just
    // the sockets made after it.
    socket->SetReorderWindow(m_reorderWindow);
    return socket;
}

bool RtpSession::CreateUDPSocket(bool rtcpMux, uint16_t port)
{
    CLOG_DEBUG(kRtpSessionTag, "CreateUDPSocket(), url={}", RedactUrl(m_url));
    m_rtcpMux = rtcpMux;
    if (port != 0) {
        // RTP takes the even port and RTCP the next one: 5001 is rounded down to 5000, and RTCP
        // gets 5001.
        const uint16_t even = static_cast<uint16_t>(port & ~1u);
        m_rtpSocket = MakeSocket(even, false);
        m_rtcpSocket = rtcpMux ? m_rtpSocket : MakeSocket(static_cast<uint16_t>(even + 1), false);
        return true;
    }
    // Sockets that did not make a pair are kept until one is found, so the
    // system does not hand out the same port again.
    std::vector<std::shared_ptr<RtpUdpSocket>> asides;
    for (int attempt = 0; attempt < kMaxPortPairTries; ++attempt) {
        auto rtp = MakeSocket(0, false);
        const uint16_t p = rtp->GetLocalPort();
        // 0 means the bind failed. An odd port such as 40001 cannot start an even/odd pair, so it
        // is set aside and the search goes on.
        if (p == 0 || p % 2 != 0 || p == 65535) {
            asides.push_back(rtp);
            continue;
        }
        if (rtcpMux) {
            // With one port for both, the two pointers share one object. Start() and Close()
            // compare them so that it is not started or closed twice.
            m_rtpSocket = m_rtcpSocket = rtp;
            return true;
        }
        auto rtcp = MakeSocket(static_cast<uint16_t>(p + 1), false);
        // A busy port makes the socket fall back to another one, so success shows only in the
        // number: after RTP on 40000, anything but 40001 puts both sockets aside.
        if (rtcp->GetLocalPort() != p + 1) {
            asides.push_back(rtp);
            asides.push_back(rtcp);
            continue;
        }
        m_rtpSocket = rtp;
        m_rtcpSocket = rtcp;
        return true;
    }
    CLOG_ERROR(kRtpSessionTag, "CreateUDPSocket(): no free even/odd port pair after {} tries, url={}", kMaxPortPairTries,
               RedactUrl(m_url));
    return false;
}

void RtpSession::SetupTcpInterleaved(int rtpChannel, int rtcpChannel)
{
    CLOG_DEBUG(kRtpSessionTag, "SetupTcpInterleaved(), url={}", RedactUrl(m_url));
    m_rtpChannel = rtpChannel;
    m_rtcpChannel = rtcpChannel;
    // From here on Start() and Close() leave the UDP sockets alone, and SendBackChannel() writes
    // to the RTSP connection.
    m_interleaved = true;
}

bool RtpSession::CreateRtpSource(std::chrono::steady_clock::time_point startTime)
{
    CLOG_DEBUG(kRtpSessionTag, "RtpSession::CreateRtpSource(), url={} codec={}", RedactUrl(m_url), m_media.codecName);
    // The full qualification picks the free factory function; the bare name would find this member
    // instead.
    auto source = ::Corvane::Rtsp::CreateRtpSource(m_media, m_url, m_streamMode, m_frameCallback);
    if (!source) {
        CLOG_DEBUG(kRtpSessionTag, "RtpSession::CreateRtpSource() Not supported CODEC, url={}", RedactUrl(m_url));
        return false;
    }
    source->SetSteadyStartTime(startTime);
    m_source = std::move(source);
    return true;
}

bool RtpSession::CreateRtpSink()
{
    CLOG_DEBUG(kRtpSessionTag, "RtpSession::CreateRtpSink(), codec={}, url={}", m_media.codecName, RedactUrl(m_url));
    m_backChannelSink = std::make_shared<BackChannelRtpSink>(static_cast<uint8_t>(m_media.payloadType),
                                                             static_cast<uint32_t>(m_media.clockRate));
    return true;
}

bool RtpSession::SetupUdpTransport(const UdpTransport& t, std::string& error)
{
    std::string host = t.address;
    // make_address() does not take the brackets of an IPv6 literal, so they are cut off first.
    if (host.size() >= 2 && host.front() == '[')
        host = host.substr(1, host.size() - 2);
    boost::system::error_code ec;
    auto parsed = boost::asio::ip::make_address(host, ec);
    bool ipv6 = false;
    if (ec)
        CLOG_ERROR(kRtpSessionTag, "Failed to identify the IP address type {}", ec.message());
    else
        ipv6 = parsed.is_v6();

    // CreateUDPSocket() binds IPv4 only, so an IPv6 server forces new sockets even when ports and
    // multiplexing agree.
    if (!m_rtpSocket || t.rtcpMux != m_rtcpMux || t.clientRtpPort != m_rtpSocket->GetLocalPort() || ipv6) {
        CLOG_INFO(kRtpSessionTag, "SDP information and SETUP response have different information, remake udp socket.., url={}",
                  RedactUrl(m_url));
        m_rtcpMux = t.rtcpMux;
        // Close() only posts its work, so the old socket may still hold its port when the new one
        // binds; both set reuse_address.
        if (m_rtpSocket)
            m_rtpSocket->Close();
        if (m_rtcpSocket && m_rtcpSocket != m_rtpSocket)
            m_rtcpSocket->Close();
        m_rtpSocket = MakeSocket(t.clientRtpPort, ipv6);
        // Setting the lowest bit keeps RTCP on an odd port: 5000 becomes 5001, and 5001 stays.
        m_rtcpSocket = t.rtcpMux ? m_rtpSocket : MakeSocket(static_cast<uint16_t>(t.clientRtcpPort | 1u), ipv6);
    }
    m_multicast = t.multicast;
    // A group is only heard on its own port: a socket that fell back to a
    // port of the system's choice would wait for nothing.
    if (t.multicast && m_rtpSocket->GetLocalPort() != t.clientRtpPort) {
        error = "multicast port " + std::to_string(t.clientRtpPort) + " of " + host + " cannot be bound";
        CLOG_ERROR(kRtpSessionTag, "{}, url={}", error, RedactUrl(m_url));
        return false;
    }
    for (auto& socket : {m_rtpSocket, m_rtcpSocket})
        socket->SetExpectedSender(t.expectedSender);
    if (!m_rtpSocket->Open(t.address, t.serverRtpPort, t.multicast, error))
        return false;
    if (t.multicast && t.multicastTtl > 0)
        m_rtpSocket->SetMulticastTtl(t.multicastTtl);
    // OnReceive() tells RTCP from RTP by these two flags, so they have to be set before Start().
    if (t.rtcpMux) {
        m_rtpSocket->rtcpMux = true;
    } else {
        if (!m_rtcpSocket->Open(t.address, t.serverRtcpPort, t.multicast, error))
            return false;
        if (t.multicast && t.multicastTtl > 0)
            m_rtcpSocket->SetMulticastTtl(t.multicastTtl);
        m_rtcpSocket->isRtcpSocket = true;
    }
    return true;
}

void RtpSession::Start()
{
    if (m_interleaved)
        return;
    if (m_rtpSocket)
        m_rtpSocket->Start();
    // A shared socket must be started once: a second Start() would run two receives into the same
    // buffer.
    if (!m_rtcpMux && m_rtcpSocket && m_rtcpSocket != m_rtpSocket)
        m_rtcpSocket->Start();
}

void RtpSession::SetPlayDate(const std::string& date)
{
    auto seconds = ParsePlayDate(date);
    // ParsePlayDate() yields seconds, and the source is given milliseconds: 12 becomes 12000.
    if (seconds && m_streamMode == 0 && m_source)
        m_source->SetStartTime(*seconds * 1000);
}

void RtpSession::ReadRawRtpData(const uint8_t* data, std::size_t length)
{
    // The packet's bytes belong to the receive buffer of the caller for the
    // duration of the call; the depacketiser may rewrite them in place.
    if (m_source)
        m_source->ReadData(const_cast<uint8_t*>(data), length);
}

void RtpSession::ReadRawRtcpData(const uint8_t* data, std::size_t length)
{
    auto report = ReadSenderReport(data, length, m_url);
    if (report && m_streamMode == 0 && m_source)
        m_source->SetTimeBase(report->ntpMs, report->rtpTimestamp);
}

void RtpSession::SetErrorCallback(ErrorCallback callback)
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    m_errorCallback = std::move(callback);
}

void RtpSession::OnUdpError(const std::string& what, bool fatal)
{
    // The callback is copied under the lock and called outside it, so it may itself call Close()
    // or SetErrorCallback(), which take the same non-recursive mutex.
    ErrorCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        callback = m_errorCallback;
    }
    if (callback)
        callback(what, fatal);
}

uint16_t RtpSession::RtpLocalPort() const
{
    return m_rtpSocket ? m_rtpSocket->GetLocalPort() : 0;
}

uint16_t RtpSession::RtcpLocalPort() const
{
    return m_rtcpSocket ? m_rtcpSocket->GetLocalPort() : 0;
}

void RtpSession::SendBackChannel(const uint8_t* data, std::size_t length, RtspSocket* socket)
{
    if (!m_backChannelSink)
        return;
    m_backChannelSink->MakePackets(data, length);
    for (auto& packet : m_backChannelSink->packets) {
        if (m_interleaved) {
            if (socket)
                socket->WriteBackChannelData(m_rtpChannel, packet->data.data(), packet->data.size());
        } else if (m_rtpSocket) {
            m_rtpSocket->WriteBackChannelData(packet->data.data(), packet->data.size());
        }
    }
    // Emptying the list keeps the next call from sending these packets again. The UDP path has
    // copied the bytes by now.
    m_backChannelSink->Clear();
}

void RtpSession::Close()
{
    CLOG_DEBUG(kRtpSessionTag, "RtpSession::Close(), url={}", RedactUrl(m_url));
    if (!m_interleaved) {
        if (m_rtpSocket)
            m_rtpSocket->Close();
        if (m_rtcpSocket && m_rtcpSocket != m_rtpSocket)
            m_rtcpSocket->Close();
    }
    // The source object stays: a packet handler may still be inside it; once
    // closed it delivers nothing more.
    if (m_source)
        m_source->Close();
    // Dropping the callback also releases whatever it captured. A call that already copied it in
    // OnUdpError() can still run after this.
    SetErrorCallback(nullptr);
}

} // namespace Corvane::Rtsp
