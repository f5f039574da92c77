/*
 * Keeps one timeline row per camera channel of the current layout and paints each row's recordings
 * of the selected day into a picture. refreshLayoutItems turns tiles into items and rows,
 * requestDayTimeline fetches day data into m_timelineData, and timelineUpdated tells listeners
 * that data changed. Pictures are not repainted by that: refreshGraphDataList must be called with
 * the visible window, and it reads the cache for m_selectedDate. A reload timer fetches newly
 * recorded parts, and device status events refetch or drop a device's data. The seek queries read
 * the same cache.
 */
#include "MultiGraphAreaModel.h"

#include "Player/CorvaneMediaPlayer.h"
#include "SendToDevice.h"
#include "ViewModel/MediaLayoutItemViewModel.h"

#include <Events/DeviceStatusEvent.h>
#include <Log.h>
#include <Records/DeviceChannel.h>
#include <Responses/DeviceSearchResponses.h>

#include <QColor>
#include <QDate>
#include <QDebug>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace Corvane::Media {

namespace {

const QColor kBackground(49, 49, 49, 255);

// The caller treats these two values as a reason to fetch the day again and any other value as a
// reason to drop the device's cached records.
bool IsConnectedDeviceStatus(int status)
{
    return status == 4 || status == 5;
}

// Compares the whole value, not single bits: 1 and 1024 are normal, while a combination such as
// 1025 counts as an event.
bool IsNormalGroup(int type)
{
    return type == 1 || type == 1024;
}

// QML passes unsigned times. A value above the signed maximum is held at that maximum, because a
// plain cast would turn it negative and place it before every record.
std::int64_t SignedTime(qulonglong time)
{
    return time > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(time);
}

// A negative time becomes 0, which the seek functions also return for "nothing found".
qulonglong UnsignedTime(std::int64_t time)
{
    return time > 0 ? static_cast<qulonglong>(time) : 0;
}

// The filtered kinds use the same hue with alpha 76 of 255, about 30 percent, so they look dimmed
// over the grey background instead of disappearing.
QColor KindColour(int kind)
{
    switch (kind) {
    case MultiGraphAreaModel::RecType_Normal:
        return QColor(141, 198, 63, 255);
    case MultiGraphAreaModel::RecType_Event:
        return QColor(255, 0, 0, 255);
    case MultiGraphAreaModel::RecType_NormalFiltered:
        return QColor(141, 198, 63, 76);
    case MultiGraphAreaModel::RecType_EventFiltered:
        return QColor(255, 0, 0, 76);
    default:
        return QColor(0, 0, 0, 0);
    }
}

// The span a list of records covers: the smallest non-zero start and the
// largest non-zero end (0 and 0 when every time is 0).
Device::ChannelTimeline SpanOf(const std::vector<Device::ChannelTimeline>& records)
{
    // Zero means "not set yet" here, so a record with a zero time cannot pull the span down to the
    // epoch. Records 100 to 200 and 50 to 150 give 50 to 200.
    Device::ChannelTimeline span;
    for (const auto& record : records) {
        if (record.startTime != 0 && (span.startTime == 0 || record.startTime < span.startTime))
            span.startTime = record.startTime;
        if (record.endTime != 0 && (span.endTime == 0 || record.endTime > span.endTime))
            span.endTime = record.endTime;
    }
    span.type = 0;
    return span;
}

// x positions of [from, to] in a picture of `width` pixels over [start, end];
// a block narrower than a pixel that does not reach the right edge is
// widened by one pixel, so that it stays visible.
std::pair<float, float> PixelRange(std::int64_t from, std::int64_t to, std::int64_t start, std::int64_t end,
                                   float width)
{
    // Callers must pass end greater than start, since the range is a divisor. The arithmetic is
    // done in double because epoch milliseconds do not fit a float exactly.
    const double range = static_cast<double>(end - start);
    const float x1 = from > start ? static_cast<float>(static_cast<double>(from - start) * width / range) : 0.0f;
    float x2 = to < end ? static_cast<float>(static_cast<double>(to - start) * width / range) : width;
    // For a window of 86400000 ms on 1000 pixels, a 10 second record is about 0.12 pixels wide and
    // becomes about 1.12.
    if (x2 != width && x2 - x1 < 1.0f)
        x2 += 1.0f;
    return {x1, x2};
}

// The row picture with the background only; an empty picture for a width
// below one pixel.
QImage BackgroundPicture(float width)
{
    // Written as a negated comparison so that a NaN width is refused too, not only widths below
    // one.
    if (!(width >= 1.0f))
        return QImage();
    QImage picture(static_cast<int>(width), MultiGraphAreaModel::kRowHeight, QImage::Format_ARGB32);
    if (!picture.isNull())
        picture.fill(kBackground);
    return picture;
}

// The map is keyed by channel, so several tiles showing one channel yield a single entry in the
// request.
std::vector<std::string> ChannelList(const std::map<std::string, std::string>& channels)
{
    std::vector<std::string> list;
    list.reserve(channels.size());
    for (const auto& entry : channels)
        list.push_back(entry.first);
    return list;
}

} // namespace

