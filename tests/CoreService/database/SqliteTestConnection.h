#pragma once

// A plain SQLite connection on a fresh file for the table tests, and the
// sqlite3 command-line tool as the independent reader of what landed on
// disk.

#include "TestSupport.h"

#include <QSqlDatabase>
#include <QString>

#include <string>

namespace CorvaneTest {

// A Qt SQL connection of its own on an SQLite file.
class SqliteConnection
{
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    QSqlDatabase* database() { return &m_database; }

private:
    QString m_name;
    QSqlDatabase m_database;
};

// A connection on a new file in a fresh temporary folder.
class SqliteTestConnection
{
public:
    explicit SqliteTestConnection(const std::string& fileName = "test.sqlite");

    QSqlDatabase* database() { return m_connection.database(); }
    const std::string& path() const { return m_path; }

    // Runs statements on the file with the sqlite3 tool (the connection's
    // own writes must be committed first) and returns its output.
    std::string Sql(const std::string& statements) const;

private:
    TempDir m_dir;
    std::string m_path;
    SqliteConnection m_connection;
};

// Runs sqlite3 on `path` with `statements` ("-batch", list mode, "|" between
// columns); returns the output without its last line break. A failing tool
// fails the test.
std::string Sqlite3(const std::string& path, const std::string& statements);

} // namespace CorvaneTest
