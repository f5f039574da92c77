// Keep-alive of the device client against the device emulator, in
// shortened time: one keep-alive second lasts 25 ms, so the 10-second
// re-arm is 250 ms and the 60-second one 1.5 s.

#include "ImplRig.h"

#include "Events/DeviceStatusEvent.h"
#include "HttpSession.h"
#include "cgis/SystemCgi.h"

#include <Responses/DeviceConnectResponses.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace CorvaneTest;
using namespace CorvaneTest::Impl;
using namespace Corvane;
using namespace Corvane::Device;

namespace {

constexpr const char* DeviceInfo = "/vlk-cgi/system.cgi?msubmenu=deviceinfo";

// Bounds for events that do come: generous, so that a busy machine running
// the sanitized tests in parallel does not fail them. Only the waits that
// show something does not happen are fixed.
constexpr std::chrono::seconds Generous{60};
// Time-out of the scripted connect's request, in real seconds: a reply that
// is merely slow must not turn into a failed reconnect.
constexpr unsigned RequestTimeoutSec = 30;

// A connect sequence for tests: one device-information request on the
// configuration session; success makes the device connected.
struct ScriptedConnect {
    std::atomic<int> calls{0};

    MorvaxDeviceClientImpl::ConnectSequence sequence()
    {
        return [this](MorvaxDeviceClientImpl& client, const std::shared_ptr<DeviceConnectRequest>& request,
                      MorvaxDeviceClientImpl::ConnectCompletion completion) {
            ++calls;
            client.setHttpConnection(client.httpConfigSession(), request->connectionInfo, RequestTimeoutSec);
            auto failed = std::make_shared<ResponseBase>();
            auto command = std::make_shared<SystemDeviceInfoViewTry>(client.logPrefix(), failed);
            client.asyncRequest(
                client.httpConfigSession(), command,
                [completion](const std::shared_ptr<ResponseBase>& response) { completion(response); },
                [completion, uuid = client.deviceUUID()] {
                    auto response = std::make_shared<DeviceConnectResponse>();
                    response->device.deviceID = uuid;
                    response->device.modelName = "XNV-EMU1";
                    response->deviceStatus.deviceID = uuid;
                    response->deviceStatus.status = static_cast<int32_t>(Core::DeviceStatusType::Connected);
                    completion(response);
                },
                AsyncRequestType::Get, true, nullptr, RequestTimeoutSec);
        };
    }
};

std::vector<int> StatusesOf(const EventLog& events)
{
    std::vector<int> out;
    for (auto& e : events.all())
        if (auto status = std::dynamic_pointer_cast<DeviceStatusEvent>(e))
            out.push_back(status->deviceStatus.status);
    return out;
}

// The last status event: the event stream, connected again with the
// device, may already have delivered events after it.
std::shared_ptr<DeviceStatusEvent> LastStatusOf(const EventLog& events)
{
    const auto all = events.all();
    for (auto e = all.rbegin(); e != all.rend(); ++e)
        if (auto status = std::dynamic_pointer_cast<DeviceStatusEvent>(*e))
            return status;
    return nullptr;
}

void Connect(ClientRig& rig, const ImplEmulator& emulator)
{
    auto request = std::make_shared<DeviceConnectRequest>();
    request->deviceID = rig.impl->deviceUUID();
    request->connectionInfo = ConnectionTo(emulator);
    Answers answers;
    rig.impl->DeviceConnect(request, answers.response());
    ASSERT_TRUE(answers.waitCount(1, Generous));
    ASSERT_EQ(answers.all(), (std::vector<std::string>{"response:0"}));
}

class FakeRelay : public IRemoteAccessLink
{
public:
    std::atomic<int> type{1};
    int GetConnectionType() override { return type; }
    void StopP2PService() override {}
};

} // namespace

