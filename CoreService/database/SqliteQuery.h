#pragma once

// A read statement run straight through SQLite's C API on the connection the
// Qt driver holds (the same handle, so the same transaction and file), the
// read counterpart of SqliteStatement. A log search returns tens of
// thousands of rows; reading each value through QSqlQuery (a QVariant per
// value, every text turned into UTF-16 and back) cost more than SQLite's own
// scan of the table.
//
// Values read back as the QSqlQuery path read them: integers as stored; a
// plain ASCII text as its bytes; any other text through the same UTF-16
// decoding the driver used, so a malformed sequence reads replaced exactly
// as before; a real, a blob or a NULL through the same QVariant conversions
// (NULL reads as empty text, 0 or false).
//
// Every use checks the thread first: a query never touches a connection
// from a thread that does not own it. The statement is finalised when the
// query goes, which must be before the connection closes. Failures are
// thrown as the owning database's exception, through the function it gives.

#include "SqliteStatement.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace Corvane::Core {

class SqliteQuery
{
public:
    SqliteQuery(QSqlDatabase* database, SqliteStatement::Raise raise);
    ~SqliteQuery();
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    // Prepares `statement` (any earlier one is finalised). Throws when the
    // connection is not open, refuses the SQL, or is used from a thread that
    // does not own it.
    void Prepare(const QString& statement);
    // Values by 1-based position; texts are copied.
    void BindText(int position, const QString& value);
    void BindInt64(int position, std::int64_t value);
    // A value of a condition list: a 64-bit integer binds as one, any other
    // value as its text.
    void Bind(int position, const QVariant& value);

    // Steps to the next row: false after the last. Throws when SQLite fails.
    bool Next();

    // Columns of the current row by 0-based position.
    std::int64_t Int64(int column) const;
    bool Bool(int column) const;
    std::string Text(int column) const;
    // The same text zero-terminated, without a copy where it is plain ASCII
    // (valid until the next step); otherwise converted into `converted`.
    const char* Utf8(int column, std::string& converted) const;

private:
    // The column as the Qt driver gave it to QSqlQuery::value.
    QVariant value(int column) const;
    void bindResult(int code);
    [[noreturn]] void fail(const QSqlError& error);
    [[noreturn]] void fail(int code, const char* what);

    QSqlDatabase* m_database;
    SqliteStatement::Raise m_raise;
    QString m_statement;
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_prepared = nullptr;
};

} // namespace Corvane::Core
