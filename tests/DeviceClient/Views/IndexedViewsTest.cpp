/*
 * Feeds name=value reply text to the parsers of the indexed device views and checks the maps,
 * lists and fields they leave behind. A test makes a view with MakeView, passes the text through
 * ParseText, then reads result() or the view's own getter. Short literal replies pin down how keys
 * are split and how bad values fall back, while fixture files show whole replies of a camera, a
 * recorder and an encoder. Most views skip a line they cannot use and still succeed; the session
 * key and RTSP port views fail instead. A fresh view is made for each reply, so nothing carries
 * over from one to the next.
 */
#include "cgis/EventSourcesCgi.h"
#include "cgis/EventStatusCgi.h"
#include "cgis/IoCgi.h"
#include "cgis/MediaCgi.h"
#include "cgis/NetworkCgi.h"
#include "cgis/RecordingCgi.h"

#include "ViewFixtures.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;

// Only keys of the form Channel.<number>.Enable make an entry. A key of another shape is passed
// over without failing the reply, so even the empty reply is a success with an empty map.
TEST(ConnectViews, IndexedKeyShapes)
{
    // One reply and the single map entry it should leave; index and enable mean nothing when
    // entries is 0 and are then not compared.
    struct Case {
        const char* reply;
        std::size_t entries;
        std::int32_t index; // checked when entries == 1
        bool enable;
    };
    // Both line endings occur here: the duplicate case uses a bare line feed and must still be
    // read as two lines. Its second line overwrites the first under key 2, which leaves one entry
    // with the value false.
    const Case cases[] = {
        {"Channel.1.Enable=true\r\n", 1, 1, true},           // any letter case
        {"Channel.1.Enable=TRUE\r\n", 1, 1, true},
        {"Channel.1.Enable=yes\r\n", 1, 1, false},           // only "true" is true
        {"Channel.x.Enable=True\r\n", 0, 0, false},          // index not a number
        {"Channel.1.Sub.Enable=True\r\n", 0, 0, false},      // four parts
        {"Channel.Enable=True\r\n", 0, 0, false},            // two parts
        {"Chan.1.Enable=True\r\n", 0, 0, false},             // other prefix
        {"Channel.-3.Enable=True\r\n", 1, -3, true},         // read as the device wrote it
        {"Channel.99999999999.Enable=True\r\n", 0, 0, false}, // out of range
        {"Channel.2.Enable=True\nChannel.2.Enable=False\n", 1, 2, false}, // last line wins
        {"", 0, 0, false},
    };
    for (const Case& c : cases) {
        // Adds the reply text to a failure message, since the checks below are the same lines for
        // each case.
        SCOPED_TRACE(c.reply);
        auto view = MakeView<EventSourcesNetworkAlarmInputView>();
        EXPECT_TRUE(ParseText(*view, c.reply).isSuccess);
        // Must be an ASSERT: the lines below dereference begin(), which is undefined on an empty
        // map.
        ASSERT_EQ(view->result().size(), c.entries);
        if (c.entries == 1) {
            EXPECT_EQ(view->result().begin()->first, c.index);
            EXPECT_EQ(view->result().begin()->second, c.enable);
        }
    }
}

