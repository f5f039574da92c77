// DatabaseManager: open, load into the caches, close, local login, channel
// status and the small cache helpers, on real files.

#include "DatabaseManagerTestSupport.h"

#include <Crypto/PasswordDigest.h>
#include <database/ManagementDatabase.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

// True for a file as well as a folder; the tests use it for both.
bool Exists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

// Compares the caches after Open with the same data read straight from the database files, then
// repeats this after a close and a change made from outside.
TEST(DatabaseManagerLoadTest, LoadedCachesEqualWhatSqliteReads)
{
    TempDir dir;
    WriteScenario(dir);
    auto m = MakeManager(dir);
    ASSERT_TRUE(m->Open());
    // Only the table side goes through Sorted, so CacheView must already give its lines in sorted
    // order for the two texts to match.
    EXPECT_EQ(CacheView(*m), Sorted(TableView(dir)));
    // Run-time records made by the load: one status per device, one channel
    // status (3, without a channel record) per stored channel.
    EXPECT_EQ(RuntimeView(*m).substr(0, RuntimeView(*m).find("channelx")),
              "status|dev-1|0;1=3;2=3\nstatus|dev-2|0;1=3\n");
    EXPECT_EQ(m->GetLogRetentionTimeMsec(), 7 * DatabaseManager::DayMsec);
    // An empty resource list is not the same as none: this group has a list with no devices in it,
    // while the group made by SetupService has no list at all.
    ASSERT_TRUE(m->GetUserGroups().at("g-admin").resources.has_value());
    EXPECT_TRUE(m->GetUserGroups().at("g-admin").resources->devices.empty());
    EXPECT_EQ(m->GetChannelGroups().at("web-1"), "grp-B");

    // Close empties the id-keyed caches; a second Open loads them again
    // without mixing in entries of the first load.
    m->Close();
    EXPECT_TRUE(m->GetUsers().empty());
    EXPECT_TRUE(m->GetDevices().empty());
    EXPECT_EQ(m->GetServiceInformation().serviceID, "");
    // The row is deleted while the manager is closed. If the channel-to-group map kept entries of
    // the first load, web-1 would still be found after the second Open.
    Sqlite3(ManagementPath(dir), "DELETE FROM T_GROUP_MAPPING WHERE CHANNEL_ID='web-1';");
    ASSERT_TRUE(m->Open());
    EXPECT_EQ(m->GetChannelGroups().count("web-1"), 0u);
    EXPECT_EQ(CacheView(*m), Sorted(TableView(dir)));
}

TEST(DatabaseManagerLoadTest, FirstStartCreatesFolderAndEmptyDatabase)
{
    TempDir dir;
    DatabaseManager::Options options;
    // None of the three nested folders exists yet, so Open has to make the whole chain before it
    // can create the database file.
    options.dataDirectory = QString::fromStdString(dir.file("a/b/data"));
    options.environment = FixedEnvironment();
    DatabaseManager m(options);
    ASSERT_TRUE(m.Open());
    EXPECT_TRUE(Exists(dir.file("a/b/data/management.sqlite")));
    // The ID "None" stands for a service that has not been set up; it is a real value in the
    // cache, not an empty string.
    EXPECT_EQ(m.GetServiceInformation().serviceID, "None");
    EXPECT_EQ(m.GetServiceInformation().version, "v0.9.0_20210501");
    EXPECT_FALSE(m.GetServiceInformation().osPlatform.empty());
    EXPECT_TRUE(m.GetUsers().empty());
    // With no retention setting stored, the default is 30 days: 30 * 86400000 = 2592000000 ms.
    EXPECT_EQ(m.GetLogRetentionTimeMsec(), 2592000000);
    ASSERT_TRUE(m.GetEventEmail());
    EXPECT_EQ(m.GetEventEmail()->interval, 5);
    m.Close();
}

TEST(DatabaseManagerLoadTest, RestoreFolderThatCannotBeUsedKeepsLiveDatabase)
{
    TempDir dir;
    WriteScenario(dir);
    // A Restore folder found at Open is taken as a prepared restore. Its file is plain text here,
    // so the restore fails, yet Open itself succeeds on the live database; the failure shows only
    // in LastRestoreResult, and the folder is removed so that the next Open does not try it again.
    QDir().mkpath(QString::fromStdString(dir.file("Restore")));
    WriteFile(dir.file("Restore/management.sqlite"), "this is no database");
    auto m = MakeManager(dir);
    ASSERT_TRUE(m->Open());
    EXPECT_FALSE(Exists(dir.file("Restore")));
    EXPECT_EQ(m->LastRestoreResult(), ErrorCode::RestoreServiceError);
    EXPECT_EQ(m->GetServiceInformation().serviceID, "svc-1");
    EXPECT_EQ(m->GetUsers().size(), 4u);
}

