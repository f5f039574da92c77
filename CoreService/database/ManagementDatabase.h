#pragma once

// The core's handle on "management.sqlite": opens or creates the file,
// creates or migrates its schema, owns one object per table and gives the
// transaction bracket every write runs in.
//
// Threads: a Qt SQL connection belongs to the thread that made it, while the
// core's strands hop between pool threads. Each ManagementDatabase therefore
// owns one thread (ManagementDatabaseThread) that makes, uses and removes
// its connections. Open, Close, Transaction, Commit and Rollback hop
// onto it by themselves; table operations must be called inside Run:
//
//     database.Run([&] {
//         database.Transaction();
//         database.GetUserTable().Save(user);
//         database.Commit();
//     });
//
// A table operation called from another thread throws
// ManagementDatabaseException instead of touching the connection. Every
// object registers its connections under names of its own, so several can
// live in one process.

#include "ManagementDatabaseMigration.h"
#include "ManagementDatabaseThread.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSqlDatabase;

namespace Corvane::Core {

class CloudTable;
class UserTable;
class UserGroupTable;
class UserGroupResourceTable;
class GroupTable;
class GroupMappingTable;
class SequenceTable;
class SequenceItemTable;
class LayoutTable;
class LayoutItemTable;
class ServiceTable;
class FileTable;
class DeviceTable;
class ChannelTable;
class WebPageTable;
class BookmarkTable;
class EventRuleTable;
class EventScheduleTable;
class EventEmailTable;
class ServiceSettingsTable;
class LdapTable;
class StatisticsTable;

class ManagementDatabase
{
public:
    static constexpr int CurrentVersion = 6;
    static constexpr const char* FileName = "management.sqlite";

    // Touches no file. `environment` gives the clock and machine id used for
    // the usage-counter row (new files and the migration to version 5).
    explicit ManagementDatabase(ManagementDatabaseMigration::Environment environment = {});
    // Closes the connection when it is still open.
    ~ManagementDatabase();
    ManagementDatabase(const ManagementDatabase&) = delete;
    ManagementDatabase& operator=(const ManagementDatabase&) = delete;

    // Opens or creates directory/management.sqlite and creates or migrates
    // its schema. False on any failure, and the object is then closed: a new
    // file whose creation failed is removed again, and a file written by a
    // newer program (or with an unreadable version) is left untouched. A
    // file without any table (a first start that was stopped, a 0-byte
    // file) is created as a new one.
    bool Open(const QString& directory);
    void Close();
    bool IsOpen() const;

    // Throw ManagementDatabaseException when the driver refuses.
    void Transaction();
    void Commit();
    // Never throws; a refusal is logged.
    void Rollback();

    // Runs `function` on the database's thread and returns its result;
    // exceptions pass through. Table operations belong inside.
    template <class F>
    auto Run(F&& function)
    {
        return m_thread->Call(std::forward<F>(function));
    }

    const QString& Path() const { return m_path; }
    const QString& ConnectionName() const { return m_connectionName; }

    CloudTable& GetCloudTable();
    UserTable& GetUserTable();
    UserGroupTable& GetUserGroupTable();
    UserGroupResourceTable& GetUserGroupResourceTable();
    GroupTable& GetGroupTable();
    GroupMappingTable& GetGroupMappingTable();
    SequenceTable& GetSequenceTable();
    SequenceItemTable& GetSequenceItemTable();
    LayoutTable& GetLayoutTable();
    LayoutItemTable& GetLayoutItemTable();
    ServiceTable& GetServiceTable();
    FileTable& GetFileTable();
    DeviceTable& GetDeviceTable();
    ChannelTable& GetChannelTable();
    WebPageTable& GetWebPageTable();
    BookmarkTable& GetBookmarkTable();
    EventRuleTable& GetEventRuleTable();
    EventScheduleTable& GetEventScheduleTable();
    EventEmailTable& GetEventEmailTable();
    ServiceSettingsTable& GetServiceSettingsTable();
    LdapTable& GetLdapTable();
    StatisticsTable& GetStatisticsTable();

private:
    struct Tables;

    bool OpenOnThread(const QString& directory);
    void CloseOnThread();
    bool CreateTables();
    void CreateVersionTable();
    // Names of the file's tables; nothing (logged) when the file cannot be
    // read, for example when it is no database at all.
    std::optional<QStringList> ReadTableNames();
    // The stored version: 0 without T_VER; nothing when T_VER cannot be
    // read or holds no row (logged).
    std::optional<int> ReadVersion(bool hasVersionTable);
    // Indexes that are not part of any table's creation text; created when
    // missing at every open.
    void CreateIndexes();
    bool Migrate(int version);
    void RemoveNewFile();

    QString m_path;
    std::unique_ptr<QSqlDatabase> m_connection;
    std::unique_ptr<Tables> m_tables;
    ManagementDatabaseMigration::Environment m_environment;
    QString m_connectionName;
    // Last member: stopped first, before the connection and tables go.
    std::unique_ptr<ManagementDatabaseThread> m_thread;
};

} // namespace Corvane::Core
