#pragma once

// The device client's media streams: opening, sharing, steering and closing
// the RTSP streams of a device's channels on behalf of the media controls,
// one MediaAgent per distinct stream. Also decides whether a stream may be
// opened at all (firmware update, recorder session keys, playback channel
// limit) and turns a dropped stream into one MediaDisconnectedEvent per
// sharing control.
//
// Owned by MorvaxDeviceClientImpl; every call comes on the client's strand,
// and so do the results it posts back. Callbacks handed to agents and RTSP
// clients hold the client weakly: after the client is gone they do nothing
// and answer nothing.
//
// Session keys (recorders): index 0 serves live streams, the last index
// backups, the ones in between are claimed by playback sessions. A key is
// claimed only once the playback limit has let the open through, and it is
// released when the last agent of its session goes, also when all streams
// are closed at once.

#include "MediaAgent.h"
#include "Requests/DeviceMediaRequests.h"
#include "ResponseBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvane::Device {

class DeviceObjectComposer;
class MorvaxDeviceClientImpl;

class DeviceMediaSessions
{
public:
    explicit DeviceMediaSessions(MorvaxDeviceClientImpl& client);
    // Closes the remaining streams; answers nobody (the client is going).
    ~DeviceMediaSessions();
    DeviceMediaSessions(const DeviceMediaSessions&) = delete;
    DeviceMediaSessions& operator=(const DeviceMediaSessions&) = delete;

    void Open(const std::shared_ptr<DeviceMediaOpenRequest>& request, const ResponseHandler& handler);
    void Close(const std::shared_ptr<DeviceMediaCloseRequest>& request, const ResponseHandler& handler);
    void Control(const std::shared_ptr<DeviceMediaControlRequest>& request, const ResponseHandler& handler);
    // Closes every stream, answers their waiting openers NetworkError and
    // releases their session keys.
    void closeAll();

    // The recorder session key for a stream, claiming a middle key for a new
    // playback session; empty when none is available.
    static std::string getSessionKey(DeviceObjectComposer& composer, int streamType, const std::string& sessionId);

    // Test seams: applied to every new agent's RTSP client; the list.
    void setClientTuning(MediaAgent::ClientTuning tuning) { m_tuning = std::move(tuning); }
    const std::vector<std::shared_ptr<MediaAgent>>& agents() const { return m_mediaAgents; }

    // Results posted back to the strand.
    void onMediaOpenResult(const std::shared_ptr<MediaAgent>& agent, const std::shared_ptr<Rtsp::RtspResponse>& response);
    void finishMediaClose(const std::shared_ptr<MediaAgent>& agent, const ResponseHandler& handler);

private:
    void startMediaAgent(const MediaRequestInfo& info, const std::string& channelID,
                         const std::shared_ptr<MediaAgent>& agent, const std::string& sessionKey);
    // Closes an agent that leaves the list: its waiting openers get
    // NetworkError (they would otherwise wait for ever), its handlers go.
    void retire(const std::shared_ptr<MediaAgent>& agent);
    bool removeFromList(const std::shared_ptr<MediaAgent>& agent);
    void checkSessionKeyRelease(const std::string& sessionId);

    MorvaxDeviceClientImpl& m_client;
    std::vector<std::shared_ptr<MediaAgent>> m_mediaAgents;
    MediaAgent::ClientTuning m_tuning;
};

} // namespace Corvane::Device
