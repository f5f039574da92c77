// Registration, update and removal of devices and the start-up connection
// of the stored ones, against a real management database and scripted
// device clients answering composed devices.

#include "Handlers/HandlersTestSupport.h"

#include <database/AuditLogTable.h>
#include <database/LogDatabase.h>

#include <Events/Z4DeviceConnectionTypeChangeEvent.h>
#include <Requests/DeviceConnectRequests.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaneTest;
using namespace Corvane;
using namespace Corvane::Core;
using Corvane::Device::DeviceConnectRequest;
using Corvane::Device::Z4DeviceConnectionTypeChangeEvent;

namespace {

using Steps = std::vector<std::string>;

// Adds, updates, connects and removes devices and compares the replies and events, in one recorded
// order, with what the core then holds. Scripted clients stand in for the devices: a test sets
// m_prepareClient before the core makes a client, or hands over a client of its own once the core
// runs. Seed SQL likewise has to be set before StartCore. Drain lets queued work finish before a
// result is read. WithDatabase looks at the core's caches, while Sqlite3 and ChannelAudits read
// the files behind them.
class RegistrationTest : public CoreHandlersFixture
{
protected:
    // The model, mac and host are what the caller claims to know; they end up in the record only
    // when the device registers without a working connection. An empty mac is fine where the
    // scripted answer brings one.
    std::shared_ptr<AddDeviceRequest> AddRequest(const std::string& deviceID, std::uint8_t mode,
                                                 const std::string& mac)
    {
        auto request = std::make_shared<AddDeviceRequest>();
        request->deviceID = deviceID;
        request->connectionInfo.deviceProtocolType = 0;
        request->connectionInfo.host = "192.0.2.50";
        request->connectionInfo.user = "admin";
        request->registrationMode = mode;
        request->model = "CAM-X";
        request->mac = mac;
        return request;
    }

    // Returns the first client with this id, or null if there is none. Where two clients share an
    // id, as in the test of refused duplicates, index Clients() instead.
    std::shared_ptr<FakeClient> ClientOf(const std::string& deviceID)
    {
        for (const auto& client : Clients())
            if (client->GetDeviceUUID() == deviceID)
                return client;
        return nullptr;
    }

    // The channel audit entries of dev-2 as "<channel> <operation>", oldest
    // first. Stops the core: the log manager writes its last rows then.
    std::vector<std::string> ChannelAudits()
    {
        // With the core stopped, nothing that needs it running can follow, so tests call this
        // last.
        m_core->Stop();
        LogDatabase database;
        EXPECT_TRUE(database.Open(QString::fromStdString(m_dir.path())));
        auto logs = std::make_shared<std::vector<AuditLog>>();
        database.Run([&] { database.GetAuditLogTable().Get(INT64_MIN, INT64_MAX, logs); });
        database.Close();
        std::vector<std::string> lines;
        // Walked backwards because the table hands the rows out newest first.
        for (auto log = logs->rbegin(); log != logs->rend(); ++log) {
            if (log->actionType != "Channel Settings" || log->parentID != "dev-2")
                continue;
            std::string action = log->action;
            // Drops all white space from the JSON, so that the comparison does not depend on its
            // layout: an entry for channel 2 reads 2 {"operationType":"Added"}.
            action.erase(std::remove_if(action.begin(), action.end(), ::isspace), action.end());
            lines.push_back(log->itemID + " " + action);
        }
        return lines;
    }

