// The connect sequence against the device emulator on loopback: which views
// go out in which order, what the answer carries, and how failures of
// single views end (or do not end) the connect.

#include "ConnectRig.h"

#include "../http/HttpPeers.h"

#include "DeviceObjectComposer.h"
#include "Events/DeviceStatusEvent.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Connect;
using Impl::ClientRig;
using Impl::FastTimings;

namespace {

// A recorder that offers session keys, with or without JSON event parts.
FixtureOptions RecorderOptions(bool schemaBased = true)
{
    // Fields not set here keep the fixture's defaults. The two flags steer separate parts of the
    // connect: sessionKeys brings the media.sessionkey requests and the views after them,
    // schemaBased brings eventstatus.eventstatusschema and the SchemaBased=True part of the
    // stream's target.
    FixtureOptions options;
    options.sessionKeys = true;
    options.schemaBased = schemaBased;
    return options;
}

using Strings = std::vector<std::string>;

// Keep-alive far away unless a test wants it.
MorvaxDeviceClientTimings QuietTimings()
{
    // The argument sets the pace of the keep-alive. Tests that need to see it act, or see it stay
    // away, pass 25 instead.
    return FastTimings(1000);
}

// The views of a connect, without the event stream and what follows it.
Strings ConnectViews(const ConnectEmulator& emulator)
{
    // The comparison is on the whole name, so eventstatus.eventstatusschema stays in the list
    // although it begins like the stream's view. When no stream was opened, as for a refused
    // camera, the result is every view so far. Tests that compare the full order therefore wait
    // for the stream's entry first.
    Strings out;
    for (const auto& view : emulator.views()) {
        if (view == "eventstatus.eventstatus")
            break;
        out.push_back(view);
    }
    return out;
}

// What a static-address strategy does before it hands over to the sequence:
// fill the connection info, point the configuration session, go. `edit`
// then plays another strategy's result (connected type, ports).
MorvaxDeviceClientImpl::ConnectSequence StrategyLike(std::function<void(Core::DeviceConnectionInfo&)> edit = {},
                                                     unsigned timeoutSec = 0)
{
    // Generic over the strategy's failure handler, which the seam may pass.
    return [edit, timeoutSec](MorvaxDeviceClientImpl& client, const std::shared_ptr<DeviceConnectRequest>& request,
                              MorvaxDeviceClientImpl::ConnectCompletion completion, auto... failure) {
        // This is a reference into the client, so the writes below change the client's own
        // connection info and not a copy.
        auto& info = client.connectionInfo();
        info = request->connectionInfo;
        const bool v6 = info.host.find(':') != std::string::npos;
        info.ip = v6 ? "[" + info.host + "]" : info.host;
        info.connectedType = v6 ? 5 : 0;
        // The edit has to run after the defaults above, or they would overwrite the connected type
        // it sets, and before the info is handed to the HTTP session and the sequence.
        if (edit)
            edit(info);
        // Zero leaves the client's own timeouts alone. A value must be set before
        // setHttpConnection below, because that call reads httpTimeout() to configure the session.
        if (timeoutSec) {
            client.setHttpTimeout(timeoutSec);
            client.setConnectStepTimeoutForTest(timeoutSec);
        }
        client.setHttpConnection(client.httpConfigSession(), info, static_cast<int32_t>(client.httpTimeout()));
        // The parameter pack may be empty or hold the failure handler. The fold assigns whatever
        // is there, so with an empty pack onFailure stays an empty function and the same lambda
        // fits both forms of the call.
        MorvaxDeviceClientImpl::ConnectionFailureHandler onFailure;
        ((onFailure = failure), ...);
        client.DeviceConnectDeviceInfo(request, std::move(completion), std::move(onFailure));
    };
}

// The camera fixture with the video-source view a camera answers too.
FixtureOptions CameraFixture(std::map<std::string, std::string> files = {})
{
    // emplace does not replace an existing key, so a test that passes its own
    // media.videosource.txt keeps it and this text is just the default.
    files.emplace("media.videosource.txt", "Channel.0.Name=Gate\r\nChannel.0.State=On\r\n");
    return {false, false, files};
}

// The 23 views fall into blocks. The first 13, up to io.alarmoutput, are what a recorder without
// schema and session keys is asked for. After the schema come five requests for session keys, then
// the four views that follow the keys. Changing the order of the sequence in the client means
// changing this list too.
const Strings kRecorderViews = {
    "system.deviceinfo", "network.interface", "system.date", "network.rtsp", "attributes", "media.videosource",
    "media.videoprofile", "media.videoprofilepolicy", "recording.storage", "recording.general",
    "media.audiooutput", "eventsources.alarminput", "io.alarmoutput", "eventstatus.eventstatusschema",
    "media.sessionkey", "media.sessionkey", "media.sessionkey", "media.sessionkey", "media.sessionkey",
    "media.cameraregister", "media.cameraupgrade", "eventsources.networkalarminput", "recording.posconf"};

} // namespace

