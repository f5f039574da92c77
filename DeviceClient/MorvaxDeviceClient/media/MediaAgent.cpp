/*
 * Runs one RTSP stream and shares its frames among several media controls. RtspClientInitPlay()
 * prepares the client and opens the session, either in one QUICKPLAY or by SETUP followed by PLAY,
 * and passes the final response to its callback. From then on OnMediaFrame() calls the registered
 * handlers, and a lost connection is reported once per registered media id. Handler map,
 * first-frame flag and disconnect callback are shared between strands under m_mutex; the waiting
 * openers and the step position are not locked and belong to the device strand.
 */
#include "MediaAgent.h"

#include "ConnectedTypeNames.h"
#include "Log.h"
#include "RtspClient.h"
#include "RtspSession/RtspRequestText.h"
#include "WeakCallback.h"

#include <utility>

namespace Corvane::Device {

namespace {
constexpr const char* kMediaAgentTag = "[M-AGENT] ";
}

// The creation time taken here is the zero point of the first-picture time in OnMediaFrame(), so
// that figure includes the wait before the session is started.
MediaAgent::MediaAgent(boost::asio::io_context& ioContext, std::string deviceID, std::string channelID,
                       int streamType, std::string profileId, std::string sessionID, std::string mac,
                       int timeoutSec)
    : m_rtspClient(std::make_shared<Rtsp::RtspClient>(ioContext))
    , m_deviceID(std::move(deviceID))
    , m_channelID(std::move(channelID))
    , m_streamType(streamType)
    , m_profileId(std::move(profileId))
    , m_sessionID(std::move(sessionID))
    , m_mac(std::move(mac))
    , m_timeoutSec(timeoutSec)
    , m_createTime(std::chrono::steady_clock::now())
{
    CLOG_DEBUG(kMediaAgentTag,
               "MediaAgent() new instance :: deviceID={}, channelID={}, profileId={}, streamType={}, sessionID={}, "
               "mac={}",
               m_deviceID, m_channelID, m_profileId, m_streamType, m_sessionID, m_mac);
}

MediaAgent::~MediaAgent()
{
    CLOG_DEBUG(kMediaAgentTag,
               "~MediaAgent() destroy instance :: deviceID={}, channelID={}, profileId={}, streamType={}, "
               "sessionID={}",
               m_deviceID, m_channelID, m_profileId, m_streamType, m_sessionID);
}

// Registers a handler, replacing one already held under the same id. The erase is needed because
// emplace() leaves an existing key untouched, which would keep the old handler.
void MediaAgent::AddMediaStreamHandler(const std::string& mediaID, const Media::MediaSourceFrameHandler& handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mediaStreamHandlers.erase(mediaID);
    CLOG_DEBUG(kMediaAgentTag, "AddMediaStreamHandler() deviceID={}, channelID={}, profileID={}, mediaUUID={}, sessionID={}",
               m_deviceID, m_channelID, m_profileId, mediaID, m_sessionID);
    m_mediaStreamHandlers.emplace(mediaID, handler);
}

bool MediaAgent::RemoveMediaStreamHandler(const std::string& mediaID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mediaStreamHandlers.find(mediaID);
    if (it != m_mediaStreamHandlers.end()) {
        CLOG_DEBUG(kMediaAgentTag,
                   "RemoveMediaStreamHandler() deviceID={}, channelID={}, profileID={}, sessionID={}, mediaUUID={}",
                   m_deviceID, m_channelID, m_profileId, m_sessionID, mediaID);
        m_mediaStreamHandlers.erase(it);
    }
    // Emptiness is read under the same lock as the removal, so the answer matches the map this
    // call left behind.
    return m_mediaStreamHandlers.empty();
}

bool MediaAgent::HasMediaStreamHandler(const std::string& mediaID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mediaStreamHandlers.count(mediaID) != 0;
}

std::size_t MediaAgent::MediaStreamHandlerCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mediaStreamHandlers.size();
}

// All four values must match for two openers to share a stream. The device id is not compared, so
// the caller has to search among the agents of one device. The fields are const and need no lock.
bool MediaAgent::IsSameStream(const std::string& channelID, int streamType, const std::string& profileId,
                              const std::string& sessionID) const
{
    return m_channelID == channelID && m_streamType == streamType && m_profileId == profileId &&
           m_sessionID == sessionID;
}

