// Snapshots of the shown picture and local recordings of a camera stream.

#include "Player/CorvaneMediaPlayer.h"

#include "CoreLink/IMediaCoreLink.h"
#include "Export/FileWriteManager.h"
#include "Log.h"
#include "Player/SnapshotFileName.h"

#include <Settings/QLocalSettings.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace Corvane::Media {

namespace {
// Saves still pictures as PNG files and starts or stops local recordings through the player's
// control. A snapshot comes from the last shown frame, from the source's original image or from
// the image passed in; the source answers later, so a pending flag links request and answer.
// Writing runs on a pool thread and its result returns to the player's thread. Recording state
// follows what the control reports, not what was asked.
constexpr const char* kCorvaneMediaPlayerSnapshotTag = "[MediaPlayer] ";
} // namespace

// Picks the picture in order of preference: the visible part of the last frame for a borrowed
// source, then the source's original image, then the image passed in.
void CorvaneMediaPlayer::saveSnapshot(QImage image)
{
    if (m_isRefSource && m_lastVideoFrame.isValid()) {
        const QImage last = m_lastVideoFrame.image();
        if (!last.isNull()) {
            const QRect viewPort = m_surfaceFormat.viewport();
            CLOG_INFO(kCorvaneMediaPlayerSnapshotTag, "saveSnapshot(1) ZoomTarget. viewPort {} {} {} {}", viewPort.x(), viewPort.y(),
                      viewPort.width(), viewPort.height());
            // Crops to the part on show: a viewport at 100,50 sized 640x360 saves a 640x360
            // picture, not the whole frame.
            imageToLocalFile(last.copy(viewPort));
            return;
        }
    }
    if (m_mediaSource) {
        CLOG_INFO(kCorvaneMediaPlayerSnapshotTag, "saveSnapshot(3) Original image.");
        m_snapshotPending = true;
        m_mediaSource->requestLastOriginalVideoImage();
        return;
    }
    CLOG_INFO(kCorvaneMediaPlayerSnapshotTag, "saveSnapshot(4) Grapped image.");
    imageToLocalFile(image);
}

// The source's signal reaches every player connected to it, so the flag makes sure that one which
// asked for no snapshot saves nothing. It is lowered before saving, so one request gives one file.
void CorvaneMediaPlayer::onLastOriginalVideoImage(QImage image)
{
    if (!m_snapshotPending)
        return;
    m_snapshotPending = false;
    imageToLocalFile(image);
}

