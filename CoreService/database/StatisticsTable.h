#pragma once

// T_STATISTICS of the management database: the usage counters the viewer
// reports, one row written when the table is made.

#include <Records/Statistics.h>

#include <cstdint>
#include <functional>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class StatisticsTable
{
public:
    using Clock = std::function<std::int64_t()>;           // seconds since the epoch
    using MachineIdSource = std::function<std::string()>;  // id of this computer

    // The clock and the machine id default to the system clock and the
    // first hardware address among the host's network interfaces.
    explicit StatisticsTable(QSqlDatabase* database, Clock clock = {}, MachineIdSource machineId = {});

    // Creates the table when missing and then writes its first row; a table
    // that exists is left alone.
    void CreateTable();
    // Overwrites all fields from every row (the last wins); an empty table
    // leaves `statistics` as it was.
    void Get(Statistics& statistics);
    // Updates the counters of statistics.machineId's row; an unknown id
    // changes nothing.
    void Update(const Statistics& statistics);

    // The first non-empty hardware address in the platform's interface
    // order, or the empty text.
    static std::string HostMachineId();

private:
    QSqlDatabase* m_database;
    Clock m_clock;
    MachineIdSource m_machineId;
};

} // namespace Corvane::Core
