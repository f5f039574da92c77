/*
 * Runs event searches against the log database or the recorders, hands the records to a worker
 * thread, and serves the finished rows to a Qt table. A search announces itself, empties the
 * table, takes a new search number and sends its requests; accepted replies go through handOver()
 * to the worker, whose signal comes back to processComplated(). Records and display rows share one
 * row numbering, and the inherited m_index maps shown rows to it, so sorting and filtering replace
 * only m_index. Bookmark events later patch single rows in place. Empty or failed searches skip
 * the worker but still end with searchFinished.
 */
#include "EventLogViewModel.h"

#include "LogTableText.h"

#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Requests/DeviceSearchRequests.h>
#include <Requests/GetEventLogRequest.h>
#include <Responses/ServiceLogResponses.h>

#include <QPointer>
#include <QUuid>
#include <QList>
#include <QStringList>
#include <QtConcurrent/QtConcurrentFilter>

#include <algorithm>
#include <numeric>
#include <utility>

using namespace Corvane::Viewer;
using Corvane::Core::EventLog;

namespace {

const QString kNoBookmark = QStringLiteral("00000000000000000000000000000000");

bool IsBookmarked(const QString& id)
{
    return !id.isEmpty() && id != kNoBookmark;
}

// A cell holding no value converts to an empty string and so counts as not bookmarked.
bool IsBookmarked(const QVariant& cell)
{
    return IsBookmarked(cell.toString());
}

// A recording reaches the device some seconds after the event; an event
// this young is played from further back.
constexpr qint64 kRecentEventMs = 30000;
// Longer than the 30 s window on purpose: when service and device time agree, even an event logged
// this instant starts 31 s back, in material older than the window. An event 10 s old starts 41 s
// before now.
constexpr qint64 kRecentLeadMs = 31000;
constexpr qint64 kLeadMs = 6000;

} // namespace

EventLogViewModel::EventLogViewModel(QObject* parent)
    : EventLogViewModel(QCoreServiceManager::Instance(), parent)
{
}

// The manager may be null: searches then finish empty, channel lookups answer false and no
// bookmark events arrive. The clock is a replaceable function, so playbackStartTime() can be run
// against a fixed time.
EventLogViewModel::EventLogViewModel(QCoreServiceManager* bridge, QObject* parent)
    : LogTableModel(5, parent)
    , m_bridge(bridge)
    , m_thread(bridge)
    , m_now([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    connect(&m_thread, &EventLogThread::processCompleted, this, &EventLogViewModel::processComplated);
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &EventLogViewModel::onCoreServiceEventTriggered);
}

EventLogViewModel::~EventLogViewModel() = default;

// Goes from a shown row to its record through m_index. With m_index = {2, 0, 1}, shown row 0 is
// record 2. Gives null without a result or when either number is out of range, so callers must
// test the pointer. The pointer goes into the current record vector, so do not keep it across a
// search.
const EventLog* EventLogViewModel::recordAt(int viewRow) const
{
    if (!m_eventLogs || viewRow < 0 || viewRow >= m_index.size())
        return nullptr;
    const int row = m_index.at(viewRow);
    if (row < 0 || static_cast<std::size_t>(row) >= m_eventLogs->size())
        return nullptr;
    return &m_eventLogs->at(static_cast<std::size_t>(row));
}

// Answers from three sources: the base class for display and hover, the prepared cells for the
// bookmark id and the deleted flag, and the record for the rest. A missing row yields an empty or
// zero value of the role's type instead of an invalid variant, which keeps QML bindings typed.
QVariant EventLogViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_index.size())
        return {};
    if (role == Qt::DisplayRole || role == HoveredRole)
        return LogTableModel::data(index, role);
    // The bookmark id is read from the cells, not from the record, so
    // onCoreServiceEventTriggered() has to update both copies.
    const QVector<QVariant>* cells = cellsAt(index.row());
    switch (role) {
    case BookmarkIdRole:
        return cells ? cells->at(BookmarkColumn).toString() : QString();
    case IsDeletedChannelRole:
        return cells ? cells->at(DeletedChannelColumn).toBool() : false;
    default:
        break;
    }
    const EventLog* record = recordAt(index.row());
    switch (role) {
    case ServiceTimeRole:
        return record ? record->serviceUtcTimeMsec : qint64(0);
    case DeviceTimeRole:
        return record ? record->deviceUtcTimeMsec : qint64(0);
    case EventEndTimeRole:
        return record ? record->endUtcTimeMsec : qint64(0);
    case OverlapIdRole:
        return record ? record->overlappedID : 0;
    // Both roles give the raw event type, not the translated name that the display row shows.
    case EventImageRole:
    case EventTypeRole:
        return record ? QString::fromStdString(record->type) : QString();
    case DeviceIdRole:
        return record ? QString::fromStdString(record->deviceID) : QString();
    case ChannelIdRole:
        return record ? QString::fromStdString(record->channelID) : QString();
    case EventLogIdRole:
        return record ? QString::fromStdString(record->eventLogID) : QString();
    default:
        return {};
    }
}

