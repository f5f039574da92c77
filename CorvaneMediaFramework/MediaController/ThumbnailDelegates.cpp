/*
 * Fetches, caches and paints one channel's snapshot. getThumbnailImage sets the key and labels,
 * shows a cached picture if there is one, and asks the device when that picture is too old or
 * missing. onSnapshotReply decodes the answer into m_cache under the same key. Both paths end in
 * show, which stores the picture and raises imageChanged.
 */
#include "ThumbnailDelegates.h"

#include "Player/CorvaneMediaPlayer.h"
#include "SendToDevice.h"

#include <Image/BoundedImageDecode.h>
#include <Records/ChannelStatus.h>
#include <Records/Device.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <Settings/QLocalSettings.h>

#include <QDateTime>
#include <QPainter>
#include <QRect>

namespace Corvane::Media {

ThumbnailDelegates::ThumbnailDelegates(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_link(CorvaneMediaPlayer::coreLink())
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    if (m_link) {
        if (const QPointer<QLocalSettings> settings = m_link->Settings())
            m_refreshAge = settings->liveSnapShotDuration();
    }
}

// Repaints without a signal of its own; show adds imageChanged for pictures that arrive inside the
// class.
void ThumbnailDelegates::setImage(const QImage& image)
{
    if (image == m_image)
        return;
    m_image = image;
    update();
}

void ThumbnailDelegates::setDeviceUuid(const QString& uuid)
{
    if (uuid == m_deviceUuid)
        return;
    m_deviceUuid = uuid;
    emit deviceUuidChanged();
}

// Pads numbers up to 9: 7 becomes CH-07 and 12 becomes CH-12. An id that is no number counts as 0,
// so it gets the zero too.
QString ThumbnailDelegates::channelLabel(const QString& channelId)
{
    bool isNumber = false;
    const int number = channelId.toInt(&isNumber);
    return QStringLiteral("CH-") + ((isNumber ? number : 0) <= 9 ? QStringLiteral("0") : QString()) + channelId;
}

void ThumbnailDelegates::show(const QImage& image)
{
    setImage(image);
    emit imageChanged();
}

void ThumbnailDelegates::getThumbnailImage(const QVariant& deviceID, const QVariant& channelID)
{
    const QString device = deviceID.toString();
    const QString channel = channelID.toString();
    const QString key = device + QLatin1Char('_') + channel;
    if (m_link) {
        Core::ChannelStatus status;
        // A status other than 2 or 4 ends the call before key, labels or picture change; a channel
        // without a known status goes on.
        if (m_link->FindChannelStatus(device.toStdString(), channel.toStdString(), status) && status.status != 2 &&
            status.status != 4)
            return;
    }
    setDeviceUuid(key);
    m_channelText = channelLabel(channel);
    Core::Device record;
    if (m_link && m_link->FindDevice(device.toStdString(), record))
        m_addressText = QStringLiteral("IP: ") + QString::fromStdString(record.connectionInfo.host);

    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd()) {
        show(cached->image);
        // An old picture stays on show while a new one is fetched. With a limit of 30, one taken
        // at 100 is enough at 130; at 131 the device is asked again.
        if (m_clock() - cached->takenAt <= m_refreshAge)
            return;
    }
    if (!m_link)
        return; // the stand-alone player asks no device
    auto request = std::make_shared<Device::DeviceSnapshotRequest>();
    request->deviceID = device.toStdString();
    request->channelID = channel.toStdString();
    SendToDevice(*m_link, &Device::IDeviceClient::DeviceSnapshot, this, request,
                 [this, key](const std::shared_ptr<ResponseBase>& response) { onSnapshotReply(key, response); });
}

void ThumbnailDelegates::onSnapshotReply(const QString& key, const std::shared_ptr<ResponseBase>& response)
{
    const auto reply = std::dynamic_pointer_cast<Device::DeviceSnapshotResponse>(response);
    // The cast also gives null for another response type. A failure blanks the picture but leaves
    // m_cache alone, so an earlier snapshot can still be shown on the next call.
    if (!reply || reply->isFailed() || reply->data.empty()) {
        show(QImage());
        return;
    }
    // A snapshot names no size: bounded by the largest side we accept.
    const QImage picture = DecodeBoundedImage(reply->data, kMaxPictureSide, kMaxPictureSide);
    if (picture.isNull()) {
        show(QImage());
        return;
    }
    // The age counts from the reply's arrival, not from the request.
    m_cache.insert(key, Snapshot{m_clock(), picture});
    show(picture);
}

void ThumbnailDelegates::paint(QPainter* painter)
{
    if (!painter || m_image.isNull())
        return;
    painter->drawImage(QRect(0, 0, kPictureWidth, kPictureHeight), m_image);
}

} // namespace Corvane::Media
