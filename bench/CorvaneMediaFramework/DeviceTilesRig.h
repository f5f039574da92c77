#pragma once
// Shared by the device-tile benchmarks: GStreamer's RTSP server looping a
// pre-encoded 1080p30 H.264 clip on every channel of an emulated 16-channel
// recorder, and the real core, Qt bridge and viewer link in this process,
// logged in with the recorder connected, so that device media controls open
// their streams exactly as the viewer does. The link can wrap each open's
// frame handler to note when a frame arrives (its last RTP packet completed
// it). The set-up is the viewer's test rig's.
//
// The server sends in real time only while its clip lasts: at the end of
// the file the loop starts the timestamps again, every later frame looks
// late to the server's sink and goes out as fast as the client reads (a
// single tile then decoded about three pictures per stream frame interval).
// So the clip is encoded once for ten seconds and copied end to end, with
// continuous timestamps, to outlast the whole run, and the link counts the
// video frames the core hands over so that a benchmark can check that the
// streams came at 30 frames a second.

#include <MediaControl/CoreServiceMediaControl.h>
#include <Media/MediaSourceFrameBase.h>
#include <MediaSource/FrameSourceBase.h>
#include <QCoreServiceMediaLink.h>

#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>
#include <TestSupport.h>
#include <ViewerCoreRig.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BenchRig {

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Device;
using Corvane::Media::MediaSourceFrameBase;

constexpr int kChannels = 16;
constexpr const char* kDeviceUser = CorvaneTest::ViewerCoreRig::kDeviceUser;
constexpr const char* kDevicePassword = CorvaneTest::ViewerCoreRig::kDevicePassword;

inline std::int64_t SteadyUsec()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return CorvaneTest::PumpEventsUntil(done, timeout);
}

// Called on the core's thread for every frame of an open, before the media
// control sees it; `receiver` is the object that sent the open (the media
// control), which tells apart several streams of one channel.
using FrameTap =
    std::function<void(const QObject* receiver, const std::string& channelId, const MediaSourceFrameBase& frame)>;

class TappingLink : public Corvane::Viewer::QCoreServiceMediaLink
{
public:
    using QCoreServiceMediaLink::QCoreServiceMediaLink;
    FrameTap tap;
    // Video frames handed to every open's frame handler so far.
    std::atomic<long> videoFrames{0};

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<RequestBase>& request, CoreCall call,
                     Reply reply) override
    {
        if (auto open = std::dynamic_pointer_cast<DeviceMediaOpenRequest>(request)) {
            auto inner = open->mediaRequestInfo.mediaStreamHandler;
            const std::string channel = open->channelID;
            const QObject* opener = receiver;
            open->mediaRequestInfo.mediaStreamHandler = [this, inner, channel, opener](const auto& frame) {
                if (frame && frame->getMediaType() == 1)
                    ++videoFrames;
                if (frame && tap)
                    tap(opener, channel, *frame);
                if (inner)
                    inner(frame);
            };
        }
        QCoreServiceMediaLink::SendRequest(receiver, request, std::move(call), std::move(reply));
    }
};

// How the rig's clip is encoded (x264, 30 fps, a key frame a second).
enum class ClipKind
{
    Baseline, // the fastest preset's constrained baseline: no B-frames, CAVLC, no loop filter
    Main,     // main profile (CABAC), otherwise as Baseline
    Camera,   // as a camera encodes: High profile, two B-frames, three references, loop filter on
};

inline const char* ClipKindText(ClipKind kind)
{
    switch (kind) {
    case ClipKind::Baseline: return "constrained baseline (x264 ultrafast)";
    case ClipKind::Main: return "main profile, no B-frames, no loop filter (x264 ultrafast, CABAC)";
    case ClipKind::Camera: return "High profile, 2 B-frames, 3 references, loop filter (x264 veryfast)";
    }
    return "";
}

// The benchmarks' view of the viewer's test rig (tests/support/ViewerCoreRig.h).
class Rig
{
public:
    std::string error;