// Runs the whole connect twice, with a new emulator and a new client for each address, so the
// journal, the connection numbers and the session keys of one pass cannot leak into the other.
TEST(ConnectSequence, RecorderConnectsByIPv4AndIPv6)
{
    for (const std::string host : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(host);
        ConnectEmulator emulator("recorder16", RecorderOptions(), {}, host);
        ClientRig rig(QuietTimings()); // the client's own entry and static-address strategy
        ConnectAnswer answer;
        rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator)), answer.handler());
        // The answer arrives asynchronously, so nothing of it may be read before this wait
        // succeeds. ASSERT ends the test here, since the lines below would dereference a response
        // that never came.
        ASSERT_TRUE(answer.wait());
        ASSERT_EQ(answer.code(), 0);
        auto response = answer.connectResponse();
        ASSERT_TRUE(response);

        // The answer carries the fixture's records.
        EXPECT_EQ(response->device.modelName, "CRN-1610");
        EXPECT_EQ(response->device.deviceName, "Lobby Recorder");
        EXPECT_EQ(response->device.channels.size(), 16u);
        EXPECT_EQ(response->device.textPosDevices.size(), 2u);
        EXPECT_EQ(response->deviceStatus.status, static_cast<int32_t>(Core::DeviceStatusType::Connected));
        EXPECT_FALSE(response->deviceProfileInfo.profiles.empty());
        // The info in the answer is the one the strategy completed, not the one sent:
        // connectedType and ip were worked out from the host on the way.
        const auto& info = response->device.connectionInfo;
        EXPECT_EQ(info.connectedType, host == "::1" ? 5 : 0);
        EXPECT_EQ(info.ip, host == "::1" ? "[::1]" : "127.0.0.1");
        EXPECT_EQ(info.rtspPort, 554);
        EXPECT_EQ(info.mediaProtocolType, 0); // chosen for a static address
        EXPECT_GT(info.registrationMsec, 0);

        // The views in the sequence's order, then the event stream.
        ASSERT_TRUE(Eventually([&] { return !emulator.entriesOf("eventstatus.eventstatus").empty(); }));
        EXPECT_EQ(ConnectViews(emulator), kRecorderViews);
        const auto keys = emulator.entriesOf("media.sessionkey");
        // Sets drop duplicates, so five entries in each prove five different connections and five
        // different keys. Had two requests shared a connection, the first set would hold four
        // numbers.
        std::set<int> connections;
        std::set<QString> handedOut;
        for (const auto& entry : keys) {
            connections.insert(entry["conn"].toInt());
            handedOut.insert(entry["sessionKey"].toString());
        }
        EXPECT_EQ(connections.size(), 5u) << "each key on a new connection";
        EXPECT_EQ(handedOut.size(), 5u);
        // The composer belongs to the client, which works on its strand, so the size is read there
        // rather than from the test's thread.
        EXPECT_EQ(rig.onStrand([&] { return rig.impl->objectComposer()->sessionKeys().size(); }), 5u);
        const auto stream = emulator.entriesOf("eventstatus.eventstatus").front();
        EXPECT_EQ(stream["target"].toString().toStdString(),
                  "/vlk-cgi/eventstatus.cgi?msubmenu=eventstatus&action=monitordiff&IncludeTimestamp=True"
                  "&SchemaBased=True");
        // The client's state can settle a little after the answer and the stream's request, so it
        // is polled until all three conditions hold together.
        EXPECT_TRUE(rig.waitUntil([](MorvaxDeviceClientImpl& c) {
            return c.hasConnected() && !c.isConnecting() && c.eventSessionRunning();
        }));
    }
}

