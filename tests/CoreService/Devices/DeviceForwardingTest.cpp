#include "DeviceTestSupport.h"

#include <Interfaces/DeviceOperationList.h>
#include <Requests/ServiceAccountRequests.h>

#include <gtest/gtest.h>

#include <type_traits>

using namespace Corvane;
using namespace Corvane::Device;
using CorvaneTest::AnswerBox;
using CorvaneTest::CoreDeviceFixture;
using CorvaneTest::FakeDeviceClient;

namespace {

void SetIds(DeviceRequestBase& request, const std::string& id) { request.deviceID = id; }
void SetIds(ChannelRequestBase& request, const std::string& id)
{
    request.deviceID = id;
    request.channelID = "1";
}

// The core routes by device id, so its callers address a device even where
// the operation's parameter is a bare request.
template <typename Request>
std::shared_ptr<Request> MakeRequest(const std::string& deviceID)
{
    if constexpr (std::is_same_v<Request, RequestBase>) {
        auto request = std::make_shared<DeviceRequestBase>();
        request->deviceID = deviceID;
        return request;
    } else {
        auto request = std::make_shared<Request>();
        SetIds(*request, deviceID);
        return request;
    }
}

struct Operation
{
    const char* name;
    // Calls the operation on `client` and returns the request it sent.
    std::function<std::shared_ptr<void>(IDeviceClient& client, const std::string& deviceID, const ResponseHandler&)> call;
    std::function<bool(const std::shared_ptr<ResponseBase>&)> isAnswerType;
};

std::vector<Operation> AllOperations()
{
    std::vector<Operation> operations;
#define CORVANE_TEST_OPERATION(Op, Request, Answer)                                                          \
    operations.push_back({#Op,                                                                               \
                          [](IDeviceClient& client, const std::string& id, const ResponseHandler& handler) { \
                              auto request = MakeRequest<Request>(id);                                       \
                              client.Op(request, handler);                                                   \
                              return std::shared_ptr<void>(request);                                         \
                          },                                                                                 \
                          [](const std::shared_ptr<ResponseBase>& r) {                                       \
                              return std::dynamic_pointer_cast<Answer>(r) != nullptr;                        \
                          }});
    CORVANE_DEVICE_OPERATIONS(CORVANE_TEST_OPERATION)
#undef CORVANE_TEST_OPERATION
    return operations;
}

bool NeverAnswered(const std::string& operation)
{
    // A real client passes these on without answering; the fake does the same.
    return operation == "DeviceDisconnect" || operation == "DeviceSendTalkData";
}

} // namespace

// The user holds every device right: what the core refuses without them
// is covered in DeviceRightsTest.
class DeviceForwardingTest : public CoreDeviceFixture
{
protected:
    void SetUp() override
    {
        CoreDeviceFixture::SetUp();
        LogInWithRights(true, true, true);
    }
};

TEST_F(DeviceForwardingTest, EveryOperationReachesTheRegisteredClientAndItsAnswerTheCaller)
{
    auto client = Register("dev-A");
    const auto operations = AllOperations();
    ASSERT_EQ(operations.size(), 65u);

    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        AnswerBox answers;
        const auto before = client->CallCount(operation.name);
        const auto sent = operation.call(*m_core, "dev-A", answers.handler());
        ASSERT_TRUE(client->WaitForCalls(operation.name, before + 1));
        // The client gets the caller's own request object.
        EXPECT_EQ(client->CallsOf(operation.name).back().request.get(), sent.get());
        if (NeverAnswered(operation.name)) {
            Drain();
            EXPECT_EQ(answers.count(), 0u);
            continue;
        }
        auto answer = answers.wait();
        ASSERT_TRUE(answer);
        // (The connect result depends on the stored record: see the connect tests.)
        if (std::string(operation.name) != "DeviceConnect") {
            EXPECT_EQ(answer->errorCode, ErrorCode::Success);
        }
    }
}

TEST_F(DeviceForwardingTest, UnknownOrWrongCaseIdGetsInvalidRequestOfTheOperationsAnswerType)
{
    auto client = Register("dev-A");
    for (const std::string id : {"dev-a", "DEV-A", "never-registered", ""}) {
        for (const auto& operation : AllOperations()) {
            SCOPED_TRACE(id + " " + operation.name);
            AnswerBox answers;
            operation.call(*m_core, id, answers.handler());
            auto answer = answers.wait();
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->errorCode, ErrorCode::InvalidRequest);
            if (std::string(operation.name) == "DeviceConnect") {
                // The connect caller only ever gets the plain result.
                EXPECT_EQ(typeid(*answer), typeid(ResponseBase));
            } else {
                EXPECT_TRUE(operation.isAnswerType(answer)) << "answer is not of the promised type";
            }
            Drain();
            EXPECT_EQ(answers.count(), 1u);
        }
    }
    EXPECT_TRUE(client->Calls().empty());
}

