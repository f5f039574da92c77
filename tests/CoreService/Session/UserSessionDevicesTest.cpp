// The session's device handlers: registration with its names and audit
// entries, the refusal of a second device with the same MAC, later
// connects, updates, channel settings, and removal with the removed-device
// records of the log database.

#include "SessionTestSupport.h"

#include <Requests/ServiceDeviceRequests.h>

#include <algorithm>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

using V = std::vector<std::string>;
using IdList = UserSession::IdList;

// Builds the answer that a connecting device would hand to the session. Channel IDs are numbered
// from 1 in the order of the names, so {"Front", "Back"} becomes channels "1" and "2", each with a
// status entry under the same ID. The names go into deviceName and deviceChannelName only; the
// name fields of device and channels stay unset, so a name found there later was chosen by the
// session.
std::shared_ptr<DeviceConnectResponse> Connected(const std::string& deviceID, const std::string& mac,
                                                 const std::string& reportedName, const std::string& model,
                                                 const V& channelNames)
{
    auto response = std::make_shared<DeviceConnectResponse>();
    Core::Device& device = response->device;
    device.deviceID = deviceID;
    device.macAddress = mac;
    device.deviceName = reportedName;
    device.modelName = model;
    response->deviceStatus.deviceID = deviceID;
    response->deviceStatus.status = 4;
    response->deviceProfileInfo.deviceID = deviceID;
    int index = 1;
    for (const std::string& name : channelNames) {
        DeviceChannel channel;
        channel.deviceID = deviceID;
        channel.channelID = std::to_string(index++);
        channel.deviceChannelName = name;
        channel.use = true;
        device.channels.emplace(channel.channelID, channel);
        response->deviceStatus.channelStatuses.emplace(channel.channelID,
                                                       ChannelStatus{deviceID, channel.channelID, 1, {}});
    }
    return response;
}

// Returns the keys in the map's own iteration order without sorting, so a comparison with several
// expected keys depends on a map that iterates in key order.
template <class Map>
V KeysOf(const Map& map)
{
    V out;
    for (const auto& entry : map)
        out.push_back(entry.first);
    return out;
}

// Gives a line in the format of WrittenLines, with the user fixed to the one this fixture logs in.
// Entry("Channel Settings", "1", "dev-new", "Added") yields Channel
// Settings|admin|1|dev-new|{"operationType":"Added"}.
std::string Entry(const std::string& action, const std::string& item, const std::string& parent,
                  const std::string& operation)
{
    return action + "|admin|" + item + "|" + parent + R"(|{"operationType":")" + operation + R"("})";
}

class UserSessionDevicesTest : public SessionFixture
{
protected:
    // Initialised after the base fixture's constructor has run, so the database and the log
    // manager are already open when the session logs in.
    std::shared_ptr<UserSession> session = Login("admin");
};

} // namespace

