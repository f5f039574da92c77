// Frames to the surface: through the file control from files made by ffmpeg,
// and from a borrowed source whose frames the test emits itself.

#include "Player/CorvaneMediaPlayer.h"

#include "../Support/FakeHardware.h"
#include "../Support/MediaFixtures.h"
#include "SurfaceSpy.h"
#include "TestSupport.h"

#include "DecoderManager/DecoderManager.h"
#include "MediaControl/FFmpegMediaControl.h"
#include "MediaControl/PosMediaControl.h"
#include "PosMetaManager.h"
#include "Runnable/MediaThreadPool.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {
using namespace Corvane::Media;
using PlayerTest::SurfaceSpy;

// 2 s of 25 fps 16:9 video.
const std::string kClipArguments
    = "-f lavfi -i testsrc=size=320x180:rate=25 -t 2 -c:v libx264 -g 25 -pix_fmt yuv420p";

// Runs this thread's events between checks, because frames made on decoder threads reach the
// player through its event loop. A timeout returns false and leaves it to the caller to fail the
// test.
bool waitFor(const std::function<bool()>& done, int seconds = 20)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A player whose file controls use a decoder manager without hardware.
struct PlayerRig
{
    PlayerRig()
    {
        MediaThreadPool::Initialize();
        // Builds a control only for files played through FFmpeg and returns null for other kinds,
        // so this rig suits ordinary video files. The frame source gets the manager as a bare
        // pointer and does not own it.
        player.setControlFactory([this](MediaControlChoice::Kind kind, QObject* parent, bool isSequence) {
            FFmpegFrameSource::Services services;
            services.decoderManager = manager.get();
            return kind == MediaControlChoice::Kind::FFmpegFile ? new FFmpegMediaControl(parent, isSequence, services)
                                                                 : nullptr;
        });
        player.setVideoSurface(&spy);
    }

    void openFile(const std::string& suffix)
    {
        // The arguments are the same for each suffix; the suffix in the name decides the
        // container.
        openPath(CorvaneMediaTest::Fixture("player-clip." + suffix, kClipArguments));
    }
    void openPath(const std::string& path)
    {
        // An empty path means there is no clip to play. The assertion leaves only this helper, so
        // the test goes on and then fails at its own waits.
        ASSERT_FALSE(path.empty());
        player.setLocalResourceType(QUrl::fromLocalFile(QString::fromStdString(path)));
        player.open();
    }

    // Declared before the player so that it is destroyed after it; frame sources still use the
    // manager while the player shuts down. The empty set leaves the probe without any device to
    // report.
    std::unique_ptr<DecoderManager> manager
        = std::make_unique<DecoderManager>(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}), nullptr);
    SurfaceSpy spy;
    CorvaneMediaPlayer player;
};

// The planes lie one after another: 64x32 gives 2048 bytes of Y, then 512 of U and 512 of V. Width
// and height should be even, because the chroma sizes are halved with integer division.
QVideoFrame planarFrame(int width, int height, uchar y, uchar u, uchar v)
{
    const int cw = width / 2;
    const int ch = height / 2;
    QVideoFrame frame(width * height + 2 * cw * ch, QSize(width, height), width, QVideoFrame::Format_YUV420P);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    memset(frame.bits(), y, static_cast<size_t>(width * height));
    memset(frame.bits() + width * height, u, static_cast<size_t>(cw * ch));
    memset(frame.bits() + width * height + cw * ch, v, static_cast<size_t>(cw * ch));
    frame.unmap();
    return frame;
}

// Same total size as the planar picture, but U and V alternate in one plane after the luma. For
// 64x32 that is 1024 bytes, or 512 pairs, starting at byte 2048.
QVideoFrame nv12Frame(int width, int height, uchar y, uchar u, uchar v)
{
    QVideoFrame frame(width * height * 3 / 2, QSize(width, height), width, QVideoFrame::Format_NV12);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    memset(frame.bits(), y, static_cast<size_t>(width * height));
    uchar* uv = frame.bits() + width * height;
    for (int i = 0; i < width * height / 2; i += 2) {
        uv[i] = u;
        uv[i + 1] = v;
    }
    frame.unmap();
    return frame;
}

