/*
 * Works out which strips cover the visible time window, takes them from a cache and asks the
 * device for the missing ones. refreshTimelineThumbnail sets size, layout and front and rear
 * strips, then hands missing start times to getAdditionalTimelineThumbnail, which holds them in
 * m_waiting until the hold timer and earlier requests are done. onStripReply fills the cache and
 * signals; the new picture reaches the row at the next refresh. m_sequence marks replies that a
 * reset has made stale. The hovered picture runs on a separate path with one request at a time,
 * but shares the current key and thumbnail size.
 */
#include "ThumbnailModel.h"

#include "Player/CorvaneMediaPlayer.h"
#include "SendToDevice.h"

#include <Image/BoundedImageDecode.h>
#include <Log.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>

#include <QDebug>
#include <QStringList>

#include <cmath>
#include <limits>

namespace Corvane::Media {

namespace {

// A decoded picture may be at most this many times the asked size each way.
constexpr int kPictureSlack = 2;

// Limits a decoded side to twice the asked size, at least 1 and at most four times
// kMaxPictureSide: 68 gives 136, and 0 gives 1. The argument is 64-bit because a strip's width
// times its columns can exceed an int.
int BoundSide(qint64 asked)
{
    const qint64 bound = asked * kPictureSlack;
    return bound > kMaxPictureSide * 4 ? kMaxPictureSide * 4 : static_cast<int>(std::max<qint64>(bound, 1));
}

} // namespace

ThumbnailModel::ThumbnailModel(QObject* parent)
    : QObject(parent)
    , m_link(CorvaneMediaPlayer::coreLink())
{
    m_holdTimer.setInterval(kHoldIntervalMs);
    // Single shot, so each start in clearThumbnails gives one hold, and a start during a hold
    // begins the interval anew.
    m_holdTimer.setSingleShot(true);
    connect(&m_holdTimer, &QTimer::timeout, this, &ThumbnailModel::onLoadingTimer);
}

// --- properties ----------------------------------------------------------------

void ThumbnailModel::setFrontThumbnail(const QImage& image)
{
    // An equal picture raises no signal, so a refresh that finds the same strip again does not
    // disturb the bindings.
    if (image == m_frontThumbnail)
        return;
    m_frontThumbnail = image;
    emit frontThumbnailChanged();
}

void ThumbnailModel::setRearThumbnail(const QImage& image)
{
    if (image == m_rearThumbnail)
        return;
    m_rearThumbnail = image;
    emit rearThumbnailChanged();
}

void ThumbnailModel::setHoveredThumbnail(const QImage& image)
{
    if (image == m_hoveredThumbnail)
        return;
    m_hoveredThumbnail = image;
    emit hoveredThumbnailChanged();
}

void ThumbnailModel::setFrontThumbnailPosition(float position)
{
    if (position == m_frontThumbnailPosition)
        return;
    m_frontThumbnailPosition = position;
    emit frontThumbnailPositionChanged();
}

void ThumbnailModel::setRearThumbnailPosition(float position)
{
    if (position == m_rearThumbnailPosition)
        return;
    m_rearThumbnailPosition = position;
    emit rearThumbnailPositionChanged();
}

void ThumbnailModel::setHoveredThumbnailVisible(bool visible)
{
    if (visible == m_hoveredThumbnailVisible)
        return;
    m_hoveredThumbnailVisible = visible;
    emit hoveredThumbnailVisibleChanged();
}

void ThumbnailModel::setThumbnailWidth(int width)
{
    if (width == m_thumbnailWidth)
        return;
    m_thumbnailWidth = width;
    emit thumbnailWidthChanged();
}

void ThumbnailModel::setThumbnailHeight(int height)
{
    if (height == m_thumbnailHeight)
        return;
    m_thumbnailHeight = height;
    emit thumbnailHeightChanged();
}

void ThumbnailModel::setMouseX(float x)
{
    // While strips load the cell frame stays where it is.
    if (!m_outstanding.isEmpty() || !std::isfinite(x) || x == m_mouseX)
        return;
    // Stored only after the loading check, so a position refused while strips load is not taken
    // for a repeat when it comes again.
    m_mouseX = x;
    if (m_thumbnailWidth <= 0)
        return;
    float cell = m_frontThumbnailPosition;
    if (x < cell)
        return;
    // Snaps to the left edge of the thumbnail under the mouse, counted from the front strip's
    // start. With the strip at -50, thumbnails 100 wide and x at 170, floor(220 / 100) is 2 and
    // the frame goes to 150.
    cell += std::floor((x - cell) / m_thumbnailWidth) * m_thumbnailWidth;
    setSelectRectanglePosition(cell);
    setSelectRectangleVisible(true);
}

void ThumbnailModel::setSelectRectanglePosition(float position)
{
    if (position == m_selectRectanglePosition)
        return;
    m_selectRectanglePosition = position;
    emit selectRectanglePositionChanged();
}

void ThumbnailModel::setSelectRectangleVisible(bool visible)
{
    if (visible == m_selectRectangleVisible)
        return;
    m_selectRectangleVisible = visible;
    emit selectRectangleVisibleChanged();
}

void ThumbnailModel::setIsLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void ThumbnailModel::setThumbnailCap(bool cap)
{
    if (cap == m_thumbnailCap)
        return;
    m_thumbnailCap = cap;
    emit thumbnailCapChanged();
}

// The pointer leads into m_cache and holds only until the key's entry is erased; a key without an
// entry gives null.
const std::map<qint64, QImage>* ThumbnailModel::strips(const QString& key) const
{
    const auto found = m_cache.find(key);
    return found == m_cache.end() ? nullptr : &found->second;
}

const ThumbnailModel::ThumbnailStripLayout* ThumbnailModel::layout(const QString& key) const
{
    const auto found = m_layouts.find(key);
    return found == m_layouts.end() ? nullptr : &found->second;
}

// --- helpers -------------------------------------------------------------------

QString ThumbnailModel::makeKey(const QString& deviceID, const QString& channelID, int overlappedId)
{
    return deviceID + QLatin1Char('_') + channelID + QLatin1Char('_') + QString::number(overlappedId);
}

void ThumbnailModel::checkThumbnailCap(const QString& deviceID)
{
    Core::Device device;
    if (m_link && m_link->FindDevice(deviceID.toStdString(), device))
        setThumbnailCap(device.capability.supportThumbnail);
}

// Derives the size from the height and the channel's aspect ratio, 16:9 unless the channel gives
// positive values. Both sides are rounded up to even numbers: at 4:3 a height of 99 becomes 100,
// and the width 133 becomes 134. The width is computed in 64 bits and capped at the largest even
// int.
void ThumbnailModel::computeThumbnailSize(const QString& deviceID, const QString& channelID, int height)
{
    int a = 16;
    int b = 9;
    Core::DeviceChannel channel;
    if (m_link && m_link->FindChannel(deviceID.toStdString(), channelID.toStdString(), channel)) {
        if (channel.aspectRatioWidth > 0)
            a = channel.aspectRatioWidth;
        if (channel.aspectRatioHeight > 0)
            b = channel.aspectRatioHeight;
    }
    const qint64 h = height + (height % 2 != 0 ? 1 : 0);
    qint64 w = h * a / b;
    w += w % 2 != 0 ? 1 : 0;
    setThumbnailWidth(static_cast<int>(std::min<qint64>(w, std::numeric_limits<int>::max() - 1)));
    setThumbnailHeight(static_cast<int>(h));
}

// Resets one key, or every key when the key is empty, and starts the hold. Raising m_sequence
// makes replies still under way stale, so m_outstanding can be emptied without waiting for them.
// isLoading stays on through the hold, until onLoadingTimer or the last strip reply turns it off.
void ThumbnailModel::clearThumbnails(const QString& key)
{
    ++m_sequence;
    m_waiting.clear();
    setFrontThumbnail(QImage());
    setRearThumbnail(QImage());
    setHoveredThumbnail(QImage());
    setHoveredThumbnailVisible(false);
    if (key.isEmpty()) {
        m_cache.clear();
        m_layouts.clear();
    } else {
        m_cache.erase(key);
        m_layouts.erase(key);
    }
    m_holdTimer.start();
    m_outstanding.clear();
    setIsLoading(true);
}

// --- the strips ------------------------------------------------------------------

void ThumbnailModel::refreshTimelineThumbnail(const QString& deviceID, const QString& channelID, int overlappedId,
                                              qlonglong visibleStartTime, qlonglong visibleEndTime,
                                              float timelineWidth, int thumbnailHeight)
{
    setSelectRectangleVisible(false);
    setHoveredThumbnailVisible(false);
    // Zero means no hovered second: a hovered reply still under way then starts no follow-up, and
    // hovering the same second again asks anew.
    m_lastHoveredTime = 0;
    const QString key = makeKey(deviceID, channelID, overlappedId);
    const qint64 span =
        visibleEndTime >= visibleStartTime ? visibleEndTime - visibleStartTime : 0; // a reversed window is empty
    if (span != m_visibleSpan) {
        m_visibleSpan = span; // a zoom: every strip is of the old scale
        clearThumbnails(QString());
    }
    if (thumbnailHeight < 1)
        return;
    // Must run before the layout check below, which compares the cached layout with the new width
    // and height.
    computeThumbnailSize(deviceID, channelID, thumbnailHeight);
    if (key != m_currentKey) {
        m_currentKey = key;
        // Strips still in flight for the former key become stale, while its finished strips stay
        // cached for a return to it. m_outstanding is kept, so the new key's strips wait for those
        // replies.
        ++m_sequence;
        m_waiting.clear();
        setFrontThumbnail(QImage());
        setRearThumbnail(QImage());
        setHoveredThumbnail(QImage());
        setHoveredThumbnailVisible(false);
        checkThumbnailCap(deviceID);
    }
    if (!m_thumbnailCap)
        return;
    // A window of no length or a width below a pixel shows no strip and
    // asks for none; so does a thumbnail shorter than a millisecond.
    if (span <= 0 || !std::isfinite(timelineWidth) || timelineWidth < 1) {
        setFrontThumbnail(QImage());
        setRearThumbnail(QImage());
        return;
    }
    // Milliseconds one thumbnail covers at the current scale. A thumbnail 120 wide on a timeline
    // of 1000 pixels showing 3,600,000 ms covers 432,000 ms.
    const double perThumbnail = double(m_thumbnailWidth) * double(span) / double(timelineWidth);
    // Written as a negation so that a NaN fails too. The upper limit keeps the conversion to
    // qint64 in range and leaves room for the sum in the column count.
    if (!(perThumbnail >= 1) || perThumbnail > double(std::numeric_limits<qint64>::max() / 4)) {
        setFrontThumbnail(QImage());
        setRearThumbnail(QImage());
        return;
    }
    const qint64 s = static_cast<qint64>(perThumbnail);

    const auto cached = m_cache.find(key);
    const auto known = m_layouts.find(key);
    // The layout is kept only if size and time per thumbnail are unchanged. During a hold the key
    // has no cache entry yet, so each refresh comes through here, restarts the hold and replaces
    // the waiting times; a quick run of refreshes asks only for the last window.
    if (cached == m_cache.end() || known == m_layouts.end() || known->second.width != m_thumbnailWidth ||
        known->second.height != m_thumbnailHeight || known->second.columns < 1 ||
        known->second.span / known->second.columns != s) {
        clearThumbnails(key);
        ThumbnailStripLayout fresh;
        fresh.width = m_thumbnailWidth;
        fresh.height = m_thumbnailHeight;
        // Rounded up so that one strip is at least as long as the window and two neighbours can
        // cover it. For 3,600,000 ms at 432,000 ms each that is 9 columns, and the strip spans
        // 3,888,000 ms.
        const qint64 columns = (span + s - 1) / s;
        fresh.columns = static_cast<int>(std::min<qint64>(columns, std::numeric_limits<int>::max()));
        fresh.span = fresh.columns * s;
        m_layouts[key] = fresh;
    }
    const qint64 stripSpan = m_layouts[key].span;

    bool frontFound = false;
    bool rearFound = false;
    qint64 front = 0;
    qint64 rear = 0;
    bool anyCached = false;
    qint64 firstCached = 0;
    const auto strips = m_cache.find(key);
    if (strips != m_cache.end()) {
        // The map is ordered by start time, so the first entry is the earliest strip and anchors
        // the grid for new ones. Empty placeholders count as found: the row shows nothing there,
        // but the strip is not asked again.
        for (const auto& [start, image] : strips->second) {
            if (!anyCached) {
                anyCached = true;
                firstCached = start;
            }
            if (!frontFound && start <= visibleStartTime && visibleStartTime <= start + stripSpan) {
                frontFound = true;
                front = start;
                setFrontThumbnail(image);
                // Zero or negative, as the front strip starts at or before the window. A strip
                // starting 900,000 ms early in a window of 3,600,000 ms on 1200 pixels lies at
                // -300.
                setFrontThumbnailPosition(start == visibleStartTime
                                              ? 0.f
                                              : static_cast<float>(double(start - visibleStartTime) *
                                                                   timelineWidth / double(span)));
            }
            // The strip that holds the window's end. It can be the front strip itself when that
            // one covers the whole window, and then both get the same position.
            if (!rearFound && start <= visibleEndTime && visibleEndTime <= start + stripSpan) {
                rearFound = true;
                rear = start;
                setRearThumbnail(image);
                setRearThumbnailPosition(start == visibleStartTime
                                             ? 0.f
                                             : static_cast<float>(double(start - visibleStartTime) *
                                                                  timelineWidth / double(span)));
            }
            if (frontFound && rearFound)
                break;
        }
    }

    QList<qint64> wanted;
    // With one end covered, the direct neighbour is enough, because a strip is at least as long as
    // the window. The missing side is blanked so that no picture of an earlier position stays
    // there.
    if (frontFound && !rearFound) {
        setRearThumbnail(QImage());
        wanted.append(front + stripSpan);
    } else if (!frontFound && rearFound) {
        setFrontThumbnail(QImage());
        wanted.append(rear - stripSpan);
    } else if (!frontFound && !rearFound) {
        setFrontThumbnail(QImage());
        setRearThumbnail(QImage());
        if (!anyCached) {
            // The first strip starts exactly at the window and sets the grid that later strips of
            // this key follow.
            wanted.append(visibleStartTime);
        } else if (visibleStartTime < firstCached) {
            // New strips stay on the grid of the cached ones.
            const qint64 at = firstCached - ((firstCached - visibleStartTime) / stripSpan + 1) * stripSpan;
            // Steps back to the grid point before the window's start, then adds its neighbour.
            // With the first strip at 10000, strips of 4000 and a window from 3000, 7000 / 4000 +
            // 1 is 2, so 2000 and 6000 are wanted.
            wanted << at << at + stripSpan;
        } else {
            // The same grid, going forward. With the first strip at 10000, strips of 4000 and a
            // window from 21000, 11000 / 4000 + 1 is 3, so 22000 and 18000 are wanted; the second
            // covers the window's start.
            const qint64 at = firstCached + ((visibleStartTime - firstCached) / stripSpan + 1) * stripSpan;
            wanted << at << at - stripSpan;
        }
    }
    // Called even with nothing wanted, since times left waiting may now be free to go out.
    getAdditionalTimelineThumbnail(m_currentKey, wanted);
}

// Queues the times and, when neither the hold nor a strip in flight forbids it, asks for those not
// yet cached. onStripReply and onLoadingTimer call it with an empty list just to send what waits.
void ThumbnailModel::getAdditionalTimelineThumbnail(const QString& key, const QList<qint64>& times)
{
    m_waiting.append(times);
    if (m_holdTimer.isActive() || !m_outstanding.isEmpty())
        return; // they wait for the hold or the strips in flight
    // The oldest times go first, as they belong to windows the user has already left.
    while (m_waiting.size() > kMaxStripsPerBatch)
        m_waiting.removeFirst();
    // Undoes makeKey, so device and channel ids must hold no underscore. The empty key set before
    // the first refresh also fails the count of three.
    const QStringList parts = key.split(QLatin1Char('_'));
    if (parts.size() != 3) {
        CLOG_DEBUG(LogTag::None, "getAdditionalTimelineThumbnail() Invalid key : {}", key.toStdString());
        return;
    }
    const auto known = m_layouts.find(key);
    if (known == m_layouts.end() || known->second.columns < 1 || known->second.span < 1)
        return;
    const ThumbnailStripLayout layout = known->second;
    auto& strips = m_cache[key];
    for (const qint64 time : qAsConst(m_waiting)) {
        // Asked times stay in m_waiting and come by again on the next run. Any cache entry, even
        // an empty placeholder, skips them, which ends the chain of replies and new requests.
        if (strips.count(time))
            continue;
        strips[time] = QImage(); // asked once: a failure is not asked again
        const qint64 to = time + layout.span;
        qDebug() << "getAdditionalTimelineThumbnail, key, fromDate ~ toDate" << key << time << to;
        // Noted before the request goes out, so that onStripReply finds the time to remove.
        m_outstanding.append(time);
        setIsLoading(true);
        if (!m_link)
            continue; // the stand-alone player asks no device
        auto request = std::make_shared<Device::DeviceThumbnailRequest>();
        request->deviceID = parts[0].toStdString();
        request->channelID = parts[1].toStdString();
        request->fromDate = time;
        request->toDate = to;
        request->width = layout.width;
        request->height = layout.height;
        request->column = layout.columns;
        request->row = 1;
        request->overlappedId = parts[2].toInt();
        // Copied into the reply handler, so a reset between request and reply shows up as a
        // difference from m_sequence.
        const int sequence = m_sequence;
        SendToDevice(*m_link, &Device::IDeviceClient::DeviceThumbnail, this, request,
                     [this, key, time, sequence](const std::shared_ptr<ResponseBase>& response) {
                         onStripReply(key, time, sequence, response);
                     });
    }
}

// Stores a strip's picture and sends the next batch when the last strip in flight is done. A
// failed or empty reply leaves the placeholder in the cache, so that strip stays blank until its
// key is reset.
void ThumbnailModel::onStripReply(const QString& key, qint64 time, int sequence,
                                  const std::shared_ptr<ResponseBase>& response)
{
    qDebug() << "DeviceThumbnail, sequenceNumber is " << sequence << m_sequence;
    const auto reply = std::dynamic_pointer_cast<Device::DeviceThumbnailResponse>(response);
    if (!reply || reply->isFailed()) {
        qDebug() << "DeviceThumbnail, isFailed={}" << true;
    } else if (reply->data.empty()) {
        qDebug() << "DeviceThumbnail, snapShots is empty";
    } else if (sequence == m_sequence) {
        qDebug() << "DeviceThumbnail, save new image";
        const auto known = m_layouts.find(key);
        // The reply is one picture with all columns side by side, so the width limit grows with
        // the columns: 9 columns of 120 ask for 1080 and allow 2160, unless BoundSide's cap is
        // lower.
        const int maxWidth = known != m_layouts.end()
                                 ? BoundSide(qint64(known->second.width) * known->second.columns)
                                 : kMaxPictureSide;
        const int maxHeight = known != m_layouts.end() ? BoundSide(known->second.height) : kMaxPictureSide;
        // A picture that fails to decode or is far larger than asked keeps
        // the empty placeholder.
        const QImage picture = DecodeBoundedImage(reply->data, maxWidth, maxHeight);
        if (!picture.isNull())
            m_cache[key][time] = picture;
    } else {
        qDebug() << "DeviceThumbnail, sequenceNumber is not equal";
        // A stale reply takes its placeholder away, so the time can be asked again when its key is
        // shown once more.
        const auto strips = m_cache.find(key);
        if (strips != m_cache.end())
            strips->second.erase(time);
    }
    // Raised while the time still counts as in flight. A refresh made directly from this signal
    // therefore only queues its times, and the lines below send them once nothing is outstanding.
    emit additionalThumbnailLoaded(key);
    m_outstanding.removeOne(time);
    if (m_outstanding.isEmpty()) {
        setIsLoading(false);
        if (!m_waiting.isEmpty())
            getAdditionalTimelineThumbnail(m_currentKey, {});
    }
}

// Ends the hold and sends what gathered during it. If strips are in flight, the last of their
// replies turns isLoading off and sends the rest instead.
void ThumbnailModel::onLoadingTimer()
{
    m_holdTimer.stop();
    if (!m_outstanding.isEmpty())
        return;
    setIsLoading(false);
    if (!m_waiting.isEmpty())
        getAdditionalTimelineThumbnail(m_currentKey, {});
}

// --- the hovered picture -----------------------------------------------------------

void ThumbnailModel::refreshHoveredThumbnail(const QString& deviceID, const QString& channelID, int overlappedId,
                                             qlonglong time, bool useThumbnailParam)
{
    const QString key = makeKey(deviceID, channelID, overlappedId);
    // Time 0 means the mouse hovers over nothing. Another key also drops the old picture, which
    // belongs to a different channel, and reads the new device's thumbnail support.
    if (key != m_currentKey || time == 0) {
        m_lastHoveredTime = 0;
        setHoveredThumbnail(QImage());
        setHoveredThumbnailVisible(false);
        if (key != m_currentKey) {
            m_currentKey = key;
            checkThumbnailCap(deviceID);
        }
        if (time == 0)
            return;
    }
    if (!m_thumbnailCap)
        return;
    // Cut to whole seconds so that small mouse moves do not each cause a request: 12,345,678
    // becomes 12,345,000, and 12,345,999 is then a repeat.
    const qint64 second = time / 1000 * 1000;
    if (second == m_lastHoveredTime)
        return;
    m_lastHoveredTime = second;
    askHovered(deviceID, channelID, overlappedId, second, useThumbnailParam);
}

void ThumbnailModel::askHovered(const QString& deviceID, const QString& channelID, int overlappedId, qint64 time,
                                bool useThumbnailParam)
{
    if (m_hoveredInFlight)
        return; // the reply catches up with the latest second
    // Without the row's own size, the picture is sized from kHoveredHeight: 124 high gives 220
    // wide at 16:9. This overwrites the shared thumbnail size, which refreshTimelineThumbnail
    // computes again for the strips.
    if (!useThumbnailParam)
        computeThumbnailSize(deviceID, channelID, kHoveredHeight);
    m_hoveredInFlight = true;
    if (!m_link)
        return; // the stand-alone player asks no device
    auto request = std::make_shared<Device::DeviceThumbnailRequest>();
    request->deviceID = deviceID.toStdString();
    request->channelID = channelID.toStdString();
    // Equal from and to times with one column and one row ask for a single picture at that second.
    request->fromDate = time;
    request->toDate = time;
    request->width = m_thumbnailWidth;
    request->height = m_thumbnailHeight;
    request->column = 1;
    request->row = 1;
    request->overlappedId = overlappedId;
    SendToDevice(*m_link, &Device::IDeviceClient::DeviceThumbnail, this, request,
                 [this, deviceID, channelID, overlappedId, time,
                  useThumbnailParam](const std::shared_ptr<ResponseBase>& response) {
                     onHoveredReply(deviceID, channelID, overlappedId, time, useThumbnailParam, response);
                 });
}

void ThumbnailModel::onHoveredReply(const QString& deviceID, const QString& channelID, int overlappedId, qint64 time,
                                    bool useThumbnailParam, const std::shared_ptr<ResponseBase>& response)
{
    const auto reply = std::dynamic_pointer_cast<Device::DeviceThumbnailResponse>(response);
    QImage picture;
    if (!reply || reply->isFailed())
        qDebug() << "refreshHoveredThumbnail(), isFailed={}" << true;
    else if (reply->data.empty())
        qDebug() << "refreshHoveredThumbnail(), snapShots is empty";
    else
        picture = DecodeBoundedImage(reply->data, BoundSide(m_thumbnailWidth), BoundSide(m_thumbnailHeight));
    // A failed, empty or undecodable reply leaves a null picture, which clears the old one and
    // hides it.
    setHoveredThumbnail(picture);
    setHoveredThumbnailVisible(!picture.isNull());
    // Cleared before the follow-up below, as askHovered returns at once while it is set. Seconds
    // passed over in between are skipped: with 10000 in flight and 11000 and 12000 hovered
    // meanwhile, only 12000 is asked next.
    m_hoveredInFlight = false;
    // The mouse moved on meanwhile: fetch the latest second.
    if (m_lastHoveredTime != 0 && m_lastHoveredTime != time)
        askHovered(deviceID, channelID, overlappedId, m_lastHoveredTime, useThumbnailParam);
}

} // namespace Corvane::Media
