#pragma once

// T_EVENT_LOG of the log database: events that devices report for their
// channels, with their start and end.

#include "SqliteStatement.h"

#include <Records/EventLog.h>

#include <cstdint>
#include <memory>
#include <vector>

class QSqlDatabase;

namespace Corvane::Core {

struct GetEventLogRequest;

class EventLogTable
{
public:
    explicit EventLogTable(QSqlDatabase* database);

    void CreateTable();
    // Appends the entries the request selects, newest first (of equal times
    // the one saved last first). Every entry reads back with isChannel set.
    void Get(const std::shared_ptr<GetEventLogRequest>& request,
             const std::shared_ptr<std::vector<EventLog>>& logs);
    // Deletes every entry with CREATE_TIME <= limit.
    void RemoveBefore(std::int64_t limit);
    // Inserts one entry; an id that is already stored fails and throws.
    void Save(const EventLog& log);
    // Finalises the kept INSERT; called before the connection closes.
    void ReleaseStatements();

private:
    QSqlDatabase* m_database;
    SqliteStatement m_insert;
};

} // namespace Corvane::Core