TEST(MediaPlayerPresentation, AFilePlaysThroughTheFileControlOnOneSurfaceStart)
{
    for (const std::string suffix : {"mp4", "mkv"}) {
        PlayerRig rig;
        QSignalSpy firstFrame(&rig.player, &CorvaneMediaPlayer::firstVideoFrame);
        rig.player.updateOutputParam(1.0, 320, 180);
        rig.openFile(suffix);
        ASSERT_TRUE(rig.player.hasControl());
        ASSERT_TRUE(waitFor([&] { return rig.spy.frames.size() >= 10; })) << suffix;
        // All ten or more frames share one format, so the surface is started once and never
        // stopped in between.
        EXPECT_EQ(rig.spy.starts.size(), 1u) << suffix;
        EXPECT_EQ(rig.spy.stops, 0) << suffix;
        EXPECT_EQ(firstFrame.count(), 1) << suffix;
        EXPECT_EQ(rig.player.status(), CorvaneMediaPlayer::Loaded) << suffix;
        EXPECT_GT(rig.player.position(), 0) << suffix;
    }
}

// A control whose source remembers the output size it was asked for.
class SizeRecordingControl : public MediaControlBase
{
public:
    struct Source : FrameSourceBase
    {
        // Keeps the request without passing it on to the base class, so the test sees the last
        // size the player asked for.
        void setOutputSize(QSize size) override { asked = size; }
        // Invalid until the first request, so an open() that asked for nothing would fail the
        // first comparison.
        QSize asked;
    };
    using MediaControlBase::MediaControlBase;
    FrameSourceBase* source() const override { return &m_source; }
    void open() override {}
    void close() override {}
    void setSpeed(float, qlonglong) override {}
    void seek(qlonglong) override {}
    void play(qlonglong) override {}
    void pause() override {}
    void step(bool, qlonglong) override {}
    mutable Source m_source;
};

TEST(MediaPlayerPresentation, OutputIsSizedToTheTileInDevicePixels)
{
    CorvaneMediaPlayer player;
    SizeRecordingControl* control = nullptr;
    player.setControlFactory([&](MediaControlChoice::Kind, QObject* parent, bool) {
        return control = new SizeRecordingControl(parent);
    });
    player.setLocalResourceType(QUrl::fromLocalFile(QStringLiteral("/tmp/clip.mp4")));
    // Given before there is a control. The player has to keep the tile's size and pass it to the
    // source when open() creates one.
    player.updateOutputParam(2.0, 640, 360);
    player.open();
    ASSERT_NE(control, nullptr);
    // The tile is given in logical units and multiplied by the pixel ratio: 640 * 2 by 360 * 2.
    EXPECT_EQ(control->m_source.asked, QSize(1280, 720));
    player.updateOutputParam(-1.0, 320, 180); // the ratio stays 2
    // A negative ratio is ignored but the new size is still used, so 320x180 is asked for at the
    // old ratio of 2.
    EXPECT_EQ(control->m_source.asked, QSize(640, 360));
    player.updateOutputParam(1.0, 320, 180);
    EXPECT_EQ(control->m_source.asked, QSize(320, 180));
}

TEST(MediaPlayerPresentation, ARefusedNv12SurfaceFallsBackToPlanarFrames)
{
    PlayerRig rig;
    rig.spy.refused = {QVideoFrame::Format_NV12};
    rig.openFile("mp4");
    // The decoder hands out NV12 from now on; the surface will not take it.
    rig.player.mediaSource()->setOutputFormat(3);
    ASSERT_TRUE(waitFor([&] { return rig.spy.frames.size() >= 10; }));
    // Covers frames from before and after the switch to NV12; not one may reach the spy in the
    // refused format.
    for (const QVideoFrame& frame : rig.spy.frames)
        EXPECT_EQ(frame.pixelFormat(), QVideoFrame::Format_YUV420P);
    ASSERT_FALSE(rig.spy.starts.empty());
    // The spy also records starts it refuses. The last one being planar shows that the player
    // settled on the format the surface takes.
    EXPECT_EQ(rig.spy.starts.back().pixelFormat(), QVideoFrame::Format_YUV420P);
    EXPECT_TRUE(rig.spy.isActive());
}