// QML delegates bind to these exact strings, including the one that starts with a capital. The
// base class's names are not merged in, so a role left out here cannot be reached by name.
QHash<int, QByteArray> EventLogViewModel::roleNames() const
{
    return {{Qt::DisplayRole, "displayRole"},     {HoveredRole, "hoveredRole"},
            {EventImageRole, "EventImageRole"},   {DeviceIdRole, "deviceIdRole"},
            {ChannelIdRole, "channelIdRole"},     {ServiceTimeRole, "serviceTimeRole"},
            {DeviceTimeRole, "deviceTimeRole"},   {EventLogIdRole, "eventLogIdRole"},
            {BookmarkIdRole, "bookmarkIdRole"},   {IsDeletedChannelRole, "isDeletedChannelRole"},
            {EventEndTimeRole, "eventEndTimeRole"}, {OverlapIdRole, "overlapIdRole"},
            {EventTypeRole, "eventTypeRole"}};
}

// Drops the result, the filters and the sort choice, and forgets the vectors given to the worker,
// so a build still under way is ignored when it arrives. It does not change the search number;
// each search does that right after calling it.
void EventLogViewModel::clear()
{
    beginResetModel();
    // The default state is newest first, matching the order processComplated() installs.
    m_sortColumn = 1;
    m_sortOrder = Qt::DescendingOrder;
    m_filterChannels.clear();
    m_filterEvents.clear();
    m_filterDescription.clear();
    m_eventLogs.reset();
    m_data.reset();
    m_index.clear();
    m_dateTimeDescIndex.reset();
    m_cameraDescIndex.reset();
    m_eventDescIndex.reset();
    m_handedOver.clear();
    endResetModel();
    setTotalCount(0);
    // Read before the count is zeroed, so the change signal goes out only when a device search was
    // really running.
    const bool wasRunning = deviceSearchRunning();
    m_pendingDeviceCount = 0;
    m_pendingDevices.clear();
    m_deviceResults.clear();
    if (wasRunning)
        emit deviceSearchRunningChanged();
}

// Ends a search that has nothing to show. The table was already emptied at the start, so only the
// signal is needed; without it a listener that reacted to searchStarted would never hear the end.
void EventLogViewModel::finishEmpty()
{
    emit searchFinished({}, {});
}

// Remembers the vector by its shared pointer before passing it on. processComplated() compares
// that pointer to tell a current build from one begun before the latest clear().
void EventLogViewModel::handOver(const DeletedDevices& deletedDevices, const EventLogRecords& records)
{
    CLOG_DEBUG(Corvane::LogTag::None, "start process");
    m_handedOver.push_back(records);
    m_thread.process(deletedDevices, records);
}

