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

void AddTimeAndTypeConditions(QStringList& conditions, QVariantList& values, std::int64_t fromTime,
                              std::int64_t toTime, bool allTypes, const std::vector<std::string>& types)
{
    conditions << QStringLiteral("(CREATE_TIME>=? AND CREATE_TIME<=?)");
    values << QVariant::fromValue<qlonglong>(fromTime) << QVariant::fromValue<qlonglong>(toTime);
    if (!allTypes && !types.empty()) {
        conditions << QStringLiteral("(TYPE IN (%1))").arg(Placeholders(types.size()));
        for (const auto& type : types)
            values << Text(type);
    }
}

void SelectNewestFirst(QSqlQuery& query, const QString& tableName, const QStringList& conditions,
                       const QVariantList& values)
{
    const QString statement = QStringLiteral("SELECT * FROM [%1] WHERE %2 ORDER BY CREATE_TIME DESC, ROWID DESC")
                                  .arg(tableName, conditions.join(QStringLiteral(" AND ")));
    CLOG_DEBUG(LogTag::Service, "{} Get Query : {}", tableName.toStdString(), statement.toStdString());
    query.setForwardOnly(true);
    Prepare(query, statement);
    for (const auto& value : values)
        query.addBindValue(value);
    Exec(query);
}

void RemoveCreatedBefore(QSqlDatabase* database, const QString& tableName, std::int64_t limit)
{
    QSqlQuery query(*database);
    Prepare(query, QStringLiteral("DELETE FROM [%1] WHERE CREATE_TIME<=?").arg(tableName));
    query.addBindValue(QVariant::fromValue<qlonglong>(limit));
    Exec(query);
}

} // namespace Corvane::Core::LogSql
