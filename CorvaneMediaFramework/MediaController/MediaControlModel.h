#pragma once

#include "TimelineTypes.h"

#include <CoreLink/IMediaCoreLink.h>
#include <Events/EventBase.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QTimer;

namespace Corvane::Media {

class CorvaneMediaPlayer;

// The controller behind one media controller's playback timeline: which
// channel and which overlapped recording the timeline shows, the recorded
// periods of each device (cached per device and grown each minute while the
// device records), the timeline range, the visible window, the calendar
// limits and the days with recordings. The graph, calendar and speed models
// follow its signals.
//
// The core is reached through the framework's process-wide core link
// (CorvaneMediaPlayer::coreLink). Without one (the stand-alone player)
// nothing is looked up or asked: the only timeline is a local file's.
//
// Times are milliseconds since the epoch; they are unsigned towards QML and
// kept signed inside, so a delta below zero never wraps.
//
// Threads: GUI thread only; replies and events arrive there.
class MediaControlModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qulonglong recordingStartTime READ recordingStartTime CONSTANT)
    Q_PROPERTY(qulonglong recordingEndTime READ recordingEndTime CONSTANT)
    Q_PROPERTY(qulonglong timelineStartTime READ timelineStartTime WRITE setTimelineStartTime NOTIFY
                   timelineStartTimeChanged)
    Q_PROPERTY(qulonglong timelineEndTime READ timelineEndTime WRITE setTimelineEndTime NOTIFY timelineEndTimeChanged)
    Q_PROPERTY(qulonglong visibleStartTime READ visibleStartTime WRITE setVisibleStartTime NOTIFY
                   visibleStartTimeChanged)
    Q_PROPERTY(qulonglong visibleEndTime READ visibleEndTime WRITE setVisibleEndTime NOTIFY visibleEndTimeChanged)
    Q_PROPERTY(qulonglong visibleTimeRange READ visibleTimeRange NOTIFY visibleTimeRangeChanged)
    Q_PROPERTY(QDateTime calendarSelectedDate READ calendarSelectedDate WRITE setCalendarSelectedDate NOTIFY
                   calendarSelectedDateChanged)
    Q_PROPERTY(QDateTime calendarMinimumDate READ calendarMinimumDate WRITE setCalendarMinimumDate NOTIFY
                   calendarMinimumDateChanged)
    Q_PROPERTY(QDateTime calendarMaximumDate READ calendarMaximumDate WRITE setCalendarMaximumDate NOTIFY
                   calendarMaximumDateChanged)
    Q_PROPERTY(QString selectedDeviceID READ selectedDeviceID CONSTANT)
    Q_PROPERTY(QString selectedChannelID READ selectedChannelID CONSTANT)
    Q_PROPERTY(int selectedOverlappedID READ selectedOverlappedID WRITE setSelectedOverlappedID NOTIFY
                   selectedOverlappedIDChanged)
    Q_PROPERTY(bool isMultiTimelineMode READ isMultiTimelineMode WRITE setIsMultiTimelineMode NOTIFY
                   isMultiTimelineModeChanged)
    Q_PROPERTY(uint recordingTypeFilter READ recordingTypeFilter WRITE setRecordingTypeFilter NOTIFY
                   recordingTypeFilterChanged)