// Sends one request for all channels and events. A search overtaken by a newer one emits no
// searchFinished of its own, so listeners must not pair each start with a finish.
void EventLogViewModel::searchFromDB(QDateTime from, QDateTime to, bool allChannel, QStringList channels,
                                     bool allEvent, QStringList events)
{
    emit searchStarted();
    clear();
    const int searchNumber = ++m_searchNumber;
    CLOG_INFO(Corvane::LogTag::None, "start Event Log Search");

    auto request = std::make_shared<Corvane::Core::GetEventLogRequest>();
    request->fromTime = from.toMSecsSinceEpoch();
    request->toTime = to.toMSecsSinceEpoch();
    request->allChannel = allChannel;
    for (const QString& channel : channels) {
        const QStringList parts = channel.split(QLatin1Char('_'));
        // Entries join device and channel with an underscore: "d1_3" becomes the pair d1 and 3. An
        // entry without an underscore gives a single part and is skipped.
        if (parts.size() < 2)
            continue;
        request->channels.emplace_back(parts.at(0).toStdString(), parts.at(1).toStdString());
    }
    request->allEvent = allEvent;
    for (const QString& event : events)
        request->events.push_back(event.toStdString());
    if (!m_bridge) {
        finishEmpty();
        return;
    }
    // The reply runs later, so it carries the number of its own search to compare with the current
    // one.
    m_bridge->RequestToCoreService(
        &Corvane::Core::ICoreService::GetEventLog, this, request,
        [this, searchNumber](const QCoreServiceReplyPtr& reply) {
            // A reply to an earlier search would put older rows under the
            // newer search's filters.
            if (searchNumber != m_searchNumber)
                return;
            const auto response = reply ? reply->As<Corvane::Core::GetEventLogResponse>() : nullptr;
            if (!response || response->errorCode != Corvane::ErrorCode::Success) {
                CLOG_INFO(Corvane::LogTag::None, "GetEventLog, isFailed={}", true);
                finishEmpty();
                return;
            }
            if (!response->eventLogs || response->eventLogs->empty()) {
                CLOG_INFO(Corvane::LogTag::None, "GetEventLog, eventlog is empty");
                finishEmpty();
                return;
            }
            handOver(response->deletedDevices, response->eventLogs);
        });
}

// Groups the wanted channels by device and sends one request per device. The replies are collected
// by onDeviceReply(), and the worker is started once, after the last of them or after
// cancelSearch().
void EventLogViewModel::searchFromDevice(QDateTime from, QDateTime to, bool allChannel, QStringList channels,
                                         bool allEvent, QStringList events)
{
    emit searchStarted();
    clear();
    const int searchNumber = ++m_searchNumber;
    CLOG_INFO(Corvane::LogTag::None, "start Device Event Search");

    QMap<QString, QStringList> channelMap;
    // With all channels wanted, the list comes from the known devices, limited to channels in use
    // that support event search. Without a database the map stays empty and the search finishes at
    // once.
    if (allChannel) {
        const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
        if (cache) {
            for (const auto& [deviceID, device] : cache->GetDevices())
                for (const auto& [channelID, channel] : device.channels)
                    if (channel.use && channel.supportEventSearch)
                        channelMap[QString::fromStdString(deviceID)].append(QString::fromStdString(channelID));
        }
    } else {
        for (const QString& channel : channels) {
            const QStringList parts = channel.split(QLatin1Char('_'));
            if (parts.size() == 2)
                channelMap[parts.at(0)].append(parts.at(1));
        }
    }
    std::vector<std::string> types;
    if (allEvent)
        types.push_back("All");
    else
        for (const QString& event : events)
            types.push_back(event.toStdString());

    // Counts devices, not channels: "d1_0", "d1_1" and "d2_0" make two requests, so the count is
    // 2. It is set in full before the first request; counting up inside the loop could let an
    // early reply bring it to zero and merge too soon.
    m_pendingDeviceCount = channelMap.size();
    if (m_pendingDeviceCount == 0 || !m_bridge) {
        // The count may be above zero here when only the manager is missing; left so,
        // deviceSearchRunning would stay true with no reply to end it.
        m_pendingDeviceCount = 0;
        finishEmpty();
        return;
    }
    emit deviceSearchRunningChanged();
    for (auto it = channelMap.cbegin(); it != channelMap.cend(); ++it) {
        auto request = std::make_shared<Corvane::Device::DeviceEventSearchRequest>();
        request->deviceID = it.key().toStdString();
        request->fromDate = from.toMSecsSinceEpoch();
        request->toDate = to.toMSecsSinceEpoch();
        for (const QString& channel : it.value())
            request->channelIDList.push_back(channel.toStdString());
        request->typeList = types;
        // Entered before the request goes out, so that even a reply delivered during the call
        // finds its device in the set.
        m_pendingDevices.insert(request->deviceID);
        m_bridge->RequestToCoreService(
            &Corvane::Core::ICoreService::DeviceEventSearch, this, request,
            [this, searchNumber, deviceID = request->deviceID](const QCoreServiceReplyPtr& reply) {
                onDeviceReply(searchNumber, deviceID,
                              reply ? reply->As<Corvane::Device::DeviceEventSearchResponse>() : nullptr);
            });
    }
}