// The link is taken once and kept; when it is null the model still builds rows but sends no
// requests and receives no events. The timers deliver through queued connections, so their slots
// run from the event loop and not inside the timer's own signal.
MultiGraphAreaModel::MultiGraphAreaModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_link(CorvaneMediaPlayer::coreLink())
{
    qRegisterMetaType<qRecordType>("MultiGraphAreaModel::qRecordType");
    m_requestTimer.setInterval(kRequestTimeoutMs);
    m_requestTimer.setSingleShot(false);
    connect(&m_requestTimer, &QTimer::timeout, this, &MultiGraphAreaModel::onRequestTimerTimeout,
            Qt::QueuedConnection);
    if (m_link) {
        QPointer<MultiGraphAreaModel> self(this);
        // The link may call back on another thread. The event is passed on by a queued call, so
        // the rows and the cache are touched only on the model's thread.
        m_link->SubscribeEvents(this, [self](const std::shared_ptr<EventBase>& event) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, event] {
                    if (self)
                        self->onCoreServiceEventTriggered(event);
                },
                Qt::QueuedConnection);
        });
    }
}

MultiGraphAreaModel::~MultiGraphAreaModel()
{
    clear();
}

// Gives the key under which a day is cached. Each reader and writer of m_timelineData must derive
// the day through this function, or findDay will miss the entry.
std::int64_t MultiGraphAreaModel::localDayStart(std::int64_t time)
{
    return QDateTime::fromMSecsSinceEpoch(time).date().startOfDay().toMSecsSinceEpoch();
}

// Goes to the next calendar date instead of adding 24 hours, because a local day lasts 23 or 25
// hours when the clocks change. The result is the first moment of the following day.
std::int64_t MultiGraphAreaModel::localDayEnd(std::int64_t time)
{
    return QDateTime::fromMSecsSinceEpoch(time).date().addDays(1).startOfDay().toMSecsSinceEpoch();
}

// --- list model ----------------------------------------------------------------------

int MultiGraphAreaModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowItemIds.size();
}

// Resolves a row through its item id. The result is null for a row out of range or an id without
// an item, and the pointer holds only until that item is erased from m_items.
const MultiGraphItem* MultiGraphAreaModel::itemAtRow(int row) const
{
    if (row < 0 || row >= m_rowItemIds.size())
        return nullptr;
    const auto found = m_items.find(m_rowItemIds.at(row));
    return found == m_items.end() ? nullptr : &found->second;
}

QVariant MultiGraphAreaModel::data(const QModelIndex& index, int role) const
{
    // The model is a flat list, so an index below another row has no data.
    if (!index.isValid() || index.parent().isValid())
        return {};
    const MultiGraphItem* item = itemAtRow(index.row());
    if (!item)
        return {};
    switch (role) {
    case ChannelNameRole:
        return item->channelName;
    case DeviceIdRole:
        return QString::fromStdString(item->deviceId);
    case ChannelIdRole:
        return QString::fromStdString(item->channelId);
    case OverlappedIdRole:
        return item->overlappedId;
    case GraphImageRole:
        return item->graphImage;
    case OverlappedBlockCountRole:
        return item->overlappedBlocks.size();
    default:
        return {};
    }
}

QHash<int, QByteArray> MultiGraphAreaModel::roleNames() const
{
    return {{ChannelNameRole, "channelName"},   {DeviceIdRole, "deviceId"},
            {ChannelIdRole, "channelId"},       {OverlappedIdRole, "overlappedId"},
            {GraphImageRole, "graphImage"},     {OverlappedBlockCountRole, "overlappedBlockCount"}};
}

void MultiGraphAreaModel::setIsLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

// Consulted before reacting to a device event.
bool MultiGraphAreaModel::mayPlayBack() const
{
    // The player has no login and no rights to check.
    return !m_link || m_link->GetUserPermission().playback;
}

// --- rows --------------------------------------------------------------------------

void MultiGraphAreaModel::clear()
{
    // beginRemoveRows needs a last row that is not before the first, so an empty list must skip
    // the notification.
    if (!m_rowItemIds.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_rowItemIds.size() - 1);
        m_rowItemIds.clear();
        endRemoveRows();
    }
    // Only the rows and items go. The records in m_timelineData stay, so a channel that comes back
    // can be drawn from them.
    m_items.clear();
    deleteReloadTimer();
}

