#pragma once

#include "MediaSource/DecodeFailureLog.h"
#include "MediaSource/FrameSourceBase.h"
#include "MediaSource/MediaClock.h"
#include "MediaSource/WakeSignal.h"
#include "Runnable/MediaRunnable.h"

#include <QSize>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace Corvane::Media {

class AudioDecoder;
class DecoderManager;
class MediaSourceFrameQueue;
class VideoDecoder;
struct MediaSourceFrameBase;
struct VideoSourceFrame;

// The frame source of a local file: takes the frames a file reader queued,
// paces video by its own timestamps at the playing speed, decodes video and
// audio, and hands pictures, sound, metadata and subtitles to the player.
// It knows nothing of devices, and drops frames whose seek serial is not the
// one in force.
//
// Pacing: a video frame is due once the play clock (monotonic time since the
// last presented frame, times the speed, plus what was left over) has covered
// its distance in time from the last presented frame. The worker sleeps until
// the next frame is due, the statistics second ends, a frame enters an empty
// queue or a request arrives; it does not poll.
//
// Threads: requests come from any thread and are applied by the worker at
// the start of its next step; setMediaName runs on the GUI thread.
class FFmpegFrameSource : public FrameSourceBase, public MediaRunnable
{
    Q_OBJECT
public:
    struct Services
    {
        std::shared_ptr<IMediaClock> clock;       // empty: the monotonic clock
        DecoderManager* decoderManager = nullptr; // null: the process-wide manager
    };

    FFmpegFrameSource(std::shared_ptr<MediaSourceFrameQueue> queue, bool isSequence, QObject* parent = nullptr);
    FFmpegFrameSource(std::shared_ptr<MediaSourceFrameQueue> queue, bool isSequence, Services services,
                      QObject* parent = nullptr);
    ~FFmpegFrameSource() override;

    // --- requests from the control (any thread) ---------------------------
    void play(float speed, uint8_t seekSerial);
    void setSpeed(float speed, uint8_t seekSerial);
    void pause(uint8_t seekSerial);
    void seek(qint64 timeMsec, uint8_t seekSerial);
    void step(bool isForward, uint8_t seekSerial);
    void sleep(bool isOn);
    // GUI thread: the name shown and logged; a file can always be played back.
    void setMediaName(const QString& name) override;

    void requestLastVideoFrame() override;
    void requestLastOriginalVideoImage() override;
    void setOutputSize(QSize size) override;
    void setKeepOriginalSize(bool keep) override;
    void setOutputFormat(int format) override;
    void setOutputMaxLength(int maxLength) override;

    const std::shared_ptr<MediaSourceFrameQueue>& frameQueue() const { return m_queue; }

protected:
    void loopTask() override;

private:
    static constexpr int64_t kInvalidTimestamp = std::numeric_limits<int64_t>::min();

    int64_t step(int64_t now); // the next deadline
    void processRequests(int64_t now);
    void updateStatistics(int64_t now);
    // Handles the frame at the front; false when it has to wait (*dueNs).
    bool handleFrontFrame(int64_t now, const std::shared_ptr<MediaSourceFrameBase>& frame, bool* presented,
                          int64_t* dueNs);
    bool handleVideoFrame(int64_t now, const std::shared_ptr<VideoSourceFrame>& frame, int64_t* dueNs);
    void handleAudioFrame(const std::shared_ptr<MediaSourceFrameBase>& frame);
    void handleMetaFrame(const std::shared_ptr<MediaSourceFrameBase>& frame);
    void handleSubtitleFrame(const std::shared_ptr<MediaSourceFrameBase>& frame);
    void updateVideoInfo(const VideoSourceFrame& frame, int method);
    void resetStatistics(int64_t now);
    void raise();

    std::shared_ptr<MediaSourceFrameQueue> m_queue;
    Services m_services;
    bool m_isSequence;
    VideoDecoder* m_videoDecoder = nullptr;
    AudioDecoder* m_audioDecoder = nullptr;
    VideoDecoder* m_auxVideoDecoder = nullptr;
    WakeSignal m_wake;
    std::atomic<bool> m_stopping{false};

    // Requests, guarded by m_requestMutex.
    std::mutex m_requestMutex;
    bool m_reqSetSpeed = false;
    bool m_reqSeek = false;
    bool m_reqPlay = false;
    bool m_reqPause = false;
    bool m_reqStep = false;
    bool m_reqSleep = false;
    bool m_reqLastVideoFrame = false;
    bool m_reqLastOriginalImage = false;
    bool m_reqOutputFormat = false;
    bool m_reqOutputMaxLength = false;
    uint8_t m_requestedSerial = 0;
    float m_requestedSpeed = 1.0f;
    bool m_requestedStepForward = true;
    bool m_requestedSleep = false;
    QSize m_requestedOutputSize{-1, -1};
    bool m_requestedKeepOriginal = false;
    int m_requestedOutputFormat = 0;
    int m_requestedMaxLength = 0;
    std::string m_workerName;
    bool m_nameChanged = false;

    // Worker state.
    uint8_t m_serial = 0;
    float m_speed = 1.0f;
    bool m_stepForward = false;
    bool m_sleeping = false;
    bool m_audioEnabled = false;
    QSize m_outputSize{-1, -1};
    bool m_keepOriginal = false;
    int64_t m_lastTimestamp = kInvalidTimestamp;
    int64_t m_lastClockNs = 0;
    int64_t m_carryUsec = 0;
    int m_lastVideoCodec = -1;
    int m_lastDecodeMethod = -1;
    int m_lastAudioCodec = -1;
    int64_t m_periodStartNs = 0;
    uint64_t m_periodFrames = 0;
    uint64_t m_periodBytes = 0;
    DecodeFailureLog m_decodeLog{"[FFmpegFrameSource] "};
    // Failed decodes since the file opened while no picture has been shown.
    int m_failedDecodes = 0;
    bool m_shownSinceOpen = false;
};

} // namespace Corvane::Media