// Takes one device's answer. A failed or empty answer still counts as an answer, so one silent or
// broken recorder does not discard what the others found. With three devices, the third accepted
// reply starts the merge whatever the first two brought.
void EventLogViewModel::onDeviceReply(int searchNumber, const std::string& deviceID,
                                      const std::shared_ptr<Corvane::Device::DeviceEventSearchResponse>& response)
{
    // The number must be tested first: a late reply of an older search may name a device that the
    // current search also waits for, and must not erase it. The erase then rejects a second reply
    // from the same device, which would otherwise lower the count twice.
    if (searchNumber != m_searchNumber || m_pendingDevices.erase(deviceID) == 0)
        return;
    if (!response || response->errorCode != Corvane::ErrorCode::Success) {
        CLOG_INFO(Corvane::LogTag::None, "DeviceEventSearch, isFailed={}", true);
    } else if (response->results.empty()) {
        CLOG_INFO(Corvane::LogTag::None, "DeviceEventSearch, results is empty");
    } else {
        m_deviceResults[deviceID] = response->results;
        CLOG_DEBUG(Corvane::LogTag::None, "DeviceEventSearch - result {} at {}", response->results.size(),
                   QDateTime::currentMSecsSinceEpoch());
    }
    if (--m_pendingDeviceCount > 0)
        return;
    // Sent after the count has reached zero, so a listener that reads the property now gets false.
    emit deviceSearchRunningChanged();
    mergeDeviceResults();
}

// Does nothing unless a device search is waiting; a database search goes on undisturbed. Otherwise
// it merges the answers already stored, so searchFinished still follows, either from the worker's
// result or at once when nothing was found.
void EventLogViewModel::cancelSearch()
{
    if (m_pendingDeviceCount <= 0)
        return;
    CLOG_INFO(Corvane::LogTag::None, "EventLogViewModel::cancelSearch() {} device(s) outstanding",
              m_pendingDevices.size());
    // Late replies of the cancelled search carry the old number.
    ++m_searchNumber;
    if (m_bridge) {
        // Only devices still in the set are told to stop; those that have answered were removed by
        // onDeviceReply().
        for (const std::string& deviceID : m_pendingDevices) {
            auto request = std::make_shared<Corvane::Device::DeviceRequestBase>();
            request->deviceID = deviceID;
            m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceSmartSearchCancel, this, request);
        }
    }
    m_pendingDevices.clear();
    m_pendingDeviceCount = 0;
    emit deviceSearchRunningChanged();
    mergeDeviceResults();
}

// Turns the stored device answers into event log records, so that both kinds of search share the
// same worker and table. Records are appended device by device; their order in time comes from the
// worker's row orders.
void EventLogViewModel::mergeDeviceResults()
{
    if (m_deviceResults.isEmpty()) {
        CLOG_DEBUG(Corvane::LogTag::None, "DeviceEventSearch - count == 0 return");
        finishEmpty();
        return;
    }
    auto records = std::make_shared<std::vector<EventLog>>();
    for (auto it = m_deviceResults.cbegin(); it != m_deviceResults.cend(); ++it) {
        for (const Corvane::Device::EventSearchResult& result : it.value()) {
            EventLog record;
            // The id is made here, so the same event gets a different one in each search.
            // bookmarkRequest() passes it out, and a later bookmark event finds the row by it.
            record.eventLogID = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            // A result has one start time, which serves as both service and device time.
            // playbackStartTime() therefore measures the event's age from the same time it plays
            // from.
            record.serviceUtcTimeMsec = result.startTime;
            record.deviceUtcTimeMsec = result.startTime;
            record.type = result.eventType;
            record.deviceID = it.key();
            record.isChannel = true;
            record.channelID = result.channelId;
            record.isStart = true;
            record.bookmarkID = result.bookmarkId;
            record.endUtcTimeMsec = result.endTime;
            record.overlappedID = result.overlappedId;
            records->push_back(std::move(record));
        }
    }
    // The map of removed devices is empty but not null.
    handOver(std::make_shared<std::map<std::string, Corvane::Core::DeletedDevice>>(), records);
}

