// The file control against local files made by ffmpeg, in simulated time:
// the reader and the frame source both wait on a manual clock, so frame
// spacing is exact and nothing sleeps.

#include "MediaControl/FFmpegMediaControl.h"

#include "../MediaSource/SourceTestSupport.h"
#include "../Support/FakeHardware.h"
#include "../Support/MediaFixtures.h"
#include "TestSupport.h"

#include "CorvaneMediaParam.h"
#include "DecoderManager/DecoderManager.h"
#include "MediaSource/FFmpegReader.h"
#include "Runnable/MediaThreadPool.h"

#include <QCoreApplication>
#include <QVideoFrame>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {
using namespace Corvane::Media;
using CorvaneMediaTest::Fixture;
using SourceTest::ManualMediaClock;

constexpr int64_t kMs = 1000000;

// 4 s of 25 fps video (40 ms apart, a key frame every second) with AAC sound.
const std::string kClipArguments = "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
                                   "sine=frequency=440:sample_rate=48000 -t 4 -c:v libx264 -g 25 -pix_fmt yuv420p "
                                   "-c:a aac";

struct Picture
{
    int64_t atNs;
    qint64 timeMsec;
};

// One file control on simulated time, with the pictures it presented.
struct FileRig
{
    FileRig()
    {
        MediaThreadPool::Initialize(); // a worker thread for every worker, as at start-up
        FFmpegFrameSource::Services services;
        services.clock = clock;
        services.decoderManager = manager.get();
        control = std::make_unique<FFmpegMediaControl>(nullptr, false, services);
        FrameSourceBase* source = control->source();
        QObject::connect(
            source, &FrameSourceBase::newVideoFrame, source,
            [this](const QVideoFrame&, qlonglong timeMsec, bool) {
                std::lock_guard<std::mutex> lock(mutex);
                pictures.push_back({clock->nowNs(), timeMsec});
            },
            Qt::DirectConnection);
        QObject::connect(control.get(), &MediaControlBase::openResult, control.get(),
                         [this](MediaControlBase::Error error) { results.push_back(error); });
        EXPECT_TRUE(clock->waitSettled());
    }

    // Opens `path` and waits for the open result (real time, generous bound).
    MediaControlBase::Error open(const std::string& path)
    {
        param.setSourceType(CorvaneMediaParam::LocalResource);
        param.setLocalResource(QUrl::fromLocalFile(QString::fromStdString(path)));
        control->setMediaParam(&param);
        control->updateOutputParam(1.0, 320, 240);
        control->open();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (results.empty() && std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(clock->waitSettled());
        return results.empty() ? static_cast<MediaControlBase::Error>(-1) : results.front();
    }

    std::vector<Picture> picturesFrom(int64_t fromNs)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Picture> out;
        for (const Picture& p : pictures)
            if (p.atNs >= fromNs)
                out.push_back(p);
        return out;
    }

    // Advances to the first picture (at most 1 s) and returns its time.
    int64_t firstPicture()
    {
        for (int i = 0; i < 100 && picturesFrom(0).empty(); ++i)
            EXPECT_TRUE(clock->advanceBy(10 * kMs));
        const auto all = picturesFrom(0);
        return all.empty() ? -1 : all.front().atNs;
    }

    std::shared_ptr<ManualMediaClock> clock = std::make_shared<ManualMediaClock>(2);
    std::unique_ptr<DecoderManager> manager
        = std::make_unique<DecoderManager>(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}), nullptr);
    CorvaneMediaParam param;
    std::unique_ptr<FFmpegMediaControl> control;
    std::vector<MediaControlBase::Error> results;
    std::mutex mutex;
    std::vector<Picture> pictures;
};

std::string clip(const std::string& suffix)
{
    return Fixture("file-control." + suffix, kClipArguments);
}

struct SpeedCase
{
    const char* suffix;
    float speed;
    int64_t spacingMs;
};

void PrintTo(const SpeedCase& c, std::ostream* out)
{
    *out << c.suffix << " at " << c.speed << "x";
}

class FileControlSpeed : public ::testing::TestWithParam<SpeedCase>
{
};

