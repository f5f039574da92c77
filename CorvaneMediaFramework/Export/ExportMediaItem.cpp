/*
 * Runs one export: start() prepares the folder, checks the free space, then creates a control,
 * configures it and opens it. The control answers through queued signals, and a failed open or the
 * end of writing drops it and sends endExport with the outcome. m_control is set just while a job
 * runs, and the slots use it to ignore late signals. m_ended is never cleared, so an item runs
 * once; another attempt needs a new item.
 */
#include "Export/ExportMediaItem.h"

#include "Export/ExportFolder.h"
#include "MediaControl/ExportMediaControl.h"

#include <Log.h>
#include <StorageInfo/StorageInfo.h>

#include <QString>

#include <utility>

namespace Corvane::Media {

namespace {
constexpr const char* kExportMediaItemTag = "[ExportJob] ";
} // namespace

ExportMediaItem::ExportMediaItem(const ExportParam& param, std::shared_ptr<IMediaCoreLink> link, QObject* parent)
    : QObject(parent)
    , m_param(param)
    , m_link(std::move(link))
    , m_freeSpace([](const QString& folder) { return StorageInfo::GetMbytesAvailable(folder); })
{
    // Queued connections copy their arguments into an event, which needs these types known to the
    // meta-type system.
    qRegisterMetaType<Corvane::Media::ExportMediaItem*>("Corvane::Media::ExportMediaItem*");
    qRegisterMetaType<Corvane::Media::MediaControlBase::Error>("Corvane::Media::MediaControlBase::Error");
    qRegisterMetaType<Corvane::Media::FileWriterBase::ErrorCode>("Corvane::Media::FileWriterBase::ErrorCode");
}

ExportMediaItem::~ExportMediaItem() { stop(); }

void ExportMediaItem::start()
{
    if (m_control || m_ended)
        return;
    // A folder that is not there yet is made (a fresh installation's
    // default); one that cannot be made or written fails the job by name.
    QString reason;
    if (!ExportFolder::Prepare(m_param.fileDir, &reason)) {
        CLOG_ERROR(kExportMediaItemTag, "ExportMediaItem::start(), deviceId={} channelId={}: the export folder {} cannot be written: {}",
                   m_param.deviceId.toStdString(), m_param.channelId.toStdString(), m_param.fileDir.toStdString(),
                   reason.toStdString());
        m_ended = true;
        // Sent from inside start(), before it returns, so a listener must be connected before the
        // call.
        emit endExport(this, true);
        return;
    }
    // Read after Prepare, when the folder exists. Exactly kMinFreeMbytes is still enough.
    const std::int64_t free = m_freeSpace(m_param.fileDir);
    if (free < ExportMediaControl::kMinFreeMbytes) {
        CLOG_ERROR(kExportMediaItemTag, "ExportMediaItem::start(), deviceId={} channelId={}: {} MB free in the export folder",
                   m_param.deviceId.toStdString(), m_param.channelId.toStdString(), free);
        m_ended = true;
        emit endExport(this, true);
        return;
    }
    m_control = new ExportMediaControl(this, m_link);
    if (m_controlSetup)
        m_controlSetup(*m_control);
    connect(m_control, &MediaControlBase::openResult, this, &ExportMediaItem::openResult, Qt::QueuedConnection);
    connect(m_control, &ExportMediaControl::progressChanged, this, &ExportMediaItem::onProgressChanged,
            Qt::QueuedConnection);
    connect(m_control, &ExportMediaControl::writeFinished, this, &ExportMediaItem::onWriteFinished,
            Qt::QueuedConnection);
    m_control->setExportParam(m_param.streamType, m_param.deviceId, m_param.channelId, m_param.trackId,
                              m_param.startTime, m_param.endTime);
    m_control->initializeFileWriter(m_param.fileDir, m_param.fileName, m_param.usePassword, m_param.password,
                                    m_param.useDigitalSignature);
    m_control->open();
}

// Clears m_control before closing, so anything that calls back meanwhile finds no running job. A
// queued signal already posted still arrives after the delete and is ignored by the slots' null
// check.
void ExportMediaItem::dropControl()
{
    ExportMediaControl* control = m_control;
    m_control = nullptr;
    if (!control)
        return;
    control->close();
    delete control;
}

void ExportMediaItem::stop()
{
    m_ended = true;
    dropControl();
}

void ExportMediaItem::openResult(MediaControlBase::Error error)
{
    // NoError changes nothing here: the job goes on until onWriteFinished.
    if (error == MediaControlBase::NoError || !m_control)
        return;
    CLOG_ERROR(kExportMediaItemTag, "ExportMediaItem::openResult(), deviceId={} channelId={} error={}", m_param.deviceId.toStdString(),
               m_param.channelId.toStdString(), static_cast<int>(error));
    dropControl();
    m_ended = true;
    emit endExport(this, true);
}

void ExportMediaItem::onProgressChanged(int progress)
{
    // m_progress starts at 0, so a first report of 0 is not passed on.
    if (!m_control || progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged(progress);
}

void ExportMediaItem::onWriteFinished(FileWriterBase::ErrorCode errorCode)
{
    // Only the running control's end counts; a stopped job reports nothing.
    if (!m_control)
        return;
    dropControl();
    m_ended = true;
    if (errorCode == FileWriterBase::NoError) {
        // The progress row counts as active until it reads 100, and a successful endExport does
        // not change that, so 100 is sent first whatever the last report was.
        m_progress = 100;
        emit progressChanged(100);
        emit endExport(this, false);
        return;
    }
    CLOG_ERROR(kExportMediaItemTag, "ExportMediaItem::onWriteFinished(), deviceId={} channelId={} error={}",
               m_param.deviceId.toStdString(), m_param.channelId.toStdString(), static_cast<int>(errorCode));
    emit endExport(this, true);
}

} // namespace Corvane::Media
