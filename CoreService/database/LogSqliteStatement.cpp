#include "LogSqliteStatement.h"

#include "LogDatabaseException.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace Corvane::Core {

namespace {

// Eight bytes at a time: the parameters' JSON text is most of each row.
bool IsAscii(const std::string& value)
{
    const char* data = value.data();
    const std::size_t size = value.size();
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        high |= word;
    }
    for (; i < size; ++i)
        high |= static_cast<unsigned char>(data[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

// The open connection's handle, or null.
sqlite3* HandleOf(const QSqlDriver* driver)
{
    if (!driver || !driver->isOpen())
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace

LogSqliteStatement::LogSqliteStatement(QSqlDatabase* database, QString statement)
    : m_database(database)
    , m_statement(std::move(statement))
    , m_sql(m_statement.toStdString())
{
}

LogSqliteStatement::~LogSqliteStatement()
{
    Release();
}

void LogSqliteStatement::Release()
{
    if (m_prepared)
        sqlite3_finalize(m_prepared);
    m_prepared = nullptr;
    m_handle = nullptr;
}

void LogSqliteStatement::Fail(int code, const char* what)
{
    // Worded as the Qt driver words its errors: the database's message and
    // the driver's, with SQLite's code as the native one.
    const QString message = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString();
    throw LogDatabaseException(m_statement, QSqlError(QString::fromLatin1(what), message,
                                                      QSqlError::StatementError, QString::number(code)));
}

void LogSqliteStatement::Begin()
{
    const QSqlDriver* driver = m_database->driver();
    // A connection belongs to the thread that opened it; LogDatabase::Run
    // is the way in from any other thread.
    if (driver && driver->thread() != QThread::currentThread())
        throw LogDatabaseException(m_statement,
                                   QSqlError(QStringLiteral("used from a thread that does not own the connection"),
                                             QString(), QSqlError::ConnectionError));
    sqlite3* handle = HandleOf(driver);
    if (!handle) {
        Release();
        throw LogDatabaseException(m_statement, QSqlError(QStringLiteral("Driver not loaded"), QString(),
                                                          QSqlError::ConnectionError));
    }
    if (m_prepared && handle == m_handle)
        return;
    // Another connection under the table: the old one cannot have been
    // closed while this statement lived, so finalising it is still safe.
    Release();
    m_handle = handle;
    const int code = sqlite3_prepare_v2(handle, m_sql.c_str(), static_cast<int>(m_sql.size() + 1), &m_prepared,
                                        nullptr);
    if (code != SQLITE_OK) {
        m_prepared = nullptr;
        Fail(code, "Unable to execute statement");
    }
}

void LogSqliteStatement::BindText(int position, const std::string& value)
{
    const std::string* bound = &value;
    if (!IsAscii(value)) {
        // The conversion the Qt path made: decoded as UTF-8 (a malformed
        // sequence becomes U+FFFD) and stored as UTF-8 again.
        std::string& converted = m_converted.at(static_cast<std::size_t>(position - 1));
        const QByteArray utf8 = QString::fromStdString(value).toUtf8();
        converted.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        bound = &converted;
    }
    if (bound->size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        Fail(SQLITE_TOOBIG, "Unable to bind parameters");
    const int code = sqlite3_bind_text(m_prepared, position, bound->data(), static_cast<int>(bound->size()),
                                       SQLITE_STATIC);
    if (code != SQLITE_OK)
        Fail(code, "Unable to bind parameters");
}

void LogSqliteStatement::BindInt64(int position, std::int64_t value)
{
    const int code = sqlite3_bind_int64(m_prepared, position, static_cast<sqlite3_int64>(value));
    if (code != SQLITE_OK)
        Fail(code, "Unable to bind parameters");
}

void LogSqliteStatement::BindBool(int position, bool value)
{
    const int code = sqlite3_bind_int(m_prepared, position, value ? 1 : 0);
    if (code != SQLITE_OK)
        Fail(code, "Unable to bind parameters");
}

void LogSqliteStatement::Run()
{
    const int code = sqlite3_step(m_prepared);
    sqlite3_reset(m_prepared);
    if (code != SQLITE_DONE && code != SQLITE_ROW)
        Fail(code, "Unable to fetch row");
}

} // namespace Corvane::Core
