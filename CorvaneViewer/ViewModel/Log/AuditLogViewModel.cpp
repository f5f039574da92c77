/*
 * Holds the audit log table: it asks the core service for a range of time, lets the worker build
 * the rows and shows them through a list of row numbers. Sorting and filtering replace only that
 * list, while the rows, the records and the prepared orders stay as the worker delivered them. A
 * reply's record vector is remembered when it goes to the worker, and a finished build is
 * installed only if its vector is still remembered. Clearing forgets them all, which is how
 * outdated builds are refused.
 */
#include "AuditLogViewModel.h"

#include "LogTableText.h"

#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/ServiceLogRequests.h>
#include <Responses/ServiceLogResponses.h>

#include <QList>
#include <QStringList>
#include <QtConcurrent/QtConcurrentFilter>

#include <algorithm>
#include <utility>

using namespace Corvane::Viewer;
using Corvane::Core::AuditLog;

namespace {

QString Joined(const QStringList& list)
{
    return list.join(QLatin1Char(','));
}

} // namespace

AuditLogViewModel::AuditLogViewModel(QObject* parent)
    : AuditLogViewModel(QCoreServiceManager::Instance(), parent)
{
}

// A null bridge is accepted: search() then finishes empty without sending a request.
AuditLogViewModel::AuditLogViewModel(QCoreServiceManager* bridge, QObject* parent)
    : LogTableModel(5, parent)
    , m_bridge(bridge)
    , m_thread(bridge)
{
    // The worker emits from its own thread, so the slot is queued to this object's thread. A
    // result may therefore arrive after a clear() that was meant to drop it, which is why the slot
    // checks m_handedOver.
    connect(&m_thread, &AuditLogThread::processCompleted, this, &AuditLogViewModel::processComplated);
}

AuditLogViewModel::~AuditLogViewModel() = default;

// Returns to the state of a new table: no rows, no filters, sorted by date in descending order. It
// all happens inside one model reset, so views never see the index without its rows.
void AuditLogViewModel::clear()
{
    beginResetModel();
    m_sortColumn = 0;
    m_sortOrder = Qt::DescendingOrder;
    m_filterUsers.clear();
    m_filterChannels.clear();
    m_filterLogTypes.clear();
    m_filterDescription.clear();
    m_auditLogs.reset();
    m_data.reset();
    m_recordIndex.reset();
    m_dateTimeDescIndex.reset();
    m_userDescIndex.reset();
    m_cameraDescIndex.reset();
    m_eventDescIndex.reset();
    m_index.clear();
    // Disowns the builds still under way; their results no longer match and are ignored when they
    // arrive.
    m_handedOver.clear();
    endResetModel();
}

void AuditLogViewModel::finishEmpty()
{
    // The last reply stays: a failed or empty one also drops what an earlier
    // reply showed or is still building.
    clear();
    setTotalCount(0);
    // Listeners that saw searchStarted get their end signal here, with empty filter lists, as no
    // build will send one.
    emit searchFinished({}, {}, {});
}

void AuditLogViewModel::search(QDateTime from, QDateTime to)
{
    emit searchStarted();
    // Empties the table before the reply is there. Only builds already handed to the worker are
    // dropped by this; a late reply to an earlier search is still processed when it comes.
    clear();
    auto request = std::make_shared<Corvane::Core::GetAuditLogRequest>();
    request->fromTime = from.toMSecsSinceEpoch();
    request->toTime = to.toMSecsSinceEpoch();
    if (!m_bridge) {
        finishEmpty();
        return;
    }
    m_bridge->RequestToCoreService(
        &Corvane::Core::ICoreService::GetAuditLog, this, request, [this](const QCoreServiceReplyPtr& reply) {
            const auto response = reply ? reply->As<Corvane::Core::GetAuditLogResponse>() : nullptr;
            if (!response || response->errorCode != Corvane::ErrorCode::Success) {
                CLOG_INFO(Corvane::LogTag::None, "GetAuditLog, isFailed={}", true);
                finishEmpty();
                return;
            }
            // An empty result ends here and never reaches the worker.
            if (!response->auditLogs || response->auditLogs->empty()) {
                CLOG_INFO(Corvane::LogTag::None, "GetAuditLog, auditlog is empty");
                finishEmpty();
                return;
            }
            CLOG_DEBUG(Corvane::LogTag::None, "Audit Log - start process");
            // The shared pointer is both the mark by which the result is recognised and a hold on
            // the vector: while it is kept, the address cannot be reused for another reply's
            // records and cause a false match.
            m_handedOver.push_back(response->auditLogs);
            m_thread.startProcess(response->deletedDevices, response->auditLogs);
        });
}

