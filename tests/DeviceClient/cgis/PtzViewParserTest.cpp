// The views of presets, swing, group, tour, trace, auto tracking and defog:
// each takes its captured reply (tests/data/ptz) and the edge cases of the
// keys and members a device may send.

#include "cgis/EventSourcesCgi.h"
#include "cgis/ImageCgi.h"
#include "cgis/PtzConfigCgi.h"

#include <Responses/DevicePtzResponses.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

const char* const Prefix = "[test] ";

std::string Fixture(const std::string& name)
{
    return CorvaneTest::ReadFile(CorvaneTest::SourceDir() + "/tests/data/ptz/" + name);
}

// Only channelID is set, which is the one thing these tests vary in the base request. It is a
// string, so a test can ask for a channel such as "01".
std::shared_ptr<ChannelRequestBase> Channel(const std::string& id)
{
    auto request = std::make_shared<ChannelRequestBase>();
    request->channelID = id;
    return request;
}

// Parses `body` as the device would send it and returns the view's answer.
template <class Response, class View>
std::shared_ptr<Response> Answer(View& view, const std::string& contentType, const std::string& body)
{
    // The order matters: ParseContent reads the body into the view, and ProcessPost then hands out
    // the response. The check below is an EXPECT because gtest's ASSERT macros return without a
    // value and so cannot be used in a function that returns one.
    const auto parsed = view.ParseContent(contentType, body);
    EXPECT_TRUE(parsed.isSuccess) << body;
    // The cast gives null when the view answers with another response type, which is why the
    // callers test the pointer before they read from it.
    return std::dynamic_pointer_cast<Response>(view.ProcessPost());
}

// maxPreset goes in through the view's constructor and comes back in the response. No body in
// these tests carries it, so it cannot be a parsed value.
std::shared_ptr<DeviceGetPresetResponse> Presets(const std::string& body, int maxPreset = 255)
{
    auto request = std::make_shared<DeviceGetPresetRequest>();
    request->channelID = "1";
    PTZConfigPresetView view(Prefix, request, maxPreset);
    return Answer<DeviceGetPresetResponse>(view, "text/plain", body);
}

std::shared_ptr<DeviceGetSwingResponse> Swing(const std::string& json)
{
    PTZConfigSwingView view(Prefix, Channel("1"));
    return Answer<DeviceGetSwingResponse>(view, "application/json", json);
}

std::shared_ptr<DeviceGetGroupResponse> Group(const std::string& json)
{
    PTZConfigGroupView view(Prefix, Channel("1"));
    return Answer<DeviceGetGroupResponse>(view, "application/json", json);
}

std::shared_ptr<DeviceGetTourResponse> Tour(const std::string& json)
{
    PTZConfigTourView view(Prefix, Channel("1"));
    return Answer<DeviceGetTourResponse>(view, "application/json", json);
}

std::shared_ptr<DeviceGetTraceResponse> Trace(const std::string& json)
{
    PTZConfigTraceView view(Prefix, Channel("1"));
    return Answer<DeviceGetTraceResponse>(view, "application/json", json);
}

// One reply holds entries for several channels, and the request's channel picks the entry. That is
// why the channel is a parameter here, while the other helpers fix it at "1".
std::shared_ptr<DeviceGetAutoTrackingResponse> Tracking(const std::string& body, const std::string& channel = "1")
{
    EventsourcesAutoTrackingView view(Prefix, Channel(channel));
    return Answer<DeviceGetAutoTrackingResponse>(view, "text/plain", body);
}

std::shared_ptr<DeviceGetDefogResponse> Defog(const std::string& body)
{
    ImageImageEnhancementsView view(Prefix, Channel("1"));
    return Answer<DeviceGetDefogResponse>(view, "text/plain", body);
}

using PresetMap = std::map<unsigned int, std::string>;

} // namespace