void MediaAgent::NotifyOpenResult(ErrorCode error)
{
    auto response = std::make_shared<ResponseBase>();
    response->errorCode = error;
    // Taken out first: a handler may open again through the same client.
    auto callbacks = std::move(m_openCallbacks);
    // A moved-from vector is valid but its content is unspecified; clearing it gives openers that
    // join during the loop an empty list. They are not answered by this round.
    m_openCallbacks.clear();
    for (auto& callback : callbacks)
        Reply(callback, response);
}

void MediaAgent::SetDisconnectCallback(DisconnectCallback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_disconnectCallback = std::move(callback);
}

// Needs an agent owned by a shared_ptr, since shared_from_this() throws otherwise. The order
// matters: initialise, tune, install the callbacks, then send the first request, so that no early
// frame or event is missed.
void MediaAgent::RtspClientInitPlay(int playMode, int transportMethod, const std::string& url,
                                    const std::string& user, const std::string& password, bool supportQuickPlay,
                                    const std::optional<Rtsp::PlayParam>& playParam, OpenResultCallback callback)
{
    m_transportMethod = transportMethod;
    CLOG_DEBUG(kMediaAgentTag, "RtspClientInitPlay supportQuickPlay={} transportMethod={}", supportQuickPlay,
               transportMethod);
    m_rtspClient->Initialize(playMode, url, transportMethod, user, password, m_timeoutSec, std::string());
    if (m_tuning)
        m_tuning(*m_rtspClient);
    auto self = shared_from_this();
    m_rtspClient->SetCallbacks(
        weak_callback(self, [this, url](const std::shared_ptr<Rtsp::RtspEvent>& event) { OnRtspEvent(event, url); }),
        weak_callback(self,
                      [this](const std::shared_ptr<Media::MediaSourceFrameBase>& frame) { OnMediaFrame(frame); }));

    // POS streams carry only the point-of-sale text; the others video and sound.
    Rtsp::SetupParam setup;
    // The kind of stream is read from the URL text, case-sensitively. A URL containing "PosBackup"
    // gives video and audio false and metadata true; one with neither word gives the reverse.
    const bool pos = url.find("PosPlayback") != std::string::npos || url.find("PosBackup") != std::string::npos;
    setup.video = !pos;
    setup.audio = !pos;
    setup.metadata = pos;

    if (supportQuickPlay) {
        // One response covers the whole opening here, so it goes straight to the callback and
        // OnSetupResult() is not involved.
        m_rtspClient->QuickPlay(setup, playParam,
                                weak_callback(self, [callback](const std::shared_ptr<Rtsp::RtspResponse>& r) {
                                    CLOG_DEBUG(kMediaAgentTag, "MediaAgent::RtspClientInitPlay support quickplay success={}",
                                               r && r->isSuccess);
                                    if (callback)
                                        callback(r);
                                }));
        return;
    }
    m_rtspClient->Setup(setup, weak_callback(self, [this, playParam, callback](
                                                       const std::shared_ptr<Rtsp::RtspResponse>& r) {
                            OnSetupResult(r, playParam, callback);
                        }));
}

// Second half of the two-step opening. A missing or failed SETUP response goes to the opener as it
// is and no PLAY is sent; otherwise the opener hears the PLAY response instead, so it gets one
// result either way.
void MediaAgent::OnSetupResult(const std::shared_ptr<Rtsp::RtspResponse>& response,
                               const std::optional<Rtsp::PlayParam>& playParam, const OpenResultCallback& callback)
{
    if (!response || !response->isSuccess) {
        if (callback)
            callback(response);
        return;
    }
    m_rtspClient->Play(playParam, weak_callback(shared_from_this(),
                                                [callback](const std::shared_ptr<Rtsp::RtspResponse>& r) {
                                                    if (callback)
                                                        callback(r);
                                                }));
}

