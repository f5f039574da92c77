// The player's fisheye side: the setting's gate, the rebuild, frame routing
// through the dewarper, reference players and dewarped PTZ.

#include "Player/CorvaneMediaPlayer.h"

#include "../MediaControl/FakeMediaCoreLink.h"
#include "SurfaceSpy.h"

#include "Dewarp/ImvDewarp.h"
#include "Runnable/MediaThreadPool.h"
#include "TestSupport.h"

#include <Settings/QLocalSettings.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace {
using namespace Corvane::Media;
using PlayerTest::SurfaceSpy;

// Checks done first, so a condition that already holds returns true without running the event
// loop. Otherwise it alternates between handling this thread's events and sleeping 2 ms, which
// lets signals queued by worker threads arrive. The condition is only evaluated on the test's own
// thread. False means the deadline passed.
bool waitFor(const std::function<bool()>& done, int seconds = 10)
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

// Ten passes rather than one, because handling an event may post another. It does not wait for
// worker threads; results that come from them need waitFor().
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Builds one even grey picture. For side 512 the buffer is 262144 luma bytes plus two chroma
// planes of 65536, so 393216 bytes, and a single fill covers all three planes. The halving is
// integer division, so side should be even.
QVideoFrame fisheyeFrame(int side)
{
    const int bytes = side * side + 2 * (side / 2) * (side / 2);
    QVideoFrame frame(bytes, QSize(side, side), side, QVideoFrame::Format_YUV420P);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    std::memset(frame.bits(), 100, static_cast<size_t>(bytes));
    frame.unmap();
    return frame;
}

// A control whose source the test describes and feeds itself.
class FisheyeControl : public MediaControlBase
{
public:
    using MediaControlBase::MediaControlBase;
    FrameSourceBase* source() const override { return &m_source; }
    void open() override {}
    void close() override {}
    void setSpeed(float, qlonglong) override {}
    void seek(qlonglong) override {}
    void play(qlonglong) override {}
    void pause() override {}
    void step(bool, qlonglong) override {}
    // Mutable so that the const source() can hand out a non-const pointer. The source is part of
    // the control and goes when the control goes, so pointers to it must not outlive that.
    mutable FrameSourceBase m_source;
};

// Keeps the process-wide link of the players for one test.
struct LinkScope
{
    explicit LinkScope(std::shared_ptr<IMediaCoreLink> link) { CorvaneMediaPlayer::setCoreLink(std::move(link)); }
    // The link is static and shared by all players, so it is cleared here to keep one test's link
    // out of the next.
    ~LinkScope() { CorvaneMediaPlayer::setCoreLink(nullptr); }
};

// Member order matters: the player is declared last and so destroyed first, while the spy it
// presents to still exists. The factory captures this, so a Rig must stay where it was built.
struct Rig
{
    Rig()
    {
        MediaThreadPool::Initialize();
        // Returns the same fake for whatever kind the player chose, which lets one rig serve both
        // cameras and local files. The control is parented to the object passed in; the rig keeps
        // only a plain pointer.
        player.setControlFactory([this](MediaControlChoice::Kind, QObject* parent, bool) -> MediaControlBase* {
            return control = new FisheyeControl(parent);
        });
        player.setVideoSurface(&spy);
        player.updateOutputParam(1.0, 320, 180);
    }
    // The fisheye facts can only be set after open(), since that is what creates the control. The
    // assertion leaves just this helper when it fails, not the calling test.
    void openCamera(bool fisheye)
    {
        player.setCameraType(CorvaneMediaParam::LiveHigh, QString(), QStringLiteral("dev-1"), QStringLiteral("1"));
        player.open();
        ASSERT_NE(control, nullptr);
        control->m_source.setSupportFisheyeDewarp(fisheye);
        control->m_source.setFisheyeLocation(ImvDewarp::L_Ceiling);
        settle();
    }
    FrameSourceBase& source() { return control->m_source; }

    SurfaceSpy spy;
    FisheyeControl* control = nullptr;
    CorvaneMediaPlayer player;
};

} // namespace

