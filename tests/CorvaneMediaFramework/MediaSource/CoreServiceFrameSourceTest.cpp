#include "MediaSource/CoreServiceFrameSource.h"

#include "Decoder/CorvaneVideoBuffer.h"
#include "Decoder/VideoDecoder.h"
#include "Decoder/VideoOutputParam.h"
#include "Decoder/VideoOutputFrame.h"
#include "DecoderManager/DecoderManager.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Runnable/MediaThreadPool.h"

#include <QImage>
#include <QThreadPool>
#include <QVideoFrame>
#include "Media/MetadataSourceFrame.h"
#include "Media/SubtitleSourceFrame.h"

#include "../Support/FakeHardware.h"
#include "../Support/MediaFixtures.h"
#include "SourceTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace Corvane::Media;
using namespace SourceTest;

namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kSecond = 1000 * kMs;

// 30 fps H.264 (Annex B, as devices send it) and 8 kHz PCMU, made by ffmpeg.
std::vector<std::shared_ptr<VideoSourceFrame>> videoFrames()
{
    const std::string path = CorvaneMediaTest::Fixture(
        "live30.h264", "-f lavfi -i testsrc=size=160x120:rate=30:duration=4 -pix_fmt yuv420p -c:v libx264 -bf 0 -g 30");
    auto frames = CorvaneMediaTest::VideoPackets(path);
    for (size_t i = 0; i < frames.size(); ++i) {
        // A device stamps RTP time; the raw stream carries none of its own.
        frames[i]->rtpTimestampMsec = static_cast<uint32_t>(i * 1000 / 30);
        frames[i]->timestampMsec = 1700000000000 + static_cast<int64_t>(i * 1000 / 30);
        frames[i]->sourceType = 1;
    }
    return frames;
}

std::vector<std::shared_ptr<AudioSourceFrame>> pcmuFrames()
{
    const std::string path = CorvaneMediaTest::Fixture(
        "live-pcmu.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=4 -ac 1 -c:a pcm_mulaw");
    const std::string file = CorvaneTest::ReadFile(path);
    std::vector<std::shared_ptr<AudioSourceFrame>> frames;
    for (size_t offset = 58; offset + 160 <= file.size(); offset += 160) { // 20 ms each
        auto frame = std::make_shared<AudioSourceFrame>(reinterpret_cast<const uint8_t*>(file.data()) + offset, 160);
        frame->audioCodec = 1;
        frame->channels = 1;
        frame->sampleRate = 8000;
        frame->bitsPerSample = 8;
        frames.push_back(frame);
    }
    return frames;
}

// One device source on simulated time, with what it emitted and when.
struct Rig
{
    explicit Rig(int bufferingMsec, bool withLink = true)
    {
        MediaThreadPool::Initialize(); // a worker thread for every source, as at start-up
        link.settings().setLiveBufferLength(bufferingMsec);
        CoreServiceFrameSource::Services services;
        services.link = withLink ? &link : nullptr;
        services.clock = clock;
        services.talk = talk;
        services.decoderManager = manager.get();
        source = std::make_unique<CoreServiceFrameSource>(queue, false, services);
        QObject::connect(
            source.get(), &FrameSourceBase::newVideoFrame, source.get(),
            [this](const QVideoFrame& frame, qlonglong playbackTime, bool) {
                std::lock_guard<std::mutex> lock(mutex);
                pictures.push_back(clock->nowNs());
                playbackTimes.push_back(playbackTime);
                lastSize = frame.size();
                lastFormat = frame.pixelFormat();
            },
            Qt::DirectConnection);
        QObject::connect(
            source.get(), &FrameSourceBase::newAudioFrame, source.get(),
            [this](const AudioOutputFrameSharedPtr& frame) {
                if (frame && frame->sourceId == source->sourceId())
                    ++audioFrames;
            },
            Qt::DirectConnection);
        QObject::connect(
            source.get(), &CoreServiceFrameSource::videoLossTriggered, source.get(),
            [this] {
                ++losses;
                lossAt = clock->nowNs();
            },
            Qt::DirectConnection);
        QObject::connect(source.get(), &FrameSourceBase::videoFpsChanged, source.get(), [this] { ++fpsSignals; },
                         Qt::DirectConnection);
        QObject::connect(source.get(), &FrameSourceBase::videoKbpsChanged, source.get(), [this] { ++kbpsSignals; },
                         Qt::DirectConnection);
        EXPECT_TRUE(clock->waitSettled());
    }