// Sends PAUSE or PLAY and remembers the request as the base for the next step. Type 2 steps
// forward and type 3 back, but only a repeat of the same type uses the remembered time.
void MediaAgent::RtspClientPlayControl(int controlType, Rtsp::PlayParam param, OpenResultCallback callback)
{
    auto done = weak_callback(shared_from_this(), [callback](const std::shared_ptr<Rtsp::RtspResponse>& r) {
        if (callback)
            callback(r);
    });
    if (controlType == 0) {
        CLOG_DEBUG(kMediaAgentTag, "RtspClientPlayControl()::PAUSE, deviceID={}, channelID={}, profileID={}, sessionID={}",
                   m_deviceID, m_channelID, m_profileId, m_sessionID);
        m_rtspClient->Pause(done);
    } else {
        CLOG_DEBUG(kMediaAgentTag, "RtspClientPlayControl()::PLAY, deviceID={}, channelID={}, profileID={}, sessionID={}",
                   m_deviceID, m_channelID, m_profileId, m_sessionID);
        // A run of steps walks second by second from the previous step,
        // whatever position the player sent.
        if (controlType == m_lastControlType) {
            // Example: a first step forward at 100 plays from 100 and stores it; the next two play
            // from 101 and 102 even if the player still sends 100. A step back after that differs
            // in type, so it starts from the time the player sends.
            if (controlType == 2)
                param.startTime = m_lastPlayTime + 1;
            else if (controlType == 3)
                param.startTime = m_lastPlayTime - 1;
        }
        m_rtspClient->Play(param, done);
    }
    // Stored when the request is sent, not when it is answered, so quick repeated steps each move
    // on. A PAUSE is stored too, which breaks a run: the step after it takes the player's
    // position.
    m_lastControlType = controlType;
    m_lastPlayTime = param.startTime;
}

void MediaAgent::close()
{
    CLOG_DEBUG(kMediaAgentTag, "close() :: deviceID={}, channelID={}, profileId={}, streamType={}, sessionID={}", m_deviceID,
               m_channelID, m_profileId, m_streamType, m_sessionID);
    {
        // Frames are delivered with this mutex held, so taking it waits for a delivery in
        // progress. The block ends before Close(), which therefore runs without the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mediaStreamHandlers.clear();
        CLOG_DEBUG(kMediaAgentTag, "ClearMediaStreamHandler(), deviceID={}, channelID={}, profileID={}, sessionID={}",
                   m_deviceID, m_channelID, m_profileId, m_sessionID);
    }
    m_rtspClient->Close();
}

// Hands one frame to each registered handler under the mutex, so a slow handler holds up the
// others as well as adding, removing and close().
void MediaAgent::OnMediaFrame(const std::shared_ptr<Media::MediaSourceFrameBase>& frame)
{
    if (!frame)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Sound or metadata arriving first leaves the flag set, so the time measured is that of the
    // first picture. The flag is cleared even for stream types outside 1 to 4, which write no
    // performance line.
    if (m_isFirstFrame && frame->getMediaType() == static_cast<int32_t>(Media::MediaType::Video)) {
        m_isFirstFrame = false;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_createTime)
                .count();
        const char* typeText = nullptr;
        if (m_streamType == 1 || m_streamType == 2)
            typeText = "라이브"; // live
        else if (m_streamType == 3 || m_streamType == 4)
            typeText = "녹화"; // recording
        if (typeText)
            getPerformLogger()->log(spdlog::source_loc{__FILE__, __LINE__, kMediaAgentTag}, spdlog::level::info,
                                    "Type: 최초영상수신, ElapsedTime: {}ms, RefKey: {}, MacAddress: {}, "
                                    "ChannelID: {}, StreamType: {}",
                                    elapsed, m_deviceID, m_mac, m_channelID, typeText);
    }
    for (const auto& entry : m_mediaStreamHandlers)
        if (entry.second)
            entry.second(frame);
}

void MediaAgent::OnRtspEvent(const std::shared_ptr<Rtsp::RtspEvent>& event, const std::string& url)
{
    if (!event)
        return;
    CLOG_DEBUG(kMediaAgentTag,
               "RTSP EVENT OCCURRED :: deviceID={}, channelID={}, profileID={}, sessionID={}, eventType={}, url={}",
               m_deviceID, m_channelID, m_profileId, m_sessionID, event->eventType, Rtsp::RedactUrl(url));
    // Type 0 is the event treated as a lost connection; other types are just logged.
    if (event->eventType == 0)
        NotifyDisconnected();
}

// Calls the callback once per media id with the mutex held, so the callback must not add or remove
// handlers or close the agent directly. After close() the map is empty and nobody is told.
void MediaAgent::NotifyDisconnected()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_disconnectCallback)
        return;
    for (const auto& entry : m_mediaStreamHandlers)
        m_disconnectCallback(entry.first);
}

} // namespace Corvane::Device
