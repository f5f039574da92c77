// Device streams against GStreamer's RTSP server (tests/DeviceClient/Media/
// gst_device_peer.py) on the camera and recorder URL forms: H.264 and PCMU
// over TCP and UDP, shared by two viewers. (Talk is counted by the RTSP
// emulator: GStreamer's ONVIF media stops with "not-linked" when a session
// sets up only the back channel, as ours does.)

#include "MediaRig.h"


#include <gtest/gtest.h>


using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Media;
using CorvaneTest::Impl::Answers;

namespace {

// Starts the GStreamer server with a freshly made video and serves the given mounts for as long as
// the object lives. The constructor returns once the port answers or 30 seconds have passed.
class GstDevicePeer
{
public:
    explicit GstDevicePeer(const std::vector<std::string>& mounts)
    {
        const std::string video = m_dir.file("h264.mkv");
        // Four seconds at 25 frames a second make 100 frames. With -g 25 a key frame comes at
        // least once a second, and -bf 0 leaves out B-frames, so frames are sent in display order.
        EXPECT_EQ(RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 4 "
                             "-c:v libx264 -preset ultrafast -g 25 -bf 0 " + video),
                  0);
        m_port = FreeTcpPort();
        std::vector<std::string> argv{"/usr/bin/python3",
                                      SourceDir() + "/tests/DeviceClient/Media/gst_device_peer.py",
                                      "--port",
                                      std::to_string(m_port),
                                      "--video",
                                      video,
                                      "--backchannel-file",
                                      m_dir.file("backchannel.ulaw"),
                                      "--user",
                                      "admin",
                                      "--password",
                                      "pw"};
        for (const auto& m : mounts)
            argv.insert(argv.end(), {"--mount", m});
        m_process = std::make_unique<ChildProcess>(argv, m_dir.file("peer.log"));
        EXPECT_TRUE(WaitForPort("127.0.0.1", m_port, std::chrono::seconds(30)));
    }
    int port() const { return m_port; }

private:
    // Declared before the process, so the folder with the video and the log is removed only after
    // the process object is gone.
    TempDir m_dir;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

std::size_t CountType(const FrameLog& log, int type)
{
    std::size_t n = 0;
    for (const auto& f : log.frames())
        n += f->getMediaType() == type;
    return n;
}

} // namespace

TEST(DeviceMediaGst, CameraAndRecorderLiveStreamsOverTcpAndUdp)
{
    // The second mount contains session=K0, the first key that MediaRig hands out, so the recorder
    // rows only find their stream if the client puts that key in the URL.
    GstDevicePeer peer({"/profile1/media.qmf", "/LiveChannel/0/media.qmf/profile=1&session=K0"});
    struct {
        int category;
        int keys;
        int protocol; // 0 TCP, 1 UDP
    } cases[] = {{1, 0, 0}, {1, 0, 1}, {2, 5, 0}, {2, 5, 1}};
    for (const auto& c : cases) {
        MediaRig rig(peer.port(), {c.category, 1, c.keys, 16, c.protocol}, std::chrono::milliseconds(5000));
        Answers answers;
        FrameLog one, two;
        // Both requests name the same channel and stream and differ only in the media ID, which is
        // what lets them share one agent.
        auto a = rig.openRequest("a", 1);
        a->mediaRequestInfo.mediaStreamHandler = one.handler();
        auto b = rig.openRequest("b", 1);
        b->mediaRequestInfo.mediaStreamHandler = two.handler();
        rig.impl->DeviceMediaOpen(a, answers.response());
        rig.impl->DeviceMediaOpen(b, answers.response());
        ASSERT_TRUE(answers.waitCount(2, std::chrono::seconds(20))) << c.category << "/" << c.protocol;
        EXPECT_EQ(Code(answers.all()[0]), 0) << c.category << "/" << c.protocol;
        EXPECT_EQ(Code(answers.all()[1]), 0);
        // Waits on the second viewer, who gets frames only if the shared stream is passed on to
        // every handler.
        ASSERT_TRUE(two.waitCount(30, std::chrono::seconds(20))) << c.category << "/" << c.protocol;
        // Thirty frames could all be of one type, so each type is counted by itself.
        EXPECT_GT(CountType(two, 1), 5u);
        EXPECT_GT(CountType(two, 2), 5u);
        EXPECT_EQ(rig.agentCount(), 1u);
        for (const char* id : {"a", "b"}) {
            auto close = std::make_shared<DeviceMediaCloseRequest>();
            close->channelID = "1";
            close->mediaID = id;
            rig.impl->DeviceMediaClose(close, answers.response());
        }
        // The two open answers are still in the list, so four means both closes have been answered
        // too.
        ASSERT_TRUE(answers.waitCount(4));
        EXPECT_EQ(rig.agentCount(), 0u);
    }
}
