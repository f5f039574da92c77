/*
 * Produces the image in three stages: page copy, optional credential wipe, serialization. Both
 * connections and the update statement sit in owning pointers, so an early return releases them.
 * The output array is assigned only after every stage has succeeded, so a failed call leaves the
 * caller's old value untouched.
 */
#include "DatabaseSnapshot.h"

#include "DatabaseManagerSupport.h"

#include <sqlite3.h>

#include <memory>

namespace Corvane::Core {

namespace {

struct ConnectionClose
{
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionClose>;

struct StatementFinalize
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

Connection OpenConnection(const QByteArray& name, int flags)
{
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(name.constData(), &handle, flags, nullptr);
    // Ownership is taken before the code is checked because SQLite usually hands back a handle
    // even when opening fails, and that handle must still be closed. It is null only when SQLite
    // could not allocate it, hence the fallback to the text for the bare code.
    Connection connection(handle);
    if (code != SQLITE_OK) {
        CLOG_ERROR(DbTag, "[DatabaseSnapshot] Cannot open {}: {}", name.toStdString(),
                   handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code));
        return nullptr;
    }
    return connection;
}

bool ClearCredentials(sqlite3* copy, const QByteArray& clearedPassword)
{
    char* error = nullptr;
    // Only sqlite3_exec fills the error text; for the other steps the message comes from the
    // connection. It has to be logged before the ROLLBACK, which replaces the connection's last
    // error.
    auto failed = [&](const char* step) {
        CLOG_ERROR(DbTag, "[DatabaseSnapshot] Clearing the device credentials failed ({}): {}", step,
                   error ? error : sqlite3_errmsg(copy));
        sqlite3_free(error);
        sqlite3_exec(copy, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (sqlite3_exec(copy, "PRAGMA secure_delete = ON; BEGIN", nullptr, nullptr, &error) != SQLITE_OK)
        return failed("begin");
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(copy, "UPDATE [T_DEVICE] SET USERNAME=?, PASSWORD=?, USE=?", -1, &prepared, nullptr) !=
        SQLITE_OK)
        return failed("prepare");
    Statement update(prepared);
    // The values the device table itself stores for no credential: an
    // empty text, the enciphered empty password as a blob, false as 0.
    if (sqlite3_bind_text(update.get(), 1, "", 0, SQLITE_STATIC) != SQLITE_OK ||
        sqlite3_bind_blob(update.get(), 2, clearedPassword.constData(), clearedPassword.size(), SQLITE_TRANSIENT) !=
            SQLITE_OK ||
        sqlite3_bind_int(update.get(), 3, 0) != SQLITE_OK)
        return failed("bind");
    // The statement has no WHERE clause, so one step rewrites all rows; an empty table also ends
    // in SQLITE_DONE.
    if (sqlite3_step(update.get()) != SQLITE_DONE)
        return failed("update");
    update.reset();
    if (sqlite3_exec(copy, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK)
        return failed("commit");
    return true;
}

} // namespace

bool DatabaseSnapshot::Take(const QString& path, const std::optional<QByteArray>& clearedPassword, QByteArray& image)
{
    const Connection live = OpenConnection(path.toUtf8(), SQLITE_OPEN_READONLY);
    const Connection copy = OpenConnection(QByteArrayLiteral(":memory:"), SQLITE_OPEN_READWRITE);
    if (!live || !copy)
        return false;
    // A busy writer is waited for a little (a checkpoint it runs can hold
    // the read lock back for a moment).
    sqlite3_busy_timeout(live.get(), 5000);
    // SQLite records backup errors on the destination connection, so the messages below are read
    // from the copy.
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", live.get(), "main");
    if (!backup) {
        CLOG_ERROR(DbTag, "[DatabaseSnapshot] Cannot start the copy of {}: {}", path.toStdString(),
                   sqlite3_errmsg(copy.get()));
        return false;
    }
    // All pages in one step, under one read transaction: one consistent state.
    const int stepped = sqlite3_backup_step(backup, -1);
    // Finish must run even after a failed step, as it frees the backup object. Both codes are
    // checked because a step that ends in SQLITE_BUSY can still be followed by a finish returning
    // SQLITE_OK.
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        CLOG_ERROR(DbTag, "[DatabaseSnapshot] The copy of {} failed: {} / {}", path.toStdString(),
                   sqlite3_errstr(stepped), sqlite3_errmsg(copy.get()));
        return false;
    }
    if (clearedPassword && !ClearCredentials(copy.get(), *clearedPassword))
        return false;
    sqlite3_int64 size = 0;
    // With flags 0 SQLite allocates the buffer, and the caller must free it.
    unsigned char* bytes = sqlite3_serialize(copy.get(), "main", &size, 0);
    // The array length below is an int, so 2147483647 bytes still pass and 2147483648 are refused.
    if (!bytes || size <= 0 || size > sqlite3_int64(INT32_MAX)) {
        sqlite3_free(bytes);
        CLOG_ERROR(DbTag, "[DatabaseSnapshot] The copy of {} could not be taken out of memory", path.toStdString());
        return false;
    }
    // This constructor copies the bytes, so SQLite's buffer can be freed straight after.
    image = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    sqlite3_free(bytes);
    return true;
}

} // namespace Corvane::Core
