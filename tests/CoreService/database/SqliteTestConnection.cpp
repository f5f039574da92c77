/*
 * Opens a Qt connection under a name unique in the process and hands SQL to the sqlite3 tool
 * through a script file, turning a failed open or tool run into a test failure.
 */
#include "SqliteTestConnection.h"

#include <gtest/gtest.h>

#include <QSqlError>

#include <atomic>

namespace CorvaneTest {

namespace {
std::string ShellQuote(const std::string& text)
{
    // A quote closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}
} // namespace

std::string Sqlite3(const std::string& path, const std::string& statements)
{
    TempDir scriptDir;
    const std::string script = scriptDir.file("script.sql");
    WriteFile(script, statements);
    std::string output;
    const int rc = RunCommand("sqlite3 -batch " + ShellQuote(path) + " < " + ShellQuote(script), &output, true);
    EXPECT_EQ(rc, 0) << "sqlite3 failed: " << output;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

SqliteConnection::SqliteConnection(const std::string& path)
{
    // Qt keeps connections by name for the whole process, so a repeated name would replace one
    // still in use.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("TABLE-TEST-%1").arg(++counter);
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_database.setDatabaseName(QString::fromStdString(path));
    EXPECT_TRUE(m_database.open()) << m_database.lastError().text().toStdString();
}

SqliteConnection::~SqliteConnection()
{
    m_database.close();
    // Qt wants no handle left on a connection when it is removed, so the member lets go first.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

SqliteTestConnection::SqliteTestConnection(const std::string& fileName)
    : m_path(m_dir.file(fileName))
    , m_connection(m_path)
{
}

std::string SqliteTestConnection::Sql(const std::string& statements) const
{
    return Sqlite3(m_path, statements);
}

} // namespace CorvaneTest
