#include "DeviceTestSupport.h"

#include <Events/Z4DeviceConnectionTypeChangeEvent.h>
#include <Responses/DeviceMaintenanceResponses.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Corvane;
using namespace Corvane::Device;
using Corvane::Core::DeviceConnectResponse;
using CorvaneTest::AnswerBox;
using CorvaneTest::CoreDeviceFixture;

namespace {

Core::Device MakeDevice(const std::string& id, std::int32_t deviceType, int channels, const std::string& mac)
{
    Core::Device device;
    device.deviceID = id;
    device.deviceType = deviceType;
    device.macAddress = mac;
    device.deviceName = "stored " + id; // a new record is named after it
    for (int i = 1; i <= channels; ++i) {
        auto& channel = device.channels[std::to_string(i)];
        channel.deviceID = id;
        channel.channelID = std::to_string(i);
    }
    return device;
}

DeviceConnectResponse ConnectAnswer(const Core::Device& device, std::int32_t status = 4)
{
    DeviceConnectResponse answer;
    answer.device = device;
    answer.deviceStatus.deviceID = device.deviceID;
    answer.deviceStatus.status = status;
    return answer;
}

std::shared_ptr<DeviceConnectRequest> ConnectRequest(const std::string& id)
{
    auto request = std::make_shared<DeviceConnectRequest>();
    request->deviceID = id;
    request->isReconnect = false;
    return request;
}

template <typename Event>
std::vector<std::shared_ptr<Event>> Only(const std::vector<std::shared_ptr<EventBase>>& events)
{
    std::vector<std::shared_ptr<Event>> found;
    for (const auto& event : events)
        if (auto typed = std::dynamic_pointer_cast<Event>(event))
            found.push_back(typed);
    return found;
}

} // namespace

class DeviceConnectTest : public CoreDeviceFixture
{
protected:
    // The connects and streams under test are an administrator's; the
    // rights themselves are DeviceRightsTest's.
    void SetUp() override
    {
        CoreDeviceFixture::SetUp();
        LogInWithRights(true, true, true);
    }

    std::shared_ptr<ResponseBase> Connect(const std::shared_ptr<DeviceConnectRequest>& request)
    {
        AnswerBox answers;
        m_core->DeviceConnect(request, answers.handler());
        auto answer = answers.wait();
        Drain();
        return answer;
    }
};

TEST_F(DeviceConnectTest, MatchingDeviceAnswersSuccessAndPublishesItsStatus)
{
    ASSERT_EQ(StoreDevice(MakeDevice("dev-A", 1, 1, "00:00:00:00:00:0a")), ErrorCode::Success);
    auto client = Register("dev-A");
    auto reported = MakeDevice("dev-A", 1, 1, "00:00:00:00:00:0a");
    reported.name = "device's own name";
    client->SetConnectAnswer(ConnectAnswer(reported));

    auto answer = Connect(ConnectRequest("dev-A"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, ErrorCode::Success);
    EXPECT_EQ(typeid(*answer), typeid(ResponseBase)); // the caller never gets the device's answer itself

    const auto events = Events();
    const auto statuses = Only<DeviceStatusEvent>(events);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0]->deviceID, "dev-A");
    EXPECT_EQ(statuses[0]->deviceStatus.status, 4);
    ASSERT_TRUE(statuses[0]->device.has_value());
    EXPECT_EQ(statuses[0]->device->channels.size(), 1u);
    EXPECT_FALSE(statuses[0]->profileInfo.has_value());
    // The event keeps the record as it was before the core marked it checked.
    EXPECT_FALSE(statuses[0]->device->extraFlag);
    EXPECT_TRUE(Only<Core::SaveChannelsEvent>(events).empty());
    EXPECT_EQ(client->CallCount("DeviceDisconnect"), 0u);
    // The stored name wins over the device's.
    EXPECT_EQ(StoredDevice("dev-A").name, "stored dev-A");
}

TEST_F(DeviceConnectTest, MismatchAnswersDeviceMismatchAndDisconnects)
{
    struct Case
    {
        const char* what;
        std::int32_t storedType;
        int storedChannels;
        std::int32_t reportedType;
        int reportedChannels;
    };
    const std::vector<Case> cases = {
        {"two channels stored, three reported", 1, 2, 1, 3},
        {"another device type", 1, 1, 2, 1},
        {"one channel stored, none reported", 1, 1, 1, 0},
        {"never stored, reports a channel", -1, 0, 1, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "dev-" + std::to_string(++n);
        const std::string mac = "00:00:00:00:01:0" + std::to_string(n);
        if (c.storedType >= 0) {
            ASSERT_EQ(StoreDevice(MakeDevice(id, c.storedType, c.storedChannels, mac)), ErrorCode::Success);
        }
        auto client = Register(id);
        client->SetConnectAnswer(ConnectAnswer(MakeDevice(id, c.reportedType, c.reportedChannels, mac)));
        const auto eventsBefore = Events().size();

        auto answer = Connect(ConnectRequest(id));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, ErrorCode::DeviceMismatch);
        ASSERT_TRUE(client->WaitForCalls("DeviceDisconnect", 1));
        EXPECT_EQ(client->LastRequest<DeviceDisconnectRequest>("DeviceDisconnect")->deviceID, id);
        EXPECT_EQ(Events().size(), eventsBefore) << "a mismatch publishes nothing";
        EXPECT_EQ(StoredDevice(id).channels.size(), static_cast<std::size_t>(c.storedChannels));
    }
}

