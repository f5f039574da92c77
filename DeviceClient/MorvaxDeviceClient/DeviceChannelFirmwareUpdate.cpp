#include "DeviceChannelFirmwareUpdate.h"

#include "ErrorCodeText.h"
#include "HttpSession.h"
#include "Log.h"
#include "MorvaxDeviceClientImpl.h"
#include "WeakCallback.h"
#include "cgis/MediaCameraUpgradeCgi.h"

#include <Responses/DeviceMaintenanceResponses.h>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <string>

namespace Corvane::Device {

namespace asio = boost::asio;

struct DeviceChannelFirmwareUpdater::UpdateRun {
    std::shared_ptr<DeviceChannelFirmwareUpdateRequest> request;
    ResponseHandler handler;
    std::string token;
    std::size_t nextIndex = 0;      // the item whose upload may advance the run
    bool eventSessionStopped = false;
    bool ended = false;
};

DeviceChannelFirmwareUpdater& MorvaxDeviceClientImpl::channelFirmwareUpdater()
{
    if (!m_channelFirmwareUpdater)
        m_channelFirmwareUpdater = std::make_shared<DeviceChannelFirmwareUpdater>(*this);
    return *m_channelFirmwareUpdater;
}

// Everything of the update, the stop included, runs on the strand.
void MorvaxDeviceClientImpl::DeviceChannelFirmwareUpdate(
    const std::shared_ptr<DeviceChannelFirmwareUpdateRequest>& request, const ResponseHandler& handler)
{
    asio::post(m_strand, weak_callback(shared_from_this(), [this, request, handler] {
                   channelFirmwareUpdater().Run(request, handler);
               }));
}

namespace {

std::shared_ptr<ResponseBase> Answer(ErrorCode code)
{
    auto response = std::make_shared<DeviceChannelFirmwareUpdateResponse>();
    response->errorCode = code;
    return response;
}

} // namespace

DeviceChannelFirmwareUpdater::DeviceChannelFirmwareUpdater(MorvaxDeviceClientImpl& client)
    : m_client(client)
{
    // The client's own timer: its release cancels the wait with the rest.
    std::weak_ptr<MorvaxDeviceClientImpl> weak = client.weak_from_this();
    m_arm = [weak](std::chrono::milliseconds wait, std::function<void()> expired) {
        auto self = weak.lock();
        if (!self)
            return;
        auto& timer = self->channelUpdateTimer();
        timer.expires_after(wait);
        timer.async_wait([expired = std::move(expired)](const boost::system::error_code& error) {
            if (!error)
                expired();
        });
    };
    m_cancel = [weak] {
        if (auto self = weak.lock())
            self->channelUpdateTimer().cancel();
    };
}

void DeviceChannelFirmwareUpdater::setTimerForTest(TimerArm arm, std::function<void()> cancel)
{
    m_arm = std::move(arm);
    m_cancel = std::move(cancel);
}

bool DeviceChannelFirmwareUpdater::isLive(const RunPtr& run) const
{
    return run && run == m_current && !run->ended;
}

void DeviceChannelFirmwareUpdater::post(const RunPtr& run, std::function<void(DeviceChannelFirmwareUpdater&)> work)
{
    asio::post(m_client.strand(), [weak = m_client.weak_from_this(), run, work = std::move(work)] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& updater = self->channelFirmwareUpdater();
        if (updater.isLive(run))
            work(updater);
    });
}

