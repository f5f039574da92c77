#pragma once

// The handle on "log.sqlite": the audit, event and system logs and the
// records of removed devices and channels. Twin of the management database
// for a second file, with its own version table and migration, plus Vacuum.
//
// Every change is a bracket of Transaction, table operations and Commit; a
// LogDatabaseException inside it is caught by the caller, which calls
// Rollback. Vacuum runs outside any bracket.
//
// Threads: a Qt SQL connection belongs to the thread that made it, while the
// log manager's strand hops between pool threads. As the management
// database does, each LogDatabase owns one thread that makes, uses and
// removes its connection. Open, Close, Transaction, Commit, Rollback and
// Vacuum hop onto it by themselves; table operations go inside Run:
//
//     database.Run([&] {
//         database.Transaction();
//         database.GetEventLogTable().Save(entry);
//         database.Commit();
//     });
//
// A table operation called from another thread throws LogDatabaseException
// instead of touching the connection. Each object registers its connection
// under a name of its own, so several can live in one process. The five
// table objects share the one connection.

#include "ManagementDatabaseThread.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QSqlDatabase;

namespace Corvane::Core {

class AuditLogTable;
class EventLogTable;
class SystemLogTable;
class DeletedDeviceTable;
class DeletedChannelTable;

class LogDatabase
{
public:
    static constexpr const char* FileName = "log.sqlite";
    static constexpr std::int32_t CurrentVersion = 2;

    // Touches no file.
    LogDatabase();
    // Closes the connection when it is still open.
    ~LogDatabase();
    LogDatabase(const LogDatabase&) = delete;
    LogDatabase& operator=(const LogDatabase&) = delete;

    // Opens or creates directory/log.sqlite and creates or migrates its
    // schema. A file written by a newer program (T_VER above CurrentVersion)
    // or one that cannot be read is refused and left untouched; a file
    // without any table is created anew, and one whose creation failed is
    // removed again. On false the object is closed.
    bool Open(const QString& directory);
    void Close();
    bool IsOpen() const;

    // Throw LogDatabaseException when the driver refuses.
    void Transaction();
    void Commit();
    // Never throws; a refusal is logged.
    void Rollback();
    // Rebuilds the file to give back the space of deleted rows. Never throws;
    // fails (logged) inside an open transaction.
    void Vacuum();

    // Runs `function` on the database's thread and returns its result;
    // exceptions pass through. Table operations belong inside.
    template <class F>
    auto Run(F&& function)
    {
        return m_thread->Call(std::forward<F>(function));
    }

    const QString& Path() const { return m_path; }
    // Name of the connection in Qt's registry, unique per object.
    const QString& ConnectionName() const { return m_connectionName; }

    AuditLogTable& GetAuditLogTable() { return *m_auditLogTable; }
    EventLogTable& GetEventLogTable() { return *m_eventLogTable; }
    SystemLogTable& GetSystemLogTable() { return *m_systemLogTable; }
    DeletedDeviceTable& GetDeletedDeviceTable() { return *m_deletedDeviceTable; }
    DeletedChannelTable& GetDeletedChannelTable() { return *m_deletedChannelTable; }

private:
    bool OpenOnThread(const QString& directory);
    void CloseOnThread();
    void RollbackOnThread();
    void VacuumOnThread();
    bool CreateTables();
    void CreateVersionTable();
    bool CheckVersion(bool hasVersionTable);
    // The stored version: 0 without T_VER; nothing when T_VER is unreadable
    // or empty (logged).
    std::optional<std::int32_t> ReadVersion(bool hasVersionTable);
    // Names of the file's tables; nothing (logged) when the file cannot be
    // read, for example when it is no database at all.
    std::optional<QStringList> ReadTableNames();
    void ApplyPragmas();
    void RemoveConnection();
    // Removes the file and its companions after its creation failed.
    void RemoveFailedNewFile();

    QString m_path;
    std::unique_ptr<QSqlDatabase> m_database;
    std::unique_ptr<AuditLogTable> m_auditLogTable;
    std::unique_ptr<EventLogTable> m_eventLogTable;
    std::unique_ptr<SystemLogTable> m_systemLogTable;
    std::unique_ptr<DeletedDeviceTable> m_deletedDeviceTable;
    std::unique_ptr<DeletedChannelTable> m_deletedChannelTable;
    QString m_connectionName;
    // Last member: stopped first, before the connection and tables go.
    std::unique_ptr<ManagementDatabaseThread> m_thread;
};

} // namespace Corvane::Core
