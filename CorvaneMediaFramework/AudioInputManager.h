#pragma once

#include "Runnable/MediaRunnable.h"

#include <QBuffer>
#include <QByteArray>
#include <QObject>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class QAudioInput;

namespace Corvane::Media {

class IMediaCoreLink;
class PcmuEncoder;
struct AudioSourceFrame;

// The operator's microphone, carried to every device channel whose talk is
// on. Capture runs while at least one channel talks: 8 kHz mono 16-bit from
// the default input, cut into 100 ms blocks, encoded as PCMU (800 bytes a
// block) and sent through the core to each talking channel's back channel.
//
// A block leaves only through the core link and only while the logged-in
// user holds the microphone right; without a link (the stand-alone player)
// nothing is sent. Threads: everything but the worker runs on the thread the
// manager lives on (the GUI thread), which is also where the link is used;
// the worker encodes on the media pool and hands each block back.
class AudioInputManager : public QObject, public MediaRunnable
{
    Q_OBJECT
    Q_PROPERTY(bool enable READ enable WRITE setEnable NOTIFY enableChanged)
public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kBlockBytes = 1600; // 800 samples = 100 ms
    static constexpr int kSendPeriodMs = 50;
    // PulseAudio's monitor of its own null sink: a system with no real
    // microphone reports it as the default input.
    static constexpr const char* kNullMonitorName = "auto_null.monitor";

    static AudioInputManager* instance();
    static void ensureInstance();

    explicit AudioInputManager(QObject* parent = nullptr);
    ~AudioInputManager() override;

    AudioInputManager(const AudioInputManager&) = delete;
    AudioInputManager& operator=(const AudioInputManager&) = delete;

    // The core the blocks go to; null (the default) sends nothing.
    void setCoreLink(std::shared_ptr<IMediaCoreLink> link);

    // Registers (on) or unregisters (off) a talking channel and switches the
    // capture to match. False when the channel could not be switched on: no
    // usable microphone, or the user lacks the microphone right.
    bool setStatus(const std::string& deviceId, const std::string& channelId, bool on);
    bool getStatus(const std::string& deviceId, const std::string& channelId) const;

    bool enable() const { return m_enable; }

    // Read-outs for tests: bytes captured and not yet cut into a block, and
    // blocks encoded so far.
    int pendingBytes() const;
    int encodedBlocks() const { return m_encodedBlocks.load(); }

signals:
    void enableChanged();
    void micUnavailable();

public slots:
    bool setEnable(bool onOff);
    void audioInputStatusChange();

protected:
    void loopTask() override;

private:
    struct TalkChannel
    {
        std::string deviceId;
        std::string channelId;
    };

    static std::string keyOf(const std::string& deviceId, const std::string& channelId);
    void onCaptureWritten();
    void sendBlock(const std::shared_ptr<AudioSourceFrame>& frame);
    void stopCapture();

    bool m_enable = false;
    QAudioInput* m_audioInput = nullptr;
    QBuffer m_captureBuffer;
    std::shared_ptr<IMediaCoreLink> m_link;
    bool m_warnedNoRight = false;

    // Shared with the worker.
    mutable std::mutex m_mutex;
    QByteArray m_collected;
    bool m_collecting = false;
    std::map<std::string, TalkChannel> m_talkChannels;

    // Worker only.
    std::unique_ptr<PcmuEncoder> m_encoder;
    std::atomic<int> m_encodedBlocks{0};
};

} // namespace Corvane::Media
