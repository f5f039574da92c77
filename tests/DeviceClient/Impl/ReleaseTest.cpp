// Release and disconnect of the device client, and the event session that
// a connect starts.

#include "ImplRig.h"

#include "../http/HttpPeers.h"

#include "Events/DeviceStatusEvent.h"
#include "HttpSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace CorvaneTest;
using namespace CorvaneTest::Impl;
using namespace Corvane;
using namespace Corvane::Device;

namespace {

class FakeAgent : public IMediaAgent
{
public:
    std::atomic<int> closed{0};
    void close() override { ++closed; }
};

// A relay whose stop keeps its caller as long as the relay library may.
class SlowRelay : public IRemoteAccessLink
{
public:
    std::atomic<bool> stopped{false};
    int GetConnectionType() override { return -1; }
    void StopP2PService() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        stopped = true;
    }
};

class FakeSip : public IPartnerSipLink
{
public:
    std::atomic<int> disconnects{0};
    void Disconnect() override { ++disconnects; }
};

} // namespace

TEST(ReleaseTest, DeviceDisconnectClosesEverythingAndPublishesOneStatusEvent)
{
    ImplEmulator emulator({"--event-parts", "0", "--event-interval-ms", "50"});
    EventLog events;
    Answers answers;
    ClientRig rig;
    rig.connectTo(emulator);
    rig.impl->SetDeviceEventHandler(events.handler());
    auto agent = std::make_shared<FakeAgent>();
    rig.onStrand([&] {
        rig.impl->addMediaAgent(agent);
        rig.impl->startEventSession();
    });
    ASSERT_TRUE(rig.waitUntil([&](auto&) { return !events.all().empty(); })); // the stream delivers

    rig.impl->DeviceDisconnect(std::make_shared<DeviceDisconnectRequest>());
    ASSERT_TRUE(events.waitFor(1, 1));
    ASSERT_TRUE(rig.waitUntil([](auto& c) { return c.IsReleased(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(events.count(1), 1u);
    std::shared_ptr<DeviceStatusEvent> statusEvent;
    for (auto& e : events.all())
        if (auto s = std::dynamic_pointer_cast<DeviceStatusEvent>(e))
            statusEvent = s;
    ASSERT_TRUE(statusEvent);
    EXPECT_EQ(statusEvent->deviceID, "test-device-uuid");
    EXPECT_EQ(statusEvent->deviceStatus.status, static_cast<int>(Core::DeviceStatusType::DisconnectedByService));
    EXPECT_FALSE(statusEvent->device);
    EXPECT_FALSE(statusEvent->profileInfo);
    EXPECT_EQ(agent->closed, 1);
    EXPECT_EQ(rig.onStrand([&] { return rig.impl->mediaAgentCount(); }), 0u);
    EXPECT_FALSE(rig.onStrand([&] { return rig.impl->eventSessionRunning(); }));
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::DisconnectedByService);
    // Requests on the closed client answer at once.
    rig.impl->asyncRequest(rig.impl->httpConfigSession(), std::make_shared<TestCommand>("/emulator/reply"),
                           answers.response(), nullptr, AsyncRequestType::Get, false, nullptr, 10);
    ASSERT_TRUE(answers.waitCount(1));
    EXPECT_EQ(answers.all(), (std::vector<std::string>{"response:5"}));
}

TEST(ReleaseTest, ReleaseFromAnotherThreadFinishesSoonAfterTheStrandIsFree)
{
    ImplEmulator emulator({"--event-parts", "0", "--event-interval-ms", "50"});
    ClientRig rig;
    rig.connectTo(emulator);
    rig.impl->SetDeviceEventHandler([](const std::shared_ptr<DeviceEventBase>&) {});
    rig.onStrand([&] { rig.impl->startEventSession(); });
    ASSERT_TRUE(rig.waitUntil([&](auto&) { return !emulator.requestsTo("/vlk-cgi/eventstatus.cgi").empty(); }));

    // Hold the strand so that the close body must queue behind it.
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    boost::asio::post(rig.impl->strand(), [opened] { opened.wait(); });
    const auto start = std::chrono::steady_clock::now();
    rig.impl->Release();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)); // returns at once
    EXPECT_FALSE(rig.impl->IsReleased());
    rig.impl->Release(); // a second one in a row: still not released
    EXPECT_FALSE(rig.impl->IsReleased());
    gate.set_value();
    // What the core waits for, polling every 100 ms with a 30-second cap.
    while (!rig.impl->IsReleased() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(rig.impl->IsReleased());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(rig.onStrand([&] { return rig.impl->eventSessionRunning(); }));
}

TEST(ReleaseTest, BlockingRelayStopRunsOffTheStrand)
{
    ClientRig rig;
    auto relay = std::make_shared<SlowRelay>();
    auto sip = std::make_shared<FakeSip>();
    rig.impl->setRemoteAccessLink(relay);
    rig.impl->setPartnerSipLink(sip);
    rig.impl->Release();
    // While the relay stop blocks its pool thread, the strand keeps working.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::DisconnectedByService);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(rig.impl->IsReleased());
    ASSERT_TRUE(rig.waitUntil([](auto& c) { return c.IsReleased(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(relay->stopped);
    EXPECT_EQ(sip->disconnects, 1);
}

// The core lets go of a removed device's client right after its Release:
// the relay session still ends and the partner daemon is still told.
TEST(ReleaseTest, AClientDroppedRightAfterItsReleaseStillStopsItsRelayAndTellsTheDaemon)
{
    ClientRig rig;
    auto relay = std::make_shared<SlowRelay>();
    auto sip = std::make_shared<FakeSip>();
    rig.impl->setRemoteAccessLink(relay);
    rig.impl->setPartnerSipLink(sip);
    // Hold the strand so that the close body must queue behind it.
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    boost::asio::post(rig.impl->strand(), [opened] { opened.wait(); });
    rig.impl->Release();
    std::weak_ptr<MorvaxDeviceClientImpl> client = rig.impl;
    rig.impl.reset();
    gate.set_value();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The relay stops first, the daemon is told just after.
    while ((!relay->stopped || sip->disconnects == 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(relay->stopped);
    EXPECT_EQ(sip->disconnects, 1);
    while (!client.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(client.expired()) << "the close body kept the client";
}

TEST(ReleaseTest, EventSessionFollowsTheDeviceAttributes)
{
    for (bool schemaBased : {false, true}) {
        SCOPED_TRACE(schemaBased);
        ImplEmulator emulator({"--event-parts", "6", "--event-end", "keep"});
        EventLog events;
        ClientRig rig;
        rig.connectTo(emulator);
        rig.impl->SetDeviceEventHandler(events.handler());
        rig.onStrand([&] {
            rig.impl->attributes().schemaBased = schemaBased;
            rig.impl->startEventSession();
        });
        ASSERT_TRUE(rig.waitUntil([&](auto&) { return !emulator.requestsTo("/vlk-cgi/eventstatus.cgi").empty(); }));
        const auto target = emulator.requestsTo("/vlk-cgi/eventstatus.cgi").front()["target"].toString().toStdString();
        EXPECT_EQ(target, std::string("/vlk-cgi/eventstatus.cgi?msubmenu=eventstatus&action=monitordiff&IncludeTimestamp=True")
                              + (schemaBased ? "&SchemaBased=True" : ""));
        if (!schemaBased) {
            // The parts' motion events reach the core's handler.
            ASSERT_TRUE(rig.waitUntil([&](auto&) { return !events.all().empty(); }));
            for (auto& e : events.all())
                EXPECT_EQ(e->deviceID, "test-device-uuid");
        }
        EXPECT_TRUE(rig.onStrand([&] { return rig.impl->eventSessionRunning(); }));
        // Closing the session aborts the stream and clears the flag.
        rig.onStrand([&] { rig.impl->httpEventSession()->close(); });
        EXPECT_TRUE(rig.waitUntil([](auto& c) { return !c.eventSessionRunning(); }));
    }
}