    // Looks at the core's cache of devices, not at the database file.
    bool Stored(const std::string& deviceID)
    {
        bool stored = false;
        WithDatabase([&](DatabaseManager& database) { stored = database.GetDevices().count(deviceID) != 0; });
        return stored;
    }
};

// A connected device as the connection procedure composes it: channel id ->
// channel status (2 connected, 3 deactivated ...).
DeviceConnectResponse Composed(const std::string& deviceID, const std::string& mac,
                               const std::map<std::string, int>& channelStatuses, int connectedType = 0)
{
    DeviceConnectResponse answer;
    answer.device.deviceID = deviceID;
    answer.device.deviceName = "Lobby";
    answer.device.modelName = "NVR-4";
    answer.device.macAddress = mac;
    answer.device.connectionInfo.connectedType = connectedType;
    answer.deviceStatus.deviceID = deviceID;
    // Devices and channels use different status scales: 4 is a connected device here, while a
    // connected channel has 2.
    answer.deviceStatus.status = 4;
    answer.deviceProfileInfo.deviceID = deviceID;
    // Each channel gets an entry in both maps under the same id, so the device and its status
    // agree on the set of channels.
    for (const auto& [channelID, status] : channelStatuses) {
        DeviceChannel channel;
        channel.deviceID = deviceID;
        channel.channelID = channelID;
        // Only the name reported by the device is set. The channel's own name stays empty, and the
        // core fills it from this one for channels it has not stored before.
        channel.deviceChannelName = "Camera " + channelID;
        answer.device.channels[channelID] = channel;
        ChannelStatus channelStatus;
        channelStatus.deviceID = deviceID;
        channelStatus.channelID = channelID;
        channelStatus.status = status;
        answer.deviceStatus.channelStatuses[channelID] = channelStatus;
    }
    return answer;
}

} // namespace

TEST_F(RegistrationTest, EachRegistrationModeDecidesWhichFailedConnectionsStillRegister)
{
    StartCore(false);
    struct Case
    {
        ErrorCode connect;
        std::uint8_t mode;
        ErrorCode answer;
    };
    // Mode 0 lets a failed login stop the registration, mode 1 accepts a failed login but not a
    // network error, and mode 2 accepts a device that does not respond. MovedPermanently is
    // answered as NetworkError in both modes tried.
    const std::vector<Case> cases = {
        {ErrorCode::Success, 0, ErrorCode::Success},
        {ErrorCode::AuthenticationFailed, 0, ErrorCode::AuthenticationFailed},
        {ErrorCode::AuthenticationFailed, 1, ErrorCode::Success},
        {ErrorCode::NetworkError, 1, ErrorCode::NetworkError},
        {ErrorCode::NoResponse, 2, ErrorCode::Success},
        {ErrorCode::MovedPermanently, 0, ErrorCode::NetworkError},
        {ErrorCode::MovedPermanently, 1, ErrorCode::NetworkError},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string id = "dev-" + std::to_string(index);
        // Each case needs its own mac, since a second device with a known one is refused. The
        // index fills the last digit, so case 3 gets 00:16:6C:00:10:03; this holds for up to ten
        // cases.
        const std::string mac = "00:16:6C:00:10:0" + std::to_string(index);
        ++index;
        const std::string label = id + " connect=" + std::to_string(static_cast<int>(c.connect)) +
                                  " mode=" + std::to_string(c.mode);
        // Set anew in each round because it captures that round's id, mac and case by reference.
        m_prepareClient = [&](FakeClient& client) {
            if (c.connect == ErrorCode::Success)
                client.SetConnectAnswer(Composed(id, mac, {{"1", 2}}));
            else
                client.SetErrorCode("DeviceConnect", c.connect);
        };
        // Events pile up over the cases, so each case is measured against the count before it.
        const std::size_t addedBefore = EventsOf<AddDeviceEvent>().size();
        m_core->AddDevice(AddRequest(id, c.mode, mac), Recorder());
        Drain();

        auto reply = LastReply();
        ASSERT_TRUE(reply) << label;
        EXPECT_EQ(reply->errorCode, c.answer) << label;
        auto client = ClientOf(id);
        ASSERT_TRUE(client) << label;
        auto connect = client->LastRequest<DeviceConnectRequest>("DeviceConnect");
        ASSERT_TRUE(connect) << label;
        EXPECT_TRUE(connect->isAddDevice) << label;
        // AddRequest sets no media protocol, so this value does not come from the caller.
        EXPECT_EQ(connect->connectionInfo.mediaProtocolType, 4) << label;
        EXPECT_EQ(connect->connectionInfo.host, "192.0.2.50") << label;

        // Follows the answer, not the connection: a failed login in mode 1 still counts as
        // registered, so the device is stored, its client is kept and one event goes out. In mode
        // 0 the same failure stores nothing and releases the client once.
        const bool registered = c.answer == ErrorCode::Success;
        EXPECT_EQ(Stored(id), registered) << label;
        EXPECT_EQ(client->ReleaseCount(), registered ? 0 : 1) << label;
        EXPECT_EQ(EventsOf<AddDeviceEvent>().size(), addedBefore + (registered ? 1 : 0)) << label;
        if (registered) {
            EXPECT_TRUE(std::dynamic_pointer_cast<DeviceConnectResponse>(reply)) << label;
        }
        // Leaves the two cases that registered despite a failed connection: AuthenticationFailed
        // in mode 1 and NoResponse in mode 2.
        if (!registered || c.connect == ErrorCode::Success)
            continue;

        // Registered without a working connection: what the caller knew.
        WithDatabase([&](DatabaseManager& database) {
            const Core::Device& device = database.GetDevices().at(id);
            EXPECT_EQ(device.modelName, "CAM-X") << label;
            EXPECT_EQ(device.macAddress, mac) << label;
            EXPECT_EQ(device.connectionInfo.host, "192.0.2.50") << label;
            // The device never reported its channels, so the record gets a single channel "1" to
            // stand for them.
            EXPECT_EQ(device.channels.size(), 1u) << label;
            EXPECT_EQ(device.channels.count("1"), 1u) << label;
            const DeviceStatus& status = database.GetDeviceStatuses().at(id);
            // Both kinds of failure give the same starting status: 3 for the device and 0 for its
            // one channel.
            EXPECT_EQ(status.status, 3) << label;
            ASSERT_EQ(status.channelStatuses.size(), 1u) << label;
            EXPECT_EQ(status.channelStatuses.at("1").status, 0) << label;
        });
    }
}

