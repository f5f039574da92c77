/*
 * Records which channels, web pages and layouts a user group may use, as flat rows told apart by a
 * type number. Add breaks a UserGroupResource into rows through Insert, and the getters rebuild it
 * through FileRow, which sorts each row back into the matching container. Reading merges into what
 * the caller passes in. Removal by item or parent also reports the affected groups, so that the
 * caller can act on them, while removal by group just deletes. To replace a group's resources,
 * call RemoveByUserGroup before Add.
 */
#include "UserGroupResourceTable.h"

#include "ManagementTableSupport.h"

#include <Log.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
// The column order matters, as rows are read by index: 1 is the group, 2 the type, 3 the item and
// 4 the parent. No constraint covers group and item together, so adding the same resource twice
// stores two rows.
const QString kUserGroupResourceTableCreate = QStringLiteral("CREATE TABLE [T_USER_GROUP_RESOURCE](")
    + QStringLiteral("[USER_GROUP_RESOURCE_ID] INTEGER PRIMARY KEY AUTOINCREMENT")
    + QStringLiteral(",[USER_GROUP_ID] VARCHAR(40) NOT NULL")
    + QStringLiteral(",[ITEM_TYPE] INTEGER NOT NULL DEFAULT 0")
    + QStringLiteral(",[ITEM_ID] VARCHAR(40)")
    + QStringLiteral(",[PARENT_ID] VARCHAR(40)")
    + QStringLiteral(")");

// Files one row into `out` by its ITEM_TYPE; unknown types are skipped.
void FileRow(const QSqlQuery& query, UserGroupResource& out)
{
    // Expects a query positioned on a row with the table's full column list.
    const int type = query.value(2).toInt();
    const std::string itemID = query.value(3).toString().toStdString();
    switch (type) {
    case UserGroupResourceTable::Channel:
        // For channels the parent column is the device id and becomes the map key. Rows (d1, c1)
        // and (d1, c2) end up as d1 with the set {c1, c2}. A repeated channel row collapses in the
        // set, whereas repeated web pages or layouts stay repeated in their lists.
        out.devices[query.value(4).toString().toStdString()].insert(itemID);
        break;
    case UserGroupResourceTable::Webpage:
        out.webpages.push_back(itemID);
        break;
    case UserGroupResourceTable::Layout:
        out.layouts.push_back(itemID);
        break;
    default:
        break;
    }
}

// SELECT then, when the caller's set is not empty, DELETE with one filter.
void RemoveAndCollect(QSqlDatabase* database, const QString& filter, const QVariantList& values,
                      std::set<std::string>& userGroupIDs)
{
    // The groups must be collected before deleting, because the rows are the only record of who
    // held the resource. Both statements share the filter text, so the values must match its
    // placeholders in number and order.
    QSqlQuery select(*database);
    PrepareOrThrow(select, QStringLiteral("SELECT * FROM [T_USER_GROUP_RESOURCE] WHERE ") + filter);
    for (const QVariant& value : values)
        select.addBindValue(value);
    ExecOrThrow(select);
    // Index 1 is USER_GROUP_ID. A group with several matching rows enters the set once.
    while (select.next())
        userGroupIDs.insert(select.value(1).toString().toStdString());
    // A set that is still empty proves that no row matched, which saves the DELETE. If the caller
    // passed in ids from an earlier removal, the DELETE runs even when nothing matched and then
    // removes no rows.
    if (userGroupIDs.empty())
        return;
    QSqlQuery remove(*database);
    PrepareOrThrow(remove, QStringLiteral("DELETE FROM [T_USER_GROUP_RESOURCE] WHERE ") + filter);
    // Bound values belong to one query object, so the second statement needs them again.
    for (const QVariant& value : values)
        remove.addBindValue(value);
    ExecOrThrow(remove);
}
} // namespace

UserGroupResourceTable::UserGroupResourceTable(QSqlDatabase* database)
    : m_database(database)
{
}

void UserGroupResourceTable::CreateTable()
{
    CreateTableIfMissing(m_database, QStringLiteral("T_USER_GROUP_RESOURCE"), kUserGroupResourceTableCreate);
}

void UserGroupResourceTable::Insert(const std::string& userGroupID, int itemType,
                                    const std::string& itemID, const std::string* parentID)
{
    QSqlQuery query(*m_database);
    // A null parentID leaves PARENT_ID out of the statement, so the column becomes NULL. The test
    // is repeated at the binding below to keep four values with four placeholders and three with
    // three.
    if (parentID)
        PrepareOrThrow(query, QStringLiteral("INSERT INTO [T_USER_GROUP_RESOURCE] "
                                             "(USER_GROUP_ID,ITEM_TYPE,ITEM_ID,PARENT_ID) "
                                             "VALUES (?, ?, ?, ?)"));
    else
        PrepareOrThrow(query, QStringLiteral("INSERT INTO [T_USER_GROUP_RESOURCE] "
                                             "(USER_GROUP_ID,ITEM_TYPE,ITEM_ID) "
                                             "VALUES (?, ?, ?)"));
    query.addBindValue(ToText(userGroupID));
    query.addBindValue(itemType);
    query.addBindValue(ToText(itemID));
    if (parentID)
        query.addBindValue(ToText(*parentID));
    ExecOrThrow(query);
}