TEST(DatabaseManagerLoadTest, FileThatDoesNotLoadFailsOpen)
{
    TempDir dir;
    // 4096 bytes without the SQLite file header, so the file cannot be read as a database.
    WriteFile(ManagementPath(dir), std::string(4096, 'x'));
    auto m = MakeManager(dir);
    EXPECT_FALSE(m->Open());
    // The unreadable file must stay byte for byte as it was: a failed Open may not put an empty
    // database in its place.
    EXPECT_EQ(ReadFile(ManagementPath(dir)), std::string(4096, 'x'));
}

TEST(DatabaseManagerLoadTest, Login)
{
    TempDir dir;
    WriteScenario(dir);
    // The digest is made from the user ID, not the login ID, together with the password. It is
    // written before Open so that the load brings it into the user cache.
    const std::string digest = PasswordDigest("u-ops1", "s3cret!");
    Sqlite3(ManagementPath(dir), "UPDATE T_USER SET PASSWORD='" + digest + "' WHERE USER_ID='u-ops1';");
    auto m = MakeManager(dir);
    ASSERT_TRUE(m->Open());
    // With hashed set, password holds a finished digest instead of plain text. userID is the value
    // expected in the output argument: it is filled in once the login ID is found, even when the
    // password is wrong, and stays empty for an unknown login ID.
    struct Case
    {
        const char* login;
        std::string password;
        bool hashed;
        ErrorCode expected;
        const char* userID;
    };
    // A digest cut to 63 characters fails, so a matching prefix is not enough, and the plain
    // password fails when it is passed as a digest. OPS1 fails because login IDs are
    // case-sensitive. The directory user gets LdapUser whatever the password, even an empty one,
    // so a caller must not read that result as a completed login.
    const Case cases[] = {
        {"ops1", "s3cret!", false, ErrorCode::Success, "u-ops1"},
        {"ops1", digest, true, ErrorCode::Success, "u-ops1"},
        {"ops1", "s3cret", false, ErrorCode::AuthenticationFailed, "u-ops1"},
        {"ops1", digest.substr(0, 63), true, ErrorCode::AuthenticationFailed, "u-ops1"},
        {"ops1", "s3cret!", true, ErrorCode::AuthenticationFailed, "u-ops1"},
        {"OPS1", "s3cret!", false, ErrorCode::AuthenticationFailed, ""},
        {"nobody", "x", false, ErrorCode::AuthenticationFailed, ""},
        {"ldapuser", "anything", false, ErrorCode::LdapUser, "u-ldap"},
        {"ldapuser", "", true, ErrorCode::LdapUser, "u-ldap"},
    };
    for (const Case& c : cases) {
        // Fresh for each case; otherwise the ID found by an earlier case could remain in it and
        // satisfy or break the next check.
        std::string userID;
        EXPECT_EQ(m->Login(userID, c.login, c.password, c.hashed), c.expected) << c.login << " " << c.password;
        EXPECT_EQ(userID, c.userID) << c.login;
    }
    EXPECT_TRUE(m->HasLoginId("ops2"));
    EXPECT_FALSE(m->HasLoginId("Ops2"));
    EXPECT_TRUE(m->HasUserGroup("g-ops"));
    EXPECT_TRUE(m->HasEventRule("rule-1"));
    EXPECT_FALSE(m->HasEventRule("rule-2"));
}

