#pragma once

// One RTSP connection: writes requests, reads replies, answers a Digest
// challenge once per request, and hands "$"-interleaved RTP/RTCP packets to
// the media registered for their channel. Everything runs on the socket's
// strand; the object is always owned by a std::shared_ptr.
//
// Internal header of the RTSP client (it pulls in Boost.Asio and OpenSSL).

#include "RtspMessageReader.h"
#include "RtspTypes.h"

#include "Http/HttpDigest.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Corvane::Rtsp {

// Receiver of the interleaved packets of one media (implemented by RtpSession).
class IInterleavedSink
{
public:
    virtual ~IInterleavedSink() = default;
    virtual int RtpChannel() const = 0;
    virtual int RtcpChannel() const = 0;
    virtual void ReadRawRtpData(const uint8_t* data, std::size_t length) = 0;
    virtual void ReadRawRtcpData(const uint8_t* data, std::size_t length) = 0;
};

using RtspEventCallback = std::function<void(const std::shared_ptr<RtspEvent>&)>;

class RtspSocket : public std::enable_shared_from_this<RtspSocket>
{
public:
    using Tcp = boost::asio::ip::tcp;
    using SslStream = boost::asio::ssl::stream<Tcp::socket>;
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    static constexpr std::chrono::milliseconds kTeardownTimeout{500};
    static constexpr std::size_t kMaxQueuedBackChannelFrames = 512;

    RtspSocket(boost::asio::io_context& ioContext, std::string url, std::string user, std::string password);
    virtual ~RtspSocket();
    RtspSocket(const RtspSocket&) = delete;
    RtspSocket& operator=(const RtspSocket&) = delete;

    virtual bool Open(int timeoutSec, uint16_t defaultPort, int transportMethod);
    void Close();
    virtual bool IsOpen() const;

    void SetBindIp(const std::string& bindIp);
    void SetEventCallback(RtspEventCallback callback);
    void SetBackChannel(bool isBackChannel);
    // Routes the session's two channels to it, on the strand (any thread);
    // frames that arrive before that are dropped as for an unknown channel.
    void SetRtpSession(const std::shared_ptr<IInterleavedSink>& session);

    // Queues one request; its callback is called once on the strand with the
    // reply or a failure, unless the owner closes the socket first.
    void Write(const std::string& method, const std::string& url, const std::string& extraHeaders,
               SocketResponseCallback callback);

    // Sends one interleaved frame (Base64 on the tunnels). Any thread.
    void WriteBackChannelData(int channel, const uint8_t* data, std::size_t length);

    // Address of the peer once connected (no brackets), else the URL's host.
    std::string ServerAddress() const;

    // Request time-outs; tests shorten them.
    void SetRequestTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds teardown);
    // The clock by which a waiting request's time-out is judged (its timer
    // only says when to look); tests set their own. Before the first request.
    void SetClock(std::function<std::chrono::steady_clock::time_point()> clock) { m_clock = std::move(clock); }
    void SetUserAgent(const std::string& userAgent) { m_userAgent = userAgent; }

    const std::string& ip() const { return m_ip; }
    uint16_t port() const { return m_port; }
    const std::string& path() const { return m_path; }
    const std::string& lastRequestText() const { return m_requestText; }