TEST(ConnectSequence, RecorderConnectsByUrl)
{
    // A device registered by URL: the host of the URL is resolved, then the
    // same sequence runs against the address it gave.
    ConnectEmulator emulator("recorder16", RecorderOptions());
    ClientRig rig(QuietTimings());
    auto info = StaticConnection(emulator);
    info.connectionType = 2;
    // The host field holds a complete URL, port included, so the client has to take the address
    // out of it before it can connect.
    info.host = "http://127.0.0.1:" + std::to_string(emulator.port()) + "/";
    ConnectAnswer answer;
    rig.impl->DeviceConnect(ConnectRequest(info), answer.handler());
    ASSERT_TRUE(answer.wait());
    ASSERT_EQ(answer.code(), 0);
    auto response = answer.connectResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->device.modelName, "CRN-1610");
    EXPECT_EQ(response->device.channels.size(), 16u);
    // Type 2 records that the device was reached by URL, although the address behind it is the
    // same loopback that gives 0 for a static connection.
    EXPECT_EQ(response->device.connectionInfo.connectedType, 2);
    ASSERT_TRUE(Eventually([&] { return !emulator.entriesOf("eventstatus.eventstatus").empty(); }));
    EXPECT_EQ(ConnectViews(emulator), kRecorderViews);
}

TEST(ConnectSequence, RecorderWithoutOptionalFeaturesSkipsTheirViews)
{
    // No schema, no session keys: the sequence ends after the alarm outputs.
    ConnectEmulator emulator("recorder16");
    ClientRig rig(QuietTimings());
    ConnectAnswer answer;
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator)), answer.handler());
    ASSERT_TRUE(answer.wait());
    ASSERT_EQ(answer.code(), 0);
    ASSERT_TRUE(Eventually([&] { return !emulator.entriesOf("eventstatus.eventstatus").empty(); }));
    const Strings views = ConnectViews(emulator);
    // These are the first 13 names of kRecorderViews. The size is asserted so that back() below is
    // not called on an empty list.
    ASSERT_EQ(views.size(), 13u);
    EXPECT_EQ(views.back(), "io.alarmoutput");
    // The target ends after IncludeTimestamp: without the schema option the client must not ask
    // for SchemaBased events.
    EXPECT_EQ(emulator.entriesOf("eventstatus.eventstatus").front()["target"].toString().toStdString(),
              "/vlk-cgi/eventstatus.cgi?msubmenu=eventstatus&action=monitordiff&IncludeTimestamp=True");
}

TEST(ConnectSequence, CameraBeingAddedGetsLowProfileAndIsRefused)
{
    ConnectEmulator emulator("camera1", CameraFixture());
    Impl::EventLog events; // outlives the client, which may still publish while it goes
    ClientRig rig(FastTimings(25)); // a fast keep-alive, to see it leave the camera alone
    rig.impl->SetDeviceEventHandler(events.handler());
    ConnectAnswer answer;
    // The second argument of ConnectRequest marks the device as being added. The flag alone does
    // not lead to code 6, since DisallowedRelayIsAnsweredThenDisconnected sends a recorder with it
    // and gets 0.
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator), true), answer.handler());
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(answer.code(), 6);
    auto response = answer.connectResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->device.modelName, "CNO-6083R"); // the answer still carries the device
    EXPECT_EQ(response->deviceStatus.status, static_cast<int32_t>(Core::DeviceStatusType::DisconnectedByService));

    // Listing the profiles and adding one share the view name media.videoprofile, so the action in
    // the query has to tell them apart. One add is expected among them.
    const auto adds = emulator.entriesOf("media.videoprofile");
    std::vector<std::string> addTargets;
    for (const auto& entry : adds)
        if (entry["query"].toObject()["action"].toString() == "add")
            addTargets.push_back(entry["target"].toString().toStdString());
    ASSERT_EQ(addTargets.size(), 1u);
    // The target is compared as a whole, so the order of the parameters counts as well as the
    // chosen values.
    EXPECT_EQ(addTargets[0], "/vlk-cgi/media.cgi?msubmenu=videoprofile&action=add&Channel=0&Name=Live4NVR"
                             "&Resolution=640x360&EncodingType=H264&H264.GOVLength=15&FrameRate=15&Bitrate=512"
                             "&H264.BitrateControlType=VBR");
    // The profile road goes on with the date: no interface view.
    const Strings views = ConnectViews(emulator);
    // Guards the iterator range below, as begin() + 5 is not valid on a shorter list.
    ASSERT_GE(views.size(), 5u);
    // The profile steps come directly after the device information: list the profiles, read the
    // codec information, add the missing one, then return to the date.
    EXPECT_EQ(Strings(views.begin(), views.begin() + 5),
              (Strings{"system.deviceinfo", "media.videoprofile", "media.videocodecinfo", "media.videoprofile",
                       "system.date"}));
    EXPECT_EQ(std::count(views.begin(), views.end(), "network.interface"), 0);

    // Refused: disconnected for good, no event stream, no keep-alive poll.
    const std::size_t before = emulator.views().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(800)); // three keep-alive periods
    EXPECT_EQ(emulator.views().size(), before);
    EXPECT_TRUE(emulator.entriesOf("eventstatus.eventstatus").empty());
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::DisconnectedByService);
    // Both flags have to be down: a client still trying to connect again would fail here even
    // though hasConnected is false.
    EXPECT_FALSE(rig.onStrand([&] { return rig.impl->hasConnected() || rig.impl->isConnecting(); }));
}

