/*
 * Keeps a list of RTSP agents and matches open, close and control requests to them. An open joins
 * a running agent or makes a new one, for which the URL and the play parameters are built before
 * the play starts. RTSP results of opens and closes come back as tasks posted to the client's
 * strand, where openers are answered and ended agents leave the list. The list has no lock, so
 * code that touches it has to run on that strand. A session key is checked for release after its
 * agent has left the list, because the check looks at the agents that remain.
 */
#include "DeviceMediaSessions.h"

#include "DeviceObjectComposer.h"
#include "DeviceRtspUrls.h"
#include "Events/MediaDisconnectedEvent.h"
#include "Log.h"
#include "MorvaxDeviceClientImpl.h"
#include "RtspClient.h"

#include <boost/asio/post.hpp>

#include <algorithm>

namespace asio = boost::asio;

namespace Corvane::Device {

namespace {

constexpr int kRtspTimeoutSec = 10;

// Type 7 counts as live here, for play mode and parameters; the IsLive of the URL builders takes
// just 1 and 2.
bool IsLiveMode(int type) { return type == 1 || type == 2 || type == 7; }
// The types held to the playback channel limit at open. Type 8 also takes a middle session key but
// is not checked against that limit.
bool IsPlaybackType(int type) { return type == 3 || type == 4; }

std::shared_ptr<ResponseBase> Answer(ErrorCode code)
{
    auto response = std::make_shared<ResponseBase>();
    response->errorCode = code;
    return response;
}

// Partner connections (Z4_DDNS, Z4_SIP, Z4_SIP_RELAY) run through slower
// roads and get the partner time-out the core configured.
bool IsPartnerConnection(int connectedType) { return connectedType >= 6 && connectedType <= 8; }

} // namespace

DeviceMediaSessions::DeviceMediaSessions(MorvaxDeviceClientImpl& client)
    : m_client(client)
{
}

// Closes the agents without using m_client, and releases no session keys.
DeviceMediaSessions::~DeviceMediaSessions()
{
    for (auto& agent : m_mediaAgents)
        agent->close();
}

// With five keys, live types get index 0, backups index 4, and types 3, 4 and 8 share 1 to 3. If
// "s" already occupies 2, it gets key 2 again; if it holds none and 1 and 3 are free, it claims 3,
// as the loop keeps the last free index it saw.
std::string DeviceMediaSessions::getSessionKey(DeviceObjectComposer& composer, int streamType,
                                               const std::string& sessionId)
{
    const auto& keys = composer.sessionKeys();
    const std::size_t n = keys.size();
    if (n < 5)
        return {};
    switch (streamType) {
    case 1:
    case 2:
    case 7: return keys[0].first;
    case 5:
    case 6: return keys[n - 1].first;
    case 3:
    case 4:
    case 8: {
        // 0 can stand for "none found" because the loop starts at index 1.
        std::size_t match = 0;
        std::size_t free = 0;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            if (keys[i].second == sessionId)
                match = i;
            if (keys[i].second.empty())
                free = i;
        }
        // An empty session id equals a free entry's empty occupant: it gets
        // the highest free key without claiming it.
        if (match != 0)
            return keys[match].first;
        if (free == 0)
            return {};
        std::string key = keys[free].first;
        // Records the session as the key's occupant, so a later open of the same session finds it
        // as a match instead of taking a second key.
        composer.setSessionKey({key, sessionId});
        return key;
    }
    default: return {};
    }
}