    void open(int deviceStreamType)
    {
        source->setStreamType(deviceStreamType);
        source->open();
        ASSERT_TRUE(clock->waitSettled());
        opened = clock->nowNs();
    }

    // Pushes `frame` at `at` (simulated), letting time run until then.
    void pushAt(int64_t at, const std::shared_ptr<MediaSourceFrameBase>& frame)
    {
        ASSERT_TRUE(clock->advanceTo(at));
        queue->push(frame);
        ASSERT_TRUE(clock->waitSettled());
        EXPECT_TRUE(queue->checkInvariants());
    }

    std::vector<int64_t> picturesBetween(int64_t from, int64_t to)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<int64_t> out;
        for (int64_t t : pictures)
            if (t >= from && t < to)
                out.push_back(t);
        return out;
    }

    RecordingLink link;
    std::shared_ptr<ManualMediaClock> clock = std::make_shared<ManualMediaClock>();
    std::shared_ptr<FakeTalkChannels> talk = std::make_shared<FakeTalkChannels>();
    std::unique_ptr<DecoderManager> manager
        = std::make_unique<DecoderManager>(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}), nullptr);
    std::shared_ptr<MediaSourceFrameQueue> queue = std::make_shared<MediaSourceFrameQueue>();
    std::unique_ptr<CoreServiceFrameSource> source;
    std::mutex mutex;
    std::vector<int64_t> pictures;
    std::vector<qlonglong> playbackTimes; // of the pictures, in order
    QSize lastSize;
    QVideoFrame::PixelFormat lastFormat = QVideoFrame::Format_Invalid;
    std::atomic<int> audioFrames{0};
    std::atomic<int> losses{0};
    std::atomic<int64_t> lossAt{0};
    std::atomic<int> fpsSignals{0};
    std::atomic<int> kbpsSignals{0};
    int64_t opened = 0;
};

// A live stream arriving at exactly 30 fps: the jitter buffer holds the
// first frame for the buffering time, then pictures leave at the stream's
// own rate; without a buffer every frame is shown as it arrives.
TEST(CoreServiceFrameSource, LiveStreamIsPacedThroughTheJitterBuffer)
{
    const auto video = videoFrames();
    const auto audio = pcmuFrames();
    ASSERT_GE(video.size(), 100u);
    const struct
    {
        int bufferingMsec;
        int64_t firstMin;
        int64_t firstMax;
    } cases[] = {{300, 300 * kMs, 370 * kMs}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bufferingMsec);
        Rig rig(c.bufferingMsec);
        rig.source->setEnableAudioOut(true);
        rig.open(1); // LiveHigh
        const int64_t t0 = rig.opened;
        size_t nextAudio = 0;
        for (size_t i = 0; i < 100; ++i) {
            const int64_t at = t0 + static_cast<int64_t>(i) * kSecond / 30;
            while (nextAudio < audio.size() && static_cast<int64_t>(nextAudio) * 20 * kMs <= at - t0) {
                rig.pushAt(t0 + static_cast<int64_t>(nextAudio) * 20 * kMs, audio[nextAudio]);
                ++nextAudio;
            }
            rig.pushAt(at, video[i]);
        }
        ASSERT_TRUE(rig.clock->advanceTo(t0 + 4 * kSecond));

        const auto first = rig.picturesBetween(t0, t0 + 4 * kSecond);
        ASSERT_FALSE(first.empty());
        EXPECT_GE(first.front() - t0, c.firstMin);
        EXPECT_LE(first.front() - t0, c.firstMax);
        for (int second = 1; second <= 2; ++second) {
            const auto shown = rig.picturesBetween(t0 + second * kSecond, t0 + (second + 1) * kSecond);
            EXPECT_NEAR(static_cast<double>(shown.size()), 30.0, 1.0) << "second " << second;
        }
        EXPECT_EQ(rig.lastSize, QSize(160, 120));
        EXPECT_EQ(rig.source->status(), FrameSourceBase::Loaded);
        EXPECT_EQ(rig.source->videoSize(), QSize(160, 120));
        EXPECT_EQ(rig.source->videoCodec(), "H.264_SW");
        EXPECT_EQ(rig.source->audioCodec(), "G.711U");
        EXPECT_GT(rig.audioFrames.load(), 100);
        EXPECT_GE(rig.fpsSignals.load(), 1);
        EXPECT_GE(rig.kbpsSignals.load(), 1);
        EXPECT_EQ(rig.losses.load(), 0);
    }
}