void AuditLogViewModel::processComplated(std::shared_ptr<std::vector<AuditLog>> auditLogs,
                                         QSharedPointer<QVector<QVector<QVariant>>> data,
                                         QSharedPointer<QVector<int>> dateTimeDescIndex,
                                         QSharedPointer<QVector<int>> userDescIndex,
                                         QSharedPointer<QVector<int>> cameraDescIndex,
                                         QSharedPointer<QVector<int>> eventDescIndex, QSet<QString> userList,
                                         QVector<QStringList> cameraList, QSet<QString> logTypeList,
                                         QSharedPointer<QVector<int>> recordIndex)
{
    CLOG_DEBUG(Corvane::LogTag::None, "Audit Log processComplated");
    // Compares pointers, not contents, so two replies with equal records remain distinct.
    const bool current = std::any_of(m_handedOver.begin(), m_handedOver.end(),
                                     [&auditLogs](const AuditLogRecords& given) { return given == auditLogs; });
    // The other three orders are not needed to show the first view; sortFilter() tests them itself
    // before it uses them.
    if (!current || !auditLogs || !data || !dateTimeDescIndex || !recordIndex)
        return;
    beginResetModel();
    m_auditLogs = auditLogs;
    m_data = data;
    m_recordIndex = recordIndex;
    // Holds row numbers into m_data, not record numbers; it starts with all rows in date order.
    m_index = *dateTimeDescIndex;
    m_dateTimeDescIndex = dateTimeDescIndex;
    m_userDescIndex = userDescIndex;
    m_cameraDescIndex = cameraDescIndex;
    m_eventDescIndex = eventDescIndex;
    endResetModel();
    setTotalCount(static_cast<int>(auditLogs->size()));
    emit searchFinished(userList, cameraList, logTypeList);
}

// Stores the choice and rebuilds, so the filters in force survive a change of sorting.
void AuditLogViewModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    sortFilter();
}

// Replaces all four filters at once; an empty list or text lifts that filter. The sorting in force
// is kept.
void AuditLogViewModel::filter(QStringList users, QStringList channels, QStringList logTypes, QString description)
{
    CLOG_DEBUG(Corvane::LogTag::None, "AuditLogViewModel::filter - Users: {}", Joined(users).toStdString());
    CLOG_DEBUG(Corvane::LogTag::None, "AuditLogViewModel::filter - channels: {}", Joined(channels).toStdString());
    CLOG_DEBUG(Corvane::LogTag::None, "AuditLogViewModel::filter - logTypes: {}", Joined(logTypes).toStdString());
    CLOG_DEBUG(Corvane::LogTag::None, "AuditLogViewModel::filter - Description: {}", description.toStdString());
    m_filterUsers = users;
    m_filterChannels = channels;
    m_filterLogTypes = logTypes;
    m_filterDescription = description;
    sortFilter();
}

// Derives the shown rows afresh from a complete base order, not from the current m_index, so that
// loosening a filter brings back rows an earlier one had hidden.
void AuditLogViewModel::sortFilter()
{
    CLOG_DEBUG(Corvane::LogTag::None, "start sortFilter");
    // Names the first absent pointer for the log. The code below dereferences these without
    // another test, so nothing may be touched before data is installed.
    const char* missing = !m_dateTimeDescIndex ? "m_dateTimeDescIndex is null"
                          : !m_userDescIndex   ? "m_userDescIndex is null"
                          : !m_cameraDescIndex ? "m_cameraDescIndex is null"
                          : !m_eventDescIndex  ? "m_eventDescIndex is null"
                          : !m_auditLogs       ? "m_auditLogs is null"
                          : !m_data            ? "m_data is null"
                                               : nullptr;
    if (missing) {
        CLOG_DEBUG(Corvane::LogTag::None, "{}", missing);
        return;
    }
    beginResetModel();
    // The position in this array is the column number: date, user, target, type. The sentence in
    // column 4 has no order of its own, and a column outside the array yields an empty list.
    const RowOrder bases[] = {m_dateTimeDescIndex, m_userDescIndex, m_cameraDescIndex, m_eventDescIndex};
    const QVector<int> ordered =
        (m_sortColumn >= 0 && m_sortColumn < 4) ? ShownOrder(bases[m_sortColumn], m_sortOrder) : QVector<int>();
    // Without filters the order is taken as it is. Otherwise the rows are tested on several pool
    // threads at once and the accepted ones keep their sequence. The call blocks this thread until
    // they finish, so the filters and data cannot change meanwhile; the predicate itself must only
    // read.
    if ((m_filterUsers.isEmpty() && m_filterChannels.isEmpty() && m_filterLogTypes.isEmpty() &&
         m_filterDescription.isEmpty()) ||
        ordered.isEmpty())
        m_index = ordered;
    else
        m_index = QtConcurrent::blockingFiltered(ordered, [this](int row) { return filterAcceptsIndex(row); });
    endResetModel();
    setTotalCount(m_index.size());
}

