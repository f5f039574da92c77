// A full-HD H.264 file served by the GStreamer RTSP server over TCP
// interleaved: the received frames must carry the right codec, key-frame
// flags and picture size, none may be lost, and the frames written out as an
// Annex B stream must decode to exactly the pictures of the source.

#include "../Support/ScriptedPeer.h"

#include "RtspClient.h"

#include "Media/VideoSourceFrame.h"
#include "TestSupport.h"
#include "ThreadPool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace Corvane::Rtsp;
using namespace Corvane::Media;
using CorvaneTest::Collector;

namespace {

struct ReceivedFrame {
    int mediaType = 0;
    int codec = 0;
    int frameType = 0;
    int width = 0;
    int height = 0;
    int32_t sequence = 0;
    std::string data;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The picture checksums of a decode, in output order (the last field of each
// framemd5 line; the time columns differ between containers).
std::vector<std::string> DecodedPictureMd5(const std::string& inputArgs)
{
    std::string out;
    EXPECT_EQ(CorvaneTest::RunCommand("ffmpeg -v error " + inputArgs + " -map 0:v:0 -f framemd5 -", &out), 0)
        << inputArgs;
    std::vector<std::string> sums;
    for (const auto& line : Lines(out)) {
        if (line[0] == '#')
            continue;
        const auto comma = line.rfind(',');
        sums.push_back(line.substr(comma == std::string::npos ? 0 : comma + 1));
    }
    return sums;
}

} // namespace

TEST(RtspClient1080p, TcpInterleavedFramesMatchTheSource)
{
    CorvaneTest::TempDir dir;
    const std::string source = dir.file("h264_1080p.mkv");
    // Two GOPs, so that key frames appear at the start and in the middle.
    ASSERT_EQ(CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -t 2 "
                                      "-c:v libx264 -preset ultrafast -g 25 "
                                      + source),
              0);

    // The source's packets (decode order) and their key flags.
    std::string probe;
    ASSERT_EQ(CorvaneTest::RunCommand("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 "
                                          + source,
                                      &probe),
              0);
    std::vector<bool> sourceKey;
    for (const auto& line : Lines(probe))
        sourceKey.push_back(line.find('K') != std::string::npos);
    ASSERT_EQ(sourceKey.size(), 50u);
    ASSERT_TRUE(sourceKey[0]);

    const int port = CorvaneTest::FreeTcpPort();
    CorvaneTest::ChildProcess server({"/usr/bin/python3", CorvaneTest::SourceDir() + "/tests/peers/gst_rtsp_server.py",
                                      "--port", std::to_string(port), "--media-dir", dir.path()},
                                     dir.file("server.log"));
    ASSERT_TRUE(CorvaneTest::WaitForPort("127.0.0.1", port, std::chrono::seconds(10)));

    Corvane::ThreadPool pool(4);
    pool.start();
    auto client = std::make_shared<RtspClient>(pool.ioContext());
    Collector<ReceivedFrame> frames;
    Collector<int> events;
    ASSERT_TRUE(client->Initialize(0, "rtsp://127.0.0.1:" + std::to_string(port) + "/h264_1080p", TransportTcp, "",
                                   "", 10, ""));
    client->SetCallbacks([&](const std::shared_ptr<RtspEvent>& e) { events.Add(e->eventType); },
                         [&](const std::shared_ptr<MediaSourceFrameBase>& f) {
                             ReceivedFrame r;
                             r.mediaType = f->getMediaType();
                             r.sequence = f->frameSequence;
                             r.data.assign(reinterpret_cast<const char*>(f->data.get()), f->dataSize);
                             if (auto* v = dynamic_cast<VideoSourceFrame*>(f.get())) {
                                 r.codec = v->videoCodec;
                                 r.frameType = v->frameType;
                                 r.width = v->width;
                                 r.height = v->height;
                             }
                             frames.Add(std::move(r));
                         });
    auto run = [&](std::function<void(ResponseCallback)> command) {
        Collector<std::shared_ptr<RtspResponse>> done;
        command([&done](const std::shared_ptr<RtspResponse>& r) { done.Add(r); });
        EXPECT_TRUE(done.WaitFor(1, std::chrono::seconds(15)));
        auto values = done.Values();
        return values.empty() ? std::make_shared<RtspResponse>() : values[0];
    };
    auto setup = run([&](ResponseCallback cb) { client->Setup(SetupParam{true, false, false}, cb); });
    ASSERT_TRUE(setup->isSuccess) << setup->statusCode << " " << setup->errorDetails;
    ASSERT_TRUE(run([&](ResponseCallback cb) { client->Play(std::nullopt, cb); })->isSuccess);

    // One pass of the file plus the first frame of the next pass: the server
    // loops the file, so that frame must be its first key frame again.
    const std::size_t count = sourceKey.size();
    const bool complete = frames.WaitFor(count + 1, std::chrono::seconds(30));
    client->Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pool.stop();
    ASSERT_TRUE(complete) << "received " << frames.Size() << " of " << count + 1 << " frames";
    EXPECT_EQ(events.Size(), 0u);

    auto received = frames.Values();
    std::string annexB;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& f = received[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(f.mediaType, static_cast<int>(MediaType::Video));
        EXPECT_EQ(f.codec, static_cast<int>(VideoCodecType::H264));
        EXPECT_EQ(f.frameType, static_cast<int>(sourceKey[i] ? VideoFrameType::KeyFrame : VideoFrameType::NonKeyFrame));
        EXPECT_EQ(f.width, 1920);
        EXPECT_EQ(f.height, 1080);
        if (i > 0) {
            EXPECT_EQ(f.sequence, received[i - 1].sequence + 1);
        }
        ASSERT_GE(f.data.size(), 4u);
        EXPECT_EQ(f.data.substr(0, 4), std::string("\0\0\0\1", 4)) << "Annex B start code";
        annexB += f.data;
    }
    EXPECT_EQ(received[count].frameType, static_cast<int>(VideoFrameType::KeyFrame)) << "more frames than the source";

    const std::string elementary = dir.file("received.h264");
    std::ofstream(elementary, std::ios::binary) << annexB;
    const auto expected = DecodedPictureMd5("-i " + source);
    const auto actual = DecodedPictureMd5("-f h264 -i " + elementary);
    ASSERT_EQ(expected.size(), count);
    EXPECT_EQ(actual, expected);
}