TEST(ConnectSequence, ProfileWithoutAFittingResolutionIsNotCreated)
{
    // The codec information lists no H.264 resolution: a 0 x 0 profile
    // would be asked for; none is, and the connect goes on.
    ConnectEmulator emulator("camera1",
                             CameraFixture({{"media.videocodecinfo.txt",
                                             "Channel.0.EncodingType=MJPEG\r\nChannel.0.ViewMode=General\r\n"
                                             "MJPEG.General.800x450.Width=800\r\nMJPEG.General.800x450.Height=450\r\n"}}));
    // The file passed above replaces the fixture's codec information. It offers 800x450 for MJPEG
    // and nothing for H.264, which is the encoding the low profile needs.
    ClientRig rig(QuietTimings());
    ConnectAnswer answer;
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator), true), answer.handler());
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(answer.code(), 6);
    // On its own this loop would also pass if the profile step had been left out altogether. The
    // single codec information request checked below shows that the step ran and decided against
    // adding.
    for (const auto& entry : emulator.entriesOf("media.videoprofile"))
        EXPECT_NE(entry["query"].toObject()["action"].toString(), "add");
    EXPECT_EQ(emulator.entriesOf("media.videocodecinfo").size(), 1u);
    // The date comes after the profile steps, so its request shows that a profile that was not
    // created does not stop the sequence.
    EXPECT_FALSE(emulator.entriesOf("system.date").empty());
}

TEST(ConnectSequence, ConnectWithoutAnswerConnectsAnyDeviceType)
{
    ConnectEmulator emulator("camera1", CameraFixture());
    ClientRig rig(QuietTimings());
    // With a null handler there is no answer to wait for, so the test follows the connect from
    // outside: first the stream's request at the emulator, then the client's own state.
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator)), nullptr);
    ASSERT_TRUE(Eventually([&] { return !emulator.entriesOf("eventstatus.eventstatus").empty(); }));
    EXPECT_TRUE(rig.waitUntil([](MorvaxDeviceClientImpl& c) { return c.hasConnected() && !c.isConnecting(); }));
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::Connected);
}

