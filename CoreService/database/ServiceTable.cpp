/*
 * Keeps the id, type, version and platform texts of a service in T_SERVICE. Save writes whole rows
 * and Get copies them into a record the caller supplies, by column position, so the order in
 * CreateTable and the indexes in Get must change together.
 */
#include "ServiceTable.h"

#include "ManagementTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

ServiceTable::ServiceTable(QSqlDatabase* database)
    : m_database(database)
{
}

void ServiceTable::CreateTable()
{
    CreateTableIfMissing(m_database, QStringLiteral("T_SERVICE"),
                         QStringLiteral("CREATE TABLE [T_SERVICE]("
                                        "[SERVICE_ID] VARCHAR(40) NOT NULL PRIMARY KEY"
                                        ",[TYPE] INTEGER NOT NULL DEFAULT 0"
                                        ",[VERSION] VARCHAR(40)"
                                        ",[OS_PLATFORM] VARCHAR(128)"
                                        ",[OS_VERSION] VARCHAR(128))"));
}

void ServiceTable::Get(ServiceInformation& info)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_SERVICE]"));
    // Each row overwrites all five fields, so nothing is merged between rows.
    while (query.next()) {
        info.serviceID = query.value(0).toString().toStdString();
        info.type = query.value(1).toInt();
        info.version = query.value(2).toString().toStdString();
        info.osPlatform = query.value(3).toString().toStdString();
        info.osVersion = query.value(4).toString().toStdString();
    }
}

void ServiceTable::Save(const ServiceInformation& info)
{
    QSqlQuery query(*m_database);
    // The replacement goes by SERVICE_ID: saving the same id again overwrites its row, while a
    // different id adds a second row and leaves the first in place.
    PrepareOrThrow(query, QStringLiteral("INSERT OR REPLACE INTO [T_SERVICE] "
                                         "(SERVICE_ID,TYPE,VERSION,OS_PLATFORM,OS_VERSION) "
                                         "VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(ToText(info.serviceID));
    query.addBindValue(info.type);
    query.addBindValue(ToText(info.version));
    query.addBindValue(ToText(info.osPlatform));
    query.addBindValue(ToText(info.osVersion));
    ExecOrThrow(query);
}

} // namespace Corvane::Core
