// Configuration changes announced on the event stream of a connected
// device: how announcements collect into one batch, which views a batch
// re-reads in which order, and what it reports.

#include "../Connect/ConnectRig.h"

#include "Events/ChannelStatusEvent.h"
#include "Events/DeviceProfileInfoEvent.h"
#include "Events/DeviceStatusEvent.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Connect;
using Impl::ClientRig;
using Impl::EventLog;
using Impl::FastTimings;

namespace {

using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// The configuration-change timer, run by the test: it records every arm and
// holds the one pending expiry. The client keeps the hooks (and with them
// the state) until it goes.
struct ScriptedTimer {
    // One start of the timer: when the client asked for it and how long it wanted to wait.
    struct Arm {
        Clock::time_point at;
        std::chrono::milliseconds delay;
    };
    // Reached from the client's hooks as well as from the test's thread, so every access holds the
    // mutex, also when a test reads arms directly.
    struct State {
        std::mutex mutex;
        std::vector<Arm> arms;
        int cancels = 0;
        std::function<void()> pending;
    };
    // Shared with the hooks, because a test's timer is declared after the client's rig and so is
    // destroyed before it; a late cancel then still finds valid state.
    std::shared_ptr<State> state = std::make_shared<State>();

    // Replaces the client's timer hooks. The tests call it on the client's strand, so that the
    // swap cannot run alongside the client's own work there.
    void install(MorvaxDeviceClientImpl& client)
    {
        client.setConfigUriTimerForTest(
            [s = state](std::chrono::milliseconds delay, std::function<void()> expiry) {
                std::lock_guard<std::mutex> lock(s->mutex);
                s->arms.push_back({Clock::now(), delay});
                // Replaces an expiry that is still pending, so after three arms fire() runs the
                // third one's callback and a second fire() finds nothing.
                s->pending = std::move(expiry);
            },
            [s = state] {
                std::lock_guard<std::mutex> lock(s->mutex);
                // Counts every cancel, also one with nothing pending, as before the first arm.
                ++s->cancels;
                s->pending = nullptr;
            });
    }
    std::size_t armCount()
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->arms.size();
    }
    // Plays the end of the quiet period at once, on the calling thread. Returns false if nothing
    // is armed, or if the pending expiry was cancelled or has already been fired.
    bool fire()
    {
        std::function<void()> expiry;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            expiry = std::move(state->pending);
            // A moved-from std::function is left in an unspecified state; clearing it makes sure
            // that the same expiry cannot be fired twice.
            state->pending = nullptr;
        }
        if (!expiry)
            return false;
        // Called with the mutex released: the expiry may lead back into the arm or cancel hook,
        // which takes the same non-recursive mutex and would deadlock.
        expiry();
        return true;
    }
};

// The reloads after the connect: the views requested after the event stream.
Strings ViewsAfterStream(const ConnectEmulator& emulator)
{
    // The views before the first stream request belong to the connect and are dropped; later
    // stream requests are skipped too. The journal "attributes", "eventstatus.eventstatus",
    // "media.videoprofile" gives just "media.videoprofile".
    Strings out;
    bool streaming = false;
    for (const auto& view : emulator.views()) {
        if (view == "eventstatus.eventstatus") {
            streaming = true;
            continue;
        }
        if (streaming)
            out.push_back(view);
    }
    return out;
}

// The device-model events (status, channels, profiles) among what the
// client published; the stream's own alarm parts are left out.
std::vector<std::shared_ptr<DeviceEventBase>> ModelEvents(const EventLog& events)
{
    std::vector<std::shared_ptr<DeviceEventBase>> out;
    for (const auto& event : events.all()) {
        const int id = event->EventTypeId();
        if (id == 1 || id == 2 || id == 6)
            out.push_back(event);
    }
    return out;
}

// A client already connected to a running emulator, the starting point of most tests here. Members
// are destroyed in reverse order: the client first, then the event log it publishes to, then the
// emulator it talks to.
struct Connected {
    explicit Connected(std::string fixture = "recorder16")
        : emulator(std::move(fixture))
    {
        // Set before the connect so that no event is missed. The tests later expect exactly one
        // model event, so the connect itself must leave none in the log.
        rig.impl->SetDeviceEventHandler(events.handler());
        ConnectAndWaitForStream(rig, emulator);
    }
    ConnectEmulator emulator;
    EventLog events; // outlives the client, which may still publish while it goes
    ClientRig rig{FastTimings(1000)}; // keep-alive out of the way
};

} // namespace

