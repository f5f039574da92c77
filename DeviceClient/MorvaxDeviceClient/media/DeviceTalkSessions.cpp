/*
 * Opens, feeds and closes one RTSP back-channel connection per talking channel. A start stores the
 * client and its unanswered handler in the map, then goes through SETUP and PLAY; each result is
 * posted back to the strand and looks its entry up again before acting. The start is answered
 * once: by the PLAY result, by a failure, or by a stop that overtakes it. Audio blocks find their
 * client through the same map, so a channel without an entry takes no sound.
 */
#include "DeviceTalkSessions.h"

#include "DeviceMediaSessions.h"
#include "DeviceObjectComposer.h"
#include "DeviceRtspUrls.h"
#include "Log.h"
#include "Media/AudioSourceFrame.h"
#include "MorvaxDeviceClientImpl.h"
#include "RtspClient.h"

#include <boost/asio/post.hpp>

namespace asio = boost::asio;

namespace Corvane::Device {

namespace {

constexpr int kTalkTimeoutSec = 10;

std::shared_ptr<ResponseBase> Answer(ErrorCode code)
{
    auto response = std::make_shared<ResponseBase>();
    response->errorCode = code;
    return response;
}

} // namespace

DeviceTalkSessions::DeviceTalkSessions(MorvaxDeviceClientImpl& client)
    : m_client(client)
{
}

// The clients are closed explicitly because a result already posted may still hold a shared
// pointer to one, so clearing the map alone need not end the connection.
DeviceTalkSessions::~DeviceTalkSessions()
{
    for (auto& entry : m_talkRtspClients)
        entry.second.client->Close();
}

// The returned pointer aims into the map and is valid until that channel is erased. Example: start
// A, stop, start B on one channel; a late result for A finds B's entry, the clients differ, and
// null comes back, so B is left alone.
DeviceTalkSessions::TalkEntry* DeviceTalkSessions::entryOf(const std::string& channelID,
                                                           const std::shared_ptr<Rtsp::RtspClient>& client)
{
    auto it = m_talkRtspClients.find(channelID);
    if (it == m_talkRtspClients.end() || it->second.client != client)
        return nullptr;
    return &it->second;
}

// Starts or stops talk on one channel. Stopping a channel that has no entry still answers Success,
// and so does starting one that already has an entry, which keeps its client and makes no second
// connection.
void DeviceTalkSessions::Talk(const std::shared_ptr<DeviceTalkRequest>& request, const ResponseHandler& handler)
{
    const std::string& channelID = request->channelID;
    auto it = m_talkRtspClients.find(channelID);
    if (!request->talkStart) {
        if (it != m_talkRtspClients.end()) {
            // Closing drops the queued SETUP/PLAY without their callbacks:
            // a start still waiting is answered here instead of never.
            auto pending = std::move(it->second.pendingStart);
            it->second.client->Close();
            // The entry goes before the replies are sent, so a handler that calls Talk() again for
            // this channel finds no old entry.
            m_talkRtspClients.erase(it);
            Reply(pending, Answer(ErrorCode::NetworkError));
        }
        Reply(handler, Answer(ErrorCode::Success));
        return;
    }
    if (it != m_talkRtspClients.end()) {
        Reply(handler, Answer(ErrorCode::Success));
        return;
    }

    auto client = std::make_shared<Rtsp::RtspClient>(m_client.streamIoContext());
    // Stored before SETUP is sent, since the result handlers drop any result whose client is not
    // in the map. The handler waits here as pendingStart.
    m_talkRtspClients[channelID] = TalkEntry{client, handler};

    // The channel's first live profile, always over RTSP/TCP on the RTSP
    // port, whatever streaming protocol the device is set to.
    MediaRequestInfo info;
    info.streamType = 1;
    info.profileId = "1";
    const int transport = Rtsp::TransportTcp;
    auto composer = m_client.objectComposer();
    const auto& connection = m_client.connectionInfo();
    RtspUrlDevice device;
    device.channelCount = composer->device().channels.size();
    device.dualTrackRecording = composer->attributes().dualTrackRecording;
    std::string url;
    if (composer->deviceType() == 1)
        url = MakeCameraRtspUrl(connection, device, info, transport, channelID);
    else if (composer->deviceType() == 2)
        url = MakeNvrRtspUrl(connection, device, info, transport, channelID,
                             DeviceMediaSessions::getSessionKey(*composer, info.streamType, info.sessionId));

    client->Initialize(Rtsp::StreamBackChannel, url, transport, connection.user, connection.password,
                       kTalkTimeoutSec, std::string());
    // Runs between Initialize() and the first request, so tuned values are in place for the SETUP.
    if (m_tuning)
        m_tuning(*client);
    // The RTSP client is captured weakly, so its own callback does not keep it alive. The channel
    // id is captured as a copy, because the request it came from may be gone when the answer
    // arrives.
    client->SetupBackChannel([weak = m_client.weak_from_this(), channelID,
                              weakClient = std::weak_ptr<Rtsp::RtspClient>(client)](
                                 const std::shared_ptr<Rtsp::RtspResponse>& response) {
        auto self = weak.lock();
        if (!self)
            return;
        // The map has no lock, so the result hops to the strand before touching it. Both weak
        // pointers are locked again there, as a stop may run between the post and this handler.
        asio::post(self->strand(), [weak, channelID, weakClient, response] {
            auto alive = weak.lock();
            auto rtsp = weakClient.lock();
            if (alive && rtsp)
                alive->talkSessions().onTalkSetupResult(channelID, rtsp, response);
        });
    });
}

// Second step of a start: a good SETUP leads to PLAY with the start still unanswered, while a bad
// one ends the attempt through fail().
void DeviceTalkSessions::onTalkSetupResult(const std::string& channelID,
                                           const std::shared_ptr<Rtsp::RtspClient>& client,
                                           const std::shared_ptr<Rtsp::RtspResponse>& response)
{
    if (!entryOf(channelID, client))
        return; // stopped meanwhile; the stop answered the start
    ErrorCode error = RtspStatusToErrorCode(response);
    // A recorder whose back channels are all taken answers the SETUP 503.
    if (error != ErrorCode::Success && response && response->statusCode == 503)
        error = ErrorCode::UserFull;
    if (error != ErrorCode::Success) {
        fail(channelID, client, error, "DeviceTalk() Setup failed");
        return;
    }
    client->Play(std::nullopt, [weak = m_client.weak_from_this(), channelID,
                                weakClient = std::weak_ptr<Rtsp::RtspClient>(client)](
                                   const std::shared_ptr<Rtsp::RtspResponse>& r) {
        auto self = weak.lock();
        if (!self)
            return;
        asio::post(self->strand(), [weak, channelID, weakClient, r] {
            auto alive = weak.lock();
            auto rtsp = weakClient.lock();
            if (alive && rtsp)
                alive->talkSessions().onTalkPlayResult(channelID, rtsp, r);
        });
    });
}

void DeviceTalkSessions::onTalkPlayResult(const std::string& channelID,
                                          const std::shared_ptr<Rtsp::RtspClient>& client,
                                          const std::shared_ptr<Rtsp::RtspResponse>& response)
{
    TalkEntry* entry = entryOf(channelID, client);
    if (!entry)
        return;
    const ErrorCode error = RtspStatusToErrorCode(response);
    if (error != ErrorCode::Success) {
        fail(channelID, client, error, "DeviceTalk() Play failed");
        return;
    }
    // The entry stays, as the channel is now talking, but its handler is taken out so that a later
    // stop cannot answer the same start again.
    Reply(std::exchange(entry->pendingStart, nullptr), Answer(error));
}

// Ends a start that SETUP or PLAY refused. The handler is moved out before the erase destroys the
// entry, and called after it, so isTalking() is already false when the caller hears of the error.
void DeviceTalkSessions::fail(const std::string& channelID, const std::shared_ptr<Rtsp::RtspClient>& client,
                              ErrorCode error, const char* line)
{
    TalkEntry* entry = entryOf(channelID, client);
    if (!entry)
        return;
    auto pending = std::move(entry->pendingStart);
    CLOG_INFO(LogTag::None, "{}", line);
    client->Close();
    m_talkRtspClients.erase(channelID);
    Reply(pending, Answer(error));
}

void DeviceTalkSessions::SendTalkData(const std::shared_ptr<DeviceSendTalkDataRequest>& request)
{
    auto it = m_talkRtspClients.find(request->channelID);
    if (it == m_talkRtspClients.end() || !request->audioFrame || !request->audioFrame->data)
        return;
    const auto& frame = *request->audioFrame;
    it->second.client->SendBackChannelData(frame.data.get(), static_cast<uint32_t>(frame.dataSize));
}

} // namespace Corvane::Device