void DeviceMediaSessions::Open(const std::shared_ptr<DeviceMediaOpenRequest>& request, const ResponseHandler& handler)
{
    const char* prefix = m_client.logPrefix().c_str();
    const MediaRequestInfo& info = request->mediaRequestInfo;
    const int type = info.streamType;
    if (m_client.isFirmwareUpdating()) {
        CLOG_DEBUG(prefix, "DeviceMediaOpen() FwupdateMediaError channelID={}", request->channelID);
        Reply(handler, Answer(ErrorCode::FwupdateMediaError));
        return;
    }
    CLOG_DEBUG(prefix,
               "DeviceMediaOpen(), channelID={}, mediaID={}, profileID={}, sessionID={}, isLive={}, isBackup={}, "
               "isPosPlayback={}",
               request->channelID, request->mediaID, info.profileId, info.sessionId, type == 1 || type == 2,
               type == 5 || type == 6, type == 8);

    // One agent per stream; a POS playback is never shared. An agent whose
    // TEARDOWN is running is ending: a player that joined it would lose the
    // stream when the TEARDOWN finishes, so the open gets an agent of its own.
    if (type != 8) {
        for (const auto& agent : m_mediaAgents) {
            if (agent->IsTearingDown()
                || !agent->IsSameStream(request->channelID, type, info.profileId, info.sessionId))
                continue;
            agent->AddMediaStreamHandler(request->mediaID, info.mediaStreamHandler);
            // Openers still waiting mean that the play result is not in yet, so this one waits for
            // the same result. With none waiting the open has already been answered, and joining
            // succeeds at once.
            if (agent->OpenCallbackCount() > 0)
                agent->AddOpenCallback(handler);
            else
                Reply(handler, Answer(ErrorCode::Success));
            return;
        }
    }

    auto composer = m_client.objectComposer();
    // The limit counts agents, not players; checked before a key is claimed
    // so that a refused open holds no key.
    if (IsPlaybackType(type)) {
        const int limit = composer->attributes().maxPlaybackChannels;
        const auto count = std::count_if(m_mediaAgents.begin(), m_mediaAgents.end(),
                                         [](const auto& agent) { return agent->IsPlayback(); });
        // With a limit of 4 and four playback agents, a fifth distinct stream is refused. A player
        // that joins one of the four has already returned above and is not refused.
        if (count >= limit) {
            CLOG_DEBUG(prefix, "DeviceMediaOpen() SessionFull maxPlaybackChannels={} playbackChannelCount={}", limit,
                       count);
            Reply(handler, Answer(ErrorCode::UserFull));
            return;
        }
    }
    std::string sessionKey;
    if (composer->isRecorder()) {
        // May claim a key. From here on no path returns before the agent is in the list, so a
        // claimed key has an agent whose removal leads to its release.
        sessionKey = getSessionKey(*composer, type, info.sessionId);
        if (sessionKey.empty()) {
            CLOG_DEBUG(prefix, "DeviceMediaOpen() SessionFull getSessionKey() failed");
            Reply(handler, Answer(ErrorCode::UserFull));
            return;
        }
    }

    const auto& connection = m_client.connectionInfo();
    const int timeoutSec = IsPartnerConnection(connection.connectedType) ? m_client.z4RtspTimeout() : kRtspTimeoutSec;
    auto agent = std::make_shared<MediaAgent>(m_client.streamIoContext(), m_client.deviceUUID(), request->channelID,
                                              type, info.profileId, info.sessionId, connection.macAddress, timeoutSec);
    agent->SetClientTuning(m_tuning);
    // Runs on the RTSP strand inside the agent's lock: it only builds the
    // event and posts it. It holds a copy of the strand, not the client, so
    // the client's last reference is never dropped inside that lock.
    agent->SetDisconnectCallback([weak = m_client.weak_from_this(), strand = m_client.strand(),
                                  deviceID = m_client.deviceUUID(), channelID = request->channelID,
                                  prefix = std::string(prefix)](const std::string& mediaID) {
        CLOG_DEBUG(prefix.c_str(), "MEDIA Streaming Disconnected, channelID={}, mediaID={}", channelID, mediaID);
        auto event = std::make_shared<MediaDisconnectedEvent>();
        event->deviceID = deviceID;
        event->channelID = channelID;
        event->mediaID = mediaID;
        asio::post(strand, [weak, event] {
            if (auto client = weak.lock())
                client->notifyDeviceEvent(event);
        });
    });
    // The media handler, the opener and the list entry are all in place before the play starts, so
    // the result finds an opener to answer and a failed agent can be found and removed.
    agent->AddMediaStreamHandler(request->mediaID, info.mediaStreamHandler);
    agent->AddOpenCallback(handler);
    m_mediaAgents.push_back(agent);
    startMediaAgent(info, request->channelID, agent, sessionKey);
}