// Sends three equal announcements through the real event stream and holds the timer, so the
// collecting phase can be examined before the batch is let go.
TEST(ConfigChange, BurstOfAnnouncementsGivesOneBatch)
{
    Connected c;
    ScriptedTimer timer;
    c.rig.onStrand([&] { timer.install(*c.rig.impl); });
    c.emulator.announce({"media.cgi?msubmenu=videoprofile", "media.cgi?msubmenu=videoprofile",
                         "media.cgi?msubmenu=videoprofile"});
    // The announcements travel through a file and the stream, so their arrival has to be waited
    // for; three arms show that all of them were taken in.
    ASSERT_TRUE(Eventually([&] { return timer.armCount() == 3; }));
    {
        std::lock_guard<std::mutex> lock(timer.state->mutex);
        const auto& arms = timer.state->arms;
        EXPECT_LT(arms.back().at - arms.front().at, std::chrono::milliseconds(200));
        for (const auto& arm : arms)
            EXPECT_EQ(arm.delay, std::chrono::milliseconds(500)); // each pushes the batch 500 ms on
        EXPECT_EQ(timer.state->cancels, 3); // every arm drops the wait before it
    }
    // Three announcements of the same page leave one flag, 0x2, which is why one reload is enough.
    EXPECT_EQ(c.rig.onStrand([&] { return c.rig.impl->configUriChangedFlags(); }), 0x2u);
    EXPECT_TRUE(ViewsAfterStream(c.emulator).empty()); // nothing before the quiet period ends

    ASSERT_TRUE(timer.fire());
    ASSERT_TRUE(c.events.waitFor(6, 1));
    // The awaited event may be followed by a surplus one. The pause gives a second reload or event
    // time to show up before the exact counts below.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ViewsAfterStream(c.emulator), Strings{"media.videoprofile"});
    ASSERT_EQ(ModelEvents(c.events).size(), 1u);
    auto event = std::dynamic_pointer_cast<DeviceProfileInfoEvent>(ModelEvents(c.events).front());
    ASSERT_TRUE(event);
    EXPECT_FALSE(event->profileInfo.profiles.empty());
    // The batch has used up its flags; a leftover 0x2 would make the next announcement reload the
    // profiles again.
    EXPECT_EQ(c.rig.onStrand([&] { return c.rig.impl->configUriChangedFlags(); }), 0u);
}

// Runs on the real timer, unlike the tests with a scripted one, and so covers the actual delay
// too.
TEST(ConfigChange, UsersChangeReloadsFiveViewsInOrderAfterTheQuietPeriod)
{
    Connected c; // the client's own 500 ms timer
    // Taken before the announcement is written, so the measured span includes the way through the
    // stream and can only be longer than the 500 ms wait, not shorter.
    const auto announced = Clock::now();
    c.emulator.announce({"security.cgi?msubmenu=users"});
    ASSERT_TRUE(c.events.waitFor(1, 1));
    EXPECT_GE(Clock::now() - announced, std::chrono::milliseconds(500));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ViewsAfterStream(c.emulator), (Strings{"attributes", "recording.general", "media.videoprofile",
                                                     "media.videosource", "media.videoprofilepolicy"}));
    // One rebuild, one event: the full device event carries it all.
    ASSERT_EQ(ModelEvents(c.events).size(), 1u);
    auto event = std::dynamic_pointer_cast<DeviceStatusEvent>(ModelEvents(c.events).front());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->deviceStatus.status, static_cast<int32_t>(Core::DeviceStatusType::ConnectedAfterConfigChange));
    ASSERT_TRUE(event->device.has_value());
    EXPECT_EQ(event->device->channels.size(), 16u);
}

// The announcements come as rtsp, then date, but the reloads are expected as date, then rtsp: the
// client's own order counts, not that of arrival.
TEST(ConfigChange, RtspSettingsChangeDisconnects)
{
    Connected c;
    ScriptedTimer timer;
    c.rig.onStrand([&] { timer.install(*c.rig.impl); });
    c.emulator.announce({"network.cgi?msubmenu=rtsp", "system.cgi?msubmenu=date"});
    ASSERT_TRUE(Eventually([&] { return timer.armCount() == 2; }));
    ASSERT_TRUE(timer.fire());
    ASSERT_TRUE(c.events.waitFor(1, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ViewsAfterStream(c.emulator), (Strings{"system.date", "network.rtsp"}));
    ASSERT_EQ(ModelEvents(c.events).size(), 1u); // no event from the date
    auto event = std::dynamic_pointer_cast<DeviceStatusEvent>(ModelEvents(c.events).front());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->deviceStatus.status, static_cast<int32_t>(Core::DeviceStatusType::DisconnectedWithError));
    EXPECT_EQ(c.rig.status(), Core::DeviceStatusType::DisconnectedWithError);
}

