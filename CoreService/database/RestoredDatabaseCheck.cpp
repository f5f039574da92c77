/*
 * Decides whether a restored database may be used by comparing its schema with one the program has
 * just created. Check reads the given file read-only first and refuses triggers and views; only
 * then does OpenCopy let the program open and migrate a copy in a temporary folder. A new database
 * is made in a second folder, and ReadSchema turns both results into Schema values. Tables and
 * indices must match in both directions, apart from one optional table, and the first difference
 * ends the check with its reason.
 */
#include "RestoredDatabaseCheck.h"

#include "ManagementDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <atomic>
#include <iterator>
#include <map>
#include <set>

namespace Corvane::Core {

namespace {

// Numbers the connection names. Qt keeps connections in a registry shared by the whole process,
// and adding one under a name in use would replace the other.
std::atomic<int> g_connections{0};

struct Schema
{
    std::map<QString, QStringList> columns; // table -> column names in order
    std::set<QString> indices;              // index -> (its table)
    std::map<QString, QString> indexTable;
    std::set<QString> others;                // "type name" of triggers, views and the like
    int administrators = -1;                  // users of type 0 or 1; -1: not read
    // True only when the file opened and the schema queries succeeded; otherwise the fields above
    // may be partly filled. A failed administrator count doesn't clear it and shows as -1 instead.
    bool read = false;
};

// Reads `path` read-only. The SQLite internals ("sqlite_...") are not the
// program's schema and are left out.
Schema ReadSchema(const QString& path, bool countAdministrators)
{
    Schema schema;
    const QString name = QStringLiteral("MANAGEMENT-SCHEMA-%1").arg(++g_connections);
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        connection.setDatabaseName(path);
        connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (connection.open()) {
            QSqlQuery objects(connection);
            bool ok = objects.exec(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master"));
            while (ok && objects.next()) {
                const QString type = objects.value(0).toString();
                const QString object = objects.value(1).toString();
                if (type == QLatin1String("table")) {
                    if (!object.startsWith(QLatin1String("sqlite_")))
                        schema.columns[object];
                } else if (type == QLatin1String("index")) {
                    // Indices are kept whatever their name, including the sqlite_autoindex_ ones
                    // SQLite makes for constraints such as UNIQUE, so a missing constraint can
                    // show up as a missing index.
                    schema.indices.insert(object);
                    schema.indexTable[object] = objects.value(2).toString();
                } else {
                    schema.others.insert(type + QLatin1Char(' ') + object);
                }
            }
            for (auto& [table, names] : schema.columns) {
                QSqlQuery info(connection);
                // The name stands inside an SQL literal, so its quotes are doubled: a'b is written
                // as 'a''b'. After one failure the remaining tables are skipped, because ok stays
                // false.
                ok = ok && info.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid")
                                         .arg(QString(table).replace(QLatin1Char('\''), QLatin1String("''"))));
                while (ok && info.next())
                    names << info.value(0).toString();
            }
            if (ok && countAdministrators && schema.columns.count(QStringLiteral("T_USER"))) {
                QSqlQuery admins(connection);
                if (admins.exec(QStringLiteral("SELECT COUNT(*) FROM [T_USER] WHERE USER_TYPE IN (0, 1)")) &&
                    admins.next())
                    schema.administrators = admins.value(0).toInt();
            }
            schema.read = ok;
        }
        connection.close();
    }
    // Qt requires that no QSqlDatabase or QSqlQuery object still uses the connection when it is
    // removed, hence the block that ends just above.
    QSqlDatabase::removeDatabase(name);
    return schema;
}

// A copy of `file` as the program opens it (migrated to its version).
bool OpenCopy(const QString& file, const ManagementDatabaseMigration::Environment& environment,
              const QTemporaryDir& folder)
{
    // Open takes a folder and not a file, so the copy has to bear the program's own file name.
    const QString copy = folder.path() + QLatin1Char('/') + QString::fromUtf8(ManagementDatabase::FileName);
    if (!QFile::copy(file, copy))
        return false;
    ManagementDatabase database(environment);
    const bool opened = database.Open(folder.path());
    // Closed before ReadSchema opens the same file and before the temporary folder is deleted.
    database.Close();
    return opened;
}

} // namespace

bool RestoredDatabaseCheck::Check(const QString& file, const ManagementDatabaseMigration::Environment& environment,
                                  std::string* why)
{
    // The caller may pass a null pointer when the reason is of no interest; on success the text is
    // left untouched.
    const auto refuse = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // Nothing of the file runs before this: a trigger would fire with the
    // migration's own writes.
    const Schema given = ReadSchema(file, false);
    if (!given.read)
        return refuse("its schema cannot be read");
    if (!given.others.empty())
        return refuse("it holds " + given.others.begin()->toStdString());

    QTemporaryDir migratedFolder;
    QTemporaryDir freshFolder;
    if (!migratedFolder.isValid() || !freshFolder.isValid())
        return refuse("no room to check it");
    if (!OpenCopy(file, environment, migratedFolder))
        return refuse("the program cannot open it");
    {
        ManagementDatabase fresh(environment);
        if (!fresh.Open(freshFolder.path()))
            return refuse("no new database to compare it with");
        fresh.Close();
    }
    const QString name = QString::fromUtf8(ManagementDatabase::FileName);
    const Schema restored = ReadSchema(migratedFolder.path() + QLatin1Char('/') + name, true);
    Schema expected = ReadSchema(freshFolder.path() + QLatin1Char('/') + name, false);
    if (!restored.read || !expected.read)
        return refuse("its schema cannot be read");
    if (!restored.others.empty())
        return refuse("it holds " + restored.others.begin()->toStdString());

    // What older versions keep by design: no T_FILE (and so none of its
    // indices).
    const QString optionalTable = QStringLiteral("T_FILE");
    // Only the absence of the table is tolerated. When it is present, it is compared like the
    // others.
    if (!restored.columns.count(optionalTable)) {
        expected.columns.erase(optionalTable);
        // erase returns the element after the removed one, so the loop advances in both branches
        // without using an invalid iterator.
        for (auto it = expected.indices.begin(); it != expected.indices.end();)
            it = expected.indexTable[*it] == optionalTable ? expected.indices.erase(it) : std::next(it);
    }
    for (const auto& [table, names] : restored.columns) {
        const auto known = expected.columns.find(table);
        if (known == expected.columns.end())
            return refuse("it holds the table " + table.toStdString());
        // List comparison includes order and length, so columns A, B don't match B, A.
        if (known->second != names)
            return refuse("the table " + table.toStdString() + " has other columns");
    }
    // The loop above finds surplus tables, this one finds missing ones; the two index loops below
    // split the work the same way.
    for (const auto& [table, names] : expected.columns)
        if (!restored.columns.count(table))
            return refuse("it lacks the table " + table.toStdString());
    for (const QString& index : restored.indices)
        if (!expected.indices.count(index))
            return refuse("it holds the index " + index.toStdString());
    for (const QString& index : expected.indices)
        if (!restored.indices.count(index))
            return refuse("it lacks the index " + index.toStdString());
    // Zero means that no user has type 0 or 1, and -1 that the count could not be taken; both
    // refuse the file.
    if (restored.administrators <= 0)
        return refuse("it names no administrator");
    return true;
}

} // namespace Corvane::Core