TEST(MediaPlayerFisheye, TheSettingOffKeepsDewarpingOff)
{
    CorvaneTest::TempDir dir;
    CorvaneTest::WriteFile(dir.file("viewer.ini"), "[Main]\nEnableFisheye=false\n");
    auto link = std::make_shared<MediaControlTest::FakeMediaCoreLink>();
    Corvane::QLocalSettings settings(QString::fromStdString(dir.file("viewer.ini")));
    settings.loadSetting();
    ASSERT_FALSE(settings.enableFisheye());
    // The link holds a bare pointer to a local object. LinkScope is declared after settings, so
    // the process-wide link is cleared before the settings are destroyed.
    link->settings = &settings;
    LinkScope scope(link);

    Rig rig;
    rig.openCamera(true);
    EXPECT_FALSE(rig.player.supportFisheyeDewarp()); // even for a fisheye camera
    QSignalSpy changed(&rig.player, &CorvaneMediaPlayer::enableFisheyeDewarpChanged);
    // The refused request still gives one change signal although the value reads false afterwards,
    // so a listener is prompted to read it again.
    rig.player.setEnableFisheyeDewarp(true);
    EXPECT_FALSE(rig.player.enableFisheyeDewarp());
    EXPECT_EQ(rig.player.dewarper(), nullptr);
    EXPECT_EQ(changed.count(), 1);
    // Writing support stores false while the setting is off.
    rig.player.setSupportFisheyeDewarp(true);
    // openCamera() had set the source's support to true, so reading false here shows that the
    // player's write reached the source.
    EXPECT_FALSE(rig.source().supportFisheyeDewarp());
}

TEST(MediaPlayerFisheye, DewarpedFramesAreShownAndAnnounceTheirSize)
{
    LinkScope standAlone(nullptr); // no gate
    Rig rig;
    rig.openCamera(true);
    ASSERT_TRUE(rig.player.supportFisheyeDewarp());
    QSignalSpy changed(&rig.player, &CorvaneMediaPlayer::enableFisheyeDewarpChanged);
    QSignalSpy status(&rig.player, &CorvaneMediaPlayer::fisheyeDewarpStatusChanged);
    QSignalSpy setups(&rig.player, &CorvaneMediaPlayer::dewarpSetupResult);
    rig.player.setEnableFisheyeDewarp(true);
    ASSERT_NE(rig.player.dewarper(), nullptr);
    EXPECT_TRUE(rig.player.keepOriginalSize());
    EXPECT_TRUE(rig.source().fisheyeDewarpStatus());
    EXPECT_EQ(changed.count(), 1);
    // The dewarper exists as soon as the setter returns, but the status signal may need the event
    // loop, hence the wait.
    ASSERT_TRUE(waitFor([&] { return status.count() == 1; }));
    // The same value again: no signal, no rebuild.
    ImvDewarp* built = rig.player.dewarper();
    rig.player.setEnableFisheyeDewarp(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rig.player.dewarper(), built);

    // Original with no roll: shown at once as it came.
    const QVideoFrame input = fisheyeFrame(512);
    rig.player.onNewVideoFrame(input, 40, false);
    ASSERT_EQ(rig.spy.frames.size(), 1u);
    EXPECT_EQ(rig.spy.frames.back().handle(), input.handle());

    // Quad: the size is announced at once and again with the first dewarped frame.
    QSignalSpy outSize(&rig.player, &CorvaneMediaPlayer::videoOutSizeChanged);
    rig.player.setFisheyeViewMode(ImvDewarp::V_Quad);
    EXPECT_EQ(outSize.count(), 1);
    rig.player.onNewVideoFrame(fisheyeFrame(512), 80, false);
    // One frame was already shown in Original mode, so the second is the first dewarped one. It
    // has the tile's 320x180 from the rig, not the 512x512 of the input.
    ASSERT_TRUE(waitFor([&] { return rig.spy.frames.size() >= 2; }));
    EXPECT_EQ(rig.spy.frames.back().size(), QSize(320, 180));
    EXPECT_EQ(rig.player.videoOutSize(), QSize(320, 180));
    EXPECT_EQ(outSize.count(), 2);
    ASSERT_TRUE(waitFor([&] { return setups.count() >= 1; }));
    EXPECT_EQ(setups.first().at(0).toInt(), 0);

    // Dewarped PTZ: Zoom 1x brings view 1 to pan 0, tilt 0, 180 degrees.
    QSignalSpy positions(&rig.player, &CorvaneMediaPlayer::fisheyeViewPositionChanged);
    rig.player.dewarpPtzZoom1x(1);
    // Quad has four views with three values each, which makes the 12. Views are numbered from 1
    // but the vector from 0, so view 1 holds indices 0 to 2.
    ASSERT_TRUE(waitFor([&] {
        const QVector<qreal> p = rig.player.fisheyeViewPosition();
        return p.size() == 12 && p[0] == 0 && p[1] == 0 && p[2] == 180;
    }));
    EXPECT_GE(positions.count(), 1);

    // Off: the dewarper goes and the source's status follows.
    rig.player.setEnableFisheyeDewarp(false);
    EXPECT_EQ(rig.player.dewarper(), nullptr);
    EXPECT_FALSE(rig.source().fisheyeDewarpStatus());
}

