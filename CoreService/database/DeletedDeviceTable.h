#pragma once

// T_DELETED_DEVICE of the log database: removed devices, kept so the log
// screens can still name them.

#include <Records/DeletedDevice.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class DeletedDeviceTable
{
public:
    explicit DeletedDeviceTable(QSqlDatabase* database);

    void CreateTable();
    // Adds every stored device not yet in the map (with empty channels).
    void GetAll(const std::shared_ptr<std::map<std::string, DeletedDevice>>& devices);
    // Deletes every row with CREATE_TIME <= limit.
    void RemoveBefore(std::int64_t limit);
    // Adds or replaces the device's row; its channels are saved separately.
    void Save(const DeletedDevice& device);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