TEST_F(UserSessionDevicesTest, RegistrationNamesTheDeviceAndAuditsItAndItsChannels)
{
    // One channel: it takes the device's reported name.
    auto single = Connected("dev-new", "00:16:6C:00:00:09", "Gate", "CAM-9", {"Ch1"});
    EXPECT_EQ(session->AddDevice(single), ErrorCode::Success);
    // AddDevice writes the chosen name back into the response it was given, so the caller's object
    // changes as well as the cache.
    EXPECT_EQ(single->device.name, "Gate");
    EXPECT_EQ(db->GetDevices().at("dev-new").channels.at("1").name, "Gate");
    EXPECT_EQ(db->GetDeviceStatuses().at("dev-new").status, 4);
    EXPECT_TRUE(session->GetDeviceProfileInfos().count("dev-new"));
    EXPECT_EQ(session->GetDevice("dev-new").name, "Gate");
    // An unknown ID is answered with a device whose ID is empty, not with an exception; callers
    // have to check the ID.
    EXPECT_EQ(session->GetDevice("dev-unknown").deviceID, "");

    // No reported name: the model; several channels keep the device's names.
    auto multi = Connected("dev-multi", "00:16:6C:00:00:10", "", "NVR-16", {"Front", "Back"});
    EXPECT_EQ(session->AddDevice(multi), ErrorCode::Success);
    EXPECT_EQ(db->GetDevices().at("dev-multi").name, "NVR-16");
    EXPECT_EQ(db->GetDevices().at("dev-multi").channels.at("2").name, "Back");
    EXPECT_EQ(Sql("SELECT NAME FROM T_CHANNEL WHERE DEVICE_ID='dev-multi' ORDER BY CHANNEL_ID;"), "Front\nBack");

    // The same MAC again: refused before anything is written.
    const std::string before = Sql("SELECT count(*) FROM T_DEVICE; SELECT count(*) FROM T_CHANNEL;");
    // This MAC is the one stored for dev-1, while the device ID and the name are new, so the
    // refusal cannot come from a repeated ID.
    auto twin = Connected("dev-twin", "00:16:6C:00:00:01", "Twin", "NVR-8", {"A"});
    EXPECT_EQ(session->AddDevice(twin), ErrorCode::AlreadyRegistered);
    EXPECT_FALSE(db->GetDevices().count("dev-twin"));
    EXPECT_FALSE(db->GetDeviceStatuses().count("dev-twin"));
    EXPECT_EQ(Sql("SELECT count(*) FROM T_DEVICE; SELECT count(*) FROM T_CHANNEL;"), before);

    // WrittenActions closes the log manager, so it comes after the last session call. Each
    // accepted device gives a settings row, a status row and then one row per channel with the
    // device as parent: 3 rows for dev-new, 4 for dev-multi, none for the refused twin.
    EXPECT_EQ(WrittenActions(),
              (V{Entry("Device Settings", "dev-new", "", "Added"), Entry("Device Status", "dev-new", "", "Connect"),
                 Entry("Channel Settings", "1", "dev-new", "Added"),
                 Entry("Device Settings", "dev-multi", "", "Added"),
                 Entry("Device Status", "dev-multi", "", "Connect"),
                 Entry("Channel Settings", "1", "dev-multi", "Added"),
                 Entry("Channel Settings", "2", "dev-multi", "Added")}));
}

TEST_F(UserSessionDevicesTest, LaterConnectKeepsStoredNamesAndAuditsNothing)
{
    auto response = Connected("dev-2", "00:16:6C:00:00:02", "Reported", "CAM-1", {"Reported channel"});
    // StoreStatuses gave dev-2 the status 4, so a 5 in the cache afterwards shows that the status
    // is replaced even though the names are kept.
    response->deviceStatus.status = 5;
    EXPECT_EQ(session->ConnectDevice(response), ErrorCode::Success);
    EXPECT_EQ(db->GetDevices().at("dev-2").name, "Door camera");
    EXPECT_EQ(db->GetDevices().at("dev-2").channels.at("1").name, "Door");
    EXPECT_EQ(db->GetDeviceStatuses().at("dev-2").status, 5);
    EXPECT_TRUE(WrittenActions().empty());
}

TEST_F(UserSessionDevicesTest, UpdatesAndChannelSettingsAreAuditedPerRecord)
{
    auto update = std::make_shared<UpdateDevicesRequest>();
    // Both records are copied from the cache and only the first is altered. The unchanged dev-3
    // still gets its "Updated" row, because rows follow the records sent and not the differences
    // found.
    update->devices = {db->GetDevices().at("dev-2"), db->GetDevices().at("dev-3")};
    update->devices[0].name = "Back door";
    EXPECT_EQ(session->SaveDevices(update)->errorCode, ErrorCode::Success);
    EXPECT_EQ(db->GetDevices().at("dev-2").name, "Back door");

    auto channels = std::make_shared<SaveChannelsRequest>();
    channels->channels = {db->GetDevices().at("dev-3").channels.at("3")};
    channels->channels[0].use = false; // leaves the roles and groups that held it
    UserSession::UserGroupMap roles;
    UserSession::LayoutMap layouts;
    IdList bookmarks;
    EXPECT_EQ(session->SaveChannels(channels, roles, layouts, bookmarks)->errorCode, ErrorCode::Success);
    // Only roles that list the channel are handed back: g-limited names channel 3 of dev-3,
    // whereas g-all reaches it through its access to all resources and has no entry to lose.
    EXPECT_EQ(KeysOf(roles), (V{"g-limited"}));
    EXPECT_FALSE(db->GetChannelGroups().count("dev-3_3"));

    EXPECT_EQ(WrittenActions(),
              (V{Entry("Device Settings", "dev-2", "", "Updated"), Entry("Device Settings", "dev-3", "", "Updated"),
                 Entry("Channel Settings", "3", "dev-3", "Updated")}));
}