// The zoom player never enables dewarping itself. It borrows the camera's source and takes the
// dewarping state from there, both when it attaches and when the state changes later.
TEST(MediaPlayerFisheye, ZoomTargetsFollowTheSourcesDewarping)
{
    LinkScope standAlone(nullptr);
    Rig rig;
    rig.openCamera(true);
    rig.player.setEnableFisheyeDewarp(true);
    ASSERT_TRUE(rig.source().fisheyeDewarpStatus());

    CorvaneMediaPlayer zoom;
    SurfaceSpy zoomSpy;
    zoom.setVideoSurface(&zoomSpy);
    zoom.setViewPort(QRectF(0.4, 0.4, 0.2, 0.2));
    QSignalSpy outline(&zoom, &CorvaneMediaPlayer::fisheyeViewPortChanged);
    // The borrowed source belongs to the rig's control. The zoom player is declared after the rig
    // and so is destroyed before the source.
    zoom.setRefSourceType(&rig.source(), QUrl());
    ASSERT_NE(zoom.dewarper(), nullptr);
    zoom.onNewVideoFrame(fisheyeFrame(512), 40, false);
    ASSERT_TRUE(waitFor([&] { return outline.count() == 1 && !zoomSpy.frames.empty(); }));
    EXPECT_EQ(outline.first().at(0).value<QVector<qreal>>().size(), 32);

    // The main tile switches off: the zoom target's dewarper goes too.
    rig.player.setEnableFisheyeDewarp(false);
    // Unlike the main player, whose dewarper is gone when its setter returns, the borrower is
    // given time to hear of the change through the event loop.
    ASSERT_TRUE(waitFor([&] { return zoom.dewarper() == nullptr; }));
    EXPECT_FALSE(zoom.fisheyeDewarpStatus());
}

TEST(MediaPlayerFisheye, LocalFileSettingsOnlyForFilesAndPtzOnlyWithADewarper)
{
    LinkScope standAlone(nullptr);
    {
        Rig camera;
        camera.openCamera(false);
        // The player is showing a camera, so settings meant for local files must leave the source
        // as it was.
        camera.player.setLocalFileFisheyeSettings(true, "CFE-5080", ImvDewarp::L_Wall, 15);
        EXPECT_FALSE(camera.source().supportFisheyeDewarp());
        // Dewarped PTZ without a dewarper does nothing.
        camera.player.dewarpPtzContinuous(1, 20, 0, 0);
        camera.player.dewarpPtzStop(1);
        camera.player.dewarpPtzZoom1x(1);
        camera.player.dewarpPtzPointMove(1, 0.5, 0.5);
        camera.player.dewarpPtzAreaMove(1, 0.1, 0.1, 0.2, 0.2);
        camera.player.dewarpPtzAbsZoom(1, 60);
        camera.player.setFisheyeViewPosition({1, 2, 3});
        // Three values were just offered with setFisheyeViewPosition(), yet nothing is kept while
        // there is no dewarper.
        EXPECT_TRUE(camera.player.fisheyeViewPosition().isEmpty());
    }
    Rig file;
    file.player.setLocalResourceType(QUrl::fromLocalFile("/tmp/clip.mp4"));
    file.player.open();
    ASSERT_NE(file.control, nullptr);
    QSignalSpy roll(&file.player, &CorvaneMediaPlayer::fisheyeRotationChanged);
    // The request is made before the source is known to be a fisheye. It is remembered: the later
    // settings call builds the dewarper without a second enable.
    file.player.setEnableFisheyeDewarp(true);
    EXPECT_EQ(file.player.dewarper(), nullptr); // not a fisheye yet
    file.player.setLocalFileFisheyeSettings(true, "CFE-5080", ImvDewarp::L_Wall, 15);
    EXPECT_TRUE(file.source().supportFisheyeDewarp());
    EXPECT_EQ(file.source().fisheyeLensType(), "CFE-5080");
    EXPECT_EQ(file.source().fisheyeLocation(), ImvDewarp::L_Wall);
    // The parameter change reaches the player and builds the dewarper.
    ASSERT_TRUE(waitFor([&] { return file.player.dewarper() != nullptr; }));
    EXPECT_FLOAT_EQ(file.player.fisheyeRotation(), 15);
    EXPECT_EQ(roll.count(), 1);
}
