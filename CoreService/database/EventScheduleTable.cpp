/*
 * Stores event schedules as rows of id, name and mask text, and reads them back into a map keyed
 * by id. CreateTable has to come first, as the other methods assume the table is there. On a
 * database without the table it also saves one starting row through the ordinary Save. Each method
 * makes its own QSqlQuery on the borrowed connection, so no statement outlives a call.
 */
#include "EventScheduleTable.h"

#include "ManagementTableSupport.h"

#include <Log.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
const QString kEventScheduleTableName = QStringLiteral("T_EVENT_SCHEDULE");
const QString kEventScheduleTableCreate = QStringLiteral(
    "CREATE TABLE [T_EVENT_SCHEDULE]( [EVENT_SCHEDULE_ID] VARCHAR(40) PRIMARY KEY,[NAME] TEXT, [SCHEDULE] TEXT)");

// The two Text overloads convert in opposite directions, chosen by argument type; a NULL column
// comes out as an empty string.
std::string Text(const QVariant& value)
{
    return value.toString().toStdString();
}

QString Text(const std::string& value)
{
    return QString::fromStdString(value);
}
} // namespace

EventScheduleTable::EventScheduleTable(QSqlDatabase* database)
    : m_database(database)
{
}

void EventScheduleTable::CreateTable()
{
    if (m_database->tables(QSql::Tables).contains(kEventScheduleTableName, Qt::CaseSensitive)) {
        CLOG_INFO(LogTag::Service, "[T_EVENT_SCHEDULE] Already exists.");
        return;
    }
    QSqlQuery query(*m_database);
    ExecOrThrow(query, kEventScheduleTableCreate);
    CLOG_INFO(LogTag::Service, "[T_EVENT_SCHEDULE] EventScheduleTable::CreateTable start");

    EventSchedule always;
    // A random UUID is the key, so the id of this row differs from one database to the next; only
    // its name is fixed.
    always.scheduleID = boost::uuids::to_string(boost::uuids::random_generator()());
    always.name = AlwaysName;
    always.schedule = std::string(AlwaysMaskLength, '1');
    Save(always);
    CLOG_INFO(LogTag::Service, "[T_EVENT_SCHEDULE] EventScheduleTable::CreateTable end");
}

void EventScheduleTable::GetAll(std::map<std::string, EventSchedule>& schedules)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_EVENT_SCHEDULE]"));
    CLOG_INFO(LogTag::Service, "[T_EVENT_SCHEDULE] EventScheduleTable::GetAll start");
    while (query.next()) {
        EventSchedule schedule;
        // SELECT * gives the columns in the order of the CREATE statement, so these indexes must
        // change along with it.
        schedule.scheduleID = Text(query.value(0));
        schedule.name = Text(query.value(1));
        schedule.schedule = Text(query.value(2));
        // The pair copies the key before it moves the record; an id already in the map keeps its
        // old entry.
        schedules.emplace(schedule.scheduleID, std::move(schedule));
    }
    CLOG_INFO(LogTag::Service, "[T_EVENT_SCHEDULE] EventScheduleTable::GetAll end");
}

void EventScheduleTable::Remove(const std::string& scheduleID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_EVENT_SCHEDULE] WHERE EVENT_SCHEDULE_ID=?"));
    query.addBindValue(Text(scheduleID));
    ExecOrThrow(query);
}

void EventScheduleTable::Save(const EventSchedule& schedule)
{
    CLOG_INFO(LogTag::Service, "[T_EVENT_SCHEDULE] EventScheduleTable::Save start");
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral(
        "INSERT OR REPLACE INTO [T_EVENT_SCHEDULE] (EVENT_SCHEDULE_ID,NAME,SCHEDULE) VALUES (?, ?, ?)"));
    query.addBindValue(Text(schedule.scheduleID));
    query.addBindValue(Text(schedule.name));
    query.addBindValue(Text(schedule.schedule));
    ExecOrThrow(query);
    CLOG_INFO(LogTag::Service, "[T_EVENT_SCHEDULE] EventScheduleTable::Save end");
}

} // namespace Corvane::Core
