/*
 * Keeps settings as key/value text rows and puts the default log retention into a table it has
 * just created. CreateTable goes through Save for that default, so the table has to exist before
 * the row is written.
 */
#include "ServiceSettingsTable.h"

#include "ManagementTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
const QString kServiceSettingsTableName = QStringLiteral("T_SERVICE_SETTINGS");
const QString kServiceSettingsTableCreate =
    QStringLiteral("CREATE TABLE [T_SERVICE_SETTINGS]( [KEY] VARCHAR(40) NOT NULL PRIMARY KEY,[VALUE] TEXT)");
} // namespace

ServiceSettingsTable::ServiceSettingsTable(QSqlDatabase* database)
    : m_database(database)
{
}

void ServiceSettingsTable::CreateTable()
{
    // Asked before the creation, since afterwards the table is there either way and a stored
    // retention would be overwritten with the default.
    const bool existed = m_database->tables(QSql::Tables).contains(kServiceSettingsTableName, Qt::CaseSensitive);
    CreateTableIfMissing(m_database, kServiceSettingsTableName, kServiceSettingsTableCreate);
    if (!existed)
        Save({{LogRetentionKey, LogRetentionDefault}});
}

void ServiceSettingsTable::GetAll(std::map<std::string, std::string>& settings)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_SERVICE_SETTINGS]"));
    while (query.next())
        settings.emplace(query.value(0).toString().toStdString(), query.value(1).toString().toStdString());
}

void ServiceSettingsTable::Save(const std::map<std::string, std::string>& settings)
{
    // Each entry is its own statement: when one fails, the entries before it have already run, and
    // only a transaction around the call can undo them.
    for (const auto& [key, value] : settings) {
        QSqlQuery query(*m_database);
        PrepareOrThrow(query, QStringLiteral("INSERT OR REPLACE INTO [T_SERVICE_SETTINGS] (KEY,VALUE) VALUES (?, ?)"));
        query.addBindValue(QString::fromStdString(key));
        query.addBindValue(QString::fromStdString(value));
        ExecOrThrow(query);
    }
}

} // namespace Corvane::Core