void UserGroupResourceTable::Add(const UserGroup& group, const UserGroupResource& resources)
{
    // A device whose channel set is empty produces no row, so it does not reappear when the group
    // is read. No transaction is opened here; if the rows have to be stored all or none, the
    // caller must provide one.
    for (const auto& [deviceID, channels] : resources.devices)
        for (const std::string& channelID : channels)
            Insert(group.userGroupID, Channel, channelID, &deviceID);
    for (const std::string& webpageID : resources.webpages)
        Insert(group.userGroupID, Webpage, webpageID, nullptr);
    for (const std::string& layoutID : resources.layouts) {
        CLOG_DEBUG(LogTag::Service, "UserGroupResourceTable::Add layout :{}", layoutID);
        Insert(group.userGroupID, Layout, layoutID, nullptr);
    }
}

void UserGroupResourceTable::Get(const std::string& userGroupID, UserGroupResource& out)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query,
                   QStringLiteral("SELECT * FROM [T_USER_GROUP_RESOURCE] WHERE USER_GROUP_ID=?"));
    query.addBindValue(ToText(userGroupID));
    ExecOrThrow(query);
    // Nothing is cleared first, so `out` should start empty if it is to hold this group alone.
    while (query.next())
        FileRow(query, out);
}

void UserGroupResourceTable::GetByType(const std::string& userGroupID, int itemType,
                                       UserGroupResource& out)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("SELECT * FROM [T_USER_GROUP_RESOURCE] "
                                         "WHERE USER_GROUP_ID=? AND ITEM_TYPE=?"));
    query.addBindValue(ToText(userGroupID));
    query.addBindValue(itemType);
    ExecOrThrow(query);
    while (query.next())
        FileRow(query, out);
}

void UserGroupResourceTable::GetDevices(const std::string& userGroupID,
                                        std::map<std::string, std::set<std::string>>& out)
{
    UserGroupResource resource;
    // Lending the caller's map to the temporary lets FileRow merge new channels into device
    // entries that already exist. If `out` holds d1 with {c1} and a row adds c2, the result is d1
    // with {c1, c2}.
    resource.devices.swap(out);
    try {
        GetByType(userGroupID, Channel, resource);
    } catch (...) {
        // Without this swap a failed query would leave the caller with an empty map. Channels
        // filed before the failure stay in it.
        resource.devices.swap(out);
        throw;
    }
    resource.devices.swap(out);
}

void UserGroupResourceTable::GetWebpages(const std::string& userGroupID,
                                         std::list<std::string>& out)
{
    UserGroupResource resource;
    GetByType(userGroupID, Webpage, resource);
    // Splicing moves the list nodes without copying the strings. It happens after the query has
    // succeeded, so an exception leaves `out` as it was.
    out.splice(out.end(), resource.webpages);
}

void UserGroupResourceTable::GetLayouts(const std::string& userGroupID,
                                        std::list<std::string>& out)
{
    UserGroupResource resource;
    GetByType(userGroupID, Layout, resource);
    out.splice(out.end(), resource.layouts);
}

void UserGroupResourceTable::RemoveByUserGroup(const std::string& userGroupID)
{
    // Deletes without collecting ids, as the only group that can lose rows is the one the caller
    // named.
    QSqlQuery query(*m_database);
    PrepareOrThrow(query,
                   QStringLiteral("DELETE FROM [T_USER_GROUP_RESOURCE] WHERE USER_GROUP_ID=?"));
    query.addBindValue(ToText(userGroupID));
    ExecOrThrow(query);
}

void UserGroupResourceTable::RemoveByParentAndItem(const std::string& parentID,
                                                   std::string itemID,
                                                   std::set<std::string>& userGroupIDs)
{
    // The type is not part of the filter, but Add gives a parent to channels only, so web page and
    // layout rows cannot match.
    RemoveAndCollect(m_database, QStringLiteral("PARENT_ID=? AND ITEM_ID=?"),
                     {ToText(parentID), ToText(itemID)}, userGroupIDs);
}

void UserGroupResourceTable::RemoveByTypeAndItem(const int& itemType, const std::string& itemID,
                                                 std::set<std::string>& userGroupIDs)
{
    // The type keeps equal ids of different kinds apart: removing type 2 with item "a" leaves a
    // type 1 row for "a" in place.
    RemoveAndCollect(m_database, QStringLiteral("ITEM_TYPE=? AND ITEM_ID=?"),
                     {itemType, ToText(itemID)}, userGroupIDs);
}

void UserGroupResourceTable::RemoveByParent(const std::string& parentID,
                                            std::set<std::string>& userGroupIDs)
{
    // Drops all channels of one device across all groups. Rows with a NULL parent never satisfy an
    // equality test in SQL.
    RemoveAndCollect(m_database, QStringLiteral("PARENT_ID=?"), {ToText(parentID)},
                     userGroupIDs);
}

} // namespace Corvane::Core
