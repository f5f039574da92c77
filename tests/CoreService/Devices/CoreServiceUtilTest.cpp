/*
 * Checks how SelectChannelProfiles picks the high and low video profile of a channel, and how
 * UpdateChannelProfiles stores such a choice and the use flag in a Device. Small builders make the
 * profile maps, and Select runs the function on preset outputs so that an untouched one can be
 * recognised. Device type 1, a camera, is chosen by codec, name and size; type 2, a recorder,
 * takes the Record and Remote streams and also reports their size, frame rate and codec.
 */
#include "CoreServiceUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Corvane::Core;

namespace {

struct P
{
    std::string id; // profile number and alias id (a camera uses the number for both)
    std::int32_t codec;
    std::int32_t width;
    std::int32_t height;
    // Last and with a default, so that a row can leave the name out.
    std::string name = {};
};

// The map sorts by id as text, so "earlier profile" in the cases means the smaller id, not the
// position in the list. A repeated id would replace the profile before it.
std::map<std::string, VideoProfileInfo> CameraProfiles(const std::vector<P>& list)
{
    std::map<std::string, VideoProfileInfo> profiles;
    for (const auto& p : list) {
        VideoProfileInfo info;
        info.profileID = p.id;
        info.aliasID = p.id;
        info.codec = p.codec;
        info.width = p.width;
        info.height = p.height;
        info.name = p.name;
        info.aliasName = p.name;
        profiles[p.id] = info;
    }
    return profiles;
}

// Alias and number are separate here, and the tests give them different values, so a result shows
// which of the two was returned.
VideoProfileInfo RecorderProfile(const std::string& alias, const std::string& aliasName, const std::string& number,
                                 std::int32_t width, std::int32_t height, std::int32_t frameRate, std::int32_t codec)
{
    VideoProfileInfo info;
    info.aliasID = alias;
    info.aliasName = aliasName;
    info.profileID = number;
    info.width = width;
    info.height = height;
    info.frameRate = frameRate;
    info.codec = codec;
    return info;
}

// These numbers have to agree with the codec values that the selection compares against.
constexpr std::int32_t H265 = 1;
constexpr std::int32_t H264 = 2;
constexpr std::int32_t MJPEG = 3;

// The presets are values that no test expects as a selected result. An output still at 7 was not
// written, and an empty id was really cleared by the call, since it started as "x" or "y".
struct Selection
{
    std::string high = "x";
    std::string low = "y";
    ProfileResolution highResolution{7, 7};
    ProfileResolution lowResolution{7, 7};
    std::int32_t highFrameRate = 7, lowFrameRate = 7, highCodec = 7, lowCodec = 7;
};

Selection Select(std::int32_t deviceType, const std::map<std::string, VideoProfileInfo>& profiles)
{
    Selection s;
    // Many neighbouring arguments share a type, so a swapped high and low would still compile; the
    // order must follow the function's parameters.
    SelectChannelProfiles(deviceType, profiles, s.high, s.low, s.highResolution, s.lowResolution, s.highFrameRate,
                          s.lowFrameRate, s.highCodec, s.lowCodec);
    return s;
}

} // namespace