public:
    static constexpr qint64 kDayMs = 86400000;
    static constexpr qint64 kMaxVisibleRange = 31536000000; // 365 days
    static constexpr qint64 kMinVisibleRange = 10000;
    static constexpr int kReloadIntervalMs = 60000;

    // What the last all-period answer of one device gave.
    struct DeviceTimeline
    {
        qint64 periodStart = 0;
        qint64 periodEnd = 0;
        std::unordered_map<std::string, SelectedTimeline> channelTimelines;
        std::unordered_map<std::string, OverlappedIdList> channelOverlappedIds;
    };

    explicit MediaControlModel(QObject* parent = nullptr);
    ~MediaControlModel() override;

    qulonglong recordingStartTime() const { return unsignedTime(m_recordingStart); }
    qulonglong recordingEndTime() const { return unsignedTime(m_recordingEnd); }
    qulonglong timelineStartTime() const { return unsignedTime(m_timelineStart); }
    void setTimelineStartTime(qulonglong time);
    qulonglong timelineEndTime() const { return unsignedTime(m_timelineEnd); }
    void setTimelineEndTime(qulonglong time);
    qulonglong visibleStartTime() const { return unsignedTime(m_visibleStart); }
    void setVisibleStartTime(qulonglong time);
    qulonglong visibleEndTime() const { return unsignedTime(m_visibleEnd); }
    void setVisibleEndTime(qulonglong time);
    qulonglong visibleTimeRange() const { return unsignedTime(m_visibleRange); }
    QDateTime calendarSelectedDate() const { return m_calendarSelectedDate; }
    void setCalendarSelectedDate(const QDateTime& date);
    QDateTime calendarMinimumDate() const { return m_calendarMinimumDate; }
    void setCalendarMinimumDate(const QDateTime& date);
    QDateTime calendarMaximumDate() const { return m_calendarMaximumDate; }
    void setCalendarMaximumDate(const QDateTime& date);
    QString selectedDeviceID() const { return m_selectedDeviceId; }
    QString selectedChannelID() const { return m_selectedChannelId; }
    int selectedOverlappedID() const { return m_selectedOverlappedId; }
    void setSelectedOverlappedID(int id);
    bool isMultiTimelineMode() const { return m_isMultiTimelineMode; }
    void setIsMultiTimelineMode(bool on);
    uint recordingTypeFilter() const { return m_recordingTypeFilter; }
    void setRecordingTypeFilter(uint filter);

    Q_INVOKABLE void setSelectedChannel(const QString& deviceID, const QString& channelID, int overlappedId,
                                        qlonglong currentTime);
    Q_INVOKABLE void setSelectedChannel(const QString& deviceID, const QString& channelID, int overlappedId);
    Q_INVOKABLE void setSelectedChannel(const QString& deviceID, const QString& channelID);
    // The focused tile's player now knows its channel and play time (a tile
    // may take focus before its first frame): selects that channel when the
    // selection was made without it, and asks a device that reports no
    // recording period for its timeline around the play time when the
    // selection could not ask it yet.
    Q_INVOKABLE void refreshSelectedChannel(const QString& deviceID, const QString& channelID, int overlappedId,
                                            qlonglong playTime);
    Q_INVOKABLE void getAllPeriodTimeline(const QString& deviceId, const QList<QString>& channelIdList,
                                          qlonglong currentTime);
    Q_INVOKABLE void getAllPeriodTimeline(const QString& deviceId, const QList<QString>& channelIdList);
    Q_INVOKABLE int getDefaultOverlappedId(const QString& deviceID, const QString& channelID) const;
    Q_INVOKABLE qlonglong getLiveToPlaybackTime(const QString& deviceID, const QString& channelID, int overlappedId,
                                                qlonglong currentTime) const;
    Q_INVOKABLE QVariantList getOverlappedIdList() const;
    Q_INVOKABLE void getLocalResourceTimeline(Corvane::Media::CorvaneMediaPlayer* mediaPlayer);
    Q_INVOKABLE QString getHashPassword(const QString& userGuid, const QString& password) const;
    Q_INVOKABLE void refreshCalendar(const QList<QString>& deviceChannelList, int visibleYear, int visibleMonth,
                                     bool recordMapOnly);
    Q_INVOKABLE void setVisibleTimeRange(qlonglong startTimeDelta, qlonglong rangeDelta);

    // The local file's timeline from what its player reports (the part of
    // getLocalResourceTimeline that needs no player).
    void applyLocalResourceTimeline(bool supportTimeline, const QMap<qint64, qint64>& ranges, bool supportDuration,
                                    qint64 duration);
    // Runs one reload step as the reload timer does.
    void additionalTimelineReload(bool force);
    // The wait between two reloads (a minute); tests shorten it. A running
    // reload timer starts over with the new wait.
    void setReloadInterval(std::chrono::milliseconds interval);
    // The cached timeline of a device; null when none is cached.
    const DeviceTimeline* cachedTimeline(const QString& deviceId) const;
    bool hasReloadTimer() const { return m_reloadTimer != nullptr; }

    // Local day arithmetic shared with the calendar and ruler models.
    static qint64 localDayStart(qint64 time);
    static qint64 addLocalDays(qint64 dayStart, int days);

