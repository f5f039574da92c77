#include "MediaControl/FFmpegMediaControl.h"

#include "Log.h"
#include "MediaSource/FFmpegReader.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace Corvane::Media {

namespace {
constexpr const char* kFFmpegMediaControlTag = "[FFmpegMediaControl] ";

bool withinNormalRange(float speed)
{
    return speed >= 0.0f && speed <= 2.0f;
}
} // namespace

FFmpegMediaControl::FFmpegMediaControl(QObject* parent, bool isSequence, FFmpegFrameSource::Services sourceServices)
    : MediaControlBase(parent)
{
    m_reader = new FFmpegReader(sourceServices.clock);
    m_frameSource = new FFmpegFrameSource(m_reader->frameQueue(), isSequence, sourceServices);
    connect(m_reader, &FFmpegReader::openResult, this, &FFmpegMediaControl::onOpenResult, Qt::QueuedConnection);
    CLOG_DEBUG(kFFmpegMediaControlTag, "FFmpegMediaControl()");
    m_reader->start();
    m_frameSource->start();
}

FFmpegMediaControl::~FFmpegMediaControl()
{
    CLOG_DEBUG(kFFmpegMediaControlTag, "~FFmpegMediaControl()");
    close();
    delete m_frameSource;
    m_frameSource = nullptr;
    delete m_reader;
    m_reader = nullptr;
}

FrameSourceBase* FFmpegMediaControl::source() const
{
    return m_frameSource;
}

QString FFmpegMediaControl::localPathOf(const QUrl& resource)
{
    if (resource.isLocalFile())
        return resource.toLocalFile();
    // A plain path handed over as a URL without a scheme.
    if (resource.scheme().isEmpty())
        return resource.path();
    return {};
}

bool FFmpegMediaControl::speedChangeNeedsNewSerial(float from, float to)
{
    return from * to < 0.0f || withinNormalRange(from) != withinNormalRange(to);
}

void FFmpegMediaControl::open()
{
    if (!m_reader)
        return;
    m_path = localPathOf(m_mediaParam.localResource);
    renewMediaId(QUuid::createUuid().toString(QUuid::WithoutBraces)); // every open is a new session
    if (m_frameSource) {
        m_frameSource->setMediaName(QFileInfo(m_path).fileName());
        m_frameSource->setPlaybackState(PlayingState);
        m_frameSource->setStatus(FrameSourceBase::Loading);
        if (m_mediaParam.pausedOpen)
            pause();
    }
    m_reader->open(QDir::toNativeSeparators(m_path));
    CLOG_DEBUG(kFFmpegMediaControlTag, "open(), path={}", m_path.toStdString());
}

void FFmpegMediaControl::onOpenResult(Error error)
{
    if (m_frameSource) {
        if (error != NoError) {
            m_frameSource->setStatus(error == FormatError ? FrameSourceBase::Failed_InvalidFormat
                                                          : FrameSourceBase::Failed_InvalidMedia);
        } else {
            m_frameSource->setDuration(m_reader->duration());
            m_frameSource->setSupportDuration(true);
        }
    }
    emit openResult(error);
}

void FFmpegMediaControl::close()
{
    CLOG_DEBUG(kFFmpegMediaControlTag, "close(), path={}", m_path.toStdString());
    if (m_reader)
        m_reader->close();
}

void FFmpegMediaControl::setSpeed(float playbackSpeed, qlonglong lastPlaybackTimeMsec)
{
    CLOG_DEBUG(kFFmpegMediaControlTag, "setSpeed(), path={}, speed={}", m_path.toStdString(), playbackSpeed);
    if (speedChangeNeedsNewSerial(m_speed, playbackSpeed))
        ++m_serial;
    m_speed = playbackSpeed;
    m_reader->setSpeed(playbackSpeed, lastPlaybackTimeMsec, m_serial);
    m_frameSource->setSpeed(playbackSpeed, m_serial);
}

void FFmpegMediaControl::seek(qlonglong playbackTimeMsec)
{
    CLOG_DEBUG(kFFmpegMediaControlTag, "seek(), path={}, timeMsec={}", m_path.toStdString(), playbackTimeMsec);
    ++m_serial;
    m_reader->seek(playbackTimeMsec, m_serial);
    m_frameSource->seek(playbackTimeMsec, m_serial);
}

void FFmpegMediaControl::play(qlonglong lastPlaybackTimeMsec)
{
    CLOG_DEBUG(kFFmpegMediaControlTag, "play(), lastSpeed={}, path={}", m_speed, m_path.toStdString());
    if (m_speed < 0.0f)
        ++m_serial;
    m_reader->play(lastPlaybackTimeMsec, m_speed, m_serial);
    m_frameSource->play(m_speed, m_serial);
    m_frameSource->setPlaybackState(PlayingState);
}

void FFmpegMediaControl::pause()
{
    CLOG_DEBUG(kFFmpegMediaControlTag, "pause(), path={}", m_path.toStdString());
    m_lastDirection = m_speed >= 0.0f ? 1 : 2;
    m_reader->pause(m_serial);
    m_frameSource->pause(m_serial);
    m_frameSource->setPlaybackState(PausedState);
}

void FFmpegMediaControl::step(bool isForward, qlonglong lastPlaybackTimeMsec)
{
    CLOG_DEBUG(kFFmpegMediaControlTag, "step(), path={}, isForward={}", m_path.toStdString(), isForward);
    if (!isForward || m_lastDirection != 1)
        ++m_serial;
    m_lastDirection = isForward ? 1 : 2;
    m_reader->step(isForward, lastPlaybackTimeMsec, m_serial);
    m_frameSource->step(isForward, m_serial);
}

void FFmpegMediaControl::sleep(bool isOn)
{
    CLOG_DEBUG(kFFmpegMediaControlTag, "sleep(), path={}, isOn={}", m_path.toStdString(), isOn);
    m_reader->sleep(isOn);
    m_frameSource->sleep(isOn);
    if (!isOn)
        m_frameSource->setStatus(FrameSourceBase::Loading);
}

bool FFmpegMediaControl::checkDualStream() { return false; }
bool FFmpegMediaControl::changeStreamType(CorvaneMediaParam::StreamType) { return false; }
bool FFmpegMediaControl::switchingOpen(const CorvaneMediaParam*) { return false; }
bool FFmpegMediaControl::setLocalRecording(bool, QString, QString, int) { return false; }
void FFmpegMediaControl::checkPassword(QString) {}
QMap<qint64, qint64> FFmpegMediaControl::getTimeline() { return {}; }
void FFmpegMediaControl::updatePlaybackStatus(bool, float) {}
void FFmpegMediaControl::setAutoHighProfile(bool) {}

} // namespace Corvane::Media