TEST(ConnectSequence, FailuresOfSingleViews)
{
    // One fault set for the emulator, as JSON, and the answer code the connect must end with; 0
    // means that the failure is passed over.
    struct Case {
        std::string faults;
        int code;
    };
    // The code depends on the kind of failure: 401 and 403 both give 4, 490 and 491 both give 7, a
    // late answer gives 3 and an unusable body 2. Whether it ends the connect depends on the view:
    // status 500 is fatal for media.videoprofile but tolerated for recording.posconf.
    const std::vector<Case> cases = {
        {R"({"views": {"system.deviceinfo": {"status": 401}}})", 4},
        {R"({"views": {"system.date": {"status": 403}}})", 4},
        {R"({"views": {"network.rtsp": {"status": 490}}})", 7},
        {R"({"views": {"attributes": {"status": 491}}})", 7},
        {R"({"views": {"media.videosource": {"status": 702}}})", 27},
        {R"({"views": {"media.videoprofile": {"status": 500}}})", 5},
        {R"({"views": {"system.date": {"delayMs": 2500}}})", 3},
        // A port that is not a number fails the view instead of becoming 65535.
        {R"({"views": {"network.rtsp": {"body": "Port=abc\r\n"}}})", 2},
        // Tolerated: a missing storage view, an unreadable profile list.
        {R"({"views": {"recording.storage": {"status": 404}}})", 0},
        {R"({"views": {"media.videoprofile": {"body": "NG\r\nError Code : 600\r\n"}}})", 0},
        {R"({"views": {"recording.posconf": {"status": 500}, "io.alarmoutput": {"drop": true}}})", 0},
        {R"({"views": {"media.sessionkey": {"body": "SessionKey=\r\n"}}})", 2}, // an empty key
    };
    ConnectEmulator emulator("recorder16", RecorderOptions(false)); // every view of the sequence is reached
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        // The faults of a case replace those of the case before. Otherwise the 401 of the first
        // row would end all later connects with code 4.
        emulator.setFaults(c.faults);
        ClientRig rig(QuietTimings());
        // The one-second timeout is what makes the delay row work: system.date answers after 2500
        // ms, well past the limit, and the connect ends with code 3.
        rig.impl->setConnectSequence(StrategyLike({}, 1));
        ConnectAnswer answer;
        rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator)), answer.handler());
        ASSERT_TRUE(answer.wait());
        EXPECT_EQ(answer.code(), c.code);
        // The answer can come before the client has finished with the connect, so hasConnected is
        // read after isConnecting has gone down.
        EXPECT_TRUE(rig.waitUntil([](MorvaxDeviceClientImpl& cl) { return !cl.isConnecting(); }));
        // Ties the state to the code: the client counts as connected exactly when the answer is 0.
        EXPECT_EQ(rig.onStrand([&] { return rig.impl->hasConnected(); }), c.code == 0);
        if (c.code != 0) {
            // A failed connect still answers with the connect response type, so callers can read
            // it without a type check of their own. Its device part is empty, unlike that of a
            // refused camera.
            auto response = answer.connectResponse();
            ASSERT_TRUE(response);
            EXPECT_TRUE(response->device.modelName.empty()); // a failed step carries no records
        }
    }
}

TEST(ConnectSequence, RedirectToHttpsMovesTheRestToTls)
{
    ConnectEmulator emulator("recorder16", {}, {}, "127.0.0.1", true);
    // Plain requests are answered with a redirect to the emulator's TLS port, which is known only
    // once the emulator runs. The JSON is therefore put together here instead of being a literal.
    emulator.setFaults("{\"redirectPlainTo\": " + std::to_string(emulator.httpsPort()) + "}");
    ClientRig rig(QuietTimings());
    ConnectAnswer answer;
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator)), answer.handler());
    ASSERT_TRUE(answer.wait());
    ASSERT_EQ(answer.code(), 0);
    const auto& info = answer.connectResponse()->device.connectionInfo;
    EXPECT_TRUE(info.isSSL);
    EXPECT_EQ(info.httpsPort, emulator.httpsPort());
    ASSERT_TRUE(Eventually([&] { return !emulator.entriesOf("eventstatus.eventstatus").empty(); }));
    const auto journal = emulator.journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_FALSE(journal.front()["tls"].toBool());
    // The first plain request may meet the authentication challenge (401) before the redirect
    // (302), so both are accepted as the opening entry.
    EXPECT_EQ(journal.front()["status"].toInt() == 302 || journal.front()["status"].toInt() == 401, true);
    int plainAfterRedirect = 0;
    bool redirected = false;
    for (const auto& entry : journal) {
        // The flag stays set from the first 302 on. A later plain entry counts as a leak unless it
        // is a redirect itself: 401 plain, 302 plain, 200 over TLS gives 0, while another 200
        // without TLS would give 1.
        redirected = redirected || entry["status"].toInt() == 302;
        if (redirected && entry["status"].toInt() != 302 && !entry["tls"].toBool())
            ++plainAfterRedirect;
    }
    EXPECT_TRUE(redirected);
    EXPECT_EQ(plainAfterRedirect, 0);
    EXPECT_TRUE(emulator.entriesOf("eventstatus.eventstatus").front()["tls"].toBool());
    // The 13 views of a recorder without options plus one: the device information appears both for
    // the redirected request and for its repetition.
    EXPECT_EQ(ConnectViews(emulator).size(), 14u); // the device information once more over TLS
}

