/*
 * Keeps one prepared statement alive across many rows and binds values to it directly through
 * SQLite. For each row the caller runs Begin, binds the values, then calls Run, which resets the
 * statement for the next round. Begin prepares only when there is no statement yet or the
 * connection's handle has changed. Text is bound by pointer, so the caller's strings and the
 * buffers in m_converted must stay unchanged until Run has returned.
 */
#include "SqliteStatement.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace Corvane::Core {

namespace {

// Gathers eight bytes at a time, then the rest singly: 19 bytes take two words and three single
// bytes. The mask tests the top bit of every byte in the word, so byte order does not matter.
bool IsAscii(const char* data, std::size_t size)
{
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, because the text may start at any
        // address.
        std::memcpy(&word, data + i, sizeof word);
        high |= word;
    }
    for (; i < size; ++i)
        high |= static_cast<unsigned char>(data[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

} // namespace

sqlite3* SqliteHandleOf(const QSqlDriver* driver)
{
    if (!driver || !driver->isOpen())
        return nullptr;
    const QVariant handle = driver->handle();
    // The type name is compared before the cast below, which would otherwise take another driver's
    // handle for a SQLite one.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the pointer itself, so its data is the address of a pointer and is
    // dereferenced once.
    return *static_cast<sqlite3* const*>(handle.constData());
}

// m_sql is made from the member, not from the parameter, which has been moved from by then. This
// relies on m_statement being declared before m_sql.
SqliteStatement::SqliteStatement(QSqlDatabase* database, QString statement, Raise raise)
    : m_database(database)
    , m_statement(std::move(statement))
    , m_sql(m_statement.toStdString())
    , m_raise(raise)
{
}

SqliteStatement::~SqliteStatement()
{
    Release();
}

void SqliteStatement::Release()
{
    if (m_prepared)
        sqlite3_finalize(m_prepared);
    // Both are cleared so that a second Release does nothing and the next Begin prepares again.
    m_prepared = nullptr;
    m_handle = nullptr;
}

void SqliteStatement::fail(const QSqlError& error)
{
    m_raise(m_statement, error);
    // The database's function always throws; this is only its guard.
    throw std::logic_error("statement failure not raised: " + m_sql);
}

void SqliteStatement::fail(int code, const char* what)
{
    // Worded as the Qt driver words its errors: the database's message and
    // the driver's, with SQLite's code as the native one.
    const QString message = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString();
    fail(QSqlError(QString::fromLatin1(what), message, QSqlError::StatementError, QString::number(code)));
}

void SqliteStatement::Begin()
{
    const QSqlDriver* driver = m_database->driver();
    // A connection belongs to the thread that opened it;
    // the database's Run is the way in from any other thread.
    if (driver && driver->thread() != QThread::currentThread())
        fail(QSqlError(QStringLiteral("used from a thread that does not own the connection"), QString(),
                       QSqlError::ConnectionError));
    sqlite3* handle = SqliteHandleOf(driver);
    if (!handle) {
        Release();
        fail(QSqlError(QStringLiteral("Driver not loaded"), QString(), QSqlError::ConnectionError));
    }
    if (m_prepared && handle == m_handle) {
        // A reset keeps the bound values, so without this a position left unbound would repeat the
        // previous row's value, or point to text that is gone.
        sqlite3_clear_bindings(m_prepared);
        return;
    }
    // Another connection under the table: the old one cannot have been
    // closed while this statement lived, so finalising it is still safe.
    Release();
    // Set before preparing, so that fail can read SQLite's message from this connection if the SQL
    // is refused.
    m_handle = handle;
    const int code = sqlite3_prepare_v3(handle, m_sql.c_str(), static_cast<int>(m_sql.size() + 1),
                                        SQLITE_PREPARE_PERSISTENT, &m_prepared, nullptr);
    if (code != SQLITE_OK) {
        m_prepared = nullptr;
        fail(code, "Unable to execute statement");
    }
}

void SqliteStatement::bindUtf8(int position, const char* data, std::size_t size)
{
    // The position also selects the buffer in m_converted, so it must lie in 1 to 32 before it is
    // used as an index.
    if (position < 1 || position > MaxValues)
        fail(SQLITE_RANGE, "Unable to bind parameters");
    if (!IsAscii(data, size)) {
        // The conversion the Qt path made: decoded as UTF-8 (a malformed
        // sequence becomes U+FFFD) and stored as UTF-8 again.
        std::string& converted = m_converted[static_cast<std::size_t>(position - 1)];
        const QByteArray utf8 = QString::fromUtf8(data, static_cast<int>(size)).toUtf8();
        converted.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        // SQLite keeps only this pointer until the step, which is why each position has a buffer
        // of its own. The text can grow: the bytes 41 FF become 41 EF BF BD, four instead of two.
        data = converted.data();
        size = converted.size();
    }
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        fail(SQLITE_TOOBIG, "Unable to bind parameters");
    const int code = sqlite3_bind_text(m_prepared, position, data, static_cast<int>(size), SQLITE_STATIC);
    if (code != SQLITE_OK)
        fail(code, "Unable to bind parameters");
}

void SqliteStatement::BindText(int position, const std::string& value)
{
    // Stops at the first zero byte: of a five-byte value "ab", zero, "cd", two bytes are bound
    // here, but all five by BindWholeText.
    bindUtf8(position, value.c_str(), std::strlen(value.c_str()));
}

void SqliteStatement::BindWholeText(int position, const std::string& value)
{
    bindUtf8(position, value.data(), value.size());
}

void SqliteStatement::BindInt(int position, int value)
{
    const int code = sqlite3_bind_int(m_prepared, position, value);
    if (code != SQLITE_OK)
        fail(code, "Unable to bind parameters");
}

void SqliteStatement::BindInt64(int position, std::int64_t value)
{
    const int code = sqlite3_bind_int64(m_prepared, position, static_cast<sqlite3_int64>(value));
    if (code != SQLITE_OK)
        fail(code, "Unable to bind parameters");
}

void SqliteStatement::BindBool(int position, bool value)
{
    BindInt(position, value ? 1 : 0);
}

// The float 0.1 is written as "0.1"; widened to a double it would be stored as about 0.100000001.
// The text is a local array, so SQLite has to copy it.
void SqliteStatement::BindFloat(int position, float value)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    const int code = sqlite3_bind_text(m_prepared, position, text, static_cast<int>(written.ptr - text),
                                       SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        fail(code, "Unable to bind parameters");
}

void SqliteStatement::Run()
{
    const int code = sqlite3_step(m_prepared);
    // Reset before the result is judged, so that a failed row does not block the next: SQLite
    // refuses to bind to a statement that has been stepped and not reset.
    sqlite3_reset(m_prepared);
    // A returned row also counts as success, but it is not read and no further step is made.
    if (code != SQLITE_DONE && code != SQLITE_ROW)
        fail(code, "Unable to fetch row");
}

} // namespace Corvane::Core
