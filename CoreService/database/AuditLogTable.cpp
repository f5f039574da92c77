#include "AuditLogTable.h"

#include "LogTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

using namespace LogSql;

namespace {
const QString kAuditLogTableName = QStringLiteral("T_AUDIT_LOG");
const QString kAuditLogTableCreate = QStringLiteral(
    "CREATE TABLE [T_AUDIT_LOG]( [AUDIT_LOG_ID] VARCHAR(40) PRIMARY KEY,[SESSION_ID] VARCHAR(40) NOT NULL,"
    "[USERNAME] VARCHAR(40),[HOST] VARCHAR(128),[ACTION_TYPE] VARCHAR(128),[CREATE_TIME] INTEGER,"
    "[ITEM_TYPE] INTEGER NOT NULL DEFAULT 0,[ITEM_ID] VARCHAR(40),[PARENT_ID] VARCHAR(40),[ACTION] TEXT)");
} // namespace

AuditLogTable::AuditLogTable(QSqlDatabase* database)
    : m_database(database)
    , m_insert(database, QStringLiteral(
          "INSERT OR REPLACE INTO [T_AUDIT_LOG] (AUDIT_LOG_ID,SESSION_ID,USERNAME,HOST,ACTION_TYPE,"
          "CREATE_TIME,ITEM_TYPE,ITEM_ID,PARENT_ID,ACTION) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
{
}

void AuditLogTable::CreateTable()
{
    CreateTableIfMissing(m_database, kAuditLogTableName, kAuditLogTableCreate);
}

void AuditLogTable::Get(std::int64_t from, std::int64_t to,
                        const std::shared_ptr<std::vector<AuditLog>>& logs)
{
    QSqlQuery query(*m_database);
    Prepare(query, QStringLiteral("SELECT * FROM [T_AUDIT_LOG] WHERE CREATE_TIME>=? AND CREATE_TIME<=? "
                                  "ORDER BY CREATE_TIME DESC, ROWID DESC"));
    query.addBindValue(QVariant::fromValue<qlonglong>(from));
    query.addBindValue(QVariant::fromValue<qlonglong>(to));
    Exec(query);
    while (query.next()) {
        AuditLog log;
        // The id is returned too: callers that show or re-save an entry
        // need to know which row it came from.
        log.auditLogID = Text(query.value(0));
        log.sessionID = Text(query.value(1));
        log.userName = Text(query.value(2));
        log.host = Text(query.value(3));
        log.actionType = Text(query.value(4));
        log.createTime = Int64(query.value(5));
        log.itemType = static_cast<std::uint32_t>(query.value(6).toUInt());
        log.itemID = Text(query.value(7));
        log.parentID = Text(query.value(8));
        log.action = Text(query.value(9));
        logs->push_back(std::move(log));
    }
}

void AuditLogTable::RemoveBefore(std::int64_t limit)
{
    QSqlQuery query(*m_database);
    Prepare(query, QStringLiteral("DELETE FROM [T_AUDIT_LOG] WHERE CREATE_TIME<=?"));
    query.addBindValue(QVariant::fromValue<qlonglong>(limit));
    Exec(query);
}

void AuditLogTable::Save(const AuditLog& log)
{
    // Kept prepared: the log writer saves entries by the thousand.
    QSqlQuery& query = m_insert.Query();
    query.addBindValue(Text(log.auditLogID));
    query.addBindValue(Text(log.sessionID));
    query.addBindValue(Text(log.userName));
    query.addBindValue(Text(log.host));
    query.addBindValue(Text(log.actionType));
    query.addBindValue(QVariant::fromValue<qlonglong>(log.createTime));
    query.addBindValue(QVariant::fromValue<uint>(log.itemType));
    query.addBindValue(Text(log.itemID));
    query.addBindValue(Text(log.parentID));
    query.addBindValue(Text(log.action));
    Exec(query);
}

} // namespace Corvane::Core