TEST(DatabaseManagerLoadTest, LogRetention)
{
    struct Case
    {
        const char* value; // nullptr: no setting row
        std::int64_t expected;
    };
    // A value counts when the whole text is a positive decimal number, with an optional plus sign;
    // a blank, trailing letters, zero or a minus gives the 30-day default. The product must also
    // fit in 64 bits: 106751991167 * 86400000 = 9223372036828800000 is just below the limit of
    // 9223372036854775807, so that is the largest number of days accepted.
    const Case cases[] = {
        {"7", 604800000},
        {"+7", 604800000},
        {"30", 2592000000},
        {"1", 86400000},
        {"0", 2592000000},
        {"-", 2592000000},
        {"-3", 2592000000},
        {"", 2592000000},
        {"7days", 2592000000},
        {" 7", 2592000000},
        {"99999999999999999999", 2592000000},
        {"9223372036854775807", 2592000000}, // days in range, milliseconds not
        {"106751991167", 106751991167LL * 86400000},
        {nullptr, 2592000000},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and manager, as the setting is changed in the file before
        // Open loads it.
        TempDir dir;
        WriteScenario(dir);
        Sqlite3(ManagementPath(dir), c.value ? "UPDATE T_SERVICE_SETTINGS SET VALUE='" + std::string(c.value) +
                                                   "' WHERE KEY='LOG_RETENTION_TIME_DAY';"
                                             : std::string("DELETE FROM T_SERVICE_SETTINGS;"));
        auto m = MakeManager(dir);
        ASSERT_TRUE(m->Open());
        EXPECT_EQ(m->GetLogRetentionTimeMsec(), c.expected) << (c.value ? c.value : "(none)");
    }
}

// Builds profile information keyed by channel and then by alias. Channel 1 has alias 1 (profile
// 101, 1920x1080) and alias 2 (profile 102, 640x360); channel 2 has alias 1 only. The tests below
// look up these numbers.
DeviceProfileInfo Profiles(const std::string& deviceID)
{
    DeviceProfileInfo info;
    info.deviceID = deviceID;
    auto add = [&](const std::string& channel, const std::string& alias, const std::string& profileID, int w, int h) {
        VideoProfileInfo p;
        p.deviceID = deviceID;
        p.channelID = channel;
        p.profileID = profileID;
        p.aliasID = alias;
        p.width = w;
        p.height = h;
        p.frameRate = 25;
        p.codec = 2;
        info.profiles[channel][alias] = p;
    };
    add("1", "1", "101", 1920, 1080);
    add("1", "2", "102", 640, 360);
    add("2", "1", "201", 1280, 720);
    return info;
}

TEST(DatabaseManagerLoadTest, ChannelStatusAndProfiles)
{
    TempDir dir;
    WriteScenario(dir);
    auto m = MakeManager(dir);
    ASSERT_TRUE(m->Open());

    // The update for channel 1 carries a channel record whose name and high profile ID differ from
    // the stored ones, so the checks can tell which side wins. Channel 7 is not stored for this
    // device and comes without a record.
    ChannelStatus incoming;
    incoming.deviceID = "dev-1";
    incoming.channelID = "1";
    incoming.status = 4;
    DeviceChannel sent;
    sent.deviceID = "dev-1";
    sent.channelID = "1";
    sent.name = "name from the device";
    sent.highProfileID = "9";
    incoming.channel = sent;
    ChannelStatus unknown = incoming;
    unknown.channelID = "7";
    unknown.channel.reset();
    const std::map<std::string, ChannelStatus> update{{"1", incoming}, {"7", unknown}};

    // Without profile information nothing changes.
    const std::string before = RuntimeView(*m) + CacheView(*m);
    // Two ways to the same error: dev-1 is stored but has no profile information yet, and dev-9 is
    // not a device of the scenario.
    EXPECT_EQ(m->UpdateChannelStatus("dev-1", update), ErrorCode::ManagementDatabaseError);
    EXPECT_EQ(m->UpdateChannelStatus("dev-9", update), ErrorCode::ManagementDatabaseError);
    EXPECT_EQ(RuntimeView(*m) + CacheView(*m), before);

    m->SaveDeviceProfileInfo(Profiles("dev-1"));
    // The lookup goes device, channel, alias. A miss at any of the three levels gives an empty
    // string, as the next three checks show for an alias, a channel and a device.
    EXPECT_EQ(m->FindChannelProfile("dev-1", "1", "2"), "102");
    EXPECT_EQ(m->FindChannelProfile("dev-1", "1", "3"), "");
    EXPECT_EQ(m->FindChannelProfile("dev-1", "3", "1"), "");
    EXPECT_EQ(m->FindChannelProfile("dev-2", "1", "1"), "");

    EXPECT_EQ(m->UpdateChannelStatus("dev-1", update), ErrorCode::Success);
    const auto& channel = m->GetDevices().at("dev-1").channels.at("1");
    EXPECT_EQ(channel.name, "Hall"); // the stored name wins
    // The stored ID replaces the 9 that was sent. The width 1920 and the height 360 checked below
    // match aliases 1 and 2 of channel 1 in Profiles, so the sizes come from the saved profile
    // information and not from the update.
    EXPECT_EQ(channel.highProfileID, "1");
    EXPECT_TRUE(channel.filledFromStore);
    EXPECT_EQ(channel.highWidth, 1920);
    EXPECT_EQ(channel.lowHeight, 360);
    const auto& status = m->GetDeviceStatuses().at("dev-1").channelStatuses;
    EXPECT_EQ(status.at("1").status, 4);
    // The status cache keeps the new status number but not the channel record that came with it;
    // channel data lives in the device cache. The entry for channel 7 is dropped instead of
    // creating a status for an unknown channel.
    EXPECT_FALSE(status.at("1").channel.has_value());
    EXPECT_EQ(status.count("7"), 0u);

    // UpdateDeviceName changes the passed device in place: the device and channel 1 get their
    // stored names, while channel 5, which has no stored record, stays marked as not filled.
    Device device;
    device.deviceID = "dev-1";
    device.name = "from device";
    device.channels["1"] = sent;
    device.channels["5"].channelID = "5";
    m->UpdateDeviceName(device, Profiles("dev-1"));
    EXPECT_EQ(device.name, "Lobby NVR");
    EXPECT_EQ(device.channels["1"].name, "Hall");
    EXPECT_FALSE(device.channels["5"].filledFromStore);

    // An unknown ID gives a Device with an empty deviceID, so callers test that field.
    EXPECT_TRUE(m->GetDevice("nope").deviceID.empty());
    EXPECT_EQ(m->GetDevice("dev-2").name, "Door camera");

    m->UpdateDeviceLatestStatus("dev-1", "k", 1);
    m->UpdateDeviceLatestStatus("dev-1", "k", 0);
    EXPECT_EQ(m->GetDeviceLatestStatuses().at("dev-1").at("k"), 0);
}