    // Encodes the clip (at least `clipSeconds` long: as long as any client
    // of the server may read it; 30 fps H.264 of `size`, 1080p unless said
    // otherwise), starts the RTSP server (with `sessionKeys` media session
    // keys per channel: one per stream of a channel open at a time) and the
    // emulated recorder, then the core, and connects and logs in.
    // `kind`: how the clip is encoded (ClipKind).
    bool start(int clipSeconds, QSize size = QSize(1920, 1080), int sessionKeys = 3,
               ClipKind kind = ClipKind::Baseline)
    {
        const std::string name = "h264-" + std::to_string(size.width()) + "x" + std::to_string(size.height());
        const std::string piece = m_clipDir.file(name + "-10s.mkv");
        const std::string clip = m_clipDir.file(name + ".mkv");
        const std::string bitrate = std::to_string(size.width() * size.height() * 2);
        if (CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size="
                                    + std::to_string(size.width()) + "x" + std::to_string(size.height())
                                    + ":rate=30 -t 10 -pix_fmt yuv420p -c:v libx264 -g 30 "
                                    + (kind == ClipKind::Camera ? "-preset veryfast -profile:v high -bf 2 -refs 3 "
                                       : kind == ClipKind::Main ? "-preset ultrafast -tune zerolatency -bf 0 "
                                                                  "-profile:v main -x264-params cabac=1 "
                                                                : "-preset ultrafast -tune zerolatency -bf 0 ")
                                    + "-b:v " + bitrate
                                    + " -maxrate " + bitrate + " -bufsize " + bitrate + " " + piece)
            != 0)
            return fail("ffmpeg could not encode the clip");
        const int copies = std::max(1, (clipSeconds + 9) / 10);
        if (CorvaneTest::RunCommand("ffmpeg -loglevel error -y -stream_loop " + std::to_string(copies - 1) + " -i "
                                    + piece + " -c copy " + clip)
            != 0)
            return fail("ffmpeg could not lengthen the clip");
        CorvaneTest::ViewerCoreRig::Options options;
        options.video = clip;
        options.channels = kChannels;
        options.sessionKeys = sessionKeys;
        options.makeLink = [](QCoreServiceManager* bridge) { return std::make_shared<TappingLink>(bridge); };
        m_rig = std::make_unique<CorvaneTest::ViewerCoreRig>(options);
        // Stored channels name their live profiles (2: H.264 1080p30, as in
        // the profile policy) and are connected before the login.
        if (!m_rig->startRecorder() || !m_rig->startCore() || !m_rig->setUp() || !m_rig->connectStoredDevice("2", "1")
            || !m_rig->logIn())
            return fail(m_rig->error());
        link = m_rig->linkAs<TappingLink>();
        // Channel 1 must come up; the others are waited for a while and
        // those still down are named (their tiles would show nothing).
        if (!m_rig->waitForLiveChannel(1, std::chrono::seconds(60)))
            return fail(m_rig->error());
        const auto isLive = [this](int channel) {
            ChannelStatus status;
            return link->FindChannelStatus("rec-1", std::to_string(channel), status)
                && (status.status == 2 || status.status == 4);
        };
        WaitFor(
            [&] {
                for (int channel = 2; channel <= kChannels; ++channel)
                    if (!isLive(channel))
                        return false;
                return true;
            },
            std::chrono::seconds(15));
        for (int channel = 2; channel <= kChannels; ++channel)
            if (!isLive(channel))
                std::fprintf(stderr, "channel %d is not live\n", channel);
        return true;
    }

    void stop()
    {
        if (m_rig)
            m_rig->stop();
    }

    std::unique_ptr<Corvane::Media::CoreServiceMediaControl> makeControl(int channel, QSize tile)
    {
        using namespace Corvane::Media;
        auto control = std::make_unique<CoreServiceMediaControl>(nullptr, false, link,
                                                                 CoreServiceFrameSource::Services{});
        CorvaneMediaParam param;
        param.setSourceType(CorvaneMediaParam::Camera);
        param.setDeviceId(QStringLiteral("rec-1"));
        param.setChannelId(QString::number(channel));
        param.setStreamType(CorvaneMediaParam::LiveHigh);
        control->setMediaParam(&param);
        control->updateOutputParam(1.0, tile.width(), tile.height());
        return control;
    }

    // The same stream for an outside client (profile 2 is the recorder's H.264
    // 1080p30), with media session key `key` (1 to `sessionKeys`): clients
    // on one key share the server's media, those on several keys do not.
    std::string rtspUrl(int channel, int key = 1) const
    {
        std::string url = m_rig->rtspUrl(channel, 2);
        const std::string first = "EMUKEY-1";
        const auto at = url.rfind(first);
        if (key != 1 && at != std::string::npos)
            url.replace(at, first.size(), "EMUKEY-" + std::to_string(key));
        return url;
    }
    std::string logs() const { return m_rig ? m_rig->logs() : std::string(); }

    std::shared_ptr<TappingLink> link;
    QObject* receiver() { return m_rig->receiver(); }

private:
    bool fail(const std::string& why)
    {
        error = why;
        return false;
    }

    CorvaneTest::TempDir m_clipDir;
    std::unique_ptr<CorvaneTest::ViewerCoreRig> m_rig;
};

} // namespace BenchRig
