// Snapshots, thumbnails, alarm outputs, storage, password expiry and device
// names against the device emulator: round trips, the device's failure
// replies, and the answers given without any traffic.

#include "MaintenanceRig.h"

#include "../http/HttpPeers.h"

#include <Responses/DeviceMaintenanceResponses.h>

#include <functional>
#include <future>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Impl;
using namespace CorvaneTest::Maintenance;

namespace {

// The start of the emulator's picture: the JPEG's first segment is the
// comment naming what was asked for; the picture follows and ends the file.
std::string JpegCommentStart(const std::string& text)
{
    // A JPEG segment length counts its own two bytes but not the marker before it. It is stored
    // high byte first: "emu-snapshot-ch2" has 16 characters, so the length is 18 and the bytes are
    // 00 12.
    const auto length = text.size() + 2;
    return std::string("\xff\xd8\xff\xfe", 4) + char(length >> 8) + char(length & 0xff) + text;
}

// Returns as many leading bytes as the expected start has, so that the two can be compared
// directly. Data that is too short gives a shorter string and a plain mismatch.
std::string CommentStartOf(const std::vector<unsigned char>& data, const std::string& text)
{
    const std::string bytes(data.begin(), data.end());
    // The file must end with the JPEG end marker, ff d9, which shows that it arrived whole. Below
    // two bytes the offset is 0, since size() - 2 would wrap around and make substr throw.
    EXPECT_EQ(bytes.substr(bytes.size() >= 2 ? bytes.size() - 2 : 0), std::string("\xff\xd9", 2));
    return bytes.substr(0, JpegCommentStart(text).size());
}

std::shared_ptr<DeviceSnapshotRequest> Snapshot(const std::string& channel)
{
    auto r = std::make_shared<DeviceSnapshotRequest>();
    r->channelID = channel;
    return r;
}

std::shared_ptr<DeviceSetAlarmOutputRequest> Alarm(const std::string& id, bool on)
{
    auto r = std::make_shared<DeviceSetAlarmOutputRequest>();
    r->alarmOutputID = id;
    r->on = on;
    return r;
}

// The emulator is declared first, so it is up before the client is built and goes away only after
// the client has been destroyed.
struct Fixture {
    explicit Fixture(std::vector<std::string> args = {})
        : emulator(std::move(args))
    {
        ConnectAll(rig, emulator);
        // DeviceSnapshot answers "not supported" unless this is set. The attributes are changed on
        // the strand, where the client uses them.
        rig.onStrand([&] { rig.impl->attributes().snapshot = true; });
    }
    ImplEmulator emulator;
    ClientRig rig;
};

using Operation = std::function<void(MorvaxDeviceClientImpl&, const ResponseHandler&)>;

} // namespace

TEST(MaintenanceEmulator, SnapshotAndThumbnailRoundTrip)
{
    Fixture f;
    auto snapshot = Await([&](auto h) { f.rig.impl->DeviceSnapshot(Snapshot("3"), h); });
    ASSERT_EQ(Code(snapshot), 0);
    auto& picture = static_cast<DeviceSnapshotResponse&>(*snapshot);
    // The client's channel "3" is the device's channel 2, counted from 0.
    EXPECT_EQ(CommentStartOf(picture.data, "emu-snapshot-ch2"), JpegCommentStart("emu-snapshot-ch2"));
    EXPECT_EQ(picture.contentType, "image/jpeg");

    auto request = std::make_shared<DeviceThumbnailRequest>();
    request->channelID = "2";
    request->fromDate = 1700000000000;
    // The half second at the end is dropped on the way, so the picture's comment names 23:13:20Z.
    request->toDate = 1700003600500;
    request->width = 160;
    request->height = 90;
    request->column = 10;
    request->row = 1;
    // Sent whatever the capability record says.
    f.rig.onStrand([&] { f.rig.impl->attributes().thumbnail = false; });
    auto thumbnail = Await([&](auto h) { f.rig.impl->DeviceThumbnail(request, h); });
    ASSERT_EQ(Code(thumbnail), 0);
    const std::string comment = "emu-thumbnail-2023-11-14T22:13:20Z-2023-11-14T23:13:20Z-160x90-10x1-0";
    EXPECT_EQ(CommentStartOf(static_cast<DeviceThumbnailResponse&>(*thumbnail).data, comment),
              JpegCommentStart(comment));
}

