#pragma once

// Small helpers every management table class uses, so that each class
// holds only its own SQL.

#include <QString>

#include <string>

class QSqlDatabase;
class QSqlQuery;

namespace Corvane::Core {

// Runs the CREATE statement unless the connection already lists the table
// (exact, case-sensitive name). An existing table is logged at info level
// as "[NAME] Already exists." and left alone. Throws
// ManagementDatabaseException when the statement fails.
void CreateTableIfMissing(QSqlDatabase* database, const QString& tableName,
                          const QString& createStatement);

// Prepares `statement` on `query`; throws ManagementDatabaseException when
// the driver refuses it.
void PrepareOrThrow(QSqlQuery& query, const QString& statement);

// Runs a prepared query; throws ManagementDatabaseException from the
// query's lastQuery() and lastError() when it fails.
void ExecOrThrow(QSqlQuery& query);

// Prepares and runs a statement without values.
void ExecOrThrow(QSqlQuery& query, const QString& statement);

// A stored text as bound: the UTF-8 string up to its first zero byte.
inline QString ToText(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

} // namespace Corvane::Core