TEST_F(RegistrationTest, ASecondDeviceWithTheSameMacOrIdIsRefused)
{
    StartCore(false);
    const std::string mac = "00:16:6C:AA:BB:CC";
    m_prepareClient = [&](FakeClient& client) {
        client.SetConnectAnswer(Composed(client.GetDeviceUUID(), mac, {{"1", 2}}));
        // Holding the answers keeps all three connections open at once, so no request can be
        // refused on arrival and the duplicates have to be caught when the devices answer.
        client.HoldAnswers(true);
    };
    // The third request names dev-a while dev-a is still connecting: it is
    // caught when its own connection answers.
    m_core->AddDevice(AddRequest("dev-a", 0, mac), Recorder());
    m_core->AddDevice(AddRequest("dev-b", 0, mac), Recorder());
    m_core->AddDevice(AddRequest("dev-a", 0, "00:16:6C:00:00:99"), Recorder());
    Drain();
    auto clients = Clients();
    ASSERT_EQ(clients.size(), 3u);
    // Answers are let go in the order of the requests, with a Drain after each, so that the first
    // dev-a is fully registered before the others are compared with it. The order of the replies
    // below depends on this.
    for (const auto& client : clients) {
        EXPECT_EQ(client->AnswerHeld(), 1u);
        Drain();
    }
    // dev-b is refused with 26 because its mac is taken. The second dev-a reports that same mac
    // but gets 2, so a known id decides before a known mac does.
    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:AddDeviceEvent", "event:SaveGroupEvent",
                                 "event:AddGroupMappingEvent", "reply:26", "reply:2"}));
    EXPECT_EQ(clients[0]->ReleaseCount(), 0) << "the registered dev-a";
    EXPECT_EQ(clients[1]->ReleaseCount(), 1) << "dev-b";
    EXPECT_EQ(clients[2]->ReleaseCount(), 1) << "the second dev-a";
    EXPECT_TRUE(Stored("dev-a"));
    EXPECT_FALSE(Stored("dev-b"));
    // The second request named a mac ending in 99; the record still has the one from the first
    // registration.
    WithDatabase([&](DatabaseManager& database) { EXPECT_EQ(database.GetDevices().at("dev-a").macAddress, mac); });

    // Once registered, the id is refused before any client is made.
    m_core->AddDevice(AddRequest("dev-a", 0, "00:16:6C:00:00:98"), Recorder());
    Drain();
    EXPECT_EQ(LastReply()->errorCode, ErrorCode::InvalidRequest);
    // Still three clients: the refusal came before a fourth was made.
    EXPECT_EQ(Clients().size(), 3u);

    // dev-b has no client in the registry: its requests reach the null device.
    auto disconnect = std::make_shared<Corvane::Device::DeviceDisconnectRequest>();
    disconnect->deviceID = "dev-b";
    m_core->DeviceDisconnect(disconnect, {});
    Drain();
    // The released client sees no call, which shows that a refused registration leaves no entry
    // behind for later requests to reach.
    EXPECT_EQ(clients[1]->CallCount("DeviceDisconnect"), 0u);
}

