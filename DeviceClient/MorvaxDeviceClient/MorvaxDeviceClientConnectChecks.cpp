// Side roads of the connect sequence: the low "Live4NVR" profile a camera or
// encoder gets while it is added, the device-certificate check against the
// device's interfaces, and the RTSP "OPTIONS" probe that picks the media
// protocol of a device reached through the maker's DDNS.

#include "MorvaxDeviceClientImpl.h"

#include "DeviceObjectComposer.h"
#include "HttpSession.h"
#include "Log.h"
#include "RtspPortProbe.h"
#include "VideoProfileCreation.h"
#include "WeakCallback.h"
#include "cgis/MediaCgi.h"
#include "cgis/MediaProfileCgi.h"

#include <Responses/DeviceConnectResponses.h>
#include <RtspSession/RtspSocket.h>

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cctype>

namespace Corvane::Device {

namespace asio = boost::asio;

// --- Low profile for cameras and encoders being added ----------------------------

void MorvaxDeviceClientImpl::DeviceAddProfile(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    // Best effort: every command takes the success road whatever the device
    // answers, so nothing here ends the connect.
    const std::weak_ptr<MorvaxDeviceClientImpl> weak = weak_from_this();
    // Success is dropped here because the connect goes on through the `next` callback. A failing
    // response, such as the NetworkError set when the HTTP session is gone, is handed to reply.
    ResponseHandler answer = [reply](const std::shared_ptr<ResponseBase>& response) {
        if (response && response->errorCode != ErrorCode::Success)
            reply(response);
    };
    // The connection status is ignored because the device is not yet connected at this stage. The
    // lambda holds a plain `this`, so a callback that keeps a copy must test `weak` before calling
    // it.
    auto send = [this, answer](const std::shared_ptr<BaseCommand>& command, std::function<void()> next) {
        asyncRequest(m_httpConfigSession, command, answer, std::move(next), AsyncRequestType::Get, true, nullptr,
                     m_connectStepTimeoutSec);
    };

    auto profileView = std::make_shared<MediaVideoProfileView>(m_logPrefix, std::make_shared<DeviceConnectResponse>(),
                                                               true, true);
    // Capturing profileView keeps the command alive until its parsed result is read here.
    send(profileView, [this, weak, send, profileView, composer, reply] {
        if (!weak.lock())
            return;
        // Shared, not local: the codec callbacks of the channels read this map long after this
        // callback has returned.
        auto profiles = std::make_shared<VideoProfileMap>(profileView->result());
        auto job = std::make_shared<CreateProfileJob>(CreateProfileJob::ChannelsNeedingProfile(*profiles, m_logPrefix));
        // With no channel to serve, nobody would ever call channelDone, so the connect has to be
        // carried on from here.
        if (job->empty()) {
            CLOG_INFO(m_logPrefix.c_str(), "Can not create video profile");
            DeviceConnectSystemDate(composer, reply);
            return;
        }
        // Each channel has to report here once, after a skip or after its add. With channels 0, 1
        // and 2 pending, replies in the order 2, 0, 1 resume the connect at channel 1. A new early
        // exit that forgot the call would leave the connect hanging.
        auto channelDone = [this, job, composer, reply](std::int32_t channel) {
            // Replies come in any order; the connect goes on after the last.
            if (job->Complete(channel))
                DeviceConnectSystemDate(composer, reply);
        };
        const std::vector<std::int32_t> channels = job->pending();
        // Requests are only posted to the strand, so the codec queries of all channels are under
        // way together and no reply can run inside this loop.
        for (const std::int32_t channel : channels) {
            auto codecView = std::make_shared<MediaVideoCodecInfoView>(
                m_logPrefix, std::make_shared<DeviceConnectResponse>(), channel, true, true);
            send(codecView, [this, weak, send, profiles, codecView, channel, channelDone] {
                if (!weak.lock())
                    return;
                const TargetProfile target = findTargetProfile(*profiles, codecView->codecInfo(), channel, m_logPrefix);
                CLOG_INFO(m_logPrefix.c_str(), "create video profile, resolution={}x{}", target.width,
                          target.height);
                if (!IsCreatableTarget(target)) {
                    // A 0 x 0 stream is no stream: leave the channel as it is.
                    CLOG_INFO(m_logPrefix.c_str(), "no resolution fits, skip channel={}", channel);
                    // A skipped channel still counts as done, otherwise the job would never
                    // finish.
                    channelDone(channel);
                    return;
                }
                auto add = std::make_shared<MediaVideoProfileAdd>(
                    m_logPrefix, std::make_shared<DeviceConnectResponse>(), channel, target, true, true);
                // The answer to the add is not examined; reaching this callback is enough to mark
                // the channel as done.
                send(add, [weak, channel, channelDone] {
                    if (weak.lock())
                        channelDone(channel);
                });
            });
        }
    });
}

// --- Certificate of the device against its interfaces -------------------------------

void MorvaxDeviceClientImpl::getNetworkInterface(const ConnectComposer& composer, const ConnectCompletion& reply,
                                                 const std::map<std::string, std::string>& interfaces)
{
    composer->setNetworkInterfaces(interfaces);
    const std::string sessionMac = m_httpConfigSession->certMacAddress();
    const std::string checkResult = m_httpConfigSession->certResult();
    // The comparison is only recorded in the composer. A certificate that does not match leads to
    // the same next step as one that does, so whoever reads the result has to act on it.
    const bool same = CertificateMacMatches(interfaces, sessionMac);
    composer->setDeviceCertificateResult(same, checkResult);
    CLOG_DEBUG(m_logPrefix.c_str(), "MorvaxDeviceClientImpl::getNetworkInterface cert mac:{}/{} result:{}", same,
               sessionMac, checkResult);
    DeviceConnectSystemDate(composer, reply);
}

// --- RTSP port probe ----------------------------------------------------------------

void MorvaxDeviceClientImpl::checkRtspPort(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "checkRtspPort() : Start.");
    const auto& info = m_connectionInfo;
    // The URL depends on the recorder flag and the channel count, so the composer must hold both
    // before the probe starts.
    const std::string url =
        RtspProbeUrl(info.ip, info.rtspPort, composer->isRecorder(), composer->attributes().maxChannel);
    auto socket = std::make_shared<Rtsp::RtspSocket>(m_deviceIoContext, url, info.user, info.password);
    // A copy of the prefix lets the socket callbacks write to the log without touching the client,
    // which may be gone by then.
    const std::string prefix = m_logPrefix;
    socket->SetEventCallback([prefix](const std::shared_ptr<Rtsp::RtspEvent>&) {
        CLOG_DEBUG(prefix.c_str(), "checkRtspPort() : Event Callback.");
    });
    socket->Open(10, info.rtspPort, 2);
    socket->SetBindIp(std::string());
    const std::weak_ptr<MorvaxDeviceClientImpl> weak = weak_from_this();
    // The callback owns a reference to the socket, which would otherwise be destroyed when this
    // method returns. The client is held weakly, so a slow probe does not prolong its life.
    socket->Write("OPTIONS", url, std::string(),
                  [weak, prefix, composer, reply, socket](const std::shared_ptr<Rtsp::RtspSocketResponse>& response) {
                      CLOG_DEBUG(prefix.c_str(), "checkRtspPort() : Response of OPTION");
                      auto owner = weak.lock();
                      if (!owner)
                          return;
                      // A missing response counts as a failed probe.
                      const bool success = response && response->isSuccess;
                      const std::string details = response ? response->errorDetails : std::string();
                      // The socket answers outside the client's strand, so the change of
                      // m_connectionInfo is posted there. Only plain values cross over, and
                      // `owner` is not captured, which is why the client is locked a second time
                      // inside.
                      asio::post(owner->m_strand, [weak, composer, reply, socket, success, details] {
                          auto self = weak.lock();
                          if (!self)
                              return;
                          CLOG_DEBUG(self->m_logPrefix.c_str(), "checkRtspPort() : response {}", details);
                          // Both outcomes continue the connect: a failed probe selects the other
                          // protocol instead of reporting an error.
                          self->m_connectionInfo.mediaProtocolType = MediaProtocolAfterProbe(success);
                          if (success)
                              CLOG_INFO(self->m_logPrefix.c_str(),
                                        "checkRtspPort() : Changed mediProtocolType to RTP_RTSP");
                          else
                              CLOG_INFO(self->m_logPrefix.c_str(),
                                        "checkRtspPort() : Changed mediProtocolType to RTSP_HTTP");
                          socket->Close();
                          self->DeviceConnectVideoSource(composer, reply);
                      });
                  });
}

} // namespace Corvane::Device