// A live source that fell behind (here: asleep while three seconds of its
// stream queued up) skips to the newest queued key frame instead of showing
// the backlog late, with and without a jitter buffer, and shows what follows
// that key frame in order.
TEST(CoreServiceFrameSource, LateLiveStreamSkipsToTheNewestKeyFrame)
{
    const auto video = videoFrames();
    constexpr size_t kQueued = 90;
    ASSERT_GE(video.size(), kQueued);
    size_t newestKey = 0;
    for (size_t i = 0; i < kQueued; ++i)
        if (video[i]->frameType == static_cast<int32_t>(VideoFrameType::KeyFrame))
            newestKey = i;
    ASSERT_GT(newestKey, 0u);
    for (int bufferingMsec : {0, 300}) {
        SCOPED_TRACE(bufferingMsec);
        Rig rig(bufferingMsec);
        rig.open(1); // LiveHigh
        const int64_t t0 = rig.opened;
        rig.source->sleep(true);
        ASSERT_TRUE(rig.clock->waitSettled());
        for (size_t i = 0; i < kQueued; ++i)
            rig.pushAt(t0 + static_cast<int64_t>(i) * kSecond / 30, video[i]);
        rig.source->sleep(false);
        ASSERT_TRUE(rig.clock->advanceBy(2 * kSecond));

        std::lock_guard<std::mutex> lock(rig.mutex);
        ASSERT_FALSE(rig.playbackTimes.empty());
        EXPECT_EQ(rig.playbackTimes.front(), video[newestKey]->timestampMsec);
        // With a buffer, the last picture waits for a successor that never comes.
        const size_t last = kQueued - 1 - (bufferingMsec > 0 ? 1 : 0);
        EXPECT_EQ(rig.playbackTimes.back(), video[last]->timestampMsec);
        EXPECT_EQ(rig.playbackTimes.size(), last - newestKey + 1);
        EXPECT_EQ(rig.queue->size(), 0u);
        EXPECT_TRUE(rig.queue->checkInvariants());
    }
}

TEST(CoreServiceFrameSource, StatisticsEverySecond)
{
    const auto video = videoFrames();
    Rig rig(0);
    rig.open(1);
    const int64_t t0 = rig.opened;
    for (size_t i = 0; i < 60; ++i)
        rig.pushAt(t0 + static_cast<int64_t>(i) * kSecond / 30, video[i]);
    ASSERT_TRUE(rig.clock->advanceTo(t0 + 2 * kSecond + kMs));
    EXPECT_NEAR(rig.source->videoFps(), 30.0f, 1.0f);
    EXPECT_GT(rig.source->videoKbps(), 0.0f);
    const int fpsSignals = rig.fpsSignals.load();
    EXPECT_GE(fpsSignals, 1);
    // Silence: the rate falls to 0 with one more signal each.
    ASSERT_TRUE(rig.clock->advanceTo(t0 + 4 * kSecond));
    EXPECT_EQ(rig.source->videoFps(), 0.0f);
    EXPECT_EQ(rig.source->videoKbps(), 0.0f);
    EXPECT_EQ(rig.fpsSignals.load(), fpsSignals + 1);
}