// A surface that draws 32-bit RGB only (the software renderer's picture):
// the decoder converts from the file's first picture on, so the surface
// starts once, on BGRA, and every picture is BGRA of the tile's size.
TEST(MediaPlayerPresentation, ASurfaceThatDrawsRgbOnlyGetsRgbFromTheFirstPicture)
{
    PlayerRig rig;
    rig.spy.refused = {QVideoFrame::Format_YUV420P, QVideoFrame::Format_NV12, QVideoFrame::Format_ARGB32};
    // The rig's constructor gave the player this surface while it still took every format. It is
    // set again now that the refusals are in place.
    rig.player.setVideoSurface(&rig.spy);
    // Half the clip's 320x180, so the size check below also shows that the pictures are scaled to
    // the tile.
    rig.player.updateOutputParam(1.0, 160, 90);
    rig.openFile("mp4");
    ASSERT_TRUE(waitFor([&] { return rig.spy.frames.size() >= 10; }));
    for (const QVideoFrame& frame : rig.spy.frames) {
        EXPECT_EQ(frame.pixelFormat(), QVideoFrame::Format_BGRA32);
        EXPECT_EQ(frame.size(), QSize(160, 90));
    }
    ASSERT_EQ(rig.spy.starts.size(), 1u);
    EXPECT_EQ(rig.spy.starts.front().pixelFormat(), QVideoFrame::Format_BGRA32);
}

TEST(MediaPlayerPresentation, ANv12FrameOnARefusingSurfaceKeepsItsPixels)
{
    CorvaneMediaPlayer player;
    SurfaceSpy spy;
    spy.refused = {QVideoFrame::Format_NV12};
    player.setVideoSurface(&spy);
    // Handed to the player directly, without a source or a control. The three planes have
    // different values, so swapped or badly split chroma would show.
    player.onNewVideoFrame(nv12Frame(64, 32, 100, 50, 200), 40, false);
    ASSERT_EQ(spy.frames.size(), 1u);
    QVideoFrame shown = spy.frames.front();
    ASSERT_EQ(shown.pixelFormat(), QVideoFrame::Format_YUV420P);
    // Pixels can only be read while the frame is mapped, and mapping needs the non-const copy made
    // above.
    ASSERT_TRUE(shown.map(QAbstractVideoBuffer::ReadOnly));
    EXPECT_EQ(shown.bits(0)[0], 100);
    EXPECT_EQ(shown.bits(1)[5], 50);
    EXPECT_EQ(shown.bits(2)[7], 200);
    shown.unmap();
    EXPECT_EQ(spy.starts.size(), 2u); // NV12 refused, then YUV420P
}

// Each frame is handed over on this thread and shown within the call, so starts and stops can be
// counted without waiting.
TEST(MediaPlayerPresentation, TheSurfaceRestartsOnlyWhenTheFormatChanges)
{
    CorvaneMediaPlayer player;
    SurfaceSpy spy;
    player.setVideoSurface(&spy);
    for (int i = 0; i < 3; ++i)
        player.onNewVideoFrame(planarFrame(320, 240, 16, 128, 128), 40 * i, false);
    EXPECT_EQ(spy.starts.size(), 1u);
    for (int i = 3; i < 6; ++i)
        player.onNewVideoFrame(planarFrame(640, 480, 16, 128, 128), 40 * i, false);
    EXPECT_EQ(spy.starts.size(), 2u);
    // The one stop belongs to the change of size; the first start had nothing to stop.
    EXPECT_EQ(spy.stops, 1);
    player.onNewVideoFrame(planarFrame(640, 480, 16, 128, 128), 400, true); // full range
    // The size and pixel format are unchanged. The full-range flag alone alters the colour space,
    // and that is enough for a restart.
    EXPECT_EQ(spy.starts.size(), 3u);
    EXPECT_EQ(spy.starts.back().yCbCrColorSpace(), QVideoSurfaceFormat::YCbCr_JPEG);
    // 3 + 3 + 1 frames: the frame that causes a restart is shown as well, not lost.
    EXPECT_EQ(spy.frames.size(), 7u);
}