// Installs a finished build. Records, cells and row orders belong together by row number, so they
// are replaced as one set inside a single model reset.
void EventLogViewModel::processComplated(std::shared_ptr<std::vector<EventLog>> eventLogs,
                                         QSharedPointer<QVector<QVector<QVariant>>> data,
                                         QSharedPointer<QVector<int>> dateTimeDescIndex,
                                         QSharedPointer<QVector<int>> cameraDescIndex,
                                         QSharedPointer<QVector<int>> eventDescIndex, QVector<QStringList> cameraList,
                                         QSet<QString> eventList)
{
    CLOG_DEBUG(Corvane::LogTag::None, "processComplated");
    // Compares pointers, not contents. A build whose vector clear() has forgotten is dropped
    // silently, and the newer search reports its own end.
    const bool current = std::any_of(m_handedOver.begin(), m_handedOver.end(),
                                     [&eventLogs](const EventLogRecords& given) { return given == eventLogs; });
    if (!current || !eventLogs || !data || !dateTimeDescIndex)
        return;
    beginResetModel();
    m_eventLogs = eventLogs;
    m_data = data;
    // A copy, because sorting and filtering replace m_index while the prepared order must stay
    // whole.
    m_index = *dateTimeDescIndex;
    m_dateTimeDescIndex = dateTimeDescIndex;
    m_cameraDescIndex = cameraDescIndex;
    m_eventDescIndex = eventDescIndex;
    endResetModel();
    setTotalCount(static_cast<int>(eventLogs->size()));
    emit searchFinished(cameraList, eventList);
}

void EventLogViewModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    sortFilter();
}

// Replaces all three filters together; an empty one accepts every row. The current sort column and
// direction are kept.
void EventLogViewModel::filter(QStringList channels, QStringList events, QString description)
{
    m_filterChannels = channels;
    m_filterEvents = events;
    m_filterDescription = description;
    sortFilter();
}

// Rebuilds m_index from a full row order each time, never from the previous m_index, so loosening
// a filter brings rows back. Without a complete result it leaves the table alone, though the
// callers have already stored their settings.
void EventLogViewModel::sortFilter()
{
    CLOG_DEBUG(Corvane::LogTag::None, "start sortFilter");
    if (!m_dateTimeDescIndex || !m_cameraDescIndex || !m_eventDescIndex || !m_eventLogs || !m_data) {
        CLOG_DEBUG(Corvane::LogTag::None, "{}",
                   !m_dateTimeDescIndex ? "m_dateTimeDescIndex is null"
                   : !m_cameraDescIndex ? "m_cameraDescIndex is null"
                   : !m_eventDescIndex  ? "m_eventDescIndex is null"
                                        : "m_data is null");
        return;
    }
    beginResetModel();
    QVector<int> ordered;
    switch (m_sortColumn) {
    case 0: {
        CLOG_DEBUG(Corvane::LogTag::None, "Start sort 0");
        ordered.resize(m_data->size());
        std::iota(ordered.begin(), ordered.end(), 0);
        const QVector<QVector<QVariant>>& rows = *m_data;
        // Bookmarked rows first when descending, last when ascending; equal
        // states keep row order, so the order is total and repeatable.
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        // For rows marked no, yes, no, yes the descending order is 1, 3, 0, 2 and the ascending
        // one 0, 2, 1, 3.
        std::stable_sort(ordered.begin(), ordered.end(), [&rows, descending](int a, int b) {
            const bool markedA = IsBookmarked(rows.at(a).at(BookmarkColumn));
            const bool markedB = IsBookmarked(rows.at(b).at(BookmarkColumn));
            return descending ? (markedA && !markedB) : (!markedA && markedB);
        });
        break;
    }
    case 1:
        ordered = ShownOrder(m_dateTimeDescIndex, m_sortOrder);
        break;
    case 2:
        ordered = ShownOrder(m_cameraDescIndex, m_sortOrder);
        break;
    case 3:
        ordered = ShownOrder(m_eventDescIndex, m_sortOrder);
        break;
    default:
        break;
    }
    if ((m_filterChannels.isEmpty() && m_filterEvents.isEmpty() && m_filterDescription.isEmpty()) ||
        ordered.isEmpty()) {
        m_index = ordered;
    } else {
        CLOG_DEBUG(Corvane::LogTag::None, "Start filterChannel");
        // The predicate runs on pool threads while this thread waits, so it may only read members.
        // The filtered rows keep their sorted order.
        m_index = QtConcurrent::blockingFiltered(ordered, [this](int row) { return filterAcceptsIndex(row); });
    }
    CLOG_DEBUG(Corvane::LogTag::None, "complated sortFilter m_index size : {}", m_index.size());
    endResetModel();
    setTotalCount(m_index.size());
}

