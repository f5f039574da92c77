#include "PosMediaControl.h"

#include "Log.h"

#include <Interfaces/ICoreService.h>
#include <Media/SafeMediaSourceFrameHandler.h>
#include <Requests/DeviceMediaRequests.h>

#include <QUuid>

#include <cstring>
#include <string>
#include <utility>

namespace Corvane::Media {

namespace {

constexpr const char* kPosMediaControlTag = "[PosMediaControl] ";

} // namespace

PosMediaControl::PosMediaControl(QObject* parent, std::shared_ptr<IMediaCoreLink> link)
    : MediaControlBase(parent)
    , m_link(std::move(link))
    , m_safeHandler(SafeMediaSourceFrameHandler::Create())
    , m_frameGate(std::make_shared<FrameGate>())
{
    CLOG_DEBUG(kPosMediaControlTag, "PosMediaControl::PosMediaControl()");
    m_frameGate->owner = this;
    m_safeHandler->setMediaSourceFrameHandler([gate = m_frameGate](const std::shared_ptr<MediaSourceFrameBase>& frame) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (gate->owner)
            gate->owner->onMediaSourceFrame(frame);
    });
}

PosMediaControl::~PosMediaControl()
{
    CLOG_DEBUG(kPosMediaControlTag, "PosMediaControl::~PosMediaControl()");
    {
        std::lock_guard<std::mutex> lock(m_frameGate->mutex);
        m_frameGate->owner = nullptr;
    }
    close();
}

void PosMediaControl::open()
{
    auto request = std::make_shared<Device::DeviceMediaOpenRequest>();
    request->mediaRequestInfo.streamType = static_cast<int>(Device::MediaStreamType::PosPlayback);
    // Without a core (the stand-alone player) no stream is ever opened: the
    // id made with the control stays, and no open result follows. Till text
    // there comes only from the metadata stored in a played file.
    if (m_link)
        renewMediaId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    request->deviceID = m_mediaParam.deviceId.toStdString();
    request->channelID = m_mediaParam.posId.toStdString(); // the till stands where a channel would
    request->mediaID = m_mediaId.toStdString();
    request->mediaRequestInfo.sessionId = m_mediaParam.sessionId.toStdString();
    request->mediaRequestInfo.startTime = m_mediaParam.startTime;
    request->mediaRequestInfo.endTime = 0;
    request->mediaRequestInfo.overlappedId = m_mediaParam.trackId;
    request->mediaRequestInfo.mediaStreamHandler = m_safeHandler->getMediaSourceFrameHandler();
    CLOG_DEBUG(kPosMediaControlTag, "PosMediaControl::open(), streamType={}, deviceUUID={}, channelID={}, startTime={}",
               request->mediaRequestInfo.streamType, request->deviceID, request->channelID,
               request->mediaRequestInfo.startTime);
    if (!m_link)
        return;
    m_link->Send<Device::DeviceMediaOpenRequest>(
        &Core::ICoreService::DeviceMediaOpen, this, request, [this](const std::shared_ptr<ResponseBase>& response) {
            const bool ok = response && response->errorCode == ErrorCode::Success;
            CLOG_DEBUG(kPosMediaControlTag, "CoreServiceMediaControl MediaOpen, isSuccess={}", ok);
            emit openResult(ok ? NoError : ResourceError);
        });
}

void PosMediaControl::close()
{
    auto request = std::make_shared<Device::DeviceMediaCloseRequest>();
    request->deviceID = m_mediaParam.deviceId.toStdString();
    request->channelID = m_mediaParam.posId.toStdString();
    request->mediaID = m_mediaId.toStdString();
    // Without a core no stream was opened: nothing to close or report.
    if (!m_link)
        return;
    CLOG_DEBUG(kPosMediaControlTag, "CoreServiceMediaControl::close(), deviceUUID={}, channelID={}", request->deviceID,
               request->channelID);
    m_link->Send<Device::DeviceMediaCloseRequest>(&Core::ICoreService::DeviceMediaClose, this, request);
}

void PosMediaControl::onMediaSourceFrame(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    if (!frame || frame->getMediaType() != static_cast<int32_t>(MediaType::Metadata))
        return;
    const char* bytes = reinterpret_cast<const char*>(frame->data.get());
    const std::size_t size = bytes ? frame->dataSize : 0;
    const std::size_t length = size ? strnlen(bytes, size) : 0;
    emit newMetaFrame(std::make_shared<MetaFrame>(std::string(bytes ? bytes : "", length),
                                                  static_cast<int64_t>(frame->dataSize)));
}

} // namespace Corvane::Media
