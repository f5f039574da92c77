/*
 * Builds the text of a database failure once, in the constructor, and keeps it as UTF-8 in a
 * std::string, so the pointer what() returns stays valid while the exception lives.
 */
#include "ManagementDatabaseException.h"

#include <QSqlError>
#include <QString>

namespace Corvane::Core {

// One arg() call with all three texts replaces the markers in a single pass; chained calls would
// also substitute a "%2" that happens to stand inside the SQL.
ManagementDatabaseException::ManagementDatabaseException(const QString& statement,
                                                         const QSqlError& error)
    : m_message(QStringLiteral("Query:%1, Error:%2(%3).")
                    .arg(statement, error.text(), error.nativeErrorCode())
                    .toUtf8()
                    .toStdString())
{
}

void ManagementDatabaseException::Throw(const QString& statement, const QSqlError& error)
{
    throw ManagementDatabaseException(statement, error);
}

ManagementDatabaseException::ManagementDatabaseException(const QSqlError& error)
    : m_message(QStringLiteral("%1(%2).")
                    .arg(error.text(), error.nativeErrorCode())
                    .toUtf8()
                    .toStdString())
{
}

ManagementDatabaseException::ManagementDatabaseException(std::string message)
    : m_message(std::move(message))
{
}

DuplicateLoginIdException::DuplicateLoginIdException(const std::string& loginId)
    : ManagementDatabaseException("Login id already held by another user: " + loginId)
{
}

} // namespace Corvane::Core
