#include "LogDatabase.h"

#include "AuditLogTable.h"
#include "DeletedChannelTable.h"
#include "DeletedDeviceTable.h"
#include "EventLogTable.h"
#include "LogDatabaseException.h"
#include "LogDatabaseMigration.h"
#include "LogTableSupport.h"
#include "SystemLogTable.h"

#include <Log.h>
#include <Utility/PrivateDataFiles.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace Corvane::Core {

namespace {
// Qt's connection registry is process-wide: every object registers its own
// name so that two handles (a test's, a backup's) never share one.
QString NextConnectionName()
{
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("LOG-%1").arg(++counter);
}

std::string ErrorText(const QSqlError& error)
{
    return error.text().toStdString();
}

std::string NativeCode(const QSqlError& error)
{
    return error.nativeErrorCode().toStdString();
}
} // namespace

LogDatabase::LogDatabase()
    : m_database(std::make_unique<QSqlDatabase>())
    , m_auditLogTable(std::make_unique<AuditLogTable>(m_database.get()))
    , m_eventLogTable(std::make_unique<EventLogTable>(m_database.get()))
    , m_systemLogTable(std::make_unique<SystemLogTable>(m_database.get()))
    , m_deletedDeviceTable(std::make_unique<DeletedDeviceTable>(m_database.get()))
    , m_deletedChannelTable(std::make_unique<DeletedChannelTable>(m_database.get()))
    , m_connectionName(NextConnectionName())
    , m_thread(std::make_unique<ManagementDatabaseThread>())
{
}

LogDatabase::~LogDatabase()
{
    Run([this] {
        if (m_database->isValid())
            CloseOnThread();
    });
    m_thread.reset();
}

bool LogDatabase::Open(const QString& directory)
{
    return Run([&] { return OpenOnThread(directory); });
}

bool LogDatabase::OpenOnThread(const QString& directory)
{
    if (m_database->isValid())
        CloseOnThread();

    m_path = directory + "/" + FileName;
    bool isNew = !QFileInfo::exists(m_path);
    if (isNew)
        CLOG_INFO(LogTag::None, "[LocalService] Need to create a log database. Path:{}", m_path.toStdString());
    PrivateDataFiles::PrepareDatabaseFile(m_path);

    *m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_database->setDatabaseName(m_path);
    CLOG_INFO(LogTag::None, "[LocalService] A log database Path:{}", m_path.toStdString());

    if (!m_database->open()) {
        const QSqlError error = m_database->lastError();
        CLOG_ERROR(LogTag::None, "[LocalService] Failed to open a log database.path={} Massage={}({}).",
                   m_path.toStdString(), ErrorText(error), NativeCode(error));
        RemoveConnection();
        return false;
    }

    if (!isNew) {
        // Read before anything is written, so that a file this program must
        // refuse stays exactly as it was.
        const std::optional<QStringList> tables = ReadTableNames();
        if (!tables) {
            RemoveConnection();
            return false;
        }
        // A file without any table holds nothing: a first start that was
        // stopped before its creation committed (or a 0-byte file). Build
        // it as a new one.
        if (tables->isEmpty()) {
            CLOG_INFO(LogTag::None, "[LocalService] The log database holds no table; it is created anew. path={}",
                      m_path.toStdString());
            isNew = true;
        } else if (!CheckVersion(tables->contains(QStringLiteral("T_VER"), Qt::CaseSensitive))) {
            RemoveConnection();
            return false;
        } else {
            return true;
        }
    }

    ApplyPragmas();
    if (CreateTables())
        return true;
    // A file left without tables would be taken for a version-0 file at the
    // next start and "migrated" into a file with no log tables: remove what
    // this call made, so that the next start creates it afresh.
    RemoveConnection();
    RemoveFailedNewFile();
    return false;
}

std::optional<QStringList> LogDatabase::ReadTableNames()
{
    // Through a statement of our own: Qt's table list is empty for a file
    // that cannot be read at all, which would pass for "no version table".
    QSqlQuery query(*m_database);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
        const QSqlError error = query.lastError();
        CLOG_ERROR(LogTag::None,
                   "[LocalService] The log database cannot be read; it is left as it is. path={} Message={}({})",
                   m_path.toStdString(), ErrorText(error), NativeCode(error));
        return std::nullopt;
    }
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

void LogDatabase::RemoveFailedNewFile()
{
    // The companions first: a write-ahead log left beside a later, fresh
    // file would be replayed into it.
    for (const char* suffix : {"-wal", "-shm", "-journal", ""})
        QFile::remove(m_path + QString::fromLatin1(suffix));
}

void LogDatabase::Close()
{
    Run([this] { CloseOnThread(); });
}

void LogDatabase::CloseOnThread()
{
    RemoveConnection();
    CLOG_INFO(LogTag::None, "[LocalService] Closed a log database. path={}", m_path.toStdString());
}

bool LogDatabase::IsOpen() const
{
    return m_thread->Call([this] { return m_database->isValid() && m_database->isOpen(); });
}

