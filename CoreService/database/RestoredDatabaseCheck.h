#pragma once

// What a management database restored from a service backup must be before
// it takes the live database's place: exactly the schema this program makes
// for it (its tables with their columns, its indices), nothing else (no
// trigger, no view, no further table or index), and at least one user who
// can set the installation up (user type 0 or 1). A trigger in a restored
// file would run with the program's own next write; a file without an
// administrator would leave nobody able to set the system up again.
//
// A file of an older version is held against what the program makes of it:
// a copy is migrated (in a folder of its own) and compared with a new
// database. Files that went through older versions keep by design what a
// new one lacks: no T_FILE table, and a few column declarations of other
// types or defaults, so columns are compared by name and order.

#include "ManagementDatabaseMigration.h"

#include <QString>

#include <string>

namespace Corvane::Core {

class RestoredDatabaseCheck
{
public:
    // `file`: the database to restore (left unchanged). `why`: the reason of
    // a refusal, for the log.
    static bool Check(const QString& file, const ManagementDatabaseMigration::Environment& environment,
                      std::string* why);
};

} // namespace Corvane::Core
