#pragma once

// The RTSP/RTP client of one media stream: initialise, set the callbacks,
// then queue commands; they run one at a time and each answers once on its
// own callback. Frames and connection events arrive on the callbacks.
// Runs on the caller's io_context; has no threads of its own.

#include "RtspSession/RtspTypes.h"

#include "Media/MediaSourceFrameBase.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace boost::asio {
class io_context;
}

namespace Corvane::Rtsp {

class RtspSession;

class RtspClient : public std::enable_shared_from_this<RtspClient>
{
public:
    using EventCallback = std::function<void(const std::shared_ptr<RtspEvent>&)>;
    using FrameCallback = Media::MediaSourceFrameHandler;

    explicit RtspClient(boost::asio::io_context& ioContext);
    ~RtspClient();
    RtspClient(const RtspClient&) = delete;
    RtspClient& operator=(const RtspClient&) = delete;

    bool Initialize(int streamMode, const std::string& url, int transportMethod, const std::string& user,
                    const std::string& password, int timeoutSec, const std::string& bindIp);
    void SetCallbacks(EventCallback eventCallback, FrameCallback frameCallback);

    void Setup(const SetupParam& param, ResponseCallback callback);
    void SetupBackChannel(ResponseCallback callback);
    void Play(const std::optional<PlayParam>& param, ResponseCallback callback);
    void QuickPlay(const SetupParam& setup, const std::optional<PlayParam>& param, ResponseCallback callback);
    void Pause(ResponseCallback callback);
    void Teardown(ResponseCallback callback);
    bool SendBackChannelData(const uint8_t* data, uint32_t length);
    void Close();

    // Timing knobs for tests: GET_PARAMETER interval, request time-outs,
    // UDP reordering window. Call after Initialize, before the first command.
    void SetKeepAliveInterval(std::chrono::milliseconds interval);
    void SetRequestTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds teardown);
    void SetReorderWindow(std::chrono::milliseconds window);

private:
    struct Impl;
    void Queue(std::shared_ptr<RtspCommandItem> item);
    void PushRequest(const std::shared_ptr<RtspCommandItem>& item);
    void ExecuteRequest(const std::shared_ptr<RtspCommandItem>& item);
    void CompleteRequest();
    void ClearRequests();
    void CloseInternal();

    std::unique_ptr<Impl> m_impl; // strand on the caller's io_context
    std::shared_ptr<RtspSession> m_session;
    std::deque<std::shared_ptr<RtspCommandItem>> m_queue;
};

} // namespace Corvane::Rtsp
