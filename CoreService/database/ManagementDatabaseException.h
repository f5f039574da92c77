#pragma once

// The one exception through which every management table class fails. The
// message names the statement as prepared (with its "?" placeholders, never
// the bound values, so no password can leak into a log) and the driver's
// error text and native code.

#include <exception>
#include <string>

class QSqlError;
class QString;

namespace Corvane::Core {

class ManagementDatabaseException : public std::exception
{
public:
    // "Query:" + statement + ", Error:" + text + "(" + code + ")."
    ManagementDatabaseException(const QString& statement, const QSqlError& error);
    // text + "(" + code + ")." (failed transaction start or commit)
    explicit ManagementDatabaseException(const QSqlError& error);
    // Throws (ManagementDatabaseException(statement, error)): the way the
    // database's kept statements raise their failures (SqliteStatement).
    [[noreturn]] static void Throw(const QString& statement, const QSqlError& error);
    // A plain message, for failures that have no driver error.
    explicit ManagementDatabaseException(std::string message);

    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// A T_USER save that would silently replace another user holding the same
// login id. The caller answers it as "already registered".
class DuplicateLoginIdException : public ManagementDatabaseException
{
public:
    explicit DuplicateLoginIdException(const std::string& loginId);
};

} // namespace Corvane::Core
