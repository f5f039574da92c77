#include "Media/AudioSourceFrame.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/MetadataSourceFrame.h"
#include "Media/SafeMediaSourceFrameHandler.h"
#include "Media/SubtitleSourceFrame.h"
#include "Media/VideoSourceFrame.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Corvane::Media;

namespace {
const uint8_t kBytes[] = {1, 2, 3, 4};
}

TEST(MediaSourceFrame, CopiesPayloadOnceAndEmptyWithoutOne)
{
    std::vector<uint8_t> source(kBytes, kBytes + 4);
    VideoSourceFrame frame(source.data(), source.size());
    source[0] = 99; // the frame owns its copy
    ASSERT_EQ(frame.dataSize, 4u);
    EXPECT_EQ(frame.data[0], 1);
    EXPECT_EQ(frame.getMediaType(), 1);
    EXPECT_EQ(frame.playbackTimeMsec, -1);

    struct Case { const uint8_t* data; size_t size; };
    for (const Case& c : {Case{nullptr, 4}, Case{kBytes, 0}, Case{nullptr, 0}}) {
        AudioSourceFrame empty(c.data, c.size);
        EXPECT_EQ(empty.dataSize, 0u);
        EXPECT_EQ(empty.data, nullptr);
    }
    EXPECT_EQ(AudioSourceFrame(nullptr, 0).getMediaType(), 2);
    EXPECT_EQ(MetadataSourceFrame(nullptr, 0).getMediaType(), 3);
    EXPECT_EQ(SubtitleSourceFrame(nullptr, 0).getMediaType(), 6);
}

TEST(MediaSourceFrameQueue, CountsPerTypeAndKeepsOrder)
{
    auto queue = std::make_shared<MediaSourceFrameQueue>();
    std::shared_ptr<MediaSourceFrameBase> out = std::make_shared<VideoSourceFrame>(kBytes, 1);
    const auto sentinel = out;
    EXPECT_FALSE(queue->pop(out));
    EXPECT_FALSE(queue->front(out));
    EXPECT_FALSE(queue->popFront());
    EXPECT_EQ(out, sentinel); // untouched on an empty queue

    const std::shared_ptr<MediaSourceFrameBase> frames[] = {
        std::make_shared<VideoSourceFrame>(kBytes, 1), std::make_shared<AudioSourceFrame>(kBytes, 2),
        std::make_shared<SubtitleSourceFrame>(kBytes, 3), std::make_shared<MetadataSourceFrame>(kBytes, 4),
        std::make_shared<VideoSourceFrame>(kBytes, 4)};
    for (const auto& f : frames) {
        queue->push(f);
        ASSERT_TRUE(queue->checkInvariants());
    }
    // The subtitle frame is queued but counted in no counter.
    EXPECT_EQ(queue->size(), 5u);
    EXPECT_EQ(queue->videoCount(), 2u);
    EXPECT_EQ(queue->audioCount(), 1u);
    EXPECT_EQ(queue->metaCount(), 1u);

    ASSERT_TRUE(queue->front(out));
    EXPECT_EQ(out, frames[0]);
    EXPECT_EQ(queue->size(), 5u);
    ASSERT_TRUE(queue->pop(out));
    EXPECT_EQ(out, frames[0]);
    ASSERT_TRUE(queue->popFront());
    EXPECT_EQ(queue->audioCount(), 0u);
    ASSERT_TRUE(queue->pop(out));
    EXPECT_EQ(out, frames[2]);
    EXPECT_TRUE(queue->checkInvariants());

    queue->clear();
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_EQ(queue->videoCount(), 0u);
    EXPECT_EQ(queue->audioCount(), 0u);
    EXPECT_EQ(queue->metaCount(), 0u);
    EXPECT_TRUE(queue->checkInvariants());
}

// A consumer that fell behind skips to the newest video key frame: all that
// came before it goes (audio too), the counters follow, and a queue without
// a key frame behind its front keeps everything.
TEST(MediaSourceFrameQueue, DropsBeforeTheNewestKeyFrame)
{
    // v: video, k: video key frame, a: audio, m: metadata.
    const struct
    {
        const char* frames;
        size_t dropped;
        const char* newestVideo; // its position in `frames`, or "" for none
    } cases[] = {
        {"", 0, ""},           {"aam", 0, ""},       {"kvv", 0, "2"},      {"vvv", 0, "2"},
        {"kvakvvakv", 7, "8"}, {"vvkaav", 2, "5"},   {"vakk", 3, "3"},     {"kvvmva", 0, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        MediaSourceFrameQueue queue;
        std::vector<std::shared_ptr<MediaSourceFrameBase>> frames;
        for (const char* kind = c.frames; *kind; ++kind) {
            std::shared_ptr<MediaSourceFrameBase> frame;
            if (*kind == 'a') {
                frame = std::make_shared<AudioSourceFrame>(kBytes, 1);
            } else if (*kind == 'm') {
                frame = std::make_shared<MetadataSourceFrame>(kBytes, 1);
            } else {
                auto video = std::make_shared<VideoSourceFrame>(kBytes, 1);
                video->frameType = static_cast<int32_t>(*kind == 'k' ? VideoFrameType::KeyFrame
                                                                      : VideoFrameType::NonKeyFrame);
                frame = video;
            }
            frames.push_back(frame);
            queue.push(frame);
        }
        const std::string newest = c.newestVideo;
        EXPECT_EQ(queue.newestVideo(), newest.empty() ? nullptr : frames[std::stoul(newest)]);
        EXPECT_EQ(queue.dropBeforeNewestKeyFrame(), c.dropped);
        EXPECT_TRUE(queue.checkInvariants());
        EXPECT_EQ(queue.size(), frames.size() - c.dropped);
        std::shared_ptr<MediaSourceFrameBase> front;
        if (c.dropped < frames.size()) {
            ASSERT_TRUE(queue.front(front));
            EXPECT_EQ(front, frames[c.dropped]);
        }
    }
}

TEST(MediaSourceFrameQueue, OneProducerOneConsumer)
{
    auto queue = std::make_shared<MediaSourceFrameQueue>();
    constexpr int kFrames = 2000;
    std::thread producer([&] {
        for (int i = 0; i < kFrames; ++i) {
            auto frame = std::make_shared<VideoSourceFrame>(kBytes, 4);
            frame->frameSequence = i;
            queue->push(frame);
        }
    });
    int expected = 0;
    while (expected < kFrames) {
        std::shared_ptr<MediaSourceFrameBase> frame;
        if (queue->pop(frame)) {
            ASSERT_EQ(frame->frameSequence, expected++);
        }
    }
    producer.join();
    EXPECT_TRUE(queue->checkInvariants());
}

TEST(SafeMediaSourceFrameHandler, WeakCallbackDropsFramesAfterRelease)
{
    int delivered = 0;
    auto safe = SafeMediaSourceFrameHandler::Create();
    MediaSourceFrameHandler callback = safe->getMediaSourceFrameHandler();
    auto frame = std::make_shared<VideoSourceFrame>(kBytes, 4);

    callback(frame); // no callback stored yet: dropped silently
    safe->setMediaSourceFrameHandler([&](const std::shared_ptr<MediaSourceFrameBase>&) { ++delivered; });
    callback(frame);
    EXPECT_EQ(delivered, 1);

    std::weak_ptr<SafeMediaSourceFrameHandler> weak = safe;
    safe.reset();
    EXPECT_TRUE(weak.expired()); // the callback does not keep the handler alive
    callback(frame);
    EXPECT_EQ(delivered, 1);
}
