#include "MediaSource/FrameSourceBase.h"

#include "SourceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Corvane::Media::FrameSourceBase;
using SourceTest::SignalCount;

namespace {

// Exposes the reply-side writers the device source uses.
class OpenSource : public FrameSourceBase
{
public:
    using FrameSourceBase::setSwingPresets;
};

TEST(FrameSourceBase, NewSourceShowsNothingYetAndAllowsEverything)
{
    FrameSourceBase source;
    EXPECT_TRUE(source.supportVideoIn());
    EXPECT_TRUE(source.supportAudioIn());
    EXPECT_FALSE(source.supportAudioOut());
    EXPECT_FALSE(source.supportPanTilt());
    EXPECT_FALSE(source.supportPlayback());
    EXPECT_FALSE(source.supportMic());
    EXPECT_FALSE(source.enablePtz());
    EXPECT_TRUE(source.permissionPlayback());
    EXPECT_TRUE(source.permissionLocalRecording());
    EXPECT_TRUE(source.permissionPtzControl());
    EXPECT_TRUE(source.permissionAudioIn());
    EXPECT_TRUE(source.permissionMic());
    EXPECT_EQ(source.videoCodec(), "None");
    EXPECT_EQ(source.audioCodec(), "None");
    EXPECT_EQ(source.videoProfile(), "None");
    EXPECT_EQ(source.speed(), 1.0f);
    EXPECT_EQ(source.status(), FrameSourceBase::NoMedia);
    EXPECT_EQ(source.streamType(), 5);

    FrameSourceBase other;
    EXPECT_EQ(source.sourceId().size(), 36);
    EXPECT_EQ(other.sourceId().size(), 36);
    EXPECT_NE(source.sourceId(), other.sourceId());
}

TEST(FrameSourceBase, ValuesSignalOnlyWhenTheyChange)
{
    OpenSource source;
    SignalCount zoom(&source, &FrameSourceBase::supportZoomChanged);
    SignalCount fps(&source, &FrameSourceBase::videoFpsChanged);
    SignalCount status(&source, &FrameSourceBase::statusChanged);
    SignalCount playback(&source, &FrameSourceBase::playbackStateChanged);
    SignalCount swingStart(&source, &FrameSourceBase::swingPanStartPresetChanged);
    SignalCount swingEnd(&source, &FrameSourceBase::swingPanEndPresetChanged);

    source.setSupportZoom(true);
    source.setSupportZoom(true);
    source.setVideoFps(29.97f);
    source.setVideoFps(29.97f);
    source.setStatus(FrameSourceBase::Loading);
    source.setStatus(FrameSourceBase::Loading);
    source.setPlaybackState(FrameSourceBase::PlayingState);
    source.setPlaybackState(FrameSourceBase::PlayingState);
    source.setSwingPresets(1, 2, 3, 4, 5, 6);

    EXPECT_EQ(zoom.count(), 1);
    EXPECT_EQ(fps.count(), 1);
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(playback.count(), 2); // every write
    EXPECT_EQ(swingStart.count(), 1);
    EXPECT_EQ(swingEnd.count(), 0); // the six change together under one signal
    EXPECT_EQ(source.swingPanTiltEndPreset(), 6);
}

TEST(FrameSourceBase, CodecLabels)
{
    const struct
    {
        int codec;
        int method;
        const char* video;
        const char* audio;
    } cases[] = {
        {1, 0, "H.265_SW", "G.711U"}, {2, 2, "H.264_CUDA", "G.711A"}, {3, 1, "MJPEG_QSV", "G.723"},
        {4, 3, "MPEG4_TBX", "G.726"}, {5, 9, "VP8_Unknown", "AAC"},   {6, 0, "VP9_SW", "UNKNOWN"},
        {7, 0, "AV1_SW", "UNKNOWN"},  {0, 0, "UNKNOWN_SW", "UNKNOWN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameSourceBase::videoCodecLabel(c.codec, c.method), c.video) << c.codec;
        EXPECT_EQ(FrameSourceBase::audioCodecName(c.codec), c.audio) << c.codec;
    }
}

} // namespace

// The worker writes the codec labels, the subtitle and the sizes while the
// player copies them on the GUI thread (a reference-counted string copied
// while it is being replaced); each read sees one whole value.
TEST(FrameSourceBase, PublishedValuesCanBeReadWhileTheWorkerWritesThem)
{
    FrameSourceBase source;
    const QString labels[] = {QStringLiteral("H.264_SW"), QStringLiteral("H.265_CUDA")};
    const QString subtitles[] = {QStringLiteral("first line"), QStringLiteral("second, longer line")};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 20000; ++i) {
            source.setVideoCodec(labels[i % 2]);
            source.setAudioCodec(labels[(i + 1) % 2]);
            source.setSubtitle(subtitles[i % 2]);
            source.setVideoSize(QSize(i % 2 ? 1920 : 640, i % 2 ? 1080 : 360));
        }
        done = true;
    });
    int reads = 0;
    while (!done.load() || reads < 1000) {
        const QString codec = source.videoCodec();
        const QString audio = source.audioCodec();
        const QString subtitle = source.subtitle();
        const QSize size = source.videoSize();
        EXPECT_TRUE(codec == labels[0] || codec == labels[1] || codec == QStringLiteral("None"));
        EXPECT_TRUE(audio == labels[0] || audio == labels[1] || audio == QStringLiteral("None"));
        EXPECT_TRUE(subtitle.isEmpty() || subtitle == subtitles[0] || subtitle == subtitles[1]);
        EXPECT_TRUE(size == QSize(0, 0) || size == QSize(640, 360) || size == QSize(1920, 1080));
        ++reads;
    }
    worker.join();
}