// Works out play mode, transport, URL and play parameters from the device and the request, then
// starts the play. The result reaches onMediaOpenResult through the strand, not through a return
// value.
void DeviceMediaSessions::startMediaAgent(const MediaRequestInfo& info, const std::string& channelID,
                                          const std::shared_ptr<MediaAgent>& agent, const std::string& sessionKey)
{
    auto composer = m_client.objectComposer();
    const auto& connection = m_client.connectionInfo();
    const int type = info.streamType;
    const int deviceType = composer->deviceType();
    const bool camera = deviceType == 1;
    const bool recorder = deviceType == 2;

    int playMode = Rtsp::StreamLive;
    if (!IsLiveMode(type))
        playMode = camera ? Rtsp::StreamCameraPlayback : recorder ? Rtsp::StreamRecorderPlayback : Rtsp::StreamLive;

    const int transport = TransportMethodFor(connection.mediaProtocolType, connection.isSSL);
    RtspUrlDevice device;
    // A camera's live URL names the channel only when there is more than one: with 4 channels, id
    // "2" adds "/1"; with a single channel nothing is added.
    device.channelCount = composer->device().channels.size();
    device.dualTrackRecording = composer->attributes().dualTrackRecording;
    std::string url;
    if (camera)
        url = MakeCameraRtspUrl(connection, device, info, transport, channelID);
    else if (recorder) {
        url = MakeNvrRtspUrl(connection, device, info, transport, channelID, sessionKey);
        // Carries the session key: debug level only.
        CLOG_DEBUG(m_client.logPrefix().c_str(), "RTSP URL for NVR : {}", url);
    }

    // Live play ignores these; recorded streams are steered by them. The
    // keep-position flag and the frames mode travel with the parameters but
    // the RTSP layer sends nothing for them.
    Rtsp::PlayParam param;
    param.rateControl = true;
    param.immediate = true;
    if (!IsLiveMode(type)) {
        // Off for backup types 5 and 6; types 3, 4 and 8 keep it on.
        param.rateControl = !(type == 5 || type == 6);
        param.immediate = false;
        param.startTime = info.startTime / 1000;
        param.endTime = info.endTime / 1000;
        param.keepPosition = false;
        // A paused open asks for one stepped frame instead of running playback.
        param.scale = info.pausedOpen ? 100000.0f : info.speed;
        param.framesMode = 0;
    }

    bool channelStreams = false;
    const auto& statuses = composer->deviceStatus().channelStatuses;
    // A channel without a status entry leaves the flag false, which rules out quick play.
    if (auto it = statuses.find(channelID); it != statuses.end())
        channelStreams = it->second.status == 2 || it->second.status == 4;
    // The comparison relies on the order of the transport values: TCP is 2 and the HTTP and HTTPS
    // tunnels are 3 and 4, so they pass, while UDP (0) and multicast (1) do not. A new or
    // renumbered transport must keep this split.
    const bool quickPlay = composer->attributes().quickPlayClientType && playMode == Rtsp::StreamLive &&
                           transport >= Rtsp::TransportTcp && channelStreams;

    agent->RtspClientInitPlay(
        playMode, transport, url, connection.user, connection.password, quickPlay, param,
        [weak = m_client.weak_from_this(), agent = std::weak_ptr<MediaAgent>(agent)](
            const std::shared_ptr<Rtsp::RtspResponse>& response) {
            auto client = weak.lock();
            if (!client)
                return;
            asio::post(client->strand(), [weak, agent, response] {
                // Both are locked again because the client or the agent may go between the post
                // and this run.
                auto self = weak.lock();
                auto strong = agent.lock();
                if (self && strong)
                    self->mediaSessions().onMediaOpenResult(strong, response);
            });
        });
}

