#pragma once

#include "MultiGraphItem.h"

#include <CoreLink/IMediaCoreLink.h>
#include <Events/EventBase.h>
#include <Requests/DeviceSearchRequests.h>
#include <ResponseBase.h>

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace Corvane::Media {

// The multi-channel timeline: one thin row per camera channel of the
// selected wall, each carrying the record graph of its channel for the day
// chosen in the calendar. The model keeps a per-device cache of fetched
// days, asks each device once per batch for all of its channels, refreshes
// the newest records every minute while rows exist, and answers the seek
// queries of the media controller from the same cache.
//
// Without a core link (the stand-alone player) camera tiles are accepted
// without a channel lookup, nothing is ever requested, and the rows show no
// recordings.
//
// Threads: GUI thread only.
class MultiGraphAreaModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)

public:
    enum qRecordType {
        RecType_None = 0,
        RecType_Normal = 1,
        RecType_Event = 2,
        RecType_NormalFiltered = 3,
        RecType_EventFiltered = 4,
    };
    Q_ENUM(qRecordType)

    enum Roles {
        ChannelNameRole = 256,
        DeviceIdRole = 257,
        ChannelIdRole = 258,
        OverlappedIdRole = 259,
        GraphImageRole = 260,
        OverlappedBlockCountRole = 261,
    };

    static constexpr int kRowHeight = 10;
    static constexpr int kRequestTimeoutMs = 90000;
    static constexpr int kReloadIntervalMs = 60000;

    explicit MultiGraphAreaModel(QObject* parent = nullptr);
    ~MultiGraphAreaModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool loading);

    Q_INVOKABLE void clear();
    Q_INVOKABLE void refreshLayoutItems(const QVariantList& items, const QDateTime& selectedDate);
    Q_INVOKABLE void selectedDateChanged(const QDateTime& selectedDate);
    Q_INVOKABLE void focusedItemChanged(const QString& deviceId, const QString& channelId);
    Q_INVOKABLE void recordingTypeFilterChanged(uint filter);

    Q_INVOKABLE void refreshGraphDataList(qulonglong visibleStartTime, qulonglong visibleEndTime, float controlWidth,
                                          const QString& qDeviceId, const QList<QString>& channelIdList,
                                          const QVariantMap& overlappedIdMap);
    Q_INVOKABLE float getOverlappedBlockPos(int modelIndex, int overlapIndex) const;
    Q_INVOKABLE float getOverlappedBlockWidth(int modelIndex, int overlapIndex) const;
    Q_INVOKABLE QVariantList getOverlappedIdList(const QString& deviceId, const QString& channelId,
                                                 qulonglong currentTime) const;
    Q_INVOKABLE qulonglong getValidSeekTime(const QString& deviceId, const QString& channelId, int overlappedId,
                                            qulonglong seekTime, bool searchForward, bool ignoreTypeFilter) const;
    Q_INVOKABLE qulonglong getValidSeekTime(const QString& deviceId, const QString& channelId, int overlappedId,
                                            qulonglong seekTime, bool searchForward) const;

    // What tests and the view read back.
    const MultiGraphItem* itemAtRow(int row) const;
    const std::map<QString, MultiGraphItem>& items() const { return m_items; }
    const std::map<std::string, DeviceTimelineData>& timelineData() const { return m_timelineData; }
    uint recordTypeFilter() const { return m_recordTypeFilter; }
    bool hasReloadTimer() const { return m_reloadTimer != nullptr; }
    bool isRequestTimerActive() const { return m_requestTimer.isActive(); }
    int pendingRequestCount() const { return static_cast<int>(m_pendingRequests.size()); }

    static std::int64_t localDayStart(std::int64_t time);
    static std::int64_t localDayEnd(std::int64_t time);

public slots:
    void onRequestTimerTimeout();
    void onCoreServiceEventTriggered(const std::shared_ptr<Corvane::EventBase>& event);
    // The reload timer's slot; public so that a test need not wait a minute.
    void onTimelineReloadTimerTimeout();

signals:
    void timelineUpdated(const QString& deviceId, const QList<QString>& channelIdList);
    void focusedItemIndexChanged(int index);
    void isLoadingChanged();
    void deviceRecordingPeriodChanged(qlonglong startTime, qlonglong endTime);

private:
    using ChannelsByDevice = std::map<std::string, std::map<std::string, std::string>>;
    // One drawing pass's pending rectangle.
    struct Pending
    {
        qRecordType kind = RecType_None;
        float x1 = 0;
        float x2 = 0;
    };
    // What one row's drawing needs besides the record itself.
    struct Canvas
    {
        std::int64_t start = 0;
        std::int64_t end = 0;
        float width = 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> overlaps;
        QPainter* painter = nullptr;
        Pending pending;
    };

    bool mayPlayBack() const;
    void requestDayTimeline(const std::string& deviceId, const std::vector<std::string>& channelIds,
                            const QDateTime& date);
    void requestAll(const ChannelsByDevice& toRequest, const QDateTime& date);
    void getAdditionalTimeline(const std::string& deviceId, const std::vector<std::string>& channelIds,
                               std::int64_t fromDate, std::int64_t toDate);
    void rebuildRows();
    void restartReloadTimer();
    void deleteReloadTimer();
    void onDayTimelineReply(const std::shared_ptr<Device::DeviceGetTimelineRequest>& request,
                            const std::shared_ptr<ResponseBase>& response);
    void onAdditionalTimelineReply(const std::shared_ptr<Device::DeviceGetTimelineRequest>& request,
                                   const std::shared_ptr<ResponseBase>& response);
    void onRecordingPeriodReply(const std::string& deviceId, const std::vector<std::string>& channelIds,
                                std::int64_t from, const std::shared_ptr<ResponseBase>& response);
    const DayTimelineData* findDay(const std::string& deviceId, const std::string& channelId,
                                   std::int64_t day) const;

    void drawRowGraph(std::int64_t start, std::int64_t end, float width, int row, MultiGraphItem& item,
                      const DayTimelineData& day, const QVariantMap& overlappedIdMap);
    void drawRecordBlock(Canvas& canvas, const Device::ChannelTimeline& record, bool selected) const;
    static void fillPending(Canvas& canvas);
    qRecordType kindOf(int recordType) const;

    std::shared_ptr<IMediaCoreLink> m_link;
    QList<QString> m_rowItemIds;
    std::map<QString, MultiGraphItem> m_items;
    std::map<std::string, DeviceTimelineData> m_timelineData;
    QDateTime m_selectedDate;
    uint m_recordTypeFilter = 0xFFFFFFFFu;
    QTimer m_requestTimer;
    std::vector<std::shared_ptr<Device::DeviceGetTimelineRequest>> m_pendingRequests;
    bool m_isLoading = false;
    std::unique_ptr<QTimer> m_reloadTimer;
};

} // namespace Corvane::Media
