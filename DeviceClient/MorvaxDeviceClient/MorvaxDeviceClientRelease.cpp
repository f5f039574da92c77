// Shutting a device client down, partly (disconnect: close everything and
// publish the new status) or wholly (Release, before the core stops).

#include "MorvaxDeviceClientImpl.h"
#include "media/DeviceMediaSessions.h"

#include "Events/DeviceStatusEvent.h"
#include "HttpSession.h"
#include "Log.h"
#include "WeakCallback.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

namespace Corvane::Device {

namespace asio = boost::asio;

void MorvaxDeviceClientImpl::DeviceDisconnect(const std::shared_ptr<DeviceDisconnectRequest>&)
{
    asio::post(m_strand, weak_callback(shared_from_this(), [this] {
                   CLOG_INFO(m_logPrefix.c_str(), "Disconnect MorvaxDeviceClient ");
                   disconnect(Core::DeviceStatusType::DisconnectedByService);
               }));
}

void MorvaxDeviceClientImpl::disconnect(Core::DeviceStatusType status)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "Disconnect MorvaxDeviceClient 1");
    closeAll(); // on the strand: the close body runs before we go on
    CLOG_DEBUG(m_logPrefix.c_str(), "Disconnect MorvaxDeviceClient 2");
    setDeviceStatus(status);
    CLOG_DEBUG(m_logPrefix.c_str(), "Disconnect MorvaxDeviceClient 3");
    auto event = std::make_shared<DeviceStatusEvent>();
    event->deviceID = m_deviceUUID;
    event->deviceStatus = deviceStatus();
    notifyDeviceEvent(event);
    CLOG_INFO(m_logPrefix.c_str(), "Disconnect MorvaxDeviceClient");
}

void MorvaxDeviceClientImpl::closeAll(bool holdClient)
{
    CLOG_INFO(m_idPrefix.c_str(), "MorvaxDeviceClientImpl::closeAll start");
    const uint64_t generation = m_releaseGeneration.load();
    if (holdClient)
        asio::dispatch(m_strand, [self = shared_from_this(), generation] { self->closeBody(generation); });
    else
        asio::dispatch(m_strand, weak_callback(shared_from_this(), [this, generation] { closeBody(generation); }));
    CLOG_INFO(m_idPrefix.c_str(), "MorvaxDeviceClientImpl::closeAll end");
}

void MorvaxDeviceClientImpl::closeBody(uint64_t releaseGeneration)
{
    ++m_closeGeneration;
    m_eventSessionRunning = false;
    m_keepEventSession = false;
    m_isFirmwareUpdating = false;
    // A device may reboot while we are away: its outputs' states are unknown.
    m_alarmOutputStates.clear();
    m_httpEventSession->close();
    CLOG_INFO(m_logPrefix.c_str(), "MorvaxDeviceClientImpl::closeAll m_httpEventSession Close");
    m_httpConfigSession->close();
    m_httpPtzSession->close();
    m_httpSearchSession->close();
    m_httpUploadSession->close();
    m_httpUpgradeSession->close();
    CLOG_INFO(m_logPrefix.c_str(), "MorvaxDeviceClientImpl::closeAll m_httpConfigSession Close");
    // Queued, so they take effect after this body.
    // A long search ends with the close, also one whose status poll is on
    // its way (and would otherwise arm the timer again): it stops unanswered.
    asio::post(m_strand, weak_callback(shared_from_this(), [this] {
                   m_searchRunning.exchange(false);
                   StopAiSearchStatusTimer();
                   StopChangeConfigUriTimer();
                   m_channelUpdateTimer.cancel();
               }));
    CLOG_INFO(m_logPrefix.c_str(), "MorvaxDeviceClientImpl::closeAll StopChangeConfigUriTimer end");
    closeAllMediaSession();
    CLOG_INFO(m_logPrefix.c_str(), "MorvaxDeviceClientImpl::closeAll closeAllMediaSession end");

    auto finish = [this, releaseGeneration] {
        CLOG_INFO(m_logPrefix.c_str(), "MorvaxDeviceClientImpl::closeAll StopP2PService end");
        // A later Release owns the flag now; its own close body sets it.
        if (releaseGeneration == m_releaseGeneration.load())
            m_isReleased.exchange(true);
    };
    auto link = m_easyConnection;
    auto sip = m_z4Sip;
    if (std::dynamic_pointer_cast<NoRemoteAccessLink>(link) && !sip) {
        finish();
        return;
    }
    // Stopping the relay and telling the partner SIP daemon may block for
    // seconds: off the device I/O strands, then back here to finish.
    // The task holds neither the client nor a strand copy, only the way
    // back to it (StrandGate), so it may end after the client and its
    // I/O context are gone.
    runBlocking([gate = m_strandGate, weak = weak_from_this(), link, sip, finish] {
        link->StopP2PService();
        if (sip)
            sip->Disconnect();
        gate->post([weak, finish] {
            if (auto alive = weak.lock())
                finish();
        });
    });
}

void MorvaxDeviceClientImpl::closeAllMediaSession()
{
    for (auto& agent : m_mediaAgents)
        agent->close();
    m_mediaAgents.clear();
    if (m_mediaSessions)
        m_mediaSessions->closeAll();
}

void MorvaxDeviceClientImpl::Release()
{
    CLOG_INFO(m_idPrefix.c_str(), "MorvaxDeviceClientImpl::Release start");
    m_isReleased.exchange(false);
    ++m_releaseGeneration;
    CLOG_INFO(m_idPrefix.c_str(), "MorvaxDeviceClientImpl::Release StopKeepAliveTimer start");
    StopKeepAliveTimer();
    CLOG_INFO(m_idPrefix.c_str(), "MorvaxDeviceClientImpl::Release StopKeepAliveTimer end");
    // The owner may let go of the client right after this call (the core
    // does so when a device is removed): the close holds the client until it
    // has run, so that the relay session still ends and the partner daemon is
    // still told, instead of both being dropped with the client.
    closeAll(true);
    CLOG_INFO(m_idPrefix.c_str(), "MorvaxDeviceClientImpl::Release closeAll end");
    CLOG_INFO(m_idPrefix.c_str(), "MorvaxDeviceClientImpl::Release end");
}

} // namespace Corvane::Device