// Keys are Channel.<number>.Profile.<number>.<field>, with an optional codec part before the
// field. The result is nested: channel number first, then profile number.
TEST(ConnectViews, VideoProfileLines)
{
    auto view = MakeView<MediaVideoProfileView>();
    // Channel 0 tries the value fallbacks and channel 1 the key shapes. Six parts, as in
    // Channel.1.Profile.1.H265.GOVLength, are accepted with the codec as the fifth; seven parts,
    // as in H264.Extra.Name, are not.
    ASSERT_TRUE(ParseText(*view, "Channel.0.Profile.2.H264.BitrateControlType=VBR\r\n"
                                 "Channel.0.Profile.2.Resolution=1920x1080\r\n"
                                 "Channel.0.Profile.2.Resolution=1920\r\n"      // one part: kept
                                 "Channel.0.Profile.3.Resolution=AxB\r\n"
                                 "Channel.0.Profile.4.Resolution=1x2x3\r\n"     // three parts: kept
                                 "Channel.0.Profile.4.FrameRate=fast\r\n"
                                 "Channel.1.Profile.x.Name=skipped\r\n"
                                 "Channel.1.Stream.1.Name=skipped\r\n"
                                 "Channel.1.Profile.1.H264.Extra.Name=skipped\r\n"
                                 "Channel.1.Profile.1.H265.GOVLength=60\r\n")
                    .isSuccess);
    const VideoProfileMap& r = view->result();
    ASSERT_EQ(r.size(), 2u);
    // at() throws when a channel or profile is absent, so a lost entry fails the test instead of
    // being created empty, as operator[] would do.
    const VideoProfile& p2 = r.at(0).at(2);
    EXPECT_EQ(p2.bitrateControlType, "VBR");
    EXPECT_EQ(p2.width, 1920);
    EXPECT_EQ(p2.height, 1080);
    // "AxB" splits into two parts as a size should, but neither is a number, so both sides become
    // -1. This differs from the 0 of a size that was not split in two.
    EXPECT_EQ(r.at(0).at(3).width, -1);
    EXPECT_EQ(r.at(0).at(3).height, -1);
    // "1x2x3" has three parts, so the size is left as it was. No earlier line set it for profile
    // 4, hence the 0.
    EXPECT_EQ(r.at(0).at(4).width, 0);
    EXPECT_EQ(r.at(0).at(4).frameRate, 0);
    // Profile.x has no readable number and Stream.1 is not a profile key, so neither adds an entry
    // beside profile 1.
    ASSERT_EQ(r.at(1).size(), 1u);
    EXPECT_EQ(r.at(1).at(1).govLength, 60);
    // The only Name line for profile 1 has the extra key part, so the name stays empty although
    // the profile itself exists.
    EXPECT_EQ(r.at(1).at(1).name, "");
}

// A line with an unreadable number and a line that is absent give different values: "abc" becomes
// 1, while a field without a line keeps 0.
TEST(ConnectViews, PolicyDefaultsToOneForUnreadableNumbers)
{
    auto view = MakeView<MediaVideoProfilePolicyView>();
    ASSERT_TRUE(ParseText(*view, "Channel.3.LiveProfile=abc\r\nChannel.3.RecordProfile=7\r\n").isSuccess);
    const VideoProfilePolicy& p = view->result().at(3);
    EXPECT_EQ(p.liveProfile, 1);
    EXPECT_EQ(p.recordProfile, 7);
    EXPECT_EQ(p.networkProfile, 0); // no line: stays 0
}

// Addresses are filed under the MAC address line that came before them, so the order of lines in
// the reply carries meaning.
TEST(ConnectViews, NetworkInterfaceFirstAddressWins)
{
    auto view = MakeView<NetworkInterfaceView>();
    ASSERT_TRUE(ParseText(*view, "IPv4Address=10.9.9.9\r\n"
                                 "MACAddress=02:00:00:00:00:01\r\nIPv4Address=10.0.0.1\r\nIPv4Address=10.0.0.2\r\n"
                                 "MACAddress=02:00:00:00:00:02\r\nIPv6Address=fe80::1\r\n")
                    .isSuccess);
    const NetworkInterfaceMap expected = {{"", "10.9.9.9"}, {"02:00:00:00:00:01", "10.0.0.1"}};
    EXPECT_EQ(view->result(), expected);
}

TEST(ConnectViews, SchemaKeepsOnlyDynamicEventNames)
{
    auto view = MakeView<EventStatusSchemaView>();
    ASSERT_TRUE(ParseText(*view, DeviceFixture("recorder16", "eventstatus.eventstatusschema.txt")).isSuccess);
    // Comparing the whole vector checks the order and the absence of further names as well as the
    // two names themselves.
    EXPECT_EQ(view->result(), (std::vector<std::string>{"LoiteringAlert", "QueueFull"}));

    auto exact = MakeView<EventStatusSchemaView>();
    // Of the three names only "Videoloss" is dropped, because it matches a fixed kind letter for
    // letter. The other two stay in reply order.
    ASSERT_TRUE(ParseText(*exact, "A.1.Name=motiondetection\r\nA.2.Name=Videoloss\r\nA.3.Name=VideoLoss\r\n").isSuccess);
    // The fixed kinds compare exactly: other spellings count as dynamic.
    EXPECT_EQ(exact->result(), (std::vector<std::string>{"motiondetection", "VideoLoss"}));
}

