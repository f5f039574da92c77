// Live video of the emulated device through the relay: the device client
// opens its RTSP session at the local port of the relay's RTSP server, the
// relay peer forwards it to the emulator, and frames arrive as they do on a
// direct link.

#include "RelayRig.h"

#include "../Media/MediaRig.h"

#include "remote/EasyConnection.h"

#include <Records/DeviceConnectionInfo.h>

#include <gtest/gtest.h>

#include <string>

TEST(RelayedLive, FramesFlowThroughTheRelayStandIn)
{
    CorvaneTest::Remote::InstallRelayTrustStore();
    CorvaneTest::Media::RtspEmulator emulator({"--describe", "av", "--stream-on-play", "--packets", "400"});
    const std::string port = std::to_string(emulator.port());
    CorvaneTest::Remote::RelayPeer peer("forward", R"({"http":")" + port + R"(","rtsp":")" + port + "\"}",
                                        emulator.port());
    ASSERT_TRUE(peer.process);
    Corvane::Device::EasyConnection relay("relayed-live");
    Corvane::Core::DeviceConnectionInfo info;
    info.host = "XARPU_00166C0A0B0C";
    ASSERT_TRUE(relay.GetIpAndPortFromP2PServer(info, peer.p2pInfo()));
    EXPECT_EQ(info.connectedType, 4);

    CorvaneTest::Media::MediaRig rig(info.rtspPort, {}, std::chrono::milliseconds(5000));
    CorvaneTest::Impl::Answers answers;
    CorvaneTest::Media::FrameLog frames;
    auto open = rig.openRequest("live", 1);
    open->mediaRequestInfo.mediaStreamHandler = frames.handler();
    rig.impl->DeviceMediaOpen(open, answers.response());
    ASSERT_TRUE(answers.waitCount(1));
    EXPECT_EQ(answers.all().at(0), "response:0");
    EXPECT_TRUE(frames.waitCount(20));
    EXPECT_EQ(emulator.count("REQ PLAY"), 1u);
    relay.StopP2PService();
}