// Openers get the result whether it is good or bad; only a failure goes on to take the agent out.
void DeviceMediaSessions::onMediaOpenResult(const std::shared_ptr<MediaAgent>& agent,
                                            const std::shared_ptr<Rtsp::RtspResponse>& response)
{
    const ErrorCode error = RtspStatusToErrorCode(response);
    agent->NotifyOpenResult(error);
    if (error == ErrorCode::Success)
        return;
    // False means that a close or closeAll took the agent out while the open was pending. That
    // path has closed it and checked its key, so neither is done again.
    if (removeFromList(agent)) {
        CLOG_DEBUG(m_client.logPrefix().c_str(), "DeviceMediaOpen() MediaAgent Removed");
        agent->close();
        checkSessionKeyRelease(agent->sessionID());
    }
}

void DeviceMediaSessions::Close(const std::shared_ptr<DeviceMediaCloseRequest>& request, const ResponseHandler& handler)
{
    const char* prefix = m_client.logPrefix().c_str();
    CLOG_DEBUG(prefix, "DeviceMediaClose(), channelID={}, mediaID={}", request->channelID, request->mediaID);
    // The agent to close is the one that held this media id and has no
    // handler left. (An agent that is already empty, such as one whose
    // TEARDOWN is still running, is not mistaken for it.)
    std::shared_ptr<MediaAgent> target;
    // Stops at the first agent that holds the media id. A target is set only when removing this
    // handler left that agent without any.
    for (const auto& agent : m_mediaAgents) {
        const bool had = agent->HasMediaStreamHandler(request->mediaID);
        if (!had)
            continue;
        if (agent->RemoveMediaStreamHandler(request->mediaID))
            target = agent;
        break;
    }
    // Either no agent held the media id, or other players still share the stream, which then keeps
    // running. Both are answered as success, so a repeated close is no error.
    if (!target) {
        Reply(handler, Answer(ErrorCode::Success));
        return;
    }
    if (target->transportMethod() == Rtsp::TransportMulticast) {
        auto rtsp = target->GetRtspClient();
        if (!rtsp) {
            Reply(handler, Answer(ErrorCode::Success));
            return;
        }
        // Multicast senders keep sending until told to stop.
        target->MarkTearingDown();
        // The callback holds the agent strongly, so it lives until finishMediaClose. A failed
        // TEARDOWN changes just the log line: the agent is retired either way.
        rtsp->Teardown([weak = m_client.weak_from_this(), target, handler, prefix = std::string(prefix)](
                           const std::shared_ptr<Rtsp::RtspResponse>& response) {
            const bool ok = response && response->isSuccess;
            if (ok)
                CLOG_DEBUG(prefix.c_str(), "DeviceMediaClose() Teardown succeeded");
            else
                CLOG_DEBUG(prefix.c_str(), "DeviceMediaClose() Teardown failed");
            auto client = weak.lock();
            if (!client)
                return;
            asio::post(client->strand(), [weak, target, handler] {
                if (auto self = weak.lock())
                    self->mediaSessions().finishMediaClose(target, handler);
            });
        });
        return;
    }
    retire(target);
    Reply(handler, Answer(ErrorCode::Success));
}

// The list may have been emptied by closeAll while the TEARDOWN ran; the agent is then already
// closed, and only the answer is left to give.
void DeviceMediaSessions::finishMediaClose(const std::shared_ptr<MediaAgent>& agent, const ResponseHandler& handler)
{
    if (std::find(m_mediaAgents.begin(), m_mediaAgents.end(), agent) != m_mediaAgents.end())
        retire(agent);
    Reply(handler, Answer(ErrorCode::Success));
}