TEST(MaintenanceEmulator, EmptyJpegIsInvalid)
{
    Fixture f({"--empty-jpeg"});
    auto snapshot = Await([&](auto h) { f.rig.impl->DeviceSnapshot(Snapshot("1"), h); });
    // 2 is InvalidRequest, the code the reply parser gives for a picture of zero bytes.
    EXPECT_EQ(Code(snapshot), 2);
    ASSERT_NE(std::dynamic_pointer_cast<DeviceSnapshotResponse>(snapshot), nullptr);
    EXPECT_TRUE(std::static_pointer_cast<DeviceSnapshotResponse>(snapshot)->data.empty());
    // One request and no more: the empty picture is reported at once, without another try.
    EXPECT_EQ(f.emulator.answeredTo("/vlk-cgi/video.cgi"), 1u);
}

TEST(MaintenanceEmulator, AnswersWithoutTraffic)
{
    Fixture f;
    // No snapshot submenu: not supported, also while disconnected.
    f.rig.onStrand([&] {
        f.rig.impl->attributes().snapshot = false;
        f.rig.impl->setDeviceStatus(Core::DeviceStatusType::DisconnectedWithError);
    });
    // 6 and not 5: the check for the snapshot capability comes before the one for the connection.
    EXPECT_EQ(Code(Await([&](auto h) { f.rig.impl->DeviceSnapshot(Snapshot("1"), h); })), 6);

    // Disconnected: every command answers NetworkError unsent.
    f.rig.onStrand([&] { f.rig.impl->attributes().snapshot = true; });
    // One entry per operation, so that the same check runs over all of them. Snapshot needs its
    // capability back first, or it would answer 6 again.
    const std::vector<Operation> operations = {
        [](auto& c, auto h) { c.DeviceSnapshot(Snapshot("1"), h); },
        [](auto& c, auto h) { c.DeviceThumbnail(std::make_shared<DeviceThumbnailRequest>(), h); },
        [](auto& c, auto h) { c.DeviceSetAlarmOutput(Alarm("1", true), h); },
        [](auto& c, auto h) { c.DeviceStorageInfo(std::make_shared<DeviceStorageInfoRequest>(), h); },
        [](auto& c, auto h) { c.DeviceGetPasswordExpiry(std::make_shared<DeviceRequestBase>(), h); },
        [](auto& c, auto h) { c.DeviceExtendPasswordExpiration(std::make_shared<DeviceRequestBase>(), h); },
    };
    for (const auto& operation : operations)
        EXPECT_EQ(Code(Await([&](auto h) { operation(*f.rig.impl, h); })), 5);
    // The prefix covers every CGI of the device, so this shows that neither the operations nor the
    // set-up of the fixture sent anything there.
    EXPECT_EQ(f.emulator.requestsTo("/vlk-cgi/").size(), 0u);
}

