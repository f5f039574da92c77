#pragma once

// Helpers the log table classes share so that each holds only its own SQL.
// They mirror ManagementTableSupport but fail with LogDatabaseException.

#include <QString>

#include <QStringList>
#include <QVariantList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QSqlDatabase;
class QSqlQuery;
class QVariant;

namespace Corvane::Core::LogSql {

// Runs the CREATE statement unless the connection already lists the table
// (exact, case-sensitive). An existing table is logged at info level as
// "[NAME] Already exists." and left alone.
void CreateTableIfMissing(QSqlDatabase* database, const QString& tableName,
                          const QString& createStatement);

// Prepares `statement`; throws LogDatabaseException when the driver refuses.
void Prepare(QSqlQuery& query, const QString& statement);
// Runs a prepared query; throws LogDatabaseException from lastQuery() and
// lastError() when it fails.
void Exec(QSqlQuery& query);
// Prepares and runs a statement without values.
void Exec(QSqlQuery& query, const QString& statement);

// "?, ?, ?" for `count` values: IN lists are built from placeholders only,
// so no name or id ever becomes part of a statement's text.
QString Placeholders(std::size_t count);

// The conditions every log query starts with: the inclusive time range and,
// unless all types are wanted or none is named, the type list.
void AddTimeAndTypeConditions(QStringList& conditions, QVariantList& values, std::int64_t fromTime,
                              std::int64_t toTime, bool allTypes, const std::vector<std::string>& types);

// Selects every column of `tableName` rows matching all `conditions`, newest
// first (insertion order breaks ties), with `values` bound in order.
void SelectNewestFirst(QSqlQuery& query, const QString& tableName, const QStringList& conditions,
                       const QVariantList& values);

// Deletes the rows created at or before `limit`.
void RemoveCreatedBefore(QSqlDatabase* database, const QString& tableName, std::int64_t limit);

// Value conversions of the log tables: text crosses as UTF-8; NULL reads as
// empty text, 0 or false.
QString Text(const std::string& value);
std::string Text(const QVariant& value);
std::int64_t Int64(const QVariant& value);

} // namespace Corvane::Core::LogSql
