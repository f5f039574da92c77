/*
 * Keeps the links between groups and the items in them, one row per link, and answers lookups by
 * group or for the whole table at once. Reads take columns by position, in the order of the CREATE
 * statement. Writes and removals each run one prepared statement with the ids bound as values, and
 * a removal or move that matches no row ends without error.
 */
#include "GroupMappingTable.h"

#include "ManagementTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

GroupMappingTable::GroupMappingTable(QSqlDatabase* database)
    : m_database(database)
{
}

void GroupMappingTable::CreateTable()
{
    CreateTableIfMissing(m_database, QStringLiteral("T_GROUP_MAPPING"),
                         QStringLiteral("CREATE TABLE [T_GROUP_MAPPING] ([GROUP_ID] VARCHAR(40), "
                                        "[CHANNEL_ID] TEXT, [ITEM_TYPE] INTEGER NOT NULL DEFAULT 0)"));
}

// The stored type comes from the itemType argument; mapping supplies only the channel id. No
// column is unique, so OR REPLACE meets no conflict and each call adds a row.
void GroupMappingTable::Save(const std::string& groupID, const GroupMapping& mapping,
                             int itemType)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("INSERT OR REPLACE INTO [T_GROUP_MAPPING] "
                                         "(GROUP_ID,CHANNEL_ID,ITEM_TYPE) VALUES (?, ?, ?)"));
    query.addBindValue(ToText(groupID));
    query.addBindValue(ToText(mapping.channelID));
    query.addBindValue(itemType);
    ExecOrThrow(query);
}

void GroupMappingTable::GetByGroup(const std::string& groupID, std::list<GroupMapping>& mappings)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("SELECT * FROM [T_GROUP_MAPPING] WHERE GROUP_ID=?"));
    query.addBindValue(ToText(groupID));
    ExecOrThrow(query);
    while (query.next())
        mappings.push_back({query.value(1).toString().toStdString(), query.value(2).toInt()});
}

void GroupMappingTable::GetAll(std::map<std::string, std::map<std::string, GroupMapping>>& byGroup,
                               std::map<std::string, std::string>& groupOf)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_GROUP_MAPPING]"));
    while (query.next()) {
        const std::string group = query.value(0).toString().toStdString();
        const std::string mapped = query.value(1).toString().toStdString();
        const int type = query.value(2).toInt();
        // emplace keeps the first entry for a key. With rows (g1, c1) and (g2, c1), groupOf has c1
        // under the group read first, while byGroup lists c1 under both g1 and g2. The query names
        // no order, so the SQL does not fix which row comes first.
        groupOf.emplace(mapped, group);
        byGroup[group].emplace(mapped, GroupMapping{mapped, type});
    }
}

// Deletes every row of the pair, so repeated saves of one mapping go in a single call.
void GroupMappingTable::RemoveByGroupAndChannel(const std::string& groupID,
                                                const std::string& channelID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral(
        "DELETE FROM [T_GROUP_MAPPING] WHERE GROUP_ID = ? AND CHANNEL_ID = ?"));
    query.addBindValue(ToText(groupID));
    query.addBindValue(ToText(channelID));
    ExecOrThrow(query);
}

void GroupMappingTable::RemoveByGroup(const std::string& groupID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_GROUP_MAPPING] WHERE GROUP_ID = ?"));
    query.addBindValue(ToText(groupID));
    ExecOrThrow(query);
}

void GroupMappingTable::RemoveByChannel(const std::string& channelID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_GROUP_MAPPING] WHERE CHANNEL_ID = ?"));
    query.addBindValue(ToText(channelID));
    ExecOrThrow(query);
}

void GroupMappingTable::Update(const std::string& fromGroupID, const std::string& toGroupID,
                               const std::string& channelID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("UPDATE [T_GROUP_MAPPING] "
                                         "SET GROUP_ID=? "
                                         "WHERE GROUP_ID = ? AND CHANNEL_ID = ?"));
    // Placeholders are filled in the order they stand in the SQL, so the new group goes first and
    // the old one second; swapped, the call would move the mapping the other way.
    query.addBindValue(ToText(toGroupID));
    query.addBindValue(ToText(fromGroupID));
    query.addBindValue(ToText(channelID));
    ExecOrThrow(query);
}

} // namespace Corvane::Core
