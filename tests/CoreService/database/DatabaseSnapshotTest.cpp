// DatabaseSnapshot on a live management database (open, in WAL mode, its
// rows partly still in the log): the copy with and without the device
// credentials, a write in progress left out, and the failures.

#include "ManagementDatabaseTestSupport.h"

#include <Crypto/AesCipher.h>
#include <Records/Device.h>
#include <database/DatabaseSnapshot.h>
#include <database/DeviceTable.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <map>
#include <optional>
#include <string>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

// Holds a live database with one committed device, which has a user name, a password and the use
// flag set. The database stays open while a test runs, so a snapshot of LivePath() is taken from a
// file that another connection is using.
class DatabaseSnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(live.Open(QString::fromStdString(liveDir.path())));
        Device device;
        device.deviceID = "dev-1";
        // Set so that clearing shows: the copy without credentials must read USE as 0.
        device.connectionInfo.use = true;
        device.connectionInfo.user = "secret-user-name";
        device.connectionInfo.password = "secret-password";
        live.Run([&] {
            live.Transaction();
            live.GetDeviceTable().Save(device);
            // Without the commit the row would be missing from the snapshots, as dev-2 is in the
            // test of a write in progress.
            live.Commit();
        });
    }

    // The image written out as a database file for the sqlite3 tool.
    std::string Written(const QByteArray& image)
    {
        const std::string path = copyDir.file("copy.sqlite");
        WriteFile(path, image.toStdString());
        return path;
    }

    QString LivePath() const { return QString::fromStdString(ManagementPath(liveDir)); }

    // Members are destroyed in reverse order, so live is gone before the directory that holds its
    // file.
    TempDir liveDir;
    TempDir copyDir;
    ManagementDatabase live{FixedEnvironment()};
};

TEST_F(DatabaseSnapshotTest, WithoutCredentialsTheCopyHoldsNone)
{
    QByteArray image;
    // The second argument is the enciphered empty password that takes the place of the stored one.
    // It is 16 bytes long, hence the 16 in the row read back below.
    ASSERT_TRUE(DatabaseSnapshot::Take(LivePath(), AesCipher().Encrypt(QString()), image));
    const std::string copy = Written(image);
    EXPECT_EQ(Sqlite3(copy, "SELECT DEVICE_ID, USERNAME, length(PASSWORD), USE FROM T_DEVICE;"), "dev-1||16|0");
    // Searches the raw bytes, since SQLite can leave old content in unused parts of a page after
    // an UPDATE, where a query would not show it.
    EXPECT_EQ(image.indexOf("secret-user-name"), -1);
    EXPECT_EQ(Sqlite3(copy, "PRAGMA integrity_check;"), "ok");
    // The live file keeps its credentials.
    std::map<std::string, Device> devices;
    live.Run([&] { live.GetDeviceTable().GetAll(devices); });
    EXPECT_EQ(devices.at("dev-1").connectionInfo.password, "secret-password");
    EXPECT_EQ(devices.at("dev-1").connectionInfo.user, "secret-user-name");
}

TEST_F(DatabaseSnapshotTest, WithCredentialsTheCopyKeepsThem)
{
    QByteArray image;
    ASSERT_TRUE(DatabaseSnapshot::Take(LivePath(), std::nullopt, image));
    EXPECT_EQ(Sqlite3(Written(image), "SELECT USERNAME, USE FROM T_DEVICE;"), "secret-user-name|1");
    EXPECT_NE(image.indexOf("secret-user-name"), -1);
}

TEST_F(DatabaseSnapshotTest, AWriteInProgressIsNotInTheCopy)
{
    Device second;
    second.deviceID = "dev-2";
    live.Transaction();
    live.Run([&] { live.GetDeviceTable().Save(second); });
    QByteArray image;
    // Kept in a variable so that the rollback runs first: a failing ASSERT_TRUE leaves the test at
    // once and would skip it.
    const bool taken = DatabaseSnapshot::Take(LivePath(), std::nullopt, image);
    live.Rollback();
    ASSERT_TRUE(taken);
    EXPECT_EQ(Sqlite3(Written(image), "SELECT group_concat(DEVICE_ID) FROM T_DEVICE;"), "dev-1");
}

TEST_F(DatabaseSnapshotTest, CredentialsThatCannotBeClearedFailTheCopy)
{
    // A trigger is part of the schema and goes with the database. This one aborts an UPDATE of
    // T_DEVICE, so the credentials cannot be overwritten.
    Sqlite3(ManagementPath(liveDir), "CREATE TRIGGER keep BEFORE UPDATE ON T_DEVICE "
                                     "BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    QByteArray image;
    EXPECT_FALSE(DatabaseSnapshot::Take(LivePath(), AesCipher().Encrypt(QString()), image));
    // The caller must not be handed a copy that still holds the credentials.
    EXPECT_TRUE(image.isEmpty());
    // With no replacement password there is nothing to update and the trigger does not fire, so
    // the failure above came from the clearing alone.
    EXPECT_TRUE(DatabaseSnapshot::Take(LivePath(), std::nullopt, image));
}

TEST_F(DatabaseSnapshotTest, MissingFileFailsAndCreatesNothing)
{
    TempDir empty;
    QByteArray image;
    EXPECT_FALSE(DatabaseSnapshot::Take(QString::fromStdString(ManagementPath(empty)), std::nullopt, image));
    // SQLite by default creates a missing file when it opens one, which would leave an empty
    // database behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(ManagementPath(empty))));
}

} // namespace
