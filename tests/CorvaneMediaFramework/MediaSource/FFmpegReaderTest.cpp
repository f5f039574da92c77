// The file reader on its own, in real time: what it refuses to open, and the
// payload rule for packets that get the stream's header in front.

#include "MediaSource/FFmpegReader.h"

#include "../Support/MediaFixtures.h"
#include "TestSupport.h"

#include "Media/MediaSourceFrameQueue.h"
#include "Media/MetadataSourceFrame.h"
#include "Media/VideoSourceFrame.h"
#include "MediaSource/FFmpegCodecParam.h"
#include "Runnable/MediaThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <random>

#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {
using namespace Corvane::Media;

constexpr int kNoAnswer = -1;

// Opens `path` on a running reader and returns the open result.
int openResultOf(const std::string& path, size_t* queuedAfter = nullptr)
{
    MediaThreadPool::Initialize();
    FFmpegReader reader;
    std::atomic<int> result{kNoAnswer};
    QObject::connect(
        &reader, &FFmpegReader::openResult, &reader,
        [&](MediaControlBase::Error error) { result = static_cast<int>(error); }, Qt::DirectConnection);
    reader.start();
    reader.open(QString::fromStdString(path));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (result.load() == kNoAnswer && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (queuedAfter) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // give a wrongly opened file time to be read
        *queuedAfter = reader.frameQueue()->size();
    }
    return result.load();
}