// Silence raises video loss once, at the time-out in force: 5 s before the
// first frame, then 10 s for live and 3 s for recorded streams. A silent
// source wakes only for its deadlines (statistics once a second, the loss),
// not on a polling period.
TEST(CoreServiceFrameSource, SilenceRaisesVideoLossAtTheTimeOut)
{
    const auto video = videoFrames();
    const struct
    {
        const char* name;
        int streamType;
        bool oneFrame;
        int64_t timeout;
    } cases[] = {
        {"live", 1, true, 10 * kSecond},
        {"playback", 3, true, 3 * kSecond},
        {"first frame", 1, false, 5 * kSecond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(0); // no jitter buffer: the frame counts when it arrives
        rig.open(c.streamType);
        int64_t last = rig.opened;
        if (c.oneFrame) {
            last = rig.opened + 10 * kMs;
            rig.pushAt(last, video[0]);
        }
        const int wakeupsBefore = rig.clock->timedWakeups;
        ASSERT_TRUE(rig.clock->advanceTo(last + c.timeout));
        EXPECT_EQ(rig.losses.load(), 0);
        EXPECT_NE(rig.source->status(), FrameSourceBase::Failed_Timedout);
        ASSERT_TRUE(rig.clock->advanceTo(last + c.timeout + 2 * kMs));
        EXPECT_EQ(rig.losses.load(), 1);
        EXPECT_EQ(rig.source->status(), FrameSourceBase::Failed_Timedout);
        const int64_t timeoutNs = c.timeout;
        EXPECT_GT(rig.lossAt.load() - last, timeoutNs);
        EXPECT_LE(rig.lossAt.load() - last, timeoutNs + 2 * kMs);
        // Once lost, it stays quiet until reopened.
        ASSERT_TRUE(rig.clock->advanceBy(30 * kSecond));
        EXPECT_EQ(rig.losses.load(), 1);
        const int wakeups = rig.clock->timedWakeups - wakeupsBefore;
        EXPECT_LE(wakeups, 2 * (10 + 30 + 2)) << "a silent source must not poll";
    }
}

TEST(CoreServiceFrameSource, PausedRecordedStreamNeverTimesOut)
{
    const auto video = videoFrames();
    Rig rig(0);
    rig.open(3);
    rig.pushAt(rig.opened + kMs, video[0]);
    EXPECT_EQ(rig.source->status(), FrameSourceBase::Loaded);
    rig.source->pause();
    ASSERT_TRUE(rig.clock->advanceBy(60 * kSecond));
    EXPECT_EQ(rig.losses.load(), 0);
    EXPECT_EQ(rig.source->status(), FrameSourceBase::Loaded);
}

// Damaged input from a device: garbage, truncated and empty frames, frames
// of types a device source does not handle, and a null entry. Nothing
// crashes, and the stream decodes again from its next key frame.
TEST(CoreServiceFrameSource, DamagedFramesAreDroppedAndTheStreamRecovers)
{
    const auto video = videoFrames();
    Rig rig(0);
    rig.open(1);
    int64_t at = rig.opened;
    auto next = [&] { return at += kSecond / 30; };

    std::mt19937 random(7);
    std::vector<uint8_t> noise(5000);
    for (auto& byte : noise)
        byte = static_cast<uint8_t>(random());
    auto garbage = std::make_shared<VideoSourceFrame>(noise.data(), noise.size());
    garbage->videoCodec = 2;
    garbage->frameType = 1;
    garbage->width = 160;
    garbage->height = 120;
    rig.pushAt(next(), garbage);

    auto truncated = std::make_shared<VideoSourceFrame>(video[0]->data.get(), video[0]->dataSize / 3);
    truncated->videoCodec = 2;
    truncated->frameType = 1;
    truncated->width = 160;
    truncated->height = 120;
    rig.pushAt(next(), truncated);

    auto empty = std::make_shared<VideoSourceFrame>(nullptr, 0);
    empty->videoCodec = 2;
    empty->frameType = 1;
    rig.pushAt(next(), empty);

    auto oddSize = std::make_shared<VideoSourceFrame>(video[1]->data.get(), video[1]->dataSize);
    oddSize->videoCodec = 99;
    oddSize->width = -5;
    oddSize->height = 100000;
    rig.pushAt(next(), oddSize);

    const uint8_t text[] = {'<', 'a', '>'}; // no terminating zero
    rig.pushAt(next(), std::make_shared<MetadataSourceFrame>(text, sizeof text));
    rig.pushAt(next(), std::make_shared<SubtitleSourceFrame>(text, sizeof text));
    auto badAudio = std::make_shared<AudioSourceFrame>(noise.data(), 7);
    badAudio->audioCodec = 42;
    rig.pushAt(next(), badAudio);
    rig.pushAt(next(), std::shared_ptr<MediaSourceFrameBase>());
    EXPECT_EQ(rig.queue->size(), 0u);

    for (size_t i = 0; i < 40; ++i)
        rig.pushAt(next(), video[i]);
    ASSERT_TRUE(rig.clock->advanceBy(kSecond / 2));
    EXPECT_GE(rig.picturesBetween(0, INT64_MAX).size(), 35u);
    EXPECT_EQ(rig.source->status(), FrameSourceBase::Loaded);
}

// Requests after open: a seek waits quietly, shows Loading after 500 ms
// without a frame, and the next frame loads; close and reopen keep working;
// a source without a core link (no settings) still plays.
TEST(CoreServiceFrameSource, SeekWaitsQuietlyThenLoads)
{
    const auto video = videoFrames();
    Rig rig(0, false);
    SignalCount status(rig.source.get(), &FrameSourceBase::statusChanged);
    rig.open(3);
    rig.pushAt(rig.opened + kMs, video[0]);
    EXPECT_EQ(rig.source->status(), FrameSourceBase::Loaded);
    const int signalsBefore = status.count();

    rig.source->seek();
    ASSERT_TRUE(rig.clock->waitSettled());
    EXPECT_EQ(rig.source->status(), FrameSourceBase::ReadyToLoaded);
    ASSERT_TRUE(rig.clock->advanceBy(400 * kMs));
    EXPECT_EQ(rig.source->status(), FrameSourceBase::ReadyToLoaded);
    ASSERT_TRUE(rig.clock->advanceBy(200 * kMs));
    EXPECT_EQ(rig.source->status(), FrameSourceBase::Loading);
    rig.pushAt(rig.clock->nowNs() + kMs, video[1]);
    EXPECT_EQ(rig.source->status(), FrameSourceBase::Loaded);
    EXPECT_EQ(status.count(), signalsBefore + 2); // Loading, Loaded; not ReadyToLoaded

    rig.source->close();
    ASSERT_TRUE(rig.clock->waitSettled());
    EXPECT_TRUE(rig.source->isClosed());
    rig.source->open();
    ASSERT_TRUE(rig.clock->waitSettled());
    EXPECT_EQ(rig.source->status(), FrameSourceBase::Loading);
    EXPECT_FALSE(rig.source->isClosed());
}

} // namespace

