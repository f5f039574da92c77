#include "AudioOutputManager.h"

#include "Log.h"

#include <QAudio>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace Corvane::Media {

namespace {

constexpr const char* kAudioOutputManagerTag = "[AudioManager] ";
// How long the destructor waits for the worker to drop the output on its own
// thread before it gives up and drops it itself.
constexpr std::chrono::seconds kShutdownBound{5};

QMutex gInstanceMutex;
QPointer<AudioOutputManager> gInstance;

} // namespace

AudioOutputManager* AudioOutputManager::instance()
{
    QMutexLocker lock(&gInstanceMutex);
    if (!gInstance && !QCoreApplication::closingDown())
        gInstance = new AudioOutputManager();
    return gInstance.data();
}

void AudioOutputManager::ensureInstance() { instance(); }

AudioOutputManager::AudioOutputManager(QObject* parent)
    : QObject(parent)
{
    CLOG_INFO(kAudioOutputManagerTag, "AudioOutputManager() THREAD START");
    start();
}

AudioOutputManager::~AudioOutputManager()
{
    // The output belongs to the worker's thread (its timers live there), so
    // the worker itself must stop and delete it before the loop ends.
    if (isRunning()) {
        std::unique_lock<std::mutex> lock(m_shutdownMutex);
        m_shutdownRequested = true;
        wake();
        m_shutdownCond.wait_for(lock, kShutdownBound, [this] { return m_outputReleased; });
    }
    stop();
    releaseOutput(); // worker never ran or did not answer in time
    CLOG_INFO(kAudioOutputManagerTag, "~AudioOutputManager() THREAD STOP");
}

void AudioOutputManager::onNewAudioFrame(const AudioOutputFrameSharedPtr& frame)
{
    if (!frame)
        return;
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        wasEmpty = m_queue.empty();
        m_queue.push_back(frame);
    }
    if (wasEmpty)
        wake();
}

size_t AudioOutputManager::queuedFrames() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

void AudioOutputManager::setEnable(bool onOff)
{
    if (m_enable.exchange(onOff) == onOff)
        return;
    emit enableChanged();
}

void AudioOutputManager::setVolume(int volume)
{
    const int clamped = std::clamp(volume, 0, 100);
    if (m_volume.exchange(clamped) == clamped)
        return;
    emit volumeChanged();
}

AudioOutputFrameSharedPtr AudioOutputManager::takeFrame()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_queue.empty())
        return nullptr;
    AudioOutputFrameSharedPtr frame = std::move(m_queue.front());
    m_queue.pop_front();
    return frame;
}

void AudioOutputManager::loopTask()
{
    if (m_shutdownRequested.load()) {
        std::lock_guard<std::mutex> lock(m_shutdownMutex);
        if (!m_outputReleased) {
            releaseOutput();
            m_outputReleased = true;
            m_shutdownCond.notify_all();
        }
    }
    if (m_outputReleased) {
        idleWait(std::chrono::milliseconds(kIdleWaitMs));
        return;
    }

    AudioOutputFrameSharedPtr frame = takeFrame();
    if (!frame) {
        idleWait(std::chrono::milliseconds(kIdleWaitMs));
        return;
    }

    if (!m_output || frame->format != m_format || frame->sourceId != m_sourceId)
        resetOutput(*frame);

    // One write per frame: when the output is full the rest of the frame is
    // dropped rather than letting the sound fall behind the picture.
    if (m_device && frame->buffer && frame->size > 0) {
        const qint64 written = m_device->write(reinterpret_cast<const char*>(frame->buffer), frame->size);
        if (written < frame->size)
            CLOG_DEBUG(kAudioOutputManagerTag, "audio output full, dropped {} of {} bytes, source={}",
                       frame->size - std::max<qint64>(written, 0), frame->size, m_sourceId.toStdString());
    }

    if (m_appliedVolume != m_volume.load() || m_appliedEnable != m_enable.load())
        applyVolume();

    idleWait(std::chrono::milliseconds(kFrameWaitMs));
}

void AudioOutputManager::resetOutput(const AudioOutputFrame& frame)
{
    CLOG_INFO(kAudioOutputManagerTag, "reset audio output");
    ++m_resetCount;
    releaseOutput();
    m_format = frame.format;
    m_sourceId = frame.sourceId;
    m_output = new QAudioOutput(m_format);
    m_output->setBufferSize(static_cast<int>(std::min<int64_t>(kBufferFrames * frame.size, INT32_MAX)));
    m_appliedEnable = m_enable.load();
    m_appliedVolume = m_volume.load();
    m_output->setVolume(outputVolume());
    m_device = m_output->start();
    if (!m_device)
        CLOG_WARN(kAudioOutputManagerTag, "audio output did not start, source={} rate={} channels={} error={}",
                  m_sourceId.toStdString(), m_format.sampleRate(), m_format.channelCount(),
                  static_cast<int>(m_output->error()));
}

void AudioOutputManager::applyVolume()
{
    m_appliedEnable = m_enable.load();
    m_appliedVolume = m_volume.load();
    if (m_output)
        m_output->setVolume(outputVolume());
}

qreal AudioOutputManager::outputVolume() const
{
    if (!m_appliedEnable)
        return 0.0;
    return QAudio::convertVolume(m_appliedVolume / 100.0, QAudio::LogarithmicVolumeScale,
                                 QAudio::LinearVolumeScale);
}

void AudioOutputManager::releaseOutput()
{
    if (!m_output)
        return;
    m_output->stop();
    delete m_output;
    m_output = nullptr;
    m_device = nullptr;
}

} // namespace Corvane::Media