// Called from several threads at once, so it must not change anything. The three filters must all
// pass, while within the channel or event list one match is enough. It takes a record row, not a
// shown row.
bool EventLogViewModel::filterAcceptsIndex(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_eventLogs->size() || row >= m_data->size())
        return false;
    const EventLog& record = m_eventLogs->at(static_cast<std::size_t>(row));
    if (!m_filterChannels.isEmpty()) {
        const QString deviceID = QString::fromStdString(record.deviceID);
        const QString channelID = QString::fromStdString(record.channelID);
        const bool found = std::any_of(m_filterChannels.begin(), m_filterChannels.end(), [&](const QString& entry) {
            const QStringList parts = entry.split(QLatin1Char('_'));
            return parts.size() == 2 && parts.at(0) == deviceID && parts.at(1) == channelID;
        });
        if (!found)
            return false;
    }
    // Compares raw type names, so the filter list must hold those and not the translated texts.
    if (!m_filterEvents.isEmpty() && !m_filterEvents.contains(QString::fromStdString(record.type)))
        return false;
    if (!m_filterDescription.isEmpty() &&
        !m_data->at(row).at(DescriptionColumn).toString().contains(m_filterDescription, Qt::CaseInsensitive))
        return false;
    return true;
}

// Writes the rows as shown, with the current filter and order. Cells 1 to 4 are taken, in step
// with the header; the bookmark id and the deleted flag are left out.
bool EventLogViewModel::exportCSV(QString path, QString fileName)
{
    const QStringList header{QStringLiteral("Date&Time"), QStringLiteral("Device Name"), QStringLiteral("Event Type"),
                             QStringLiteral("Decsription")};
    QList<QStringList> rows;
    rows.reserve(m_index.size());
    for (int viewRow = 0; viewRow < m_index.size(); ++viewRow) {
        const QVector<QVariant>& cells = m_data->at(m_index.at(viewRow));
        rows.append(QStringList{cells.at(1).toString(), cells.at(2).toString(), cells.at(3).toString(),
                                cells.at(4).toString()});
    }
    return startCsvExport(path, fileName, header, std::move(rows));
}

bool EventLogViewModel::isChannelExist(QString deviceId, QString channelId)
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    Corvane::Core::DeviceChannel channel;
    return cache && cache->FindChannel(deviceId, channelId, channel);
}

// An event logged exactly 30 s ago already uses the short lead. For one logged 20 s ago with
// device time 100000 the start is 69000; for one logged a minute ago it is 94000.
qint64 EventLogViewModel::playbackStartTime(qint64 serviceTime, qint64 deviceTime) const
{
    return m_now() - serviceTime < kRecentEventMs ? deviceTime - kRecentLeadMs : deviceTime - kLeadMs;
}

QVariantMap EventLogViewModel::playbackRequest(int row) const
{
    const EventLog* record = recordAt(row);
    const QVector<QVariant>* cells = cellsAt(row);
    // A device time of 0 is refused here, since the start would fall before the epoch;
    // bookmarkRequest() does accept it.
    if (!record || !cells || cells->at(DeletedChannelColumn).toBool() || record->deviceID.empty() ||
        record->channelID.empty() || record->deviceUtcTimeMsec == 0)
        return {};
    return {{QStringLiteral("deviceId"), QString::fromStdString(record->deviceID)},
            {QStringLiteral("channelId"), QString::fromStdString(record->channelID)},
            {QStringLiteral("deviceTime"), qint64(record->deviceUtcTimeMsec)},
            {QStringLiteral("startTime"), playbackStartTime(record->serviceUtcTimeMsec, record->deviceUtcTimeMsec)},
            {QStringLiteral("overlappedId"), -1}};
}