TEST_F(RegistrationTest, TheNewDevicesGroupHoldsOnlyTheChannelsInUse)
{
    StartCore(false);
    // Channel 2 is deactivated (status 3), so it is not taken into use.
    m_prepareClient = [](FakeClient& client) {
        // Channel 4 has status 0, neither connected nor deactivated. It still counts as in use,
        // because only status 3 keeps a channel out.
        client.SetConnectAnswer(Composed("dev-4ch", "00:16:6C:00:00:44", {{"1", 2}, {"2", 3}, {"3", 2}, {"4", 0}}));
    };
    m_core->AddDevice(AddRequest("dev-4ch", 0, ""), Recorder());

    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:AddDeviceEvent", "event:SaveGroupEvent",
                                 "event:AddGroupMappingEvent"}));
    auto reply = std::dynamic_pointer_cast<DeviceConnectResponse>(LastReply());
    ASSERT_TRUE(reply);
    // The reply lists all four channels; the deactivated one is left out of the group, not out of
    // the device.
    EXPECT_EQ(reply->device.channels.size(), 4u);

    auto groups = EventsOf<SaveGroupEvent>();
    ASSERT_EQ(groups.size(), 1u);
    const Group group = groups[0]->group;
    // The name is "Group_" followed by the device name the scripted answer reports, "Lobby".
    EXPECT_EQ(group.name, "Group_Lobby");
    EXPECT_EQ(group.parentGroupID, "00000000-0000-0000-0000-000000000000");
    // A UUID in its 36-character form; with braces it would have 38.
    EXPECT_EQ(group.groupID.size(), 36u) << group.groupID;
    EXPECT_EQ(group.groupID.find('{'), std::string::npos);

    auto mappings = EventsOf<AddGroupMappingEvent>();
    ASSERT_EQ(mappings.size(), 1u);
    EXPECT_EQ(mappings[0]->groupID, group.groupID);
    std::vector<std::string> mapped;
    for (const GroupMapping& mapping : mappings[0]->mappings) {
        mapped.push_back(mapping.channelID);
        EXPECT_EQ(mapping.itemType, 0);
    }
    // A mapping names a channel as device id, underscore, channel id, so channel 3 becomes
    // dev-4ch_3.
    EXPECT_EQ(mapped, (std::vector<std::string>{"dev-4ch_1", "dev-4ch_3", "dev-4ch_4"}));

    WithDatabase([&](DatabaseManager& database) {
        ASSERT_EQ(database.GetGroups().count(group.groupID), 1u);
        EXPECT_EQ(database.GetGroups().at(group.groupID).mappings.size(), 3u);
        const Core::Device& device = database.GetDevices().at("dev-4ch");
        EXPECT_TRUE(device.channels.at("1").use);
        // The deactivated channel is stored with the device but marked as not in use.
        EXPECT_FALSE(device.channels.at("2").use);
    });
}

