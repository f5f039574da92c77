#pragma once

// The one exception through which the log database and its table classes
// fail. It shares no base with ManagementDatabaseException but
// std::exception, so a handler for one never catches the other. The message
// names the statement as prepared (with its "?" placeholders, never the
// bound values) and the driver's error text and native code.

#include <exception>
#include <string>

class QSqlError;
class QString;

namespace Corvane::Core {

class LogDatabaseException : public std::exception
{
public:
    // "Query:" + statement + ", Error:" + text + "(" + code + ")."
    LogDatabaseException(const QString& statement, const QSqlError& error);
    // text + "(" + code + ")." (failed transaction start or commit)
    explicit LogDatabaseException(const QSqlError& error);
    // Throws (LogDatabaseException(statement, error)): the way the
    // database's kept statements raise their failures (SqliteStatement).
    [[noreturn]] static void Throw(const QString& statement, const QSqlError& error);

    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace Corvane::Core