// Compares the given tiles with m_items. It starts by assuming that each known item is gone, takes
// back the ones found again, and collects the channels of new tiles for a request. The date is
// used for that request only and is not stored; drawing and reloading use the one set by
// selectedDateChanged.
void MultiGraphAreaModel::refreshLayoutItems(const QVariantList& items, const QDateTime& selectedDate)
{
    QList<QString> removed;
    for (const auto& entry : m_items)
        removed.append(entry.first);
    int added = 0;
    ChannelsByDevice toRequest;

    for (const QVariant& entry : items) {
        QObject* object = entry.value<QObject*>();
        if (!object)
            continue;
        auto* layoutItem = qobject_cast<MediaLayoutItemViewModel*>(object);
        if (!layoutItem) {
            // The player ends its refresh at an object it does not know.
            if (!m_link)
                return;
            continue;
        }
        // Tiles that are not cameras are passed over, so an item whose tile stopped being a camera
        // stays in the removed list.
        if (layoutItem->itemType() != MediaLayoutItemViewModel::Camera)
            continue;
        const QString itemId = layoutItem->itemId();
        const std::string deviceId = layoutItem->deviceId().toStdString();
        const std::string channelId = layoutItem->channelId().toStdString();
        QString channelName;
        if (m_link) {
            Core::DeviceChannel channel;
            // A channel the core does not know gets no row. If its item existed before, it remains
            // in the removed list and is erased below.
            if (!m_link->FindChannel(deviceId, channelId, channel))
                continue;
            channelName = QString::fromUtf8(channel.name.c_str(), static_cast<int>(channel.name.size()));
        }
        // This test has to come before the m_items[itemId] below, which creates the entry and
        // would make each tile look known.
        if (m_items.find(itemId) == m_items.end()) {
            toRequest[deviceId][channelId] = channelId;
            ++added;
        } else {
            removed.removeOne(itemId);
        }
        MultiGraphItem& item = m_items[itemId];
        item.itemId = itemId;
        item.deviceId = deviceId;
        item.channelId = channelId;
        item.channelName = channelName;
    }
    CLOG_DEBUG(LogTag::None, "MultiGraphAreaModel::refreshLayoutItems() added:{}, removed:{}", added,
               removed.size());
    // With nothing added or removed, the rows, their pictures and the running reload timer are
    // left as they are.
    if (toRequest.empty() && removed.isEmpty())
        return;

    int copied = 0;
    for (const QString& id : removed) {
        const auto gone = m_items.find(id);
        if (gone == m_items.end())
            continue;
        // Rows are unique per channel, so when the tile that owned the row closes, another tile of
        // that channel takes the row over. Handing it the picture avoids an empty row until the
        // next refreshGraphDataList.
        if (!gone->second.graphImage.isNull()) {
            // Another tile of the same channel keeps the row's picture.
            for (auto& [otherId, other] : m_items) {
                if (otherId == id || other.deviceId != gone->second.deviceId ||
                    other.channelId != gone->second.channelId)
                    continue;
                other.graphImage = gone->second.graphImage;
                ++copied;
            }
        }
        m_items.erase(gone);
    }
    CLOG_DEBUG(LogTag::None, "MultiGraphAreaModel::refreshLayoutItems() copied:{},", copied);
    // The row ids still name erased items at this point, so the rows are rebuilt before anything
    // else uses them.
    rebuildRows();
    requestAll(toRequest, selectedDate);
    if (m_rowItemIds.isEmpty())
        deleteReloadTimer();
    else
        restartReloadTimer();
}

// Sorts the items by name and gives each device and channel pair one row, owned by the first item
// in that order. The sort is stable, so items with equal names keep their m_items order and the
// same tile wins each time. The whole change is announced as a reset, because rows may move as
// well as come and go.
void MultiGraphAreaModel::rebuildRows()
{
    beginResetModel();
    m_rowItemIds.clear();
    std::vector<const MultiGraphItem*> sorted;
    sorted.reserve(m_items.size());
    for (const auto& entry : m_items)
        sorted.push_back(&entry.second);
    // Ordinal order of the names (UTF-16 code units, case-sensitive).
    std::stable_sort(sorted.begin(), sorted.end(), [](const MultiGraphItem* a, const MultiGraphItem* b) {
        return QString::compare(a->channelName, b->channelName, Qt::CaseSensitive) < 0;
    });
    std::set<std::pair<std::string, std::string>> shown;
    // insert reports false for a pair already shown, which skips the further tiles of that
    // channel.
    for (const MultiGraphItem* item : sorted)
        if (shown.insert({item->deviceId, item->channelId}).second)
            m_rowItemIds.append(item->itemId);
    endResetModel();
}

// Assigning the new timer destroys the old one, so the wait starts over with each layout change
// and at most one reload timer exists.
void MultiGraphAreaModel::restartReloadTimer()
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(kReloadIntervalMs);
    connect(timer.get(), &QTimer::timeout, this, &MultiGraphAreaModel::onTimelineReloadTimerTimeout,
            Qt::QueuedConnection);
    timer->start();
    m_reloadTimer = std::move(timer);
}

void MultiGraphAreaModel::deleteReloadTimer()
{
    m_reloadTimer.reset();
}

// Translates a focused tile into its row number. A channel without a row sends no signal, so the
// listener keeps its previous index.
void MultiGraphAreaModel::focusedItemChanged(const QString& deviceId, const QString& channelId)
{
    const std::string device = deviceId.toStdString();
    const std::string channel = channelId.toStdString();
    for (int row = 0; row < m_rowItemIds.size(); ++row) {
        const MultiGraphItem* item = itemAtRow(row);
        if (item && item->deviceId == device && item->channelId == channel) {
            emit focusedItemIndexChanged(row);
            return;
        }
    }
}

// Only stores the mask. The seek queries obey it at once, but the pictures show it after the next
// refreshGraphDataList.
void MultiGraphAreaModel::recordingTypeFilterChanged(uint filter)
{
    m_recordTypeFilter = filter;
}

