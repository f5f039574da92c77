#pragma once

#include "Decoder/AudioOutputFrame.h"
#include "Runnable/MediaRunnable.h"

#include <QAudioFormat>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class QAudioOutput;

namespace Corvane::Media {

// The process-wide speaker. Players push the decoded audio of the one player
// whose sound is on; a worker on the media pool writes it to a single
// QAudioOutput in push mode. The output is made again whenever the audio
// format or the producing frame source changes, so switching the sound from
// one tile to another starts clean instead of mixing two streams.
//
// Threads: onNewAudioFrame from any thread; enable/volume from the GUI
// thread; the output itself only ever on the worker thread (it is created,
// written and destroyed there).
class AudioOutputManager : public QObject, public MediaRunnable
{
    Q_OBJECT
    Q_PROPERTY(bool enable READ enable WRITE setEnable NOTIFY enableChanged)
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
public:
    static constexpr int kIdleWaitMs = 5;
    static constexpr int kFrameWaitMs = 2;
    static constexpr int kBufferFrames = 16;

    // The singleton, made on first use (no parent); null once the
    // application is closing down and none exists.
    static AudioOutputManager* instance();
    static void ensureInstance();

    // Starts the worker at once. Tests make their own instance.
    explicit AudioOutputManager(QObject* parent = nullptr);
    ~AudioOutputManager() override;

    AudioOutputManager(const AudioOutputManager&) = delete;
    AudioOutputManager& operator=(const AudioOutputManager&) = delete;

    // Queues one decoded frame for playing. Null frames are ignored.
    void onNewAudioFrame(const AudioOutputFrameSharedPtr& frame);

    bool enable() const { return m_enable.load(); }
    int volume() const { return m_volume.load(); }

    // Read-outs for tests and diagnostics: how often the output was made
    // again, and how many frames still wait.
    int resetCount() const { return m_resetCount.load(); }
    size_t queuedFrames() const;

signals:
    void volumeChanged();
    void enableChanged();

public slots:
    void setEnable(bool onOff);
    void setVolume(int volume);

protected:
    void loopTask() override;

private:
    AudioOutputFrameSharedPtr takeFrame();
    void resetOutput(const AudioOutputFrame& frame);
    void applyVolume();
    void releaseOutput();
    qreal outputVolume() const;

    mutable std::mutex m_queueMutex;
    std::deque<AudioOutputFrameSharedPtr> m_queue;

    // Worker-thread state.
    QAudioOutput* m_output = nullptr;
    QPointer<QIODevice> m_device;
    QAudioFormat m_format;
    QString m_sourceId;
    bool m_appliedEnable = false;
    int m_appliedVolume = 100;

    std::atomic<bool> m_enable{false};
    std::atomic<int> m_volume{100};
    std::atomic<int> m_resetCount{0};

    // Shutdown hand-shake: the output must die on the thread that made it.
    std::mutex m_shutdownMutex;
    std::condition_variable m_shutdownCond;
    std::atomic<bool> m_shutdownRequested{false};
    bool m_outputReleased = false; // under m_shutdownMutex once requested
};

} // namespace Corvane::Media