// Frames 40 ms apart in the file are presented 40 ms apart at 1x and 20 ms
// apart at 2x, from MP4 and from Matroska alike.
TEST_P(FileControlSpeed, PresentsFramesAtTheirSpacingInTheSpeed)
{
    const SpeedCase c = GetParam();
    const std::string path = clip(c.suffix);
    ASSERT_FALSE(path.empty());
    FileRig rig;
    ASSERT_EQ(rig.open(path), MediaControlBase::NoError);
    EXPECT_GE(rig.control->source()->duration(), 4000);
    EXPECT_LE(rig.control->source()->duration(), 4100);
    EXPECT_TRUE(rig.control->source()->supportDuration());
    if (c.speed != 1.0f)
        rig.control->setSpeed(c.speed, 0);
    const int64_t first = rig.firstPicture();
    ASSERT_GE(first, 0);
    ASSERT_TRUE(rig.clock->advanceTo(first + 1500 * kMs));

    const auto pictures = rig.picturesFrom(first);
    const size_t expected = static_cast<size_t>(1500 / c.spacingMs);
    ASSERT_GE(pictures.size(), expected);
    for (size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_NEAR(pictures[i].atNs - pictures[i - 1].atNs, c.spacingMs * kMs, kMs) << "picture " << i;
        EXPECT_EQ(pictures[i].timeMsec - pictures[i - 1].timeMsec, 40) << "picture " << i;
    }
    EXPECT_EQ(rig.control->source()->status(), FrameSourceBase::Loaded);
    EXPECT_EQ(rig.control->source()->videoSize(), QSize(320, 240));
}

INSTANTIATE_TEST_SUITE_P(Files, FileControlSpeed,
                         ::testing::Values(SpeedCase{"mp4", 1.0f, 40}, SpeedCase{"mp4", 2.0f, 20},
                                           SpeedCase{"mkv", 1.0f, 40}, SpeedCase{"mkv", 2.0f, 20}),
                         [](const auto& info) {
                             return std::string(info.param.suffix) + (info.param.speed == 1.0f ? "_1x" : "_2x");
                         });

// A seek moves to a new serial: nothing read before it is shown any more, and
// the first picture after it comes at once, near the target.
TEST(FileControl, SeekShowsTheTargetAtOnceAndNothingOlder)
{
    const std::string path = clip("mp4");
    ASSERT_FALSE(path.empty());
    FileRig rig;
    ASSERT_EQ(rig.open(path), MediaControlBase::NoError);
    const int64_t first = rig.firstPicture();
    ASSERT_GE(first, 0);
    ASSERT_TRUE(rig.clock->advanceTo(first + 300 * kMs));
    const uint8_t serial = rig.control->seekSerial();
    rig.control->seek(2000);
    EXPECT_EQ(rig.control->seekSerial(), static_cast<uint8_t>(serial + 1));
    const int64_t seekAt = rig.clock->nowNs();
    ASSERT_TRUE(rig.clock->advanceBy(500 * kMs));

    const auto after = rig.picturesFrom(seekAt);
    ASSERT_FALSE(after.empty());
    // At once, but for the decoder's reorder delay of the two B-frames that
    // follow the key frame in display order (two frame spacings).
    EXPECT_LE(after.front().atNs - seekAt, 90 * kMs);
    EXPECT_GE(after.front().timeMsec, 1900);
    EXPECT_LE(after.front().timeMsec, 2100);
    for (const Picture& p : after)
        EXPECT_GE(p.timeMsec, 1900);
}

