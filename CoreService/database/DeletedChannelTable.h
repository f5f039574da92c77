#pragma once

// T_DELETED_CHANNEL of the log database: channels of removed devices. A
// channel row carries its device's removal time so one retention limit
// prunes both.

#include <Records/DeletedChannel.h>

#include <cstdint>
#include <map>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class DeletedChannelTable
{
public:
    explicit DeletedChannelTable(QSqlDatabase* database);

    void CreateTable();
    // Adds the device's stored channels not yet in the map.
    void Get(const std::string& deviceID, std::map<std::string, DeletedChannel>& channels);
    // Deletes every row with CREATE_TIME <= limit.
    void RemoveBefore(std::int64_t limit);
    // Adds or replaces one channel row with its device's removal time.
    void Save(std::int64_t createTime, const DeletedChannel& channel);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
