/*
 * Runs the system log search and presents its rows as a sortable, filterable table. A search
 * clears the table, asks the core service for entries and hands them to the worker thread, whose
 * finished texts and row orders come back through processComplated. After that, sorting and
 * filtering only rebuild m_index, the list of source rows in shown order; the entries and texts
 * stay untouched. Search numbers and the list of handed-over vectors keep late answers to an
 * earlier search out of the table.
 */
#include "SystemLogViewModel.h"

#include "LogTableText.h"

#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/GetSystemLogRequest.h>
#include <Responses/ServiceLogResponses.h>

#include <QList>
#include <QStringList>
#include <QtConcurrent/QtConcurrentFilter>

#include <algorithm>
#include <utility>

using namespace Corvane::Viewer;
using Corvane::Core::EventLog;

// Delegates with the shared service manager; the other constructor takes the manager from its
// caller.
SystemLogViewModel::SystemLogViewModel(QObject* parent)
    : SystemLogViewModel(QCoreServiceManager::Instance(), parent)
{
}

// The 4 given to the base matches the four texts the worker builds per entry, and exportCSV writes
// the same four columns.
SystemLogViewModel::SystemLogViewModel(QCoreServiceManager* bridge, QObject* parent)
    : LogTableModel(4, parent)
    , m_bridge(bridge)
    , m_thread(bridge)
{
    connect(&m_thread, &SystemLogThread::processCompleted, this, &SystemLogViewModel::processComplated);
}

SystemLogViewModel::~SystemLogViewModel() = default;

// Returns to the state before any search, with newest-first date order and no filters. The whole
// change sits inside one model reset, so views do not read rows while the pointers are being
// dropped.
void SystemLogViewModel::clear()
{
    beginResetModel();
    m_sortColumn = 0;
    m_sortOrder = Qt::DescendingOrder;
    m_filterChannels.clear();
    m_filterEvents.clear();
    m_filterDescription.clear();
    m_systemLogs.reset();
    m_data.reset();
    m_index.clear();
    m_dateTimeDescIndex.reset();
    m_cameraDescIndex.reset();
    m_eventDescIndex.reset();
    // Forgetting the vectors makes processComplated reject a result that the worker still delivers
    // for them.
    m_handedOver.clear();
    endResetModel();
}

void SystemLogViewModel::search(QDateTime from, QDateTime to, bool allChannel, QStringList channels, bool allEvent,
                                QStringList events)
{
    emit searchStarted();
    clear();
    // Each search takes the next number and its reply handler keeps a copy, so the handler can
    // tell whether a newer search has begun.
    const int searchNumber = ++m_searchNumber;
    auto request = std::make_shared<Corvane::Core::GetSystemLogRequest>();
    request->fromTime = from.toMSecsSinceEpoch();
    request->toTime = to.toMSecsSinceEpoch();
    request->allChannel = allChannel;
    for (const QString& channel : channels)
        request->deviceIDs.push_back(channel.toStdString());
    request->allEvent = allEvent;
    for (const QString& event : events)
        request->events.push_back(event.toStdString());
    // Every early end goes through here, so listeners get searchFinished with empty lists after
    // searchStarted.
    auto finishEmpty = [this] {
        setTotalCount(0);
        emit searchFinished({}, {});
    };
    if (!m_bridge) {
        finishEmpty();
        return;
    }
    m_bridge->RequestToCoreService(
        &Corvane::Core::ICoreService::GetSystemLog, this, request,
        [this, searchNumber, finishEmpty](const QCoreServiceReplyPtr& reply) {
            // With searches 1 and 2 started, the reply to 1 compares 1 with 2 and is dropped
            // without a signal; only search 2 reports its end.
            if (searchNumber != m_searchNumber)
                return;
            const auto response = reply ? reply->As<Corvane::Core::GetSystemLogResponse>() : nullptr;
            if (!response || response->errorCode != Corvane::ErrorCode::Success) {
                CLOG_INFO(Corvane::LogTag::None, "GetSystemLog, isFailed={}",
                          response ? static_cast<int>(response->errorCode) : -1);
                finishEmpty();
                return;
            }
            if (!response->systemLogs || response->systemLogs->empty()) {
                CLOG_INFO(Corvane::LogTag::None, "GetSystemLog, count={}", 0);
                finishEmpty();
                return;
            }
            // Recorded before the worker starts, so its result is recognised on arrival. Holding
            // the shared pointer also keeps the address from being reused, which makes comparing
            // pointers reliable.
            m_handedOver.push_back(response->systemLogs);
            m_thread.startProcess(response->deletedDevices, response->systemLogs);
        });
}

