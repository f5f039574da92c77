#pragma once

// An INSERT of a log table bound straight through SQLite's C API on the
// connection the Qt driver holds (the same handle, so the same transaction
// and file). Binding through QSqlQuery turns every text into UTF-16 and
// SQLite turns it back into UTF-8 for each row; the log writer stores tens
// of thousands of rows a second, so it binds UTF-8 directly.
//
// What lands in the table is what the Qt path stores: texts the same bytes
// (plain ASCII goes as it is; anything else passes through the same QString
// decoding Qt applied, so a malformed sequence is stored replaced exactly as
// before), integers as integers, booleans as 0 or 1.
//
// The statement is prepared on first use and again when the connection's
// handle changed. It must be finalised (Release) before the connection is
// closed: SQLite refuses to close a connection that still has statements,
// and LogDatabase does so before closing.

#include <QString>

#include <array>
#include <cstdint>
#include <string>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace Corvane::Core {

class LogSqliteStatement
{
public:
    static constexpr int MaxValues = 16;

    LogSqliteStatement(QSqlDatabase* database, QString statement);
    ~LogSqliteStatement();
    LogSqliteStatement(const LogSqliteStatement&) = delete;
    LogSqliteStatement& operator=(const LogSqliteStatement&) = delete;

    // Makes the statement ready for its values. Throws LogDatabaseException
    // when the connection is not open, refuses the SQL, or is used from a
    // thread that does not own it.
    void Begin();
    // Values by 1-based position. Text is bound without a copy when it is
    // plain ASCII: it must stay alive until Run returns.
    void BindText(int position, const std::string& value);
    void BindInt64(int position, std::int64_t value);
    void BindBool(int position, bool value);
    // Runs the statement and makes it ready for the next row, also when it
    // fails (LogDatabaseException with SQLite's message and code).
    void Run();

    // Finalises the statement; the next Begin prepares it again.
    void Release();

private:
    [[noreturn]] void Fail(int code, const char* what);

    QSqlDatabase* m_database;
    QString m_statement;
    std::string m_sql;
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_prepared = nullptr;
    // Converted texts of the current row, kept between rows for their space.
    std::array<std::string, MaxValues> m_converted;
};

} // namespace Corvane::Core
