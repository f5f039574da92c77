#pragma once

// The device client's handle on one RTSP stream of one channel. It owns the
// stream's RtspClient, starts the session (DESCRIBE + SETUP + PLAY, or the
// device's one-step QUICKPLAY), forwards PLAY / PAUSE / step requests, and
// fans every received frame out to the handlers of all media controls that
// share the stream, each under its media id. The frame object is shared, not
// copied.
//
// Threads: start, control, close and handler registration come from the
// device client's strand; frames and connection events arrive on the RTSP
// client's strand. m_mutex guards the handler map and the disconnect
// callback; handlers are called with it held, so they must not call back
// into the agent. Once close() has run no handler is called again, so a
// frame that arrives after its control is gone is dropped.

#include "MorvaxDeviceClientLinks.h"
#include "ResponseBase.h"

#include "Media/MediaSourceFrameBase.h"
#include "RtspSession/RtspTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace Corvane::Rtsp {
class RtspClient;
}

namespace Corvane::Device {

class MediaAgent : public IMediaAgent, public std::enable_shared_from_this<MediaAgent>
{
public:
    using OpenResultCallback = std::function<void(const std::shared_ptr<Rtsp::RtspResponse>&)>;
    using DisconnectCallback = std::function<void(const std::string& mediaID)>;
    // Applied to the RTSP client right after it is initialised (tests shorten
    // its time-outs and keep-alive interval this way).
    using ClientTuning = std::function<void(Rtsp::RtspClient&)>;

    MediaAgent(boost::asio::io_context& ioContext, std::string deviceID, std::string channelID, int streamType,
               std::string profileId, std::string sessionID, std::string mac, int timeoutSec);
    ~MediaAgent() override;
    MediaAgent(const MediaAgent&) = delete;
    MediaAgent& operator=(const MediaAgent&) = delete;

    // --- frame handlers (any thread; under the mutex)
    void AddMediaStreamHandler(const std::string& mediaID, const Media::MediaSourceFrameHandler& handler);
    // True when no handler is left afterwards (also for an unknown id).
    bool RemoveMediaStreamHandler(const std::string& mediaID);
    bool HasMediaStreamHandler(const std::string& mediaID) const;
    std::size_t MediaStreamHandlerCount() const;

    // --- identity
    bool IsSameStream(const std::string& channelID, int streamType, const std::string& profileId,
                      const std::string& sessionID) const;
    bool IsPlayback() const { return m_streamType == 3 || m_streamType == 4; }
    const std::string& channelID() const { return m_channelID; }
    const std::string& sessionID() const { return m_sessionID; }
    int streamType() const { return m_streamType; }
    int transportMethod() const { return m_transportMethod; }
    std::shared_ptr<Rtsp::RtspClient> GetRtspClient() const { return m_rtspClient; }

    // --- closing (device strand): set once the TEARDOWN of a multicast
    // stream is on its way. Such an agent ends when the TEARDOWN does, so
    // no new opener may join it.
    void MarkTearingDown() { m_tearingDown = true; }
    bool IsTearingDown() const { return m_tearingDown; }

    // --- openers waiting for the open result (device strand)
    void AddOpenCallback(ResponseHandler callback) { m_openCallbacks.push_back(std::move(callback)); }
    std::size_t OpenCallbackCount() const { return m_openCallbacks.size(); }
    // Answers every waiting opener with that code, in order, and forgets them.
    void NotifyOpenResult(ErrorCode error);

    void SetDisconnectCallback(DisconnectCallback callback);
    void SetClientTuning(ClientTuning tuning) { m_tuning = std::move(tuning); }

    // --- session (device strand)
    void RtspClientInitPlay(int playMode, int transportMethod, const std::string& url, const std::string& user,
                            const std::string& password, bool supportQuickPlay,
                            const std::optional<Rtsp::PlayParam>& playParam, OpenResultCallback callback);
    // controlType 0 PAUSE, anything else PLAY; repeated steps continue from
    // the previous step's second.
    void RtspClientPlayControl(int controlType, Rtsp::PlayParam param, OpenResultCallback callback);
    // Drops every handler and closes the RTSP client (no TEARDOWN). Waiting
    // openers and the disconnect callback stay.
    void close() override;

    // --- RTSP client's callbacks (RTSP strand)
    void OnMediaFrame(const std::shared_ptr<Media::MediaSourceFrameBase>& frame);
    void OnRtspEvent(const std::shared_ptr<Rtsp::RtspEvent>& event, const std::string& url);
    void NotifyDisconnected();

private:
    void OnSetupResult(const std::shared_ptr<Rtsp::RtspResponse>& response,
                       const std::optional<Rtsp::PlayParam>& playParam, const OpenResultCallback& callback);

    std::shared_ptr<Rtsp::RtspClient> m_rtspClient;
    const std::string m_deviceID;
    const std::string m_channelID;
    const int m_streamType;
    const std::string m_profileId;
    const std::string m_sessionID;
    const std::string m_mac;
    const int m_timeoutSec;
    const std::chrono::steady_clock::time_point m_createTime;

    int m_transportMethod = 2;
    bool m_tearingDown = false;
    int m_lastControlType = 0;
    int64_t m_lastPlayTime = 0;
    std::vector<ResponseHandler> m_openCallbacks;
    ClientTuning m_tuning;

    mutable std::mutex m_mutex;
    bool m_isFirstFrame = true; // under m_mutex
    std::map<std::string, Media::MediaSourceFrameHandler> m_mediaStreamHandlers;
    DisconnectCallback m_disconnectCallback;
};

} // namespace Corvane::Device