TEST(SelectChannelProfiles, CameraTable)
{
    struct Case
    {
        const char* what;
        std::vector<P> profiles;
        std::string high;
        std::string low;
    };
    // Profile 2 in H.264 becomes high, even ahead of KORUPrimary; if 2 is not H.264, profile 3 in
    // H.265 does. Without a codec match KORUPrimary decides, then the largest area. Low goes by
    // name first, in the order Live4NVR, Low4QTZ, KORUSecondary, MOBILE, then by the smallest
    // area. One profile can fill both roles, as "3" does in the third case. In the last case 65536
    // x 65536 is 2^32, which a 32-bit product would turn into 0 and so into the smallest area.
    const std::vector<Case> cases = {
        {"H.264 profile 2 is high, smallest is low",
         {{"1", H264, 1920, 1080}, {"2", H264, 1280, 720}, {"3", H265, 640, 480}}, "2", "3"},
        {"a Live4NVR profile is low",
         {{"1", H264, 1920, 1080}, {"2", H264, 1280, 720}, {"3", H265, 640, 480}, {"4", H264, 320, 240, "Live4NVR"}},
         "2", "4"},
        {"H.265 profile 3 is high when 2 is not H.264",
         {{"1", H264, 1920, 1080}, {"2", H265, 1280, 720}, {"3", H265, 640, 480}}, "3", "3"},
        {"no codec candidate: largest is high",
         {{"1", H264, 1920, 1080}, {"2", H265, 1280, 720}, {"3", H264, 640, 480}}, "1", "3"},
        {"KORUPrimary beats the largest",
         {{"1", H264, 1920, 1080}, {"2", H265, 1280, 720}, {"3", H264, 640, 480}, {"4", MJPEG, 800, 600, "KORUPrimary"}},
         "4", "3"},
        {"candidate A beats KORUPrimary, KORUSecondary is low",
         {{"1", H264, 1920, 1080, "KORUPrimary"}, {"2", H264, 1280, 720}, {"3", MJPEG, 640, 480, "KORUSecondary"}},
         "2", "3"},
        {"Live4NVR before Low4QTZ before KORUSecondary before MOBILE",
         {{"1", H264, 1920, 1080, "MOBILE"}, {"4", MJPEG, 320, 240, "KORUSecondary"}, {"5", MJPEG, 320, 240, "Low4QTZ"},
          {"6", MJPEG, 320, 240, "Live4NVR"}},
         "1", "6"},
        {"names are case-sensitive", {{"1", H264, 1920, 1080}, {"4", MJPEG, 1280, 720, "live4nvr"}}, "1", "4"},
        {"a matched codec candidate is not tested by name",
         {{"1", H264, 1920, 1080}, {"2", H264, 1280, 720, "Live4NVR"}, {"3", MJPEG, 640, 480}}, "2", "3"},
        {"single profile: high only", {{"1", H264, 1920, 1080}}, "1", ""},
        {"single zero-sized profile: low only", {{"1", MJPEG, 0, 0}}, "", "1"},
        {"equal areas keep the earlier profile", {{"1", H264, 640, 480}, {"2", H265, 640, 480}, {"3", MJPEG, 640, 480}},
         "1", "2"},
        {"no profiles: both empty", {}, "", ""},
        {"huge resolution does not wrap into the smallest",
         {{"1", H264, 1920, 1080}, {"2", H265, 1280, 720}, {"3", MJPEG, 65536, 65536}}, "3", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = Select(1, CameraProfiles(c.profiles));
        EXPECT_EQ(s.high, c.high);
        EXPECT_EQ(s.low, c.low);
        // A camera's slots are not written.
        EXPECT_EQ(s.highResolution.width, 7);
        EXPECT_EQ(s.lowCodec, 7);
    }
}

TEST(SelectChannelProfiles, RecorderTakesRecordAndRemoteWithTheirSlots)
{
    std::map<std::string, VideoProfileInfo> profiles;
    // Alias id "1" goes with profile number "5", so the expected high "1" below can only be the
    // alias id.
    profiles["1"] = RecorderProfile("1", "Record", "5", 1920, 1080, 30, H265);
    profiles["2"] = RecorderProfile("2", "Live", "6", 1280, 720, 15, H264);
    profiles["3"] = RecorderProfile("3", "Remote", "7", 640, 360, 10, H264);

    const auto s = Select(2, profiles);
    EXPECT_EQ(s.high, "1");
    EXPECT_EQ(s.low, "3");
    EXPECT_EQ(s.highResolution.width, 1920);
    EXPECT_EQ(s.highResolution.height, 1080);
    EXPECT_EQ(s.highFrameRate, 30);
    EXPECT_EQ(s.highCodec, H265);
    EXPECT_EQ(s.lowResolution.width, 640);
    EXPECT_EQ(s.lowResolution.height, 360);
    EXPECT_EQ(s.lowFrameRate, 10);
    EXPECT_EQ(s.lowCodec, H264);
}

TEST(SelectChannelProfiles, RecorderWithoutRemoteLeavesLowEmpty)
{
    std::map<std::string, VideoProfileInfo> profiles;
    profiles["1"] = RecorderProfile("1", "Record", "5", 1920, 1080, 30, H265);
    profiles["2"] = RecorderProfile("2", "Live", "6", 1280, 720, 15, H264);
    const auto s = Select(2, profiles);
    EXPECT_EQ(s.high, "1");
    // Live is not taken as a substitute, and the id is cleared, not left at its preset.
    EXPECT_EQ(s.low, "");
    EXPECT_EQ(s.lowResolution.width, 7); // untouched
}

TEST(UpdateChannelProfiles, UseFollowsStatusAndProfilesAreChosenPerChannel)
{
    Device device;
    device.deviceID = "dev";
    device.deviceType = 2;
    DeviceStatus status;
    DeviceProfileInfo info;
    // Of these four states only 3 leaves use unset; 0, 2 and 4 all turn it on.
    const std::vector<std::pair<std::string, std::int32_t>> channelStates = {{"1", 0}, {"2", 2}, {"3", 3}, {"4", 4}};
    for (const auto& [id, state] : channelStates) {
        device.channels[id].channelID = id;
        status.channelStatuses[id].status = state;
        info.profiles[id]["1"] = RecorderProfile("1", "Record", "5", 1920, 1080, 30, H265);
        info.profiles[id]["3"] = RecorderProfile("3", "Remote", "7", 640, 360, 10, H264);
    }
    // Channel 5 covers a device channel that appears in neither the status nor the profile map.
    device.channels["5"].channelID = "5"; // no status, no profiles
    device.channels["5"].use = true;      // never cleared here
    info.profiles["3"].erase("3");        // channel 3 has no Remote stream

    UpdateChannelProfiles(info, status, device);

    EXPECT_TRUE(device.channels["1"].use);
    EXPECT_TRUE(device.channels["2"].use);
    EXPECT_FALSE(device.channels["3"].use);
    EXPECT_TRUE(device.channels["4"].use);
    EXPECT_TRUE(device.channels["5"].use);

    const auto& one = device.channels["1"];
    EXPECT_EQ(one.highProfileID, "1");
    EXPECT_EQ(one.lowProfileID, "3");
    // The third profile repeats the high one, so its size, frame rate and codec are those of the
    // Record stream.
    EXPECT_EQ(one.thirdProfileID, "1");
    EXPECT_EQ(one.thirdWidth, 1920);
    EXPECT_EQ(one.thirdHeight, 1080);
    EXPECT_EQ(one.thirdFrameRate, 30);
    EXPECT_EQ(one.thirdCodec, H265);
    EXPECT_EQ(one.lowWidth, 640);

    // Channel 3 has profiles but no Remote, so the selection overwrites the default low id with an
    // empty one. Channel 5 has no profiles at all, is skipped by the selection and keeps its
    // defaults.
    EXPECT_EQ(device.channels["3"].lowProfileID, "");
    // Without profiles the defaults stay.
    EXPECT_EQ(device.channels["5"].highProfileID, "1");
    EXPECT_EQ(device.channels["5"].lowProfileID, "3");
    EXPECT_EQ(device.channels["5"].thirdProfileID, "1");
}

TEST(UpdateChannelProfiles, CameraChannelGetsCodecAndSizeCandidates)
{
    Device device;
    device.deviceType = 1;
    device.channels["1"].channelID = "1";
    DeviceProfileInfo info;
    info.profiles["1"] = CameraProfiles({{"1", H264, 1920, 1080}, {"2", H264, 1280, 720}, {"3", H265, 640, 480}});
    // The empty status names no channel, so use keeps its initial false while the profiles are
    // still chosen.
    UpdateChannelProfiles(info, DeviceStatus{}, device);
    EXPECT_FALSE(device.channels["1"].use);
    // The default high id is "1", so "2" proves that the camera rules ran: profile 2 is H.264 and
    // wins over the larger profile 1.
    EXPECT_EQ(device.channels["1"].highProfileID, "2");
    EXPECT_EQ(device.channels["1"].lowProfileID, "3");
    EXPECT_EQ(device.channels["1"].thirdProfileID, "2");
}
