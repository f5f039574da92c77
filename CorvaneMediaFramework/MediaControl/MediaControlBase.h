#pragma once

#include "CorvaneMediaParam.h"

#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <string>

namespace Corvane::Media {

class FrameSourceBase;

// The common interface of every media control: the object that owns one
// media session for a player, opens and closes it, forwards playback
// requests and owns (or points to) the frame source that presents it. The
// player makes one control per opened item, hands it the open parameters,
// connects its signals and drives it through the slots below.
//
// Threads: every slot runs on the GUI thread.
class MediaControlBase : public QObject
{
    Q_OBJECT

public:
    enum Error {
        NoError = 0,
        FormatError = 1,
        ResourceError = 2,
        StreamTypeError = 3,
        PermissionError = 4,
        SessionFullError = 5,
        PasswordRequired = 6,
        ChannelClosedError = 7,
    };
    Q_ENUM(Error)

    enum PlaybackState { PlayingState = 0, PausedState = 1 };
    Q_ENUM(PlaybackState)

    // The control's own copy of the player's open parameters.
    struct MediaParamValues
    {
        int streamType = CorvaneMediaParam::LiveAuto;
        int sourceType = CorvaneMediaParam::Unknown;
        QUrl localResource;
        QString serviceId;
        QString deviceId;
        QString channelId;
        QString profileId;
        QString sessionId;
        QString posId;
        qint64 startTime = 0; // ms since 1970 UTC
        qint64 endTime = 0;
        double speed = 1.0;
        int trackId = -1;
        bool isPosPlayback = false;
        bool pausedOpen = false; // open a recorded stream paused
    };

    explicit MediaControlBase(QObject* parent = nullptr);
    ~MediaControlBase() override;

    const MediaParamValues& mediaParam() const { return m_mediaParam; }
    QString mediaId() const { return m_mediaId; }
    QSize outputSize() const { return m_outputSize; }
    double screenPixelRatio() const { return m_screenPixelRatio; }
    const std::string& macAddress() const { return m_macAddress; }

    // Copies every field of `param` (the unpublished paused flag too).
    static MediaParamValues ValuesOf(const CorvaneMediaParam& param);

signals:
    // The outcome of one open attempt that reached a result.
    void openResult(Corvane::Media::MediaControlBase::Error error);
    // A running local recording ended (time limit, stopped, or session closed).
    void localRecordingTimeout();
    void mediaIdChanged();

public slots:
    virtual Corvane::Media::FrameSourceBase* source() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual void setSpeed(float playbackSpeed, qlonglong lastPlaybackTimeMsec) = 0;
    virtual void seek(qlonglong playbackTimeMsec) = 0;
    virtual void play(qlonglong lastPlaybackTimeMsec) = 0;
    virtual void pause() = 0;
    virtual void step(bool isForward, qlonglong lastPlaybackTimeMsec) = 0;
    virtual bool checkDualStream();
    virtual bool changeStreamType(Corvane::Media::CorvaneMediaParam::StreamType streamType);
    virtual bool switchingOpen(const Corvane::Media::CorvaneMediaParam* param);
    // `duration` in minutes; 0 records without a time limit.
    virtual bool setLocalRecording(bool recordingStart, QString filePath, QString fileName, int duration);
    bool setLocalRecording(bool recordingStart, QString filePath, QString fileName);
    virtual void checkPassword(QString password);
    virtual QMap<qint64, qint64> getTimeline();
    virtual void updatePlaybackStatus(bool isPlay, float speed);
    virtual void setAutoHighProfile(bool isHigh);
    virtual void sleep(bool isOn);

    void setMediaParam(const Corvane::Media::CorvaneMediaParam* param);
    void setMacAddress(std::string mac);
    // The item's size in logical pixels; the source gets it in device pixels.
    void updateOutputParam(double screenPixelRatio, int width, int height);
    void setKeepOriginalSize(bool keep);

protected:
    // Replaces the session id and announces it.
    void renewMediaId(const QString& id);

    MediaParamValues m_mediaParam;
    QString m_mediaId;
    QSize m_outputSize{1920, 1080};
    double m_screenPixelRatio = 1.0;
    std::string m_macAddress;
};

} // namespace Corvane::Media