TEST_F(DeviceConnectTest, SingleChannelRecordGrowingToFourChannelsIsRebuilt)
{
    ASSERT_EQ(StoreDevice(MakeDevice("dev-N", 2, 1, "00:00:00:00:02:01")), ErrorCode::Success);
    auto client = Register("dev-N");
    auto answer = ConnectAnswer(MakeDevice("dev-N", 2, 4, "00:00:00:00:02:01"));
    const std::int32_t states[4] = {0, 2, 3, 4};
    for (int i = 1; i <= 4; ++i) {
        const std::string id = std::to_string(i);
        answer.deviceStatus.channelStatuses[id].status = states[i - 1];
        Core::VideoProfileInfo record, remote;
        record.aliasID = "1";
        record.aliasName = "Record";
        record.width = 1920;
        remote.aliasID = "3";
        remote.aliasName = "Remote";
        remote.width = 640;
        answer.deviceProfileInfo.profiles[id]["1"] = record;
        if (i != 2)
            answer.deviceProfileInfo.profiles[id]["3"] = remote;
    }
    client->SetConnectAnswer(answer);

    auto result = Connect(ConnectRequest("dev-N"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->errorCode, ErrorCode::Success);

    const auto events = Events();
    std::vector<std::string> order;
    for (const auto& event : events)
        if (event->EventTypeName() == "DeviceStatusEvent" || event->EventTypeName() == "SaveChannelsEvent")
            order.push_back(event->EventTypeName());
    EXPECT_EQ(order, (std::vector<std::string>{"DeviceStatusEvent", "SaveChannelsEvent"}));
    const auto saved = Only<Core::SaveChannelsEvent>(events);
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0]->channels.size(), 4u);
    const bool expectedUse[4] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(saved[0]->channels[i].channelID, std::to_string(i + 1));
        EXPECT_EQ(saved[0]->channels[i].use, expectedUse[i]);
        EXPECT_EQ(saved[0]->channels[i].highProfileID, "1");
        EXPECT_EQ(saved[0]->channels[i].lowProfileID, i == 1 ? "" : "3");
    }
    EXPECT_EQ(StoredDevice("dev-N").channels.size(), 4u);
}

TEST_F(DeviceConnectTest, SingleChannelStillSingleTakesThePlainPath)
{
    ASSERT_EQ(StoreDevice(MakeDevice("dev-S", 1, 1, "00:00:00:00:03:01")), ErrorCode::Success);
    auto client = Register("dev-S");
    client->SetConnectAnswer(ConnectAnswer(MakeDevice("dev-S", 1, 1, "00:00:00:00:03:01")));
    auto answer = Connect(ConnectRequest("dev-S"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, ErrorCode::Success);
    EXPECT_TRUE(Only<Core::SaveChannelsEvent>(Events()).empty());
}

TEST_F(DeviceConnectTest, FailedConnectHandsTheRuleEngineItsDisconnectionKind)
{
    struct Case
    {
        ErrorCode code;
        bool isAddDevice;
        std::string record; // empty: none
    };
    const std::vector<Case> cases = {
        {ErrorCode::AuthenticationFailed, false, "SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized"},
        {ErrorCode::RestrictedConnection, false, "SystemEvent.CoreService.DeviceDisconnectedWithRestriction"},
        {ErrorCode::NetworkError, false, "SystemEvent.CoreService.DeviceDisconnectedWithError"},
        {ErrorCode::NoResponse, false, "SystemEvent.CoreService.DeviceDisconnectedWithError"},
        {ErrorCode::AuthenticationFailed, true, ""},
    };
    auto client = Register("dev-F");
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        client->SetErrorCode("DeviceConnect", c.code);
        const auto before = RuleRecords().size();
        auto request = ConnectRequest("dev-F");
        request->isAddDevice = c.isAddDevice;
        auto answer = Connect(request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, c.code);
        const auto records = RuleRecords();
        std::vector<std::string> added(records.begin() + static_cast<std::ptrdiff_t>(before), records.end());
        if (c.record.empty()) {
            EXPECT_TRUE(added.empty());
        } else {
            EXPECT_EQ(added, std::vector<std::string>{c.record});
        }
    }
    EXPECT_TRUE(Only<DeviceStatusEvent>(Events()).empty()) << "a failed connect publishes no status";
}