protected:
    struct Pending {
        uint64_t id = 0;
        std::shared_ptr<RtspSocketRequest> request;
        std::shared_ptr<boost::asio::steady_timer> timer;
        std::chrono::milliseconds timeout{0};
        std::chrono::steady_clock::time_point sentAt;
        bool authRetried = false;
    };

    // Formats a request into its wire form (the tunnels encode it).
    virtual std::string MakeRequest(const RtspSocketRequest& request, uint8_t cseq);
    // Starts a connection; ends in OnConnected or HandleSocketError.
    virtual void Connect();
    virtual void CloseInternal();
    // A reply read while a tunnel waits for its HTTP answer.
    virtual void OnHttpResponse(const RtspReply&) {}

    std::string PlainRequestText(const RtspSocketRequest& request, uint8_t cseq);
    void OnConnected(bool startReading = true);
    // The challenge answered: the first offering SHA-256, else the last one.
    static std::string ChooseChallenge(const RtspReply& reply);
    void StartRead();
    void HandleSocketError(const boost::system::error_code& ec, const char* where);
    void FailAllPending(int16_t status, const std::string& details);
    void EnqueueWrite(std::shared_ptr<const std::string> bytes, bool backChannel = false);
    void CloseStreams();
    Tcp::endpoint MakeEndpoint(); // throws on a host that is not an address literal
    void BindIfAsked(Tcp::socket& socket, const Tcp::endpoint& remote);
    std::string LogUrl() const;
    const char* Tag() const { return m_tag; }

    template <typename F>
    auto OnStrand(F&& f)
    {
        return boost::asio::bind_executor(
            m_strand, [weak = weak_from_this(), f = std::forward<F>(f)](auto&&... args) mutable {
                auto self = weak.lock();
                if (!self || self->m_isClosed)
                    return;
                f(std::forward<decltype(args)>(args)...);
            });
    }

    boost::asio::io_context& m_ioContext;
    Strand m_strand;
    std::string m_url, m_user, m_password, m_bindIp;
    std::string m_userAgent;
    int m_timeoutSec = 10;
    std::chrono::milliseconds m_requestTimeout{10000};
    std::chrono::milliseconds m_teardownTimeout{kTeardownTimeout};
    std::string m_ip, m_path;
    uint16_t m_port = 0;
    uint8_t m_cseq = 0;
    std::shared_ptr<Tcp::socket> m_socket;     // write side
    std::shared_ptr<Tcp::socket> m_readSocket; // read side (the same socket on plain RTSP)
    std::shared_ptr<SslStream> m_sslReadStream, m_sslWriteStream;
    bool m_useSsl = false;
    bool m_isBackChannel = false;
    HttpDigestAuth m_digest;
    int m_transportMethod = TransportTcp;
    RtspMessageReader m_reader;
    std::map<uint8_t, Pending> m_pending; // by the CSeq they were sent with
    uint64_t m_nextPendingId = 1;
    RtspEventCallback m_eventCallback;
    std::string m_requestText;
    std::map<int, std::shared_ptr<IInterleavedSink>> m_rtpSessions;
    std::atomic<bool> m_isClosed{false};
    bool m_connecting = false;
    bool m_connected = false;
    bool m_awaitingHttpResponse = false;
    std::string m_serverAddress;
    std::deque<std::shared_ptr<const std::string>> m_outbox;     // requests waiting for the connection
    struct QueuedWrite {
        std::shared_ptr<const std::string> bytes;
        bool backChannel = false;
    };
    std::deque<QueuedWrite> m_writeQueue; // one write in flight at a time
    uint64_t m_generation = 0;           // bumped when the connection's streams are dropped
    bool m_writing = false;
    std::size_t m_queuedBackChannel = 0;
    const char* m_tag = "[RTSP-SOCK] ";

private:
    void WriteInternal(const std::shared_ptr<RtspSocketRequest>& request);
    void SendText(std::shared_ptr<const std::string> text);
    void HandleAsyncConnect(const boost::system::error_code& ec);
    // Bounds the connect that SendText starts by the request time-out.
    void ArmConnectTimer();
    void OnRead(const boost::system::error_code& ec, std::size_t bytes);
    void HandleReply(RtspReply reply);
    void HandleFrame(const InterleavedFrame& frame);
    void DigestLogin(std::map<uint8_t, Pending>::iterator it);
    void Complete(std::map<uint8_t, Pending>::iterator it, const std::shared_ptr<RtspSocketResponse>& response);
    void HandleTimeOut(uint64_t id);
    void ArmRequestTimer(Pending& pending, std::chrono::milliseconds after);
    // The device as DeviceActivity knows it: address and port.
    std::string DeviceKey() const { return m_ip + ":" + std::to_string(m_port); }
    void WriteNext();
    void ProtocolError(const std::string& details);

    std::string m_urlError; // set by Open when the URL has no usable host
    boost::asio::steady_timer m_connectTimer;
    uint64_t m_connectAttempt = 0;
    std::shared_ptr<std::array<uint8_t, 65536>> m_readBuffer;
    std::function<std::chrono::steady_clock::time_point()> m_clock = [] { return std::chrono::steady_clock::now(); };
};

} // namespace Corvane::Rtsp
