#pragma once

// T_SERVICE_SETTINGS of the management database: key/value settings of the
// core service.

#include <map>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class ServiceSettingsTable
{
public:
    // Days log entries are kept; the one key in use.
    static constexpr const char* LogRetentionKey = "LOG_RETENTION_TIME_DAY";
    static constexpr const char* LogRetentionDefault = "30";

    explicit ServiceSettingsTable(QSqlDatabase* database);

    // Creates the table when missing and then stores the default log
    // retention; a table that exists is left alone.
    void CreateTable();
    // Adds every stored key not yet in the map (a value already there wins).
    void GetAll(std::map<std::string, std::string>& settings);
    // Adds or replaces one row per entry, in key order.
    void Save(const std::map<std::string, std::string>& settings);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
