#include "AudioInputManager.h"

#include "CoreLink/IMediaCoreLink.h"
#include "Decoder/PcmuEncoder.h"
#include "Log.h"
#include "Media/AudioSourceFrame.h"
#include "Requests/DeviceMediaRequests.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioInput>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <vector>

namespace Corvane::Media {

namespace {

constexpr const char* kAudioInputManagerTag = "[AudioInputManager] ";

QMutex gInputInstanceMutex;
QPointer<AudioInputManager> gInputInstance;

QAudioFormat captureFormat()
{
    QAudioFormat format;
    format.setSampleRate(AudioInputManager::kSampleRate);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec("audio/pcm");
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

} // namespace

AudioInputManager* AudioInputManager::instance()
{
    QMutexLocker lock(&gInputInstanceMutex);
    if (!gInputInstance && !QCoreApplication::closingDown())
        gInputInstance = new AudioInputManager();
    return gInputInstance.data();
}

void AudioInputManager::ensureInstance() { instance(); }

AudioInputManager::AudioInputManager(QObject* parent)
    : QObject(parent)
{
    connect(this, &AudioInputManager::enableChanged, this, &AudioInputManager::audioInputStatusChange);
    connect(&m_captureBuffer, &QBuffer::bytesWritten, this, &AudioInputManager::onCaptureWritten);
}

AudioInputManager::~AudioInputManager()
{
    stopCapture();
}

void AudioInputManager::setCoreLink(std::shared_ptr<IMediaCoreLink> link)
{
    m_link = std::move(link);
    m_warnedNoRight = false;
}

std::string AudioInputManager::keyOf(const std::string& deviceId, const std::string& channelId)
{
    return deviceId + "_" + channelId;
}

bool AudioInputManager::setStatus(const std::string& deviceId, const std::string& channelId, bool on)
{
    const std::string key = keyOf(deviceId, channelId);
    CLOG_INFO(kAudioInputManagerTag, "AudioInputManager::setStatus guid={} on={}", key, on);
    bool empty = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (on) {
            // The operator's voice leaves this machine only for a user who
            // may use the microphone; without a core there is no such user.
            if (!m_link || !m_link->GetUserPermission().mic) {
                CLOG_WARN(kAudioInputManagerTag, "AudioInputManager::setStatus guid={} refused: no microphone right", key);
                return false;
            }
            if (m_talkChannels.count(key) == 0) {
                CLOG_INFO(kAudioInputManagerTag, "AudioInputManager::setStatus1 guid={} on={}", key, on);
                m_talkChannels.emplace(key, TalkChannel{deviceId, channelId});
            } else {
                CLOG_ERROR(kAudioInputManagerTag, "AudioInputManager::setStatus2 guid={} on={}", key, on);
            }
        } else if (m_talkChannels.erase(key) == 0) {
            CLOG_ERROR(kAudioInputManagerTag, "AudioInputManager::setStatus3 guid={} on={}", key, on);
        }
        empty = m_talkChannels.empty();
    }
    const bool result = setEnable(!empty);
    if (!result) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_talkChannels.erase(key);
    }
    return result;
}

bool AudioInputManager::getStatus(const std::string& deviceId, const std::string& channelId) const
{
    const std::string key = keyOf(deviceId, channelId);
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        found = m_talkChannels.count(key) != 0;
    }
    CLOG_DEBUG(kAudioInputManagerTag, "AudioInputManager::getStatus guid={} {}", key, found ? "true" : "false");
    return found;
}

int AudioInputManager::pendingBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_collected.size();
}

bool AudioInputManager::setEnable(bool onOff)
{
    if (onOff == m_enable)
        return true;
    CLOG_INFO(kAudioInputManagerTag, "Set audio enabled::{}", onOff);
    m_enable = onOff;
    if (onOff) {
        const QAudioFormat format = captureFormat();
        const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
        const bool available = !device.isNull() && device.isFormatSupported(format)
                               && device.deviceName() != QLatin1String(kNullMonitorName);
        if (!available) {
            CLOG_WARN(kAudioInputManagerTag, "AudioInputManager::setEnable mic unavailable, device={}",
                      device.isNull() ? std::string("none") : device.deviceName().toStdString());
            m_enable = false;
            return false;
        }
        CLOG_INFO(kAudioInputManagerTag, "AudioInputManager::setEnable inputDevice={}", device.deviceName().toStdString());
        delete m_audioInput;
        m_audioInput = new QAudioInput(device, format, this);
    }
    emit enableChanged();
    return true;
}