TEST(ConnectSequence, SecondConnectWhileOneRunsAnswersInvalidRequest)
{
    ConnectEmulator emulator("recorder16");
    // The delay holds the first connect in its first view, so the second call surely meets one in
    // progress.
    emulator.setFaults(R"({"views": {"system.deviceinfo": {"delayMs": 400}}})");
    ClientRig rig(QuietTimings());
    ConnectAnswer first;
    ConnectAnswer second;
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator)), first.handler());
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator)), second.handler());
    ASSERT_TRUE(second.wait());
    EXPECT_EQ(second.code(), 2);
    EXPECT_FALSE(second.connectResponse()); // a plain answer
    // The first handler has not been called at this point, which shows that the second request was
    // turned down at once and did not wait for the first to end.
    EXPECT_EQ(first.count(), 0u);
    ASSERT_TRUE(first.wait());
    EXPECT_EQ(first.code(), 0);
    // One request for both calls: the refused connect sent nothing and did not restart the running
    // one.
    EXPECT_EQ(emulator.entriesOf("system.deviceinfo").size(), 1u);
}

TEST(ConnectSequence, RepeatedSessionKeysEndTheConnect)
{
    // The emulator hands out the same key again and again, so the client cannot collect the
    // different keys it needs.
    ConnectEmulator emulator("recorder16", RecorderOptions(false), {"--session-keys", "repeat"});
    ClientRig rig(QuietTimings());
    ConnectAnswer answer;
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator)), answer.handler());
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(answer.code(), 2);
    // The client keeps asking for a new key up to its own limit and then gives up with code 2. The
    // views behind the keys are not requested.
    EXPECT_EQ(emulator.entriesOf("media.sessionkey").size(),
              static_cast<std::size_t>(MorvaxDeviceClientImpl::kMaxSessionKeyRequests));
    EXPECT_TRUE(emulator.entriesOf("media.cameraregister").empty());
    EXPECT_FALSE(rig.onStrand([&] { return rig.impl->hasConnected(); }));
}

TEST(ConnectSequence, MediaProtocolChoiceAndRtspProbe)
{
    // One port serves the whole test: the recorder's RTSP view reports it and the RTSP emulator
    // listens on it, so the probe goes to the place the recorder named.
    const int rtspPort = FreeTcpPort();
    TempDir rtspDir;
    struct Case {
        int connectedType;
        int optionsStatus; // 0: no RTSP server
        int protocol;
        bool rtspView;
    };
    const std::vector<Case> cases = {
        {1, 200, 0, true}, // maker's DDNS, the probe is answered
        {1, 404, 2, true}, // refused: tunnel over HTTP
        {1, 0, 2, true},   // nobody listens
        {6, 0, 2, true},   // partner DDNS: no probe
        {7, 0, 2, false},  // partner SIP: its own port, no RTSP view
        {3, 0, 0, false},  // P2P
    };
    ConnectEmulator emulator("recorder16", {false, false,
                                            {{"network.rtsp.txt", "Port=" + std::to_string(rtspPort) + "\r\n"}}});
    for (const auto& c : cases) {
        // Makes a distinct label for each row: the three rows of type 1 become 1200, 1404 and
        // 1000.
        SCOPED_TRACE(c.connectedType * 1000 + c.optionsStatus);
        // The server belongs to a single pass. The third row relies on this, as it needs the port
        // to be silent again after the two rows with a server.
        std::unique_ptr<ChildProcess> rtsp;
        const std::string log = rtspDir.file("rtsp-" + std::to_string(c.optionsStatus) + ".log");
        if (c.optionsStatus) {
            rtsp = std::make_unique<ChildProcess>(
                std::vector<std::string>{Http::PythonPath(), SourceDir() + "/tests/emulator/rtsp_emulator.py", "--port",
                                         std::to_string(rtspPort), "--options-status",
                                         std::to_string(c.optionsStatus)},
                log);
            // Without this wait the probe could arrive before the server listens, and the row
            // expecting protocol 0 would end with 2.
            ASSERT_TRUE(WaitForPort("127.0.0.1", rtspPort, std::chrono::seconds(10)));
        }
        // The emulator is shared by all rows and its journal keeps growing, so the views of this
        // pass are counted as a difference.
        const std::size_t rtspViewsBefore = emulator.entriesOf("network.rtsp").size();
        ClientRig rig(QuietTimings());
        rig.impl->setConnectSequence(
            StrategyLike([&](Core::DeviceConnectionInfo& info) { info.connectedType = c.connectedType; }));
        ConnectAnswer answer;
        auto info = StaticConnection(emulator);
        // This value shows whether the RTSP view was read: when it is, the recorder's port
        // replaces the 9; when it is skipped, as for types 7 and 3, the 9 must survive into the
        // answer.
        info.rtspPort = 9; // what a tunnelled link would have set
        rig.impl->DeviceConnect(ConnectRequest(info), answer.handler());
        ASSERT_TRUE(answer.wait(std::chrono::seconds(25)));
        ASSERT_EQ(answer.code(), 0);
        const auto& result = answer.connectResponse()->device.connectionInfo;
        EXPECT_EQ(result.mediaProtocolType, c.protocol);
        EXPECT_EQ(emulator.entriesOf("network.rtsp").size() - rtspViewsBefore, c.rtspView ? 1u : 0u);
        EXPECT_EQ(result.rtspPort, c.rtspView ? rtspPort : 9);
        if (c.optionsStatus) {
            // The server's own log proves that the OPTIONS request arrived. The protocol alone
            // would not, since type 3 also ends with 0 and has no server at all.
            EXPECT_NE(ReadFile(log).find("URL OPTIONS rtsp://127.0.0.1:" + std::to_string(rtspPort)
                                         + "/LiveChannel/0/media.qmf"),
                      std::string::npos)
                << ReadFile(log);
        }
    }
}