void LogDatabase::RemoveConnection()
{
    if (!m_database->isValid())
        return;
    // SQLite refuses to close a connection that still has statements of
    // its own; the driver finalises only those made through Qt.
    m_eventLogTable->ReleaseStatements();
    m_database->close();
    *m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void LogDatabase::ApplyPragmas()
{
    QSqlQuery query(*m_database);
    query.exec(QStringLiteral("pragma synchronous=NORMAL"));
    query.exec(QStringLiteral("pragma journal_mode = WAL"));
}

void LogDatabase::Transaction()
{
    Run([this] {
        if (!m_database->transaction())
            throw LogDatabaseException(m_database->lastError());
    });
}

void LogDatabase::Commit()
{
    Run([this] {
        if (!m_database->commit())
            throw LogDatabaseException(m_database->lastError());
    });
}

void LogDatabase::Rollback()
{
    Run([this] { RollbackOnThread(); });
}

void LogDatabase::RollbackOnThread()
{
    if (!m_database->rollback()) {
        const QSqlError error = m_database->lastError();
        CLOG_ERROR(LogTag::None, "[LocalService] Failed to rollback a log database. path={} Massage={}({}).",
                   m_path.toStdString(), ErrorText(error), NativeCode(error));
    }
}

void LogDatabase::Vacuum()
{
    Run([this] { VacuumOnThread(); });
}

void LogDatabase::VacuumOnThread()
{
    CLOG_INFO(LogTag::None, "[LocalService] Start vacuum.");
    QSqlQuery query(*m_database);
    if (query.exec(QStringLiteral("vacuum")) && query.isActive()) {
        CLOG_INFO(LogTag::None, "[LocalService] Finished vacuum sucessfully.");
        return;
    }
    const QSqlError error = query.lastError();
    CLOG_ERROR(LogTag::None, "[LocalService] Failed to vacuum the log database. path={} Massage={}({}).",
               m_path.toStdString(), ErrorText(error), NativeCode(error));
}

bool LogDatabase::CreateTables()
{
    try {
        Transaction();
        CreateVersionTable();
        m_auditLogTable->CreateTable();
        m_eventLogTable->CreateTable();
        m_systemLogTable->CreateTable();
        m_deletedDeviceTable->CreateTable();
        m_deletedChannelTable->CreateTable();
        Commit();
        CLOG_INFO(LogTag::None, "[LocalService] Succeed to create all table of log database. path={}",
                  m_path.toStdString());
        return true;
    } catch (const LogDatabaseException& e) {
        Rollback();
        CLOG_ERROR(LogTag::None, "[LocalService] {}", e.what());
        return false;
    }
}

void LogDatabase::CreateVersionTable()
{
    QSqlQuery create(*m_database);
    LogSql::Exec(create, QStringLiteral("CREATE TABLE [T_VER]([VER]INTEGER)"));
    QSqlQuery insert(*m_database);
    LogSql::Prepare(insert, QStringLiteral("INSERT INTO [T_VER] VALUES(?)"));
    insert.addBindValue(CurrentVersion);
    LogSql::Exec(insert);
}

std::optional<std::int32_t> LogDatabase::ReadVersion(bool hasVersionTable)
{
    if (!hasVersionTable) {
        CLOG_INFO(LogTag::None, "[LocalService] database version(0) for the log database.");
        return 0;
    }
    QSqlQuery query(*m_database);
    if (!query.exec(QStringLiteral("SELECT * FROM [T_VER]"))) {
        const QSqlError error = query.lastError();
        CLOG_ERROR(LogTag::None, "[LocalService] Failed to query from the log database.path={} Message={}({})",
                   m_path.toStdString(), ErrorText(error), NativeCode(error));
        return std::nullopt;
    }
    if (!query.next()) {
        CLOG_ERROR(LogTag::None, "[LocalService] Failed to query a version for the log database.");
        return std::nullopt;
    }
    const std::int32_t version = query.value(0).toInt();
    CLOG_INFO(LogTag::None, "[LocalService] log database version({})", version);
    return version;
}

bool LogDatabase::CheckVersion(bool hasVersionTable)
{
    // The version is read before anything is written (the journal pragma
    // included), so that a refused file stays exactly as it was.
    const std::optional<std::int32_t> version = ReadVersion(hasVersionTable);
    if (!version)
        return false;
    if (*version > CurrentVersion || *version < 0) {
        CLOG_ERROR(LogTag::None,
                   "[LocalService] The log database has version {} which this program does not know "
                   "(latest {}). path={}",
                   *version, CurrentVersion, m_path.toStdString());
        return false;
    }

    ApplyPragmas();
    if (*version == CurrentVersion) {
        CLOG_INFO(LogTag::None, "[LocalService] the log database is latest version.");
        return true;
    }

    try {
        Transaction();
        LogDatabaseMigration migration(m_database.get());
        migration.Migrate(*version);
        Commit();
        CLOG_INFO(LogTag::None, "[LocalService] Succeed to migrate all table of the log database. path={}",
                  m_path.toStdString());
        return true;
    } catch (const LogDatabaseException& e) {
        Rollback();
        CLOG_ERROR(LogTag::None, "[LocalService] {}", e.what());
        return false;
    }
}

} // namespace Corvane::Core
