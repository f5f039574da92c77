/*
 * Checks how a device is mapped to its row in T_DEVICE and back, including what does not survive
 * the trip. The table has one port column, filled from the HTTPS or the HTTP port depending on
 * isSSL, and the password is stored enciphered. Saving an id again replaces its row, while GetAll
 * leaves entries the caller already holds alone. Save can also be given another connection to the
 * same file.
 */
#include "SqliteTestConnection.h"

#include <database/DeviceTable.h>

#include <gtest/gtest.h>

using namespace Corvane::Core;

namespace {

// The names and the password hold quotes and SQL text, which must come back unchanged. The four
// protocol and connection numbers run from 1 to 4, so that two swapped columns would show.
Device MakeDevice(const std::string& id)
{
    Device device;
    device.deviceID = id;
    device.modelName = "XRN-'1610'";
    device.name = "Lobby \"NVR\"; DROP TABLE T_DEVICE;--";
    device.macAddress = "00:16:6C:AB:CD:EF";
    device.deviceType = 2;
    DeviceConnectionInfo& info = device.connectionInfo;
    info.use = false;
    info.deviceProtocolType = 1;
    info.mediaProtocolType = 2;
    info.connectionType = 3;
    info.connectedType = 4;
    info.isSSL = true;
    info.host = "nvr.example.local";
    info.httpPort = 8080;
    info.httpsPort = 8443;
    info.rtspPort = 1554;
    info.productP2PID = "P2P-1";
    info.user = "admin";
    info.password = "s3cr'et";
    info.usageDtlsMode = false;
    info.registrationMsec = 123456;
    return device;
}

class DeviceTableTest : public ::testing::Test
{
protected:
    void SetUp() override { table.CreateTable(); }

    // EXPECT_EQ does not end the test: for a missing id, operator[] then yields a default Device
    // and the caller's own checks run against that.
    Device ReadBack(const std::string& id)
    {
        std::map<std::string, Device> devices;
        table.GetAll(devices);
        EXPECT_EQ(devices.count(id), 1u);
        return devices[id];
    }

    CorvaneTest::SqliteTestConnection connection;
    DeviceTable table{connection.database()};
};

} // namespace

TEST_F(DeviceTableTest, DeviceRoundTripsWithEncipheredPassword)
{
    const Device saved = MakeDevice("dev-1");
    table.Save(saved);

    // isSSL is true, so PORT takes httpsPort, 8443, and the 8080 of httpPort is not kept.
    EXPECT_EQ(connection.Sql("SELECT typeof(PASSWORD), PORT FROM T_DEVICE;"), "blob|8443");
    // The piece before the apostrophe is enough to look for and needs no escaping; 0 means it is
    // not found in the blob.
    EXPECT_EQ(connection.Sql("SELECT instr(PASSWORD, 's3cr') FROM T_DEVICE;"), "0");

    const Device read = ReadBack("dev-1");
    const DeviceConnectionInfo& info = read.connectionInfo;
    EXPECT_EQ(read.modelName, saved.modelName);
    EXPECT_EQ(read.name, saved.name);
    EXPECT_EQ(read.macAddress, "00:16:6C:AB:CD:EF");
    // Derived from the device's MAC address by dropping the colons.
    EXPECT_EQ(info.macAddress, "00166CABCDEF");
    EXPECT_EQ(read.deviceType, 2);
    EXPECT_FALSE(info.use);
    EXPECT_EQ(info.deviceProtocolType, 1);
    EXPECT_EQ(info.mediaProtocolType, 2);
    EXPECT_EQ(info.connectionType, 3);
    EXPECT_EQ(info.connectedType, 4);
    EXPECT_TRUE(info.isSSL);
    EXPECT_EQ(info.host, saved.connectionInfo.host);
    // The single stored port is read into both fields, so the 8080 that was saved comes back as
    // 8443.
    EXPECT_EQ(info.httpPort, 8443);
    EXPECT_EQ(info.httpsPort, 8443);
    // The device was saved with 1554: the RTSP port is not kept and reads as 554.
    EXPECT_EQ(info.rtspPort, 554);
    EXPECT_EQ(info.productP2PID, "P2P-1");
    EXPECT_EQ(info.user, "admin");
    EXPECT_EQ(info.password, "s3cr'et");
    EXPECT_FALSE(info.usageDtlsMode);
    EXPECT_EQ(info.registrationMsec, 123456);
}

TEST_F(DeviceTableTest, ColumnMappingEdgeCases)
{
    Device plain = MakeDevice("dev-2");
    // With SSL off the other port is chosen: PORT holds 8080 and both fields read 8080.
    plain.connectionInfo.isSSL = false;
    plain.connectionInfo.password.clear();
    plain.macAddress = "00166CABCDEF";
    table.Save(plain);

    // An empty password is enciphered as well, which gives 16 bytes and not an empty blob.
    EXPECT_EQ(connection.Sql("SELECT PORT, length(PASSWORD) FROM T_DEVICE;"), "8080|16");
    Device read = ReadBack("dev-2");
    EXPECT_EQ(read.connectionInfo.httpPort, 8080);
    EXPECT_EQ(read.connectionInfo.httpsPort, 8080);
    EXPECT_TRUE(read.connectionInfo.password.empty());
    EXPECT_EQ(read.connectionInfo.macAddress, "00166CABCDEF");

    // A row written before the DTLS and registration columns were filled.
    connection.Sql("UPDATE T_DEVICE SET USAGE_DTLS_MODE=NULL, REGISTRATION_MSEC=NULL, PASSWORD=NULL;");
    read = ReadBack("dev-2");
    EXPECT_FALSE(read.connectionInfo.usageDtlsMode);
    EXPECT_EQ(read.connectionInfo.registrationMsec, 0);
    // NULL is a second form of no password, beside the enciphered empty one above.
    EXPECT_TRUE(read.connectionInfo.password.empty());
}

TEST_F(DeviceTableTest, SaveReplacesGetAllKeepsHeldEntriesRemoveDeletes)
{
    table.Save(MakeDevice("dev-1"));
    Device changed = MakeDevice("dev-1");
    changed.name = "renamed";
    table.Save(changed);
    EXPECT_EQ(connection.Sql("SELECT count(*), NAME FROM T_DEVICE;"), "1|renamed");

    std::map<std::string, Device> devices;
    // Held under the same id as the stored row, whose name is "renamed", so an overwrite by GetAll
    // would show.
    devices["dev-1"].name = "held";
    table.GetAll(devices);
    EXPECT_EQ(devices["dev-1"].name, "held");

    // Through a second connection, as a whole-table rewrite does.
    {
        const QString name = QStringLiteral("device-table-second");
        {
            // The inner block ends the life of this handle before removeDatabase, because Qt warns
            // about a connection still in use when a QSqlDatabase object for it exists.
            QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            second.setDatabaseName(QString::fromStdString(connection.path()));
            ASSERT_TRUE(second.open());
            table.Save(MakeDevice("dev-3"), second);
            second.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    table.Remove("dev-1");
    // Seeing dev-3 here shows that the save through the second connection reached the same file.
    EXPECT_EQ(connection.Sql("SELECT DEVICE_ID FROM T_DEVICE;"), "dev-3");

    table.CreateTable(); // existing table: left alone
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_DEVICE;"), "1");
}
