#pragma once

// Talk: the operator's microphone audio to a camera's or recorder's speaker
// over the RTSP audio back channel, one RTSP client per talking channel
// (back-channel SETUP, then PLAY, then PCMU blocks as RTP).
//
// Owned by MorvaxDeviceClientImpl; every call and every posted result runs
// on the client's strand. RTSP results hold the client weakly. A talk
// connection that drops is not reported (no callbacks are installed).

#include "MediaAgent.h"
#include "Requests/DeviceMediaRequests.h"
#include "ResponseBase.h"

#include <map>
#include <memory>
#include <string>

namespace Corvane::Device {

class MorvaxDeviceClientImpl;

class DeviceTalkSessions
{
public:
    explicit DeviceTalkSessions(MorvaxDeviceClientImpl& client);
    ~DeviceTalkSessions(); // closes the talk clients; answers nobody
    DeviceTalkSessions(const DeviceTalkSessions&) = delete;
    DeviceTalkSessions& operator=(const DeviceTalkSessions&) = delete;

    void Talk(const std::shared_ptr<DeviceTalkRequest>& request, const ResponseHandler& handler);
    void SendTalkData(const std::shared_ptr<DeviceSendTalkDataRequest>& request);

    void setClientTuning(MediaAgent::ClientTuning tuning) { m_tuning = std::move(tuning); }
    bool isTalking(const std::string& channelID) const { return m_talkRtspClients.count(channelID) != 0; }

    // Results posted back to the strand.
    void onTalkSetupResult(const std::string& channelID, const std::shared_ptr<Rtsp::RtspClient>& client,
                           const std::shared_ptr<Rtsp::RtspResponse>& response);
    void onTalkPlayResult(const std::string& channelID, const std::shared_ptr<Rtsp::RtspClient>& client,
                          const std::shared_ptr<Rtsp::RtspResponse>& response);

private:
    struct TalkEntry {
        std::shared_ptr<Rtsp::RtspClient> client;
        ResponseHandler pendingStart; // the start request until SETUP and PLAY are done
    };
    // The channel's entry when it still holds this very client: a stop and a
    // new start in between must not lose the new client.
    TalkEntry* entryOf(const std::string& channelID, const std::shared_ptr<Rtsp::RtspClient>& client);
    void fail(const std::string& channelID, const std::shared_ptr<Rtsp::RtspClient>& client, ErrorCode error,
              const char* line);

    MorvaxDeviceClientImpl& m_client;
    std::map<std::string, TalkEntry> m_talkRtspClients;
    MediaAgent::ClientTuning m_tuning;
};

} // namespace Corvane::Device