// The partner-DDNS test takes a bare request type: one that names no device
// is refused, not read as a device request.
TEST_F(DeviceForwardingTest, PartnerDdnsTestWithARequestThatNamesNoDeviceIsRefused)
{
    auto client = Register("dev-A");
    for (const auto& request : {std::make_shared<RequestBase>(),
                                std::static_pointer_cast<RequestBase>(std::make_shared<Corvane::Core::LogoutRequest>())}) {
        AnswerBox answers;
        m_core->DeviceTryConnectingZ4DDNS(request, answers.handler());
        auto answer = answers.wait();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, ErrorCode::InvalidRequest);
        Drain();
        EXPECT_EQ(answers.count(), 1u);
    }
    EXPECT_TRUE(client->Calls().empty());
}

TEST_F(DeviceForwardingTest, RequestsOfOneCallerReachTheClientInCallOrder)
{
    auto client = Register("dev-A");
    for (int i = 1; i <= 20; ++i) {
        auto request = std::make_shared<DeviceGetPresetRequest>();
        request->deviceID = "dev-A";
        request->channelID = std::to_string(i);
        m_core->DeviceGetPreset(request, {});
    }
    ASSERT_TRUE(client->WaitForCalls("DeviceGetPreset", 20));
    const auto calls = client->CallsOf("DeviceGetPreset");
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(calls[i - 1].channelID, std::to_string(i));
}

TEST_F(DeviceForwardingTest, AnswerAfterTheCoreIsGoneReachesNoHandler)
{
    auto client = Register("dev-A");
    client->HoldAnswers(true);
    AnswerBox answers;
    auto request = std::make_shared<DeviceStorageInfoRequest>();
    request->deviceID = "dev-A";
    m_core->DeviceStorageInfo(request, answers.handler());
    ASSERT_TRUE(client->WaitForCalls("DeviceStorageInfo", 1));

    m_core->Stop();
    m_core.reset();
    EXPECT_EQ(client->AnswerHeld(), 1u);
    EXPECT_EQ(answers.count(), 0u);
}

TEST_F(DeviceForwardingTest, CreatedClientsCarryTheCoresEventHandlers)
{
    std::shared_ptr<BaseDeviceClient> made, none;
    m_core->RunOnCommandStrandForTest([&] {
        made = m_core->CreateDeviceClient("dev-new", 0);
        none = m_core->CreateDeviceClient("dev-other", 1);
    });
    ASSERT_TRUE(made);
    EXPECT_FALSE(none);
    auto fake = std::static_pointer_cast<FakeDeviceClient>(made);
    ASSERT_TRUE(fake->HasDeviceEventHandler());
    ASSERT_TRUE(fake->HasLatestStatusEventHandler());

    auto event = std::make_shared<DeviceStatusEvent>();
    event->deviceID = "dev-new";
    event->deviceStatus.deviceID = "dev-new";
    event->deviceStatus.status = 0; // disconnected by the service
    EXPECT_TRUE(fake->PushDeviceEvent(event));
    EXPECT_TRUE(fake->PushLatestStatusEvent(event));
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], event);
    EXPECT_EQ(events[1], event);

    // Handlers hold the core weakly: once it is gone they do nothing.
    m_core->Stop();
    m_core.reset();
    EXPECT_TRUE(fake->PushDeviceEvent(event));
}

TEST(DeviceClientCreation, WithoutAFactoryOnlyProtocolZeroGetsAClient)
{
    CorvaneTest::TempDir dir;
    Corvane::Core::CoreServiceOptions options;
    options.dataFolder = QString::fromStdString(dir.path());
    auto core = std::make_shared<Corvane::Core::CoreService>(options);
    core->Start();
    std::shared_ptr<BaseDeviceClient> real, none;
    core->RunOnCommandStrandForTest([&] {
        real = core->CreateDeviceClient("dev-real", 0);
        none = core->CreateDeviceClient("dev-real", 2);
    });
    ASSERT_TRUE(real);
    EXPECT_EQ(real->GetDeviceUUID(), "dev-real");
    EXPECT_FALSE(none);
    EXPECT_EQ(core->LastClientZ4SipDaemonPortForTest(), 17987);
    real->Release();

    // A new partner SIP port reaches the clients made afterwards.
    core->SetZ4SipDaemonPort(5070);
    std::shared_ptr<BaseDeviceClient> later;
    core->RunOnCommandStrandForTest([&] { later = core->CreateDeviceClient("dev-later", 0); });
    ASSERT_TRUE(later);
    EXPECT_EQ(core->LastClientZ4SipDaemonPortForTest(), 5070);
    later->Release();
    core->Stop();
}
