#pragma once

#include "MediaControl/MediaControlBase.h"
#include "MediaSource/MediaClock.h"
#include "MediaSource/WakeSignal.h"
#include "Runnable/MediaRunnable.h"

#include <Crypto/AesCipher.h>

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QRectF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Corvane::Media {

class MediaSourceFrameQueue;

// The common part of the readers of our own container files: turns a file
// into encoded frames in an output queue on its own media worker. Requests
// (open, close, password, play, pause, speed, seek, step, sleep) come from
// any thread and only set a flag under the request lock; the worker applies
// them in a fixed order at the start of its next pass, before it reads the
// next record. A seek is carried by the serial: a request with the serial in
// force never moves the read position, a new serial clears the queue,
// restarts the frame numbering and seeks.
//
// Subclasses supply the file format through the nine operations below; the
// base keeps the request state, the read loop, the timing rules for video
// records, the audio frames and the password state.
class FileReaderBase : public QObject, public MediaRunnable
{
    Q_OBJECT
public:
    // The reader stops reading while the queue holds more than this.
    static constexpr size_t kMaxQueuedFrames = 100;
    // Gap between video records that counts as a jump in time (ms).
    static constexpr qint64 kDiscontinuityMsec = 3100;
    // Key-frame distances at or above this are not taken as the interval (ms).
    static constexpr qint64 kKeyFrameIntervalLimitMsec = 5100;

    // `clock` empty: the monotonic clock. The owner starts the worker.
    explicit FileReaderBase(std::shared_ptr<IMediaClock> clock = {}, QObject* parent = nullptr);
    ~FileReaderBase() override;

    // --- requests (any thread) ----------------------------------------------
    void open(const QString& path);
    void close();
    void checkPassword(const QString& password);
    void seek(qint64 timeMsec, uint8_t serial);
    void setSpeed(float speed, qint64 lastPlaybackTimeMsec, uint8_t serial);
    void play(qint64 lastPlaybackTimeMsec, float speed, uint8_t serial);
    void pause(uint8_t serial);
    void step(bool forward, qint64 lastPlaybackTimeMsec, uint8_t serial);
    void sleep(bool on);

    std::shared_ptr<MediaSourceFrameQueue> frameQueue() const { return m_queue; }
    // Recorded ranges, start to end (ms).
    QMap<qint64, qint64> getTimeline();

signals:
    // Emitted on the worker thread; connect queued or automatically.
    void openResult(Corvane::Media::MediaControlBase::Error error);

protected:
    // --- the file format (worker thread) ------------------------------------
    // Opens the requested path (release() first); must emit openResult.
    virtual void _open() = 0;
    // Moves the read position for a jump to `timeMsec`.
    virtual void _seek(qint64 timeMsec) = 0;
    // Tries the requested password; emits openResult(NoError) on success.
    virtual void _checkPassword() = 0;
    // Closes the file and clears the per-file state.
    virtual void release();
    // Builds a video frame from the last record and pushes it.
    virtual void pushVideoFrame() = 0;
    // Reads the next record into the last-record fields; false when none.
    virtual bool readNextFrame() = 0;
    virtual void loadInfos() = 0;
    virtual void loadKeyFrameIndex() = 0;
    virtual void loadTimelines() = 0;

    void loopTask() override;

    // --- helpers for the subclasses ----------------------------------------
    // Opens `file` read-only on `path` for a reader of our own containers. A
    // path with another suffix than `suffix` is a FormatError; one that is not
    // a regular file (a pipe or device would block the worker) or cannot be
    // opened a ResourceError. Each is logged under `tag` as `reader`'s open
    // and emitted as openResult. True when the file is open.
    bool openContainerFile(QFile& file, const QString& path, const char* suffix, const char* tag,
                           const char* reader);
    // The interval and time-jump rules for a video record's header; sets
    // m_discontinuity.
    void applyVideoTimingRules(int frameType, qint64 timestampMsec);
    // At speeds outside [0, 2] only key frames are read: seeks past the
    // record just read and returns true; otherwise false.
    bool hopToNextKeyFrame(qint64 timestampMsec);
    void pushAudioFrame();
    // Stops the worker; subclass destructors call it before they release.
    void stopWorker();

    std::shared_ptr<MediaSourceFrameQueue> m_queue;

    // Requests (guarded by m_requestMutex).
    std::mutex m_requestMutex;
    QString m_requestedPath;
    QString m_requestedPassword;

    // Playback state (worker thread).
    float m_speed = 1.0f;
    uint8_t m_serial = 0;
    bool m_hold = false;
    bool m_sleeping = false;
    bool m_lastStepForward = true; // the direction of a seek at speed 0
    qint64 m_resumeTimeMsec = 0;

    // File state.
    QFile m_file;
    QDataStream m_stream;
    qint64 m_readPosition = 0;

    // The last record.
    int m_mediaType = 0; // 0 none, 1 video, 2 audio
    qint64 m_timestampMsec = 0;
    qint64 m_secondTimeMsec = 0;
    int m_storedSize = 0;
    int m_payloadSize = 0;
    int m_frameType = 0;
    int m_videoCodec = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_discontinuity = false;
    int m_audioCodec = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_bitsPerSample = 0;
    int m_bitrate = 0;
    QByteArray m_payload;
    QList<QRectF> m_maskRects;

    // Timing.
    qint64 m_lastVideoTimeMsec = 0;
    qint64 m_lastKeyFrameTimeMsec = 0;
    qint64 m_keyFrameIntervalMsec = 0;
    int m_videoCounter = 0;
    int m_audioCounter = 0;

    // File information, kept as read.
    QByteArray m_infoText1;
    QByteArray m_infoText2;
    QByteArray m_infoShort1;
    QByteArray m_infoShort2;
    int m_infoInt1 = 0;
    int m_infoInt2 = 0;
    qint64 m_infoTime1 = 0;
    qint64 m_infoTime2 = 0;
    int m_infoInt3 = 0;
    int m_infoInt4 = 0;

    // Password.
    bool m_encrypted = false;
    QByteArray m_passwordBlock;
    QString m_acceptedPassword;
    AesCipher m_cipher;

    // Index.
    QList<QPair<qint64, qint64>> m_keyFrameIndex; // time ms, file offset
    QList<QPair<qint64, qint64>> m_recordedRanges; // start ms, end ms

private:
    void applyRequests();
    void resetForSerial();

    std::shared_ptr<IMediaClock> m_clock;
    WakeSignal m_wake;
    std::atomic<bool> m_stopping{false};

    bool m_reqOpen = false;
    bool m_reqClose = false;
    bool m_reqPassword = false;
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
};

} // namespace Corvane::Media
