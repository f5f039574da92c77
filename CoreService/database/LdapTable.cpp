#include "LdapTable.h"

#include "ManagementTableSupport.h"

#include <Log.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
const QString kLdapTableName = QStringLiteral("T_LDAP");
const QString kLdapTableCreate = QStringLiteral(
    "CREATE TABLE [T_LDAP]([SERVER_URL] TEXT, [ADMIN_DN] TEXT, [SEARCHBASE] TEXT, [SEARCHFILTER] TEXT)");
} // namespace

LdapTable::LdapTable(QSqlDatabase* database)
    : m_database(database)
{
}

void LdapTable::CreateTable()
{
    CreateTableIfMissing(m_database, kLdapTableName, kLdapTableCreate);
}

void LdapTable::Get(LdapSetting& setting)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_LDAP]"));
    while (query.next()) {
        setting.serverUrl = query.value(0).toString().toStdString();
        setting.adminDN = query.value(1).toString().toStdString();
        setting.searchBase = query.value(2).toString().toStdString();
        setting.searchFilter = query.value(3).toString().toStdString();
    }
}

void LdapTable::Remove()
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("DELETE FROM [T_LDAP]"));
}

void LdapTable::Save(const LdapSetting& setting)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral(
        "INSERT INTO [T_LDAP] (SERVER_URL, ADMIN_DN, SEARCHBASE, SEARCHFILTER) VALUES (?, ?, ?, ?)"));
    query.addBindValue(QString::fromStdString(setting.serverUrl));
    query.addBindValue(QString::fromStdString(setting.adminDN));
    query.addBindValue(QString::fromStdString(setting.searchBase));
    query.addBindValue(QString::fromStdString(setting.searchFilter));
    ExecOrThrow(query);
    CLOG_INFO(LogTag::Service, "[T_LDAP] LdapTable::Save end");
}

} // namespace Corvane::Core
