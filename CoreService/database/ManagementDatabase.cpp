#include "ManagementDatabase.h"

#include "BookmarkTable.h"
#include "ChannelTable.h"
#include "CloudTable.h"
#include "DeviceTable.h"
#include "EventEmailTable.h"
#include "EventRuleTable.h"
#include "EventScheduleTable.h"
#include "FileTable.h"
#include "GroupMappingTable.h"
#include "GroupTable.h"
#include "LayoutItemTable.h"
#include "LayoutTable.h"
#include "LdapTable.h"
#include "ManagementDatabaseException.h"
#include "ManagementTableSupport.h"
#include "SequenceItemTable.h"
#include "SequenceTable.h"
#include "ServiceSettingsTable.h"
#include "ServiceTable.h"
#include "StatisticsTable.h"
#include "UserGroupResourceTable.h"
#include "UserGroupTable.h"
#include "UserTable.h"
#include "WebPageTable.h"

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
const QString Driver = QStringLiteral("QSQLITE");
std::atomic<int> g_instances{0};

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

void ApplyPragmas(QSqlDatabase& connection)
{
    QSqlQuery query(connection);
    query.exec(QStringLiteral("pragma synchronous=NORMAL"));
    query.exec(QStringLiteral("pragma journal_mode = WAL"));
    // 32 MiB of page cache (a connection setting, not stored in the file):
    // the start-up load reads the layout items once per layout.
    query.exec(QStringLiteral("pragma cache_size = -32768"));
}
} // namespace

struct ManagementDatabase::Tables
{
    Tables(QSqlDatabase* c, const ManagementDatabaseMigration::Environment& environment)
        : cloud(c), user(c), userGroup(c), userGroupResource(c), group(c), groupMapping(c),
          sequence(c), sequenceItem(c), layout(c), layoutItem(c), service(c), file(c), device(c),
          channel(c), webPage(c), bookmark(c), eventRule(c), eventSchedule(c), eventEmail(c),
          serviceSettings(c), ldap(c), statistics(c, environment.nowUtcSeconds, environment.machineId)
    {
    }

    CloudTable cloud;
    UserTable user;
    UserGroupTable userGroup;
    UserGroupResourceTable userGroupResource;
    GroupTable group;
    GroupMappingTable groupMapping;
    SequenceTable sequence;
    SequenceItemTable sequenceItem;
    LayoutTable layout;
    LayoutItemTable layoutItem;
    ServiceTable service;
    FileTable file;
    DeviceTable device;
    ChannelTable channel;
    WebPageTable webPage;
    BookmarkTable bookmark;
    EventRuleTable eventRule;
    EventScheduleTable eventSchedule;
    EventEmailTable eventEmail;
    ServiceSettingsTable serviceSettings;
    LdapTable ldap;
    StatisticsTable statistics;
};

ManagementDatabase::ManagementDatabase(ManagementDatabaseMigration::Environment environment)
    : m_connection(std::make_unique<QSqlDatabase>())
    , m_environment(std::move(environment))
    , m_connectionName(QStringLiteral("MANAGEMENT-%1").arg(++g_instances))
    , m_thread(std::make_unique<ManagementDatabaseThread>())
{
    m_tables = std::make_unique<Tables>(m_connection.get(), m_environment);
}

ManagementDatabase::~ManagementDatabase()
{
    Run([this] {
        if (m_connection->isValid())
            CloseOnThread();
    });
    m_thread.reset();
}

bool ManagementDatabase::IsOpen() const
{
    return m_thread->Call([this] { return m_connection->isOpen(); });
}

bool ManagementDatabase::Open(const QString& directory)
{
    return Run([&] { return OpenOnThread(directory); });
}

