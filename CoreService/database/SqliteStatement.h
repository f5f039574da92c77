#pragma once

// A write statement that is prepared once and bound straight through
// SQLite's C API on the connection the Qt driver holds (the same handle, so
// the same transaction and file). The log writer stores tens of thousands of
// rows a second and a layout save one row per tile: preparing each statement
// again, and binding each row through QSqlQuery (every value a QVariant,
// every text turned into UTF-16 and back), cost more than SQLite itself
// spends on the rows.
//
// What lands in the table is what the QSqlQuery path stored: texts bound by
// BindText are the UTF-8 text up to its first zero byte (ToText), those
// bound by BindWholeText all of it (QString::fromStdString), both passed
// through the same UTF-8 decoding when they are not plain ASCII, so a
// malformed sequence is stored replaced exactly as before; integers and
// booleans as integers; a float as the shortest text that reads back as the
// same float, which the column's REAL affinity turns into the number, as
// the Qt driver did with a float QVariant.
//
// The statement is prepared on first use and again when the connection's
// handle changed. Every use checks the thread first: a statement is never
// touched from a thread that does not own the connection. Release must run
// before the connection is closed (SQLite refuses to close a connection that
// still has statements); each database does so for every table that keeps
// one. Failures are thrown as the owning database's exception, through the
// function it gives.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class QSqlDatabase;
class QSqlDriver;
class QSqlError;
struct sqlite3;
struct sqlite3_stmt;

namespace Corvane::Core {

// The SQLite handle of the driver's open connection, or null (not open, or
// not a SQLite driver).
sqlite3* SqliteHandleOf(const QSqlDriver* driver);

class SqliteStatement
{
public:
    static constexpr int MaxValues = 32;
    // Throws the database's own exception for a failed statement.
    using Raise = void (*)(const QString& statement, const QSqlError& error);

    SqliteStatement(QSqlDatabase* database, QString statement, Raise raise);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Makes the statement ready for its values (all cleared). Throws when the
    // connection is not open, refuses the SQL, or is used from a thread that
    // does not own it.
    void Begin();
    // Values by 1-based position. A plain ASCII text is bound without a
    // copy: it must stay alive until Run returns.
    void BindText(int position, const std::string& value);
    void BindWholeText(int position, const std::string& value);
    void BindInt(int position, int value);
    void BindInt64(int position, std::int64_t value);
    void BindBool(int position, bool value);
    void BindFloat(int position, float value);
    // Runs the statement and makes it ready for the next row, also when it
    // fails (thrown with SQLite's message and code).
    void Run();

    // Finalises the statement; the next Begin prepares it again.
    void Release();

private:
    void bindUtf8(int position, const char* data, std::size_t size);
    [[noreturn]] void fail(const QSqlError& error);
    [[noreturn]] void fail(int code, const char* what);

    QSqlDatabase* m_database;
    QString m_statement;
    std::string m_sql;
    Raise m_raise;
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_prepared = nullptr;
    // Converted texts of the current row, kept between rows for their space.
    std::array<std::string, MaxValues> m_converted;
};

} // namespace Corvane::Core