TEST(MaintenanceEmulator, DeviceFailuresMapToErrorCodes)
{
    Fixture f;
    // In the raw string \r\n stays as written; the line breaks appear when the JSON is decoded.
    const std::string ng702 = R"({"body": "NG\r\nError Code : 702\r\nError Details\r\nSetup menu in use\r\n"})";
    // The emulator now expects another password, so the client's login no longer fits and the
    // operation answers 4.
    const std::string unauthorized = R"({"password": "changed on the device"})";
    const struct {
        const char* view;
        Operation operation;
    } operations[] = {
        {"video.snapshot", [](auto& c, auto h) { c.DeviceSnapshot(Snapshot("1"), h); }},
        {"video.thumbnail", [](auto& c, auto h) { c.DeviceThumbnail(std::make_shared<DeviceThumbnailRequest>(), h); }},
        {"io.alarmoutput", [](auto& c, auto h) { c.DeviceSetAlarmOutput(Alarm("2", true), h); }},
        {"system.storageinfo",
         [](auto& c, auto h) { c.DeviceStorageInfo(std::make_shared<DeviceStorageInfoRequest>(), h); }},
        {"security.passwordexpiry",
         [](auto& c, auto h) { c.DeviceGetPasswordExpiry(std::make_shared<DeviceRequestBase>(), h); }},
        {"security.passwordexpiry",
         [](auto& c, auto h) { c.DeviceExtendPasswordExpiration(std::make_shared<DeviceRequestBase>(), h); }},
    };
    for (const auto& o : operations) {
        SCOPED_TRACE(o.view);
        // Builds {"views": {"video.snapshot": {"body": ...}}} for the first row, so only the view
        // under test gives the faulty reply.
        f.emulator.setFaults(std::string(R"({"views": {")") + o.view + "\": " + ng702 + "}}");
        // 27 is the code for device error 702, the setup menu being in use. All six operations
        // must map it alike.
        EXPECT_EQ(Code(Await([&](auto h) { o.operation(*f.rig.impl, h); })), 27);
        f.emulator.setFaults(unauthorized);
        EXPECT_EQ(Code(Await([&](auto h) { o.operation(*f.rig.impl, h); })), 4);
        // Clears the faults, or the changed password would also fail the next operation.
        f.emulator.setFaults("");
    }
    // A failed switch leaves no state behind: the same switch is sent again.
    EXPECT_EQ(Code(Await([&](auto h) { f.rig.impl->DeviceSetAlarmOutput(Alarm("2", true), h); })), 0);
    // The answer 0 alone could have come from the remembered state; the recorded request proves
    // that the switch was really sent.
    EXPECT_EQ(f.emulator.requestsTo("/vlk-cgi/io.cgi").back()["alarmOutput"].toObject()["2"].toString(), "On");
}

// The client remembers the last known state of each output and answers a switch to that same state
// itself. Results are 0 either way, so each step also compares the number of requests the emulator
// answered.
TEST(MaintenanceEmulator, AlarmOutputStateCache)
{
    Fixture f;
    auto sent = [&] { return f.emulator.answeredTo("/vlk-cgi/io.cgi"); };
    auto set = [&](const char* id, bool on) {
        return Code(Await([&](auto h) { f.rig.impl->DeviceSetAlarmOutput(Alarm(id, on), h); }));
    };
    EXPECT_EQ(set("1", true), 0);
    EXPECT_EQ(sent(), 1u);
    EXPECT_EQ(set("1", true), 0); // already on: answered at once
    EXPECT_EQ(sent(), 1u);
    EXPECT_EQ(set("1", false), 0);
    EXPECT_EQ(sent(), 2u);

    // The event stream reports the output on: switching it on sends nothing.
    f.rig.impl->setAlarmOutputStatus("1", true);
    // Waits until the reported state has reached the client's record; a switch made sooner could
    // still find the old one and be sent.
    EXPECT_TRUE(f.rig.waitUntil([](auto& c) { return c.alarmOutputStates()["1"]; }));
    EXPECT_EQ(set("1", true), 0);
    EXPECT_EQ(sent(), 2u);

    // The device reboots while the client is away: after the reconnect the
    // same switch goes out again.
    f.emulator.stop();
    // The last known state is "on" at this point, so a record that outlived the disconnect would
    // swallow the switch below.
    f.rig.onStrand([&] { f.rig.impl->disconnect(Core::DeviceStatusType::DisconnectedWithError); });
    f.emulator.start();
    ConnectAll(f.rig, f.emulator);
    EXPECT_EQ(set("1", true), 0);
    // A third request, although "on" was the last state known before the connection was lost.
    EXPECT_EQ(sent(), 3u);
    EXPECT_EQ(f.emulator.requestsTo("/vlk-cgi/io.cgi").back()["target"].toString().toStdString(),
              "/vlk-cgi/io.cgi?msubmenu=alarmoutput&action=control&AlarmOutput.1.State=On");
}

TEST(MaintenanceEmulator, AlarmOutputSwitchAskedAgainBeforeTheReplyIsSentTwice)
{
    // Only a reply makes a state known: a second switch while the first is
    // on its way goes out as well; once both answered, a third does not.
    Fixture f;
    // Holds each reply back for a second, long enough for the second switch to be asked while the
    // first is still unanswered.
    f.emulator.setFaults(R"({"views": {"io.alarmoutput": {"delayMs": 1000}}})");
    auto set = [&] { return Code(Await([&](auto h) { f.rig.impl->DeviceSetAlarmOutput(Alarm("4", true), h); })); };
    // Await blocks its thread until the answer comes, so two switches at the same time need a
    // thread each.
    auto first = std::async(std::launch::async, set);
    auto second = std::async(std::launch::async, set);
    EXPECT_EQ(first.get(), 0);
    EXPECT_EQ(second.get(), 0);
    EXPECT_EQ(f.emulator.answeredTo("/vlk-cgi/io.cgi"), 2u);
    f.emulator.setFaults("");
    // The state is known by now: the answer comes without a request, and the count below stays at
    // 2.
    EXPECT_EQ(set(), 0);
    EXPECT_EQ(f.emulator.answeredTo("/vlk-cgi/io.cgi"), 2u);
}

