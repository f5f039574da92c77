// Talk to a channel over the RTSP audio back channel, against the RTSP
// emulator, which counts the RTP packets it receives on the back channel.

#include "MediaRig.h"

#include "Media/AudioSourceFrame.h"
#include "media/DeviceTalkSessions.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest::Media;
using CorvaneTest::Impl::Answers;

namespace {

std::shared_ptr<DeviceTalkRequest> Talk(bool start, const std::string& channel = "1")
{
    auto request = std::make_shared<DeviceTalkRequest>();
    request->channelID = channel;
    request->talkStart = start;
    return request;
}

std::shared_ptr<DeviceSendTalkDataRequest> Block(const std::string& channel = "1")
{
    std::vector<uint8_t> pcmu(800, 0xff); // 100 ms of silence
    auto request = std::make_shared<DeviceSendTalkDataRequest>();
    request->channelID = channel;
    request->audioFrame = std::make_shared<Corvane::Media::AudioSourceFrame>(pcmu.data(), pcmu.size());
    return request;
}

std::vector<int> Codes(const Answers& answers)
{
    std::vector<int> out;
    for (const auto& entry : answers.all())
        out.push_back(Code(entry));
    return out;
}

} // namespace

TEST(DeviceTalk, PcmuBlocksReachTheBackChannelOfTheChannelsFirstLiveProfile)
{
    RtspEmulator emulator;
    // A four-channel camera set to the HTTP streaming protocol still talks
    // over plain RTSP on its RTSP port.
    MediaRig rig(emulator, {1, 4, 0, 16, 2});
    Answers answers;
    rig.impl->DeviceTalk(Talk(true, "2"), answers.response());
    rig.impl->DeviceTalk(Talk(true, "2"), answers.response()); // before the device answered: at once
    ASSERT_TRUE(answers.waitCount(2));
    EXPECT_EQ(Codes(answers), (std::vector<int>{0, 0}));
    EXPECT_NE(emulator.log().find("URL DESCRIBE rtsp://127.0.0.1:" + std::to_string(emulator.port()) +
                                  "/1/profile1/media.qmf"),
              std::string::npos)
        << emulator.log();
    EXPECT_EQ(emulator.count("REQ PLAY"), 1u);
    for (int i = 0; i < 5; ++i)
        rig.impl->DeviceSendTalkData(Block("2"));
    rig.impl->DeviceSendTalkData(Block("3")); // not talking: dropped
    ASSERT_TRUE(emulator.waitCount("BACKCHANNEL", 5));
    rig.impl->DeviceTalk(Talk(false, "2"), answers.response());
    ASSERT_TRUE(answers.waitCount(3));
    EXPECT_EQ(Code(answers.all()[2]), 0);
    EXPECT_FALSE(rig.onStrand([&] { return rig.impl->talkSessions().isTalking("2"); }));
}

TEST(DeviceTalk, RefusedSetupAndPlayMapToErrorsAndLeaveTheChannelIdle)
{
    struct {
        const char* fault;
        int expected;
    } cases[] = {{"SETUP=503", 11}, {"PLAY=503", 5}, {"SETUP=561", 11}, {"DESCRIBE=403", 12}, {"SETUP=none", 3}};
    for (const auto& c : cases) {
        RtspEmulator emulator({"--describe", "av", "--fault", c.fault});
        MediaRig rig(emulator, {2, 1, 5}, std::chrono::milliseconds(400));
        Answers answers;
        rig.impl->DeviceTalk(Talk(true), answers.response());
        ASSERT_TRUE(answers.waitCount(1)) << c.fault;
        EXPECT_EQ(Code(answers.all()[0]), c.expected) << c.fault;
        // The recorder's live session key rides in the URL.
        EXPECT_NE(emulator.log().find("/LiveChannel/0/media.qmf/profile=1&session=K0"), std::string::npos);
        rig.impl->DeviceTalk(Talk(false), answers.response()); // stop after a failed start
        ASSERT_TRUE(answers.waitCount(2));
        EXPECT_EQ(Code(answers.all()[1]), 0);
    }
}

TEST(DeviceTalk, StopAndRestartWhileTheFirstStartIsPendingKeepsTheNewClient)
{
    RtspEmulator emulator({"--describe", "av", "--fault", "PLAY=none"});
    MediaRig rig(emulator, {}, std::chrono::milliseconds(400));
    Answers answers;
    rig.impl->DeviceTalk(Talk(true), answers.response());
    ASSERT_TRUE(emulator.waitCount("REQ PLAY", 1));
    rig.impl->DeviceTalk(Talk(false), answers.response());
    rig.impl->DeviceTalk(Talk(true), answers.response());
    // First start: answered by the stop; the stop: 0; the second start times
    // out on PLAY (3) and removes only its own client.
    ASSERT_TRUE(answers.waitCount(3));
    EXPECT_EQ(Codes(answers), (std::vector<int>{5, 0, 3}));
    EXPECT_FALSE(rig.onStrand([&] { return rig.impl->talkSessions().isTalking("1"); }));
}
