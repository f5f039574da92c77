/*
 * Declares the session whose public calls hand work to a strand and whose private methods run
 * there as a chain: Dispatch sends, the On handlers read replies, and Complete reports. The
 * expected order is Initialize, SetCallbacks, commands, then Close, after which the object cannot
 * be used again.
 */
#pragma once

// The one RTSP session of an RtspClient: runs its commands one at a time over
// one RTSP socket (plain, HTTP or HTTPS tunnel) and owns an RtpSession per
// media that was set up. Internal header of the RTSP client.

#include "RtspSocket.h"
#include "RtspTypes.h"

#include "Media/MediaSourceFrameBase.h"
#include "Sdp/SdpParser.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Rtsp {

// A forward declaration is enough, since the members hold shared pointers; the full type is
// included where they are used.
class RtpSession;

// Must be owned by a shared_ptr. Posted work starts from weak_from_this, which is empty otherwise,
// and commands would then be dropped without a word.
class RtspSession : public std::enable_shared_from_this<RtspSession>
{
public:
    using FrameCallback = Media::MediaSourceFrameHandler;
    using Completion = std::function<void(const std::shared_ptr<RtspResponse>&)>;

    explicit RtspSession(boost::asio::io_context& ioContext);
    ~RtspSession();

    bool Initialize(int streamMode, const std::string& url, int transportMethod, const std::string& user,
                    const std::string& password, int timeoutSec, const std::string& bindIp);
    void SetCallbacks(RtspEventCallback eventCallback, FrameCallback frameCallback);
    void ExecuteCommand(const std::shared_ptr<RtspCommandItem>& item, Completion completion);
    void SendBackChannelData(const std::shared_ptr<BackChannelData>& data);
    void Close();

    // Replaces the GET_PARAMETER interval derived from the server's time-out.
    void SetKeepAliveInterval(std::optional<std::chrono::milliseconds> interval) { m_keepAliveOverride = interval; }
    // Takes effect for RtpSessions created afterwards, so set it before the set-up command.
    void SetReorderWindow(std::chrono::milliseconds window) { m_reorderWindow = window; }
    // Null until Initialize has run.
    std::shared_ptr<RtspSocket> Socket() const { return m_socket; }
    unsigned TimeoutSec() const { return m_timeout; }

private:
    using Reply = std::shared_ptr<RtspSocketResponse>;
    using ReplyHandler = void (RtspSession::*)(const Reply&);

    void Send(const std::string& method, const std::string& url, const std::string& headers,
              std::function<void(const Reply&)> handler);
    void Dispatch(const std::shared_ptr<RtspCommandItem>& item);
    void OnDescribe(const Reply& reply);
    void SendSetup(std::size_t index);
    void OnSetup(std::size_t index, const Reply& reply);
    void OnPlay(const Reply& reply);
    void OnQuickPlay(const Reply& reply);
    bool ParseDescribeResponse(const Reply& reply);
    bool ParseSetupResponse(std::size_t index, const Reply& reply);
    bool ReadSessionHeader(const Reply& reply);
    void ApplyPlayDate(const Reply& reply);
    void Complete(bool success, const Reply& reply, const std::string& details = {});
    void CompleteFailure(int16_t status, const std::string& details);
    void StartKeepAliveTimer();
    void SendGetParameter();
    void CloseInternal1();
    std::string AggregateUrlNow() const;
    std::string PlayUrl() const;
    std::string LogUrl() const;

    boost::asio::io_context& m_ioContext;
    boost::asio::strand<boost::asio::io_context::executor_type> m_strand;
    int m_transportMethod = TransportTcp;
    std::string m_url, m_baseUrl, m_contentBase;
    // In seconds; 0 switches the keep-alive off.
    unsigned m_timeout = 60;
    int m_streamMode = 0;
    std::shared_ptr<RtspSocket> m_socket;
    FrameCallback m_frameCallback;
    RtspEventCallback m_eventCallback;
    // Filled by a set-up in camera playback mode and empty in the others.
    std::string m_playbackUrl;
    SdpParser m_sdp;
    // The order is that of the kept SDP media, and the index is the one SendSetup and OnSetup pass
    // along. Emptied at the close.
    std::vector<std::shared_ptr<RtpSession>> m_rtpSessions;
    // Also an element of m_rtpSessions; kept apart so outgoing audio finds its session.
    std::shared_ptr<RtpSession> m_backChannelSession;
    std::string m_sessionId;
    boost::asio::steady_timer m_keepAliveTimer;
    std::chrono::steady_clock::time_point m_startTime;
    // Goes from false to true once and is not reset.
    std::atomic<bool> m_closed{false};

    std::shared_ptr<RtspCommandItem> m_item; // the command in flight
    Completion m_completion;
    std::optional<std::chrono::milliseconds> m_keepAliveOverride;
    std::chrono::milliseconds m_reorderWindow{100};
};

} // namespace Corvane::Rtsp