// Profiles alone lead to a profile event of type 6, as in the burst test. Together with the date,
// the same reload is expected to give one status event of type 1 with the profiles inside.
TEST(ConfigChange, DateWithProfilesSendsOnlyTheFullDeviceEvent)
{
    Connected c;
    ScriptedTimer timer;
    c.rig.onStrand([&] { timer.install(*c.rig.impl); });
    // Calls the client directly instead of going through the stream; both changes are made in one
    // strand call, so they fall into the same batch.
    c.rig.onStrand([&] {
        c.rig.impl->changeConfigUri("media.cgi?msubmenu=videoprofile");
        c.rig.impl->changeConfigUri("system.cgi?msubmenu=date");
    });
    ASSERT_TRUE(timer.fire());
    ASSERT_TRUE(c.events.waitFor(1, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ViewsAfterStream(c.emulator), (Strings{"system.date", "media.videoprofile"}));
    const auto events = ModelEvents(c.events);
    ASSERT_EQ(events.size(), 1u);
    auto event = std::dynamic_pointer_cast<DeviceStatusEvent>(events.front());
    ASSERT_TRUE(event);
    EXPECT_TRUE(event->profileInfo.has_value()); // the profiles travel inside it
    EXPECT_EQ(c.rig.status(), Core::DeviceStatusType::Connected); // the client's own status is unchanged
}

// Every case gets its own timer, so armCount() starts at zero and shows whether this URI alone
// armed it.
TEST(ConfigChange, AnnouncementsThatStartNoReload)
{
    struct Case {
        std::string uri;
        bool arms;
    };
    const std::vector<Case> cases = {
        {"recording.cgi?msubmenu=posconf", true},                // a flag without a reload
        {"media.cgi?msubmenu=videoprofile&action=view", false},  // not the page itself
        {"Media.cgi?msubmenu=videoprofile", false},              // exact text only
        {"", false},
    };
    Connected c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.uri);
        ScriptedTimer timer;
        c.rig.onStrand([&] {
            timer.install(*c.rig.impl);
            c.rig.impl->changeConfigUri(k.uri);
        });
        EXPECT_EQ(timer.armCount(), k.arms ? 1u : 0u);
        // Firing runs the batch of the armed case, which proves that its flag leads to no reload,
        // rather than that the batch is still waiting.
        if (k.arms) {
            EXPECT_TRUE(timer.fire());
        }
    }
    // One pause after the loop serves all cases, since none of them may cause a request or an
    // event.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ViewsAfterStream(c.emulator).empty());
    EXPECT_TRUE(ModelEvents(c.events).empty());
}

// Needs no emulator: the client has not connected, so the URI that sets 0x2 elsewhere must leave
// the flags at 0 and the timer unarmed.
TEST(ConfigChange, AnnouncementBeforeTheFirstConnectIsDiscarded)
{
    ClientRig rig(FastTimings(1000));
    ScriptedTimer timer;
    rig.onStrand([&] {
        timer.install(*rig.impl);
        rig.impl->changeConfigUri("media.cgi?msubmenu=videoprofile");
    });
    EXPECT_EQ(timer.armCount(), 0u);
    EXPECT_EQ(rig.onStrand([&] { return rig.impl->configUriChangedFlags(); }), 0u);
}

TEST(ConfigChange, FailedReloadSendsNoEventAndDisconnectDropsCollectedFlags)
{
    Connected c;
    ScriptedTimer timer;
    c.rig.onStrand([&] { timer.install(*c.rig.impl); });
    // Set after the connect, which reads its views without the fault; from here on the profile
    // view answers with status 500.
    c.emulator.setFaults(R"({"views": {"media.videoprofile": {"status": 500}}})");
    c.rig.onStrand([&] { c.rig.impl->changeConfigUri("media.cgi?msubmenu=videoprofile"); });
    ASSERT_TRUE(timer.fire());
    // The failed request still counts as a view, because the journal filter looks at
    // authentication and not at the reply's status.
    ASSERT_TRUE(Eventually([&] { return ViewsAfterStream(c.emulator).size() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ModelEvents(c.events).empty());

    c.rig.onStrand([&] { c.rig.impl->changeConfigUri("system.cgi?msubmenu=date"); });
    // Exactly 0x1, the date's flag: the 0x2 of the failed reload is gone and is not tried again
    // with the next batch.
    EXPECT_EQ(c.rig.onStrand([&] { return c.rig.impl->configUriChangedFlags(); }), 0x1u);
    c.rig.onStrand([&] { c.rig.impl->closeAll(); });
    // The timer is not fired here, so it must be the disconnect that clears the flag. The state is
    // polled because closing may finish after closeAll() has returned.
    EXPECT_TRUE(c.rig.waitUntil([](MorvaxDeviceClientImpl& client) { return client.configUriChangedFlags() == 0; }));
}
