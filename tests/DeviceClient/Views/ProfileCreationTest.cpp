/*
 * Checks the steps that give a channel a small live profile. ChannelsNeedingProfile lists the
 * channels without one, findTargetProfile scales the channel's base profile and looks for a size
 * the codec info offers, and MediaVideoProfileAdd turns the target into a request.
 * CreateProfileJob then counts the replies and tells when the connect may go on. The data passes
 * from the profile and codec views into these steps, so the fixture test runs them in that order.
 * A target of 0 x 0 means that no size was found.
 */
#include "VideoProfileCreation.h"
#include "cgis/MediaProfileCgi.h"

#include "ViewFixtures.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;

namespace {

// Sets just the fields that choosing a base looks at here; the others keep the defaults of
// VideoProfile.
VideoProfile Profile(const char* name, const char* encoding, std::int32_t width, std::int32_t height)
{
    VideoProfile p;
    p.name = name;
    p.encodingType = encoding;
    p.width = width;
    p.height = height;
    return p;
}

// Builds codec info with a single H264 encoding and one view mode. The sizes keep the order given,
// as they do when a device reply is parsed.
VideoCodecInfo H264List(std::vector<std::pair<std::int32_t, std::int32_t>> sizes)
{
    CodecViewMode mode{"General", {}};
    // The key is written as a device names a size, so the pair 640, 360 gets the key "640x360".
    for (const auto& [w, h] : sizes)
        mode.resolutions.push_back({std::to_string(w) + "x" + std::to_string(h), w, h});
    return {CodecEncoding{"H264", {mode}}};
}

} // namespace

TEST(VideoProfileCreation, AddRequestIsByteExact)
{
    // The size has to be set by hand, since a new target starts at 0 x 0; the other values in the
    // request come from the defaults.
    TargetProfile target;
    target.width = 640;
    target.height = 360;
    auto add = MakeView<MediaVideoProfileAdd>(0, target);
    // The whole text is compared, so the order of the parameters and the H264 prefix on the GOV
    // length and bitrate control names are part of what is fixed. The channel number is sent as
    // given, counting from 0.
    EXPECT_EQ(add->RequestUri(), "/vlk-cgi/media.cgi?msubmenu=videoprofile&action=add&Channel=0&Name=Live4NVR"
                                 "&Resolution=640x360&EncodingType=H264&H264.GOVLength=15&FrameRate=15"
                                 "&Bitrate=512&H264.BitrateControlType=VBR");
    EXPECT_TRUE(add->parseOnHttpError());
    EXPECT_TRUE(add->postOnParseError());
    // Any reply is accepted.
    EXPECT_TRUE(add->ParseContent("text/plain", "OK\r\n").isSuccess);
    EXPECT_EQ(add->ProcessPost(), nullptr);
}

TEST(VideoProfileCreation, DefaultTarget)
{
    // These values also appear in targets that findTargetProfile returns, because it fills in only
    // the size.
    const TargetProfile t;
    EXPECT_EQ(t.name, "Live4NVR");
    EXPECT_EQ(t.encodingType, "H264");
    EXPECT_EQ(t.bitrateControlType, "VBR");
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.height, 0);
    EXPECT_EQ(t.frameRate, 15);
    EXPECT_EQ(t.govLength, 15);
    EXPECT_EQ(t.bitrate, 512);
    EXPECT_FALSE(IsCreatableTarget(t)); // a 0 x 0 profile is never sent
}

// The order of encodings, view modes and sizes in the reply is kept in vectors, so an index below
// stands for a place in the device's listing.
TEST(VideoProfileCreation, CodecInfoKeepsListingOrder)
{
    auto view = MakeView<MediaVideoCodecInfoView>(0);
    ASSERT_TRUE(ParseText(*view, DeviceFixture("camera1", "media.videocodecinfo.txt")).isSuccess);
    const VideoCodecInfo& info = view->codecInfo();
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].name, "MJPEG");
    const CodecEncoding* h264 = FindEncoding(info, "H264");
    // Stops before the pointer is used, as it is null when the encoding is not in the list.
    ASSERT_NE(h264, nullptr);
    ASSERT_EQ(h264->viewModes.size(), 2u);
    EXPECT_EQ(h264->viewModes[0].name, "General");
    ASSERT_EQ(h264->viewModes[0].resolutions.size(), 4u);
    EXPECT_EQ(h264->viewModes[0].resolutions[2].key, "640x360");
    EXPECT_EQ(h264->viewModes[0].resolutions[2].width, 640);
    EXPECT_EQ(h264->viewModes[0].resolutions[2].height, 360);
    EXPECT_EQ(h264->viewModes[1].name, "Corridor");

    auto odd = MakeView<MediaVideoCodecInfoView>(0);
    // Of the five size lines only H264.General.a.Width leaves an entry. The first comes too early
    // to belong to an encoding, and the last has one key part too many.
    ASSERT_TRUE(ParseText(*odd, "H264.General.1x1.Width=1\r\n"      // before any encoding type
                                "Channel.0.EncodingType=H264\r\n"
                                "H264.General.a.Width=wide\r\n"     // not a number: 0
                                "H264.General.a.Depth=3\r\n"        // neither width nor height
                                "H264.Other.b.Width=5\r\n"
                                "H264.General.c.Width.Extra=5\r\n")
                    .isSuccess);
    ASSERT_EQ(odd->codecInfo().size(), 1u);
    ASSERT_EQ(odd->codecInfo()[0].viewModes.size(), 1u);
    EXPECT_EQ(odd->codecInfo()[0].viewModes[0].name, ""); // no view mode line yet
    ASSERT_EQ(odd->codecInfo()[0].viewModes[0].resolutions.size(), 1u);
    // "wide" is not a number, yet the size entry is still made, with width 0. Code that reads
    // sizes must therefore expect zeros.
    EXPECT_EQ(odd->codecInfo()[0].viewModes[0].resolutions[0].width, 0);
}