TEST(MaintenanceEmulator, StorageAndPasswordExpiryRoundTrip)
{
    Fixture f;
    auto storage = Await([&](auto h) { f.rig.impl->DeviceStorageInfo(std::make_shared<DeviceStorageInfoRequest>(), h); });
    ASSERT_EQ(Code(storage), 0);
    auto& s = static_cast<DeviceStorageInfoResponse&>(*storage);
    EXPECT_EQ(s.usedSpace, 150);
    EXPECT_EQ(s.totalSpace, 1500);
    EXPECT_FALSE(s.isNormal);

    auto expiry = Await([&](auto h) { f.rig.impl->DeviceGetPasswordExpiry(std::make_shared<DeviceRequestBase>(), h); });
    ASSERT_EQ(Code(expiry), 0);
    auto& e = static_cast<DeviceGetPasswordExpiryResponse&>(*expiry);
    EXPECT_FALSE(e.passwordExpired);
    EXPECT_EQ(e.defaultExpiryDurationSettingInMonths, 3);

    EXPECT_EQ(Code(Await([&](auto h) {
                  f.rig.impl->DeviceExtendPasswordExpiration(std::make_shared<DeviceRequestBase>(), h);
              })),
              0);
    // Extending sends a duration of 0 months, and the emulator records the value it received.
    EXPECT_EQ(f.emulator.requestsTo("/vlk-cgi/security.cgi").back()["passwordExpirySet"].toString(), "0");
}

TEST(MaintenanceEmulator, DeviceNamesAlsoWhileDisconnected)
{
    Fixture f({"--device-fixture", DataPath("devices/recorder16")});
    // Unlike the other operations of these tests, the name request is sent without a connected
    // status.
    f.rig.onStrand([&] { f.rig.impl->setDeviceStatus(Core::DeviceStatusType::DisconnectedWithError); });
    auto request = std::make_shared<DeviceNameRequest>();
    request->deviceID = "rec-16";
    // The cast gives null for any other response type, which is how a failure in an earlier step
    // would show.
    auto answer = std::dynamic_pointer_cast<DeviceNameResponse>(
        Await([&](auto h) { f.rig.impl->DeviceNameInfo(request, h); }));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(Code(answer), 0);
    EXPECT_EQ(answer->deviceID, "rec-16");
    EXPECT_EQ(answer->deviceName, "Lobby Recorder");
    ASSERT_EQ(answer->channelNames.size(), 16u);
    EXPECT_EQ(answer->channelNames.at("1"), "Camera 01");
    EXPECT_EQ(answer->channelNames.at("16"), "Camera 16");
    // The channel names are ordered as text and not as numbers, so "10" comes right after "1" and
    // before "2". Callers that list channels by number have to sort them themselves.
    EXPECT_EQ(answer->channelNames.begin()->first, "1");
    EXPECT_EQ(std::next(answer->channelNames.begin())->first, "10"); // text order

    // A failed first step answers its own response and sends no second one.
    f.emulator.setFaults(R"({"views": {"system.deviceinfo": {"status": 500}}})");
    // The successful call above has already asked media.cgi, so the failed one is measured against
    // this count and not against zero.
    const auto before = f.emulator.requestsTo("/vlk-cgi/media.cgi").size();
    auto failed = Await([&](auto h) { f.rig.impl->DeviceNameInfo(request, h); });
    EXPECT_EQ(Code(failed), 5);
    // The caller gets the response of the step that failed, so code handling a failure must not
    // expect a DeviceNameResponse.
    EXPECT_EQ(std::dynamic_pointer_cast<DeviceNameResponse>(failed), nullptr);
    EXPECT_EQ(f.emulator.requestsTo("/vlk-cgi/media.cgi").size(), before);
}
