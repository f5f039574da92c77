#include "LogDatabaseException.h"

#include <QSqlError>
#include <QString>

namespace Corvane::Core {

LogDatabaseException::LogDatabaseException(const QString& statement, const QSqlError& error)
    : m_message(QStringLiteral("Query:%1, Error:%2(%3).")
                    .arg(statement, error.text(), error.nativeErrorCode())
                    .toUtf8()
                    .toStdString())
{
}

void LogDatabaseException::Throw(const QString& statement, const QSqlError& error)
{
    throw LogDatabaseException(statement, error);
}

LogDatabaseException::LogDatabaseException(const QSqlError& error)
    : m_message(QStringLiteral("%1(%2).")
                    .arg(error.text(), error.nativeErrorCode())
                    .toUtf8()
                    .toStdString())
{
}

} // namespace Corvane::Core