// The longer side of the base is scaled to 640 and the shorter one in proportion: 1920x1080 gives
// 640 * 1080 / 1920 = 360, and portrait 1080x1920 gives 360x640. If that exact size is not
// offered, a size that fits within it may stand in.
TEST(VideoProfileCreation, FindTargetProfile)
{
    struct Case {
        const char* what;
        std::vector<VideoProfile> profiles;
        VideoCodecInfo codecs;
        std::int32_t width, height;
    };
    // Scaled from 1920x1080 the target is 640x360, which is not in this list. The first three
    // sizes are taller than 360, even 640x480 with its matching width, so 320x240 is the answer.
    const VideoCodecInfo wide = H264List({{1920, 1080}, {1280, 720}, {640, 480}, {320, 240}});
    // The last case scales 2147483647x2147483646: 640 * 2147483646 is far beyond 32 bits, so the
    // product needs a wider type. The quotient is just under 640 and is cut to 639.
    const Case cases[] = {
        {"exact 640x360", {Profile("H.264", "H264", 1920, 1080)}, H264List({{1280, 720}, {640, 360}}), 640, 360},
        {"alternative skips taller sizes", {Profile("H.264", "H264", 1920, 1080)}, wide, 320, 240},
        {"1280x1024", {Profile("H.264", "H264", 1280, 1024)}, H264List({{640, 512}}), 640, 512},
        {"portrait", {Profile("H.264", "H264", 1080, 1920)}, H264List({{360, 640}}), 360, 640},
        {"square", {Profile("H.264", "H264", 1024, 1024)}, H264List({{640, 640}}), 640, 640},
        {"nothing fits", {Profile("H.264", "H264", 1920, 1080)}, H264List({{1920, 1080}}), 0, 0},
        {"no H264 codec info", {Profile("H.264", "H264", 1920, 1080)}, {}, 0, 0},
        {"H264 without view mode", {Profile("H.264", "H264", 1920, 1080)}, {CodecEncoding{"H264", {}}}, 0, 0},
        {"view mode without sizes", {Profile("H.264", "H264", 1920, 1080)}, {CodecEncoding{"H264", {{"General", {}}}}}, 0, 0},
        {"base without size", {Profile("H.264", "H264", 0, 1080)}, wide, 0, 0},
        {"unreadable base size", {Profile("H.264", "H264", -1, -1)}, wide, 0, 0},
        {"no profiles", {}, wide, 0, 0},
        // "H.264" named H.265 profile is no base; the H.264 one named otherwise is.
        {"name alone is no base", {Profile("H.264", "H265", 1920, 1080), Profile("Main", "H264", 1280, 720)},
         H264List({{640, 360}}), 640, 360},
        // Without H.264 the first profile of any codec is the base.
        {"first profile of any codec", {Profile("MJPEG", "MJPEG", 800, 600), Profile("H.265", "H265", 1920, 1080)},
         H264List({{640, 480}}), 640, 480},
        // The first H.264 named "H.264" stops the walk; otherwise the last H.264 wins.
        {"named H.264 wins", {Profile("H.264", "H264", 1920, 1080), Profile("Other", "H264", 1280, 1024)},
         H264List({{640, 512}, {640, 360}}), 640, 360},
        {"last H.264 wins", {Profile("A", "H264", 1920, 1080), Profile("B", "H264", 1280, 1024)},
         H264List({{640, 360}, {640, 512}}), 640, 512},
        {"huge base does not overflow", {Profile("H.264", "H264", 2147483647, 2147483646)}, H264List({{640, 639}}), 640, 639},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoProfileMap profiles;
        std::int32_t number = 1;
        // Numbers the profiles from 1 in the order listed, which is what "first" and "last" in the
        // case comments refer to. With no profiles the loop does not run, so channel 0 is missing
        // from the map altogether and the lookup must cope with that.
        for (const VideoProfile& p : c.profiles)
            profiles[0][number++] = p;
        const TargetProfile t = findTargetProfile(profiles, c.codecs, 0);
        EXPECT_EQ(t.width, c.width);
        EXPECT_EQ(t.height, c.height);
        // Name and rates are compared in the 0 x 0 cases too: finding no size leaves the rest of
        // the target at its defaults.
        EXPECT_EQ(t.name, "Live4NVR");
        EXPECT_EQ(t.frameRate, 15);
        EXPECT_EQ(t.bitrate, 512);
    }
}