TEST(PtzViewParserTest, FixturesOfEveryView)
{
    // 128 differs from the helper's default of 255, so the check of maxPreset below shows that the
    // number handed to the view is the one returned.
    auto presets = Presets(Fixture("ptzconfig.preset.txt"), 128);
    ASSERT_TRUE(presets);
    EXPECT_EQ(presets->errorCode, ErrorCode::Success);
    EXPECT_EQ(presets->maxPreset, 128);
    // The whole map is compared, so a surplus preset fails as much as a lost one. The numbers
    // between 2 and 10 get no entries of their own.
    EXPECT_EQ(presets->presets, (PresetMap{{1, "Home"}, {2, "Gate"}, {10, "Parking lot & ramp"}}));

    auto swing = Swing(Fixture("ptzconfig.swing.json"));
    ASSERT_TRUE(swing);
    EXPECT_EQ(swing->errorCode, ErrorCode::Success);
    // Six different values in one vector: had the view swapped any two of the members, for
    // instance the pan end with the tilt start, the comparison would fail.
    EXPECT_EQ((std::vector<int>{swing->panStartPreset, swing->panEndPreset, swing->tiltStartPreset,
                                swing->tiltEndPreset, swing->panTiltStartPreset, swing->panTiltEndPreset}),
              (std::vector<int>{1, 2, 3, 4, 5, 6}));

    auto group = Group(Fixture("ptzconfig.group.json"));
    ASSERT_TRUE(group);
    // Group 2 expects 3 before 1: the presets keep the order of the reply and are not sorted.
    EXPECT_EQ(group->groupPresets, (std::map<int, std::vector<int>>{{1, {2}}, {2, {3, 1}}}));

    auto tour = Tour(Fixture("ptzconfig.tour.json"));
    ASSERT_TRUE(tour);
    EXPECT_EQ(tour->tourGroups, (std::vector<int>{2, 1, 2}));

    auto trace = Trace(Fixture("ptzconfig.trace.json"));
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->traces, (std::vector<int>{1, 3}));

    auto tracking = Tracking(Fixture("eventsources.autotracking.txt"));
    ASSERT_TRUE(tracking);
    EXPECT_EQ(tracking->errorCode, ErrorCode::Success);
    EXPECT_TRUE(tracking->enable);
    // The same reply read for channel 2 gives false together with Success. The error code is what
    // tells "tracking is off" from "no entry for this channel", which also leaves enable false.
    auto tracking2 = Tracking(Fixture("eventsources.autotracking.txt"), "2");
    ASSERT_TRUE(tracking2);
    EXPECT_EQ(tracking2->errorCode, ErrorCode::Success);
    EXPECT_FALSE(tracking2->enable);

    auto defog = Defog(Fixture("image.imageenhancements.txt"));
    ASSERT_TRUE(defog);
    // Mode 2 stands for "Manual"; DefogEntries below shows 1 for "Auto" and 0 for "Off".
    EXPECT_EQ(defog->defogMode, 2);
    EXPECT_EQ(defog->defogLevel, 7);
}