bool AuditLogViewModel::acceptsUser(int row) const
{
    return m_filterUsers.isEmpty() || m_filterUsers.contains(m_data->at(row).at(1).toString());
}

// One matching entry is enough. "Service" takes service records, "12" takes the records of device
// 12 itself but not of its channels, and "12_3" takes those of item 3 under parent 12.
bool AuditLogViewModel::acceptsChannel(const AuditLog& record) const
{
    if (m_filterChannels.isEmpty())
        return true;
    for (const QString& entry : m_filterChannels) {
        if (entry == QLatin1String("Service")) {
            if (record.itemType == 0)
                return true;
            // Keeps the word from being split and compared as a device ID below.
            continue;
        }
        const QStringList parts = entry.split(QLatin1Char('_'));
        if (parts.size() == 1) {
            if (record.itemType == 1 && QString::fromStdString(record.itemID) == parts.at(0))
                return true;
        } else if (QString::fromStdString(record.parentID) == parts.at(0) &&
                   QString::fromStdString(record.itemID) == parts.at(1)) {
            return true;
        }
    }
    return false;
}

// A row has to pass all the filters that are set. User and description are tested on the row's
// texts, target and type on the record behind it. It runs on several threads at once during
// sortFilter(), so it must not change any member.
bool AuditLogViewModel::filterAcceptsIndex(int row) const
{
    if (row < 0 || row >= m_data->size() || row >= m_recordIndex->size())
        return false;
    // The row's own record: rows and records part ways where a record got
    // no row.
    const int at = m_recordIndex->at(row);
    if (at < 0 || static_cast<std::size_t>(at) >= m_auditLogs->size())
        return false;
    const AuditLog& record = m_auditLogs->at(static_cast<std::size_t>(at));
    if (!acceptsUser(row) || !acceptsChannel(record))
        return false;
    // Compares untranslated types, the same form the worker collects for the filter tree.
    if (!m_filterLogTypes.isEmpty() && !m_filterLogTypes.contains(QString::fromStdString(record.actionType)))
        return false;
    // Searches the translated sentence as shown, so what matches depends on the language the rows
    // were built in.
    return m_filterDescription.isEmpty() ||
           m_data->at(row).at(4).toString().contains(m_filterDescription, Qt::CaseInsensitive);
}

// Exports what the table shows at the moment: filtered rows in their sorted order, fetched through
// data() like a view does.
bool AuditLogViewModel::exportCSV(QString path, QString fileName)
{
    const QStringList header{QStringLiteral("Date&Time"), QStringLiteral("User"), QStringLiteral("Device Name"),
                             QStringLiteral("Log Type"), QStringLiteral("Decsription")};
    QList<QStringList> rows;
    rows.reserve(m_index.size());
    for (int viewRow = 0; viewRow < m_index.size(); ++viewRow) {
        QStringList fields;
        // A comma within a text becomes a blank so that it cannot pass for a field separator; the
        // login sentence, for one, contains a comma between its two times.
        for (int column = 0; column < 5; ++column)
            fields.append(data(index(viewRow, column), Qt::DisplayRole).toString().replace(QLatin1Char(','),
                                                                                          QLatin1Char(' ')));
        rows.append(fields);
    }
    // The rows are copied out as plain texts by now, so the export does not depend on later
    // changes to the model.
    return startCsvExport(path, fileName, header, std::move(rows));
}
