// The file frame source fed by hand, in simulated time: frames of another
// seek serial never reach the player. A name given through the base class
// reaches the file source too.

#include "MediaSource/FFmpegFrameSource.h"

#include "../Support/FakeHardware.h"
#include "../Support/MediaFixtures.h"
#include "SourceTestSupport.h"

#include "DecoderManager/DecoderManager.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"
#include "Runnable/MediaThreadPool.h"

#include <QVideoFrame>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {
using namespace Corvane::Media;
using SourceTest::ManualMediaClock;

constexpr int64_t kMs = 1000000;

TEST(FFmpegFrameSource, DropsFramesOfAnotherSerial)
{
    const std::string path = CorvaneMediaTest::Fixture(
        "file-source.h264", "-f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v libx264 -bf 0 -g 5");
    ASSERT_FALSE(path.empty());
    const auto packets = CorvaneMediaTest::VideoPackets(path);
    ASSERT_GE(packets.size(), 10u);

    MediaThreadPool::Initialize();
    auto clock = std::make_shared<ManualMediaClock>(1);
    auto manager
        = std::make_unique<DecoderManager>(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}), nullptr);
    auto queue = std::make_shared<MediaSourceFrameQueue>();
    FFmpegFrameSource::Services services;
    services.clock = clock;
    services.decoderManager = manager.get();
    FFmpegFrameSource source(queue, false, services);
    std::mutex mutex;
    std::vector<qint64> shown;
    QObject::connect(
        &source, &FrameSourceBase::newVideoFrame, &source,
        [&](const QVideoFrame&, qlonglong timeMsec, bool) {
            std::lock_guard<std::mutex> lock(mutex);
            shown.push_back(timeMsec);
        },
        Qt::DirectConnection);
    source.start();
    ASSERT_TRUE(clock->waitSettled());

    // Frames are stamped with the serial they were read under.
    auto pushAll = [&](uint8_t serial, int64_t timeOffset) {
        int64_t time = timeOffset;
        for (const auto& packet : packets) {
            auto frame = std::make_shared<VideoSourceFrame>(packet->data.get(), packet->dataSize);
            frame->videoCodec = packet->videoCodec;
            frame->width = packet->width;
            frame->height = packet->height;
            frame->frameType = packet->frameType;
            frame->timestampMsec = time; // a raw stream carries no times of its own
            time += 40;
            frame->cseq = serial;
            queue->push(frame);
        }
    };
    auto shownCount = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return shown.size();
    };

    pushAll(7, 0); // read under a serial the source has not got
    ASSERT_TRUE(clock->advanceBy(2000 * kMs));
    EXPECT_EQ(shownCount(), 0u);
    EXPECT_EQ(queue->size(), 0u);

    pushAll(0, 0);
    ASSERT_TRUE(clock->advanceBy(2000 * kMs));
    EXPECT_EQ(shownCount(), packets.size());

    source.seek(0, 1); // the serial wraps round a byte like the control's
    ASSERT_TRUE(clock->advanceBy(kMs));
    pushAll(0, 10000);   // still queued from before the seek
    pushAll(1, 20000);   // read after it
    ASSERT_TRUE(clock->advanceBy(2000 * kMs));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(shown.size(), 2 * packets.size());
    for (size_t i = packets.size(); i < shown.size(); ++i)
        EXPECT_GE(shown[i], 20000) << i;
}

// A file whose decoder holds pictures back to put B-frames in order shows
// its first picture as soon as it is decoded, not the reordering delay's
// frame periods later; from that picture on, one a frame period.
TEST(FFmpegFrameSource, TheFirstPictureDoesNotWaitOutTheReorderingDelay)
{
    const std::string path = CorvaneMediaTest::Fixture(
        "file-source-bframes.h264", "-f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v libx264 -bf 2 -g 25");
    ASSERT_FALSE(path.empty());
    const auto packets = CorvaneMediaTest::VideoPackets(path);
    ASSERT_GE(packets.size(), 10u);

    MediaThreadPool::Initialize();
    auto clock = std::make_shared<ManualMediaClock>(1);
    auto manager
        = std::make_unique<DecoderManager>(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}), nullptr);
    auto queue = std::make_shared<MediaSourceFrameQueue>();
    FFmpegFrameSource::Services services;
    services.clock = clock;
    services.decoderManager = manager.get();
    FFmpegFrameSource source(queue, false, services);
    std::atomic<int> shown{0};
    QObject::connect(
        &source, &FrameSourceBase::newVideoFrame, &source, [&](const QVideoFrame&, qlonglong, bool) { ++shown; },
        Qt::DirectConnection);
    source.start();
    ASSERT_TRUE(clock->waitSettled());
    int64_t time = 0;
    for (const auto& packet : packets) {
        auto frame = std::make_shared<VideoSourceFrame>(packet->data.get(), packet->dataSize);
        frame->videoCodec = packet->videoCodec;
        frame->width = packet->width;
        frame->height = packet->height;
        frame->frameType = packet->frameType;
        frame->timestampMsec = time;
        time += 40;
        queue->push(frame);
    }
    ASSERT_TRUE(clock->advanceBy(kMs));
    EXPECT_EQ(shown.load(), 1);
    ASSERT_TRUE(clock->advanceBy(40 * kMs));
    EXPECT_EQ(shown.load(), 2);
    ASSERT_TRUE(clock->advanceBy(40 * kMs));
    EXPECT_EQ(shown.load(), 3);
}

// Whoever names the source (the control holds it as the base class), the file
// source learns of it: the name is shown and a file can be played back.
TEST(FFmpegFrameSource, NameGivenThroughTheBaseClassReachesTheFileSource)
{
    auto manager
        = std::make_unique<DecoderManager>(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}), nullptr);
    FFmpegFrameSource::Services services;
    services.decoderManager = manager.get();
    FFmpegFrameSource source(std::make_shared<MediaSourceFrameQueue>(), false, services);
    ASSERT_FALSE(source.supportPlayback());

    FrameSourceBase& base = source;
    base.setMediaName(QStringLiteral("clip.mp4"));
    EXPECT_EQ(source.mediaName(), QStringLiteral("clip.mp4"));
    EXPECT_TRUE(source.supportPlayback());
}

} // namespace
