#include "LogDatabaseMigration.h"

#include "LogTableSupport.h"

#include <Log.h>

#include <QSqlDatabase>
#include <QSqlQuery>

namespace Corvane::Core {

LogDatabaseMigration::LogDatabaseMigration(QSqlDatabase* database)
    : m_steps{[this] { MigrateToVersion1(); }}
    , m_database(database)
{
}

void LogDatabaseMigration::Migrate(std::int32_t version)
{
    CLOG_INFO(LogTag::Service, "[LocalService] Start migration from Version({}) for the log database", version);
    for (auto i = static_cast<std::size_t>(static_cast<std::uint32_t>(version)); i < m_steps.size(); ++i)
        m_steps[i]();
}

// Files written before the version table existed (version 0).
void LogDatabaseMigration::MigrateToVersion1()
{
    QSqlQuery create(*m_database);
    LogSql::Exec(create, QStringLiteral("CREATE TABLE [T_VER]([VER]INTEGER)"));
    QSqlQuery insert(*m_database);
    LogSql::Exec(insert, QStringLiteral("INSERT INTO [T_VER] VALUES(1)"));
    CLOG_INFO(LogTag::Service, "[LocalService] Migrated to version 1 for the log database.");
}

} // namespace Corvane::Core
