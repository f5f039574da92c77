/*
 * Keeps the recording timeline of a selected channel, the visible window over it and the calendar
 * limits in step with what devices report. Selecting a channel takes its periods from a per-device
 * cache or asks the device for them; the reply handlers update that cache, refit the ranges and
 * emit signals. While a channel is selected, a timer asks for the recording period and, if it
 * changed, fetches and merges the newest periods. Handlers compare ids captured at sending with
 * the current selection, because it can change before a reply arrives. Most methods share three
 * ranges: the recording period, the timeline around it and the visible window inside the timeline.
 * Without a core link no device is asked, and local files supply the timeline.
 */
#include "MediaControlModel.h"

#include "Player/CorvaneMediaPlayer.h"
#include "SendToDevice.h"

#include <Crypto/PasswordDigest.h>
#include <ErrorCodeText.h>
#include <Events/DeviceStatusEvent.h>
#include <Log.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <utility>

namespace Corvane::Media {

namespace {

// A timer reload asks again from at most this long before the previously known recording end.
constexpr qint64 kReloadOverlapMs = 60000;
// Five minutes: how far a switch from live to playback steps back.
constexpr qint64 kLiveToPlaybackMs = 300000;
// Reloads join periods of this type into one growing period; periods of other types are appended
// as they come. Local files are given this type too.
constexpr int kNormalRecordType = 1;

// a + b without leaving the 64-bit range.
qint64 SaturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // The builtin returns true when the sum does not fit. Numbers of opposite sign cannot
    // overflow, so the sign of b alone tells the direction: the maximum plus 1 stays the maximum,
    // the minimum plus -1 stays the minimum.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// Any other status counts as disconnected: the device's cache entry is dropped and the calendar
// does not search it.
bool IsConnectedDeviceStatus(int status)
{
    return status == 4 || status == 5;
}

QString LocalDateTimeText(qint64 time)
{
    return QDateTime::fromMSecsSinceEpoch(time).toString(Qt::ISODateWithMs);
}

// Cuts the time of day in local time, so 5 March 17:40 becomes 5 March 00:00. An invalid date
// passes through, so a setter can still store "no date".
QDateTime AtMidnight(const QDateTime& date)
{
    if (!date.isValid())
        return date;
    return QDateTime(date.date(), QTime(0, 0));
}

// refreshCalendar() writes time 0 to mean "no limit known yet", so that value is treated like an
// invalid date.
bool AtEpochOrUnset(const QDateTime& date)
{
    return !date.isValid() || date.toMSecsSinceEpoch() == 0;
}

} // namespace

MediaControlModel::MediaControlModel(QObject* parent)
    : QObject(parent)
    , m_link(CorvaneMediaPlayer::coreLink())
{
    RegisterTimelineMetaTypes();
    resetSelection();
    m_calendarSelectedDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    if (m_link) {
        // This pointer turns null when the model is destroyed, so an event that arrives or is
        // still queued afterwards finds no model and is dropped.
        QPointer<MediaControlModel> self(this);
        m_link->SubscribeEvents(this, [self](const std::shared_ptr<EventBase>& event) {
            // Handled after the bridge's own handlers, as a queued slot.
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

MediaControlModel::~MediaControlModel()
{
    // The timer has no parent object, so nothing else would free it.
    deleteReloadTimer();
}

qint64 MediaControlModel::signedTime(qulonglong time)
{
    // A plain cast of a value above the signed maximum would turn negative and land before every
    // recording, so it is capped instead.
    return time > static_cast<qulonglong>(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                             : static_cast<qint64>(time);
}

qint64 MediaControlModel::localDayStart(qint64 time)
{
    // startOfDay() gives the first moment that exists on that day, which also holds in time zones
    // where a clock change skips midnight.
    return QDateTime::fromMSecsSinceEpoch(time).date().startOfDay().toMSecsSinceEpoch();
}

qint64 MediaControlModel::addLocalDays(qint64 dayStart, int days)
{
    // Counts calendar days rather than blocks of 24 hours, since a day with a clock change lasts
    // 23 or 25 hours. The argument may be any time within the day.
    return QDateTime::fromMSecsSinceEpoch(dayStart).date().addDays(days).startOfDay().toMSecsSinceEpoch();
}

// --- property writers ------------------------------------------------------

void MediaControlModel::setTimelineStartTime(qulonglong time)
{
    // Never earlier than the day before the recording starts.
    const qint64 value = std::max(signedTime(time), addLocalDays(localDayStart(m_recordingStart), -1));
    // Compared after limiting: with a recording that starts on 10 March at 14:00, a request for 1
    // March gives 9 March 00:00, and repeating it emits nothing.
    if (value == m_timelineStart)
        return;
    m_timelineStart = value;
    emit timelineStartTimeChanged();
}

void MediaControlModel::setTimelineEndTime(qulonglong time)
{
    // Never later than two days after the day the recording ends.
    const qint64 value = std::min(signedTime(time), addLocalDays(localDayStart(m_recordingEnd), 2));
    // For a recording that ends on 10 March at 14:00 the latest possible end is 12 March 00:00,
    // which leaves room for one whole day after the last recorded one.
    if (value == m_timelineEnd)
        return;
    m_timelineEnd = value;
    emit timelineEndTimeChanged();
}

void MediaControlModel::setVisibleStartTime(qulonglong time)
{
    // QML writes both ends, then reads visibleTimeRange.
    m_visibleStart = signedTime(time);
}

void MediaControlModel::setVisibleEndTime(qulonglong time)
{
    // Stored without limits and without a signal, like the start.
    m_visibleEnd = signedTime(time);
}

void MediaControlModel::setCalendarSelectedDate(const QDateTime& date)
{
    const QDateTime value = AtMidnight(date);
    // Both sides are already cut to midnight, so picking 09:00 and then 17:00 of the same day
    // emits once.
    if (value == m_calendarSelectedDate)
        return;
    m_calendarSelectedDate = value;
    // In multi-timeline mode the selected day sets the recording and timeline ranges, not a
    // device's recording period. The reply handlers therefore leave both ranges alone in that
    // mode.
    if (m_isMultiTimelineMode && value.isValid()) {
        m_recordingStart = m_timelineStart = value.toMSecsSinceEpoch();
        m_recordingEnd = m_timelineEnd = addLocalDays(m_recordingStart, 1);
    }
    emit calendarSelectedDateChanged();
}

void MediaControlModel::setCalendarMinimumDate(const QDateTime& date)
{
    const QDateTime value = AtMidnight(date);
    if (value == m_calendarMinimumDate)
        return;
    m_calendarMinimumDate = value;
    emit calendarMinimumDateChanged();
}

void MediaControlModel::setCalendarMaximumDate(const QDateTime& date)
{
    const QDateTime value = AtMidnight(date);
    if (value == m_calendarMaximumDate)
        return;
    m_calendarMaximumDate = value;
    emit calendarMaximumDateChanged();
}

void MediaControlModel::setSelectedOverlappedID(int id)
{
    if (id == m_selectedOverlappedId)
        return;
    // Just the id changes here and no timeline is sent. The next reload uses the new id to find
    // the period list it extends.
    m_selectedOverlappedId = id;
    emit selectedOverlappedIDChanged();
}

void MediaControlModel::setIsMultiTimelineMode(bool on)
{
    if (on == m_isMultiTimelineMode)
        return;
    m_isMultiTimelineMode = on;
    emit isMultiTimelineModeChanged(on);
    // Switching the mode on takes the ranges from the calendar day at once. Switching it off
    // leaves them as they are until a selection, a reply or a reset sets them again.
    if (on && m_calendarSelectedDate.isValid()) {
        m_recordingStart = m_timelineStart = m_calendarSelectedDate.toMSecsSinceEpoch();
        m_recordingEnd = m_timelineEnd = addLocalDays(m_recordingStart, 1);
        clampVisibleWindow();
    }
}

void MediaControlModel::setRecordingTypeFilter(uint filter)
{
    if (filter == m_recordingTypeFilter)
        return;
    // The filter is stored and announced, but the timelines emitted by this model are not filtered
    // by it.
    m_recordingTypeFilter = filter;
    emit recordingTypeFilterChanged(filter);
}

// --- window and range --------------------------------------------------------

void MediaControlModel::clampVisibleWindow()
{
    // The window may be no longer than the timeline and no longer than kMaxVisibleRange. The lower
    // bound of 0 covers a timeline whose end lies before its start.
    const qint64 maxRange = std::clamp<qint64>(m_timelineEnd - m_timelineStart, 0, kMaxVisibleRange);
    // The range can shrink here but not grow, so a timeline that gets longer keeps the current
    // zoom.
    if (maxRange < m_visibleRange)
        m_visibleRange = maxRange;
    // The window is shifted with its range kept: with a timeline of 100 to 500 and a range of 100,
    // a window at 50 to 150 moves to 100 to 200. The other end needs no check afterwards, because
    // the range already fits the timeline.
    if (m_visibleStart < m_timelineStart) {
        m_visibleStart = m_timelineStart;
        m_visibleEnd = m_timelineStart + m_visibleRange;
    } else if (m_timelineEnd < m_visibleEnd) {
        m_visibleEnd = m_timelineEnd;
        m_visibleStart = m_timelineEnd - m_visibleRange;
    }
    // Emitted on each call, because the window can have moved while its range stayed the same.
    emit visibleTimeRangeChanged(unsignedTime(m_visibleRange));
}

void MediaControlModel::fitTimeline(bool extend)
{
    // Rounds outwards to whole local days: a recording from 10 March 14:00 to 11 March 09:00 gives
    // a timeline from 10 March 00:00 to 12 March 00:00.
    const qint64 dayStart = localDayStart(m_recordingStart);
    const qint64 dayAfterEnd = addLocalDays(localDayStart(m_recordingEnd), 1);
    // Extending lets the timeline grow but not shrink, so a reload does not take back a timeline
    // that was widened through the setters.
    if (extend) {
        m_timelineStart = std::min(m_timelineStart, dayStart);
        m_timelineEnd = std::max(m_timelineEnd, dayAfterEnd);
    } else {
        m_timelineStart = dayStart;
        m_timelineEnd = dayAfterEnd;
    }
}

void MediaControlModel::setVisibleTimeRange(qlonglong startTimeDelta, qlonglong rangeDelta)
{
    const qint64 maxRange = std::clamp<qint64>(m_timelineEnd - m_timelineStart, 0, kMaxVisibleRange);
    // The deltas come from outside and may be huge; saturating keeps the sum from wrapping round
    // to the other sign before the limits apply.
    const qint64 wanted = SaturatingAdd(m_visibleRange, rangeDelta);
    // A timeline shorter than the smallest window gives the whole timeline.
    const qint64 range = wanted > maxRange ? maxRange : std::min(std::max(wanted, kMinVisibleRange), maxRange);
    qint64 start = std::max(SaturatingAdd(m_visibleStart, startTimeDelta), m_timelineStart);
    qint64 end = SaturatingAdd(start, range);
    // Past the end the window slides back instead of shrinking: with a timeline of 0 to 1000, a
    // start of 900 and a range of 200, the end 1100 becomes 1000 and the start 800. The start
    // cannot fall before the timeline, because the range is no longer than the timeline.
    if (end > m_timelineEnd) {
        end = m_timelineEnd;
        start = end - range;
    }
    m_visibleStart = start;
    m_visibleEnd = end;
    m_visibleRange = range;
    emit visibleTimeRangeChanged(unsignedTime(range));
}

// --- selection ---------------------------------------------------------------

void MediaControlModel::resetSelection()
{
    m_selectedDeviceId.clear();
    m_selectedChannelId.clear();
    // -1 stands for "no id chosen yet"; the next timeline that arrives then picks one through
    // chooseOverlappedId().
    m_selectedOverlappedId = -1;
    m_awaitingPlayTime = false;
    emit selectedChannelChanged(QString(), QString());
    emit selectedTimelineUpdated(SelectedTimeline(), OverlappedIdList());
    // Multi-timeline mode keeps showing the calendar day after a reset; otherwise the view returns
    // to today.
    if (m_isMultiTimelineMode && m_calendarSelectedDate.isValid())
        m_recordingStart = m_calendarSelectedDate.toMSecsSinceEpoch();
    else
        m_recordingStart = QDate::currentDate().startOfDay().toMSecsSinceEpoch();
    m_recordingEnd = addLocalDays(m_recordingStart, 1);
    m_timelineStart = m_recordingStart;
    m_timelineEnd = m_recordingEnd;
    m_visibleStart = m_timelineStart;
    m_visibleEnd = m_timelineEnd;
    // A reset also drops the zoom: the window covers the whole day again.
    m_visibleRange = m_visibleEnd - m_visibleStart;
    emit visibleTimeRangeChanged(unsignedTime(m_visibleRange));
    // With no channel selected there is nothing left to reload.
    deleteReloadTimer();
}

void MediaControlModel::deleteReloadTimer()
{
    delete m_reloadTimer;
    // setReloadInterval() tests this pointer to see whether a timer exists, so it must not keep
    // the freed address.
    m_reloadTimer = nullptr;
}

void MediaControlModel::restartReloadTimer()
{
    // A fresh timer makes the first tick come a full interval after the selection, whatever was
    // left of the old one.
    deleteReloadTimer();
    m_reloadTimer = new QTimer();
    m_reloadTimer->setInterval(static_cast<int>(m_reloadInterval.count()));
    // Ticks are not forced, so as long as the recording period is unchanged each costs one small
    // request and no timeline search.
    connect(m_reloadTimer, &QTimer::timeout, this, [this] { additionalTimelineReload(false); });
    m_reloadTimer->start();
}

void MediaControlModel::setReloadInterval(std::chrono::milliseconds interval)
{
    // QTimer takes an int of milliseconds.
    m_reloadInterval = std::clamp(interval, std::chrono::milliseconds(1),
                                  std::chrono::milliseconds(std::numeric_limits<int>::max()));
    // A timer that is already running takes the new interval at once. The lower bound of 1 above
    // matters because QTimer with an interval of 0 fires on each pass of the event loop.
    if (m_reloadTimer)
        m_reloadTimer->setInterval(static_cast<int>(m_reloadInterval.count()));
}

bool MediaControlModel::mayPlayBack() const
{
    // Also false without a core link, so code that must serve the stand-alone player has to test
    // m_link first.
    return m_link && m_link->GetUserPermission().playback;
}

// Prefers the first id in the list that has an entry in the timeline, then the smallest id in the
// timeline, then -1. With timeline ids 2 and 5, the list 7, 5, 2 gives 5 and sets fromList, while
// the list 7 gives 2 and leaves it false.
int MediaControlModel::chooseOverlappedId(const SelectedTimeline& timeline, const OverlappedIdList& ids, bool* fromList)
{
    if (fromList)
        *fromList = false;
    for (int id : ids) {
        if (timeline.count(id)) {
            if (fromList)
                *fromList = true;
            return id;
        }
    }
    int chosen = -1;
    // A separate flag is needed because -1 is both the start value and a possible id: without it
    // no id would ever be smaller than the start value and the result would stay -1.
    bool any = false;
    for (const auto& entry : timeline) {
        if (!any || entry.first < chosen)
            chosen = entry.first;
        any = true;
    }
    return chosen;
}

void MediaControlModel::setSelectedChannel(const QString& deviceID, const QString& channelID, int overlappedId)
{
    setSelectedChannel(deviceID, channelID, overlappedId, 0);
}

void MediaControlModel::setSelectedChannel(const QString& deviceID, const QString& channelID)
{
    // -1 leaves the choice of id to the model, and 0 says that no play time is known.
    setSelectedChannel(deviceID, channelID, -1, 0);
}

void MediaControlModel::setSelectedChannel(const QString& deviceID, const QString& channelID, int overlappedId,
                                           qlonglong currentTime)
{
    // Half a selection counts as none: either id being empty clears everything and stops the
    // reload timer.
    if (deviceID.isEmpty() || channelID.isEmpty()) {
        resetSelection();
        return;
    }
    m_selectedDeviceId = deviceID;
    m_selectedChannelId = channelID;
    m_selectedOverlappedId = overlappedId;
    m_awaitingPlayTime = false;

    SelectedTimeline timeline;
    OverlappedIdList ids;
    // Without a core (the stand-alone player) there is nothing to look up.
    if (m_link && mayPlayBack()) {
        Core::Device device;
        const bool known = m_link->FindDevice(deviceID.toStdString(), device);
        // A device that can search its whole period must be asked with time 0, because
        // getAllPeriodTimeline() sends it nothing when a time is given.
        const qint64 requestTime = known && device.capability.supportSearchPeriod ? 0 : currentTime;
        // Such a device is only asked around a play time: wait for one.
        const bool needsPlayTime = known && !device.capability.supportSearchPeriod && currentTime <= 0;
        const auto entry = m_cache.find(deviceID);
        if (entry == m_cache.end()) {
            // With no play time the call below sends nothing. The flag records that, so
            // refreshSelectedChannel() can send the request once playback reports a time.
            m_awaitingPlayTime = needsPlayTime;
            getAllPeriodTimeline(deviceID, {channelID}, requestTime);
        } else {
            if (!m_isMultiTimelineMode) {
                m_recordingStart = entry->second.periodStart;
                m_recordingEnd = entry->second.periodEnd;
                // Not extended, so the timeline of the previously selected channel does not carry
                // over.
                fitTimeline(false);
                clampVisibleWindow();
            }
            const std::string channel = channelID.toStdString();
            const auto channelTimeline = entry->second.channelTimelines.find(channel);
            // The device can be cached through another of its channels while this one has not been
            // answered for yet.
            if (channelTimeline == entry->second.channelTimelines.end()) {
                m_awaitingPlayTime = needsPlayTime;
                getAllPeriodTimeline(deviceID, {channelID}, requestTime);
            } else {
                timeline = channelTimeline->second;
                const auto list = entry->second.channelOverlappedIds.find(channel);
                if (list != entry->second.channelOverlappedIds.end())
                    ids = list->second;
                // An id passed by the caller is kept; the model picks one just for -1.
                if (m_selectedOverlappedId == -1)
                    m_selectedOverlappedId = chooseOverlappedId(timeline, ids, nullptr);
                // The cached periods may be older than the device's, so the reload is forced. It
                // comes after the id is chosen because its reply handler looks up the period list
                // by that id.
                additionalTimelineReload(true);
            }
        }
    }
    emit selectedChannelChanged(deviceID, channelID);
    // On a cache miss this carries an empty timeline, which clears the previous channel's periods
    // until the reply emits the real ones.
    emit selectedTimelineUpdated(timeline, ids);
    restartReloadTimer();
}

void MediaControlModel::refreshSelectedChannel(const QString& deviceID, const QString& channelID, int overlappedId,
                                               qlonglong playTime)
{
    if (deviceID.isEmpty() || channelID.isEmpty())
        return;
    // Another channel means a full selection. A negative play time is passed on as 0, meaning
    // unknown.
    if (deviceID != m_selectedDeviceId || channelID != m_selectedChannelId) {
        setSelectedChannel(deviceID, channelID, overlappedId, playTime > 0 ? playTime : 0);
        return;
    }
    // For the channel already selected, the first real play time is the one that matters, and then
    // only if the request is still owed.
    if (!m_awaitingPlayTime || playTime <= 0)
        return;
    // Cleared before sending, so later calls with new play times do not repeat the search.
    m_awaitingPlayTime = false;
    getAllPeriodTimeline(deviceID, {channelID}, playTime);
}

// --- all-period timeline -------------------------------------------------------

void MediaControlModel::getAllPeriodTimeline(const QString& deviceId, const QList<QString>& channelIdList)
{
    getAllPeriodTimeline(deviceId, channelIdList, 0);
}

void MediaControlModel::getAllPeriodTimeline(const QString& deviceId, const QList<QString>& channelIdList,
                                             qlonglong currentTime)
{
    auto request = std::make_shared<Device::DeviceGetAllPeriodTimelineRequest>();
    request->deviceID = deviceId.toStdString();
    for (const QString& channel : channelIdList)
        request->channelIDList.push_back(channel.toStdString());
    if (!m_link || deviceId.isEmpty())
        return; // the stand-alone player asks no device
    Core::Device device;
    // A device the core does not know is still asked, with no reference time set.
    if (m_link->FindDevice(request->deviceID, device)) {
        if (!device.capability.supportSearchPeriod) {
            // Such a device is searched month by month around a reference time.
            if (currentTime == 0)
                return;
            request->currentTime = currentTime;
            request->monthCount = 3;
        } else if (currentTime != 0) {
            return;
        }
    }
    SendToDevice(*m_link, &Device::IDeviceClient::DeviceGetAllPeriodTimeline, this, request,
                 [this, deviceId](const std::shared_ptr<ResponseBase>& response) {
                     onAllPeriodReply(deviceId, response);
                 });
}

void MediaControlModel::onAllPeriodReply(const QString& deviceId, const std::shared_ptr<ResponseBase>& response)
{
    const auto reply = std::dynamic_pointer_cast<Device::DeviceGetAllPeriodTimelineResponse>(response);
    // A failed reply leaves the cache as it was, so known periods stay visible.
    if (!reply || reply->isFailed())
        return;
    DeviceTimeline& entry = m_cache[deviceId];
    // A start time of 0 means that the device has nothing recorded.
    if (reply->startTime == 0) {
        // A device without recordings yet: the last day.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        entry.periodStart = now - kDayMs;
        entry.periodEnd = now;
    } else {
        entry.periodStart = reply->startTime;
        entry.periodEnd = reply->endTime;
    }
    // Collects channels named in either part of the reply. One that has ids but no periods gets an
    // empty timeline in the cache, so the next selection finds it there instead of asking for all
    // periods again.
    std::set<std::string> named;
    for (const auto& [channel, timeline] : reply->timelineInfo.channelTimelines)
        named.insert(channel);
    for (const auto& [channel, ids] : reply->overlappedIdInfo.channelOverlappedIdList)
        named.insert(channel);
    for (const std::string& channel : named) {
        const auto timeline = reply->timelineInfo.channelTimelines.find(channel);
        entry.channelTimelines[channel] =
            timeline != reply->timelineInfo.channelTimelines.end() ? timeline->second : SelectedTimeline();
        OverlappedIdList ids;
        const auto listed = reply->overlappedIdInfo.channelOverlappedIdList.find(channel);
        const auto answered = reply->timelineOverlappedIdList.find(channel);
        // The separate id list wins when it names the channel, even if it is empty there; the ids
        // sent with the timeline are the second choice. With neither, the channel gets an empty
        // list.
        if (listed != reply->overlappedIdInfo.channelOverlappedIdList.end())
            ids = listed->second;
        else if (answered != reply->timelineOverlappedIdList.end())
            ids = answered->second;
        entry.channelOverlappedIds[channel] = ids;
    }

    const std::string selectedChannel = m_selectedChannelId.toStdString();
    // The cache is filled for whichever device answered, but ranges and signals follow the
    // selected channel alone.
    if (deviceId != m_selectedDeviceId || m_selectedChannelId.isEmpty() || !named.count(selectedChannel))
        return;
    CLOG_DEBUG(LogTag::None, "MediaControlModel::getAllPeriodTimeline 0 m_selectedOverlappedId={}",
               m_selectedOverlappedId);
    // The loop above has just stored both entries for this channel, so these lookups find them and
    // create nothing.
    const SelectedTimeline& timeline = entry.channelTimelines[selectedChannel];
    const OverlappedIdList& ids = entry.channelOverlappedIds[selectedChannel];
    // An id already chosen is kept, even if this reply does not contain it.
    if (m_selectedOverlappedId == -1) {
        bool fromList = false;
        m_selectedOverlappedId = chooseOverlappedId(timeline, ids, &fromList);
        if (fromList)
            CLOG_DEBUG(LogTag::None, "MediaControlModel::getAllPeriodTimeline 1 m_selectedOverlappedId={}",
                       m_selectedOverlappedId);
        else if (m_selectedOverlappedId != -1)
            CLOG_DEBUG(LogTag::None, "MediaControlModel::getAllPeriodTimeline 3 m_selectedOverlappedId={}",
                       m_selectedOverlappedId);
    }
    if (!m_isMultiTimelineMode) {
        m_recordingStart = entry.periodStart;
        m_recordingEnd = entry.periodEnd;
        fitTimeline(false);
        clampVisibleWindow();
    }
    emit selectedTimelineUpdated(timeline, ids);
}

const MediaControlModel::DeviceTimeline* MediaControlModel::cachedTimeline(const QString& deviceId) const
{
    const auto found = m_cache.find(deviceId);
    // The pointer leads into the cache and dangles once a status event erases the device, so
    // callers should use it at once and not store it.
    return found == m_cache.end() ? nullptr : &found->second;
}

// --- reload while recording --------------------------------------------------------

void MediaControlModel::additionalTimelineReload(bool force)
{
    // First of two steps: the recording period is asked for here, and its reply decides whether
    // the timeline itself is fetched.
    auto request = std::make_shared<Device::DeviceGetRecordingPeriodRequest>();
    request->deviceID = m_selectedDeviceId.toStdString();
    if (!m_link || m_selectedDeviceId.isEmpty())
        return; // the stand-alone player asks no device
    // Copied because the selection may change before the reply arrives; the handler compares the
    // two.
    const QString deviceId = m_selectedDeviceId;
    SendToDevice(*m_link, &Device::IDeviceClient::DeviceGetRecordingPeriod, this, request,
                 [this, deviceId, force](const std::shared_ptr<ResponseBase>& response) {
                     onReloadPeriodReply(deviceId, force, response);
                 });
}

void MediaControlModel::onReloadPeriodReply(const QString& deviceId, bool force,
                                            const std::shared_ptr<ResponseBase>& response)
{
    const auto reply = std::dynamic_pointer_cast<Device::DeviceGetRecordingPeriodResponse>(response);
    if (!reply || reply->isFailed())
        return;
    // The selection moved to another device meanwhile: its periods must not
    // be merged into this device's cache.
    if (deviceId != m_selectedDeviceId)
        return;
    const auto entry = m_cache.find(deviceId);
    if (entry == m_cache.end())
        return;
    // The period belongs to the whole device, so the reply serves whichever of its channels is
    // selected now, even if it was another one at sending.
    const std::string channel = m_selectedChannelId.toStdString();
    const auto timeline = entry->second.channelTimelines.find(channel);
    if (timeline == entry->second.channelTimelines.end())
        return;
    // There must already be a list to extend; a channel or id without one is filled by the
    // all-period request instead.
    const auto list = timeline->second.find(m_selectedOverlappedId);
    if (list == timeline->second.end())
        return;
    // An unchanged period means nothing new was recorded. A forced reload goes on anyway, because
    // the cached list may lag behind the cached period.
    if (!force && reply->startTime == entry->second.periodStart && reply->endTime == entry->second.periodEnd)
        return;

    // Has to be computed before periodEnd is overwritten below. With an empty list this start is
    // used even when forced.
    qint64 from = entry->second.periodEnd - kReloadOverlapMs;
    if (!list->second.empty()) {
        const qint64 lastEnd = list->second.back().endTime;
        // With a previous end of 12:00:00 and a last period ending at 11:58:00, a tick asks from
        // 11:59:00 and a forced reload from 11:58:00. If the last period ends at 11:59:30, both
        // ask from there.
        from = force ? lastEnd : std::max(from, lastEnd);
    }
    const qint64 to = reply->endTime;
    entry->second.periodStart = reply->startTime;
    entry->second.periodEnd = reply->endTime;
    if (!m_isMultiTimelineMode) {
        m_recordingStart = reply->startTime;
        m_recordingEnd = reply->endTime;
        // Extended rather than refitted, so the timeline does not jump back under the user on each
        // tick.
        fitTimeline(true);
        clampVisibleWindow();
    }
    CLOG_DEBUG(LogTag::None, "MediaControlModel::additionalTimelineReload() from:{} to:{}",
               LocalDateTimeText(from).toStdString(), LocalDateTimeText(to).toStdString());
    auto request = std::make_shared<Device::DeviceGetTimelineRequest>();
    request->deviceID = deviceId.toStdString();
    request->channelIDList = {channel};
    request->overlappedId = m_selectedOverlappedId;
    request->fromDate = from;
    request->toDate = to;
    // The ids are captured with the request, so the answer is merged into the list it was asked
    // for even if another channel or id is selected by then.
    const QString channelId = m_selectedChannelId;
    const int overlappedId = m_selectedOverlappedId;
    SendToDevice(*m_link, &Device::IDeviceClient::DeviceGetTimeline, this, request,
                 [this, deviceId, channelId, overlappedId](const std::shared_ptr<ResponseBase>& answer) {
                     onReloadTimelineReply(deviceId, channelId, overlappedId, answer);
                 });
}

void MediaControlModel::onReloadTimelineReply(const QString& deviceId, const QString& channelId, int overlappedId,
                                              const std::shared_ptr<ResponseBase>& response)
{
    const auto reply = std::dynamic_pointer_cast<Device::DeviceGetTimelineResponse>(response);
    if (!reply || reply->isFailed() || deviceId != m_selectedDeviceId)
        return;
    const auto entry = m_cache.find(deviceId);
    if (entry == m_cache.end())
        return;
    const std::string channel = channelId.toStdString();
    const auto timeline = entry->second.channelTimelines.find(channel);
    if (timeline == entry->second.channelTimelines.end())
        return;
    const auto stored = timeline->second.find(overlappedId);
    // Merging needs an existing list; the entry may have been dropped by a disconnect while the
    // request was under way.
    if (stored == timeline->second.end())
        return;

    // A reply without any id has changed nothing, so it leads to no signal at the end.
    bool anyId = false;
    for (const auto& [replyChannel, byId] : reply->timelineInfo.channelTimelines)
        anyId = anyId || !byId.empty();
    std::vector<Device::ChannelTimeline>& periods = stored->second;
    // The last Normal period, chosen once: a Normal period that starts
    // before it ends continues it (its end only grows).
    std::ptrdiff_t last = -1;
    // Searched from the back, since periods of other types may follow the last Normal one. An
    // index is kept instead of a pointer because push_back() below may move the elements.
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(periods.size()) - 1; i >= 0; --i) {
        if (periods[static_cast<std::size_t>(i)].type == kNormalRecordType) {
            last = i;
            break;
        }
    }
    const auto replyChannel = reply->timelineInfo.channelTimelines.find(channel);
    if (replyChannel != reply->timelineInfo.channelTimelines.end()) {
        const auto replyPeriods = replyChannel->second.find(overlappedId);
        if (replyPeriods != replyChannel->second.end()) {
            for (const Device::ChannelTimeline& period : replyPeriods->second) {
                // If the last Normal period is 10:00 to 10:30, a reply of 10:29 to 10:35 stretches
                // it to 10:35, 10:20 to 10:25 changes nothing, and 10:40 to 10:50 is appended as a
                // new period.
                if (period.type == kNormalRecordType && last >= 0 &&
                    period.startTime <= periods[static_cast<std::size_t>(last)].endTime) {
                    auto& continued = periods[static_cast<std::size_t>(last)];
                    continued.endTime = std::max(continued.endTime, period.endTime);
                } else {
                    periods.push_back(period);
                }
            }
        }
    }
    // The cache is up to date by now; the signal is meant for the channel on screen, so an answer
    // for another one stays silent.
    if (!anyId || channelId != m_selectedChannelId)
        return;
    const auto ids = entry->second.channelOverlappedIds.find(channel);
    emit selectedTimelineUpdated(timeline->second,
                                 ids != entry->second.channelOverlappedIds.end() ? ids->second : OverlappedIdList());
}

// --- queries -----------------------------------------------------------------------

qlonglong MediaControlModel::getLiveToPlaybackTime(const QString& deviceID, const QString& channelID,
                                                   int overlappedId, qlonglong currentTime) const
{
    // This time is returned unchanged when it lies within a recording or when nothing is cached
    // that could correct it.
    const qint64 t = SaturatingAdd(currentTime, -kLiveToPlaybackMs);
    const auto entry = m_cache.find(deviceID);
    if (entry == m_cache.end())
        return t;
    const auto timeline = entry->second.channelTimelines.find(channelID.toStdString());
    if (timeline == entry->second.channelTimelines.end())
        return t;
    const auto list = timeline->second.find(overlappedId);
    if (list == timeline->second.end() || list->second.empty())
        return t;
    const Device::ChannelTimeline* before = nullptr;
    for (const auto& period : list->second) {
        // Both ends count as inside the period.
        if (period.startTime <= t && t <= period.endTime)
            return t;
        // Later matches replace earlier ones, so the last listed period that ended before the
        // wanted time remains.
        if (period.endTime < t)
            before = &period;
    }
    // At 12:00 the wanted time is 11:55. If that falls in a gap and the recording before it ended
    // at 11:40, the result is 11:35. With no earlier period it stays 11:55.
    return before ? before->endTime - kLiveToPlaybackMs : t;
}

int MediaControlModel::getDefaultOverlappedId(const QString& deviceID, const QString& channelID) const
{
    // For the selected channel the id in use wins over the cached list.
    if (deviceID == m_selectedDeviceId && channelID == m_selectedChannelId && m_selectedOverlappedId != -1)
        return m_selectedOverlappedId;
    const auto entry = m_cache.find(deviceID);
    if (entry == m_cache.end())
        return -1;
    const std::string channel = channelID.toStdString();
    if (!entry->second.channelTimelines.count(channel))
        return -1;
    const auto ids = entry->second.channelOverlappedIds.find(channel);
    if (ids == entry->second.channelOverlappedIds.end() || ids->second.empty())
        return -1;
    // The order of the device's list decides; -1 is returned above when device, channel or ids are
    // not known.
    return ids->second.front();
}

QVariantList MediaControlModel::getOverlappedIdList() const
{
    QVariantList list;
    const auto entry = m_cache.find(m_selectedDeviceId);
    if (entry != m_cache.end()) {
        const std::string channel = m_selectedChannelId.toStdString();
        const auto ids = entry->second.channelOverlappedIds.find(channel);
        if (entry->second.channelTimelines.count(channel) && ids != entry->second.channelOverlappedIds.end() &&
            !ids->second.empty()) {
            for (int id : ids->second)
                list.append(id);
            return list;
        }
    }
    // The list is never empty: -1 takes the place of unknown ids and is also the id under which
    // local files are shown.
    list.append(-1);
    return list;
}

QString MediaControlModel::getHashPassword(const QString& userGuid, const QString& password) const
{
    return MakePasswordDigest(userGuid, password);
}

// --- local files ---------------------------------------------------------------------

void MediaControlModel::getLocalResourceTimeline(CorvaneMediaPlayer* mediaPlayer)
{
    if (!mediaPlayer) {
        // Takes the same path as a file with neither timeline nor duration, which ends in a reset.
        applyLocalResourceTimeline(false, {}, false, 0);
        return;
    }
    applyLocalResourceTimeline(mediaPlayer->supportTimeline(), mediaPlayer->localResourceTimeline(),
                               mediaPlayer->supportDuration(), mediaPlayer->duration());
}

void MediaControlModel::applyLocalResourceTimeline(bool supportTimeline, const QMap<qint64, qint64>& ranges,
                                                   bool supportDuration, qint64 duration)
{
    // Clearing the ids also makes device replies still under way fail their selection check, so
    // they cannot overwrite the local timeline.
    m_selectedDeviceId.clear();
    m_selectedChannelId.clear();
    m_selectedOverlappedId = -1;
    m_awaitingPlayTime = false;
    emit selectedChannelChanged(QString(), QString());

    std::vector<Device::ChannelTimeline> periods;
    if (supportTimeline) {
        // QMap iterates by ascending key, so the first period is the earliest one. An end before
        // its start is raised to the start, giving a period of zero length.
        for (auto it = ranges.cbegin(); it != ranges.cend(); ++it)
            periods.push_back({it.key(), std::max(it.key(), it.value()), kNormalRecordType});
    } else if (supportDuration) {
        // A file that knows just its length is placed at the start of today: 90 minutes run from
        // 00:00 to 01:30.
        const qint64 today = QDate::currentDate().startOfDay().toMSecsSinceEpoch();
        periods.push_back({today, SaturatingAdd(today, std::max<qint64>(duration, 0)), kNormalRecordType});
    }
    if (periods.empty()) {
        resetSelection();
        return;
    }
    // A local timeline is not reloaded from a device.
    deleteReloadTimer();
    m_recordingStart = m_timelineStart = periods.front().startTime;
    // The period that starts last need not end last, as ranges may overlap, so the latest end is
    // searched for.
    qint64 end = periods.front().endTime;
    for (const auto& period : periods)
        end = std::max<qint64>(end, period.endTime);
    m_recordingEnd = m_timelineEnd = end;
    clampVisibleWindow();
    SelectedTimeline timeline;
    // The periods are moved away here, so the range has to be taken from them beforehand. The key
    // -1 matches the single id sent in the list below.
    timeline.emplace(-1, std::move(periods));
    emit selectedTimelineUpdated(timeline, OverlappedIdList{-1});
}

// --- calendar ----------------------------------------------------------------------

void MediaControlModel::refreshCalendar(const QList<QString>& deviceChannelList, int visibleYear, int visibleMonth,
                                        bool recordMapOnly)
{
    CLOG_DEBUG(LogTag::None, "MediaControlModel::refreshCalendar() visibleYear:{} visibleMonth:{}", visibleYear,
               visibleMonth);
    if (!m_link)
        return; // the stand-alone player has no calendar searches

    // Grouped so that one request covers all channels of a device, and the set drops duplicates:
    // a_1, a_2, a_1 become device a with channels 1 and 2.
    std::map<QString, std::set<std::string>> devices;
    for (const QString& entry : deviceChannelList) {
        const QStringList parts = entry.split(QLatin1Char('_'));
        // Entries have the form device_channel. One with no underscore, or with more than one, is
        // skipped.
        if (parts.size() != 2)
            continue;
        Core::DeviceStatus status;
        if (!m_link->FindDeviceStatus(parts[0].toStdString(), status) || !IsConnectedDeviceStatus(status.status))
            continue;
        devices[parts[0]].insert(parts[1].toStdString());
    }
    if (!recordMapOnly) {
        // Marks both limits as unknown so that the first reply sets them. No signal is sent until
        // then.
        m_calendarMinimumDate = QDateTime::fromMSecsSinceEpoch(0);
        m_calendarMaximumDate = QDateTime::fromMSecsSinceEpoch(0);
    }
    // Day 15 exists in every month, so stepping by months never has to shorten the date. A month
    // outside 1 to 12 gives an invalid date, which is tested below and skips just the day
    // searches.
    const QDate anchorDate(visibleYear, visibleMonth, 15);
    for (const auto& [deviceId, channels] : devices) {
        if (!recordMapOnly) {
            auto request = std::make_shared<Device::DeviceGetRecordingPeriodRequest>();
            request->deviceID = deviceId.toStdString();
            SendToDevice(*m_link, &Device::IDeviceClient::DeviceGetRecordingPeriod, this, request,
                         [this](const std::shared_ptr<ResponseBase>& response) { onCalendarPeriodReply(response); });
        }
        if (!anchorDate.isValid())
            continue;
        // Searches the months before and after as well: January 2024 asks for 15 December 2023, 15
        // January and 15 February.
        for (int step = -1; step <= 1; ++step) {
            const qint64 month = anchorDate.addMonths(step).startOfDay().toMSecsSinceEpoch();
            auto request = std::make_shared<Device::DeviceCalendarSearchRequest>();
            request->deviceID = deviceId.toStdString();
            request->month = month;
            request->channelIDList.assign(channels.begin(), channels.end());
            // deviceId is a structured binding, which a lambda cannot capture before C++20, hence
            // the named copy.
            const QString id = deviceId;
            SendToDevice(*m_link, &Device::IDeviceClient::DeviceCalendarSearch, this, request,
                         [this, id, month](const std::shared_ptr<ResponseBase>& response) {
                             onCalendarReply(id, month, response);
                         });
        }
    }
}

void MediaControlModel::onCalendarPeriodReply(const std::shared_ptr<ResponseBase>& response)
{
    const auto reply = std::dynamic_pointer_cast<Device::DeviceGetRecordingPeriodResponse>(response);
    if (!reply || reply->isFailed()) {
        // With no response object at all there is no code to read, so the log shows a network
        // error.
        CLOG_INFO(LogTag::None, "MediaControlModel::refreshCalendar() DeviceGetRecordingPeriodRequest failed ({})",
                  ErrorCodeToString(response ? response->errorCode : ErrorCode::NetworkError));
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A time of 0 means that the device has no such time to report; the present moment takes its
    // place, so the calendar does not reach back to 1970.
    const qint64 start = reply->startTime != 0 ? reply->startTime : now;
    const qint64 end = reply->endTime != 0 ? reply->endTime : now;
    // The limits can only widen as devices answer, in whatever order: 5 to 10 March from one and 1
    // to 8 March from another give 1 to 10 March.
    if (AtEpochOrUnset(m_calendarMinimumDate) || m_calendarMinimumDate.toMSecsSinceEpoch() > start) {
        // Written directly, so the time of day is kept; the setter would cut it to midnight.
        m_calendarMinimumDate = QDateTime::fromMSecsSinceEpoch(start);
        emit calendarMinimumDateChanged();
    }
    if (AtEpochOrUnset(m_calendarMaximumDate) || m_calendarMaximumDate.toMSecsSinceEpoch() < end) {
        m_calendarMaximumDate = QDateTime::fromMSecsSinceEpoch(end);
        emit calendarMaximumDateChanged();
    }
}

void MediaControlModel::onCalendarReply(const QString& deviceId, qint64 month,
                                        const std::shared_ptr<ResponseBase>& response)
{
    const auto reply = std::dynamic_pointer_cast<Device::DeviceCalendarSearchResponse>(response);
    if (!reply || reply->isFailed()) {
        CLOG_INFO(LogTag::None, "MediaControlModel::refreshCalendar() DeviceCalendarSearchRequest failed ({})",
                  ErrorCodeToString(response ? response->errorCode : ErrorCode::NetworkError));
        return;
    }
    // Outside multi-timeline mode a late reply for a device no longer selected is dropped. In that
    // mode each device's reply counts.
    if (!m_isMultiTimelineMode && deviceId != m_selectedDeviceId)
        return;
    std::vector<bool> flags(31, false);
    // The device-wide flags are used only when the reply has no flags per channel.
    if (reply->channelDayRecordExist.empty()) {
        for (std::size_t day = 0; day < flags.size(); ++day)
            flags[day] = reply->dayRecordExist[day];
    }
    // A day is marked if at least one channel recorded on it: flags 2 and 4 from one channel and
    // flag 7 from another mark all three.
    for (const auto& [channel, days] : reply->channelDayRecordExist)
        for (std::size_t day = 0; day < flags.size(); ++day)
            flags[day] = flags[day] || days[day];
    // Emitted once per successful reply, so several devices report the same month separately. The
    // value of month is the one sent in the request: the start of the 15th.
    emit calendarSearchFinished(month, flags);
}

// --- core events ---------------------------------------------------------------------

void MediaControlModel::onCoreServiceEventTriggered(const std::shared_ptr<EventBase>& event)
{
    if (!event || event->EventTypeId() != 1)
        return;
    const auto status = std::dynamic_pointer_cast<Device::DeviceStatusEvent>(event);
    if (!status)
        return;
    // The player has no login; the viewer answers only a user who may play back.
    if (m_link && !mayPlayBack())
        return;
    // The id on the event itself comes first; the one inside the status is used when that is
    // empty.
    const QString deviceId = QString::fromStdString(status->deviceID.empty() ? status->deviceStatus.deviceID
                                                                             : status->deviceID);
    if (!IsConnectedDeviceStatus(status->deviceStatus.status)) {
        // Dropping the entry makes the next selection ask the device again instead of showing
        // periods from before the disconnect.
        m_cache.erase(deviceId);
        // The view is emptied but the selection stays, so the same channel can be filled again
        // when the device returns.
        if (deviceId == m_selectedDeviceId && !deviceId.isEmpty())
            emit selectedTimelineUpdated(SelectedTimeline(), OverlappedIdList());
    } else if (deviceId == m_selectedDeviceId && !deviceId.isEmpty()) {
        // A selected device always comes with a channel, since setSelectedChannel() refuses one
        // without the other.
        getAllPeriodTimeline(m_selectedDeviceId, {m_selectedChannelId}, 0);
    }
    // Sent for connects and disconnects alike and for devices that are not selected, because the
    // calendar can cover several devices.
    emit needToRefreshCalendar(deviceId);
}

} // namespace Corvane::Media
