#pragma once

#include "MediaControlBase.h"

#include "MediaSource/FFmpegFrameSource.h"

#include <QMap>
#include <QString>
#include <QUrl>

#include <cstdint>

namespace Corvane::Media {

class FileReaderBase;

// The media control of one of our own container files (exports, legacy
// backups): a container reader on its own worker and a file frame source
// that decodes and paces what it reads. Play, pause, speed, seek and step
// follow the ordinary file control, seek serial included; a password given
// by the user goes to the reader, and a correct one brings a second
// openResult(NoError).
//
// Threads: every slot runs on the GUI thread; the reader's open result
// comes back to it queued.
class FileReaderMediaControl : public MediaControlBase
{
    Q_OBJECT
public:
    ~FileReaderMediaControl() override;

    FrameSourceBase* source() const override;
    FFmpegFrameSource* frameSource() const { return m_frameSource; }
    FileReaderBase* reader() const { return m_reader; }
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

protected:
    // Takes the reader (not yet started); the subclass makes it.
    FileReaderMediaControl(QObject* parent, FileReaderBase* reader, FFmpegFrameSource::Services sourceServices);

private:
    void onOpenResult(Corvane::Media::MediaControlBase::Error error);

    FileReaderBase* m_reader = nullptr;
    FFmpegFrameSource* m_frameSource = nullptr;
    QString m_path;
    uint8_t m_serial = 0;
    float m_speed = 1.0f;
    int m_lastDirection = 0; // 0 none, 1 forward, 2 backward
};

} // namespace Corvane::Media
