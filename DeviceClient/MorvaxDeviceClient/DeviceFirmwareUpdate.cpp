#include "DeviceFirmwareUpdate.h"

#include "ErrorCodeText.h"
#include "HttpSession.h"
#include "Log.h"
#include "MorvaxDeviceClientImpl.h"
#include "WeakCallback.h"
#include "cgis/MediaCameraUpgradeCgi.h"
#include "cgis/SystemFirmwareUpdateCgi.h"

#include <boost/asio/post.hpp>
#include <string>

namespace Corvane::Device {

DeviceFirmwareUpdater& MorvaxDeviceClientImpl::firmwareUpdater()
{
    if (!m_firmwareUpdater)
        m_firmwareUpdater = std::make_shared<DeviceFirmwareUpdater>(*this);
    return *m_firmwareUpdater;
}

void MorvaxDeviceClientImpl::stopEventSession()
{
    // Both flags clear: the keep-alive watch leaves the closed session alone.
    m_keepEventSession = false;
    m_eventSessionRunning = false;
    m_httpEventSession->close();
}

void MorvaxDeviceClientImpl::DeviceFirmwareUpdate(const std::shared_ptr<DeviceFirmwareUpdateRequest>& request,
                                                  const ResponseHandler& handler)
{
    boost::asio::post(m_strand, weak_callback(shared_from_this(), [this, request, handler] {
                          firmwareUpdater().Run(request, handler);
                      }));
}

DeviceFirmwareUpdater::DeviceFirmwareUpdater(MorvaxDeviceClientImpl& client)
    : m_client(client)
{
}

void DeviceFirmwareUpdater::Run(const std::shared_ptr<DeviceFirmwareUpdateRequest>& request,
                                const ResponseHandler& handler)
{
    // A copy: bringing the event session back renames the client's prefix.
    const std::string prefixText = m_client.logPrefix();
    const char* prefix = prefixText.c_str();
    if (request->firmwareStop) {
        CLOG_INFO(prefix, "DeviceFirmwareUpdate stop");
        m_isFwUpdateCanceling = true;
        // Breaks a running upload; its failure reaches onResponse.
        m_client.httpUploadSession()->close();
        return;
    }
    // The device stores the image under its file name: one that could leave
    // its folder is not sent, and nothing of the device is touched.
    if (FirmwareFileName(request->firmwarePath).empty()) {
        CLOG_ERROR(prefix, "DeviceFirmwareUpdate refused :: no usable file name in path={}", request->firmwarePath);
        auto refused = std::make_shared<DeviceFirmwareUpdateResponse>();
        refused->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, refused);
        return;
    }
    CLOG_INFO(prefix, "DeviceFirmwareUpdate start");
    m_client.stopEventSession();
    m_client.httpUploadSession()->close();
    m_client.setFirmwareUpdating(true);
    m_isFwUpdateCanceling = false;
    m_client.closeAllMediaSession();
    m_client.NotifyFirmwareUpgradeEvent();
    CLOG_INFO(prefix, "DeviceFirmwareUpdate prev asyncRequest");

    const uint64_t generation = ++m_generation;
    auto command = std::make_shared<SystemFirmwareUpdateControl>(m_client.logPrefix(), request);
    std::weak_ptr<MorvaxDeviceClientImpl> weak = m_client.weak_from_this();
    m_client.asyncRequest(
        m_client.httpUploadSession(), command,
        [weak, generation, handler](const std::shared_ptr<ResponseBase>& response) {
            if (auto self = weak.lock())
                self->firmwareUpdater().onResponse(generation, response, handler);
        },
        nullptr, AsyncRequestType::Upload, false, nullptr, 10);
}

void DeviceFirmwareUpdater::onResponse(uint64_t generation, const std::shared_ptr<ResponseBase>& response,
                                       const ResponseHandler& handler)
{
    // A copy: bringing the event session back renames the client's prefix.
    const std::string prefixText = m_client.logPrefix();
    const char* prefix = prefixText.c_str();
    CLOG_DEBUG(prefix, "DeviceFirmwareUpdate -- success:{} -- errorCode:{}", response->isSuccess(),
               ErrorCodeToString(response->errorCode));
    if (!m_client.isFirmwareUpdating() || generation != m_generation) {
        CLOG_INFO(prefix, "DeviceFirmwareUpdate Response !m_isFwupdating!!");
        return;
    }
    if (m_isFwUpdateCanceling) {
        m_client.setFirmwareUpdating(false);
        m_isFwUpdateCanceling = false;
        m_client.startEventSession();
        response->errorCode = ErrorCode::FwupdateCanceled;
        CLOG_INFO(prefix, "DeviceFirmwareUpdate Response canceled!!");
        Reply(handler, response);
        return;
    }
    if (response->isFailed()) {
        m_client.setFirmwareUpdating(false);
        m_isFwUpdateCanceling = false;
        m_client.startEventSession();
        CLOG_ERROR(prefix, "DeviceFirmwareUpdate fail!! - {}", static_cast<int>(response->errorCode));
        Reply(handler, response);
        return;
    }
    Reply(handler, response);
}

} // namespace Corvane::Device
