#pragma once

#include <CoreLink/IMediaCoreLink.h>

#include <QHash>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QPainter;

namespace Corvane::Media {

// The live snapshot of a camera channel in the pop-up shown while the
// mouse rests on a camera in a tree: asks the device for a snapshot, keeps
// recent snapshots for the "LiveSnapShotDuration" setting's seconds, and
// offers the pop-up's two label texts.
//
// A reply is shown even when the item was asked for another channel
// meanwhile: the pop-up tells them apart by deviceUuid.
//
// Threads: GUI thread only.
class ThumbnailDelegates : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool hasImageData READ hasImageData NOTIFY imageChanged)
    Q_PROPERTY(QString deviceUuid READ deviceUuid WRITE setDeviceUuid NOTIFY deviceUuidChanged)

public:
    static constexpr int kPictureWidth = 320;
    static constexpr int kPictureHeight = 240;

    explicit ThumbnailDelegates(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    bool hasImageData() const { return !m_image.isNull(); }
    QString deviceUuid() const { return m_deviceUuid; }
    void setDeviceUuid(const QString& uuid);

    Q_INVOKABLE void getThumbnailImage(const QVariant& deviceID, const QVariant& channelID);
    Q_INVOKABLE QString channel() const { return m_channelText; }
    Q_INVOKABLE QString deviceIp() const { return m_addressText; }

    void paint(QPainter* painter) override;

    // Seconds since the epoch; tests replace the clock.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // "CH-01" ... for a channel id.
    static QString channelLabel(const QString& channelId);

signals:
    void imageChanged();
    void deviceUuidChanged();

private:
    struct Snapshot
    {
        qint64 takenAt = 0;
        QImage image;
    };

    void onSnapshotReply(const QString& key, const std::shared_ptr<ResponseBase>& response);
    void show(const QImage& image);

    std::shared_ptr<IMediaCoreLink> m_link;
    QImage m_image;
    QString m_deviceUuid;
    QString m_channelText;
    QString m_addressText;
    QHash<QString, Snapshot> m_cache;
    int m_refreshAge = 30;
    std::function<qint64()> m_clock;
};

} // namespace Corvane::Media
