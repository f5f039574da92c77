#pragma once

// The receiving (or, for talk, sending) end of one SDP media: its UDP
// sockets or interleaved channels, its depacketiser and its back-channel
// packer. Internal header of the RTSP client.

#include "BackChannelRtpSink.h"
#include "RtpUdpSocket.h"
#include "RtspSession/RtspSocket.h"

#include "Media/MediaSourceFrameBase.h"
#include "Sdp/SdpMedia.h"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Corvane::Rtsp {

class RtpSource;

// The transport a SETUP reply settled for one media over UDP.
struct UdpTransport
{
    bool multicast = false;
    bool rtcpMux = false;       // one port for RTP and RTCP
    std::string address;        // the server, or the group for multicast
    uint16_t clientRtpPort = 0; // where we receive (the group's ports for multicast)
    uint16_t clientRtcpPort = 0;
    uint16_t serverRtpPort = 0; // where back-channel packets go
    uint16_t serverRtcpPort = 0;
    int multicastTtl = 0;       // hop limit of what we send to the group; 0 keeps the system's
    std::string expectedSender; // only datagrams from this address are accepted
};

class RtpSession : public IInterleavedSink,
                   public IRtpPacketReceiver,
                   public std::enable_shared_from_this<RtpSession>
{
public:
    using FrameCallback = Media::MediaSourceFrameHandler;
    using ErrorCallback = std::function<void(const std::string& what, bool fatal)>;
    static constexpr int kMaxPortPairTries = 64;

    explicit RtpSession(boost::asio::io_context& ioContext);
    ~RtpSession() override;

    void Initialize(const std::string& url, int streamMode, const SdpMedia& media, FrameCallback frameCallback);
    // Makes the RTP (and RTCP) socket; port 0 searches an even/odd pair.
    // False when no pair was found within kMaxPortPairTries.
    bool CreateUDPSocket(bool rtcpMux, uint16_t port);
    void SetupTcpInterleaved(int rtpChannel, int rtcpChannel);
    bool CreateRtpSource(std::chrono::steady_clock::time_point startTime);
    bool CreateRtpSink();
    // Applies a SETUP reply's transport, rebinding the sockets when the ports
    // differ from the ones bound so far; false (with `error`) when a
    // multicast group cannot be joined or its port cannot be bound.
    bool SetupUdpTransport(const UdpTransport& transport, std::string& error);
    void Start();
    void SetPlayDate(const std::string& date);
    void Close();

    // Packs and sends one talk buffer (interleaved through `socket`, else UDP).
    void SendBackChannel(const uint8_t* data, std::size_t length, RtspSocket* socket);
    // Transport problems (UDP receive errors) go here.
    void SetErrorCallback(ErrorCallback callback);
    void SetReorderWindow(std::chrono::milliseconds window) { m_reorderWindow = window; }

    // IInterleavedSink / IRtpPacketReceiver
    int RtpChannel() const override { return m_rtpChannel; }
    int RtcpChannel() const override { return m_rtcpChannel; }
    void ReadRawRtpData(const uint8_t* data, std::size_t length) override;
    void ReadRawRtcpData(const uint8_t* data, std::size_t length) override;
    void OnUdpError(const std::string& what, bool fatal) override;

    uint16_t RtpLocalPort() const;
    uint16_t RtcpLocalPort() const;
    bool IsInterleaved() const { return m_interleaved; }
    bool IsMulticast() const { return m_multicast; }
    bool HasSource() const { return m_source != nullptr; }
    const SdpMedia& Media() const { return m_media; }
    const std::string& Url() const { return m_url; }
    std::shared_ptr<RtpUdpSocket> RtpSocket() const { return m_rtpSocket; }

    std::string sessionId;

private:
    std::shared_ptr<RtpUdpSocket> MakeSocket(uint16_t port, bool ipv6);

    boost::asio::io_context& m_ioContext;
    FrameCallback m_frameCallback;
    std::string m_url;
    int m_streamMode = 0;
    bool m_interleaved = false;
    bool m_rtcpMux = false;
    bool m_multicast = false;
    int m_rtpChannel = 0;
    int m_rtcpChannel = 1;
    std::shared_ptr<RtpUdpSocket> m_rtpSocket, m_rtcpSocket;
    std::shared_ptr<RtpSource> m_source;
    SdpMedia m_media;
    std::shared_ptr<BackChannelRtpSink> m_backChannelSink;
    std::chrono::milliseconds m_reorderWindow{100};
    std::mutex m_errorMutex;
    ErrorCallback m_errorCallback;
};

} // namespace Corvane::Rtsp
