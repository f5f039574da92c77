#pragma once

// Brings an existing management database from its stored version (0..5) to
// the current one. Runs inside the caller's transaction, so the steps of one
// run reach the file together or not at all.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSqlDatabase;
class QString;

namespace Corvane {
class AesCipher;
}

namespace Corvane::Core {

class ManagementDatabaseMigration
{
public:
    // What the steps take from the host; replaceable for tests.
    struct Environment
    {
        std::function<std::int64_t()> nowUtcSeconds; // default: the system clock
        std::function<std::string()> machineId;      // default: DefaultMachineId
    };

    explicit ManagementDatabaseMigration(QSqlDatabase* connection, Environment environment = {});
    ~ManagementDatabaseMigration();
    ManagementDatabaseMigration(const ManagementDatabaseMigration&) = delete;
    ManagementDatabaseMigration& operator=(const ManagementDatabaseMigration&) = delete;

    // Runs the steps from `version` to the last. A failed statement throws
    // ManagementDatabaseException and runs no further step. A stored user
    // password that does not decipher becomes the empty text (no login
    // accepts it) and is logged with the user's login id.
    void Migrate(int version);

    void MigrateToVersion1();
    void MigrateToVersion2();
    void MigrateToVersion3();
    void MigrateToVersion4();
    void MigrateToVersion5();
    void MigrateToVersion6();

    // Hardware address of the first network interface that has one, as Qt
    // formats it; empty when there is none.
    static std::string DefaultMachineId();

private:
    void Exec(const QString& statement);

    std::vector<std::function<void()>> m_steps;
    QSqlDatabase* m_connection;
    std::unique_ptr<AesCipher> m_cipher;
    Environment m_environment;
};

} // namespace Corvane::Core
