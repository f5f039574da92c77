#pragma once

// T_USER_GROUP_RESOURCE: the channels (type 0), web pages (1) and layouts
// (2) each user group may use, one row per resource. Pattern: see
// CloudTable.h.

#include <Records/UserGroup.h>

#include <list>
#include <map>
#include <set>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class UserGroupResourceTable
{
public:
    enum ItemType { Channel = 0, Webpage = 1, Layout = 2 };

    explicit UserGroupResourceTable(QSqlDatabase* database);

    void CreateTable();
    // Inserts one row per resource; never deletes (see RemoveByUserGroup).
    void Add(const UserGroup& group, const UserGroupResource& resources);
    // Adds the group's rows to `out`.
    void Get(const std::string& userGroupID, UserGroupResource& out);
    void GetDevices(const std::string& userGroupID,
                    std::map<std::string, std::set<std::string>>& out);
    void GetWebpages(const std::string& userGroupID, std::list<std::string>& out);
    void GetLayouts(const std::string& userGroupID, std::list<std::string>& out);
    void RemoveByUserGroup(const std::string& userGroupID);
    // The three removals add the ids of the groups that lose rows to
    // `userGroupIDs` and delete when that set is then not empty.
    void RemoveByParentAndItem(const std::string& parentID, std::string itemID,
                               std::set<std::string>& userGroupIDs);
    void RemoveByTypeAndItem(const int& itemType, const std::string& itemID,
                             std::set<std::string>& userGroupIDs);
    void RemoveByParent(const std::string& parentID, std::set<std::string>& userGroupIDs);

private:
    void Insert(const std::string& userGroupID, int itemType, const std::string& itemID,
                const std::string* parentID);
    void GetByType(const std::string& userGroupID, int itemType, UserGroupResource& out);

    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
