// The device media control end to end: the real core and Qt bridge, the
// viewer's link, a recorder served by the device emulator (CGI) whose RTSP
// port leads through a relay (which can stall or drop the connection) to
// GStreamer's RTSP server streaming 30 fps H.264 with PCMU sound (the
// viewer's test rig).

#include "FakeCoreService.h" // WaitFor

#include <DecoderManager/DecoderManager.h>
#include <MediaControl/CoreServiceMediaControl.h>
#include <QCoreServiceMediaLink.h>
#include <MediaSource/MediaClock.h>
#include <Media/MediaSourceFrameBase.h>

#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>
#include <ViewerCoreRig.h>

#include <QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QVideoFrame>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace BridgeTest;
using Corvane::Media::CoreServiceFrameSource;
using Corvane::Media::CoreServiceMediaControl;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::DecoderManager;
using Corvane::Media::FFmpegHardwareProbe;
using Corvane::Media::FrameSourceBase;
using Corvane::Media::IMediaClock;
using Corvane::Media::MediaControlBase;
using Corvane::Viewer::QCoreServiceMediaLink;
using CorvaneTest::ViewerCoreRig;

namespace {

std::int64_t SteadyMsec()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The monotonic clock plus an offset the test can move forward, so that the
// ten seconds of live video loss pass at once.
class JumpClock : public IMediaClock
{
public:
    int64_t nowNs() const override { return m_steady->nowNs() + m_offset.load(); }
    void waitUntil(Corvane::Media::WakeSignal& signal, int64_t deadlineNs) override
    {
        // Short slices: a jump takes effect within one.
        const int64_t slice = m_steady->nowNs() + 20'000'000;
        const int64_t real = deadlineNs == kNoDeadline ? kNoDeadline : deadlineNs - m_offset.load();
        m_steady->waitUntil(signal, std::min(real, slice));
    }
    void jump(std::chrono::milliseconds by) { m_offset += by.count() * 1'000'000; }

private:
    std::shared_ptr<IMediaClock> m_steady = IMediaClock::steady();
    std::atomic<int64_t> m_offset{0};
};

// The viewer's link, noting when the first video frame of each open arrives
// and the RTP time of each video frame's presentation time.
class TimingLink : public QCoreServiceMediaLink
{
public:
    using QCoreServiceMediaLink::QCoreServiceMediaLink;
    std::atomic<std::int64_t> firstFrameMsec{0};

    // The stream's own clock: the presentation time moves onto the sender's
    // wall clock when its first RTCP report comes (a step of a few hundred
    // ms a couple of seconds in), the RTP time never does.
    std::int64_t rtpMsecOf(std::int64_t timestampMsec)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_rtpMsec.find(timestampMsec);
        return it == m_rtpMsec.end() ? -1 : it->second;
    }

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<RequestBase>& request, CoreCall call,
                     Reply reply) override
    {
        if (auto open = std::dynamic_pointer_cast<DeviceMediaOpenRequest>(request)) {
            auto inner = open->mediaRequestInfo.mediaStreamHandler;
            open->mediaRequestInfo.mediaStreamHandler = [this, inner](const auto& frame) {
                std::int64_t none = 0;
                if (frame && frame->getMediaType() == 1) {
                    firstFrameMsec.compare_exchange_strong(none, SteadyMsec());
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_rtpMsec[frame->timestampMsec] = frame->rtpTimestampMsec;
                }
                if (inner)
                    inner(frame);
            };
        }
        QCoreServiceMediaLink::SendRequest(receiver, request, std::move(call), std::move(reply));
    }

private:
    std::mutex m_mutex;
    std::map<std::int64_t, std::int64_t> m_rtpMsec;
};

ViewerCoreRig::Options RigOptions()
{
    ViewerCoreRig::Options options;
    // The recorder's RTSP port leads through the relay, which can stall or
    // drop the connection.
    options.relay = true;
    options.makeLink = [](QCoreServiceManager* bridge) { return std::make_shared<TimingLink>(bridge); };
    return options;
}

class MediaControlEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder is stored and connected the way the core connects its
        // stored devices at start-up, before the login that loads the cache.
        ASSERT_TRUE(m_rig.startRecorder() && m_rig.startCore() && m_rig.setUp() && m_rig.connectStoredDevice()
                    && m_rig.logIn() && m_rig.waitForLiveChannel(1))
            << m_rig.error() << m_rig.logs();
        m_link = m_rig.linkAs<TimingLink>();
        ASSERT_TRUE(m_link);
        m_link->Settings()->setLiveBufferLength(300);
    }

    void TearDown() override { m_rig.stop(); }

    std::unique_ptr<CoreServiceMediaControl> MakeControl(int streamType, QSize size,
                                                         std::shared_ptr<IMediaClock> clock = {})
    {
        CoreServiceFrameSource::Services services;
        services.clock = std::move(clock);
        services.decoderManager = m_decoders.get();
        auto control = std::make_unique<CoreServiceMediaControl>(nullptr, false, m_link, services);
        CorvaneMediaParam param;
        param.setSourceType(CorvaneMediaParam::Camera);
        param.setDeviceId(QString::fromStdString(m_rig.deviceId()));
        param.setChannelId(QString::fromStdString(ViewerCoreRig::channelId(1)));
        param.setStreamType(static_cast<CorvaneMediaParam::StreamType>(streamType));
        control->setMediaParam(&param);
        control->updateOutputParam(1.0, size.width(), size.height());
        QObject::connect(control->frameSource(), &FrameSourceBase::newVideoFrame, &m_receiver,
                         [this](const QVideoFrame&, qlonglong playbackTimeMsec, bool) {
                             m_pictures.push_back(SteadyMsec());
                             m_pictureTimes.push_back(playbackTimeMsec);
                         });
        return control;
    }

    std::size_t PicturesSince(std::int64_t msec) const
    {
        return static_cast<std::size_t>(std::count_if(m_pictures.begin(), m_pictures.end(),
                                                      [&](std::int64_t t) { return t >= msec; }));
    }

    ViewerCoreRig m_rig{RigOptions()};
    // Decoders without the processor watch: the process-wide manager goes to
    // key frames only while the whole machine is above 70 % (other builds
    // and tests), which is not what these tests are about.
    std::unique_ptr<DecoderManager> m_decoders
        = std::make_unique<DecoderManager>(std::make_shared<FFmpegHardwareProbe>(), nullptr);
    std::shared_ptr<TimingLink> m_link;
    QObject m_receiver;
    std::vector<std::int64_t> m_pictures;     // when each picture was signalled (steady ms)
    std::vector<std::int64_t> m_pictureTimes; // the stream time each picture carries
};

} // namespace

TEST_F(MediaControlEndToEnd, LiveStreamGivesThirtyPicturesASecondAfterItsBuffer)
{
    auto control = MakeControl(CorvaneMediaParam::LiveHigh, QSize(1920, 1080));
    QSignalSpy results(control.get(), &MediaControlBase::openResult);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return results.count() == 1; }, std::chrono::seconds(20))) << m_rig.logs();
    ASSERT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), MediaControlBase::NoError);
    ASSERT_TRUE(WaitFor([&] { return !m_pictures.empty(); }, std::chrono::seconds(20))) << m_rig.logs();

    // The first picture waits for the live buffer (300 ms) behind the first frame.
    const std::int64_t buffered = m_pictures.front() - m_link->firstFrameMsec.load();
    EXPECT_GE(buffered, 280);
    EXPECT_LE(buffered, 800);

    // Then one picture for each of the stream's 30 frames a second: over
    // three seconds of stream time, 30 ± 1 signals a second, none lost or
    // repeated. (The wall-clock rate is recorded too; under the sanitizers
    // on a loaded machine it wanders, so it is not asserted here.)
    ASSERT_TRUE(WaitFor([&] { return m_pictures.size() >= 150; }, std::chrono::seconds(30)));
    std::vector<std::int64_t> rtpTimes;
    for (const std::int64_t t : m_pictureTimes)
        rtpTimes.push_back(m_link->rtpMsecOf(t));
    const std::int64_t start = rtpTimes[30];
    ASSERT_GE(start, 0);
    const auto inWindow = std::count_if(rtpTimes.begin(), rtpTimes.end(), [&](std::int64_t t) {
        return t >= start && t < start + 3000;
    });
    const double streamRate = inWindow / 3.0;
    EXPECT_NEAR(streamRate, 30.0, 1.0);
    EXPECT_TRUE(std::is_sorted(m_pictureTimes.begin(), m_pictureTimes.end()));
    EXPECT_EQ(std::adjacent_find(m_pictureTimes.begin(), m_pictureTimes.end()), m_pictureTimes.end());
    RecordProperty("picturesPerStreamSecond", std::to_string(streamRate));
    const double wallRate = 119.0 * 1000.0 / static_cast<double>(m_pictures[149] - m_pictures[30]);
    RecordProperty("picturesPerSecondWallClock", std::to_string(wallRate));
    EXPECT_EQ(control->frameSource()->status(), FrameSourceBase::Loaded);
}