// --- requests ----------------------------------------------------------------------

const DayTimelineData* MultiGraphAreaModel::findDay(const std::string& deviceId, const std::string& channelId,
                                                    std::int64_t day) const
{
    const auto device = m_timelineData.find(deviceId);
    if (device == m_timelineData.end())
        return nullptr;
    const auto channel = device->second.channels.find(channelId);
    if (channel == device->second.channels.end())
        return nullptr;
    const auto found = channel->second.find(day);
    return found == channel->second.end() ? nullptr : &found->second;
}

void MultiGraphAreaModel::requestAll(const ChannelsByDevice& toRequest, const QDateTime& date)
{
    for (const auto& [deviceId, channels] : toRequest)
        requestDayTimeline(deviceId, ChannelList(channels), date);
}

// Asks one device for a full local day of the given channels. The request object itself serves as
// the ticket in m_pendingRequests and is captured by the reply handler, which reads the device and
// day from it.
void MultiGraphAreaModel::requestDayTimeline(const std::string& deviceId, const std::vector<std::string>& channelIds,
                                             const QDateTime& date)
{
    // Without a calendar day there is no day to ask for.
    if (!date.isValid())
        return;
    auto request = std::make_shared<Device::DeviceGetTimelineRequest>();
    request->deviceID = deviceId;
    request->channelIDList = channelIds;
    request->fromDate = localDayStart(date.toMSecsSinceEpoch());
    request->toDate = localDayEnd(date.toMSecsSinceEpoch());
    request->overlappedId = -1;
    if (!m_link)
        return; // the player asks no device
    m_pendingRequests.push_back(request);
    setIsLoading(true);
    // Starting a running timer restarts it, so the timeout counts from the latest request and not
    // from the first.
    m_requestTimer.start();
    SendToDevice(*m_link, &Device::IDeviceClient::DeviceGetTimeline, this, request,
                 [this, request](const std::shared_ptr<ResponseBase>& response) {
                     onDayTimelineReply(request, response);
                 });
}

// Stores a day's records, replacing earlier ones for the same overlapped id. A reply that comes
// after the timeout is no longer in the pending list, yet its records are still cached.
void MultiGraphAreaModel::onDayTimelineReply(const std::shared_ptr<Device::DeviceGetTimelineRequest>& request,
                                             const std::shared_ptr<ResponseBase>& response)
{
    // The request leaves the pending list before the reply is examined, so a failed answer also
    // ends the loading state. Loading stays on while other devices have yet to answer.
    const auto pending = std::find(m_pendingRequests.begin(), m_pendingRequests.end(), request);
    if (pending != m_pendingRequests.end())
        m_pendingRequests.erase(pending);
    if (m_pendingRequests.empty())
        setIsLoading(false);

    const auto reply = std::dynamic_pointer_cast<Device::DeviceGetTimelineResponse>(response);
    if (!reply || reply->isFailed())
        return;
    QList<QString> channels;
    for (const auto& [channelId, byId] : reply->timelineInfo.channelTimelines) {
        channels.append(QString::fromStdString(channelId));
        for (const auto& [overlappedId, records] : byId) {
            // fromDate is the local day start set by requestDayTimeline, so it matches the key
            // findDay uses. A channel without any overlapped id in the answer gets no day entry
            // and is asked for again when the date is next selected.
            DayTimelineData& day = m_timelineData[request->deviceID].channels[channelId][request->fromDate];
            day.timelines[overlappedId] = records;
            day.periods[overlappedId] = SpanOf(records);
        }
    }
    emit timelineUpdated(QString::fromStdString(request->deviceID), channels);
}

// Stores the day that drawing and reloading work on, then requests only the channels that have no
// cached entry for it. Going back to a day already fetched sends nothing. It does not repaint the
// rows.
void MultiGraphAreaModel::selectedDateChanged(const QDateTime& selectedDate)
{
    m_selectedDate = selectedDate;
    // An invalid date leaves day at 0; requestDayTimeline then drops whatever is collected here.
    const std::int64_t day = selectedDate.isValid() ? localDayStart(selectedDate.toMSecsSinceEpoch()) : 0;
    ChannelsByDevice toRequest;
    for (int row = 0; row < m_rowItemIds.size(); ++row) {
        const MultiGraphItem* item = itemAtRow(row);
        if (item && !findDay(item->deviceId, item->channelId, day))
            toRequest[item->deviceId][item->channelId] = item->channelId;
    }
    requestAll(toRequest, selectedDate);
}

// Gives up waiting, not the requests themselves: the loading state ends, while answers may still
// arrive and be stored. The timer repeats, so it has to be stopped here.
void MultiGraphAreaModel::onRequestTimerTimeout()
{
    qDebug() << "MultiGraphAreaModel::onRequestTimerTimeout()";
    m_requestTimer.stop();
    m_pendingRequests.clear();
    setIsLoading(false);
}