TEST(VideoProfileCreation, FixtureChannelsAndTargets)
{
    // Camera: channel 0 lacks both names; its H.264 base 1920x1080 finds 640x360.
    auto cameraProfiles = MakeView<MediaVideoProfileView>();
    ASSERT_TRUE(ParseText(*cameraProfiles, DeviceFixture("camera1", "media.videoprofile.txt")).isSuccess);
    EXPECT_EQ(CreateProfileJob::ChannelsNeedingProfile(cameraProfiles->result()), std::vector<std::int32_t>{0});
    // Codec info is asked for one channel at a time, so the view takes the channel number found
    // above.
    auto cameraCodecs = MakeView<MediaVideoCodecInfoView>(0);
    ASSERT_TRUE(ParseText(*cameraCodecs, DeviceFixture("camera1", "media.videocodecinfo.txt")).isSuccess);
    const TargetProfile cameraTarget = findTargetProfile(cameraProfiles->result(), cameraCodecs->codecInfo(), 0);
    EXPECT_EQ(cameraTarget.width, 640);
    EXPECT_EQ(cameraTarget.height, 360);

    // Encoder: channel 0 has Live4NVR, channel 2 Low4QTZ; only channel 1 is
    // left, and 720x576 scales to 640x512, answered by 352x288.
    auto encoderProfiles = MakeView<MediaVideoProfileView>();
    ASSERT_TRUE(ParseText(*encoderProfiles, DeviceFixture("encoder4", "media.videoprofile.txt")).isSuccess);
    EXPECT_EQ(CreateProfileJob::ChannelsNeedingProfile(encoderProfiles->result()), std::vector<std::int32_t>{1});
    auto encoderCodecs = MakeView<MediaVideoCodecInfoView>(1);
    ASSERT_TRUE(ParseText(*encoderCodecs, DeviceFixture("encoder4", "media.videocodecinfo.txt")).isSuccess);
    // The channel passed here must be the one the codec info was read for, since the base comes
    // from that channel's profiles and the sizes from its codec list.
    const TargetProfile encoderTarget = findTargetProfile(encoderProfiles->result(), encoderCodecs->codecInfo(), 1);
    EXPECT_EQ(encoderTarget.width, 352);
    EXPECT_EQ(encoderTarget.height, 288);
    EXPECT_EQ(MakeView<MediaVideoProfileAdd>(1, encoderTarget)->RequestUri(),
              "/vlk-cgi/media.cgi?msubmenu=videoprofile&action=add&Channel=1&Name=Live4NVR&Resolution=352x288"
              "&EncodingType=H264&H264.GOVLength=15&FrameRate=15&Bitrate=512&H264.BitrateControlType=VBR");
}

// A channel is left out once it has a profile named Live4NVR or Low4QTZ, whatever its number.
TEST(VideoProfileCreation, ChannelsNeedingProfile)
{
    VideoProfileMap profiles;
    profiles[0][1] = Profile("Live4NVR", "H264", 640, 360);
    profiles[1][1] = Profile("H.264", "H264", 1920, 1080);
    profiles[2][1] = Profile("low4qtz", "H264", 640, 360); // names compare exactly
    // operator[] alone creates the entry, with an empty set of profiles.
    profiles[3]; // a channel without profiles still needs one
    // Only the name counts: the codec is MJPEG and the size is not 640x360, yet channel 4 needs no
    // new profile.
    profiles[4][2] = Profile("Low4QTZ", "MJPEG", 320, 180);
    EXPECT_EQ(CreateProfileJob::ChannelsNeedingProfile(profiles), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(CreateProfileJob::ChannelsNeedingProfile({}).empty());
}

// The job holds the channels still waiting for a reply. Complete takes one out and returns true
// just for the call that removes the last, so the replies may come in any order.
TEST(VideoProfileCreation, JobGoesOnOnceAfterTheLastReply)
{
    CreateProfileJob job({0, 1, 2});
    // Replies in reverse order; only the last one continues the connect.
    EXPECT_FALSE(job.Complete(2));
    EXPECT_FALSE(job.Complete(1));
    // Channel 0 is still waiting at this point. An unknown channel must neither count as a reply
    // nor empty the job.
    EXPECT_FALSE(job.Complete(7)); // not part of the run
    EXPECT_TRUE(job.Complete(0));
    EXPECT_TRUE(job.empty());
    // The job is already empty here, so being empty is not enough for true: the call itself must
    // have removed a channel. Otherwise the connect would go on twice.
    EXPECT_FALSE(job.Complete(0)); // a late duplicate does not continue again
}