namespace {

// The control reports a refused open through the status and closes at once;
// whenever the worker comes to the open, the reported status stays.
TEST(CoreServiceFrameSource, RefusedOpenKeepsTheControlsStatus)
{
    for (int round = 0; round < 20; ++round) {
        Rig rig(0);
        rig.source->setStreamType(1);
        rig.source->open();
        rig.source->setStatus(FrameSourceBase::Failed_SessionFull);
        rig.source->close();
        ASSERT_TRUE(rig.clock->waitSettled());
        EXPECT_EQ(rig.source->status(), FrameSourceBase::Failed_SessionFull);
        EXPECT_TRUE(rig.source->isClosed());
    }
}

} // namespace

// Sixteen live tiles torn down while their streams still pour in and their
// queues overflow (the control clears a queue that holds more than 100
// video frames), with fewer pool threads than sources so that some workers
// still wait in the pool's queue when their source goes.
TEST(CoreServiceFrameSource, TearDownWhileQueuesOverflow)
{
    const auto frames = videoFrames();
    ASSERT_FALSE(frames.empty());
    MediaThreadPool::Initialize();
    MediaThreadPool::instance()->setMaxThreadCount(4);
    struct Restore
    {
        ~Restore() { MediaThreadPool::Initialize(); }
    } restore;

    RecordingLink link;
    link.settings().setLiveBufferLength(0);
    auto manager = std::make_unique<DecoderManager>(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}),
                                                    nullptr);
    constexpr int kTiles = 16;
    std::vector<std::shared_ptr<MediaSourceFrameQueue>> queues;
    std::vector<std::unique_ptr<CoreServiceFrameSource>> sources;
    std::atomic<int> pictures{0};
    for (int t = 0; t < kTiles; ++t) {
        queues.push_back(std::make_shared<MediaSourceFrameQueue>());
        CoreServiceFrameSource::Services services;
        services.link = &link;
        services.talk = std::make_shared<FakeTalkChannels>();
        services.decoderManager = manager.get();
        sources.push_back(std::make_unique<CoreServiceFrameSource>(queues.back(), false, services));
        QObject::connect(
            sources.back().get(), &FrameSourceBase::newVideoFrame, sources.back().get(),
            [&pictures](const QVideoFrame&, qlonglong, bool) { ++pictures; }, Qt::DirectConnection);
        sources.back()->setOutputSize(QSize(160, 120));
        sources.back()->setStreamType(1);
        sources.back()->open();
    }
    std::atomic<bool> pouring{true};
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
        producers.emplace_back([&, p] {
            for (size_t i = 0; pouring.load(); ++i)
                for (int t = p; t < kTiles; t += 4) {
                    auto& queue = *queues[static_cast<size_t>(t)];
                    if (queue.videoCount() > 100)
                        queue.clear();
                    queue.push(frames[i % frames.size()]);
                }
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pictures.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(pictures.load(), 0);
    for (auto& source : sources) {
        source->close();
        source.reset();
    }
    pouring = false;
    for (auto& producer : producers)
        producer.join();
    for (auto& queue : queues)
        EXPECT_TRUE(queue->checkInvariants());
}

// A tile a quarter of the picture's size decodes without the deblocking
// filter, yet the original picture asked of it (a snapshot at full size) is
// the filtered one, decoded again from the frames since the key frame.
TEST(CoreServiceFrameSource, AnOriginalImageFromASmallTileIsTheFilteredPicture)
{
    const auto video = videoFrames();
    constexpr size_t kShown = 10;
    ASSERT_GE(video.size(), kShown);
    // The picture at full size the way the source hands it out, from a
    // decoder that filters (full size) or not (a small tile).
    const auto originalOf = [&](bool smallTile) {
        DecoderManager manager(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}), nullptr);
        VideoDecoder decoder(nullptr, false, false, &manager, nullptr);
        for (size_t i = 0; i < kShown; ++i) {
            std::shared_ptr<VideoOutputFrame> out;
            std::string error;
            EXPECT_EQ(decoder.decodeStart(video[i], out, !smallTile, 80, 60, false, error), DecodeSuccess);
        }
        EXPECT_EQ(decoder.skipsLoopFilter(), smallTile);
        auto* buffer = new CorvaneVideoBuffer();
        buffer->setFrame(decoder.getLastOriginalVideoImage());
        return QVideoFrame(buffer, QSize(160, 120), buffer->pixelFormat()).image();
    };
    const QImage filtered = originalOf(false);
    ASSERT_FALSE(filtered.isNull());
    ASSERT_NE(originalOf(true), filtered) << "the stream shows no deblocking: the test proves nothing";

    Rig rig(0);
    QImage original;
    QObject::connect(
        rig.source.get(), &FrameSourceBase::lastOriginalVideoImage, rig.source.get(),
        [&](const QImage& image) {
            std::lock_guard<std::mutex> lock(rig.mutex);
            original = image;
        },
        Qt::DirectConnection);
    rig.source->setOutputSize(QSize(80, 60));
    rig.open(1); // LiveHigh
    for (size_t i = 0; i < kShown; ++i)
        rig.pushAt(rig.opened + static_cast<int64_t>(i) * kSecond / 30, video[i]);
    ASSERT_TRUE(rig.clock->advanceBy(kSecond));
    ASSERT_EQ(rig.lastSize, QSize(80, 60));
    rig.source->requestLastOriginalVideoImage();
    ASSERT_TRUE(rig.clock->waitSettled());
    std::lock_guard<std::mutex> lock(rig.mutex);
    EXPECT_EQ(original, filtered);
}

