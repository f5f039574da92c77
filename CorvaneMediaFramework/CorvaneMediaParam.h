#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace Corvane::Media {

// What one video tile opens: the source, the stream, the time range and the
// identifiers of the device, channel and session. Each player owns one and
// copies it into its media control at open.
class CorvaneMediaParam : public QObject
{
    Q_OBJECT
    Q_PROPERTY(StreamType streamType READ streamType NOTIFY streamTypeChanged)
    Q_PROPERTY(SourceType sourceType READ sourceType NOTIFY sourceTypeChanged)
    Q_PROPERTY(QUrl localResource READ localResource NOTIFY localResourceChanged)
    Q_PROPERTY(QString serviceId READ serviceId NOTIFY serviceIdChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(QString channelId READ channelId NOTIFY channelIdChanged)
    Q_PROPERTY(QString profileId READ profileId NOTIFY profileIdChanged)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY sessionIdChanged)
    Q_PROPERTY(QString posId READ posId NOTIFY posIdChanged)
    Q_PROPERTY(bool isPosPlayback READ isPosPlayback NOTIFY posPlaybackChanged)
    Q_PROPERTY(qint64 startTime READ startTime NOTIFY startTimeChanged)
    Q_PROPERTY(qint64 endTime READ endTime NOTIFY endTimeChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(int trackId READ trackId NOTIFY trackIdChanged)
    Q_PROPERTY(bool isLive READ isLive CONSTANT)

public:
    enum SourceType { Unknown = 0, Camera = 1, LocalResource = 2, RefSource = 3 };
    Q_ENUM(SourceType)

    // The player's numbering of streams. The device side numbers the same
    // streams differently (MediaStreamType); ToMediaStreamType converts.
    enum StreamType {
        LiveAuto = 0,
        PlaybackAuto = 1,
        LiveLow = 2,
        LiveHigh = 3,
        PlaybackLow = 4,
        PlaybackHigh = 5,
        BackupLow = 6,
        BackupHigh = 7,
        PosLive = 8,
        PosPlayback = 9,
        PosBackup = 10,
    };
    Q_ENUM(StreamType)

    explicit CorvaneMediaParam(QObject* parent = nullptr);
    ~CorvaneMediaParam() override;

    StreamType streamType() const { return m_streamType; }
    SourceType sourceType() const { return m_sourceType; }
    QUrl localResource() const { return m_localResource; }
    QString serviceId() const { return m_serviceId; }
    QString deviceId() const { return m_deviceId; }
    QString channelId() const { return m_channelId; }
    QString profileId() const { return m_profileId; }
    QString sessionId() const { return m_sessionId; }
    QString posId() const { return m_posId; }
    bool isPosPlayback() const { return m_isPosPlayback; }
    qint64 startTime() const { return m_startTime; }
    qint64 endTime() const { return m_endTime; }
    double speed() const { return m_speed; }
    int trackId() const { return m_trackId; }
    bool isLive() const { return IsLiveStreamType(m_streamType); }

    void setStreamType(StreamType value);
    void setSourceType(SourceType value);
    void setLocalResource(const QUrl& value);
    void setServiceId(const QString& value);
    void setDeviceId(const QString& value);
    void setChannelId(const QString& value);
    void setProfileId(const QString& value);
    void setSessionId(const QString& value);
    void setPosId(const QString& value);
    void setPosPlayback(bool value);
    void setStartTime(qint64 value);
    void setEndTime(qint64 value);
    void setSpeed(double value);
    void setTrackId(int value);

    // LiveAuto, LiveLow and LiveHigh; every other type is recorded (PosLive too).
    static bool IsLiveStreamType(int streamType);

    // Open a recorded stream paused (masking mode, a paused link target);
    // not shown to QML.
    bool paused = false;

signals:
    void streamTypeChanged();
    void sourceTypeChanged();
    void localResourceChanged();
    void serviceIdChanged();
    void deviceIdChanged();
    void channelIdChanged();
    void profileIdChanged();
    void sessionIdChanged();
    void posIdChanged();
    void posPlaybackChanged();
    void startTimeChanged();
    void endTimeChanged();
    void speedChanged();
    void trackIdChanged();

private:
    StreamType m_streamType = LiveAuto;
    SourceType m_sourceType = Unknown;
    QUrl m_localResource;
    QString m_serviceId;
    QString m_deviceId;
    QString m_channelId;
    QString m_profileId;
    QString m_sessionId;
    QString m_posId;
    bool m_isPosPlayback = false;
    qint64 m_startTime = 0;
    qint64 m_endTime = 0;
    double m_speed = 1.0;
    int m_trackId = -1;
};

} // namespace Corvane::Media
