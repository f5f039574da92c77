#pragma once

// T_USER_GROUP: user groups and their permission flags. Pattern: see
// CloudTable.h.

#include <Records/UserGroup.h>

#include <map>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class UserGroupTable
{
public:
    explicit UserGroupTable(QSqlDatabase* database);

    void CreateTable();
    // Adds every stored group not already in `groups`; `resources` absent.
    void GetAll(std::map<std::string, UserGroup>& groups);
    // Adds or replaces the group's row; `resources` is not written.
    void Save(const UserGroup& group);
    void Remove(const std::string& userGroupID);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
