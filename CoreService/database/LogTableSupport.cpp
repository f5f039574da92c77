#include "LogTableSupport.h"

#include "LogDatabaseException.h"

#include <Log.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QVariant>

namespace Corvane::Core::LogSql {

void CreateTableIfMissing(QSqlDatabase* database, const QString& tableName,
                          const QString& createStatement)
{
    if (database->tables(QSql::Tables).contains(tableName, Qt::CaseSensitive)) {
        CLOG_INFO(LogTag::Service, "[{}] Already exists.", tableName.toStdString());
        return;
    }
    QSqlQuery query(*database);
    Exec(query, createStatement);
}

void Prepare(QSqlQuery& query, const QString& statement)
{
    // A Qt SQL connection may only be used by the thread that opened it;
    // LogDatabase::Run is the way in from any other thread.
    const QSqlDriver* driver = query.driver();
    if (driver && driver->thread() != QThread::currentThread())
        throw LogDatabaseException(statement,
                                   QSqlError(QStringLiteral("used from a thread that does not own the connection"),
                                             QString(), QSqlError::ConnectionError));
    if (!query.prepare(statement))
        throw LogDatabaseException(statement, query.lastError());
}

void Exec(QSqlQuery& query)
{
    if (!query.exec())
        throw LogDatabaseException(query.lastQuery(), query.lastError());
}

void Exec(QSqlQuery& query, const QString& statement)
{
    Prepare(query, statement);
    Exec(query);
}

QString Placeholders(std::size_t count)
{
    QStringList marks;
    for (std::size_t i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString Text(const std::string& value)
{
    return QString::fromStdString(value);
}

std::string Text(const QVariant& value)
{
    return value.toString().toStdString();
}

std::int64_t Int64(const QVariant& value)
{
    return static_cast<std::int64_t>(value.toLongLong());
}

} // namespace Corvane::Core::LogSql