// Starts one reload round in three steps: ask each device for its recording period, check in
// onRecordingPeriodReply whether the selected day can have grown, and fetch the missing part with
// getAdditionalTimeline.
void MultiGraphAreaModel::onTimelineReloadTimerTimeout()
{
    if (!m_link)
        return; // the player reloads nothing
    CLOG_DEBUG(LogTag::None, "MultiGraphAreaModel::onTimelineReloadTimerTimeout()");
    if (!m_selectedDate.isValid())
        return;
    const std::int64_t day = localDayStart(m_selectedDate.toMSecsSinceEpoch());
    struct Entry
    {
        std::vector<std::string> channels;
        // The newest cached end over all rows of the device, because its channels share one
        // request. It stays 0 when nothing is cached, and the reload then covers the day from its
        // start.
        std::int64_t lastEnd = 0;
    };
    std::map<std::string, Entry> devices;
    for (int row = 0; row < m_rowItemIds.size(); ++row) {
        const MultiGraphItem* item = itemAtRow(row);
        if (!item)
            continue;
        Entry& entry = devices[item->deviceId];
        entry.channels.push_back(item->channelId);
        if (const DayTimelineData* cached = findDay(item->deviceId, item->channelId, day))
            for (const auto& period : cached->periods)
                entry.lastEnd = std::max(entry.lastEnd, period.second.endTime);
    }
    const std::int64_t interval = m_reloadTimer ? m_reloadTimer->interval() : kReloadIntervalMs;
    for (const auto& [deviceId, entry] : devices) {
        // From about one reload period before the newest cached end, so that
        // a record still growing at the last reload is fetched whole.
        const std::int64_t from = entry.lastEnd != 0 ? std::max(entry.lastEnd - (interval + 1000), day) : day;
        auto request = std::make_shared<Device::DeviceGetRecordingPeriodRequest>();
        request->deviceID = deviceId;
        const std::string device = deviceId;
        const std::vector<std::string> channels = entry.channels;
        SendToDevice(*m_link, &Device::IDeviceClient::DeviceGetRecordingPeriod, this, request,
                     [this, device, channels, from](const std::shared_ptr<ResponseBase>& response) {
                         onRecordingPeriodReply(device, channels, from, response);
                     });
    }
}

// A period with a zero start or end counts as no recordings and is ignored. Otherwise the period
// is announced even when the selected day needs no new records.
void MultiGraphAreaModel::onRecordingPeriodReply(const std::string& deviceId,
                                                 const std::vector<std::string>& channelIds, std::int64_t from,
                                                 const std::shared_ptr<ResponseBase>& response)
{
    const auto reply = std::dynamic_pointer_cast<Device::DeviceGetRecordingPeriodResponse>(response);
    if (!reply || reply->isFailed() || reply->startTime == 0 || reply->endTime == 0)
        return;
    CLOG_DEBUG(LogTag::None, "MultiGraphAreaModel::onTimelineReloadTimerTimeout() device recording period {}, {}, {}",
               deviceId, QDateTime::fromMSecsSinceEpoch(reply->startTime).toString(Qt::TextDate).toStdString(),
               QDateTime::fromMSecsSinceEpoch(reply->endTime).toString(Qt::TextDate).toStdString());
    emit deviceRecordingPeriodChanged(reply->startTime, reply->endTime);
    // Records are fetched only if the device's latest recording ends on the selected day and after
    // the point already covered; an earlier day has nothing to add.
    if (m_selectedDate.isValid() && QDateTime::fromMSecsSinceEpoch(reply->endTime).date() == m_selectedDate.date() &&
        from < reply->endTime)
        getAdditionalTimeline(deviceId, channelIds, from, reply->endTime);
}

// Fetches the tail of a day. Unlike requestDayTimeline it adds nothing to m_pendingRequests, so
// the periodic reload does not show the loading state.
void MultiGraphAreaModel::getAdditionalTimeline(const std::string& deviceId,
                                                const std::vector<std::string>& channelIds, std::int64_t fromDate,
                                                std::int64_t toDate)
{
    CLOG_DEBUG(LogTag::None, "MultiGraphAreaModel::getAdditionalTimeline() deviceId:{}, fromDate:{}, toDate:{}",
               deviceId, fromDate, toDate);
    if (!m_link)
        return;
    auto request = std::make_shared<Device::DeviceGetTimelineRequest>();
    request->deviceID = deviceId;
    request->channelIDList = channelIds;
    request->fromDate = fromDate;
    request->toDate = toDate;
    request->overlappedId = -1;
    SendToDevice(*m_link, &Device::IDeviceClient::DeviceGetTimeline, this, request,
                 [this, request](const std::shared_ptr<ResponseBase>& response) {
                     onAdditionalTimelineReply(request, response);
                 });
}

