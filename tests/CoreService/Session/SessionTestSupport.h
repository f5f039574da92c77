#pragma once

// A user session over real files: "management.sqlite" with the scenario of
// the database tests plus a few restricted users, and "log.sqlite" through a
// running log manager, both in fresh folders. The session and the log
// manager share one settable clock.

#include "../Log/LogTestSupport.h"
#include "../database/DatabaseManagerTestSupport.h"

#include <LogManagerAuditRecords.h>
#include <UserSession.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest {

// Restricted users (type 2 and above) and a four-channel device on top of
// the scenario: "r1" in role g-limited (two of dev-3's channels, a channel
// that dev-3 lacks, dev-1's channel 1, web-2, lay-2 and a layout that does
// not exist), "all1" in role g-all (access to all resources), "orphan" whose
// role does not exist.
inline const char* RestrictedSql()
{
    return R"SQL(
INSERT INTO T_USER_GROUP VALUES('g-limited','limited',0,0,0,0,0,0,0,0,0);
INSERT INTO T_USER_GROUP VALUES('g-all','all',0,0,0,0,0,0,0,0,1);
INSERT INTO T_USER_GROUP_RESOURCE(USER_GROUP_ID,ITEM_TYPE,ITEM_ID,PARENT_ID) VALUES
 ('g-limited',0,'1','dev-3'),('g-limited',0,'3','dev-3'),('g-limited',0,'9','dev-3'),('g-limited',0,'1','dev-1'),
 ('g-limited',1,'web-2',NULL),('g-limited',2,'lay-2',NULL),('g-limited',2,'lay-gone',NULL),('g-all',2,'lay-3',NULL);
INSERT INTO T_USER VALUES('u-r1','r1','digest-r1','g-limited','R One',2,'','',0,'');
INSERT INTO T_USER VALUES('u-all','all1','digest-all','g-all','All',2,'','',0,'');
INSERT INTO T_USER VALUES('u-orphan','orphan','digest-orphan','g-missing','Orphan',3,'','',0,'');
INSERT INTO T_DEVICE(DEVICE_ID,USE,DEVICE_PROTOCOL_TYPE,MEDIA_PROTOCOL_TYPE,CONNECTION_TYPE,CONNECTED_TYPE,IS_SSL,HOST,PORT,PRODUCT_P2P_ID,DEVICE_TYPE,USERNAME,PASSWORD,MODEL,MAC,NAME,USAGE_DTLS_MODE,REGISTRATION_MSEC) VALUES
 ('dev-3',1,1,0,0,0,0,'192.0.2.12',80,'',2,'admin',NULL,'NVR-4','00:16:6C:00:00:03','Four cams',1,0);
INSERT INTO T_CHANNEL(DEVICE_ID,CHANNEL_ID,USE,NAME,HIGH_PROFILE_ID,LOW_PROFILE_ID,FISHEYE_DEWARP_ENABLE,PTZ_ENABLE,DB_FISHEYE_MOUNT,FISHEYE_LENS_TYPE) VALUES
 ('dev-3','1',1,'C1','1','2',0,0,0,''),('dev-3','2',1,'C2','1','2',0,0,0,''),
 ('dev-3','3',1,'C3','1','2',0,0,0,''),('dev-3','4',1,'C4','1','2',0,0,0,'');
INSERT INTO T_GROUP_MAPPING VALUES('grp-D','dev-3_1',0),('grp-D','dev-3_2',0),('grp-A','dev-3_3',0);
INSERT INTO T_LAYOUT VALUES('lay-r1','u-r1','R1 own',0,160,90,0,0,0);
INSERT INTO T_SEQUENCE VALUES('seq-r1','R1 tour','u-r1',0);
)SQL";
}

// Connection state as device clients report it: dev-2 and dev-3 connected
// with per-channel statuses, dev-1 without a status entry.
inline void StoreStatuses(Corvane::Core::DatabaseManager& db)
{
    using Corvane::Core::ChannelStatus;
    using Corvane::Core::DeviceStatus;
    DeviceStatus dev2{"dev-2", 4, {{"1", ChannelStatus{"dev-2", "1", 1, {}}}}};
    DeviceStatus dev3{"dev-3", 4, {}};
    for (const char* channel : {"1", "2", "3", "4"})
        dev3.channelStatuses.emplace(channel, ChannelStatus{"dev-3", channel, 1, {}});
    db.SaveDeviceStatus(dev2);
    db.SaveDeviceStatus(dev3);
    db.GetDeviceStatuses().erase("dev-1"); // not heard of since start
    db.UpdateDeviceLatestStatus("dev-2", "RecordingError", 1);
}

class SessionFixture : public ::testing::Test
{
protected:
    explicit SessionFixture(std::chrono::milliseconds flushPeriod = std::chrono::hours(1))
        : h(flushPeriod)
    {
        WriteScenario(dir);
        Sqlite3(ManagementPath(dir), std::string("BEGIN;") + RestrictedSql() + "COMMIT;");
        db = MakeManager(dir);
        EXPECT_TRUE(db->Open());
        StoreStatuses(*db);
        EXPECT_TRUE(h.manager->OpenDatabase());
    }

    std::shared_ptr<Corvane::Core::UserSession> Login(const std::string& loginID)
    {
        return std::make_shared<Corvane::Core::UserSession>(db, h.manager, loginID, [this] { return h.clock.load(); });
    }

    // Every audit row written, oldest first; closes the log manager.
    std::vector<Corvane::Core::AuditLog> Written()
    {
        h.manager->Close();
        return h.ReadAuditTable();
    }

    // The rows written as "<actionType>|<userName>|<itemID>|<parentID>|<compact detail>".
    std::vector<std::string> WrittenLines()
    {
        std::vector<std::string> lines;
        for (const auto& log : Written())
            lines.push_back(log.actionType + "|" + log.userName + "|" + log.itemID + "|" + log.parentID + "|" +
                            CompactJson(log.action));
        return lines;
    }

    // Rows other than the login entries.
    std::vector<std::string> WrittenActions()
    {
        std::vector<std::string> lines;
        for (const auto& line : WrittenLines())
            if (line.rfind("User Login|", 0) != 0)
                lines.push_back(line);
        return lines;
    }

    std::string Sql(const std::string& statements) { return Sqlite3(ManagementPath(dir), statements); }

    TempDir dir;
    std::shared_ptr<Corvane::Core::DatabaseManager> db;
    LogManagerHarness h;
};

} // namespace CorvaneTest