// With a core link the configured recording path is used, and an empty path or absent settings
// lead to the current directory. The file's own folder is considered only when there is no link.
QString CorvaneMediaPlayer::snapshotFolder() const
{
    QString folder;
    if (const auto link = coreLink()) {
        if (const auto settings = link->Settings())
            folder = settings->localRecordingPath();
    } else if (m_mediaParam->localResource().isLocalFile()) {
        // The stand-alone player runs no core: snapshots go beside the file.
        folder = QFileInfo(m_mediaParam->localResource().toLocalFile()).absolutePath();
    }
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

// An empty optional means that no address is known: no link, no device id or no such device. The
// file's base name is then built without one.
std::optional<QString> CorvaneMediaPlayer::snapshotHostAddress() const
{
    const auto link = coreLink();
    Core::Device device;
    if (!link || m_mediaParam->deviceId().isEmpty()
        || !link->FindDevice(m_mediaParam->deviceId().toStdString(), device))
        return std::nullopt;
    return QString::fromStdString(device.connectionInfo.ip);
}

void CorvaneMediaPlayer::imageToLocalFile(QImage image)
{
    CLOG_INFO(kCorvaneMediaPlayerSnapshotTag, "imageToLocalFile() Entered");
    // Folder and base name are worked out here, before the worker starts, because they read player
    // state that belongs to this thread.
    const QString folder = snapshotFolder();
    const QString baseName = SnapshotFileName::BaseName(mediaName(), snapshotHostAddress());
    QPointer<CorvaneMediaPlayer> self(this);
    // Encoding and writing are slow for a large picture: a worker does them
    // with its own copy. The answer comes back to this thread, and not at all
    // once the player is gone.
    QThreadPool::globalInstance()->start([self, folder, baseName, picture = image.copy()] {
        const QString file = SnapshotFileName::Path(folder, baseName, QDateTime::currentDateTime());
        bool saved = false;
        if (file.isEmpty()) {
            CLOG_ERROR(kCorvaneMediaPlayerSnapshotTag, "imageToLocalFile(), failed to save, the name leaves the folder, folder={}",
                       folder.toStdString());
        } else {
            CLOG_INFO(kCorvaneMediaPlayerSnapshotTag, "imageToLocalFile(), file={}", file.toStdString());
            // The folder may not be there yet (the default one, before the
            // first recording): made as the recordings' writers make it,
            // owner-only.
            if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            saved = !picture.isNull() && picture.save(file, "PNG");
            if (!saved)
                CLOG_ERROR(kCorvaneMediaPlayerSnapshotTag, "imageToLocalFile(), failed to save, file={}", file.toStdString());
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, saved, folder] {
                if (!self)
                    return;
                // Sent on failure too, with saved false, and it carries the folder rather than the
                // file's path.
                emit self->imageSaved(saved, folder);
                // Local Files lists what was written.
                FileWriteManager::instance().notifyEndExport();
            },
            Qt::QueuedConnection);
    });
}

// Starts or stops a recording through the control. A request that matches the current state
// returns early, so starting twice does not reach the control twice.
void CorvaneMediaPlayer::setLocalRecording(bool recordingStart, QString fileName)
{
    const auto link = coreLink();
    const auto settings = link ? link->Settings() : QPointer<QLocalSettings>();
    // The stand-alone player (no core, no settings) does not record.
    if (!m_mediaControl || !settings || recordingStart == m_localRecordingStatus)
        return;
    QString folder = settings->localRecordingPath();
    if (folder.isEmpty()) {
        folder = QDir::currentPath();
        CLOG_WARN(kCorvaneMediaPlayerSnapshotTag, "setLocalRecording(), Output dir is empty, use current directory, dir={}",
                  folder.toStdString());
    }
    const int minutes = settings->localRecordingTime();
    // The extension follows the configured format: "gate" becomes "gate.mkv" for 0 and "gate.kvx"
    // for 1, and stays as given for other values.
    switch (settings->localRecordingFormat()) {
    case 0: fileName += QStringLiteral(".mkv"); break;
    case 1: fileName += QStringLiteral(".kvx"); break;
    default: break;
    }
    // The returned state counts, not the request: a start that yields false equals the old status,
    // so no signal is sent.
    const bool recording = m_mediaControl->setLocalRecording(recordingStart, folder, fileName, minutes);
    CLOG_INFO(kCorvaneMediaPlayerSnapshotTag, "fileDir={}, name={}, duration={} min", folder.toStdString(), fileName.toStdString(), minutes);
    if (recording == m_localRecordingStatus)
        return;
    if (recording) {
        // The path is set and announced before the status, so a listener reacting to the started
        // recording already finds its folder.
        m_localRecordingPath = folder;
        emit localRecordingPathChanged();
    }
    m_localRecordingStatus = recording;
    emit localRecordingStatusChanged();
}

// Handles the control's notice that a recording ended. The file list is refreshed even if the
// status was already false; the status signal is sent only when it really changes.
void CorvaneMediaPlayer::onLocalRecordingTimeout()
{
    // The recording's file is complete: Local Files lists it.
    FileWriteManager::instance().notifyEndExport();
    if (!m_localRecordingStatus)
        return;
    m_localRecordingStatus = false;
    emit localRecordingStatusChanged();
}

} // namespace Corvane::Media
