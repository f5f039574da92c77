#pragma once

// Shared pieces of the management database tests: a database object with a
// fixed clock and machine id, fixture loading through the sqlite3 tool, and
// the raw bytes of a file.

#include "SqliteTestConnection.h"

#include <database/ManagementDatabase.h>

#include <memory>
#include <string>

namespace CorvaneTest {

constexpr std::int64_t FixedNow = 1700000000;
constexpr const char* FixedMachine = "test-machine";

inline Corvane::Core::ManagementDatabaseMigration::Environment FixedEnvironment()
{
    return {[] { return FixedNow; }, [] { return std::string(FixedMachine); }};
}

inline std::string ManagementPath(const TempDir& dir)
{
    return dir.file("management.sqlite");
}

// Builds management.sqlite in `dir` from tests/data/database/<fixture>.
inline void LoadFixture(const TempDir& dir, const std::string& fixture)
{
    Sqlite3(ManagementPath(dir), ReadFile(DataPath("database/" + fixture)));
}

} // namespace CorvaneTest