TEST_F(RegistrationTest, APartnerDeviceReachedThroughSipSwitchesToDdnsWhenItAnswers)
{
    StartCore(false);
    struct Case
    {
        int connectedType;
        ErrorCode ddns;
        int storedType; // connection type stored once everything settled
        std::size_t changeEvents;
    };
    // Types 8 and 7 register with connection type 5 and then try DDNS once. If it answers, the
    // stored type becomes 4 and one change event goes out; if not, 5 stays and nothing is
    // announced. Type 6 starts at 4 and makes no attempt.
    const std::vector<Case> cases = {
        {8, ErrorCode::Success, 4, 1},      // SIP relay, DDNS answers
        {7, ErrorCode::NetworkError, 5, 0}, // SIP, DDNS does not answer
        {6, ErrorCode::Success, 4, 0},      // reached through DDNS already
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string id = "dev-z" + std::to_string(index);
        const std::string mac = "00:16:6C:00:20:0" + std::to_string(index);
        ++index;
        m_prepareClient = [&](FakeClient& client) {
            client.SetConnectAnswer(Composed(id, mac, {{"1", 2}}, c.connectedType));
            client.SetErrorCode("DeviceTryConnectingZ4DDNS", c.ddns);
        };
        const std::size_t before = EventsOf<Z4DeviceConnectionTypeChangeEvent>().size();
        m_core->AddDevice(AddRequest(id, 0, mac), Recorder());
        Drain();
        ASSERT_EQ(LastReply()->errorCode, ErrorCode::Success) << id;
        // The reply shows the type from before the DDNS attempt: in the first case it says 5
        // although 4 is stored in the end.
        EXPECT_EQ(std::dynamic_pointer_cast<DeviceConnectResponse>(LastReply())->device.connectionInfo.connectionType,
                  c.connectedType == 6 ? 4 : 5)
            << id;
        EXPECT_EQ(ClientOf(id)->CallCount("DeviceTryConnectingZ4DDNS"), c.connectedType == 6 ? 0u : 1u) << id;
        auto changes = EventsOf<Z4DeviceConnectionTypeChangeEvent>();
        ASSERT_EQ(changes.size(), before + c.changeEvents) << id;
        if (c.changeEvents) {
            EXPECT_EQ(changes.back()->device.connectionInfo.connectionType, 4) << id;
            EXPECT_EQ(changes.back()->device.deviceID, id);
            // The event's own device id stays empty, so a receiver has to take the id from the
            // device inside it.
            EXPECT_TRUE(changes.back()->deviceID.empty());
        }
        WithDatabase([&](DatabaseManager& database) {
            EXPECT_EQ(database.GetDevices().at(id).connectionInfo.connectionType, c.storedType) << id;
        });
    }
}

TEST_F(RegistrationTest, RemoveDevicesReleasesClientsAndAnnouncesTheCascadeAfterTheAnswer)
{
    // Only dev-1 is given a P2P id here, so just one of the removed devices leads to a cloud
    // deletion.
    m_seedSql = "UPDATE T_DEVICE SET PRODUCT_P2P_ID='P2P-ONE' WHERE DEVICE_ID='dev-1';";
    CoreLogCapture log;
    StartCore(true);
    auto first = std::make_shared<FakeClient>("dev-1");
    auto second = std::make_shared<FakeClient>("dev-2");
    m_core->AddDeviceClientForTest("dev-1", first);
    m_core->AddDeviceClientForTest("dev-2", second);

    auto request = std::make_shared<RemoveDevicesRequest>();
    // An unknown id does not fail the request: it is logged, the other two are removed, and the
    // answer is still a success.
    request->ids = {"dev-1", "dev-2", "dev-unknown"};
    m_core->RemoveDevices(request, Recorder());

    // The answer comes first, then the changes the removal caused in user groups, layouts and
    // bookmarks, and the removal itself last.
    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:SaveUserGroupEvent", "event:SaveLayoutsEvent",
                                 "event:RemoveBookmarksEvent", "event:RemoveDevicesEvent"}));
    EXPECT_EQ(first->ReleaseCount(), 1);
    EXPECT_EQ(second->ReleaseCount(), 1);
    EXPECT_EQ(EventsOf<SaveUserGroupEvent>().at(0)->userGroup.userGroupID, "g-ops");
    EXPECT_EQ(EventsOf<SaveLayoutsEvent>().at(0)->layouts.size(), 3u);
    auto bookmarks = EventsOf<RemoveBookmarksEvent>().at(0)->bookmarkIDs;
    // Sorted because the order of the ids within the event is not part of what is tested.
    std::sort(bookmarks.begin(), bookmarks.end());
    EXPECT_EQ(bookmarks, (std::vector<std::string>{"bm-1", "bm-2", "bm-3"}));
    // The event repeats the requested list as it stands, with the unknown id included.
    EXPECT_EQ(EventsOf<RemoveDevicesEvent>().at(0)->deviceIDs, request->ids);

    std::size_t cloudDeletions = 0;
    // The log line is the trace by which this test can count cloud deletions, and it also tells
    // which P2P id was sent.
    for (const auto& line : log.lines())
        if (line.find("asyncDeleteDevices :: productP2PID=") != std::string::npos) {
            ++cloudDeletions;
            EXPECT_NE(line.find("P2P-ONE"), std::string::npos) << line;
        }
    EXPECT_EQ(cloudDeletions, 1u);
    EXPECT_TRUE(log.contains("[SERVICE] Remove device error, can not find deviceUUID=dev-unknown"));
    EXPECT_FALSE(Stored("dev-1"));
    EXPECT_FALSE(Stored("dev-2"));
}