TEST(KeepAliveTest, FreshClientOnlySkipsAndSendsNothing)
{
    ImplEmulator emulator;
    EventLog events; // outlives the client, which may still publish while it goes
    ClientRig rig;
    rig.connectTo(emulator, false);
    rig.impl->SetDeviceEventHandler(events.handler());
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(emulator.requestsTo("/").empty());
    EXPECT_TRUE(events.all().empty());
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::DisconnectedByService);
}

TEST(KeepAliveTest, PollsAnIdleDeviceAndRestartsADroppedEventStream)
{
    // The stream ends with a reset after two parts: every check restarts it.
    ImplEmulator emulator({"--event-parts", "2", "--event-end", "reset"});
    EventLog events;
    ScriptedConnect connect;
    ClientRig rig;
    rig.impl->setConnectSequence(connect.sequence());
    Connect(rig, emulator);
    rig.impl->SetDeviceEventHandler(events.handler());
    ASSERT_TRUE(rig.waitUntil([&](auto&) { return emulator.answeredTo(DeviceInfo) >= 3; }, Generous));
    ASSERT_TRUE(rig.waitUntil([&](auto&) { return emulator.answeredTo("/vlk-cgi/eventstatus.cgi") >= 3; }, Generous));
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::Connected);
    EXPECT_TRUE(StatusesOf(events).empty()); // nothing to report while all is well
    EXPECT_GT(events.all().size(), 0u);      // the stream's events reached the handler
    EXPECT_EQ(connect.calls, 1);
}

TEST(KeepAliveTest, AuthenticationFailureDisconnectsThenWaitsLongerAndReconnects)
{
    ImplEmulator emulator;
    EventLog events;
    ScriptedConnect connect;
    ClientRig rig;
    rig.impl->setConnectSequence(connect.sequence());
    Connect(rig, emulator);
    rig.impl->SetDeviceEventHandler(events.handler());

    emulator.setFaults(R"({"password": "changed-on-the-device"})");
    ASSERT_TRUE(events.waitFor(1, 1, Generous));
    const auto unauthorizedAt = std::chrono::steady_clock::now();
    EXPECT_EQ(StatusesOf(events), (std::vector<int>{3}));
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::Unauthorized);

    // Re-armed with the long interval: the next try is a reconnect.
    ASSERT_TRUE(rig.waitUntil([&](auto&) { return connect.calls >= 2; }, Generous));
    EXPECT_GE(std::chrono::steady_clock::now() - unauthorizedAt, std::chrono::milliseconds(1200));
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::Unauthorized); // still refused, no second event
    EXPECT_EQ(StatusesOf(events).size(), 1u);

    // Once the password is right again, a later reconnect succeeds.
    emulator.setFaults("");
    ASSERT_TRUE(events.waitFor(1, 2, Generous));
    EXPECT_EQ(StatusesOf(events), (std::vector<int>{3, 4}));
    const auto reconnected = LastStatusOf(events);
    ASSERT_TRUE(reconnected && reconnected->device);
    EXPECT_EQ(reconnected->device->modelName, "XNV-EMU1");
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::Connected);
}

TEST(KeepAliveTest, ReconnectsAfterAnOutage)
{
    ImplEmulator emulator;
    EventLog events;
    ScriptedConnect connect;
    ClientRig rig;
    rig.impl->setConnectSequence(connect.sequence());
    Connect(rig, emulator);
    rig.impl->SetDeviceEventHandler(events.handler());

    emulator.stop();
    ASSERT_TRUE(events.waitFor(1, 1, Generous));
    EXPECT_EQ(StatusesOf(events), (std::vector<int>{1}));
    ASSERT_TRUE(rig.waitUntil([&](auto&) { return connect.calls >= 3; }, Generous)); // tried again and again
    emulator.start();
    ASSERT_TRUE(events.waitFor(1, 2, Generous));
    EXPECT_EQ(StatusesOf(events), (std::vector<int>{1, 4}));
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::Connected);
    EXPECT_TRUE(rig.waitUntil([](auto& c) { return c.eventSessionRunning(); }, Generous));
}