QVariantMap EventLogViewModel::bookmarkRequest(int row) const
{
    const EventLog* record = recordAt(row);
    const QVector<QVariant>* cells = cellsAt(row);
    if (!record || !cells || cells->at(DeletedChannelColumn).toBool() || record->deviceID.empty() ||
        record->channelID.empty())
        return {};
    const QString bookmarkId = cells->at(BookmarkColumn).toString();
    return {{QStringLiteral("deviceId"), QString::fromStdString(record->deviceID)},
            {QStringLiteral("channelId"), QString::fromStdString(record->channelID)},
            {QStringLiteral("eventLogId"), QString::fromStdString(record->eventLogID)},
            {QStringLiteral("startTime"), qint64(record->deviceUtcTimeMsec)},
            {QStringLiteral("endTime"), qint64(record->endUtcTimeMsec)},
            {QStringLiteral("overlappedId"), record->overlappedID},
            {QStringLiteral("category"), QStringLiteral("EVENT")},
            {QStringLiteral("subCategory"), QString::fromStdString(record->type)},
            {QStringLiteral("bookmarkId"), bookmarkId},
            {QStringLiteral("bookmarked"), IsBookmarked(bookmarkId)}};
}

bool EventLogViewModel::hasBookmark(const QString& bookmarkId) const
{
    return IsBookmarked(bookmarkId);
}

// Takes a record row and looks up where it is shown: with m_index = {4, 1, 7}, record 7 is shown
// row 2. A row hidden by the filter needs no signal, as its stored data is already up to date for
// when it reappears.
void EventLogViewModel::notifyBookmark(int row)
{
    const int viewRow = m_index.indexOf(row);
    if (viewRow >= 0)
        emit dataChanged(index(viewRow, 0), index(viewRow, 0), {BookmarkIdRole});
}

// Keeps the shown result in step with bookmarks added or removed elsewhere. Each change goes to
// the record, by which a later removal finds the row, and to the cell, which data(), the bookmark
// sort and bookmarkRequest() read. Rows are not sorted again, so a row keeps its place until the
// next sort or filter.
void EventLogViewModel::onCoreServiceEventTriggered(QCoreServiceEventPtr event)
{
    if (!event || !event->eventData || !m_eventLogs || !m_data)
        return;
    const int type = event->eventData->EventTypeId();
    // The type number selects the branch and the cast confirms the class; an event that does not
    // match its number is ignored.
    if (type == 11) {
        const auto* added = dynamic_cast<const Corvane::Device::DeviceAddBookmarksEvent*>(event->eventData.get());
        if (!added)
            return;
        for (const Corvane::Core::Bookmark& bookmark : added->bookmarks) {
            if (bookmark.eventLogID.empty())
                return;
            for (std::size_t row = 0; row < m_eventLogs->size(); ++row) {
                EventLog& record = (*m_eventLogs)[row];
                if (record.eventLogID != bookmark.eventLogID)
                    continue;
                record.bookmarkID = bookmark.bookmarkID;
                (*m_data)[static_cast<int>(row)][BookmarkColumn] = QString::fromStdString(bookmark.bookmarkID);
                notifyBookmark(static_cast<int>(row));
                break;
            }
        }
    } else if (type == 13) {
        const auto* removed = dynamic_cast<const Corvane::Device::DeviceRemoveBookmarksEvent*>(event->eventData.get());
        if (!removed)
            return;
        for (const std::string& id : removed->bookmarkIds) {
            // Rows without a bookmark can hold an empty id, so an empty id here would match one of
            // them.
            if (id.empty())
                continue;
            for (std::size_t row = 0; row < m_eventLogs->size(); ++row) {
                EventLog& record = (*m_eventLogs)[row];
                if (record.bookmarkID != id)
                    continue;
                // Cleared together with the cell below, so the row reads as not bookmarked and the
                // same id no longer finds it.
                record.bookmarkID.clear();
                (*m_data)[static_cast<int>(row)][BookmarkColumn] = QString();
                notifyBookmark(static_cast<int>(row));
                break;
            }
        }
    }
}