TEST_F(RegistrationTest, AFailedRemovalLeavesClientsAndCloudAlone)
{
    m_seedSql = "UPDATE T_DEVICE SET PRODUCT_P2P_ID='P2P-ONE' WHERE DEVICE_ID='dev-1';";
    CoreLogCapture log;
    StartCore(true);
    auto first = std::make_shared<FakeClient>("dev-1");
    m_core->AddDeviceClientForTest("dev-1", first);
    // Takes the bookmark table away under the running core, so that the removal fails in the
    // database while it deletes what belongs to the device.
    Sqlite3(ManagementPath(m_dir), "ALTER TABLE T_BOOKMARK RENAME TO T_BOOKMARK_GONE;");

    auto request = std::make_shared<RemoveDevicesRequest>();
    request->ids = {"dev-1"};
    m_core->RemoveDevices(request, Recorder());

    // The error is the only thing recorded: no event may announce a change that was not made.
    EXPECT_EQ(Happened(), (Steps{"reply:8"}));
    EXPECT_EQ(first->ReleaseCount(), 0);
    // The cache must still hold the device as well, or it would no longer match the database.
    EXPECT_TRUE(Stored("dev-1"));
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("asyncDeleteDevices"), std::string::npos) << line;
}

TEST_F(RegistrationTest, StartMakesAClientPerStoredDeviceAndConnectsOnlyThoseInUse)
{
    m_seedSql = "UPDATE T_DEVICE SET DEVICE_PROTOCOL_TYPE=0;"
                "UPDATE T_DEVICE SET USE=0 WHERE DEVICE_ID='dev-2';";
    // Has to be set before StartCore, because the clients for stored devices are made during the
    // start.
    m_prepareClient = [](FakeClient& client) { client.SetErrorCode("DeviceConnect", ErrorCode::NoResponse); };
    StartCore(true);
    Drain();

    auto inUse = ClientOf("dev-1");
    auto unused = ClientOf("dev-2");
    ASSERT_TRUE(inUse);
    ASSERT_TRUE(unused);
    // The connection is made in the background, so the test waits for the call before it looks at
    // the request.
    ASSERT_TRUE(inUse->WaitForCalls("DeviceConnect", 1));
    auto connect = inUse->LastRequest<DeviceConnectRequest>("DeviceConnect");
    // A connection at start-up is neither a registration nor a reconnection, and its host comes
    // from the stored record.
    EXPECT_FALSE(connect->isAddDevice);
    EXPECT_FALSE(connect->isReconnect);
    EXPECT_EQ(connect->connectionInfo.host, "192.0.2.10");
    // A device not in use still gets a client, but no connection is tried.
    EXPECT_EQ(unused->CallCount("DeviceConnect"), 0u);
    EXPECT_EQ(Clients().size(), 2u);
}