TEST(KeepAliveTest, ChecksDuringARunningConnectOnlyWait)
{
    ImplEmulator emulator;
    std::atomic<int> calls{0};
    MorvaxDeviceClientImpl::ConnectCompletion held;
    ClientRig rig;
    rig.impl->setConnectSequence([&](MorvaxDeviceClientImpl&, const std::shared_ptr<DeviceConnectRequest>&,
                                     MorvaxDeviceClientImpl::ConnectCompletion completion) {
        ++calls;
        held = std::move(completion);
    });
    rig.connectTo(emulator, false);
    rig.onStrand([&] { rig.impl->setDeviceStatus(Core::DeviceStatusType::DisconnectedWithError); });
    rig.impl->SetDeviceEventHandler([](const std::shared_ptr<DeviceEventBase>&) {});
    ASSERT_TRUE(rig.waitUntil([&](auto&) { return calls == 1; }, Generous));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(calls, 1);
    Answers second;
    rig.impl->DeviceConnect(std::make_shared<DeviceConnectRequest>(), second.response());
    ASSERT_TRUE(second.waitCount(1, Generous));
    EXPECT_EQ(second.all(), (std::vector<std::string>{"response:2"})); // refused while one runs
    rig.onStrand([&] {
        auto failed = std::make_shared<ResponseBase>();
        failed->errorCode = ErrorCode::NetworkError;
        held(failed);
    });
    EXPECT_TRUE(rig.waitUntil([&](auto&) { return calls >= 2; }, Generous));
}

TEST(KeepAliveTest, RelayedLinkEndsAtItsLimitUnlessRelayIsAllowed)
{
    for (bool allowRelay : {false, true}) {
        SCOPED_TRACE(allowRelay);
        ImplEmulator emulator;
        std::atomic<int64_t> now{1'700'000'000};
        auto timings = FastTimings();
        timings.wallClockSec = [&] { return now.load(); };
        EventLog events;
        ScriptedConnect connect;
        ClientRig rig(timings, 10, allowRelay);
        rig.impl->setConnectSequence(connect.sequence());
        auto relay = std::make_shared<FakeRelay>();
        rig.impl->setRemoteAccessLink(relay);
        Connect(rig, emulator);
        rig.impl->SetDeviceEventHandler(events.handler());

        // The first connected check records the start and polls.
        ASSERT_TRUE(rig.waitUntil([&](auto&) { return emulator.answeredTo(DeviceInfo) >= 2; }, Generous));
        now += 299;
        const auto before = emulator.answeredTo(DeviceInfo);
        ASSERT_TRUE(rig.waitUntil([&](auto&) { return emulator.answeredTo(DeviceInfo) >= before + 2; }, Generous));
        EXPECT_TRUE(StatusesOf(events).empty());
        now += 1;
        if (allowRelay) {
            // Two more polls past the limit: the link was checked and kept.
            const auto atLimit = emulator.answeredTo(DeviceInfo);
            ASSERT_TRUE(rig.waitUntil([&](auto&) { return emulator.answeredTo(DeviceInfo) >= atLimit + 2; }, Generous));
            EXPECT_TRUE(StatusesOf(events).empty());
            EXPECT_EQ(rig.status(), Core::DeviceStatusType::Connected);
            continue;
        }
        ASSERT_TRUE(events.waitFor(1, 1, Generous));
        EXPECT_EQ(StatusesOf(events), (std::vector<int>{2}));
        EXPECT_EQ(rig.status(), Core::DeviceStatusType::DisconnectedWithRestriction);
        // The watch ends there: no polls, no reconnects.
        const auto polls = emulator.answeredTo(DeviceInfo);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        EXPECT_EQ(emulator.answeredTo(DeviceInfo), polls);
        EXPECT_EQ(connect.calls, 1);
    }
}
