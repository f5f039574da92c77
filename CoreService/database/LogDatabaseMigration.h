#pragma once

// Brings an older "log.sqlite" up to date, one step per version. Lives for
// one version check; the caller holds the transaction around Migrate.

#include <cstdint>
#include <functional>
#include <vector>

class QSqlDatabase;

namespace Corvane::Core {

class LogDatabaseMigration
{
public:
    explicit LogDatabaseMigration(QSqlDatabase* database);

    // Runs every step from `version` on. Throws LogDatabaseException when a
    // statement fails.
    void Migrate(std::int32_t version);

    // Number of steps: a file migrated from any older version ends here.
    std::size_t StepCount() const { return m_steps.size(); }

private:
    void MigrateToVersion1();

    std::vector<std::function<void()>> m_steps;
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