// Identifiers are kept as text and sorted as text: "10" comes before "2" because '1' is less than
// '2'. Code that looks for a source must go by posID and not by position.
TEST(ConnectViews, PosSourcesInIdentifierTextOrder)
{
    auto view = MakeView<RecordingTextPosConfView>();
    ASSERT_TRUE(ParseText(*view, DeviceFixture("recorder16", "recording.posconf.txt")).isSuccess);
    const std::vector<PosConf>& r = view->result();
    // Stops the test before r[0] and r[1] are read, as indexing past the end of a vector is
    // undefined.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].posID, "10");
    EXPECT_FALSE(r[0].enable); // "true" is not the exact "True"
    EXPECT_EQ(r[0].encodingType, "UTF-8");
    EXPECT_EQ(r[1].posID, "2");
    EXPECT_TRUE(r[1].enable);
    EXPECT_EQ(r[1].deviceName, "Till 2");
    // The channel list stays the device's text; the view does not split it into numbers.
    EXPECT_EQ(r[1].channelIDList, "1,2");
}

// A reply with one set of settings is stored under key 0, so a caller reads a camera and the first
// channel of a recorder the same way.
TEST(ConnectViews, RecordingGeneralSingleAndIndexedForms)
{
    auto single = MakeView<RecordingGeneralView>();
    ASSERT_TRUE(ParseText(*single, DeviceFixture("camera1", "recording.general.txt")).isSuccess);
    ASSERT_EQ(single->result().size(), 1u);
    EXPECT_EQ(single->result().at(0).normalMode, "Full");
    EXPECT_EQ(single->result().at(0).eventMode, "IFrame");
    EXPECT_FALSE(single->result().at(0).subStreamEnable);

    auto indexed = MakeView<RecordingGeneralView>();
    ASSERT_TRUE(ParseText(*indexed, DeviceFixture("recorder16", "recording.general.txt")).isSuccess);
    // The size is checked first, so a reply folded into one entry is reported as such and not as
    // an exception from at(1).
    ASSERT_EQ(indexed->result().size(), 2u);
    EXPECT_TRUE(indexed->result().at(0).subStreamEnable);
    EXPECT_EQ(indexed->result().at(1).normalMode, "IFrame");
}

// The two views treat absence differently. A missing storage setting reads as false and the parse
// succeeds, but a reply without a session key is a failure.
TEST(ConnectViews, StorageAndSessionKey)
{
    auto storage = MakeView<RecordingStorageView>();
    ASSERT_TRUE(ParseText(*storage, DeviceFixture("camera1", "recording.storage.txt")).isSuccess);
    EXPECT_TRUE(storage->result().enable);
    EXPECT_FALSE(storage->result().overWrite);
    EXPECT_FALSE(storage->result().autoDeleteEnable); // absent

    auto key = MakeView<MediaSessionkeyView>();
    EXPECT_TRUE(ParseText(*key, DeviceFixture("recorder16", "media.sessionkey.txt")).isSuccess);
    EXPECT_EQ(key->sessionKey(), "3fa9c1d2e4b5");
    // An empty value, another key and an empty reply all have to fail, so a successful parse means
    // that a key was received.
    for (const char* reply : {"SessionKey=\r\n", "Other=1\r\n", ""}) {
        auto empty = MakeView<MediaSessionkeyView>();
        EXPECT_FALSE(ParseText(*empty, reply).isSuccess) << reply;
    }
}