TEST(MediaPlayerPresentation, PositionAndPlaybackTimeFollowTheFrames)
{
    CorvaneMediaPlayer player;
    SurfaceSpy spy;
    player.setVideoSurface(&spy);
    // The file is never opened. Setting it is enough to make the player treat its media as
    // seekable.
    player.setLocalResourceType(QUrl::fromLocalFile(QStringLiteral("/nonexistent/clip.mp4"))); // seekable
    QSignalSpy position(&player, &CorvaneMediaPlayer::positionChanged);
    QSignalSpy seconds(&player, &CorvaneMediaPlayer::positionSecondsChanged);
    QSignalSpy jumps(&player, &CorvaneMediaPlayer::playbackTimeChanged);
    player.onNewVideoFrame(planarFrame(32, 32, 0, 0, 0), 1500, false);
    // Only the first two spies are cleared. The third is left alone, so its expected zero also
    // covers the very first frame.
    position.clear();
    seconds.clear();
    player.onNewVideoFrame(planarFrame(32, 32, 0, 0, 0), 1999, false);
    player.onNewVideoFrame(planarFrame(32, 32, 0, 0, 0), 2000, false);
    EXPECT_EQ(position.count(), 2);
    // 1500 and 1999 lie in the same second; only the step to 2000 enters a new one.
    EXPECT_EQ(seconds.count(), 1);
    EXPECT_EQ(jumps.count(), 0);
    player.onNewVideoFrame(planarFrame(32, 32, 0, 0, 0), 20000, false);
    // A step of 499 ms or 1 ms is ordinary playback. Going from 2000 to 20000 in one frame counts
    // as a jump.
    EXPECT_EQ(jumps.count(), 1);
}