void AudioInputManager::audioInputStatusChange()
{
    CLOG_INFO(kAudioInputManagerTag, "AudioInputManager audioInputStatusChange m_enable={}", m_enable);
    if (!m_enable) {
        stopCapture();
        return;
    }
    if (!m_audioInput)
        return;
    if (m_captureBuffer.isOpen())
        m_captureBuffer.close();
    m_captureBuffer.buffer().clear();
    m_captureBuffer.open(QIODevice::WriteOnly);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_collected.clear();
        m_collecting = true;
    }
    m_audioInput->start(&m_captureBuffer);
    if (m_audioInput->error() != QAudio::NoError)
        CLOG_WARN(kAudioInputManagerTag, "AudioInputManager::m_audioInput.start failed, error={}",
                  static_cast<int>(m_audioInput->error()));
    else
        CLOG_INFO(kAudioInputManagerTag, "AudioInputManager::m_audioInput.start");
    start();
}

void AudioInputManager::stopCapture()
{
    if (m_captureBuffer.isOpen())
        m_captureBuffer.close();
    stop();
    if (m_audioInput) {
        m_audioInput->stop();
        delete m_audioInput;
        m_audioInput = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_collecting = false;
    m_collected.clear();
}

void AudioInputManager::onCaptureWritten()
{
    QByteArray& captured = m_captureBuffer.buffer();
    if (captured.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_collecting)
            m_collected.append(captured);
    }
    captured.clear();
    m_captureBuffer.seek(0);
}

void AudioInputManager::loopTask()
{
    QByteArray block;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // More than one block, not exactly one: a block is cut only once the
        // capture has moved past it.
        if (m_collected.size() > kBlockBytes) {
            block = m_collected.left(kBlockBytes);
            m_collected.remove(0, kBlockBytes);
        }
    }
    if (!block.isEmpty()) {
        if (!m_encoder)
            m_encoder = std::make_unique<PcmuEncoder>();
        std::shared_ptr<AudioSourceFrame> encoded;
        if (m_encoder->encode(reinterpret_cast<const uint8_t*>(block.constData()), block.size(), encoded)) {
            ++m_encodedBlocks;
            // The link is used on the manager's own thread; the hop is dropped
            // when the manager is gone.
            QMetaObject::invokeMethod(
                this, [this, encoded] { sendBlock(encoded); }, Qt::QueuedConnection);
        }
    }
    idleWait(std::chrono::milliseconds(kSendPeriodMs));
}

void AudioInputManager::sendBlock(const std::shared_ptr<AudioSourceFrame>& frame)
{
    if (!m_link || !m_enable)
        return;
    if (!m_link->GetUserPermission().mic) {
        if (!m_warnedNoRight)
            CLOG_WARN(kAudioInputManagerTag, "talk audio dropped: the user has no microphone right");
        m_warnedNoRight = true;
        return;
    }
    m_warnedNoRight = false;
    std::vector<TalkChannel> channels;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        channels.reserve(m_talkChannels.size());
        for (const auto& entry : m_talkChannels)
            channels.push_back(entry.second);
    }
    for (const auto& channel : channels) {
        auto request = std::make_shared<Device::DeviceSendTalkDataRequest>();
        request->deviceID = channel.deviceId;
        request->channelID = channel.channelId;
        request->audioFrame = frame;
        // The operation is declared by the device-client interface the core
        // inherits, so the request type is named explicitly.
        m_link->Send<Device::DeviceSendTalkDataRequest>(&Core::ICoreService::DeviceSendTalkData, this, request);
    }
}

} // namespace Corvane::Media
