/*
 * Runs one prepared statement at a time directly on the SQLite handle behind a Qt connection and
 * converts its columns to C++ values. The order of calls is Prepare, the binds, Next until it
 * returns false, with the column readers used only while Next has returned true. The readers take
 * a short path for integers and ASCII text and leave the rest to value(), which builds a QVariant.
 * Errors meet in fail, which hands the statement text and the error to the raise function.
 */
#include "SqliteQuery.h"

#include <QByteArray>
#include <QChar>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>

#include <cstddef>
#include <stdexcept>

namespace Corvane::Core {

namespace {

// Collects the bits of all bytes and tests the top one once at the end: a single byte of 0x80 or
// more, such as the 0xC3 that begins a UTF-8 é, makes the result false. An empty text counts as
// ASCII.
bool IsAscii(const unsigned char* data, std::size_t size)
{
    unsigned char high = 0;
    for (std::size_t i = 0; i < size; ++i)
        high |= data[i];
    return (high & 0x80) == 0;
}

} // namespace

SqliteQuery::SqliteQuery(QSqlDatabase* database, SqliteStatement::Raise raise)
    : m_database(database)
    , m_raise(raise)
{
}

SqliteQuery::~SqliteQuery()
{
    if (m_prepared)
        sqlite3_finalize(m_prepared);
}

void SqliteQuery::fail(const QSqlError& error)
{
    m_raise(m_statement, error);
    // The database's function always throws; this is only its guard.
    throw std::logic_error("query failure not raised: " + m_statement.toStdString());
}

void SqliteQuery::fail(int code, const char* what)
{
    // Worded as the Qt driver words its errors, with SQLite's code as the
    // native one.
    const QString message = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString();
    fail(QSqlError(QString::fromLatin1(what), message, QSqlError::StatementError, QString::number(code)));
}

void SqliteQuery::Prepare(const QString& statement)
{
    if (m_prepared)
        sqlite3_finalize(m_prepared);
    // Cleared at once because the checks below can throw, and the destructor would then finalise
    // the same statement a second time.
    m_prepared = nullptr;
    m_statement = statement;
    const QSqlDriver* driver = m_database->driver();
    // A connection belongs to the thread that opened it;
    // the database's Run is the way in from any other thread.
    if (driver && driver->thread() != QThread::currentThread())
        fail(QSqlError(QStringLiteral("used from a thread that does not own the connection"), QString(),
                       QSqlError::ConnectionError));
    m_handle = SqliteHandleOf(driver);
    if (!m_handle)
        fail(QSqlError(QStringLiteral("Driver not loaded"), QString(), QSqlError::ConnectionError));
    const QByteArray sql = statement.toUtf8();
    // The length includes the terminating zero, which spares SQLite a copy of the SQL.
    const int code = sqlite3_prepare_v2(m_handle, sql.constData(), sql.size() + 1, &m_prepared, nullptr);
    if (code != SQLITE_OK) {
        m_prepared = nullptr;
        fail(code, "Unable to execute statement");
    }
}

void SqliteQuery::bindResult(int code)
{
    if (code != SQLITE_OK)
        fail(code, "Unable to bind parameters");
}

// The length is given in bytes, not characters: "abc" is passed as 6. SQLite takes its own copy,
// so the value may go before the first step.
void SqliteQuery::BindText(int position, const QString& value)
{
    // As the driver bound it: the UTF-16 text, which SQLite stores and
    // compares as UTF-8.
    bindResult(sqlite3_bind_text16(m_prepared, position, value.utf16(), value.size() * int(sizeof(QChar)),
                                   SQLITE_TRANSIENT));
}

void SqliteQuery::BindInt64(int position, std::int64_t value)
{
    bindResult(sqlite3_bind_int64(m_prepared, position, static_cast<sqlite3_int64>(value)));
}

void SqliteQuery::Bind(int position, const QVariant& value)
{
    // Only the LongLong type counts as an integer here. A QVariant made from a plain int 5 is
    // bound as the text "5".
    if (value.userType() == QMetaType::LongLong)
        BindInt64(position, value.toLongLong());
    else
        BindText(position, value.toString());
}

bool SqliteQuery::Next()
{
    // There is no statement before the first Prepare or after one that failed.
    if (!m_prepared)
        fail(SQLITE_MISUSE, "Unable to fetch row");
    const int code = sqlite3_step(m_prepared);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE)
        fail(code, "Unable to fetch row");
    // Stop at the first false: SQLite restarts a finished statement when it is stepped again, so a
    // further call would begin at the first row.
    return false;
}

QVariant SqliteQuery::value(int column) const
{
    switch (sqlite3_column_type(m_prepared, column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_prepared, column)),
                          sqlite3_column_bytes(m_prepared, column));
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(sqlite3_column_int64(m_prepared, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_prepared, column);
    case SQLITE_NULL:
        return QVariant(QVariant::String);
    // Only text is left here. Its size comes in bytes and is halved to count QChars, so 6 bytes
    // give 3.
    default:
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(m_prepared, column)),
                       sqlite3_column_bytes16(m_prepared, column) / int(sizeof(QChar)));
    }
}

std::int64_t SqliteQuery::Int64(int column) const
{
    if (sqlite3_column_type(m_prepared, column) == SQLITE_INTEGER)
        return static_cast<std::int64_t>(sqlite3_column_int64(m_prepared, column));
    // Text is parsed as a number, so "12" gives 12 and a text that is no number gives 0.
    return static_cast<std::int64_t>(value(column).toLongLong());
}

bool SqliteQuery::Bool(int column) const
{
    if (sqlite3_column_type(m_prepared, column) == SQLITE_INTEGER)
        return sqlite3_column_int64(m_prepared, column) != 0;
    // By QVariant's rule, an empty text, "0" and "false" are false and other texts are true.
    return value(column).toBool();
}

// The returned pointer belongs either to SQLite or to `converted`, so both the row and that string
// must stay unchanged while it is used. Calling Int64 or Bool on the same text column also ends
// it, because they fetch the text as UTF-16.
const char* SqliteQuery::Utf8(int column, std::string& converted) const
{
    if (sqlite3_column_type(m_prepared, column) == SQLITE_TEXT) {
        // The text is fetched before its size, so that the byte count is that of the UTF-8 form.
        const unsigned char* text = sqlite3_column_text(m_prepared, column);
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_prepared, column));
        if (text && IsAscii(text, size))
            return reinterpret_cast<const char*>(text);
    }
    converted = Text(column);
    return converted.c_str();
}

std::string SqliteQuery::Text(int column) const
{
    const int type = sqlite3_column_type(m_prepared, column);
    if (type == SQLITE_TEXT || type == SQLITE_INTEGER) {
        // An integer reads as its decimal text, as QVariant gives it.
        const unsigned char* text = sqlite3_column_text(m_prepared, column);
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_prepared, column));
        // A non-ASCII text is decoded as the driver decoded it.
        if (text && IsAscii(text, size))
            return std::string(reinterpret_cast<const char*>(text), size);
    }
    // Reals, blobs, NULL and non-ASCII text end up here.
    return value(column).toString().toStdString();
}

} // namespace Corvane::Core