TEST(MediaPlayerPresentation, FramesSupersededBeforeTheyArePaintedAreDropped)
{
    // Declared before the player, which only borrows it, so that it is destroyed last.
    FrameSourceBase source;
    CorvaneMediaPlayer player;
    SurfaceSpy spy;
    player.setVideoSurface(&spy);
    player.setRefSourceType(&source, QUrl());
    const QVideoFrame frame = planarFrame(64, 36, 16, 128, 128);
    // A worker delivers five frames while the GUI thread is busy.
    std::thread worker([&] {
        for (int i = 1; i <= 5; ++i)
            emit source.newVideoFrame(frame, 40 * i, false);
    });
    // Joining before any event is handled makes sure that all five frames have been sent before
    // the player can show the first.
    worker.join();
    ASSERT_TRUE(waitFor([&] { return !spy.frames.empty(); }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(spy.frames.size(), 1u);
    // The newest frame wins: the fifth has time 40 * 5 = 200, and the other four count as dropped.
    EXPECT_EQ(player.position(), 200);
    EXPECT_EQ(player.droppedFrames(), 4u);
    // The shown frame shares the sender's buffer: no copy was made.
    EXPECT_EQ(spy.frames.front().handle(), frame.handle());
}

TEST(MediaPlayerPresentation, AZoomTargetRepaintsAtOnceWhenItsAreaMoves)
{
    // While the source is paused no new frame comes: the last one is shown
    // again, cut to the new area, without waiting.
    FrameSourceBase source;
    CorvaneMediaPlayer zoom;
    SurfaceSpy spy;
    zoom.setVideoSurface(&spy);
    zoom.setRefSourceType(&source, QUrl());
    const QVideoFrame last = planarFrame(320, 180, 16, 128, 128);
    zoom.onNewVideoFrame(last, 40, false);
    ASSERT_EQ(spy.frames.size(), 1u);
    QSignalSpy update(&zoom, &CorvaneMediaPlayer::requestVideoOutputUpdate);
    // The checks follow with no event handling in between, so the repaint has to happen within
    // this call.
    zoom.updateSurfaceViewPort(QRectF(0.5, 0.5, 0.25, 0.5));
    ASSERT_EQ(spy.frames.size(), 2u);
    EXPECT_EQ(spy.frames.back().handle(), last.handle());
    // The area is given in fractions of the 320x180 picture: 0.5 * 320 = 160 across, 0.5 * 180 =
    // 90 down, 0.25 * 320 = 80 wide and 0.5 * 180 = 90 high.
    EXPECT_EQ(spy.starts.back().viewport(), QRect(160, 90, 80, 90));
    EXPECT_EQ(update.count(), 1);
}

TEST(MediaPlayerPresentation, CloseGivesNoMediaAndClosedOnce)
{
    PlayerRig rig;
    rig.openFile("mp4");
    ASSERT_TRUE(waitFor([&] { return !rig.spy.frames.empty(); }));
    QSignalSpy closed(&rig.player, &CorvaneMediaPlayer::closed);
    QSignalSpy status(&rig.player, &CorvaneMediaPlayer::statusChanged);
    rig.player.close();
    // Counted straight after close(), so the signal must be sent within the call and not through
    // the event loop.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_GE(status.count(), 1);
    EXPECT_EQ(rig.player.status(), CorvaneMediaPlayer::NoMedia);
    EXPECT_EQ(rig.player.mediaSource(), nullptr);
    EXPECT_FALSE(rig.player.hasControl());
    EXPECT_FALSE(rig.spy.isActive());
    rig.player.close(); // nothing more to close
    EXPECT_EQ(closed.count(), 1);
    // Frames still queued from the closed source reach nobody.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

TEST(MediaPlayerPresentation, OwnContainersOpenTheirControls)
{
    // Files that are not there, and files with nothing to play: the control
    // is made, its reader says why, and the tile shows invalid media rather
    // than loading for ever.
    CorvaneTest::TempDir dir;
    CorvaneTest::WriteFile(dir.file("empty.kvx"), "");
    CorvaneTest::WriteFile(dir.file("noise.qel"), std::string(3000, '\x5a'));
    // Two paths that do not exist and two files without usable content, for both suffixes. The
    // upper-case KVX shows that the letter case of the suffix does not matter.
    for (const std::string& name :
         {std::string("/nonexistent/export.KVX"), std::string("/nonexistent/backup.qel"), dir.file("empty.kvx"),
          dir.file("noise.qel")}) {
        // No factory is set, so the player creates its real controls here.
        CorvaneMediaPlayer player;
        QSignalSpy results(&player, &CorvaneMediaPlayer::openResult);
        player.setLocalResourceType(QUrl::fromLocalFile(QString::fromStdString(name)));
        player.open();
        EXPECT_TRUE(player.hasControl()) << name;
        // A control is there as soon as open() returns, but the failure is reported later through
        // the event loop, and exactly once.
        ASSERT_TRUE(waitFor([&] { return results.count() == 1; })) << name;
        EXPECT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), MediaControlBase::ResourceError);
        EXPECT_EQ(player.status(), CorvaneMediaPlayer::Failed_InvalidMedia) << name;
        player.close();
        // Closing after a failed open also clears the failure, so the tile is back to having no
        // media.
        EXPECT_EQ(player.status(), CorvaneMediaPlayer::NoMedia) << name;
    }
}

TEST(MediaPlayerPresentation, PosStreamsOpenTheTillTextBesideTheVideo)
{
    // Each player was asked for a recorded stream with POS text first; the
    // flag that request set stays through a later live request.
    struct Case
    {
        CorvaneMediaParam::StreamType type;
        bool posFlag;
        bool withTillText;
    };
    // PosLive and PosBackup bring the till text by their type alone, even with the flag false.
    // PlaybackAuto depends on the flag of the latest request, and the last row shows that a
    // recorded request with false takes back the earlier true. LiveHigh has none although the flag
    // was set before.
    const Case cases[] = {
        {CorvaneMediaParam::PlaybackAuto, true, true},
        {CorvaneMediaParam::PosLive, false, true},
        {CorvaneMediaParam::PosBackup, false, true},
        {CorvaneMediaParam::LiveHigh, false, false},
        {CorvaneMediaParam::PlaybackAuto, false, false},
    };
    for (const Case& c : cases) {
        CorvaneMediaPlayer player;
        player.setCameraType(CorvaneMediaParam::PlaybackAuto, "0", "dev", "1", "", "", 0, 0, -1, 1.0f, false, "pos",
                             true);
        player.setCameraType(c.type, "0", "dev", "1", "", "", 0, 0, -1, 1.0f, false, "pos", c.posFlag);
        player.open();
        EXPECT_TRUE(player.hasControl()) << c.type << c.posFlag;
        // The till control is not exposed by the player, so it is looked for among the player's
        // child objects.
        const auto tills = player.findChildren<Corvane::Media::PosMediaControl*>();
        ASSERT_EQ(tills.size(), c.withTillText ? 1 : 0) << c.type << c.posFlag;
        if (c.withTillText) {
            EXPECT_EQ(tills[0]->mediaParam().posId, QStringLiteral("pos"));
        }
        player.close();
        // Looked up right after close(), so the till control must be removed within the call and
        // not by a delayed deletion.
        EXPECT_TRUE(player.findChildren<Corvane::Media::PosMediaControl*>().isEmpty()) << c.type;
    }
}

// Till text stored in a played file reaches the process-wide till-text
// reader: a receipt gives its content as it is, bytes that are not XML give
// no text.
TEST(MediaPlayerPresentation, TillTextOfAPlayedFileBecomesThePosText)
{
    PosMetaManager* tills = PosMetaManager::instance();
    ASSERT_NE(tills, nullptr);
    // Contains characters of several bytes, written as escapes so that the encoding of this source
    // does not matter. They must come through as the same text.
    const std::string receipt = "\xe9\xa0\x98\xe5\x8f\x8e\xe6\x9b\xb8 Kaffee 2,50 \xe2\x82\xac";
    struct Case
    {
        std::string name;
        std::string payload;
        QString expected;
    };
    // The first payload has two frames with content and only the first is expected as the text.
    // The second payload is given with its length and is no XML at all.
    const Case cases[] = {
        {"player-till.mov",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tt:MetadataStream><tt:POSData><tt:POSFrame><content>" + receipt
             + "</content></tt:POSFrame><tt:POSFrame><content>second</content></tt:POSFrame></tt:POSData>"
               "</tt:MetadataStream>",
         QString::fromUtf8(receipt.c_str())},
        {"player-till-garbage.mov", std::string("\x01\x02 not a receipt \xff", 18), QString()},
    };
    for (const Case& c : cases) {
        // The reader is shared by the whole process. Starting from a known text matters most for
        // the second case: it expects an empty text, which would otherwise match before the file
        // was even read.
        tills->setPosMeta(QStringLiteral("before"));
        PlayerRig rig;
        rig.player.updateOutputParam(1.0, 160, 120);
        rig.openPath(CorvaneMediaTest::DataTrackFixture(c.name, c.payload));
        EXPECT_TRUE(waitFor([&] { return tills->posMeta() == c.expected; })) << c.name << " "
                                                                              << tills->posMeta().toStdString();
        // The video has to play on in both cases; till data that cannot be read must not hold up
        // the pictures.
        EXPECT_TRUE(waitFor([&] { return rig.spy.frames.size() >= 3; })) << c.name;
        rig.player.close();
    }
}

TEST(MediaPlayerPresentation, UnknownSourceOpensNothing)
{
    CorvaneMediaPlayer player;
    QSignalSpy source(&player, &CorvaneMediaPlayer::mediaSourceChanged);
    // No source type was set beforehand. The call must leave the player as it was: no control, no
    // source signal and no failure status.
    player.open();
    EXPECT_FALSE(player.hasControl());
    EXPECT_EQ(source.count(), 0);
    EXPECT_EQ(player.status(), CorvaneMediaPlayer::NoMedia);
}

} // namespace