TEST_F(RegistrationTest, UpdatesAnswerWithTheListThenPublishTheirEvent)
{
    StartCore(true);
    Core::Device device;
    // Copies the whole stored device, so that the update changes its name and sends every other
    // field back as it was.
    WithDatabase([&](DatabaseManager& database) { device = database.GetDevices().at("dev-2"); });
    device.name = "Back door";

    auto update = std::make_shared<UpdateDevicesRequest>();
    update->devices = {device};
    m_core->UpdateDevices(update, Recorder());
    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:UpdateDevicesEvent"}));
    auto credential = std::make_shared<SaveDevicesCredentialRequest>();
    credential->devices = {device};
    m_core->SaveDevicesCredential(credential, Recorder());
    // The record goes on from the first request, so its two steps appear again ahead of the new
    // ones. Both requests answer before they publish, each with its own kind of event.
    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:UpdateDevicesEvent", "reply:0", "event:SaveDevicesCredentialEvent"}));
    auto updated = std::dynamic_pointer_cast<UpdateDevicesResponse>(m_replies.at(0));
    ASSERT_TRUE(updated);
    ASSERT_EQ(updated->devices.size(), 1u);
    EXPECT_EQ(updated->devices[0].name, "Back door");
    EXPECT_TRUE(std::dynamic_pointer_cast<SaveDevicesCredentialResponse>(m_replies.at(1)));
    EXPECT_EQ(EventsOf<UpdateDevicesEvent>().at(0)->devices.at(0).name, "Back door");
    WithDatabase([](DatabaseManager& database) { EXPECT_EQ(database.GetDevices().at("dev-2").name, "Back door"); });
}

TEST_F(RegistrationTest, GetDeviceProfileOfAnUnknownDeviceIsAnEmptySuccess)
{
    StartCore(false);
    m_prepareClient = [](FakeClient& client) {
        auto answer = Composed("dev-p", "00:16:6C:00:30:01", {{"1", 2}});
        // One profile under one channel gives the outer map a size of 1, which sets the known
        // device apart from the unknown one below.
        answer.deviceProfileInfo.profiles["1"]["1"].name = "H.264";
        client.SetConnectAnswer(answer);
    };
    // Registered without a reply handler; the profile request that follows shows whether it
    // worked.
    m_core->AddDevice(AddRequest("dev-p", 0, ""), {});
    Drain();
    for (const std::string id : {"dev-p", "dev-unknown"}) {
        auto request = std::make_shared<GetDeviceProfileRequest>();
        request->deviceID = id;
        m_core->GetDeviceProfile(request, Recorder());
        Drain();
        auto reply = std::dynamic_pointer_cast<GetDeviceProfileResponse>(LastReply());
        ASSERT_TRUE(reply) << id;
        EXPECT_EQ(reply->errorCode, ErrorCode::Success) << id;
        EXPECT_EQ(reply->deviceProfileInfo.profiles.size(), id == "dev-p" ? 1u : 0u) << id;
        // Both requests succeed, so a caller can recognise an unknown device only by the empty id
        // and the empty profiles.
        EXPECT_EQ(reply->deviceProfileInfo.deviceID, id == "dev-p" ? id : "") << id;
    }
}