void DeviceChannelFirmwareUpdater::Run(const std::shared_ptr<DeviceChannelFirmwareUpdateRequest>& request,
                                       const ResponseHandler& handler)
{
    // A copy: bringing the event session back renames the client's prefix.
    const std::string prefixText = m_client.logPrefix();
    const char* prefix = prefixText.c_str();
    CLOG_DEBUG(prefix, "DeviceChannelFirmwareUpdate::DeviceChannelFirmwareUpdate start!! request->firmwareStop={}",
               request->firmwareStop);
    if (request->firmwareStop) {
        CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate stop");
        m_isChannelFwUpdateCanceling = true;
        // Breaks a running upload, whose failure then reports the
        // cancellation. Without one (token requested, between two waits of
        // the status polls) nothing else would: end the run here.
        m_client.httpUploadSession()->close();
        if (isLive(m_current) && !(m_isChannelFwupdating && m_isUpgradeTokenRenewal))
            cancel(m_current, Answer(ErrorCode::Success));
        return;
    }
    // The recorder stores each image under the name we give; a name that
    // could leave its folder is not sent at all.
    for (const auto& item : request->firmwareUpdatingList) {
        if (FirmwareFileName(item.fwPath).empty()) {
            CLOG_ERROR(prefix, "DeviceChannelFirmwareUpdate refused :: no usable file name in path={}", item.fwPath);
            Reply(handler, Answer(ErrorCode::InvalidRequest));
            return;
        }
    }
    if (isLive(m_current)) {
        // A new start replaces the running update; its caller hears once.
        CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate replaces the running update");
        cancel(m_current, Answer(ErrorCode::Success));
    }
    auto run = std::make_shared<UpdateRun>();
    run->request = request;
    run->handler = handler;
    m_current = run;
    m_isChannelFwUpdateCanceling = false;

    auto tokenRequest = std::make_shared<DeviceRequestBase>();
    tokenRequest->deviceID = request->deviceID;
    auto command = std::make_shared<MediaCameraUpgradeRequestTokenControl>(m_client.logPrefix(), tokenRequest);
    m_client.asyncRequest(
        m_client.httpUploadSession(), command,
        [weak = m_client.weak_from_this(), run](const std::shared_ptr<ResponseBase>& response) {
            if (auto self = weak.lock())
                self->channelFirmwareUpdater().GetDeviceUpgradeToken(run, response);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, 10);
}

void DeviceChannelFirmwareUpdater::GetDeviceUpgradeToken(const RunPtr& run,
                                                         const std::shared_ptr<ResponseBase>& response)
{
    if (!isLive(run))
        return;
    // A copy: bringing the event session back renames the client's prefix.
    const std::string prefixText = m_client.logPrefix();
    const char* prefix = prefixText.c_str();
    if (response->isFailed()) {
        CLOG_ERROR(prefix, "GetDeviceUpgradeToken fail!! - {}", static_cast<int>(response->errorCode));
        finish(run, Answer(response->errorCode));
        return;
    }
    if (m_isChannelFwUpdateCanceling) {
        cancel(run, Answer(ErrorCode::Success));
        return;
    }
    auto token = std::dynamic_pointer_cast<GetDeviceUpgradeTokenResponse>(response);
    run->token = token ? token->upgradeToken : std::string("-");
    post(run, [run](DeviceChannelFirmwareUpdater& updater) { updater.DeviceChannelFirmwareUpdateTask(run); });
}

void DeviceChannelFirmwareUpdater::DeviceChannelFirmwareUpdateTask(const RunPtr& run)
{
    // A copy: bringing the event session back renames the client's prefix.
    const std::string prefixText = m_client.logPrefix();
    const char* prefix = prefixText.c_str();
    if (m_isChannelFwUpdateCanceling) {
        cancel(run, Answer(ErrorCode::Success));
        return;
    }
    CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate start");
    m_client.stopEventSession();
    run->eventSessionStopped = true;
    m_client.httpUploadSession()->close();
    m_isChannelFwupdating = true;
    m_isChannelFwUpdateCanceling = false;
    m_client.closeAllMediaSession();
    m_client.NotifyFirmwareUpgradeEvent();
    CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate::firmwareUpdatingList.size={}",
              run->request->firmwareUpdatingList.size());
    m_isUpgradeTokenRenewal = true;
    StartChannelUpdateTimer(run, RenewalInterval);
    NextChannelFirmwareUpdate(run, 0);
}

void DeviceChannelFirmwareUpdater::NextChannelFirmwareUpdate(const RunPtr& run, std::size_t index)
{
    const std::size_t count = run->request->firmwareUpdatingList.size();
    if (index < count) {
        post(run, [run, index](DeviceChannelFirmwareUpdater& updater) {
            updater.ChannelFirmwareUpdateControl(run, index);
        });
        return;
    }
    if (index == count) {
        m_isUpgradeTokenRenewal = false;
        // The renewal wait still armed would otherwise ask for the status a
        // second time, beside the poll chain.
        StopChannelUpdateTimer();
        DeviceChannelUpgradeStatusView(run);
    }
}

