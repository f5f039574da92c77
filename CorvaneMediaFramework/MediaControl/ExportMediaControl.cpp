#include "MediaControl/ExportMediaControl.h"

#include "Export/ExportFileName.h"
#include "MediaWriter/FFmpegFileWriter.h"
#include "MediaWriter/KvxFileParam.h"
#include "MediaWriter/KvxFileWriter.h"

#include <ErrorCodeText.h>
#include <Events/DeviceStatusEvent.h>
#include <Events/MediaDisconnectedEvent.h>
#include <Log.h>
#include <Media/MediaSourceFrameBase.h>
#include <Media/MediaSourceFrameQueue.h>
#include <Media/SafeMediaSourceFrameHandler.h>
#include <Media/VideoSourceFrame.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Requests/DeviceMediaRequests.h>
#include <StorageInfo/StorageInfo.h>

#include <QLatin1Char>
#include <QLatin1String>
#include <QMetaObject>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace Corvane::Media {

namespace {
constexpr const char* kExportMediaControlTag = "[ExportControl] ";
using Device::MediaStreamType;
} // namespace

ExportMediaControl::ExportMediaControl(QObject* parent, std::shared_ptr<IMediaCoreLink> link)
    : MediaControlBase(parent)
    , m_link(std::move(link))
    , m_frameQueue(std::make_shared<MediaSourceFrameQueue>())
    , m_frameGate(std::make_shared<FrameGate>())
    , m_freeSpace([](const QString& folder) { return StorageInfo::GetMbytesAvailable(folder); })
{
    qRegisterMetaType<Corvane::Media::FileWriterBase::ErrorCode>("Corvane::Media::FileWriterBase::ErrorCode");
    m_receiveTimer.setInterval(m_receiveTimeoutMsec);
    connect(&m_receiveTimer, &QTimer::timeout, this, &ExportMediaControl::onReceiveTimerTimeout);
    if (m_link)
        m_eventConnection = m_link->SubscribeEvents(
            this, [this](const std::shared_ptr<EventBase>& event) { onCoreServiceEventTriggered(event); });
    m_frameGate->owner = this;
    CLOG_DEBUG(kExportMediaControlTag, "ExportMediaControl::ExportMediaControl()");
}

ExportMediaControl::~ExportMediaControl()
{
    CLOG_DEBUG(kExportMediaControlTag, "ExportMediaControl::~ExportMediaControl()");
    {
        std::lock_guard<std::mutex> lock(m_frameGate->mutex);
        m_frameGate->owner = nullptr;
    }
    close();
    QObject::disconnect(m_eventConnection);
    m_safeHandler.reset();
    // The writer's destructor joins its worker and closes a file still open.
    m_fileWriter.reset();
}

int ExportMediaControl::ProgressOf(qint64 startTime, qint64 endTime, qint64 frameTime)
{
    if (endTime == startTime)
        return 100;
    const double ratio = static_cast<double>(frameTime - startTime) / static_cast<double>(endTime - startTime);
    const double percent = std::clamp(ratio * 100.0, 1.0, 100.0);
    return static_cast<int>(percent);
}

void ExportMediaControl::setExportParam(CorvaneMediaParam::StreamType streamType, QString deviceId, QString channeId,
                                        int trackId, qlonglong startTime, qlonglong endTime)
{
    m_mediaParam.streamType = streamType;
    m_mediaParam.deviceId = std::move(deviceId);
    m_mediaParam.channelId = std::move(channeId);
    m_mediaParam.trackId = trackId;
    m_mediaParam.startTime = startTime;
    m_mediaParam.endTime = endTime;
}