// dev-2 is stored with one channel, mapped in grp-D, shown in lay-2,
// granted to g-ops and bookmarked (bm-3). It now connects as a recorder
// with four channels: what referred to channel 1 must stay.
TEST_F(RegistrationTest, ADeviceThatGrowsKeepsWhatReferredToItsFirstChannel)
{
    StartCore(true);
    auto client = std::make_shared<FakeClient>("dev-2");
    auto answer = Composed("dev-2", "00:16:6C:00:00:02", {{"1", 2}, {"2", 2}, {"3", 2}, {"4", 3}});
    // Differs from the stored name, so the check further down can tell whether the device's name
    // overwrote the user's.
    answer.device.name = "reported";
    client->SetConnectAnswer(answer);
    m_core->AddDeviceClientForTest("dev-2", client);

    auto connect = std::make_shared<DeviceConnectRequest>();
    connect->deviceID = "dev-2";
    m_core->DeviceConnect(connect, Recorder());
    const Steps happened = Happened();
    ASSERT_GE(happened.size(), 1u);
    // Only the first step is fixed here; the events that matter are then checked by type.
    EXPECT_EQ(happened.front(), "reply:0");
    auto channels = EventsOf<SaveChannelsEvent>();
    ASSERT_EQ(channels.size(), 1u);
    // One event carries the complete set of four channels, the kept one included. A
    // RemoveDevicesEvent would mean the device had been dropped and added again.
    EXPECT_EQ(channels[0]->channels.size(), 4u);
    EXPECT_TRUE(EventsOf<RemoveDevicesEvent>().empty());

    WithDatabase([](DatabaseManager& database) {
        const Core::Device& device = database.GetDevices().at("dev-2");
        EXPECT_EQ(device.channels.size(), 4u);
        EXPECT_EQ(device.name, "Door camera") << "the user's name stays";
        // The stored channel keeps the user's name, while a new one takes the name the device
        // reported, as channel 3 does with "Camera 3".
        EXPECT_EQ(device.channels.at("1").name, "Door");
        EXPECT_EQ(device.channels.at("3").name, "Camera 3");
        EXPECT_EQ(database.GetChannelGroups().count("dev-2_1"), 1u);
        EXPECT_EQ(database.GetGroups().at("grp-D").mappings.count("dev-2_1"), 1u);
        EXPECT_EQ(database.GetBookmarks().count("bm-3"), 1u);
        // Rights are kept per device and channel, so the grant survives only if channel 1 is still
        // listed under dev-2.
        const auto& rights = database.GetUserGroups().at("g-ops").resources->devices;
        ASSERT_EQ(rights.count("dev-2"), 1u);
        EXPECT_EQ(rights.at("dev-2").count("1"), 1u);
        const auto& items = database.GetLayouts().at("lay-2").items;
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items.front().deviceID, "dev-2");
        EXPECT_EQ(database.GetDeviceStatuses().at("dev-2").channelStatuses.size(), 4u);
    });
    // The file holds the same as the caches.
    const std::string rows = Sqlite3(ManagementPath(m_dir),
                                     "SELECT count(*) FROM T_CHANNEL WHERE DEVICE_ID='dev-2';"
                                     "SELECT count(*) FROM T_GROUP_MAPPING WHERE CHANNEL_ID='dev-2_1';"
                                     "SELECT count(*) FROM T_BOOKMARK WHERE BOOKMARK_ID='bm-3';"
                                     "SELECT count(*) FROM T_LAYOUT_ITEM WHERE PARENT_ID='dev-2';");
    // One number for each query, in order: four channels, then one group mapping, one bookmark and
    // one layout item that were kept.
    EXPECT_EQ(rows, "4\n1\n1\n1");
    // The channels it gained are audited as a registration audits its
    // channels; the kept one was neither removed nor added.
    EXPECT_EQ(ChannelAudits(), (Steps{R"(2 {"operationType":"Added"})", R"(3 {"operationType":"Added"})",
                                      R"(4 {"operationType":"Added"})"}));
}

// A stored channel the device no longer reports cannot be kept: the record
// is rebuilt and what referred to it goes with it.
TEST_F(RegistrationTest, ADeviceThatLostItsStoredChannelIsRebuilt)
{
    StartCore(true);
    auto answer =
        std::make_shared<DeviceConnectResponse>(Composed("dev-2", "00:16:6C:00:00:02", {{"2", 2}, {"3", 2}}));
    // Calls the rearrangement directly with a finished answer, so no client or connection takes
    // part.
    EXPECT_EQ(m_core->RearrangeDeviceChannelsForTest(answer), ErrorCode::Success);
    WithDatabase([](DatabaseManager& database) {
        const Core::Device& device = database.GetDevices().at("dev-2");
        // Channel 1 was stored but is not reported, so only 2 and 3 remain, and bookmark bm-3 goes
        // along with the channel it was made on.
        EXPECT_EQ(device.channels.size(), 2u);
        EXPECT_EQ(device.channels.count("1"), 0u);
        EXPECT_EQ(database.GetBookmarks().count("bm-3"), 0u);
    });
    // The lost channel is audited as removed before the new ones are audited as added; a device
    // that only grows has no "Removed" entry.
    EXPECT_EQ(ChannelAudits(), (Steps{R"(1 {"operationType":"Removed"})", R"(2 {"operationType":"Added"})",
                                      R"(3 {"operationType":"Added"})"}));
}