void MultiGraphAreaModel::onAdditionalTimelineReply(const std::shared_ptr<Device::DeviceGetTimelineRequest>& request,
                                                    const std::shared_ptr<ResponseBase>& response)
{
    const auto reply = std::dynamic_pointer_cast<Device::DeviceGetTimelineResponse>(response);
    if (!reply || reply->isFailed())
        return;
    // The start never lies before the selected day's start, so rounding it down gives the key of
    // the day being extended. It comes from the request because the selected date may have changed
    // meanwhile.
    const std::int64_t day = localDayStart(request->fromDate);
    QList<QString> channels;
    for (const auto& [channelId, byId] : reply->timelineInfo.channelTimelines) {
        channels.append(QString::fromStdString(channelId));
        for (const auto& [overlappedId, records] : byId) {
            DayTimelineData& cached = m_timelineData[request->deviceID].channels[channelId][day];
            std::vector<Device::ChannelTimeline>& list = cached.timelines[overlappedId];
            // The answer covers everything from fromDate on, so cached records that start there
            // are removed before the new ones are appended. Without this, each reload would add
            // them again. With fromDate 500, a record 400 to 480 stays and one 510 to 600 is
            // replaced.
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const Device::ChannelTimeline& record) {
                                          return record.startTime >= request->fromDate;
                                      }),
                       list.end());
            list.insert(list.end(), records.begin(), records.end());
            // The span is computed from the merged list, since the answer alone would lose the
            // earlier part of the day.
            cached.periods[overlappedId] = SpanOf(list);
        }
    }
    emit timelineUpdated(QString::fromStdString(request->deviceID), channels);
}

// Reacts to a status change of a device that has rows, provided the user may play back. A
// connected device is asked again for the selected day; for another status its cached days are
// dropped and listeners are told, so that the rows can be redrawn empty.
void MultiGraphAreaModel::onCoreServiceEventTriggered(const std::shared_ptr<EventBase>& event)
{
    if (!event || event->EventTypeId() != 1 || !mayPlayBack())
        return;
    const auto status = std::dynamic_pointer_cast<Device::DeviceStatusEvent>(event);
    if (!status)
        return;
    // The event's own id is preferred, and the one inside the status record is used when that is
    // empty.
    const std::string deviceId = status->deviceID.empty() ? status->deviceStatus.deviceID : status->deviceID;
    std::vector<std::string> channels;
    QList<QString> channelList;
    for (int row = 0; row < m_rowItemIds.size(); ++row) {
        const MultiGraphItem* item = itemAtRow(row);
        if (item && item->deviceId == deviceId) {
            channels.push_back(item->channelId);
            channelList.append(QString::fromStdString(item->channelId));
        }
    }
    if (channels.empty())
        return;
    if (IsConnectedDeviceStatus(status->deviceStatus.status)) {
        requestDayTimeline(deviceId, channels, m_selectedDate);
        return;
    }
    const auto device = m_timelineData.find(deviceId);
    if (device == m_timelineData.end())
        return;
    // Clears the cached data for each day, not just the selected one, so other days are requested
    // again when they are chosen.
    device->second.channels.clear();
    emit timelineUpdated(QString::fromStdString(deviceId), channelList);
}

// --- drawing and seek queries ---------------------------------------------------------

MultiGraphAreaModel::qRecordType MultiGraphAreaModel::kindOf(int recordType) const
{
    const bool normal = IsNormalGroup(recordType);
    const uint bits = static_cast<uint>(recordType);
    if ((m_recordTypeFilter & bits) != bits)
        return normal ? RecType_NormalFiltered : RecType_EventFiltered;
    return normal ? RecType_Normal : RecType_Event;
}

// Repaints the rows for the visible window and never asks a device. An empty device id or channel
// list means no restriction. The window may be any part of the day, but records come only from the
// cached day of m_selectedDate.
void MultiGraphAreaModel::refreshGraphDataList(qulonglong visibleStartTime, qulonglong visibleEndTime,
                                               float controlWidth, const QString& qDeviceId,
                                               const QList<QString>& channelIdList,
                                               const QVariantMap& overlappedIdMap)
{
    const std::int64_t start = SignedTime(visibleStartTime);
    const std::int64_t end = SignedTime(visibleEndTime);
    const std::int64_t day = m_selectedDate.isValid() ? localDayStart(m_selectedDate.toMSecsSinceEpoch()) : 0;
    const std::string deviceFilter = qDeviceId.toStdString();
    QSet<QString> channelFilter;
    for (const QString& id : channelIdList)
        channelFilter.insert(id);

    for (int row = 0; row < m_rowItemIds.size(); ++row) {
        const auto found = m_items.find(m_rowItemIds.at(row));
        if (found == m_items.end())
            continue;
        MultiGraphItem& item = found->second;
        if (!deviceFilter.empty() && deviceFilter != item.deviceId)
            continue;
        if (!channelFilter.isEmpty() && !channelFilter.contains(QString::fromStdString(item.channelId)))
            continue;
        const DayTimelineData* cached = findDay(item.deviceId, item.channelId, day);
        // An empty window has no time to place a record at: background only.
        if (cached && end > start && controlWidth >= 1.0f) {
            drawRowGraph(start, end, controlWidth, row, item, *cached, overlappedIdMap);
            continue;
        }
        // Blocks from an earlier window would no longer match the picture, so they are cleared
        // together with it and both roles are announced.
        item.graphImage = BackgroundPicture(controlWidth);
        item.overlappedBlocks.clear();
        emit dataChanged(index(row), index(row), {GraphImageRole, OverlappedBlockCountRole});
    }
}

