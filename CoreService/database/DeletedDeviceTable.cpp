/*
 * Stores removed devices in one SQLite table over a database connection it does not own, and reads
 * them back into a map keyed by device ID. Save puts rows in, GetAll reads them out and
 * RemoveBefore drops them by age, so CreateTable has to come before these three on a new database.
 * Values travel by position, both when bound and when read.
 */
#include "DeletedDeviceTable.h"

#include "LogTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

using namespace LogSql;

namespace {
const QString kDeletedDeviceTableName = QStringLiteral("T_DELETED_DEVICE");
const QString kDeletedDeviceTableCreate = QStringLiteral(
    "CREATE TABLE [T_DELETED_DEVICE]([DEVICE_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY ,"
    "[CREATE_TIME] INTEGER ,[MODEL] VARCHAR(128),[MAC] VARCHAR(128),[NAME] VARCHAR(128))");
} // namespace

DeletedDeviceTable::DeletedDeviceTable(QSqlDatabase* database)
    : m_database(database)
{
}

void DeletedDeviceTable::CreateTable()
{
    CreateTableIfMissing(m_database, kDeletedDeviceTableName, kDeletedDeviceTableCreate);
}

void DeletedDeviceTable::GetAll(const std::shared_ptr<std::map<std::string, DeletedDevice>>& devices)
{
    QSqlQuery query(*m_database);
    Exec(query, QStringLiteral("SELECT * FROM [T_DELETED_DEVICE]"));
    // SELECT * gives the columns in the table's own order, so the indexes 0 to 4 below must change
    // together with the CREATE TABLE text.
    while (query.next()) {
        DeletedDevice device;
        device.deviceID = Text(query.value(0));
        device.createTime = Int64(query.value(1));
        device.model = Text(query.value(2));
        device.mac = Text(query.value(3));
        device.name = Text(query.value(4));
        devices->emplace(device.deviceID, std::move(device));
    }
}

void DeletedDeviceTable::RemoveBefore(std::int64_t limit)
{
    QSqlQuery query(*m_database);
    Prepare(query, QStringLiteral("DELETE FROM [T_DELETED_DEVICE] WHERE CREATE_TIME<=?"));
    // std::int64_t is long on some platforms, where a direct QVariant constructor call is
    // ambiguous; naming qlonglong settles the type.
    query.addBindValue(QVariant::fromValue<qlonglong>(limit));
    Exec(query);
}

void DeletedDeviceTable::Save(const DeletedDevice& device)
{
    QSqlQuery query(*m_database);
    Prepare(query, QStringLiteral("INSERT OR REPLACE INTO [T_DELETED_DEVICE] (DEVICE_ID,CREATE_TIME,MODEL,MAC,NAME) "
                                  "VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(Text(device.deviceID));
    query.addBindValue(QVariant::fromValue<qlonglong>(device.createTime));
    query.addBindValue(Text(device.model));
    query.addBindValue(Text(device.mac));
    query.addBindValue(Text(device.name));
    Exec(query);
}

} // namespace Corvane::Core
