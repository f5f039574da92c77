#include "EventLogTable.h"

#include "EventLogParameters.h"
#include "LogDatabaseException.h"
#include "LogTableSupport.h"
#include "SqliteQuery.h"

#include <Log.h>
#include <Requests/GetEventLogRequest.h>

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <cstddef>
#include <string>

namespace Corvane::Core {

using namespace LogSql;

namespace {
const QString kEventLogTableName = QStringLiteral("T_EVENT_LOG");
const QString kEventLogTableCreate = QStringLiteral(
    "CREATE TABLE [T_EVENT_LOG]( [EVENT_LOG_ID] VARCHAR(40) PRIMARY KEY,[CREATE_TIME] INTEGER,"
    "[DEVICE_TIME] INTEGER,[TYPE] VARCHAR(128),[DEVICE_ID] VARCHAR(40),[CHANNEL_ID] VARCHAR(40),"
    "[IS_START] BOOLEAN NOT NULL DEFAULT 1,[PARAMETERS] TEXT)");

} // namespace

EventLogTable::EventLogTable(QSqlDatabase* database)
    : m_database(database)
    , m_insert(database, QStringLiteral(
          "INSERT INTO [T_EVENT_LOG] (EVENT_LOG_ID,CREATE_TIME,DEVICE_TIME,TYPE,DEVICE_ID,CHANNEL_ID,"
          "IS_START,PARAMETERS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 &LogDatabaseException::Throw)
{
}

void EventLogTable::CreateTable()
{
    CreateTableIfMissing(m_database, kEventLogTableName, kEventLogTableCreate);
}

void EventLogTable::Get(const std::shared_ptr<GetEventLogRequest>& request,
                        const std::shared_ptr<std::vector<EventLog>>& logs)
{
    QStringList conditions;
    QVariantList values;

    AddTimeAndTypeConditions(conditions, values, request->fromTime, request->toTime, request->allEvent,
                             request->events);

    if (!request->allChannel && !request->channels.empty()) {
        QStringList pairs;
        for (const auto& [deviceID, channelID] : request->channels) {
            pairs << QStringLiteral("(DEVICE_ID=? AND CHANNEL_ID=?)");
            values << Text(deviceID) << Text(channelID);
        }
        conditions << QStringLiteral("(%1)").arg(pairs.join(QStringLiteral(" OR ")));
    }

    // Read newest saved first, straight from the table: SQLite would
    // otherwise copy every selected row, parameters and all, into a sorter
    // for an order the rows nearly always have already (entries are saved
    // as they happen). Only when some entry was saved out of time order are
    // they sorted here, stably, so that of equal times the one saved last
    // still comes first.
    const QString statement =
        QStringLiteral("SELECT EVENT_LOG_ID,CREATE_TIME,DEVICE_TIME,TYPE,DEVICE_ID,CHANNEL_ID,IS_START,PARAMETERS "
                       "FROM [%1] WHERE %2 ORDER BY ROWID DESC")
            .arg(kEventLogTableName, conditions.join(QStringLiteral(" AND ")));
    CLOG_DEBUG(LogTag::Service, "{} Get Query : {}", kEventLogTableName.toStdString(), statement.toStdString());
    SqliteQuery query(m_database, &LogDatabaseException::Throw);
    query.Prepare(statement);
    for (int i = 0; i < values.size(); ++i)
        query.Bind(i + 1, values.at(i));

    const std::size_t first = logs->size();
    std::string converted;
    while (query.Next()) {
        EventLog& log = logs->emplace_back();
        log.eventLogID = query.Text(0);
        log.serviceUtcTimeMsec = query.Int64(1);
        log.deviceUtcTimeMsec = query.Int64(2);
        log.type = query.Text(3);
        log.isChannel = true;
        log.deviceID = query.Text(4);
        log.channelID = query.Text(5);
        log.isStart = query.Bool(6);
        EventLogParameters::Read(query.Utf8(7, converted), log.sourceParameters, log.dataParameters);
    }
    const auto newerFirst = [](const EventLog& a, const EventLog& b) {
        return a.serviceUtcTimeMsec > b.serviceUtcTimeMsec;
    };
    const auto begin = logs->begin() + static_cast<std::ptrdiff_t>(first);
    if (!std::is_sorted(begin, logs->end(), newerFirst))
        std::stable_sort(begin, logs->end(), newerFirst);
}

void EventLogTable::RemoveBefore(std::int64_t limit)
{
    RemoveCreatedBefore(m_database, kEventLogTableName, limit);
}

void EventLogTable::Save(const EventLog& log)
{
    // Kept prepared and bound as UTF-8: the log writer saves entries by the
    // thousand, and the Qt SQL layer's conversions cost more than the rows.
    const std::string parameters = EventLogParameters::Write(log.sourceParameters, log.dataParameters);
    m_insert.Begin();
    m_insert.BindWholeText(1, log.eventLogID);
    m_insert.BindInt64(2, log.serviceUtcTimeMsec);
    m_insert.BindInt64(3, log.deviceUtcTimeMsec);
    m_insert.BindWholeText(4, log.type);
    m_insert.BindWholeText(5, log.deviceID);
    m_insert.BindWholeText(6, log.channelID);
    m_insert.BindBool(7, log.isStart);
    m_insert.BindWholeText(8, parameters);
    m_insert.Run();
}

void EventLogTable::ReleaseStatements()
{
    m_insert.Release();
}

} // namespace Corvane::Core