TEST(FFmpegReader, PrependedPayloadDropsPacketsShorterThanTheBytesItSkips)
{
    const uint8_t header[] = {0xA, 0xB};
    const uint8_t packet[] = {1, 2, 3, 4, 5};
    struct Case
    {
        int size;
        bool prepend;
        bool queued;
        std::vector<uint8_t> payload;
    };
    const Case cases[] = {
        {5, false, true, {1, 2, 3, 4, 5}},
        {5, true, true, {0xA, 0xB, 4, 5}},
        {3, true, true, {0xA, 0xB}},
        {2, true, false, {}},
        {1, true, false, {}},
        {2, false, true, {1, 2}},
        {0, false, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> payload;
        EXPECT_EQ(FFmpegReader::buildVideoPayload(header, 2, packet, c.size, c.prepend, payload), c.queued)
            << c.size << (c.prepend ? " prepended" : "");
        EXPECT_EQ(payload, c.payload) << c.size << (c.prepend ? " prepended" : "");
    }
}

TEST(FFmpegReader, OpensOnlyRegularFilesAndNothingTheyName)
{
    CorvaneTest::TempDir dir;
    const std::string target = CorvaneMediaTest::Fixture(
        "reader-target.ts", "-f lavfi -i testsrc=size=160x120:rate=25 -t 2 -c:v libx264 -g 25 -pix_fmt yuv420p");
    ASSERT_FALSE(target.empty());
    ASSERT_EQ(openResultOf(target), MediaControlBase::NoError); // the file itself plays

    // Lists that name the playable file: an HLS playlist and a concat list.
    const std::string playlist = dir.file("list.m3u8");
    CorvaneTest::WriteFile(playlist, "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + target
                                         + "\n#EXT-X-ENDLIST\n");
    const std::string concat = dir.file("list.ffconcat");
    CorvaneTest::WriteFile(concat, "ffconcat version 1.0\nfile '" + target + "'\n");
    const std::string relativeConcat = dir.file("relative.txt");
    std::string copy = dir.file("segment.ts");
    CorvaneTest::WriteFile(copy, CorvaneTest::ReadFile(target));
    CorvaneTest::WriteFile(relativeConcat, "ffconcat version 1.0\nfile 'segment.ts'\n");
    const std::string fifo = dir.file("pipe.mp4");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case
    {
        std::string path;
        bool resourceError; // else any refusal
    };
    const Case cases[] = {
        {playlist, false}, {concat, false}, {relativeConcat, false}, {fifo, true},
        {dir.path(), true}, {dir.file("missing.mp4"), true}, {"", true}, {"/dev/zero", true},
    };
    for (const Case& c : cases) {
        size_t queued = 0;
        const int result = openResultOf(c.path, &queued);
        EXPECT_NE(result, kNoAnswer) << c.path;
        EXPECT_NE(result, MediaControlBase::NoError) << c.path;
        if (c.resourceError) {
            EXPECT_EQ(result, MediaControlBase::ResourceError) << c.path;
        }
        EXPECT_EQ(queued, 0u) << c.path;
    }
}

TEST(FFmpegReader, AudioOnlyFileOpensWithoutDuration)
{
    const std::string path = CorvaneMediaTest::Fixture(
        "reader-audio.m4a", "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -c:a aac");
    ASSERT_FALSE(path.empty());
    MediaThreadPool::Initialize();
    FFmpegReader reader;
    std::atomic<int> result{kNoAnswer};
    QObject::connect(
        &reader, &FFmpegReader::openResult, &reader,
        [&](MediaControlBase::Error error) { result = static_cast<int>(error); }, Qt::DirectConnection);
    reader.start();
    reader.open(QString::fromStdString(path));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (reader.frameQueue()->audioCount() < 5 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(result.load(), MediaControlBase::NoError);
    EXPECT_EQ(reader.duration(), 0);
    EXPECT_GE(reader.frameQueue()->audioCount(), 5u);
    EXPECT_EQ(reader.frameQueue()->videoCount(), 0u);
}

// Waits until the reader has queued `count` frames (real time, generous bound).
bool waitQueued(FFmpegReader& reader, size_t count)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (reader.frameQueue()->size() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return reader.frameQueue()->size() >= count;
}

TEST(FFmpegReader, UnsupportedVideoCodecIsAFormatError)
{
    const std::string path = CorvaneMediaTest::Fixture(
        "reader-mpeg2.mkv", "-f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v mpeg2video");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(openResultOf(path), MediaControlBase::FormatError);
}

// MPEG-4 part 2 in Matroska: the first video frame carries the stream's
// header in front, later ones do not.
TEST(FFmpegReader, FirstMpeg4FrameCarriesTheStreamHeader)
{
    const std::string path = CorvaneMediaTest::Fixture(
        "reader-mpeg4.mkv", "-f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v mpeg4 -g 10");
    ASSERT_FALSE(path.empty());
    MediaThreadPool::Initialize();
    FFmpegReader reader;
    reader.start();
    reader.open(QString::fromStdString(path));
    ASSERT_TRUE(waitQueued(reader, 3));
    reader.pause(0); // keep the queue as it is
    std::shared_ptr<MediaSourceFrameBase> frame;
    ASSERT_TRUE(reader.frameQueue()->pop(frame));
    auto parameters = std::dynamic_pointer_cast<FFmpegCodecParam>(frame);
    ASSERT_TRUE(parameters && parameters->parameters());
    const AVCodecParameters* codec = parameters->parameters().get();
    ASSERT_GT(codec->extradata_size, 0);
    const std::string header(reinterpret_cast<const char*>(codec->extradata), codec->extradata_size);
    std::vector<std::string> payloads;
    while (reader.frameQueue()->pop(frame))
        if (frame->getMediaType() == static_cast<int>(MediaType::Video))
            payloads.emplace_back(reinterpret_cast<const char*>(frame->data.get()), frame->dataSize);
    ASSERT_GE(payloads.size(), 2u);
    EXPECT_EQ(payloads[0].compare(0, header.size(), header), 0);
    EXPECT_NE(payloads[1].compare(0, header.size(), header), 0);
}

// A binary data track (till text stored with the video) comes out as
// metadata frames, byte for byte, beside the video.
TEST(FFmpegReader, DataTrackPacketsAreQueuedAsMetadata)
{
    const std::string payload = "<tt:POSData><tt:POSFrame><content>TOTAL 12,00</content></tt:POSFrame></tt:POSData>";
    const std::string path = CorvaneMediaTest::DataTrackFixture("reader-till.mov", payload);
    ASSERT_FALSE(path.empty());
    MediaThreadPool::Initialize();
    FFmpegReader reader;
    reader.start();
    reader.open(QString::fromStdString(path));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (reader.frameQueue()->metaCount() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    reader.pause(0); // keep the queue as it is
    std::shared_ptr<MediaSourceFrameBase> frame;
    std::vector<std::shared_ptr<MetadataSourceFrame>> metadata;
    size_t video = 0;
    while (reader.frameQueue()->pop(frame)) {
        if (auto meta = std::dynamic_pointer_cast<MetadataSourceFrame>(frame))
            metadata.push_back(meta);
        video += frame->getMediaType() == static_cast<int>(MediaType::Video) ? 1 : 0;
    }
    ASSERT_FALSE(metadata.empty());
    EXPECT_GT(video, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(metadata[0]->data.get()), metadata[0]->dataSize), payload);
    EXPECT_EQ(metadata[0]->metaDataType, static_cast<int32_t>(MetadataType::Xml));
    EXPECT_EQ(metadata[0]->timestampMsec, 0);
}

// Files damaged at random places are read (or refused) without harm.
TEST(FFmpegReader, DamagedFilesDoNotCrash)
{
    CorvaneTest::TempDir dir;
    MediaThreadPool::Initialize();
    for (const char* suffix : {"mp4", "mkv"}) {
        const std::string source = CorvaneMediaTest::Fixture(
            std::string("reader-damaged.") + suffix,
            "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 "
            "-c:v libx264 -g 10 -pix_fmt yuv420p -c:a aac");
        const std::string whole = CorvaneTest::ReadFile(source);
        ASSERT_FALSE(whole.empty());
        for (unsigned seed = 1; seed <= 12; ++seed) {
            std::mt19937 random(seed);
            std::string bytes = whole;
            for (int i = 0; i < 40; ++i)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            const std::string path = dir.file("damaged-" + std::to_string(seed) + "." + suffix);
            CorvaneTest::WriteFile(path, bytes);
            FFmpegReader reader;
            std::atomic<int> result{kNoAnswer};
            QObject::connect(
                &reader, &FFmpegReader::openResult, &reader,
                [&](MediaControlBase::Error error) { result = static_cast<int>(error); }, Qt::DirectConnection);
            reader.start();
            reader.open(QString::fromStdString(path));
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (result.load() == kNoAnswer && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            EXPECT_NE(result.load(), kNoAnswer) << path;
            if (result.load() == MediaControlBase::NoError) {
                reader.seek(1000, 1);
                waitQueued(reader, 20);
            }
        }
    }
}

} // namespace

namespace {

// Small probe limits (as the fuzz target sets) still open ordinary files
// and find their streams.
TEST(FFmpegReader, SmallProbeLimitsStillOpenOrdinaryFiles)
{
    for (const char* name : {"reader-limits.mkv", "reader-limits.mp4"}) {
        const std::string path = CorvaneMediaTest::Fixture(
            name, "-f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v libx264 -g 25 -pix_fmt yuv420p");
        ASSERT_FALSE(path.empty());
        MediaThreadPool::Initialize();
        FFmpegReader reader;
        std::atomic<int> result{kNoAnswer};
        QObject::connect(
            &reader, &FFmpegReader::openResult, &reader,
            [&](MediaControlBase::Error error) { result = static_cast<int>(error); }, Qt::DirectConnection);
        reader.setProbeLimits(64 * 1024, 200000);
        reader.start();
        reader.open(QString::fromStdString(path));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reader.frameQueue()->videoCount() < 5 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(result.load(), MediaControlBase::NoError) << name;
        EXPECT_GE(reader.frameQueue()->videoCount(), 5u) << name;
    }
}

} // namespace