// A surface that draws RGB only (the software renderer's pictures) asks the
// source for RGB: a live stream's pictures are BGRA from the next one on.
TEST(CoreServiceFrameSource, PicturesComeInTheFormatAskedFor)
{
    const auto video = videoFrames();
    ASSERT_GE(video.size(), 2u);
    Rig rig(0);
    rig.source->setOutputSize(QSize(80, 60));
    rig.open(1); // LiveHigh
    rig.pushAt(rig.opened, video[0]);
    ASSERT_TRUE(rig.clock->advanceBy(kSecond / 10));
    {
        std::lock_guard<std::mutex> lock(rig.mutex);
        ASSERT_EQ(rig.pictures.size(), 1u);
        EXPECT_EQ(rig.lastFormat, QVideoFrame::Format_YUV420P);
    }
    rig.source->setOutputFormat(static_cast<int>(VideoOutputFormat::BGRA));
    rig.pushAt(rig.opened + kSecond / 30, video[1]);
    ASSERT_TRUE(rig.clock->advanceBy(kSecond / 10));
    std::lock_guard<std::mutex> lock(rig.mutex);
    ASSERT_EQ(rig.pictures.size(), 2u);
    EXPECT_EQ(rig.lastFormat, QVideoFrame::Format_BGRA32);
    EXPECT_EQ(rig.lastSize, QSize(80, 60));
}
