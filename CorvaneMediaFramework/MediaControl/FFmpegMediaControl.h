#pragma once

#include "MediaControlBase.h"

#include "MediaSource/FFmpegFrameSource.h"

#include <cstdint>
#include <memory>

namespace Corvane::Media {

class FFmpegReader;

// The media control of an ordinary local media file: owns a reader that
// demultiplexes the file and a file frame source that decodes and paces it.
// Needs no core. Every play, pause, speed, seek and step request carries a
// one-byte seek serial to both; the serial changes on every seek, on a play
// while playing backwards, on a backward step or a forward step after a
// backward move, and on a speed change that flips direction or crosses the
// border of [0, 2], and frames of another serial are dropped.
//
// Threads: every slot runs on the GUI thread; the reader's open result comes
// back to it queued.
class FFmpegMediaControl : public MediaControlBase
{
    Q_OBJECT
public:
    // `sourceServices` lets a test give the reader and the source its clock.
    FFmpegMediaControl(QObject* parent, bool isSequence, FFmpegFrameSource::Services sourceServices = {});
    ~FFmpegMediaControl() override;

    FrameSourceBase* source() const override;
    FFmpegFrameSource* frameSource() const { return m_frameSource; }
    FFmpegReader* reader() const { return m_reader; }
    uint8_t seekSerial() const { return m_serial; }

    void open() override;
    void close() override;
    void setSpeed(float playbackSpeed, qlonglong lastPlaybackTimeMsec) override;
    void seek(qlonglong playbackTimeMsec) override;
    void play(qlonglong lastPlaybackTimeMsec) override;
    void pause() override;
    void step(bool isForward, qlonglong lastPlaybackTimeMsec) override;
    bool checkDualStream() override;
    bool changeStreamType(CorvaneMediaParam::StreamType streamType) override;
    bool switchingOpen(const CorvaneMediaParam* param) override;
    using MediaControlBase::setLocalRecording;
    bool setLocalRecording(bool recordingStart, QString filePath, QString fileName, int duration) override;
    void checkPassword(QString password) override;
    QMap<qint64, qint64> getTimeline() override;
    void updatePlaybackStatus(bool isPlay, float speed) override;
    void setAutoHighProfile(bool isHigh) override;
    void sleep(bool isOn) override;

    // Whether a speed change from `from` to `to` must move to a new serial.
    static bool speedChangeNeedsNewSerial(float from, float to);
    // The local file path of a resource URL (empty for a remote URL).
    static QString localPathOf(const QUrl& resource);

private:
    void onOpenResult(Corvane::Media::MediaControlBase::Error error);

    FFmpegReader* m_reader = nullptr;
    FFmpegFrameSource* m_frameSource = nullptr;
    QString m_path;
    uint8_t m_serial = 0;
    float m_speed = 1.0f;
    int m_lastDirection = 0; // 0 none, 1 forward, 2 backward
};

} // namespace Corvane::Media
