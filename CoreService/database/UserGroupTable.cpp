/*
 * Persists user groups as one row each, a name followed by nine permission flags. GetAll and Save
 * are mirror images that walk the flags in the same order, so the two must be changed together.
 * Neither handles the group's resources, and removing a group touches this table alone.
 */
#include "UserGroupTable.h"

#include "ManagementTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
// The flags occupy columns 2 to 10, and GetAll depends on that order. A new flag also needs a
// place in its pointer list and in the columns, placeholders and values of Save.
const QString kUserGroupTableCreate = QStringLiteral(
    "CREATE TABLE [T_USER_GROUP]([USER_GROUP_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY"
    ",[NAME] TEXT"
    ",[IS_ADMIN_GROUP]BOOLEAN NOT NULL DEFAULT 0"
    ",[PLAYBACK]BOOLEAN NOT NULL DEFAULT 0"
    ",[EXPORT_VIDEO]BOOLEAN NOT NULL DEFAULT 0"
    ",[PTZ_CONTROL]BOOLEAN NOT NULL DEFAULT 0"
    ",[DEVICE_CONTROL]BOOLEAN NOT NULL DEFAULT 0"
    ",[CAPTURE_LOCAL_RECORDING]BOOLEAN NOT NULL DEFAULT 0"
    ",[AUDIO]BOOLEAN NOT NULL DEFAULT 0"
    ",[MIC]BOOLEAN NOT NULL DEFAULT 0"
    ",[ACCESS_ALL_RESOURCE]BOOLEAN NOT NULL DEFAULT 0)");
} // namespace

UserGroupTable::UserGroupTable(QSqlDatabase* database)
    : m_database(database)
{
}

void UserGroupTable::CreateTable()
{
    CreateTableIfMissing(m_database, QStringLiteral("T_USER_GROUP"), kUserGroupTableCreate);
}

void UserGroupTable::GetAll(std::map<std::string, UserGroup>& groups)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_USER_GROUP]"));
    while (query.next()) {
        UserGroup group;
        group.userGroupID = query.value(0).toString().toStdString();
        group.name = query.value(1).toString().toStdString();
        // Listed in column order, since the loop pairs the first pointer with column 2 and the
        // ninth with column 10.
        bool* flags[] = {&group.isAdminGroup,  &group.playback,
                         &group.exportVideo,   &group.ptzControl,
                         &group.deviceControl, &group.captureLocalRecording,
                         &group.audio,         &group.mic,
                         &group.accessAllResource};
        int column = 2;
        for (bool* flag : flags)
            *flag = query.value(column++).toBool();
        // The key is copied before the group is moved from, because std::move is only a cast and
        // the pair builds its first member first.
        groups.emplace(group.userGroupID, std::move(group));
    }
}

void UserGroupTable::Save(const UserGroup& group)
{
    QSqlQuery query(*m_database);
    // Replacing deletes the old row and inserts a new one, so an omitted column would fall back to
    // its default instead of keeping its value. All eleven are therefore named.
    PrepareOrThrow(query, QStringLiteral(
        "INSERT OR REPLACE INTO [T_USER_GROUP] "
        "(USER_GROUP_ID,NAME,IS_ADMIN_GROUP,PLAYBACK,EXPORT_VIDEO,PTZ_CONTROL,DEVICE_CONTROL,"
        "CAPTURE_LOCAL_RECORDING,AUDIO,MIC,ACCESS_ALL_RESOURCE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(ToText(group.userGroupID));
    query.addBindValue(ToText(group.name));
    for (bool flag : {group.isAdminGroup, group.playback, group.exportVideo, group.ptzControl,
                      group.deviceControl, group.captureLocalRecording, group.audio, group.mic,
                      group.accessAllResource})
        query.addBindValue(flag);
    ExecOrThrow(query);
}

void UserGroupTable::Remove(const std::string& userGroupID)
{
    QSqlQuery query(*m_database);
    // No foreign key ties users or resource rows to this table, so nothing cascades. Their own
    // RemoveByUserGroup methods clear those rows.
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_USER_GROUP] WHERE USER_GROUP_ID=?"));
    query.addBindValue(ToText(userGroupID));
    ExecOrThrow(query);
}

} // namespace Corvane::Core
