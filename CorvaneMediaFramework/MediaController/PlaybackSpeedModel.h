#pragma once

#include <CoreLink/IMediaCoreLink.h>

#include <QObject>
#include <QString>
#include <QVariantList>

#include <map>
#include <memory>

namespace Corvane::Media {

class MediaControlModel;

// The playback speeds of the media controller's speed box and slider: the
// speed texts of the playing direction, index/speed conversion, and the
// largest speeds the selected device supports. Follows the timeline
// controller's selection.
//
// Without a core link (the stand-alone player) no device is known: the
// limits stay -256 and 256 and the speed table stays empty.
//
// Threads: GUI thread only.
class PlaybackSpeedModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int maximumForwardSpeed READ maximumForwardSpeed NOTIFY maximumForwardSpeedChanged)
    Q_PROPERTY(int maximumBackwardSpeed READ maximumBackwardSpeed NOTIFY maximumBackwardSpeedChanged)

public:
    explicit PlaybackSpeedModel(QObject* parent = nullptr);

    int maximumForwardSpeed() const { return static_cast<int>(m_forward); }
    int maximumBackwardSpeed() const { return static_cast<int>(m_backward); }

    Q_INVOKABLE void connectMediaControlModelSignals(Corvane::Media::MediaControlModel* sender);
    Q_INVOKABLE QVariantList getSupportedPlaybackSpeeds(bool forwardSpeeds);
    Q_INVOKABLE int speedToIndex(float speed) const;
    Q_INVOKABLE float indexToSpeed(int index) const;

    // " x2", "-x1/8": the text of one speed.
    static QString speedText(float speed);

public slots:
    void onSelectedChannelChanged(const QString& deviceID, const QString& channelID);

signals:
    void selectedDeviceChanged();
    void maximumForwardSpeedChanged();
    void maximumBackwardSpeedChanged();

private:
    static QVariantList defaultSpeeds(bool forwardSpeeds);

    std::shared_ptr<IMediaCoreLink> m_link;
    QString m_deviceId;
    std::map<float, QString> m_speeds;
    QVariantList m_current;
    float m_forward = 256;
    float m_backward = -256;
};

} // namespace Corvane::Media
