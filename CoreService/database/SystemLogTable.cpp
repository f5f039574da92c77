/*
 * Stores system events and reads them back filtered by time, type and device. Save flattens an
 * EventLog into one row, with its two parameter sets joined in a single text column, and Get
 * reverses this for each selected row. Inserts go through one long-lived statement, while queries
 * and deletions build their own. CreateTable has to have run before the other operations can find
 * the table.
 */
#include "SystemLogTable.h"

#include "EventLogParameters.h"
#include "LogTableSupport.h"

#include <Log.h>
#include <Requests/GetSystemLogRequest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace Corvane::Core {

using namespace LogSql;

namespace {
const QString kSystemLogTableName = QStringLiteral("T_SYSTEM_LOG");
// Get reads the result by index in this column order, from 0 for SYSTEM_LOG_ID to 7 for
// PARAMETERS. A new column belongs at the end, or those indexes must move with it.
const QString kSystemLogTableCreate = QStringLiteral(
    "CREATE TABLE [T_SYSTEM_LOG]( [SYSTEM_LOG_ID] VARCHAR(40) PRIMARY KEY,[CREATE_TIME] INTEGER,"
    "[DEVICE_TIME] INTEGER,[TYPE] VARCHAR(128),[IS_SERVICE] BOOLEAN NOT NULL DEFAULT 0, "
    "[DEVICE_ID] VARCHAR(40), [IS_START] BOOLEAN NOT NULL DEFAULT 1,[PARAMETERS] TEXT)");

} // namespace

SystemLogTable::SystemLogTable(QSqlDatabase* database)
    : m_database(database)
    , m_insert(database, QStringLiteral(
          "INSERT INTO [T_SYSTEM_LOG] (SYSTEM_LOG_ID,CREATE_TIME,DEVICE_TIME,TYPE,IS_SERVICE,DEVICE_ID,"
          "IS_START,PARAMETERS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))
{
}

void SystemLogTable::CreateTable()
{
    CreateTableIfMissing(m_database, kSystemLogTableName, kSystemLogTableCreate);
}

void SystemLogTable::Get(const std::shared_ptr<GetSystemLogRequest>& request,
                         const std::shared_ptr<std::vector<EventLog>>& logs)
{
    // The two lists grow in step: each placeholder added to a condition needs its value appended
    // in the same order, since binding is by position.
    QStringList conditions;
    QVariantList values;

    AddTimeAndTypeConditions(conditions, values, request->fromTime, request->toTime, request->allEvent,
                             request->events);

    // The service's own entries widen the device condition only; they never
    // escape the time range or the type list. Without a device condition
    // every entry of the range is selected anyway, service entries included.
    if (!request->allChannel && !request->deviceIDs.empty()) {
        QString devices = QStringLiteral("DEVICE_ID IN (%1)").arg(Placeholders(request->deviceIDs.size()));
        for (const auto& deviceID : request->deviceIDs)
            values << Text(deviceID);
        if (request->includeService)
            devices += QStringLiteral(" OR IS_SERVICE = 1");
        // The parentheses keep the OR inside this one condition. With two devices and
        // includeService it reads (DEVICE_ID IN (two placeholders) OR IS_SERVICE = 1).
        conditions << QStringLiteral("(%1)").arg(devices);
    }

    QSqlQuery query(*m_database);
    SelectNewestFirst(query, kSystemLogTableName, conditions, values);

    while (query.next()) {
        EventLog log;
        log.eventLogID = Text(query.value(0));
        log.serviceUtcTimeMsec = Int64(query.value(1));
        log.deviceUtcTimeMsec = Int64(query.value(2));
        log.type = Text(query.value(3));
        // IS_SERVICE alone decides the origin. A service entry comes back without a device id,
        // even if Save stored one in its row.
        if (query.value(4).toBool()) {
            log.isService = true;
        } else {
            log.isDevice = true;
            log.deviceID = Text(query.value(5));
        }
        log.isStart = query.value(6).toBool();
        EventLogParameters::Read(Text(query.value(7)), log.sourceParameters, log.dataParameters);
        logs->push_back(std::move(log));
    }
}

void SystemLogTable::RemoveBefore(std::int64_t limit)
{
    // CREATE_TIME is filled from serviceUtcTimeMsec, so the limit is in milliseconds of the
    // service's time and not of the device's.
    RemoveCreatedBefore(m_database, kSystemLogTableName, limit);
}

void SystemLogTable::Save(const EventLog& log)
{
    // Kept prepared: the log writer saves entries by the thousand.
    QSqlQuery& query = m_insert.Query();
    // The same query object serves every save, so all eight values are bound anew, in the column
    // order of the INSERT, and one save must finish before the next begins.
    query.addBindValue(Text(log.eventLogID));
    query.addBindValue(QVariant::fromValue<qlonglong>(log.serviceUtcTimeMsec));
    query.addBindValue(QVariant::fromValue<qlonglong>(log.deviceUtcTimeMsec));
    query.addBindValue(Text(log.type));
    query.addBindValue(log.isService);
    query.addBindValue(Text(log.deviceID));
    query.addBindValue(log.isStart);
    query.addBindValue(Text(EventLogParameters::Write(log.sourceParameters, log.dataParameters)));
    Exec(query);
}

} // namespace Corvane::Core