// Paused, no picture comes; a forward step shows exactly one; play resumes
// the normal spacing.
TEST(FileControl, PauseHoldsStepShowsOneFramePlayResumes)
{
    const std::string path = clip("mkv");
    ASSERT_FALSE(path.empty());
    FileRig rig;
    ASSERT_EQ(rig.open(path), MediaControlBase::NoError);
    const int64_t first = rig.firstPicture();
    ASSERT_GE(first, 0);
    ASSERT_TRUE(rig.clock->advanceTo(first + 200 * kMs));

    rig.control->pause();
    EXPECT_EQ(rig.control->source()->playbackState(), MediaControlBase::PausedState);
    int64_t mark = rig.clock->nowNs() + 1;
    ASSERT_TRUE(rig.clock->advanceBy(1000 * kMs));
    EXPECT_TRUE(rig.picturesFrom(mark).empty());

    const qint64 lastTime = rig.picturesFrom(0).back().timeMsec;
    rig.control->step(true, lastTime);
    mark = rig.clock->nowNs();
    ASSERT_TRUE(rig.clock->advanceBy(500 * kMs));
    const auto stepped = rig.picturesFrom(mark);
    ASSERT_EQ(stepped.size(), 1u);
    EXPECT_GT(stepped.front().timeMsec, lastTime);

    rig.control->play(stepped.front().timeMsec);
    EXPECT_EQ(rig.control->source()->playbackState(), MediaControlBase::PlayingState);
    mark = rig.clock->nowNs() + 1;
    ASSERT_TRUE(rig.clock->advanceBy(400 * kMs));
    const auto resumed = rig.picturesFrom(mark);
    EXPECT_GE(resumed.size(), 9u);
}

// A loaded processor puts every decoder into key frames only. A forward step
// while paused still shows a picture: the next frame when the frames before
// it were decoded (the processor got busy while paused), else the next key
// frame (the frames before it were passed over while playing).
TEST(FileControl, PausedStepShowsAPictureWhenTheProcessorIsOverloaded)
{
    const std::string path = clip("mkv");
    ASSERT_FALSE(path.empty());
    FileRig rig;
    ASSERT_EQ(rig.open(path), MediaControlBase::NoError);
    const int64_t first = rig.firstPicture();
    ASSERT_GE(first, 0);
    ASSERT_TRUE(rig.clock->advanceTo(first + 200 * kMs));
    rig.control->pause();
    ASSERT_TRUE(rig.clock->advanceBy(500 * kMs));
    for (int i = 0; i < 20; ++i)
        rig.manager->checkCpuUsage(99, 0, 0, 50);
    ASSERT_TRUE(rig.manager->isIFrameMode());

    // Overloaded while paused: the step shows the very next frame.
    qint64 lastTime = rig.picturesFrom(0).back().timeMsec;
    rig.control->step(true, lastTime);
    int64_t mark = rig.clock->nowNs();
    ASSERT_TRUE(rig.clock->advanceBy(500 * kMs));
    auto stepped = rig.picturesFrom(mark);
    ASSERT_EQ(stepped.size(), 1u);
    EXPECT_EQ(stepped.front().timeMsec, lastTime + 40);

    // Played on in key frames only, then paused: the frames passed over are
    // not shown; the step goes on to the next picture the decoder can give
    // whole (one it still holds, else the next key frame).
    rig.control->play(stepped.front().timeMsec);
    ASSERT_TRUE(rig.clock->advanceBy(700 * kMs));
    ASSERT_TRUE(rig.manager->isIFrameMode());
    rig.control->pause();
    ASSERT_TRUE(rig.clock->advanceBy(500 * kMs));
    lastTime = rig.picturesFrom(0).back().timeMsec;
    rig.control->step(true, lastTime);
    mark = rig.clock->nowNs();
    ASSERT_TRUE(rig.clock->advanceBy(500 * kMs));
    stepped = rig.picturesFrom(mark);
    ASSERT_EQ(stepped.size(), 1u);
    EXPECT_GT(stepped.front().timeMsec, lastTime);
}