TEST_F(MediaControlEndToEnd, StalledStreamTimesOutAndReopens)
{
    auto clock = std::make_shared<JumpClock>();
    auto control = MakeControl(CorvaneMediaParam::LiveHigh, QSize(1920, 1080), clock);
    control->setReopenPeriods(300, 100, 200);
    QSignalSpy ids(control.get(), &MediaControlBase::mediaIdChanged);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return m_pictures.size() >= 5; }, std::chrono::seconds(20))) << m_rig.logs();

    m_rig.toggleStall();
    // Once what was in flight has been shown (no picture for 300 ms), let
    // the ten seconds of loss pass quickly.
    ASSERT_TRUE(WaitFor([&] { return SteadyMsec() - m_pictures.back() > 300; }, std::chrono::seconds(10)));
    // Simulated time runs a second per poll until the source reports the loss.
    ASSERT_TRUE(WaitFor(
        [&] {
            clock->jump(std::chrono::seconds(1));
            return control->frameSource()->status() == FrameSourceBase::Failed_Timedout;
        },
        std::chrono::seconds(20)));
    // The video-loss timer reopens the session with a new media id; once
    // the stream flows again, pictures come again.
    ASSERT_TRUE(WaitFor([&] { return ids.count() >= 2; }, std::chrono::seconds(10)));
    m_rig.toggleStall();
    const std::int64_t reopened = SteadyMsec();
    EXPECT_TRUE(WaitFor([&] { return PicturesSince(reopened) >= 5; }, std::chrono::seconds(60))) << m_rig.logs();
}

TEST_F(MediaControlEndToEnd, DroppedConnectionReopensAfterTheReconnectPeriod)
{
    auto control = MakeControl(CorvaneMediaParam::LiveHigh, QSize(1920, 1080));
    control->setReopenPeriods(700, 100, 30000);
    QSignalSpy ids(control.get(), &MediaControlBase::mediaIdChanged);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return m_pictures.size() >= 5; }, std::chrono::seconds(20))) << m_rig.logs();

    m_rig.dropConnections();
    ASSERT_TRUE(
        WaitFor([&] { return control->frameSource()->status() == FrameSourceBase::Failed_MediaDisconnected; },
                std::chrono::seconds(10)));
    const std::int64_t dropped = SteadyMsec();
    EXPECT_TRUE(control->isReopenPending());
    ASSERT_TRUE(WaitFor([&] { return ids.count() >= 2; }, std::chrono::seconds(10)));
    EXPECT_GE(SteadyMsec() - dropped, 600);
    const std::int64_t reopened = SteadyMsec();
    EXPECT_TRUE(WaitFor([&] { return PicturesSince(reopened) >= 5; }, std::chrono::seconds(20))) << m_rig.logs();
}

TEST_F(MediaControlEndToEnd, SmallTileTakesTheLowStreamAndALargeOneTheHigh)
{
    auto control = MakeControl(CorvaneMediaParam::LiveAuto, QSize(640, 360));
    control->open();
    EXPECT_EQ(control->requestStreamType(), 2); // LiveLow
    ASSERT_TRUE(WaitFor([&] { return m_pictures.size() >= 3; }, std::chrono::seconds(20))) << m_rig.logs();
    ASSERT_TRUE(control->frameSource()->supportDualStreamLive());
    control->updateOutputParam(1.0, 800, 600);
    EXPECT_TRUE(control->checkDualStream());
    EXPECT_EQ(control->requestStreamType(), 1); // LiveHigh
    EXPECT_EQ(control->frameSource()->videoProfile(), QStringLiteral("Live(H)"));
    const std::int64_t switched = SteadyMsec();
    EXPECT_TRUE(WaitFor([&] { return PicturesSince(switched) >= 3; }, std::chrono::seconds(20))) << m_rig.logs();
}