public slots:
    void onCoreServiceEventTriggered(const std::shared_ptr<Corvane::EventBase>& event);

signals:
    void timelineStartTimeChanged();
    void timelineEndTimeChanged();
    void visibleStartTimeChanged(qulonglong startTime);
    void visibleEndTimeChanged(qulonglong endTime);
    void visibleTimeRangeChanged(qulonglong range);
    void selectedTimelineUpdated(const Corvane::Media::SelectedTimeline& selectedTimeline,
                                 const Corvane::Media::OverlappedIdList& overlappedIdList);
    void selectedChannelChanged(const QString& deviceID, const QString& channelID);
    void selectedOverlappedIDChanged();
    void isMultiTimelineModeChanged(bool isMultiTimeline);
    void calendarSearchFinished(qint64 month, const std::vector<bool>& dayRecordExist);
    void calendarSelectedDateChanged();
    void calendarMinimumDateChanged();
    void calendarMaximumDateChanged();
    void recordingTypeFilterChanged(uint filter);
    void needToRefreshCalendar(const QString& deviceId);

private:
    static qulonglong unsignedTime(qint64 time) { return time > 0 ? static_cast<qulonglong>(time) : 0; }
    static qint64 signedTime(qulonglong time);
    static int chooseOverlappedId(const SelectedTimeline& timeline, const OverlappedIdList& ids, bool* fromList);

    void resetSelection();
    void clampVisibleWindow();
    void fitTimeline(bool extend);
    void restartReloadTimer();
    void deleteReloadTimer();
    bool mayPlayBack() const;
    void onAllPeriodReply(const QString& deviceId, const std::shared_ptr<ResponseBase>& response);
    void onReloadPeriodReply(const QString& deviceId, bool force, const std::shared_ptr<ResponseBase>& response);
    void onReloadTimelineReply(const QString& deviceId, const QString& channelId, int overlappedId,
                               const std::shared_ptr<ResponseBase>& response);
    void onCalendarPeriodReply(const std::shared_ptr<ResponseBase>& response);
    void onCalendarReply(const QString& deviceId, qint64 month, const std::shared_ptr<ResponseBase>& response);

    std::shared_ptr<IMediaCoreLink> m_link;
    qint64 m_recordingStart = 0;
    qint64 m_recordingEnd = 0;
    qint64 m_timelineStart = 0;
    qint64 m_timelineEnd = 0;
    qint64 m_visibleStart = 0;
    qint64 m_visibleEnd = 0;
    qint64 m_visibleRange = 0;
    QDateTime m_calendarSelectedDate;
    QDateTime m_calendarMinimumDate;
    QDateTime m_calendarMaximumDate;
    QString m_selectedDeviceId;
    QString m_selectedChannelId;
    int m_selectedOverlappedId = -1;
    // The selected channel's device needs a play time before its timeline
    // can be asked for, and none was known when it was selected.
    bool m_awaitingPlayTime = false;
    bool m_isMultiTimelineMode = false;
    uint m_recordingTypeFilter = 0xFFFFFFFFu;
    std::map<QString, DeviceTimeline> m_cache;
    QTimer* m_reloadTimer = nullptr;
    std::chrono::milliseconds m_reloadInterval{kReloadIntervalMs};
};

} // namespace Corvane::Media
