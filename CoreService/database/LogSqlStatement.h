#pragma once

// One statement of a log table kept prepared on its connection. The log
// writer inserts entries by the ten thousand in one transaction; preparing
// the INSERT again for every row (parsing the SQL, converting placeholders)
// took more time than writing the rows.
//
// The query is prepared on first use and again whenever the connection it
// was prepared on is gone or is no longer the table's. Closing a connection
// finalises the statements of its queries and the kept query loses its
// driver, so a kept query never holds a connection open or in use.

#include <QString>

#include <memory>

class QSqlDatabase;
class QSqlDriver;
class QSqlQuery;

namespace Corvane::Core {

class LogSqlStatement
{
public:
    LogSqlStatement(QSqlDatabase* database, QString statement);
    ~LogSqlStatement();
    LogSqlStatement(const LogSqlStatement&) = delete;
    LogSqlStatement& operator=(const LogSqlStatement&) = delete;

    // The prepared query, ready for its values (bind them all, then
    // LogSql::Exec). Throws LogDatabaseException as LogSql::Prepare does,
    // also when called from a thread that does not own the connection.
    QSqlQuery& Query();

private:
    QSqlDatabase* m_database;
    QString m_statement;
    std::unique_ptr<QSqlQuery> m_query;
};

} // namespace Corvane::Core
