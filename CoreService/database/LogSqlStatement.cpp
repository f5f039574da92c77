#include "LogSqlStatement.h"

#include "LogDatabaseException.h"
#include "LogTableSupport.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace Corvane::Core {

LogSqlStatement::LogSqlStatement(QSqlDatabase* database, QString statement)
    : m_database(database)
    , m_statement(std::move(statement))
{
}

LogSqlStatement::~LogSqlStatement() = default;

QSqlQuery& LogSqlStatement::Query()
{
    const QSqlDriver* driver = m_database->driver();
    // A removed driver leaves the kept query without one; a new connection
    // under the table has a driver of its own.
    if (m_query && (!m_query->driver() || m_query->driver() != driver))
        m_query.reset();
    if (!m_query) {
        auto query = std::make_unique<QSqlQuery>(*m_database);
        LogSql::Prepare(*query, m_statement);
        m_query = std::move(query);
        return *m_query;
    }
    // The same rule as LogSql::Prepare: the connection belongs to the
    // thread that opened it.
    if (driver && driver->thread() != QThread::currentThread())
        throw LogDatabaseException(m_statement,
                                   QSqlError(QStringLiteral("used from a thread that does not own the connection"),
                                             QString(), QSqlError::ConnectionError));
    return *m_query;
}

} // namespace Corvane::Core
