// The PTZ, image, auto-tracking and defog operations of the device client
// against the device emulator: every command goes out with its exact target
// on its session and its answer comes back; the device's failures map to
// their codes; a client that is not connected sends nothing.

#include "../Impl/ImplRig.h"

#include "Records/DeviceAttributes.h"

#include <Responses/DevicePtzResponses.h>

#include <gtest/gtest.h>

#include <QJsonObject>

#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;
using CorvaneTest::Impl::ClientRig;
using CorvaneTest::Impl::ConnectionTo;
using CorvaneTest::Impl::ImplEmulator;

namespace {

using Entry = std::function<void(MorvaxDeviceClientImpl&, const ResponseHandler&)>;

// Builds a request for one channel. Channel IDs are strings counted from 1, while the device
// counts from 0, so the default "1" appears as Channel=0 in the targets below and "2" as
// Channel=1.
template <class Request>
std::shared_ptr<Request> On(const std::string& channelID = "1")
{
    auto request = std::make_shared<Request>();
    request->deviceID = "test-device-uuid";
    request->channelID = channelID;
    return request;
}

// Connects a client to an emulator for each test and offers Ask, which turns the client's
// asynchronous entries into calls that return their answer. Since Ask returns after the answer has
// come, the emulator's latest request is the one just made, and this is what LastTarget relies on.
class DevicePTZEmulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_rig.connectTo(m_emulator);
        const auto info = ConnectionTo(m_emulator);
        // The PTZ session is separate from the one for general requests and has to be given its
        // connection explicitly, here with a timeout of 5 seconds. It is set on the strand, where
        // the client does its own work.
        m_rig.onStrand([&] { m_rig.impl->setHttpConnection(m_rig.impl->httpPtzSession(), info, 5); });
    }

    // Calls the entry and waits for its one answer.
    template <class Response = ResponseBase>
    std::shared_ptr<Response> Ask(const Entry& entry)
    {
        // The promise is shared with the handler because an answer may still come after the
        // 20-second wait below has given up and this function has returned. The entry must answer
        // once: a second set_value on the same promise throws.
        auto promise = std::make_shared<std::promise<std::shared_ptr<ResponseBase>>>();
        auto future = promise->get_future();
        entry(*m_rig.impl, [promise](const std::shared_ptr<ResponseBase>& response) { promise->set_value(response); });
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer";
            return nullptr;
        }
        // The cast checks the answer's type. With the default ResponseBase every answer passes;
        // with a specific type a plain error answer becomes null and is recorded as a failure.
        // Callers assert on the result before they use it.
        auto answer = std::dynamic_pointer_cast<Response>(future.get());
        EXPECT_TRUE(answer) << "answer of another type";
        return answer;
    }

    // Limits the journal to the device's command paths, so an empty result means that no command
    // went out.
    std::vector<QJsonObject> Requests() const { return m_emulator.requestsTo("/vlk-cgi/"); }

    std::string LastTarget() const
    {
        const auto all = Requests();
        return all.empty() ? std::string() : all.back()["target"].toString().toStdString();
    }

    // The emulator is declared before the client, so it is destroyed after it and the client does
    // not lose its device while it shuts down.
    ImplEmulator m_emulator;
    ClientRig m_rig;
};

// One command with the exact target it must produce. ptzSession tells on which of the two sessions
// it is expected, and EveryControlRoundTripsOnItsSession sorts the connections by it.
struct RoundTrip {
    const char* name;
    Entry entry;
    const char* target;
    bool ptzSession;
};