TEST_F(UserSessionDevicesTest, RemovalAuditsDeviceAndChannelsAndKeepsTheirNamesForTheLogs)
{
    UserSession::UserGroupMap roles;
    UserSession::LayoutMap layouts;
    IdList bookmarks;
    // The unknown ID travels with a real one to show that it neither fails the call nor leaves an
    // audit row or a removed-device record.
    const std::vector<std::string> ids{"dev-1", "dev-unknown"};

    // Refused by the database: nothing removed, nothing written.
    Sql("CREATE TRIGGER inject BEFORE DELETE ON T_DEVICE BEGIN SELECT RAISE(ABORT, 'x'); END;");
    EXPECT_EQ(session->RemoveDevices(ids, roles, layouts, bookmarks), ErrorCode::ManagementDatabaseError);
    EXPECT_TRUE(db->GetDevices().count("dev-1"));
    // The out parameters stay empty on failure, so a caller has no changes to pass on for a
    // removal that did not happen.
    EXPECT_TRUE(roles.empty() && layouts.empty() && bookmarks.empty());
    Sql("DROP TRIGGER inject;");

    // Set just before the successful removal, because the record's createTime is compared with
    // this exact clock value below.
    h.clock = 1700000123000;
    EXPECT_EQ(session->RemoveDevices(ids, roles, layouts, bookmarks), ErrorCode::Success);
    EXPECT_EQ(KeysOf(roles), (V{"g-limited", "g-ops"}));
    EXPECT_EQ(KeysOf(layouts), (V{"lay-1", "lay-3"}));
    V removedBookmarks(bookmarks.begin(), bookmarks.end());
    std::sort(removedBookmarks.begin(), removedBookmarks.end());
    EXPECT_EQ(removedBookmarks, (V{"bm-1", "bm-2"}));
    EXPECT_FALSE(db->GetDevices().count("dev-1"));

    // Read before WrittenActions, which closes the log manager.
    const auto answer = h.Audit();
    // An assertion rather than an expectation, since the at() on the next line would throw if the
    // key were absent.
    ASSERT_EQ(KeysOf(*answer->deletedDevices), (V{"dev-1"}));
    const DeletedDevice& deleted = answer->deletedDevices->at("dev-1");
    EXPECT_EQ(deleted.createTime, 1700000123000);
    EXPECT_EQ(deleted.model, "NVR-8");
    EXPECT_EQ(deleted.name, "Lobby NVR");
    EXPECT_EQ(deleted.mac, "00:16:6C:00:00:01");
    ASSERT_EQ(KeysOf(deleted.channels), (V{"1", "2"}));
    EXPECT_EQ(deleted.channels.at("1").name, "Hall");
    EXPECT_EQ(deleted.channels.at("2").name, "Yard");

    // The refused first attempt leaves no trace here: the three rows all belong to the second
    // call, the device first and then its two channels.
    EXPECT_EQ(WrittenActions(),
              (V{Entry("Device Settings", "dev-1", "", "Removed"), Entry("Channel Settings", "1", "dev-1", "Removed"),
                 Entry("Channel Settings", "2", "dev-1", "Removed")}));
}