TEST(PtzViewParserTest, PresetKeys)
{
    struct Case {
        const char* name;
        const char* body;
        PresetMap expected;
    };
    // A key is split at its dots and needs at least five parts, of which the fourth is the preset
    // number. That part must be a number as a whole, so "3x" is dropped rather than read as 3.
    // Empty parts count: "Channel..Preset.5.Name" splits into Channel, "", Preset, 5 and Name, so
    // 5 is still the fourth. Merging the dots would leave four parts and no preset.
    const Case cases[] = {
        {"empty reply", "", {}},
        {"four parts are not a preset", "Channel.0.Preset.1=Home\r\n", {}},
        {"six parts use the fourth", "Channel.0.Preset.4.Name.Extra=Four\r\n", {{4, "Four"}}},
        {"fourth part not a number", "Channel.0.Preset.x.Name=X\r\n", {}},
        {"number with trailing characters", "Channel.0.Preset.3x.Name=X\r\n", {}},
        {"number with a blank", "Channel.0.Preset. 3.Name=X\r\n", {}},
        {"number with a fraction", "Channel.0.Preset.3,5.Name=X\r\n", {}},
        {"negative number", "Channel.0.Preset.-2.Name=X\r\n", {}},
        {"first entry of a number wins", "Channel.0.Preset.3.Name=First\r\nChannel.0.Preset.3.Name=Second\r\n",
         {{3, "First"}}},
        {"ascending whatever the order", "Channel.0.Preset.9.Name=N\r\nChannel.0.Preset.2.Name=T\r\n",
         {{2, "T"}, {9, "N"}}},
        {"key without Channel", "Camera.0.Preset.1.Name=X\r\n", {}},
        {"short key", "Ch.1=X\r\n", {}},
        {"double dots are an empty part", "Channel..Preset.5.Name=X\r\n", {{5, "X"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = Presets(c.body);
        ASSERT_TRUE(answer);
        // A key that cannot be used is dropped without failing the reply, so even the rows with no
        // presets, the empty body among them, expect Success.
        EXPECT_EQ(answer->errorCode, ErrorCode::Success);
        EXPECT_EQ(answer->presets, c.expected);
        EXPECT_EQ(answer->maxPreset, 255);
    }
}

// The level's text has to be a number from its first character to its last and has to fit an int,
// otherwise the level is -1. A sign is accepted, so "-3" stays -3. A level of -1 marks an
// unreadable value, while a reply with no level entry at all leaves 0, as DefogEntries shows.
TEST(PtzViewParserTest, DefogLevelIsADecimalNumberOrMinusOne)
{
    const std::pair<const char*, int> cases[] = {
        {"7", 7}, {"+7", 7}, {"-3", -3}, {"3x", -1}, {"3 4", -1}, {"", -1}, {"x", -1}, {"99999999999", -1},
    };
    for (const auto& [level, expected] : cases) {
        // A good mode is sent ahead of each level, so the check for 2 below shows that an
        // unreadable level does not disturb the mode.
        auto answer = Defog(std::string("Channel.0.DefogMode=Manual\r\nChannel.0.DefogLevel=") + level + "\r\n");
        ASSERT_TRUE(answer) << level;
        EXPECT_EQ(answer->defogMode, 2) << level;
        EXPECT_EQ(answer->defogLevel, expected) << level;
    }
}

TEST(PtzViewParserTest, SwingGroupTourTraceMembers)
{
    // A swing entry lacking ToPreset leaves its mode at 0; the later Pan wins;
    // "pan" in other case changes nothing.
    auto swing = Swing(R"({"PTZSwing":[{"SwingSequence":[{"Mode":"Tilt","FromPreset":3},
        {"Mode":"Pan","FromPreset":1,"ToPreset":2},{"Mode":"Pan","FromPreset":7,"ToPreset":8},
        {"Mode":"pan","FromPreset":9,"ToPreset":9},{"Mode":5,"FromPreset":1,"ToPreset":1},
        {"Mode":"PanTilt","FromPreset":"1","ToPreset":2}]}]})");
    ASSERT_TRUE(swing);
    // The second "Pan" entry overwrote 1 and 2 with 7 and 8. The "pan" entry after it would have
    // made both 9 had the mode been compared without regard to case.
    EXPECT_EQ(swing->panStartPreset, 7);
    EXPECT_EQ(swing->panEndPreset, 8);
    // The "Tilt" entry does have a FromPreset of 3, but an entry counts only with both ends, so
    // the start is not taken either.
    EXPECT_EQ(swing->tiltStartPreset, 0);
    EXPECT_EQ(swing->tiltEndPreset, 0);
    // FromPreset is the string "1" here, and a string is not converted to a number, so the start
    // stays at 0.
    EXPECT_EQ(swing->panTiltStartPreset, 0);

    // The later group 1 replaces the earlier; no Group member is group 0;
    // no presets is an empty list.
    auto group = Group(R"({"PTZGroups":[{"Groups":[{"Group":1,"PresetSequences":[{"Preset":1}]},
        {"PresetSequences":[{"Preset":4},{"Speed":3}]}]},{"Groups":[{"Group":1,"PresetSequences":[{"Preset":5},{"Preset":2}]},
        {"Group":3}]}]})");
    ASSERT_TRUE(group);
    // Group 1 comes from two elements of PTZGroups and holds {5, 2}, not {1, 5, 2}: a repeated
    // group is replaced, not appended to. The sequence entry with only a Speed adds no preset,
    // which leaves group 0 with {4}.
    EXPECT_EQ(group->groupPresets, (std::map<int, std::vector<int>>{{0, {4}}, {1, {5, 2}}, {3, {}}}));

    // Every channel's elements count, duplicates and order kept.
    auto tour = Tour(R"({"PTZTours":[{"Channel":0,"Tours":[{"GroupSequences":[{"Group":3},{"Group":3}]}]},
        {"Channel":1,"Tours":[{"GroupSequences":[{"DelayTime":1},{"Group":1}]}]}]})");
    ASSERT_TRUE(tour);
    // The sequence entry with only a DelayTime adds nothing. A default of 0 for its missing Group
    // would have given 3, 3, 0, 1.
    EXPECT_EQ(tour->tourGroups, (std::vector<int>{3, 3, 1}));

    auto trace = Trace(R"({"PTZTraces":[{"Traces":[{"Trace":2},{"Trace":2},{"Other":1}]},{"Traces":[{"Trace":1}]}]})");
    ASSERT_TRUE(trace);
    // As with tours, a repeated number is kept and the entry without the Trace member is skipped,
    // across both elements of PTZTraces.
    EXPECT_EQ(trace->traces, (std::vector<int>{2, 2, 1}));

    // Members of the wrong type are missing branches, not failures.
    for (const char* odd : {R"({})", R"([])", R"({"PTZSwing":{}})", R"({"PTZGroups":[1,"x",{"Groups":7}]})",
                            R"({"PTZTours":[{"Tours":[{"GroupSequences":{"Group":1}}]}]})",
                            R"({"PTZTraces":[{"Traces":[{"Trace":1.5},{"Trace":null}]}]})"}) {
        // Each text goes to all four views, so a view meets both its own member with a wrong type
        // and replies that lack its member altogether. A trace of 1.5 or null is dropped, not
        // rounded or read as 0.
        SCOPED_TRACE(odd);
        EXPECT_EQ(Swing(odd)->panStartPreset, 0);
        EXPECT_TRUE(Group(odd)->groupPresets.empty());
        EXPECT_TRUE(Tour(odd)->tourGroups.empty());
        EXPECT_TRUE(Trace(odd)->traces.empty());
    }
}