// Used by two tests: with a connected client every row must reach the device, with a disconnected
// one none may. A new control command added here is covered by both. The tour rows carry no number
// of their own, and the client sends Tour=1 for them.
std::vector<RoundTrip> Controls()
{
    return {
        {"continuous",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             // Without normalized speed the pan is scaled down, here from 50 to 3, while a zoom of
             // -1 goes out as -1. The tilt is not set and is missing from the target rather than
             // sent as 0.
             auto r = On<DevicePTZContinuousRequest>();
             r->pan = 50;
             r->zoom = -1;
             c.DevicePTZContinuous(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&Pan=3&Zoom=-1", true},
        {"focus",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             // Focus uses the same continuous submenu as pan and zoom, with command 2 sent as the
             // word Far.
             auto r = On<DevicePTZFocusRequest>("2");
             r->focusCommand = 2;
             c.DevicePTZFocus(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=1&Focus=Far", true},
        {"stop",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DevicePTZStopControl(On<DevicePTZStopRequest>(), h); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=stop&action=control&Channel=0&OperationType=All", true},
        {"focus mode",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             // This command goes to image.cgi and still belongs to the PTZ session, so the session
             // cannot be told from the CGI in the path.
             auto r = On<DeviceImageFocusModeRequest>();
             r->focusMode = 3;
             c.DeviceImageFocusMode(r, h);
         },
         "/vlk-cgi/image.cgi?msubmenu=focus&action=control&Channel=0&Mode=AutoFocus", true},
        {"aux",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             auto r = On<DevicePTZAuxControlRequest>();
             // The space and the ampersand must be escaped. A bare & would end the Command value
             // after "on" and start another parameter.
             r->command = "wiper on&now";
             c.DevicePTZAuxControl(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=aux&action=control&Channel=0&Command=wiper%20on%26now", true},
        {"preset move",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             auto r = On<DeviceMovePresetRequest>();
             r->presetNumber = 2;
             // The index appears in the target as SubViewIndex=1, after the preset number.
             r->subViewIndex = 1;
             c.DeviceMovePreset(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=preset&action=control&Channel=0&Preset=2&SubViewIndex=1", true},
        {"swing",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             auto r = On<DeviceMoveStopSwingRequest>();
             // The action is a number in the request and a word for the device: 1 becomes
             // Mode=Tilt.
             r->swingAction = 1;
             c.DeviceMoveStopSwing(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=swing&action=control&Channel=0&Mode=Tilt", true},
        {"group start",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             auto r = On<DeviceMoveGroupRequest>();
             r->groupNumber = 2;
             c.DeviceMoveGroup(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=group&action=control&Channel=0&Group=2&Mode=Start", true},
        {"group stop",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             // Start and stop have request types of their own but share the submenu, and the Mode
             // at the end of the target is what differs.
             auto r = On<DeviceStopGroupRequest>();
             r->groupNumber = 2;
             c.DeviceStopGroup(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=group&action=control&Channel=0&Group=2&Mode=Stop", true},
        {"tour start",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceMoveTour(On<ChannelRequestBase>(), h); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=tour&action=control&Channel=0&Tour=1&Mode=Start", true},
        {"tour stop",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceStopTour(On<ChannelRequestBase>(), h); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=tour&action=control&Channel=0&Tour=1&Mode=Stop", true},
        {"trace start",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             auto r = On<DeviceMoveTraceRequest>();
             r->traceNumber = 3;
             c.DeviceMoveTrace(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=trace&action=control&Channel=0&Trace=3&Mode=Start", true},
        {"trace stop",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             auto r = On<DeviceStopTraceRequest>();
             r->traceNumber = 3;
             c.DeviceStopTrace(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=trace&action=control&Channel=0&Trace=3&Mode=Stop", true},
        {"area zoom",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             // Profile=2 appears at the end of the target because the test switches
             // areaZoomProfile on first. The tile size travels with the corners, which are given
             // in pixels of that tile. This row and the two after it use the general session.
             auto r = On<DeviceAreaZoomRequest>();
             r->profile = 2;
             r->x1 = 100, r->y1 = 50, r->x2 = 300, r->y2 = 200, r->tileWidth = 640, r->tileHeight = 360;
             c.DeviceAreaZoom(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=areazoom&action=control&Channel=0&Type=ZoomIn&X1=100&Y1=50&X2=300&Y2=200"
         "&TileWidth=640&TileHeight=360&Profile=2",
         false},
        {"digital auto tracking",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             auto r = On<DeviceSetDigitalAutoTrackingRequest>();
             // The flag becomes Mode=Start. No profile is sent, as the capability for it is off.
             r->start = true;
             c.DeviceSetDigitalAutoTracking(r, h);
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=digitalautotracking&action=control&Channel=0&Mode=Start", false},
        {"target lock",
         [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
             auto r = On<DeviceSetTargetLockCoordinateRequest>();
             // Both coordinates go into one parameter, joined by a comma that is not escaped: 320
             // and 180 become 320,180.
             r->x = 320, r->y = 180;
             c.DeviceSetTargetLockCoodinate(r, h);
         },
         "/vlk-cgi/eventsources.cgi?msubmenu=autotracking&action=control&Channel=0&TargetLockCoordinate=320,180", false},
    };
}

} // namespace

TEST_F(DevicePTZEmulatorTest, EveryControlRoundTripsOnItsSession)
{
    // Capabilities are read when the command is built: normalized speed
    // is off, the area-zoom profile on, the digital-tracking one off.
    m_rig.onStrand([&] { m_rig.impl->attributes().areaZoomProfile = true; });
    // The emulator numbers its connections, and each command's number is put into the set of its
    // expected session. A number found in both sets would mean that a command travelled on the
    // wrong session. Connections may be reused within one session, so the sizes are not checked.
    std::set<int> ptzConnections;
    std::set<int> generalConnections;
    for (const auto& c : Controls()) {
        SCOPED_TRACE(c.name);
        auto answer = Ask(c.entry);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, ErrorCode::Success);
        // Ask has already waited for the answer, so the last entry belongs to this command.
        const auto requests = Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back()["target"].toString().toStdString(), c.target);
        // A correct target is not enough: the emulator must also have accepted the credentials
        // sent with it.
        EXPECT_TRUE(requests.back()["authOk"].toBool());
        (c.ptzSession ? ptzConnections : generalConnections).insert(requests.back()["conn"].toInt());
    }
    // The PTZ session carries nothing of the general session and back.
    for (int conn : ptzConnections)
        EXPECT_EQ(generalConnections.count(conn), 0u) << conn;
}

TEST_F(DevicePTZEmulatorTest, PresetsAreStoredListedAndRemoved)
{
    // The capability map is keyed by the device's channel number, so entry 1 belongs to channel ID
    // "2" used below.
    m_rig.onStrand([&] { m_rig.impl->attributes().ptzChannels[1].maxPreset = 64; });
    auto add = On<DeviceAddPresetRequest>("2");
    add->presetNumber = 3;
    // The name holds the characters that would break a query: space, ampersand and equals sign.
    // The target shows them escaped, and the listing further down shows that the original text
    // comes back.
    add->presetName = "Gate & Door = 1";
    auto added = Ask([&](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceAddPreset(add, h); });
    ASSERT_TRUE(added);
    EXPECT_EQ(added->errorCode, ErrorCode::Success);
    EXPECT_EQ(LastTarget(),
              "/vlk-cgi/ptzconfig.cgi?msubmenu=preset&action=add&Channel=1&Preset=3&Name=Gate%20%26%20Door%20%3D%201");

    // Asks for the presets of one channel. It is called again after each change, so the test sees
    // what the device has stored and not what the client remembers.
    auto view = [&](const std::string& channel) {
        return Ask<DeviceGetPresetResponse>([channel](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
            c.DeviceGetPreset(On<DeviceGetPresetRequest>(channel), h);
        });
    };
    auto listed = view("2");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->errorCode, ErrorCode::Success);
    // The capacity of 64 is the one written into the capabilities above.
    EXPECT_EQ(listed->maxPreset, 64);
    // The map goes from preset number to name and holds the one preset added on this channel;
    // channel 1 is checked to be empty below.
    EXPECT_EQ(listed->presets, (std::map<unsigned int, std::string>{{3, "Gate & Door = 1"}}));
    // Channel 1 has no capability entry: the default capacity.
    auto other = view("1");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->maxPreset, 255);
    EXPECT_TRUE(other->presets.empty());
    // An entry that names no capacity (MaxPreset 0) gets the default too.
    m_rig.onStrand([&] { m_rig.impl->attributes().ptzChannels[0].maxPreset = 0; });
    other = view("1");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->maxPreset, 255);

    auto remove = On<DeviceRemovePresetRequest>("2");
    remove->presetNumber = 3;
    auto removed = Ask([&](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceRemovePreset(remove, h); });
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->errorCode, ErrorCode::Success);
    EXPECT_EQ(LastTarget(), "/vlk-cgi/ptzconfig.cgi?msubmenu=preset&action=remove&Channel=1&Preset=3");
    // The successful answer alone does not prove the removal, so the list is read again.
    listed = view("2");
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->presets.empty());

    // Removing it again: the device's NG reply is an invalid request.
    removed = Ask([&](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceRemovePreset(remove, h); });
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->errorCode, ErrorCode::InvalidRequest);
}

TEST_F(DevicePTZEmulatorTest, ViewsOfSwingGroupTourTraceTrackingAndDefog)
{
    auto swing = Ask<DeviceGetSwingResponse>(
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceGetSwing(On<ChannelRequestBase>(), h); });
    ASSERT_TRUE(swing);
    EXPECT_EQ(swing->errorCode, ErrorCode::Success);
    EXPECT_EQ(swing->panStartPreset, 1);
    EXPECT_EQ(swing->panTiltEndPreset, 6);

    auto group = Ask<DeviceGetGroupResponse>(
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceGetGroup(On<ChannelRequestBase>(), h); });
    ASSERT_TRUE(group);
    // The presets of a group keep the order in which they are visited: group 2 is {3, 1} and must
    // not come back sorted.
    EXPECT_EQ(group->groupPresets, (std::map<int, std::vector<int>>{{1, {2}}, {2, {3, 1}}}));

    auto tour = Ask<DeviceGetTourResponse>(
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceGetTour(On<ChannelRequestBase>(), h); });
    ASSERT_TRUE(tour);
    // A tour may name a group more than once. Here group 2 comes first and again last, so the
    // result has to be a list that keeps order and repetition.
    EXPECT_EQ(tour->tourGroups, (std::vector<int>{2, 1, 2}));

    auto trace = Ask<DeviceGetTraceResponse>(
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceGetTrace(On<ChannelRequestBase>(), h); });
    ASSERT_TRUE(trace);
    // Trace 2 is absent, so the numbers are those of the existing traces and not a running index.
    EXPECT_EQ(trace->traces, (std::vector<int>{1, 3}));

    // Read twice, before and after the change, to show that the set command altered the device's
    // state: false at first, true afterwards.
    auto getTracking = [&] {
        return Ask<DeviceGetAutoTrackingResponse>([](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
            c.DeviceGetAutoTracking(On<ChannelRequestBase>(), h);
        });
    };
    auto tracking = getTracking();
    ASSERT_TRUE(tracking);
    EXPECT_EQ(tracking->errorCode, ErrorCode::Success);
    EXPECT_FALSE(tracking->enable);
    auto enable = On<DeviceSetAutoTrackingRequest>();
    enable->enable = true;
    auto set = Ask([&](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceSetAutoTracking(enable, h); });
    ASSERT_TRUE(set);
    EXPECT_EQ(set->errorCode, ErrorCode::Success);
    EXPECT_EQ(LastTarget(), "/vlk-cgi/eventsources.cgi?msubmenu=autotracking&action=set&Channel=0&Enable=True");
    tracking = getTracking();
    ASSERT_TRUE(tracking);
    EXPECT_TRUE(tracking->enable);

    auto defog = On<DeviceSetDefogRequest>();
    // Mode 2 goes out as the word Manual and must come back as 2, so the read below checks the
    // translation in both directions.
    defog->defogMode = 2;
    defog->defogLevel = 5;
    set = Ask([&](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceSetDefog(defog, h); });
    ASSERT_TRUE(set);
    EXPECT_EQ(set->errorCode, ErrorCode::Success);
    EXPECT_EQ(LastTarget(),
              "/vlk-cgi/image.cgi?msubmenu=imageenhancements&action=set&Channel=0&DefogMode=Manual&DefogLevel=5");
    auto got = Ask<DeviceGetDefogResponse>(
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceGetDefog(On<ChannelRequestBase>(), h); });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->errorCode, ErrorCode::Success);
    EXPECT_EQ(got->defogMode, 2);
    EXPECT_EQ(got->defogLevel, 5);
}

TEST_F(DevicePTZEmulatorTest, NormalizedSpeedIsReadFromTheCapabilities)
{
    // The capability is changed on the connected client and takes effect with the next command,
    // with no new connect needed.
    m_rig.onStrand([&] { m_rig.impl->attributes().normalizedSpeed = true; });
    auto answer = Ask([](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
        auto r = On<DevicePTZContinuousRequest>();
        // With normalized speed the values go out unscaled, 37 and -5, and the target says so with
        // NormalizedSpeed=True. Without it, a pan of 50 became 3 in the table above.
        r->pan = 37;
        r->tilt = -5;
        c.DevicePTZContinuous(r, h);
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, ErrorCode::Success);
    EXPECT_EQ(LastTarget(),
              "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&NormalizedSpeed=True&Pan=37&Tilt=-5");
}

TEST_F(DevicePTZEmulatorTest, DeviceFailuresMapToTheirCodes)
{
    // A fault for the emulator, as JSON, and the error code the client must make of it.
    struct Fault {
        const char* name;
        const char* faults;
        ErrorCode code;
    };
    // The device can report a problem in two ways, as an HTTP status or as an NG text in the body,
    // and both must lead to the same code: 702 is SystemMenuUsed either way. The raw strings keep
    // \r\n as JSON escapes, which become line ends when the emulator parses them.
    const Fault faults[] = {
        {"NG 702 reply", R"({"body": "NG\r\nError Code : 702\r\nError Details\r\nSetup menu in use\r\n"})",
         ErrorCode::SystemMenuUsed},
        {"HTTP 702", R"({"status": 702})", ErrorCode::SystemMenuUsed},
        {"NG 600 reply", R"({"body": "NG\r\nError Code : 600\r\nError Details\r\nBad parameter\r\n"})",
         ErrorCode::InvalidRequest},
        {"changed password", R"({"password": "someone-else"})", ErrorCode::AuthenticationFailed},
        {"HTTP 403", R"({"status": 403})", ErrorCode::AuthenticationFailed},
    };
    // One view and one control per session.
    const std::vector<Entry> entries = {
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DevicePTZStopControl(On<DevicePTZStopRequest>(), h); },
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceGetPreset(On<DeviceGetPresetRequest>(), h); },
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceGetDefog(On<ChannelRequestBase>(), h); },
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) {
            c.DeviceSetAutoTracking(On<DeviceSetAutoTrackingRequest>(), h);
        },
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        // The fault stays in force for all four entries, which gives 20 combinations over the
        // whole test.
        m_emulator.setFaults(f.faults);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            auto answer = Ask(entries[i]);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->errorCode, f.code);
        }
    }
    // An empty text clears the faults. The same client must then succeed again without a new
    // connect, so neither a refused password nor a 403 leaves it unusable.
    m_emulator.setFaults("");
    auto answer = Ask(entries[1]);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, ErrorCode::Success);
}

TEST_F(DevicePTZEmulatorTest, NotConnectedAnswersNetworkErrorWithoutTraffic)
{
    // Changing the status is enough to make the client refuse. The emulator is still running and
    // reachable, so a command let through would show up in its journal.
    m_rig.onStrand([&] { m_rig.impl->setDeviceStatus(Core::DeviceStatusType::DisconnectedWithError); });
    // The journal's length is taken before the commands and compared after them, which proves that
    // the NetworkError came from the client itself and not from a failed exchange.
    const auto before = Requests().size();
    for (const auto& c : Controls()) {
        SCOPED_TRACE(c.name);
        auto answer = Ask(c.entry);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, ErrorCode::NetworkError);
    }
    auto view = Ask<DeviceGetPresetResponse>(
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceGetPreset(On<DeviceGetPresetRequest>(), h); });
    ASSERT_TRUE(view);
    EXPECT_EQ(view->errorCode, ErrorCode::NetworkError);
    // The default capacity of 255 belongs to successful answers; an error answer leaves the field
    // at 0.
    EXPECT_EQ(view->maxPreset, 0);
    EXPECT_EQ(Requests().size(), before);
}

TEST_F(DevicePTZEmulatorTest, MissingRequestIsAnInvalidRequestOfTheAnswerType)
{
    // A null request must still be answered, and with the response type of this operation: Ask
    // would return null for a plain ResponseBase.
    auto answer = Ask<DeviceGetSwingResponse>(
        [](MorvaxDeviceClientImpl& c, const ResponseHandler& h) { c.DeviceGetSwing(nullptr, h); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, ErrorCode::InvalidRequest);
    // The request is turned down before anything is sent. As the journal is completely empty, the
    // fixture's own setup sends no commands either.
    EXPECT_TRUE(Requests().empty());
}
