#include "MediaControlBase.h"

#include "MediaSource/FrameSourceBase.h"

#include <QMetaType>
#include <QUuid>

#include <utility>

namespace Corvane::Media {

MediaControlBase::MediaControlBase(QObject* parent)
    : QObject(parent)
    , m_mediaId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // openResult reaches the player through a queued connection.
    static const int registered = qRegisterMetaType<MediaControlBase::Error>("Corvane::Media::MediaControlBase::Error");
    Q_UNUSED(registered)
}

MediaControlBase::~MediaControlBase() = default;

MediaControlBase::MediaParamValues MediaControlBase::ValuesOf(const CorvaneMediaParam& param)
{
    MediaParamValues values;
    values.streamType = param.streamType();
    values.sourceType = param.sourceType();
    values.localResource = param.localResource();
    values.serviceId = param.serviceId();
    values.deviceId = param.deviceId();
    values.channelId = param.channelId();
    values.profileId = param.profileId();
    values.sessionId = param.sessionId();
    values.posId = param.posId();
    values.startTime = param.startTime();
    values.endTime = param.endTime();
    values.speed = param.speed();
    values.trackId = param.trackId();
    values.isPosPlayback = param.isPosPlayback();
    values.pausedOpen = param.paused;
    return values;
}

bool MediaControlBase::checkDualStream() { return false; }
bool MediaControlBase::changeStreamType(CorvaneMediaParam::StreamType) { return false; }
bool MediaControlBase::switchingOpen(const CorvaneMediaParam*) { return false; }
bool MediaControlBase::setLocalRecording(bool, QString, QString, int) { return false; }

bool MediaControlBase::setLocalRecording(bool recordingStart, QString filePath, QString fileName)
{
    return setLocalRecording(recordingStart, std::move(filePath), std::move(fileName), 0);
}

void MediaControlBase::checkPassword(QString) {}
QMap<qint64, qint64> MediaControlBase::getTimeline() { return {}; }
void MediaControlBase::updatePlaybackStatus(bool, float) {}
void MediaControlBase::setAutoHighProfile(bool) {}
void MediaControlBase::sleep(bool) {}

void MediaControlBase::setMediaParam(const CorvaneMediaParam* param)
{
    if (param)
        m_mediaParam = ValuesOf(*param);
}

void MediaControlBase::setMacAddress(std::string mac) { m_macAddress = std::move(mac); }

void MediaControlBase::updateOutputParam(double screenPixelRatio, int width, int height)
{
    m_outputSize = QSize(width, height);
    m_screenPixelRatio = screenPixelRatio;
    QSize handed = m_outputSize;
    if (screenPixelRatio > 1.0)
        handed = QSize(static_cast<int>(width * screenPixelRatio), static_cast<int>(height * screenPixelRatio));
    if (FrameSourceBase* frameSource = source())
        frameSource->setOutputSize(handed);
}

void MediaControlBase::setKeepOriginalSize(bool keep)
{
    if (FrameSourceBase* frameSource = source())
        frameSource->setKeepOriginalSize(keep);
}

void MediaControlBase::renewMediaId(const QString& id)
{
    if (id == m_mediaId)
        return;
    m_mediaId = id;
    emit mediaIdChanged();
}

} // namespace Corvane::Media