TEST(PtzViewParserTest, AutoTrackingChannels)
{
    struct Case {
        const char* name;
        const char* body;
        const char* channel;
        ErrorCode code;
        bool enable;
    };
    // Keys count channels from 0 and requests from 1, so "Channel.0" answers channel "1". A key
    // needs three parts, of which the third must be Enable. Unlike the preset keys, dots in a row
    // count as one: "Channel..0.Enable" gives Channel, 0 and Enable. With an empty part kept, the
    // third part would be "0" and the entry would be lost.
    const Case cases[] = {
        {"channel 1 is index 0", "Channel.0.Enable=True\r\n", "1", ErrorCode::Success, true},
        {"value case does not matter", "Channel.0.Enable=TRUE\r\n", "1", ErrorCode::Success, true},
        {"leading zeros do not match", "Channel.0.Enable=True\r\n", "01", ErrorCode::InvalidRequest, false},
        {"no entry for the channel", "Channel.0.Enable=True\r\n", "2", ErrorCode::InvalidRequest, false},
        {"a second part that is no number is channel 1", "Channel.x.Enable=True\r\n", "1", ErrorCode::Success, true},
        {"dots in a row merge", "Channel..0.Enable=True\r\n", "1", ErrorCode::Success, true},
        {"first entry of a channel wins", "Channel.0.Enable=False\r\nChannel.0.Enable=True\r\n", "1",
         ErrorCode::Success, false},
        {"short keys are skipped", "Enable=True\r\nChannel.0=True\r\nChannel.0.Enable=True\r\n", "1",
         ErrorCode::Success, true},
        {"other fields are ignored", "Channel.0.Mode=True\r\n", "1", ErrorCode::InvalidRequest, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = Tracking(c.body, c.channel);
        ASSERT_TRUE(answer);
        // A missing channel shows up only in the response's error code. The parsing itself
        // succeeds in every row, as Answer checks.
        EXPECT_EQ(answer->errorCode, c.code);
        EXPECT_EQ(answer->enable, c.enable);
    }
}

TEST(PtzViewParserTest, DefogEntries)
{
    struct Case {
        const char* name;
        const char* body;
        int mode;
        int level;
    };
    // Here the last usable entry wins, where presets and auto tracking keep the first, and the
    // channel in the key is not compared with the requested one. In the row with two channels,
    // Manual and 3 are overwritten by Off and 8, which gives 0 and 8. Empty parts count:
    // "Channel..DefogMode" has three parts and is read, while "Channel.DefogMode" has two and is
    // skipped.
    const Case cases[] = {
        {"no defog entries", "Channel.0.Brightness=50\r\n", 0, 0},
        {"level not a number", "Channel.0.DefogMode=Auto\r\nChannel.0.DefogLevel=high\r\n", 1, -1},
        {"mode in other case keeps the earlier one", "Channel.0.DefogMode=Manual\r\nChannel.1.DefogMode=auto\r\n", 2, 0},
        {"last entry wins whatever its channel",
         "Channel.0.DefogMode=Manual\r\nChannel.0.DefogLevel=3\r\nChannel.1.DefogMode=Off\r\nChannel.1.DefogLevel=8\r\n",
         0, 8},
        {"two parts are skipped", "Channel.DefogMode=Auto\r\n", 0, 0},
        {"double dots give an empty part", "Channel..DefogMode=Auto\r\n", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = Defog(c.body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, ErrorCode::Success);
        EXPECT_EQ(answer->defogMode, c.mode);
        EXPECT_EQ(answer->defogLevel, c.level);
    }
}

TEST(PtzViewParserTest, DeviceFailureRepliesReachTheTypedResponse)
{
    // The views are built by hand because Answer expects the parsing to succeed.
    auto request = std::make_shared<DeviceGetPresetRequest>();
    request->channelID = "1";
    PTZConfigPresetView presets(Prefix, request, 64);
    // A plain text failure starts with "NG" and carries its number on the "Error Code" line; 702
    // becomes SystemMenuUsed.
    auto result = presets.ParseContent("text/plain", "NG\r\nError Code : 702\r\nError Details\r\nMenu in use\r\n");
    EXPECT_FALSE(result.isSuccess);
    EXPECT_EQ(result.errorCode, ErrorCode::SystemMenuUsed);

    PTZConfigGroupView group(Prefix, Channel("1"));
    // The JSON form of a failure has the number in Error.Code, where 610 becomes
    // CannotAccessResource. The request for the content was a group's, yet the failure is
    // recognised before any PTZGroups member is needed.
    result = group.ParseContent("application/json", R"({"Response":"Fail","Error":{"Code":610,"Details":"x"}})");
    EXPECT_FALSE(result.isSuccess);
    EXPECT_EQ(result.errorCode, ErrorCode::CannotAccessResource);
    // After a failed parse the view still holds a response of its own type, so a caller can cast
    // it just as it does after a success.
    EXPECT_TRUE(std::dynamic_pointer_cast<DeviceGetGroupResponse>(group.response()));
}
