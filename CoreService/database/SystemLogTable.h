#pragma once

// T_SYSTEM_LOG of the log database: system events of the devices and of the
// service itself.

#include "LogSqlStatement.h"

#include <Records/EventLog.h>

#include <cstdint>
#include <memory>
#include <vector>

class QSqlDatabase;

namespace Corvane::Core {

struct GetSystemLogRequest;

class SystemLogTable
{
public:
    explicit SystemLogTable(QSqlDatabase* database);

    void CreateTable();
    // Appends the entries the request selects, newest first (of equal times
    // the one saved last first). The time and type conditions hold for
    // every entry returned, service entries included.
    void Get(const std::shared_ptr<GetSystemLogRequest>& request,
             const std::shared_ptr<std::vector<EventLog>>& logs);
    // Deletes every entry with CREATE_TIME <= limit.
    void RemoveBefore(std::int64_t limit);
    // Inserts one entry; an id that is already stored fails and throws.
    void Save(const EventLog& log);

private:
    QSqlDatabase* m_database;
    LogSqlStatement m_insert;
};

} // namespace Corvane::Core