void ExportMediaControl::initializeFileWriter(QString fileDir, QString fileName, bool usePassword, QString password,
                                              bool useDigitalSignature)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (extension != QLatin1String("mkv") && extension != QLatin1String("kvx")) {
        CLOG_ERROR(kExportMediaControlTag, "initializeFileWriter(), file extension error fileName={}", fileName.toStdString());
        endExport(FileWriterBase::SetupFailed);
        return;
    }
    const std::string deviceId = m_mediaParam.deviceId.toStdString();
    const std::string channelId = m_mediaParam.channelId.toStdString();
    Core::Device device;
    QString deviceName;
    if (m_link && m_link->FindDevice(deviceId, device))
        deviceName = QString::fromStdString(device.name.empty() ? device.deviceName : device.name);
    const QString finalName = ExportFileName::WithDeviceName(fileName, deviceName);
    if (!ExportFileName::StaysInside(fileDir, finalName)) {
        CLOG_ERROR(kExportMediaControlTag, "initializeFileWriter(), unusable file name fileName={}", fileName.toStdString());
        endExport(FileWriterBase::SetupFailed);
        return;
    }

    // A writer that replaces an earlier one is gone before frames reach it.
    std::unique_ptr<FileWriterBase> writer;
    if (extension == QLatin1String("mkv")) {
        auto mkv = std::make_unique<FFmpegFileWriter>(m_frameQueue);
        mkv->setFilePath(fileDir, finalName);
        writer = std::move(mkv);
    } else {
        KvxFileParam param;
        Core::DeviceChannel channel;
        if (m_link && m_link->FindChannel(deviceId, channelId, channel))
            param.channelName = QString::fromStdString(channel.name);
        param.usePassword = usePassword;
        param.password = password;
        param.useDigitalSignature = useDigitalSignature;
        // Without a certificate given, the installation's own (made at
        // first need).
        param.certificatePath = m_certificatePath;
        param.certificatePassword = m_certificatePassword;
        auto kvx = std::make_unique<KvxFileWriter>(m_frameQueue);
        kvx->setFileParam(fileDir, finalName, param);
        writer = std::move(kvx);
    }
    connect(writer.get(), &FileWriterBase::writeFinished, this, &ExportMediaControl::onWriteFinished,
            Qt::QueuedConnection);
    connect(writer.get(), &FileWriterBase::fileClosed, this, &ExportMediaControl::onWriterClosed,
            Qt::QueuedConnection);
    {
        std::lock_guard<std::mutex> lock(m_frameGate->mutex);
        m_fileWriter = std::move(writer);
    }
    m_writerCloseAsked = false;
    m_useDigitalSignature = extension == QLatin1String("kvx") && useDigitalSignature;
    m_exportFolder = fileDir;
    m_exportFileName = finalName;
}

void ExportMediaControl::open()
{
    if (m_ended || m_streamOpen)
        return;
    int requestType = 0;
    if (m_mediaParam.streamType == CorvaneMediaParam::BackupHigh)
        requestType = static_cast<int>(MediaStreamType::BackupHigh);
    else if (m_mediaParam.streamType == CorvaneMediaParam::BackupLow)
        requestType = static_cast<int>(MediaStreamType::BackupLow);
    if (requestType == 0) {
        emit openResult(StreamTypeError);
        return;
    }
    if (!m_link) {
        emit openResult(ResourceError);
        return;
    }
    renewMediaId(QUuid::createUuid().toString(QUuid::WithoutBraces));

    auto request = std::make_shared<Device::DeviceMediaOpenRequest>();
    request->deviceID = m_mediaParam.deviceId.toStdString();
    request->channelID = m_mediaParam.channelId.toStdString();
    request->mediaID = m_mediaId.toStdString();
    request->mediaRequestInfo.streamType = requestType;
    request->mediaRequestInfo.sessionId = m_mediaParam.sessionId.toStdString();
    request->mediaRequestInfo.startTime = m_mediaParam.startTime;
    // The device is asked for a little more, so that the range's last
    // frames arrive before the stream ends.
    request->mediaRequestInfo.endTime = m_mediaParam.endTime + 10000;
    request->mediaRequestInfo.overlappedId = m_mediaParam.trackId;
    m_safeHandler = SafeMediaSourceFrameHandler::Create();
    m_safeHandler->setMediaSourceFrameHandler([gate = m_frameGate](const std::shared_ptr<MediaSourceFrameBase>& frame) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (gate->owner)
            gate->owner->onMediaSourceFrame(frame);
    });
    request->mediaRequestInfo.mediaStreamHandler = m_safeHandler->getMediaSourceFrameHandler();
    CLOG_DEBUG(kExportMediaControlTag, "ExportMediaControl::open(), streamType={}, deviceUUID={}, channelID={}, startTime={}",
               requestType, request->deviceID, request->channelID, m_mediaParam.startTime);

    m_isReceiving = 0;
    m_streamOpen = true;
    m_receiveTimer.setInterval(m_receiveTimeoutMsec);
    m_receiveTimer.start();
    m_link->Send<Device::DeviceMediaOpenRequest>(
        &Core::ICoreService::DeviceMediaOpen, this, request, [this](const std::shared_ptr<ResponseBase>& response) {
            const int code = response ? static_cast<int>(response->errorCode) : static_cast<int>(ErrorCode::NoResponse);
            CLOG_DEBUG(kExportMediaControlTag, "CoreServiceMediaControl MediaOpen, isSuccess={}, errorCode={}/{}", code == 0, code,
                       ErrorCodeToString(code));
            if (m_ended)
                return;
            emit openResult(code == 0 ? NoError : ResourceError);
        });
}