// Reads one stored reply per view for the same recorder and spot-checks a few fields, so that
// whole replies are covered as well as the literal ones above.
TEST(ConnectViews, RecorderFixtureReplies)
{
    const std::string model = "recorder16";
    auto sources = MakeView<MediaVideoSourceView>();
    ASSERT_TRUE(ParseText(*sources, DeviceFixture(model, "media.videosource.txt")).isSuccess);
    ASSERT_EQ(sources->result().size(), 16u);
    // Map keys count from 0 while the device's own names count from 1, so key 15 is "Camera 16".
    EXPECT_EQ(sources->result().at(15).name, "Camera 16");
    EXPECT_EQ(sources->result().at(1).state, "Plugin");

    auto registers = MakeView<MediaCameraRegisterView>();
    ASSERT_TRUE(ParseText(*registers, DeviceFixture(model, "media.cameraregister.txt")).isSuccess);
    EXPECT_TRUE(registers->result().at(0).isBypassSupported);
    EXPECT_EQ(registers->result().at(1).model, "MVF-8010R");
    EXPECT_EQ(registers->result().at(1).ipAddress, "192.168.1.21");

    auto upgrades = MakeView<MediaCameraUpgradeView>();
    ASSERT_TRUE(ParseText(*upgrades, DeviceFixture(model, "media.cameraupgrade.txt")).isSuccess);
    EXPECT_TRUE(upgrades->result().at(0).upgradeable); // "TRUE"
    EXPECT_FALSE(upgrades->result().at(1).upgradeable);
    EXPECT_EQ(upgrades->result().at(0).currentVersion, "1.41.02");

    auto audio = MakeView<MediaAudioOutputView>();
    ASSERT_TRUE(ParseText(*audio, DeviceFixture(model, "media.audiooutput.txt")).isSuccess);
    const AudioOutputEntry& a = audio->result().at(0);
    EXPECT_TRUE(a.enable);
    // Numeric settings arrive as text and are stored as plain integers.
    EXPECT_EQ(a.sampleRate, 8000);
    EXPECT_EQ(a.bitrate, 64000);
    EXPECT_EQ(a.gain, 5);
    EXPECT_EQ(a.mode, "Output");
    EXPECT_EQ(a.decodingType, "G711");

    auto outputs = MakeView<IoAlarmOutputView>();
    ASSERT_TRUE(ParseText(*outputs, DeviceFixture(model, "io.alarmoutput.txt")).isSuccess);
    // Entry 2 is the third output, by the same counting from 0.
    EXPECT_EQ(outputs->result().at(2).type, "Relay");
    EXPECT_EQ(outputs->result().at(2).idleState, "NormallyClosed");

    auto inputs = MakeView<EventSourcesAlarmInputView>();
    ASSERT_TRUE(ParseText(*inputs, DeviceFixture(model, "eventsources.alarminput.txt")).isSuccess);
    EXPECT_TRUE(inputs->result().at(1).enable);
    EXPECT_EQ(inputs->result().at(2).state, "NormallyClosed");

    auto rtsp = MakeView<NetworkRtspView>();
    ASSERT_TRUE(ParseText(*rtsp, DeviceFixture(model, "network.rtsp.txt")).isSuccess);
    EXPECT_EQ(rtsp->port(), 554);
}