void SystemLogViewModel::processComplated(std::shared_ptr<std::vector<EventLog>> eventLogs,
                                          QSharedPointer<QVector<QVector<QVariant>>> data,
                                          QSharedPointer<QVector<int>> dateTimeDescIndex,
                                          QSharedPointer<QVector<int>> cameraDescIndex,
                                          QSharedPointer<QVector<int>> eventDescIndex, QVector<QStringList> cameraList,
                                          QSet<QString> eventList)
{
    // Compares shared pointers, not contents: two searches returning equal entries still count as
    // different results.
    const bool current = std::any_of(m_handedOver.begin(), m_handedOver.end(),
                                     [&eventLogs](const EventLogRecords& given) { return given == eventLogs; });
    if (!current || !eventLogs || !data || !dateTimeDescIndex)
        return;
    beginResetModel();
    m_systemLogs = eventLogs;
    m_data = data;
    // A copy, because sortFilter later replaces m_index while the shared order must stay complete
    // for the next sort or filter.
    m_index = *dateTimeDescIndex;
    m_dateTimeDescIndex = dateTimeDescIndex;
    m_cameraDescIndex = cameraDescIndex;
    m_eventDescIndex = eventDescIndex;
    endResetModel();
    setTotalCount(static_cast<int>(eventLogs->size()));
    emit searchFinished(cameraList, eventList);
}

void SystemLogViewModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    sortFilter();
}

// Replaces all three filters at once; an empty list or text switches that filter off. The chosen
// sort column and order are kept.
void SystemLogViewModel::filter(QStringList channels, QStringList events, QString description)
{
    m_filterChannels = channels;
    m_filterEvents = events;
    m_filterDescription = description;
    // One entry of the type tree stands for the four disconnection kinds.
    if (events.contains(QStringLiteral("SystemEvent.CoreService.DeviceDisconnectedByService")))
        m_filterEvents << QStringLiteral("SystemEvent.CoreService.DeviceDisconnectedWithRestriction")
                       << QStringLiteral("SystemEvent.CoreService.DeviceDisconnectedWithError")
                       << QStringLiteral("SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized");
    sortFilter();
}

// Always starts from a complete row order, not from the current m_index, so loosening a filter
// brings hidden rows back.
void SystemLogViewModel::sortFilter()
{
    if (!m_dateTimeDescIndex || !m_cameraDescIndex || !m_eventDescIndex || !m_systemLogs || !m_data) {
        CLOG_DEBUG(Corvane::LogTag::None, "SystemLogViewModel::sortFilter() no result installed");
        return;
    }
    beginResetModel();
    const RowOrder bases[] = {m_dateTimeDescIndex, m_cameraDescIndex, m_eventDescIndex};
    // The range check keeps the column inside the three-element array of orders.
    const QVector<int> ordered =
        (m_sortColumn >= 0 && m_sortColumn < 3) ? ShownOrder(bases[m_sortColumn], m_sortOrder) : QVector<int>();
    // Without filters the order is taken as it is. Otherwise rows are tested on pool threads while
    // this call waits, and the accepted rows keep their sorted order.
    if ((m_filterChannels.isEmpty() && m_filterEvents.isEmpty() && m_filterDescription.isEmpty()) ||
        ordered.isEmpty())
        m_index = ordered;
    else
        m_index = QtConcurrent::blockingFiltered(ordered, [this](int row) { return filterAcceptsIndex(row); });
    endResetModel();
    setTotalCount(m_index.size());
}

// The row is a source row, not a view row. Filters combine with "and", the values within one list
// with "or". It runs on several threads at once, so it must only read members.
bool SystemLogViewModel::filterAcceptsIndex(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_systemLogs->size() || row >= m_data->size())
        return false;
    const EventLog& record = m_systemLogs->at(static_cast<std::size_t>(row));
    if (!m_filterChannels.isEmpty() && !m_filterChannels.contains(QString::fromStdString(record.deviceID)))
        return false;
    if (!m_filterEvents.isEmpty() && !m_filterEvents.contains(QString::fromStdString(record.type)))
        return false;
    // Column 3 holds the description; the search text may occur anywhere in it.
    return m_filterDescription.isEmpty() ||
           m_data->at(row).at(3).toString().contains(m_filterDescription, Qt::CaseInsensitive);
}

// Exports what the table shows, in its current order and with its filters applied, because each
// cell is read through data() by view row.
bool SystemLogViewModel::exportCSV(QString path, QString fileName)
{
    const QStringList header{QStringLiteral("Date&Time"), QStringLiteral("Device Name"), QStringLiteral("Event Type"),
                             QStringLiteral("Decsription")};
    QList<QStringList> rows;
    rows.reserve(m_index.size());
    for (int viewRow = 0; viewRow < m_index.size(); ++viewRow) {
        QStringList fields;
        for (int column = 0; column < 4; ++column)
            fields.append(data(index(viewRow, column), Qt::DisplayRole).toString());
        rows.append(fields);
    }
    return startCsvExport(path, fileName, header, std::move(rows));
}