bool ManagementDatabase::OpenOnThread(const QString& directory)
{
    if (m_connection->isValid())
        CloseOnThread();
    m_path = directory + QStringLiteral("/") + QString::fromUtf8(FileName);
    bool isNew = !QFileInfo::exists(m_path);
    if (isNew)
        CLOG_INFO(LogTag::None, "[LocalService] Need to create a manaement database. Path:{}",
                  Utf8(m_path));
    PrivateDataFiles::PrepareDatabaseFile(m_path);

    *m_connection = QSqlDatabase::addDatabase(Driver, m_connectionName);
    m_connection->setDatabaseName(m_path);
    CLOG_INFO(LogTag::None, "[LocalService] A management database Path:{}", Utf8(m_path));
    if (!m_connection->open()) {
        const QSqlError error = m_connection->lastError();
        CLOG_ERROR(LogTag::None, "[LocalService] Failed to open a management database.path={} Massage={}({}).",
                   Utf8(m_path), Utf8(error.text()), Utf8(error.nativeErrorCode()));
        *m_connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }

    // The table list and the version are read before the pragmas, which may
    // rewrite the file's header: a file this program must refuse stays byte
    // for byte as it was.
    std::optional<QStringList> tables;
    if (!isNew) {
        tables = ReadTableNames();
        if (!tables) {
            CloseOnThread();
            return false;
        }
        // A file without any table holds nothing: a first start stopped
        // before its creation committed (the creation is one transaction,
        // so a stop leaves all tables or none), or a 0-byte file. It is not
        // a version-0 file, whose tables the migration needs.
        if (tables->isEmpty()) {
            CLOG_INFO(LogTag::None,
                      "[LocalService] The management database holds no table; it is created anew. path={}",
                      Utf8(m_path));
            isNew = true;
        }
    }

    if (isNew) {
        ApplyPragmas(*m_connection);
        if (CreateTables()) {
            CreateIndexes();
            return true;
        }
        // A file without tables would be taken for a version-0 file on the
        // next start; remove what this call made.
        CloseOnThread();
        RemoveNewFile();
        return false;
    }

    const std::optional<int> version =
        ReadVersion(tables->contains(QStringLiteral("T_VER"), Qt::CaseSensitive));
    if (!version) {
        CloseOnThread();
        return false;
    }
    CLOG_INFO(LogTag::None, "[LocalService] database version({})", *version);
    if (*version < 0 || *version > CurrentVersion) {
        CLOG_ERROR(LogTag::None,
                   "[LocalService] The management database version({}) is not supported by this "
                   "program (latest {}). path={}",
                   *version, CurrentVersion, Utf8(m_path));
        CloseOnThread();
        return false;
    }
    ApplyPragmas(*m_connection);
    if (*version == CurrentVersion) {
        CLOG_INFO(LogTag::None, "[LocalService] a Management database is latest version.");
        CreateIndexes();
        return true;
    }
    if (Migrate(*version)) {
        CreateIndexes();
        return true;
    }
    CloseOnThread();
    return false;
}

void ManagementDatabase::CreateIndexes()
{
    // The start-up load reads the items of every layout by LAYOUT_ID. An
    // index is an object of its own: the tables' creation texts stay as
    // they are, and builds that do not know it simply do not use it. A
    // failure costs speed only, so it is logged and the file stays open.
    QSqlQuery query(*m_connection);
    if (!query.exec(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS [IDX_T_LAYOUT_ITEM_LAYOUT_ID] ON [T_LAYOUT_ITEM]([LAYOUT_ID])"))) {
        const QSqlError error = query.lastError();
        CLOG_ERROR(LogTag::None,
                   "[LocalService] Failed to create the layout item index of a management database. path={} "
                   "Message={}({})",
                   Utf8(m_path), Utf8(error.text()), Utf8(error.nativeErrorCode()));
    }
}

void ManagementDatabase::RemoveNewFile()
{
    // The companions first: a write-ahead log left beside a later, fresh
    // file would be replayed into it.
    for (const char* suffix : {"-wal", "-shm", "-journal", ""})
        QFile::remove(m_path + QString::fromLatin1(suffix));
}

bool ManagementDatabase::CreateTables()
{
    CLOG_INFO(LogTag::None, "[LocalService] Create all table in a management database.");
    try {
        Transaction();
        CreateVersionTable();
        Tables& t = *m_tables;
        t.cloud.CreateTable();
        t.user.CreateTable();
        t.userGroup.CreateTable();
        t.userGroupResource.CreateTable();
        t.group.CreateTable();
        t.groupMapping.CreateTable();
        t.sequence.CreateTable();
        t.sequenceItem.CreateTable();
        t.layout.CreateTable();
        t.layoutItem.CreateTable();
        t.service.CreateTable();
        t.file.CreateTable();
        t.device.CreateTable();
        t.channel.CreateTable();
        t.webPage.CreateTable();
        t.bookmark.CreateTable();
        t.eventSchedule.CreateTable();
        t.eventEmail.CreateTable();
        t.ldap.CreateTable();
        t.statistics.CreateTable();
        t.eventRule.CreateTable();
        t.serviceSettings.CreateTable();
        Commit();
    } catch (const std::exception& e) {
        Rollback();
        CLOG_ERROR(LogTag::None, "[LocalService] {}", e.what());
        return false;
    }
    CLOG_INFO(LogTag::None, "[LocalService] Succeed to create all table of management database. path={}",
              Utf8(m_path));
    return true;
}

void ManagementDatabase::CreateVersionTable()
{
    QSqlQuery create(*m_connection);
    ExecOrThrow(create, QStringLiteral("CREATE TABLE [T_VER]([VER]INTEGER)"));
    QSqlQuery insert(*m_connection);
    PrepareOrThrow(insert, QStringLiteral("INSERT INTO [T_VER] VALUES(?)"));
    insert.addBindValue(CurrentVersion);
    ExecOrThrow(insert);
}

std::optional<QStringList> ManagementDatabase::ReadTableNames()
{
    // Through a statement of our own: Qt's table list is empty for a file
    // that is no database at all, which would pass for version 0.
    QSqlQuery tables(*m_connection);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
        const QSqlError error = tables.lastError();
        CLOG_ERROR(LogTag::None,
                   "[LocalService] The management database cannot be read; it is left as it is. path={} "
                   "Message={}({})",
                   Utf8(m_path), Utf8(error.text()), Utf8(error.nativeErrorCode()));
        return std::nullopt;
    }
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    return names;
}