// A non-numeric or impossible port fails the view: it must not turn into a
// port the client would dial.
TEST(ConnectViews, RtspPortReply)
{
    struct Case {
        const char* reply;
        bool success;
        std::uint16_t port;
    };
    // The value must be a number from start to end and lie in 1 to 65535. "554abc" is refused
    // although it begins with digits. 65536 needs 17 bits and would turn into 0 if it were merely
    // cast to uint16_t.
    const Case cases[] = {
        {"Port=8554\r\n", true, 8554},
        {"Port=65535\r\n", true, 65535},
        {"Timeout=60\r\n", true, 554}, // no port line: the start value
        {"Port=abc\r\n", false, 554},
        {"Port=\r\n", false, 554},
        {"Port=-1\r\n", false, 554},
        {"Port=0\r\n", false, 554},
        {"Port=65536\r\n", false, 554},
        {"Port=554abc\r\n", false, 554},
        {"Port=99999999999999\r\n", false, 554},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // 554 is handed in as the port held before parsing, so the last check can tell a port that
        // was left alone from one that was overwritten.
        auto view = MakeView<NetworkRtspView>(std::uint16_t(554));
        const ParseContentResult result = ParseText(*view, c.reply);
        EXPECT_EQ(result.isSuccess, c.success);
        if (!c.success) {
            // The error code is compared only for failures; a successful case says nothing about
            // it.
            EXPECT_EQ(result.errorCode, ErrorCode::InvalidRequest);
        }
        // Checked for failures too: a refused reply must leave the start value in place.
        EXPECT_EQ(view->port(), c.port);
    }
    // The encoder's stored reply belongs with the refused cases, so the rule is also met by a
    // fixture and not just by literals.
    auto encoder = MakeView<NetworkRtspView>();
    EXPECT_FALSE(ParseText(*encoder, DeviceFixture("encoder4", "network.rtsp.txt")).isSuccess);
}

// Whatever a device sends, every view either parses or fails cleanly.
TEST(ConnectViews, MalformedRepliesNeverCrash)
{
    // The first entry gives its length of 5 because a string built from a plain literal would end
    // at the first zero byte. 2147483647 is the largest signed 32-bit number, so adding even 1 to
    // such an index or size would overflow. The reply at index 1 is used again after the loop and
    // must keep its place.
    const std::string replies[] = {
        std::string("\0\0\0=\0", 5),
        "NG\r\nError Code : 608\r\nError Details\r\nNot supported\r\n",
        "=\r\n==\r\n.=.\r\n...=...\r\n",
        "Channel..Profile..Name=x\r\nChannel.0.Profile.0..=y\r\n",
        std::string(4096, '.') + "=1\r\n",
        "Channel.2147483647.Profile.2147483647.Resolution=2147483647x2147483647\r\n",
        "\xff\xfe\x00garbage\nno equals sign at all",
    };
    // Results are ignored on purpose, as some of these replies may parse. What counts is that
    // parsing returns and that the temporary view is then destroyed without trouble.
    for (const std::string& reply : replies) {
        MakeView<EventSourcesAlarmInputView>()->ParseContent("text/plain", reply);
        MakeView<EventSourcesNetworkAlarmInputView>()->ParseContent("text/plain", reply);
        MakeView<EventStatusSchemaView>()->ParseContent("text/plain", reply);
        MakeView<IoAlarmOutputView>()->ParseContent("text/plain", reply);
        MakeView<MediaAudioOutputView>()->ParseContent("text/plain", reply);
        MakeView<MediaCameraRegisterView>()->ParseContent("text/plain", reply);
        MakeView<MediaCameraUpgradeView>()->ParseContent("text/plain", reply);
        MakeView<MediaSessionkeyView>()->ParseContent("text/plain", reply);
        MakeView<MediaVideoProfilePolicyView>()->ParseContent("text/plain", reply);
        MakeView<MediaVideoProfileView>()->ParseContent("text/plain", reply);
        MakeView<MediaVideoSourceView>()->ParseContent("text/plain", reply);
        MakeView<NetworkInterfaceView>()->ParseContent("text/plain", reply);
        MakeView<NetworkRtspView>()->ParseContent("text/plain", reply);
        MakeView<RecordingGeneralView>()->ParseContent("text/plain", reply);
        MakeView<RecordingStorageView>()->ParseContent("text/plain", reply);
        MakeView<RecordingTextPosConfView>()->ParseContent("text/plain", reply);
    }
    // The device's error reply is a failed view with the device's code.
    auto view = MakeView<MediaVideoSourceView>();
    // The "NG" first line marks an error reply, and the number in its "Error Code : 608" line has
    // to come out as deviceErrorCode. No source may be left in the map.
    const ParseContentResult ng = ParseText(*view, replies[1]);
    EXPECT_FALSE(ng.isSuccess);
    EXPECT_EQ(ng.deviceErrorCode, 608);
    EXPECT_TRUE(view->result().empty());
}
