#pragma once

// T_EVENT_SCHEDULE of the management database: named weekly hour masks
// that event rules refer to.

#include <Records/EventSchedule.h>

#include <map>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class EventScheduleTable
{
public:
    static constexpr const char* AlwaysName = "Always";
    // Eight rows of 24 hours, every hour active.
    static constexpr std::size_t AlwaysMaskLength = 8 * 24;

    explicit EventScheduleTable(QSqlDatabase* database);

    // Creates the table when missing and then saves the built-in "Always"
    // schedule; a table that exists is left alone (a removed "Always" stays
    // removed).
    void CreateTable();
    // Adds every stored schedule not yet in the map.
    void GetAll(std::map<std::string, EventSchedule>& schedules);
    void Remove(const std::string& scheduleID);
    // Adds or replaces the schedule's row.
    void Save(const EventSchedule& schedule);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
