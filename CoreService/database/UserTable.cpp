/*
 * Persists user accounts and keeps login ids unique across them. Save looks for another holder of
 * the login id before it writes, as the replacing insert would otherwise resolve the clash by
 * deletion. GetAll loads the accounts into a map keyed by user id. Users can be removed one at a
 * time or by group, and the group form also tells the caller which ids were affected.
 */
#include "UserTable.h"

#include "ManagementDatabaseException.h"
#include "ManagementTableSupport.h"

#include <Log.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
// Two columns are unique, USER_ID and LOGIN_ID, and a conflict on either one triggers a replacing
// insert. GetAll reads the columns by index in this order.
const QString kUserTableCreate = QStringLiteral(
    "CREATE TABLE [T_USER](                 [USER_ID]VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY"
    "                ,[LOGIN_ID]VARCHAR(40) NOT NULL UNIQUE                ,[PASSWORD]VARCHAR(128) NOT NULL"
    "                ,[USER_GROUP_ID]VARCHAR(40)                 ,[NAME]VARCHAR(40)"
    "                 ,[USER_TYPE]INTEGER NOT NULL DEFAULT 0                 ,[DESCRIPTION]VARCHAR(256)"
    "                 ,[EMAIL]VARCHAR(256)                 ,[LDAP]BOOL DEFAULT FALSE"
    "                ,[DN] TEXT                   )");

// A NULL column becomes an empty string, so readers cannot tell the two apart.
std::string Text(const QSqlQuery& query, int column)
{
    return query.value(column).toString().toStdString();
}
} // namespace

UserTable::UserTable(QSqlDatabase* database)
    : m_database(database)
{
}

void UserTable::CreateTable()
{
    CreateTableIfMissing(m_database, QStringLiteral("T_USER"), kUserTableCreate);
}

void UserTable::GetAll(std::map<std::string, User>& users)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_USER]"));
    while (query.next()) {
        User user;
        user.userID = Text(query, 0);
        user.loginID = Text(query, 1);
        user.password = Text(query, 2);
        user.userGroupID = Text(query, 3);
        user.name = Text(query, 4);
        user.userType = query.value(5).toInt();
        user.description = Text(query, 6);
        user.email = Text(query, 7);
        user.ldapUser = query.value(8).toBool();
        user.dn = Text(query, 9);
        // Copied and not moved, because the log line below still reads the user's ids.
        users.emplace(user.userID, user);
        CLOG_DEBUG(LogTag::Service, "userID={} {} ", user.userID, user.loginID);
    }
}

void UserTable::Remove(const std::string& userID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_USER] WHERE USER_ID=?"));
    query.addBindValue(ToText(userID));
    ExecOrThrow(query);
}

void UserTable::RemoveByUserGroup(const std::string& userGroupID, std::list<std::string>& userIDs)
{
    QSqlQuery select(*m_database);
    PrepareOrThrow(select, QStringLiteral("SELECT * FROM [T_USER] WHERE USER_GROUP_ID=?"));
    select.addBindValue(ToText(userGroupID));
    ExecOrThrow(select);
    // The ids are gathered while the rows still exist; after the DELETE they could no longer be
    // found.
    while (select.next())
        userIDs.push_back(Text(select, 0));
    // The test covers the whole list, including ids the caller had put there. With a list that
    // began empty, it means the group has no users and there is nothing to delete.
    if (userIDs.empty())
        return;
    QSqlQuery remove(*m_database);
    PrepareOrThrow(remove, QStringLiteral("DELETE FROM [T_USER] WHERE USER_GROUP_ID=?"));
    remove.addBindValue(ToText(userGroupID));
    ExecOrThrow(remove);
}

void UserTable::Save(const User& user)
{
    {
        // The inner scope ends the SELECT before the write begins, so no open read statement
        // lingers on the connection during the insert.
        QSqlQuery holder(*m_database);
        // Excluding the user's own id lets an existing user be saved again under the same login.
        // If u1 holds "ops", saving u1 passes, while saving u2 with "ops" finds u1's row and
        // throws.
        PrepareOrThrow(holder,
                       QStringLiteral("SELECT USER_ID FROM [T_USER] WHERE LOGIN_ID=? AND USER_ID<>?"));
        holder.addBindValue(ToText(user.loginID));
        holder.addBindValue(ToText(user.userID));
        ExecOrThrow(holder);
        if (holder.next())
            throw DuplicateLoginIdException(user.loginID);
    }
    QSqlQuery query(*m_database);
    // After the check above, the only row this can replace is the user's own. The whole row is
    // rewritten, so `user` must carry every field, the password included, and not just the changed
    // ones.
    PrepareOrThrow(query, QStringLiteral(
        "INSERT OR REPLACE INTO [T_USER]             "
        "(USER_ID,LOGIN_ID,PASSWORD,USER_GROUP_ID,NAME,USER_TYPE,DESCRIPTION,EMAIL,LDAP,DN)"
        "             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(ToText(user.userID));
    query.addBindValue(ToText(user.loginID));
    query.addBindValue(ToText(user.password));
    query.addBindValue(ToText(user.userGroupID));
    query.addBindValue(ToText(user.name));
    query.addBindValue(user.userType);
    query.addBindValue(ToText(user.description));
    query.addBindValue(ToText(user.email));
    query.addBindValue(user.ldapUser);
    query.addBindValue(ToText(user.dn));
    ExecOrThrow(query);
}

} // namespace Corvane::Core
