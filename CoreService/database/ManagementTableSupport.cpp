/*
 * Turns the boolean failures of Qt SQL into ManagementDatabaseException, so the table classes can
 * run statements in sequence without testing each result.
 */
#include "ManagementTableSupport.h"

#include "ManagementDatabaseException.h"

#include <Log.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

namespace Corvane::Core {

void CreateTableIfMissing(QSqlDatabase* database, const QString& tableName,
                          const QString& createStatement)
{
    if (database->tables(QSql::Tables).contains(tableName, Qt::CaseSensitive)) {
        CLOG_INFO(LogTag::Service, "[{}] Already exists.", tableName.toStdString());
        return;
    }
    QSqlQuery query(*database);
    ExecOrThrow(query, createStatement);
}

void PrepareOrThrow(QSqlQuery& query, const QString& statement)
{
    // A Qt SQL connection may only be used by the thread that opened it;
    // ManagementDatabase::Run is the way in from any other thread.
    const QSqlDriver* driver = query.driver();
    // The driver is a QObject, and thread() gives the thread it lives in. ExecOrThrow(query)
    // doesn't repeat this test, so a prepared query must stay on the same thread until it has run.
    if (driver && driver->thread() != QThread::currentThread())
        throw ManagementDatabaseException(
            "Query:" + statement.toStdString() +
            ", Error:used from a thread that does not own the connection.");
    if (!query.prepare(statement))
        throw ManagementDatabaseException(statement, query.lastError());
}

void ExecOrThrow(QSqlQuery& query)
{
    // lastQuery() returns the text with its placeholders, so bound values stay out of the message.
    if (!query.exec())
        throw ManagementDatabaseException(query.lastQuery(), query.lastError());
}

void ExecOrThrow(QSqlQuery& query, const QString& statement)
{
    PrepareOrThrow(query, statement);
    ExecOrThrow(query);
}

} // namespace Corvane::Core