// Builds one row in two parts: the blocks where overlapped ids share time, then the picture. The
// overlaps come first because drawRecordBlock needs them to cut the records of ids that are not
// selected.
void MultiGraphAreaModel::drawRowGraph(std::int64_t start, std::int64_t end, float width, int row,
                                       MultiGraphItem& item, const DayTimelineData& day,
                                       const QVariantMap& overlappedIdMap)
{
    item.overlappedBlocks.clear();

    // Where the day spans of two overlapped ids cover the same time.
    std::vector<Device::ChannelTimeline> spans;
    spans.reserve(day.periods.size());
    for (const auto& period : day.periods)
        spans.push_back(period.second);
    Canvas canvas;
    canvas.start = start;
    canvas.end = end;
    canvas.width = width;
    // Each pair of spans is compared once. Spans of 08:00 to 12:00 and 10:00 to 14:00 give an
    // overlap of 10:00 to 12:00, the later start and the earlier end.
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size(); ++j)
            if (spans[i].endTime >= spans[j].startTime && spans[j].endTime >= spans[i].startTime)
                canvas.overlaps.emplace_back(std::max(spans[i].startTime, spans[j].startTime),
                                             std::min(spans[i].endTime, spans[j].endTime));
    // The joining pass below looks only at the block it is building, so it depends on the overlaps
    // arriving in order of their start.
    std::sort(canvas.overlaps.begin(), canvas.overlaps.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    canvas.overlaps.erase(std::remove_if(canvas.overlaps.begin(), canvas.overlaps.end(),
                                         [&](const auto& o) { return !(o.first < end && o.second > start); }),
                          canvas.overlaps.end());

    // c and d are the left and right pixel of the block being built, and d equal to 0 means that
    // none is open. Pixel ranges 10 to 20, 18 to 30 and 50 to 60 give the blocks 10 to 30 and 50
    // to 60.
    int c = 0;
    int d = 0;
    for (const auto& overlap : canvas.overlaps) {
        const auto [x1, x2] = PixelRange(overlap.first, overlap.second, start, end, width);
        if (c > x2 || x1 > d) {
            if (d != 0)
                item.overlappedBlocks.append({float(c), float(d)});
            c = static_cast<int>(x1);
            d = static_cast<int>(x2);
        } else {
            if (x1 <= c)
                c = static_cast<int>(x1);
            if (x2 >= d)
                d = static_cast<int>(x2);
        }
    }
    // The loop stores a block only when the next separate one begins, so the last one is stored
    // here.
    if (d != 0)
        item.overlappedBlocks.append({float(c), float(d)});

    // The map is keyed by item id and says which overlapped id a tile plays. A missing or
    // non-numeric entry leaves -1, which draws the records of all ids in full.
    int selectedId = -1;
    const auto chosen = overlappedIdMap.constFind(item.itemId);
    if (chosen != overlappedIdMap.constEnd()) {
        bool ok = false;
        const int value = chosen.value().toInt(&ok);
        if (ok)
            selectedId = value;
    }

    QImage picture = BackgroundPicture(width);
    if (!picture.isNull()) {
        QPainter painter(&picture);
        canvas.painter = &painter;
        // Normal records first, events over them.
        for (const bool normalPass : {true, false}) {
            // Each pass starts with an empty pending block, where x2 equal to 0 means there is
            // nothing to paint.
            canvas.pending = {normalPass ? RecType_Normal : RecType_Event, 0, 0};
            for (const auto& [overlappedId, records] : day.timelines) {
                const bool selected = selectedId == -1 || selectedId == overlappedId;
                for (const auto& record : records)
                    if (IsNormalGroup(record.type) == normalPass)
                        drawRecordBlock(canvas, record, selected);
            }
            // drawRecordBlock paints a block only when one that cannot be joined follows, so the
            // last block of the pass has to be painted here, before the events go over it.
            if (canvas.pending.x2 != 0)
                fillPending(canvas);
        }
        // The painter is ended before the picture is handed to the item, so nothing paints on it
        // while it is shared.
        painter.end();
    }
    item.graphImage = picture;
    emit dataChanged(index(row), index(row), {GraphImageRole, OverlappedBlockCountRole});
}

// Adds one record to the pending block, or paints that block and starts a new one. A record of an
// id that is not selected is first cut into the parts outside the overlaps, by recursion.
void MultiGraphAreaModel::drawRecordBlock(Canvas& canvas, const Device::ChannelTimeline& record,
                                          bool selected) const
{
    if (record.endTime <= canvas.start || record.startTime >= canvas.end)
        return;
    if (!selected) {
        // Another overlapped id plays here: its parts under an overlap are
        // left to the one the tile plays.
        for (const auto& overlap : canvas.overlaps) {
            // With an overlap of 10:00 to 12:00, a record from 09:00 to 13:00 is drawn as 09:00 to
            // 10:00 and 12:00 to 13:00. Each part only touches this overlap, and the strict
            // comparisons do not count touching, so the recursion moves on to the other overlaps
            // and ends.
            if (!(overlap.first < record.endTime && record.startTime < overlap.second))
                continue;
            if (overlap.first > record.startTime)
                drawRecordBlock(canvas, {record.startTime, overlap.first, record.type}, false);
            if (record.endTime > overlap.second)
                drawRecordBlock(canvas, {overlap.second, record.endTime, record.type}, false);
            return;
        }
    }
    const auto [x1, x2] = PixelRange(record.startTime, record.endTime, canvas.start, canvas.end, canvas.width);
    const qRecordType kind = kindOf(record.type);
    Pending& pending = canvas.pending;
    // Blocks of one kind that touch or overlap are joined, for example 0 to 5.2 and 5.0 to 8 into
    // 0 to 8. Painting them separately would lay a half-transparent filtered colour twice on the
    // shared pixels and leave a stronger stripe.
    if (kind == pending.kind && !(pending.x1 > x2) && !(x1 > pending.x2)) {
        if (x1 <= pending.x1)
            pending.x1 = x1;
        if (x2 >= pending.x2)
            pending.x2 = x2;
        return;
    }
    if (pending.x2 != 0)
        fillPending(canvas);
    pending = {kind, x1, x2};
}

