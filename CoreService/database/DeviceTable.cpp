/*
 * Maps registered devices to rows of one SQLite table and back. Save flattens a device and its
 * connection info into 18 positional values, and GetAll rebuilds both from the same column
 * positions. The password passes through the cipher in both directions, so rows are readable only
 * with a cipher that matches the one that wrote them. The connection is borrowed and must outlive
 * the object, and the table must exist before rows are read or written.
 */
#include "DeviceTable.h"

#include "ManagementTableSupport.h"

#include <Crypto/AesCipher.h>
#include <Log.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
const QString kDeviceTableName = QStringLiteral("T_DEVICE");
// GetAll reads these columns by index 0 to 17 from a SELECT *, so a column inserted in the middle
// shifts the fields after it. Change this text, GetAll and Save together.
const QString kDeviceTableCreate = QStringLiteral(
    "CREATE TABLE [T_DEVICE]( [DEVICE_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY"
    ",[USE] BOOLEAN NULL DEFAULT 1"
    ",[DEVICE_PROTOCOL_TYPE] INTEGER"
    ",[MEDIA_PROTOCOL_TYPE] INTEGER"
    ",[CONNECTION_TYPE] INTEGER"
    ",[CONNECTED_TYPE] INTEGER"
    ",[IS_SSL] BOOLEAN NULL DEFAULT 0"
    ",[HOST] VARCHAR(128)"
    ",[PORT] INTEGER"
    ",[PRODUCT_P2P_ID] VARCHAR(64)"
    ",[DEVICE_TYPE] INTEGER"
    ",[USERNAME] VARCHAR(128)"
    ",[PASSWORD] VARCHAR(128)"
    ",[MODEL] VARCHAR(128)"
    ",[MAC] VARCHAR(128)"
    ",[NAME] VARCHAR(128)"
    ",[USAGE_DTLS_MODE] BOOLEAN NULL DEFAULT 1"
    ",[REGISTRATION_MSEC] INTEGER"
    ")");

std::string Text(const QVariant& value)
{
    return value.toString().toStdString();
}

QString Text(const std::string& value)
{
    return QString::fromStdString(value);
}
} // namespace

DeviceTable::DeviceTable(QSqlDatabase* database)
    : m_database(database)
    , m_cipher(std::make_unique<AesCipher>())
{
}

// Defined here, where AesCipher is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
DeviceTable::~DeviceTable() = default;

void DeviceTable::CreateTable()
{
    CreateTableIfMissing(m_database, kDeviceTableName, kDeviceTableCreate);
}

void DeviceTable::GetAll(std::map<std::string, Device>& devices)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_DEVICE]"));
    while (query.next()) {
        Device device;
        DeviceConnectionInfo& info = device.connectionInfo;
        device.deviceID = Text(query.value(0));
        info.use = query.value(1).toBool();
        info.deviceProtocolType = query.value(2).toInt();
        info.mediaProtocolType = query.value(3).toInt();
        info.connectionType = query.value(4).toInt();
        info.connectedType = query.value(5).toInt();
        info.isSSL = query.value(6).toBool();
        info.host = Text(query.value(7));
        const auto port = static_cast<std::uint16_t>(query.value(8).toUInt());
        // One PORT column serves both ports. Save stores the port that isSSL selects, so a device
        // with HTTP 80, HTTPS 443 and isSSL set is stored as 443 and reads back with 443 in both
        // fields.
        info.httpPort = port;
        info.httpsPort = port;
        info.productP2PID = Text(query.value(9));
        device.deviceType = query.value(10).toInt();
        info.user = Text(query.value(11));
        const QByteArray cipherText = query.value(12).toByteArray();
        // A NULL or empty column means no password and never reaches the cipher.
        info.password = cipherText.isEmpty() ? std::string() : m_cipher->Decrypt(cipherText).toStdString();
        device.modelName = Text(query.value(13));
        device.macAddress = Text(query.value(14));
        // The connection info gets the address without colons, so "00:1A:2B" becomes "001A2B"
        // there, while the device keeps the stored form. Save writes the device's form only.
        info.macAddress = QString::fromStdString(device.macAddress).remove(QLatin1Char(':')).toStdString();
        device.name = Text(query.value(15));
        info.usageDtlsMode = query.value(16).toBool();
        info.registrationMsec = query.value(17).toInt();
        CLOG_DEBUG(LogTag::Service, "DeviceTable::GetAll ip:{}, use:{}, usageDtlsMode:{}", info.host, info.use,
                   info.usageDtlsMode);
        // The map's pair builds its key before its value, so deviceID is copied before the device
        // is moved from.
        devices.emplace(device.deviceID, std::move(device));
    }
}

void DeviceTable::Remove(const std::string& deviceID)
{
    // An ID without a row deletes nothing, which SQL does not count as an error.
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_DEVICE] WHERE DEVICE_ID=?"));
    query.addBindValue(Text(deviceID));
    ExecOrThrow(query);
}

void DeviceTable::Save(const Device& device)
{
    Save(device, *m_database);
}

// Only the connection differs from the other overload: the query runs on `database`, m_database is
// not touched, and the cipher is still this object's. That keeps the write within the transaction
// of the given connection.
void DeviceTable::Save(const Device& device, QSqlDatabase& database)
{
    const DeviceConnectionInfo& info = device.connectionInfo;
    QSqlQuery query(database);
    PrepareOrThrow(query, QStringLiteral(
        "INSERT OR REPLACE INTO [T_DEVICE] (DEVICE_ID, USE, DEVICE_PROTOCOL_TYPE, MEDIA_PROTOCOL_TYPE, "
        "CONNECTION_TYPE, CONNECTED_TYPE, IS_SSL, HOST, PORT, PRODUCT_P2P_ID, DEVICE_TYPE, USERNAME, PASSWORD, "
        "MODEL, MAC, NAME, USAGE_DTLS_MODE, REGISTRATION_MSEC) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The bind order must follow the column list above, since the placeholders carry no names.
    query.addBindValue(Text(device.deviceID));
    query.addBindValue(info.use);
    query.addBindValue(info.deviceProtocolType);
    query.addBindValue(info.mediaProtocolType);
    query.addBindValue(info.connectionType);
    query.addBindValue(info.connectedType);
    query.addBindValue(info.isSSL);
    query.addBindValue(Text(info.host));
    query.addBindValue(static_cast<int>(info.isSSL ? info.httpsPort : info.httpPort));
    query.addBindValue(Text(info.productP2PID));
    query.addBindValue(device.deviceType);
    query.addBindValue(Text(info.user));
    query.addBindValue(m_cipher->Encrypt(Text(info.password)));
    query.addBindValue(Text(device.modelName));
    query.addBindValue(Text(device.macAddress));
    query.addBindValue(Text(device.name));
    query.addBindValue(info.usageDtlsMode);
    query.addBindValue(info.registrationMsec);
    CLOG_DEBUG(LogTag::Service, "DeviceTable::Save ip:{}, use:{}, usageDtlsMode:{}", info.host, info.use,
               info.usageDtlsMode);
    ExecOrThrow(query);
}

} // namespace Corvane::Core