TEST_F(DeviceConnectTest, AnswerOfTheWrongTypeIsTakenAsAFailure)
{
    auto client = Register("dev-W");
    client->SetAnswer("DeviceConnect", [](const auto&) { return std::make_shared<ResponseBase>(); });
    auto answer = Connect(ConnectRequest("dev-W"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, ErrorCode::InvalidRequest);
    EXPECT_TRUE(Only<DeviceStatusEvent>(Events()).empty());
}

TEST_F(DeviceConnectTest, ReconnectOverTheMakersDDNSMarksTheConnectedType)
{
    auto client = Register("dev-D");
    client->SetErrorCode("DeviceConnect", ErrorCode::NetworkError);
    struct Case
    {
        std::int32_t connectionType;
        bool isReconnect;
        std::int32_t connectedType;
    };
    for (const Case& c : {Case{1, true, 1}, Case{1, false, 3}, Case{0, true, 3}}) {
        auto request = ConnectRequest("dev-D");
        request->isReconnect = c.isReconnect;
        request->connectionInfo.connectionType = c.connectionType;
        request->connectionInfo.connectedType = 3;
        Connect(request);
        EXPECT_EQ(client->LastRequest<DeviceConnectRequest>("DeviceConnect")->connectionInfo.connectedType,
                  c.connectedType);
    }
}

TEST_F(DeviceConnectTest, PartnerSipConnectTriesThePartnerDDNS)
{
    for (const bool ddnsWorks : {true, false}) {
        SCOPED_TRACE(ddnsWorks);
        const std::string id = ddnsWorks ? "dev-Z1" : "dev-Z2";
        const std::string mac = ddnsWorks ? "00:00:00:00:04:01" : "00:00:00:00:04:02";
        ASSERT_EQ(StoreDevice(MakeDevice(id, 1, 1, mac)), ErrorCode::Success);
        auto client = Register(id);
        auto reported = MakeDevice(id, 1, 1, mac);
        reported.connectionInfo.connectedType = 8; // partner SIP relay
        client->SetConnectAnswer(ConnectAnswer(reported));
        if (!ddnsWorks)
            client->SetErrorCode("DeviceTryConnectingZ4DDNS", ErrorCode::NetworkError);
        const auto before = Only<Z4DeviceConnectionTypeChangeEvent>(Events()).size();

        auto answer = Connect(ConnectRequest(id));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, ErrorCode::Success);
        ASSERT_TRUE(client->WaitForCalls("DeviceTryConnectingZ4DDNS", 1));
        const auto statuses = Only<DeviceStatusEvent>(Events());
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back()->device->connectionInfo.connectionType, 5);

        const auto changes = Only<Z4DeviceConnectionTypeChangeEvent>(Events());
        if (ddnsWorks) {
            ASSERT_EQ(changes.size(), before + 1);
            EXPECT_EQ(changes.back()->device.deviceID, id);
            EXPECT_EQ(changes.back()->device.connectionInfo.connectionType, 4);
        } else {
            EXPECT_EQ(changes.size(), before);
        }
    }
}

TEST_F(DeviceConnectTest, ConnectedDeviceThatSupportsItIsAskedForItsPasswordExpiry)
{
    struct Case
    {
        const char* id;
        const char* mac;
        bool supports;
        std::int32_t status;
        bool asked;
    };
    const std::vector<Case> cases = {
        {"dev-P1", "00:00:00:00:05:01", true, 4, true},
        {"dev-P2", "00:00:00:00:05:02", true, 5, true},
        {"dev-P3", "00:00:00:00:05:03", false, 4, false},
        {"dev-P4", "00:00:00:00:05:04", true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(StoreDevice(MakeDevice(c.id, 1, 1, c.mac)), ErrorCode::Success);
        auto client = Register(c.id);
        auto reported = MakeDevice(c.id, 1, 1, c.mac);
        reported.capability.supportPasswordExpiry = c.supports;
        client->SetConnectAnswer(ConnectAnswer(reported, c.status));
        client->SetAnswer("DeviceGetPasswordExpiry", [](const auto&) {
            auto expiry = std::make_shared<DeviceGetPasswordExpiryResponse>();
            expiry->passwordExpired = true;
            return expiry;
        });
        auto answer = Connect(ConnectRequest(c.id));
        ASSERT_TRUE(answer);
        Drain();
        EXPECT_EQ(client->CallCount("DeviceGetPasswordExpiry"), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(client->LastRequest<DeviceRequestBase>("DeviceGetPasswordExpiry")->deviceID, c.id);
        }
    }
    // Each expired password is logged for its device.
    m_core->Stop();
    EXPECT_EQ(SystemLogDevices("SystemEvent.DevicePasswordExpiry"), (std::vector<std::string>{"dev-P1", "dev-P2"}));
}