void ExportMediaControl::closeStream()
{
    m_isReceiving = 0;
    m_receiveTimer.stop();
    if (!m_streamOpen)
        return;
    m_streamOpen = false;
    CLOG_DEBUG(kExportMediaControlTag, "CoreServiceMediaControl::close(), deviceUUID={}, channelID={}",
               m_mediaParam.deviceId.toStdString(), m_mediaParam.channelId.toStdString());
    if (m_link) {
        auto request = std::make_shared<Device::DeviceMediaCloseRequest>();
        request->deviceID = m_mediaParam.deviceId.toStdString();
        request->channelID = m_mediaParam.channelId.toStdString();
        request->mediaID = m_mediaId.toStdString();
        m_link->Send<Device::DeviceMediaCloseRequest>(&Core::ICoreService::DeviceMediaClose, this, request);
    }
}

void ExportMediaControl::close()
{
    // A stop: nothing more is reported and frames still queued are dropped.
    m_ended = true;
    m_reported = true;
    closeStream();
    closeWriter(false);
}

void ExportMediaControl::closeWriter(bool finish)
{
    if (!m_fileWriter || m_writerCloseAsked)
        return;
    m_writerCloseAsked = true;
    auto* kvx = qobject_cast<KvxFileWriter*>(m_fileWriter.get());
    auto* mkv = qobject_cast<FFmpegFileWriter*>(m_fileWriter.get());
    if (finish && kvx)
        kvx->finish();
    else if (finish && mkv)
        mkv->finish();
    else
        m_fileWriter->close();
}

void ExportMediaControl::setProgress(int progress)
{
    if (m_progress.exchange(progress) != progress)
        emit progressChanged(progress);
}

void ExportMediaControl::onMediaSourceFrame(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    if (!frame || m_ended)
        return;
    m_isReceiving = 1;
    const int type = frame->getMediaType();
    if (type == static_cast<int>(MediaType::Video)) {
        if (m_freeSpace(m_exportFolder) < kMinFreeMbytes) {
            CLOG_ERROR(kExportMediaControlTag, "onMediaSourceFrame(), less than {} MB free in {}", kMinFreeMbytes,
                       m_exportFolder.toStdString());
            endExport(FileWriterBase::DiskFull);
            return;
        }
        if (m_fileWriter && m_fileWriter->write(frame))
            ++m_videoFrames;
        const int progress = ProgressOf(m_mediaParam.startTime, m_mediaParam.endTime, frame->timestampMsec);
        setProgress(progress);
        if (progress >= 100)
            endExport(FileWriterBase::NoError);
    } else if (type == static_cast<int>(MediaType::Audio)) {
        if (m_fileWriter)
            m_fileWriter->write(frame);
    }
}