// Finds the agent by media id; the channel id serves the log alone. Players that share a stream
// share its agent, so a control sent by one acts on the stream of all of them.
void DeviceMediaSessions::Control(const std::shared_ptr<DeviceMediaControlRequest>& request,
                                  const ResponseHandler& handler)
{
    const char* prefix = m_client.logPrefix().c_str();
    auto it = std::find_if(m_mediaAgents.begin(), m_mediaAgents.end(),
                           [&](const auto& agent) { return agent->HasMediaStreamHandler(request->mediaID); });
    if (it == m_mediaAgents.end()) {
        Reply(handler, Answer(ErrorCode::InvalidRequest));
        return;
    }
    Rtsp::PlayParam param;
    param.rateControl = true;
    param.immediate = true;
    // Whole seconds, the fraction dropped: 12999 becomes 12. A step forward from there starts at
    // 13 with a large positive scale, a step backward at 11 with a large negative one.
    const int64_t seconds = request->time / 1000;
    switch (request->controlType) {
    // Sets no start time; the control type passed on below is what tells a pause apart.
    case 0: CLOG_DEBUG(prefix, "DeviceMediaControl() Pause, channelID={}", request->channelID); break;
    case 1:
        CLOG_DEBUG(prefix, "DeviceMediaControl() Play, channelID={}", request->channelID);
        param.startTime = seconds;
        param.immediate = false;
        param.keepPosition = true;
        param.scale = request->speed;
        break;
    case 2:
        CLOG_DEBUG(prefix, "DeviceMediaControl() Step Forward, channelID={}", request->channelID);
        param.startTime = seconds + 1;
        param.scale = 100000.0f;
        break;
    case 3:
        CLOG_DEBUG(prefix, "DeviceMediaControl() Step Backward, channelID={}", request->channelID);
        param.startTime = seconds - 1;
        param.scale = -100000.0f;
        break;
    default: param.startTime = seconds; break;
    }
    // Answered straight from the RTSP thread: the reply touches no shared state.
    (*it)->RtspClientPlayControl(request->controlType, param,
                                 [weak = m_client.weak_from_this(), handler](
                                     const std::shared_ptr<Rtsp::RtspResponse>& response) {
                                     auto client = weak.lock();
                                     if (!client)
                                         return;
                                     Reply(handler, Answer(RtspStatusToErrorCode(response)));
                                 });
}

void DeviceMediaSessions::closeAll()
{
    // The list is emptied before any key is checked, so no agent in it can hold a key back. The
    // local vector keeps the agents alive for both loops.
    auto agents = std::move(m_mediaAgents);
    m_mediaAgents.clear();
    for (const auto& agent : agents) {
        if (agent->OpenCallbackCount() > 0)
            agent->NotifyOpenResult(ErrorCode::NetworkError);
        agent->close();
    }
    for (const auto& agent : agents)
        checkSessionKeyRelease(agent->sessionID());
}

// Waiting openers are answered before the agent closes. It has to leave the list before the key
// check, or it would count as a user of its own session and the key would stay claimed.
void DeviceMediaSessions::retire(const std::shared_ptr<MediaAgent>& agent)
{
    if (agent->OpenCallbackCount() > 0)
        agent->NotifyOpenResult(ErrorCode::NetworkError);
    agent->close();
    removeFromList(agent);
    checkSessionKeyRelease(agent->sessionID());
}

// Pass a pointer held outside the list, as the callers do: after the erase, a reference to the
// list's own element would no longer name this agent, and callers go on using it.
bool DeviceMediaSessions::removeFromList(const std::shared_ptr<MediaAgent>& agent)
{
    auto it = std::find(m_mediaAgents.begin(), m_mediaAgents.end(), agent);
    if (it == m_mediaAgents.end())
        return false;
    m_mediaAgents.erase(it);
    return true;
}

// Two agents of session "s" share one key: when the first goes, the second is found here and the
// key stays; when the second goes, it is released. An empty id claims no key, so there is nothing
// to give back.
void DeviceMediaSessions::checkSessionKeyRelease(const std::string& sessionId)
{
    if (sessionId.empty())
        return;
    for (const auto& agent : m_mediaAgents)
        if (agent->sessionID() == sessionId)
            return;
    CLOG_DEBUG(m_client.logPrefix().c_str(), "checkSessionKeyRelease() SessionKey Released");
    m_client.objectComposer()->releaseSessionKey(sessionId);
}

} // namespace Corvane::Device
