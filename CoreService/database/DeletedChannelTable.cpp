/*
 * Remembers deleted channels per device in one SQL table. Saved rows are read back by device into
 * a map keyed by channel, and dropped by age through their creation time. The methods share one
 * database pointer, and the table must exist before rows are read or written.
 */
#include "DeletedChannelTable.h"

#include "LogTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

using namespace LogSql;

namespace {
const QString kDeletedChannelTableName = QStringLiteral("T_DELETED_CHANNEL");
const QString kDeletedChannelTableCreate = QStringLiteral(
    "CREATE TABLE [T_DELETED_CHANNEL]([DEVICE_ID] VARCHAR(40) NOT NULL,[CHANNEL_ID] VARCHAR(40) NOT NULL,"
    "[CREATE_TIME] INTEGER ,[NAME] VARCHAR(128),PRIMARY KEY(DEVICE_ID,CHANNEL_ID))");
} // namespace

// Only the pointer is stored, so the database object must outlive this one.
DeletedChannelTable::DeletedChannelTable(QSqlDatabase* database)
    : m_database(database)
{
}

void DeletedChannelTable::CreateTable()
{
    CreateTableIfMissing(m_database, kDeletedChannelTableName, kDeletedChannelTableCreate);
}

void DeletedChannelTable::Get(const std::string& deviceID, std::map<std::string, DeletedChannel>& channels)
{
    QSqlQuery query(*m_database);
    // The numeric indexes below follow the column order of the CREATE statement: 2 is CREATE_TIME,
    // which is skipped, and 3 is NAME.
    Prepare(query, QStringLiteral("SELECT * FROM [T_DELETED_CHANNEL] WHERE DEVICE_ID=?"));
    query.addBindValue(Text(deviceID));
    Exec(query);
    while (query.next()) {
        DeletedChannel channel;
        channel.deviceID = Text(query.value(0));
        channel.channelID = Text(query.value(1));
        channel.name = Text(query.value(3));
        // The map is not cleared first, and emplace keeps an entry already present under the same
        // channel.
        channels.emplace(channel.channelID, std::move(channel));
    }
}

void DeletedChannelTable::RemoveBefore(std::int64_t limit)
{
    QSqlQuery query(*m_database);
    // The limit itself is included: with 1000, a row stamped 1000 goes and one stamped 1001 stays.
    Prepare(query, QStringLiteral("DELETE FROM [T_DELETED_CHANNEL] WHERE CREATE_TIME<=?"));
    query.addBindValue(QVariant::fromValue<qlonglong>(limit));
    Exec(query);
}

void DeletedChannelTable::Save(std::int64_t createTime, const DeletedChannel& channel)
{
    QSqlQuery query(*m_database);
    // Saving the same device and channel again replaces the row, so its new time decides when
    // RemoveBefore drops it.
    Prepare(query, QStringLiteral("INSERT OR REPLACE INTO [T_DELETED_CHANNEL] (DEVICE_ID,CHANNEL_ID,CREATE_TIME,NAME) "
                                  "VALUES (?, ?, ?, ?)"));
    query.addBindValue(Text(channel.deviceID));
    query.addBindValue(Text(channel.channelID));
    query.addBindValue(QVariant::fromValue<qlonglong>(createTime));
    query.addBindValue(Text(channel.name));
    Exec(query);
}

} // namespace Corvane::Core
