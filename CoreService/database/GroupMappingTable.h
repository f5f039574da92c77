#pragma once

// T_GROUP_MAPPING: which channel or web page sits in which resource group.
// No key: the same mapping saved twice is two rows. Pattern: see
// CloudTable.h.

#include <Records/GroupMapping.h>

#include <list>
#include <map>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class GroupMappingTable
{
public:
    explicit GroupMappingTable(QSqlDatabase* database);

    void CreateTable();
    void Save(const std::string& groupID, const GroupMapping& mapping, int itemType);
    void GetByGroup(const std::string& groupID, std::list<GroupMapping>& mappings);
    // Files every row into byGroup (group -> mapped id -> mapping) and
    // groupOf (mapped id -> group); the first row read wins in both.
    void GetAll(std::map<std::string, std::map<std::string, GroupMapping>>& byGroup,
                std::map<std::string, std::string>& groupOf);
    void RemoveByGroupAndChannel(const std::string& groupID, const std::string& channelID);
    void RemoveByGroup(const std::string& groupID);
    void RemoveByChannel(const std::string& channelID);
    // Moves one mapping to another group; ITEM_TYPE stays.
    void Update(const std::string& fromGroupID, const std::string& toGroupID,
                const std::string& channelID);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