TEST(DatabaseManagerLoadTest, AddGroupMapping)
{
    TempDir dir;
    WriteScenario(dir);
    auto m = MakeManager(dir);
    ASSERT_TRUE(m->Open());
    const std::string before = TableView(dir);
    // The group is checked before anything is stored, so a request for an unknown group leaves the
    // tables as they were.
    EXPECT_EQ(m->AddGroupMapping("grp-none", {{"dev-2_1", 0}}), ErrorCode::InvalidRequest);
    EXPECT_EQ(TableView(dir), before);

    // dev-2_1 is already in grp-D: the row is stored and the group gets it,
    // while the channel's group stays the earlier one.
    EXPECT_EQ(m->AddGroupMapping("grp-A", {{"web-2", 1}, {"dev-2_1", 0}}), ErrorCode::Success);
    EXPECT_EQ(m->GetChannelGroups().at("web-2"), "grp-A");
    EXPECT_EQ(m->GetChannelGroups().at("dev-2_1"), "grp-D");
    EXPECT_EQ(m->GetGroups().at("grp-A").mappings.count("dev-2_1"), 1u);
    // Two rows for one channel, one for grp-D and one for grp-A: the table allows a channel in
    // several groups, while the channel-to-group map holds a single one.
    EXPECT_EQ(Sqlite3(ManagementPath(dir), "SELECT count(*) FROM T_GROUP_MAPPING WHERE CHANNEL_ID='dev-2_1';"), "2");
}

} // namespace

namespace {

// The program ended in the middle of a restore: the files that were in use
// sit aside and an unproven restored copy is in their place.
TEST(DatabaseManagerLoadTest, InterruptedRestoreIsUndone)
{
    TempDir dir;
    WriteScenario(dir);
    // Taken while the real database is still in place; after the rename the same path names the
    // incomplete copy.
    const std::string expected = Sorted(TableView(dir));
    QDir().mkpath(QString::fromStdString(dir.file("RestorePrevious")));
    // A rename and not a copy, so the path is free and the next statement creates a new file
    // there.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(ManagementPath(dir)),
                              QString::fromStdString(dir.file("RestorePrevious/management.sqlite"))));
    // The version number is the current one but the other tables are absent, so the file looks up
    // to date and still must not be kept.
    Sqlite3(ManagementPath(dir), "CREATE TABLE T_VER(VER INTEGER); INSERT INTO T_VER VALUES(6);");
    auto m = MakeManager(dir);
    ASSERT_TRUE(m->Open());
    // An undone restore is reported as failed even though Open succeeds, and the folder with the
    // set-aside files is gone once they are back in place.
    EXPECT_EQ(m->LastRestoreResult(), ErrorCode::RestoreServiceError);
    EXPECT_EQ(CacheView(*m), expected);
    EXPECT_FALSE(Exists(dir.file("RestorePrevious")));
}

} // namespace
