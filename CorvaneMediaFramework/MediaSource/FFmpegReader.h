#pragma once

#include "MediaControl/MediaControlBase.h"
#include "MediaSource/MediaClock.h"
#include "MediaSource/WakeSignal.h"
#include "Runnable/MediaRunnable.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace Corvane::Media {

class MediaSourceFrameQueue;

// Demultiplexes an ordinary media file (MP4, Matroska, FLV, ...) on its own
// media worker and queues its packets as encoded frames for a file frame
// source: codec parameters first, then video, audio, SubRip subtitles and
// the packets of a binary data track (the till text a recorder stores with
// its video), each stamped with the seek serial in force. At the end of the file it
// starts again from the beginning.
//
// Requests (open, close, play, pause, speed, seek, step, sleep) come from
// any thread: they only set flags under the request lock, and the worker
// applies them at the start of its next pass. A request carrying the serial
// already in force never moves the read position; a new serial clears the
// queue and seeks.
//
// Only regular local files are opened. The file is read through our own I/O
// context over a descriptor checked to be a regular file, and the demuxer
// may open nothing else (no protocols but "file", and every nested open is
// refused), so a playlist or concat list cannot reach other files or URLs.
class FFmpegReader : public QObject, public MediaRunnable
{
    Q_OBJECT
public:
    // The reader stops reading while the queue holds more than this.
    static constexpr size_t kMaxQueuedFrames = 100;
    // Bytes dropped from the start of the first packet that gets the stream's
    // extradata in front (MPEG-4 part 2 in MP4, FLV or Matroska).
    static constexpr int kPrependSkipBytes = 3;

    // `clock` empty: the monotonic clock. The worker starts with start().
    explicit FFmpegReader(std::shared_ptr<IMediaClock> clock = {}, QObject* parent = nullptr);
    ~FFmpegReader() override;

    // --- requests (any thread) ----------------------------------------------
    void open(const QString& path);
    void close();
    void seek(qint64 timeMsec, uint8_t serial);
    void setSpeed(float speed, qint64 lastPlaybackTimeMsec, uint8_t serial);
    void play(qint64 lastPlaybackTimeMsec, float speed, uint8_t serial);
    void pause(uint8_t serial);
    void step(bool forward, qint64 lastPlaybackTimeMsec, uint8_t serial);
    void sleep(bool on);

    // How much of a file the demuxer may read, and how much of its time,
    // to recognise it and find its streams (0: FFmpeg's defaults, 5 MB and
    // 5 s). Applies from the next open. The fuzz target keeps both small.
    void setProbeLimits(int64_t bytes, int64_t durationUsec);

    std::shared_ptr<MediaSourceFrameQueue> frameQueue() const { return m_queue; }
    // Of the open file, 0 without a video stream (ms).
    qint64 duration() const { return m_duration.load(); }
    std::string filePath() const;

    // The payload of a video packet: the packet itself, or with `prepend` the
    // extradata followed by the packet without its first kPrependSkipBytes
    // bytes. False (nothing to queue) for a packet too short for that.
    static bool buildVideoPayload(const uint8_t* extradata, int extradataSize, const uint8_t* packet,
                                  int packetSize, bool prepend, std::vector<uint8_t>& payload);
    // The system's codec numbers of FFmpeg codec ids (0 for any other).
    static int videoCodecOf(int codecId);
    static int audioCodecOf(int codecId);

signals:
    // Emitted on the worker thread; connect queued or automatically.
    void openResult(Corvane::Media::MediaControlBase::Error error);

protected:
    void loopTask() override;

private:
    // Worker side.
    void applyRequests();
    int64_t readOnce();   // the pass's wait in ns (0: none), IMediaClock::kNoDeadline: until a request
    void openNow();
    void closeNow();
    // Closes the file with a FormatError when a video stream declares a
    // picture beyond DecoderManager::kMaxPicturePixels.
    bool refuseLargePictures();
    bool seekNow(qint64 timeMsec, bool backward);
    void resetPlay();
    void pushVideoFrame(AVPacket* packet);
    void pushAudioFrame(AVPacket* packet);
    void pushSubtitleFrame(AVPacket* packet);
    void pushMetadataFrame(AVPacket* packet);
    void wait(int64_t ns);
    void raise();

    std::shared_ptr<MediaSourceFrameQueue> m_queue;
    std::shared_ptr<IMediaClock> m_clock;
    WakeSignal m_wake;
    std::atomic<bool> m_stopping{false};

    // Requests, guarded by m_requestMutex.
    mutable std::mutex m_requestMutex;
    std::string m_path;
    bool m_reqOpen = false;
    bool m_reqClose = false;
    bool m_reqSpeed = false;
    bool m_reqSeek = false;
    bool m_reqPlay = false;
    bool m_reqPause = false;
    bool m_reqStep = false;
    bool m_reqSleep = false;
    float m_requestedSpeed = 1.0f;
    qint64 m_requestedTimeMsec = 0;
    bool m_requestedStepForward = true;
    bool m_requestedSleep = false;
    uint8_t m_requestedSerial = 0;
    int64_t m_probeBytes = 0;
    int64_t m_probeDurationUsec = 0;

    // Playback state (worker thread).
    float m_speed = 1.0f;
    uint8_t m_serial = 0;
    bool m_hold = false;
    bool m_sleeping = false;
    qint64 m_resumeTimeMsec = 0;
    const bool m_loop = true;

    // The open file (worker thread).
    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;
    int m_fd = -1;
    AVPacket* m_packet = nullptr;
    AVPacket* m_spare = nullptr;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    AVStream* m_subtitleStream = nullptr;
    AVStream* m_metadataStream = nullptr;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    int m_subtitleIndex = -1;
    int m_metadataIndex = -1;
    float m_frameRate = 0.0f;
    int m_width = 0;
    int m_height = 0;
    std::atomic<qint64> m_duration{0};
    int m_videoCounter = 0;
    int m_audioCounter = 0;
    int m_subtitleCounter = 0;
    int m_metadataCounter = 0;
    bool m_prependExtradata = false;
    bool m_firstFramePending = true;
    qint64 m_firstVideoTimeMsec = 0;
    qint64 m_lastVideoTimeMsec = 0;
};

} // namespace Corvane::Media