void ExportMediaControl::onReceiveTimerTimeout()
{
    if (m_isReceiving.exchange(0) == 0 && !m_ended) {
        CLOG_DEBUG(kExportMediaControlTag, "onReceiveTimerTimeout(), no frame for {} ms, deviceID={}", m_receiveTimer.interval(),
                   m_mediaParam.deviceId.toStdString());
        endExport(FileWriterBase::NoError);
    }
}

void ExportMediaControl::onCoreServiceEventTriggered(const std::shared_ptr<EventBase>& event)
{
    if (!event || m_ended)
        return;
    if (const auto* status = dynamic_cast<const Device::DeviceStatusEvent*>(event.get())) {
        const int connection = status->deviceStatus.status;
        if (status->deviceID == m_mediaParam.deviceId.toStdString() && connection != 4 && connection != 5) {
            CLOG_DEBUG(kExportMediaControlTag, "ExportMediaControl::onCoreServiceEventTriggered() DeviceStatusEventType!, deviceID={} status={}",
                       status->deviceID, connection);
            endExport(FileWriterBase::Disconnected);
        }
        return;
    }
    if (const auto* dropped = dynamic_cast<const Device::MediaDisconnectedEvent*>(event.get())) {
        if (m_streamOpen && dropped->mediaID == m_mediaId.toStdString()) {
            CLOG_DEBUG(kExportMediaControlTag, "ExportMediaControl::onCoreServiceEventTriggered() MediaDisconnectedEventType!, mediaID={}",
                       dropped->mediaID);
            endExport(FileWriterBase::NoError);
        }
    }
}

void ExportMediaControl::onWriteFinished(FileWriterBase::ErrorCode errorCode)
{
    // A file that fails while the end is being written fails the export.
    if (m_awaitingWriterClose) {
        m_finishFailed = true;
        return;
    }
    // The writer reports only failures; its own end must reach the job too,
    // or the job would hold its device for ever.
    endExport(errorCode == FileWriterBase::NoError ? FileWriterBase::FileWriteFailed : errorCode);
}

void ExportMediaControl::endExport(FileWriterBase::ErrorCode code)
{
    if (m_ended.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this, code] { completeEnd(code); }, Qt::QueuedConnection);
}

void ExportMediaControl::completeEnd(FileWriterBase::ErrorCode code)
{
    if (m_reported)
        return;
    closeStream();
    if (code == FileWriterBase::NoError && m_videoFrames == 0) {
        CLOG_ERROR(kExportMediaControlTag, "completeEnd(), no picture received, deviceID={} channelID={}",
                   m_mediaParam.deviceId.toStdString(), m_mediaParam.channelId.toStdString());
        code = FileWriterBase::Timeout;
    }
    if (code != FileWriterBase::NoError || !m_fileWriter) {
        closeWriter(false);
        report(code == FileWriterBase::NoError ? FileWriterBase::SetupFailed : code);
        return;
    }
    setProgress(100);
    // The writer writes what is still queued and closes its file; the end is
    // reported once the file is whole (onWriterClosed).
    m_awaitingWriterClose = true;
    closeWriter(true);
}

void ExportMediaControl::onWriterClosed()
{
    if (!m_awaitingWriterClose || m_reported)
        return;
    m_awaitingWriterClose = false;
    if (m_finishFailed) {
        report(FileWriterBase::FileWriteFailed);
        return;
    }
    auto* kvx = qobject_cast<KvxFileWriter*>(m_fileWriter.get());
    if (kvx && m_useDigitalSignature && kvx->signatureMissing()) {
        CLOG_ERROR(kExportMediaControlTag, "onWriterClosed(), the file was kept but could not be signed: {}",
                   kvx->lastFilePath().toStdString());
        report(FileWriterBase::FileWriteFailed);
        return;
    }
    report(FileWriterBase::NoError);
}

void ExportMediaControl::report(FileWriterBase::ErrorCode code)
{
    if (m_reported)
        return;
    m_reported = true;
    emit writeFinished(code);
}

} // namespace Corvane::Media