std::optional<int> ManagementDatabase::ReadVersion(bool hasVersionTable)
{
    if (!hasVersionTable)
        return 0;
    QSqlQuery query(*m_connection);
    if (!query.exec(QStringLiteral("SELECT * FROM [T_VER]"))) {
        const QSqlError error = query.lastError();
        CLOG_ERROR(LogTag::None,
                   "[LocalService] Failed to query from a management database.path={} Message={}({})",
                   Utf8(m_path), Utf8(error.text()), Utf8(error.nativeErrorCode()));
        return std::nullopt;
    }
    if (!query.next()) {
        CLOG_ERROR(LogTag::None, "[LocalService] Failed to query a version.");
        return std::nullopt;
    }
    return query.value(0).toInt();
}

bool ManagementDatabase::Migrate(int version)
{
    try {
        Transaction();
        ManagementDatabaseMigration migration(m_connection.get(), m_environment);
        migration.Migrate(version);
        Commit();
    } catch (const std::exception& e) {
        Rollback();
        CLOG_ERROR(LogTag::None, "[LocalService] {}", e.what());
        return false;
    }
    CLOG_INFO(LogTag::None,
              "[LocalService] Succeed to migrate all table of the management database. path={}",
              Utf8(m_path));
    return true;
}

void ManagementDatabase::Close()
{
    Run([this] {
        if (m_connection->isValid())
            CloseOnThread();
    });
}

void ManagementDatabase::CloseOnThread()
{
    // Kept statements belong to this connection and go before it.
    m_tables->layout.ReleaseStatements();
    m_tables->layoutItem.ReleaseStatements();
    m_connection->close();
    *m_connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    CLOG_INFO(LogTag::None, "[LocalService] Closed a management database. path={}", Utf8(m_path));
}

void ManagementDatabase::Transaction()
{
    Run([this] {
        if (!m_connection->transaction())
            throw ManagementDatabaseException(m_connection->lastError());
    });
}

void ManagementDatabase::Commit()
{
    Run([this] {
        if (!m_connection->commit())
            throw ManagementDatabaseException(m_connection->lastError());
    });
}

void ManagementDatabase::Rollback()
{
    Run([this] {
        if (!m_connection->rollback()) {
            const QSqlError error = m_connection->lastError();
            CLOG_ERROR(LogTag::None,
                       "[LocalService] Failed to rollback a management database. path={} Massage={}({}).",
                       Utf8(m_path), Utf8(error.text()), Utf8(error.nativeErrorCode()));
        }
    });
}

CloudTable& ManagementDatabase::GetCloudTable() { return m_tables->cloud; }
UserTable& ManagementDatabase::GetUserTable() { return m_tables->user; }
UserGroupTable& ManagementDatabase::GetUserGroupTable() { return m_tables->userGroup; }
UserGroupResourceTable& ManagementDatabase::GetUserGroupResourceTable() { return m_tables->userGroupResource; }
GroupTable& ManagementDatabase::GetGroupTable() { return m_tables->group; }
GroupMappingTable& ManagementDatabase::GetGroupMappingTable() { return m_tables->groupMapping; }
SequenceTable& ManagementDatabase::GetSequenceTable() { return m_tables->sequence; }
SequenceItemTable& ManagementDatabase::GetSequenceItemTable() { return m_tables->sequenceItem; }
LayoutTable& ManagementDatabase::GetLayoutTable() { return m_tables->layout; }
LayoutItemTable& ManagementDatabase::GetLayoutItemTable() { return m_tables->layoutItem; }
ServiceTable& ManagementDatabase::GetServiceTable() { return m_tables->service; }
FileTable& ManagementDatabase::GetFileTable() { return m_tables->file; }
DeviceTable& ManagementDatabase::GetDeviceTable() { return m_tables->device; }
ChannelTable& ManagementDatabase::GetChannelTable() { return m_tables->channel; }
WebPageTable& ManagementDatabase::GetWebPageTable() { return m_tables->webPage; }
BookmarkTable& ManagementDatabase::GetBookmarkTable() { return m_tables->bookmark; }
EventRuleTable& ManagementDatabase::GetEventRuleTable() { return m_tables->eventRule; }
EventScheduleTable& ManagementDatabase::GetEventScheduleTable() { return m_tables->eventSchedule; }
EventEmailTable& ManagementDatabase::GetEventEmailTable() { return m_tables->eventEmail; }
ServiceSettingsTable& ManagementDatabase::GetServiceSettingsTable() { return m_tables->serviceSettings; }
LdapTable& ManagementDatabase::GetLdapTable() { return m_tables->ldap; }
StatisticsTable& ManagementDatabase::GetStatisticsTable() { return m_tables->statistics; }

} // namespace Corvane::Core