void DeviceChannelFirmwareUpdater::ChannelFirmwareUpdateControl(const RunPtr& run, std::size_t index)
{
    if (m_isChannelFwUpdateCanceling) {
        cancel(run, Answer(ErrorCode::Success));
        return;
    }
    auto command = std::make_shared<MediaChannelFirmwareUpdateControl>(m_client.logPrefix(), run->request, run->token,
                                                                       static_cast<int>(index));
    // The handler reads the command's view of each reply; the command holds
    // nothing of the handler, so this makes no cycle.
    m_client.asyncRequest(
        m_client.httpUploadSession(), command,
        [weak = m_client.weak_from_this(), run, command](const std::shared_ptr<ResponseBase>& response) {
            if (auto self = weak.lock())
                self->channelFirmwareUpdater().onUploadReply(run, *command, response);
        },
        nullptr, AsyncRequestType::Upload, false, nullptr, 10);
}

void DeviceChannelFirmwareUpdater::onUploadReply(const RunPtr& run, const MediaChannelFirmwareUpdateControl& command,
                                                 const std::shared_ptr<ResponseBase>& response)
{
    // A copy: bringing the event session back renames the client's prefix.
    const std::string prefixText = m_client.logPrefix();
    const char* prefix = prefixText.c_str();
    const auto index = static_cast<std::size_t>(command.currentIndex());
    const auto& list = run->request->firmwareUpdatingList;
    const FirmwareUpdatingItem item = index < list.size() ? list[index] : FirmwareUpdatingItem{};
    CLOG_DEBUG(prefix, "DeviceChannelFirmwareUpdate::ChannelFirmwareUpdateControl - success={} idx[{}] chID={} path={}",
               response->isSuccess(), index, item.channelID, item.fwPath);
    if (!isLive(run) || !m_isChannelFwupdating) {
        CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate Response - !m_isFwupdating!!");
        return;
    }
    if (response->isSuccess()) {
        auto progress = std::dynamic_pointer_cast<DeviceChannelFirmwareUpdateResponse>(response);
        const int percent = progress ? progress->percent : 0;
        CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate::Uploading...({}%)", percent);
        // Once per item: only a reply that itself reports 100 % advances,
        // and only the item the run waits for.
        if (percent == 100 && command.progressInReply() && index == run->nextIndex) {
            run->nextIndex = index + 1;
            CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate::ChannelFirmwareUpdateControl - upgrade request({})",
                      index + 1);
            NextChannelFirmwareUpdate(run, index + 1);
        }
        if (m_isChannelFwUpdateCanceling && isLive(run))
            cancel(run, response);
        return;
    }
    if (m_isChannelFwUpdateCanceling) {
        cancel(run, response);
        return;
    }
    CLOG_ERROR(prefix, "DeviceChannelFirmwareUpdate fail!! - {}", ErrorCodeToString(response->errorCode));
    response->errorCode = ErrorCode::NetworkError;
    finish(run, response);
}

void DeviceChannelFirmwareUpdater::StartChannelUpdateTimer(const RunPtr& run, std::chrono::milliseconds wait)
{
    CLOG_DEBUG(m_client.logPrefix().c_str(), "StartChannelUpdateTimer start");
    const uint64_t serial = ++m_timerSerial;
    if (m_cancel)
        m_cancel();
    // A wait cancelled after it had already expired must not act: only the
    // newest one may.
    m_arm(wait, [weak = m_client.weak_from_this(), strand = m_client.strand(), run, serial, wait] {
        asio::post(strand, [weak, run, serial, wait] {
            auto self = weak.lock();
            if (!self)
                return;
            auto& updater = self->channelFirmwareUpdater();
            if (serial == updater.m_timerSerial && updater.isLive(run))
                updater.OnChannelUpdateTimer(run, wait);
        });
    });
}

void DeviceChannelFirmwareUpdater::StopChannelUpdateTimer()
{
    ++m_timerSerial;
    if (m_cancel)
        m_cancel();
}

void DeviceChannelFirmwareUpdater::OnChannelUpdateTimer(const RunPtr& run, std::chrono::milliseconds wait)
{
    CLOG_DEBUG(m_client.logPrefix().c_str(), "StartChannelUpdateTimer({}msec)", wait.count());
    if (m_isUpgradeTokenRenewal)
        DeviceRenewUpgradeToken(run);
    else
        DeviceChannelUpgradeStatusView(run);
}