// Paints the block over the full row height. Position and width are cut to whole pixels, which is
// why PixelRange widens very narrow blocks beforehand. The caller resets or replaces the pending
// block afterwards.
void MultiGraphAreaModel::fillPending(Canvas& canvas)
{
    const Pending& pending = canvas.pending;
    canvas.painter->fillRect(static_cast<int>(pending.x1), 0, static_cast<int>(pending.x2 - pending.x1), kRowHeight,
                             KindColour(pending.kind));
}

// The position is in pixels of the width last passed to refreshGraphDataList, so it fits the
// picture drawn in that call. An unknown row or block gives 0.
float MultiGraphAreaModel::getOverlappedBlockPos(int modelIndex, int overlapIndex) const
{
    const MultiGraphItem* item = itemAtRow(modelIndex);
    if (!item || overlapIndex < 0 || overlapIndex >= item->overlappedBlocks.size())
        return 0;
    return item->overlappedBlocks.at(overlapIndex).startX;
}

float MultiGraphAreaModel::getOverlappedBlockWidth(int modelIndex, int overlapIndex) const
{
    const MultiGraphItem* item = itemAtRow(modelIndex);
    if (!item || overlapIndex < 0 || overlapIndex >= item->overlappedBlocks.size())
        return 0;
    const OverlappedBlock& block = item->overlappedBlocks.at(overlapIndex);
    return block.endX - block.startX;
}

// Lists the ids whose day span contains the time, both ends included. The span runs from the first
// record to the last, so an id is listed even when the time falls in a gap between its records.
QVariantList MultiGraphAreaModel::getOverlappedIdList(const QString& deviceId, const QString& channelId,
                                                      qulonglong currentTime) const
{
    const std::int64_t time = SignedTime(currentTime);
    const DayTimelineData* day = findDay(deviceId.toStdString(), channelId.toStdString(), localDayStart(time));
    QVariantList ids;
    if (!day)
        return ids;
    for (const auto& [overlappedId, span] : day->periods)
        if (span.startTime <= time && time <= span.endTime)
            ids.append(overlappedId);
    return ids;
}

// Finds a playable time for a seek within one overlapped id, looking only at the cached local day
// that contains the time. A time inside a record is returned unchanged, otherwise the nearest
// record edge in the search direction. 0 means that nothing suitable is cached.
qulonglong MultiGraphAreaModel::getValidSeekTime(const QString& deviceId, const QString& channelId,
                                                 int overlappedId, qulonglong seekTime, bool searchForward,
                                                 bool ignoreTypeFilter) const
{
    const std::int64_t time = SignedTime(seekTime);
    const DayTimelineData* day = findDay(deviceId.toStdString(), channelId.toStdString(), localDayStart(time));
    if (!day)
        return 0;
    const auto records = day->timelines.find(overlappedId);
    if (records == day->timelines.end())
        return 0;
    std::int64_t result = 0;
    for (const auto& record : records->second) {
        // Keeps records that contain the time or lie on the searched side. For records 100 to 200
        // and 300 to 400 and a seek to 250, searching forward gives 300 and searching backward
        // gives 200.
        const bool onSide = searchForward ? record.endTime >= time : record.startTime <= time;
        const uint bits = static_cast<uint>(record.type);
        if (!onSide || (!ignoreTypeFilter && (m_recordTypeFilter & bits) != bits))
            continue;
        // A record containing the time wins at once, even if an edge of another record was noted
        // earlier, because the list is not assumed to be sorted.
        if (record.startTime <= time && time <= record.endTime)
            return UnsignedTime(time);
        if (searchForward && (result == 0 || record.startTime < result))
            result = record.startTime;
        if (!searchForward && (result == 0 || record.endTime > result))
            result = record.endTime;
    }
    return UnsignedTime(result);
}

// The short form respects the record type filter, so a seek skips the records that are drawn
// dimmed.
qulonglong MultiGraphAreaModel::getValidSeekTime(const QString& deviceId, const QString& channelId,
                                                 int overlappedId, qulonglong seekTime, bool searchForward) const
{
    return getValidSeekTime(deviceId, channelId, overlappedId, seekTime, searchForward, false);
}

} // namespace Corvane::Media