TEST(ConnectSequence, DisallowedRelayIsAnsweredThenDisconnected)
{
    ConnectEmulator emulator("recorder16");
    Impl::EventLog events; // outlives the client, which may still publish while it goes
    // The last argument differs from the other rigs here, which leave it at its default, and the
    // strategy below sets connectedType 4, which no other test uses.
    ClientRig rig(QuietTimings(), 10, false);
    rig.impl->SetDeviceEventHandler(events.handler());
    rig.impl->setConnectSequence(StrategyLike([](Core::DeviceConnectionInfo& info) { info.connectedType = 4; }));
    ConnectAnswer answer;
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator), true), answer.handler());
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(answer.code(), 0);
    // The restriction is not part of the answer, which reports success; the client tells it
    // afterwards through the status event.
    ASSERT_TRUE(events.waitFor(1, 1));
    auto event = std::dynamic_pointer_cast<DeviceStatusEvent>(events.all().front());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->deviceStatus.status, static_cast<int32_t>(Core::DeviceStatusType::DisconnectedWithRestriction));
    // The status changes to restricted while hasConnected stays true, so the two must not be
    // treated as the same thing. The event stream is not opened in this state.
    EXPECT_TRUE(rig.onStrand([&] { return rig.impl->hasConnected(); }));
    EXPECT_TRUE(emulator.entriesOf("eventstatus.eventstatus").empty());
}

TEST(ConnectSequence, EventStreamThatEndsNormallyIsStartedAgain)
{
    // The device closes the stream properly after one part: no more events
    // would come, so the keep-alive opens it again as after a failure.
    FixtureOptions options;
    options.announcements = false;
    ConnectEmulator emulator("recorder16", options, {"--event-end", "end"});
    Impl::EventLog events; // outlives the client, which may still publish while it goes
    // The restart is the work of the keep-alive, so it has to run fast here; with QuietTimings the
    // stream would not be reopened within the wait.
    ClientRig rig(FastTimings(25));
    rig.impl->SetDeviceEventHandler(events.handler());
    ConnectAnswer answer;
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator)), answer.handler());
    ASSERT_TRUE(answer.wait());
    ASSERT_EQ(answer.code(), 0);
    // Three requests mean the first stream and two restarts, which shows that reopening repeats
    // and is not a single retry.
    EXPECT_TRUE(Eventually([&] { return emulator.entriesOf("eventstatus.eventstatus").size() >= 3; }));
    // A stream that ended normally does not count as a lost device: the status stays Connected
    // through the restarts.
    EXPECT_EQ(rig.status(), Core::DeviceStatusType::Connected);
}
