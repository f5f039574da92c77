/*
 * Keeps cloud account rows in T_CLOUD over a borrowed database connection. The password passes
 * through the table's own cipher on the way in and out, so Get can read back only what a matching
 * cipher wrote.
 */
#include "CloudTable.h"

#include "ManagementTableSupport.h"

#include <Crypto/AesCipher.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
const QString kCloudTableName = QStringLiteral("T_CLOUD");
const QString kCloudTableCreate = QStringLiteral(
    "CREATE TABLE [T_CLOUD](                 [CLOUD_ID] VARCHAR(40) NOT NULL PRIMARY KEY"
    "                ,[USERNAME] VARCHAR(128)                ,[PASSWORD] VARCHAR(128)"
    "                   )");
} // namespace

CloudTable::CloudTable(QSqlDatabase* database)
    : m_database(database)
    , m_cipher(std::make_unique<AesCipher>())
{
}

// Defined here because the header only forward-declares AesCipher, and unique_ptr needs the
// complete type to delete it.
CloudTable::~CloudTable() = default;

void CloudTable::CreateTable()
{
    CreateTableIfMissing(m_database, kCloudTableName, kCloudTableCreate);
}

void CloudTable::Get(CloudInformation& information)
{
    QSqlQuery query(*m_database);
    // The columns come back in CREATE order, and Get relies on positions 0, 1 and 2 being id, user
    // name and password.
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_CLOUD]"));
    while (query.next()) {
        information.cloudID = query.value(0).toString().toStdString();
        information.userName = query.value(1).toString().toStdString();
        information.password = m_cipher->Decrypt(query.value(2).toByteArray()).toStdString();
    }
}

void CloudTable::Save(const CloudInformation& information)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral(
        "INSERT OR REPLACE INTO [T_CLOUD] (CLOUD_ID,USERNAME,PASSWORD) VALUES (?, ?, ?)"));
    query.addBindValue(ToText(information.cloudID));
    query.addBindValue(ToText(information.userName));
    query.addBindValue(m_cipher->Encrypt(ToText(information.password)));
    ExecOrThrow(query);
}

} // namespace Corvane::Core
