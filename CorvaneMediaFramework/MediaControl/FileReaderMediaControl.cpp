#include "MediaControl/FileReaderMediaControl.h"

#include "MediaControl/FFmpegMediaControl.h"
#include "MediaSource/FileReaderBase.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace Corvane::Media {

FileReaderMediaControl::FileReaderMediaControl(QObject* parent, FileReaderBase* reader,
                                               FFmpegFrameSource::Services sourceServices)
    : MediaControlBase(parent)
    , m_reader(reader)
{
    // Our containers are single files, never a sequence.
    m_frameSource = new FFmpegFrameSource(m_reader->frameQueue(), false, sourceServices);
    connect(m_reader, &FileReaderBase::openResult, this, &FileReaderMediaControl::onOpenResult,
            Qt::QueuedConnection);
    m_reader->start();
    m_frameSource->start();
}

FileReaderMediaControl::~FileReaderMediaControl()
{
    close();
    delete m_frameSource;
    m_frameSource = nullptr;
    delete m_reader;
    m_reader = nullptr;
}

FrameSourceBase* FileReaderMediaControl::source() const
{
    return m_frameSource;
}

void FileReaderMediaControl::open()
{
    if (!m_reader)
        return;
    m_path = FFmpegMediaControl::localPathOf(m_mediaParam.localResource);
    renewMediaId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (m_frameSource) {
        m_frameSource->setPlaybackState(PlayingState);
        m_frameSource->setStatus(FrameSourceBase::Loading);
        if (m_mediaParam.pausedOpen)
            pause();
    }
    m_reader->open(QDir::toNativeSeparators(m_path));
    if (m_frameSource)
        m_frameSource->setMediaName(QFileInfo(m_path).fileName());
}

void FileReaderMediaControl::onOpenResult(Error error)
{
    if (m_frameSource) {
        switch (error) {
        case NoError: m_frameSource->setSupportTimeline(true); break;
        case FormatError: m_frameSource->setStatus(FrameSourceBase::Failed_InvalidFormat); break;
        case PasswordRequired: m_frameSource->setStatus(FrameSourceBase::Failed_PasswordRequired); break;
        default: m_frameSource->setStatus(FrameSourceBase::Failed_InvalidMedia); break;
        }
    }
    emit openResult(error);
}

void FileReaderMediaControl::close()
{
    if (m_reader)
        m_reader->close();
}

void FileReaderMediaControl::setSpeed(float playbackSpeed, qlonglong lastPlaybackTimeMsec)
{
    if (FFmpegMediaControl::speedChangeNeedsNewSerial(m_speed, playbackSpeed))
        ++m_serial;
    m_speed = playbackSpeed;
    m_reader->setSpeed(playbackSpeed, lastPlaybackTimeMsec, m_serial);
    m_frameSource->setSpeed(playbackSpeed, m_serial);
}

void FileReaderMediaControl::seek(qlonglong playbackTimeMsec)
{
    ++m_serial;
    m_reader->seek(playbackTimeMsec, m_serial);
    m_frameSource->seek(playbackTimeMsec, m_serial);
}

void FileReaderMediaControl::play(qlonglong lastPlaybackTimeMsec)
{
    if (m_speed < 0.0f)
        ++m_serial;
    m_reader->play(lastPlaybackTimeMsec, m_speed, m_serial);
    m_frameSource->play(m_speed, m_serial);
    m_frameSource->setPlaybackState(PlayingState);
}

void FileReaderMediaControl::pause()
{
    m_lastDirection = m_speed >= 0.0f ? 1 : 2;
    m_reader->pause(m_serial);
    m_frameSource->pause(m_serial);
    m_frameSource->setPlaybackState(PausedState);
}

void FileReaderMediaControl::step(bool isForward, qlonglong lastPlaybackTimeMsec)
{
    if (!isForward || m_lastDirection != 1)
        ++m_serial;
    m_lastDirection = isForward ? 1 : 2;
    m_reader->step(isForward, lastPlaybackTimeMsec, m_serial);
    m_frameSource->step(isForward, m_serial);
}

void FileReaderMediaControl::sleep(bool isOn)
{
    m_reader->sleep(isOn);
    m_frameSource->sleep(isOn);
    if (!isOn)
        m_frameSource->setStatus(FrameSourceBase::Loading);
}

void FileReaderMediaControl::checkPassword(QString password)
{
    if (m_reader)
        m_reader->checkPassword(password);
}

QMap<qint64, qint64> FileReaderMediaControl::getTimeline()
{
    return m_reader ? m_reader->getTimeline() : QMap<qint64, qint64>{};
}

bool FileReaderMediaControl::checkDualStream() { return false; }
bool FileReaderMediaControl::changeStreamType(CorvaneMediaParam::StreamType) { return false; }
bool FileReaderMediaControl::switchingOpen(const CorvaneMediaParam*) { return false; }
bool FileReaderMediaControl::setLocalRecording(bool, QString, QString, int) { return false; }
void FileReaderMediaControl::updatePlaybackStatus(bool, float) {}
void FileReaderMediaControl::setAutoHighProfile(bool) {}

} // namespace Corvane::Media