void DeviceChannelFirmwareUpdater::DeviceRenewUpgradeToken(const RunPtr& run)
{
    CLOG_DEBUG(m_client.logPrefix().c_str(), "DeviceRenewUpgradeToken start");
    if (m_isChannelFwUpdateCanceling)
        return;
    auto command = std::make_shared<MediaRenewUpgradeTokenControl>(m_client.logPrefix(), run->token);
    m_client.asyncRequest(
        m_client.httpUpgradeSession(), command,
        [weak = m_client.weak_from_this(), run](const std::shared_ptr<ResponseBase>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            auto& updater = self->channelFirmwareUpdater();
            const char* prefix = self->logPrefix().c_str();
            if (response->isSuccess())
                CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate::DeviceRenewUpgradeToken - request success!!");
            else
                CLOG_ERROR(prefix, "DeviceChannelFirmwareUpdate::DeviceRenewUpgradeToken fail!!");
            // Renewal goes on while files are uploaded; once the polls have
            // begun, their own wait must not be replaced.
            if (updater.isLive(run) && updater.m_isUpgradeTokenRenewal)
                updater.StartChannelUpdateTimer(run, RenewalInterval);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, 10);
}

void DeviceChannelFirmwareUpdater::DeviceChannelUpgradeStatusView(const RunPtr& run)
{
    CLOG_DEBUG(m_client.logPrefix().c_str(), "DeviceChannelUpgradeStatusView start");
    if (m_isChannelFwUpdateCanceling)
        return;
    auto statusRequest = std::make_shared<DeviceUpgradeStatusRequest>();
    statusRequest->deviceID = run->request->deviceID;
    statusRequest->firmwareUpdatingList = run->request->firmwareUpdatingList;
    auto command = std::make_shared<MediaCameraUpgradeRecorderStatusView>(m_client.logPrefix(), statusRequest,
                                                                          run->token);
    m_client.asyncRequest(
        m_client.httpUpgradeSession(), command,
        [weak = m_client.weak_from_this(), run](const std::shared_ptr<ResponseBase>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            auto& updater = self->channelFirmwareUpdater();
            if (!updater.isLive(run))
                return;
            const char* prefix = self->logPrefix().c_str();
            auto status = std::dynamic_pointer_cast<DeviceUpgradeStatusResponse>(response);
            if (spdlog::should_log(spdlog::level::debug)) {
                for (const auto& item : run->request->firmwareUpdatingList)
                    CLOG_DEBUG(prefix,
                               "DeviceChannelFirmwareUpdate::DeviceChannelUpgradeStatusView - request : channel ID={} fwPath={}",
                               item.channelID, item.fwPath);
                if (status)
                    for (const auto& [channel, text] : status->channelStatusList)
                        CLOG_DEBUG(prefix,
                                   "DeviceChannelFirmwareUpdate::DeviceChannelUpgradeStatusView - statResponse : channel ID={} status={}",
                                   channel, text);
            }
            if (response->isFailed()) {
                CLOG_ERROR(prefix, "DeviceChannelFirmwareUpdate::DeviceChannelUpgradeStatusView fail!!");
                updater.finish(run, response);
                return;
            }
            CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate::DeviceChannelUpgradeStatusView - request success!!");
            const std::string recorderStatus = status ? status->recorderUpgradeStatus : std::string();
            if (recorderStatus != "DONE") {
                CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate::DeviceChannelUpgradeStatusView - upgrading..({})",
                          recorderStatus);
                Reply(run->handler, response);
                if (updater.isLive(run))
                    updater.StartChannelUpdateTimer(run, PollInterval);
                return;
            }
            CLOG_INFO(prefix, "DeviceChannelFirmwareUpdate::DeviceChannelUpgradeStatusView - upgrade completed!!");
            updater.finish(run, response);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, 10);
}

void DeviceChannelFirmwareUpdater::finish(const RunPtr& run, const std::shared_ptr<ResponseBase>& response)
{
    run->ended = true;
    m_isChannelFwupdating = false;
    m_isChannelFwUpdateCanceling = false;
    m_isUpgradeTokenRenewal = false;
    StopChannelUpdateTimer();
    if (run->eventSessionStopped)
        m_client.startEventSession();
    Reply(run->handler, response);
}

void DeviceChannelFirmwareUpdater::cancel(const RunPtr& run, std::shared_ptr<ResponseBase> response)
{
    CLOG_INFO(m_client.logPrefix().c_str(), "DeviceChannelFirmwareUpdate Response - m_isChannelFwUpdateCanceling!!");
    response->errorCode = ErrorCode::FwupdateCanceled;
    finish(run, response);
}

} // namespace Corvane::Device
