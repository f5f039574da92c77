#pragma once

// T_GROUP: the folders of the resource tree, linked by parent id. Pattern:
// see CloudTable.h.

#include <Records/Group.h>

#include <list>
#include <map>
#include <set>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class GroupTable
{
public:
    explicit GroupTable(QSqlDatabase* database);

    void CreateTable();
    // Adds every stored group not already in `groups`; mappings empty.
    void GetAll(std::map<std::string, Group>& groups);
    // Appends the ids of every group below groupID, each after the groups
    // below it (post-order). A parent loop already stored in the file is
    // walked once: no group is listed twice and groupID itself never.
    void GetDescendants(const std::string& groupID, std::list<std::string>& descendants);
    // Adds or replaces the group's row. Throws ManagementDatabaseException
    // when the new parent is the group itself or one of its descendants,
    // which would cut the group off the tree in a loop.
    void Save(const Group& group);
    void Remove(const std::string& groupID);

private:
    void CollectDescendants(const std::string& groupID, std::list<std::string>& descendants,
                            std::set<std::string>& seen);

    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