// The serial follows the rules every file control shares.
TEST(FileControl, SpeedChangesThatNeedANewSerial)
{
    struct Case
    {
        float from, to;
        bool bump;
    };
    const Case cases[] = {{1.0f, 2.0f, false}, {1.0f, 0.5f, false}, {1.0f, 0.0f, false}, {2.0f, 4.0f, true},
                          {1.0f, -1.0f, true}, {4.0f, 8.0f, false}, {-1.0f, -2.0f, false}, {4.0f, 1.0f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(FFmpegMediaControl::speedChangeNeedsNewSerial(c.from, c.to), c.bump) << c.from << " -> " << c.to;
}

// What is not a media file fails with a clear status: a file no demuxer
// opens is invalid media, one that opens but cannot be played here is a
// format error. A cut-off file does not bring the player down.
TEST(FileControl, FilesThatAreNotMediaFailClearly)
{
    CorvaneTest::TempDir dir;
    const std::string text = dir.file("notes.mp4");
    CorvaneTest::WriteFile(text, "this is a shopping list, not a film\n");
    const std::string mpeg2
        = Fixture("control-mpeg2.mkv", "-f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v mpeg2video");
    ASSERT_FALSE(mpeg2.empty());
    struct Case
    {
        std::string path;
        MediaControlBase::Error error;
        int status;
    } const cases[] = {
        {text, MediaControlBase::ResourceError, FrameSourceBase::Failed_InvalidMedia},
        {dir.file("gone.mkv"), MediaControlBase::ResourceError, FrameSourceBase::Failed_InvalidMedia},
        {mpeg2, MediaControlBase::FormatError, FrameSourceBase::Failed_InvalidFormat},
    };
    for (const Case& c : cases) {
        FileRig rig;
        EXPECT_EQ(rig.open(c.path), c.error) << c.path;
        EXPECT_EQ(rig.control->source()->status(), c.status) << c.path;
    }
}

TEST(FileControl, TruncatedFilesDoNotCrash)
{
    CorvaneTest::TempDir dir;
    for (const char* suffix : {"mp4", "mkv"}) {
        const std::string whole = CorvaneTest::ReadFile(clip(suffix));
        ASSERT_FALSE(whole.empty());
        for (size_t cut : {whole.size() / 3, whole.size() * 2 / 3, whole.size() - 7}) {
            const std::string path = dir.file("cut-" + std::to_string(cut) + "." + suffix);
            CorvaneTest::WriteFile(path, whole.substr(0, cut));
            FileRig rig;
            const auto result = rig.open(path);
            EXPECT_GE(static_cast<int>(result), 0) << path; // an answer came
            ASSERT_TRUE(rig.clock->advanceBy(2000 * kMs)) << path;
            rig.control->seek(1000);
            ASSERT_TRUE(rig.clock->advanceBy(500 * kMs)) << path;
        }
    }
}

} // namespace

namespace {

// Pictures too large to show are refused at open with the format status;
// a file whose pictures never decode (MJPEG frames whose headers were
// patched to 65535 x 65535) fails as invalid media instead of showing
// "Loading" for ever.
TEST(FileControl, PicturesThatCannotBeShownFailClearly)
{
    const std::string large = Fixture("control-large.mkv",
                                      "-f lavfi -i color=black:size=7696x4320:rate=1 -frames:v 1 -c:v mjpeg "
                                      "-pix_fmt yuvj420p");
    ASSERT_FALSE(large.empty());
    FileRig refused;
    EXPECT_EQ(refused.open(large), MediaControlBase::FormatError);
    EXPECT_EQ(refused.control->source()->status(), FrameSourceBase::Failed_InvalidFormat);

    const std::string mjpeg = Fixture("control-mjpeg.mkv",
                                      "-f lavfi -i testsrc=size=320x240:rate=25 -t 3 -c:v mjpeg -pix_fmt yuvj420p");
    ASSERT_FALSE(mjpeg.empty());
    std::string bytes = CorvaneTest::ReadFile(mjpeg);
    // Start of frame: FF C0, length, precision, height, width.
    int patched = 0;
    for (size_t at = bytes.find("\xff\xc0"); at != std::string::npos && at + 9 <= bytes.size();
         at = bytes.find("\xff\xc0", at + 2)) {
        for (size_t i = at + 5; i < at + 9; ++i)
            bytes[i] = '\xff';
        ++patched;
    }
    ASSERT_GT(patched, 50);
    CorvaneTest::TempDir dir;
    const std::string path = dir.file("patched.mkv");
    CorvaneTest::WriteFile(path, bytes);
    FileRig rig;
    ASSERT_EQ(rig.open(path), MediaControlBase::NoError);
    for (int i = 0; i < 300 && rig.control->source()->status() != FrameSourceBase::Failed_InvalidMedia; ++i)
        ASSERT_TRUE(rig.clock->advanceBy(10 * kMs));
    EXPECT_EQ(rig.control->source()->status(), FrameSourceBase::Failed_InvalidMedia);
    EXPECT_TRUE(rig.picturesFrom(0).empty());
}

} // namespace
