#pragma once

// T_AUDIT_LOG of the log database: who did what, from where and when.

#include "LogSqlStatement.h"

#include <Records/AuditLog.h>

#include <cstdint>
#include <memory>
#include <vector>

class QSqlDatabase;

namespace Corvane::Core {

class AuditLogTable
{
public:
    explicit AuditLogTable(QSqlDatabase* database);

    void CreateTable();
    // Appends the entries with from <= createTime <= to, newest first; of
    // equal times the one saved last comes first.
    void Get(std::int64_t from, std::int64_t to, const std::shared_ptr<std::vector<AuditLog>>& logs);
    // Deletes every entry with createTime <= limit.
    void RemoveBefore(std::int64_t limit);
    // Adds the entry, replacing a stored one with the same id.
    void Save(const AuditLog& log);

private:
    QSqlDatabase* m_database;
    LogSqlStatement m_insert;
};

} // namespace Corvane::Core
