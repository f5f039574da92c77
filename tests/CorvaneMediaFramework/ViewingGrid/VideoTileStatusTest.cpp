// Texts and forms of a video tile's error and status overlays.

#include "Player/CorvaneMediaPlayer.h"
#include "VideoTileStatus.h"

#include <gtest/gtest.h>

namespace {
using namespace Corvane::Media;
using P = CorvaneMediaPlayer;

TEST(VideoTileStatus, ErrorTexts)
{
    struct Case { int status; bool playback; const char* text; };
    const Case cases[] = {
        {P::Failed_ChannelDisconnected, false, "Camera disconnected"},
        {P::Failed_Timedout, true, "No Recording Video"},
        {P::Failed_Timedout, false, "Live Video Loss"},
        {P::Failed_InvalidMedia, true, "Media session disconnected"},
        {P::Failed_MediaDisconnected, false, "Media session disconnected"},
        {P::Failed_InvalidFormat, false, "Can not open the video file."},
        {P::Failed_NoPermission, true, "No permission"},
        {P::Failed_SessionFull, true, "Exceeded number of playback users"},
        {P::Failed_FirmwareUpdating, false, "Firmware update in progress."},
        {P::Failed_PasswordRequired, false, ""},
        {P::NoMedia, false, ""},
        {P::EndOfMedia, true, ""},
        {P::Loading, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoTileStatus::errorText(c.status, c.playback).toStdString(), c.text) << c.status;
}

TEST(VideoTileStatus, OverlayVisibilityAndPasswordEntry)
{
    EXPECT_FALSE(VideoTileStatus::errorOverlayVisible(P::Loaded));
    EXPECT_FALSE(VideoTileStatus::errorOverlayVisible(P::ReadyToLoaded));
    EXPECT_TRUE(VideoTileStatus::errorOverlayVisible(P::Loading));
    EXPECT_TRUE(VideoTileStatus::busyVisible(P::Loading));
    EXPECT_FALSE(VideoTileStatus::errorSymbolVisible(P::Loading));
    EXPECT_TRUE(VideoTileStatus::passwordEntryVisible(P::Failed_PasswordRequired, 121));
    EXPECT_FALSE(VideoTileStatus::passwordEntryVisible(P::Failed_PasswordRequired, 100));
    EXPECT_FALSE(VideoTileStatus::passwordEntryVisible(P::Failed_Timedout, 500));
    EXPECT_TRUE(VideoTileStatus::acceptablePassword(QStringLiteral("Abc-123!~{}")));
    EXPECT_FALSE(VideoTileStatus::acceptablePassword(QStringLiteral("with space")));
    EXPECT_FALSE(VideoTileStatus::acceptablePassword(QString(65, QLatin1Char('a'))));
    EXPECT_TRUE(VideoTileStatus::partnerVideoLoss(P::Failed_ChannelDisconnected, true, true));
    EXPECT_FALSE(VideoTileStatus::partnerVideoLoss(P::Failed_MediaDisconnected, true, true));
    EXPECT_FALSE(VideoTileStatus::partnerVideoLoss(P::Failed_ChannelDisconnected, false, false));
}

TEST(VideoTileStatus, StatusOverlayFollowsTheTileSize)
{
    struct Case { double w; double h; int mode; };
    for (const Case c : {Case{480, 270, VideoTileStatus::Full}, Case{400, 225, VideoTileStatus::ValuesOnly},
                         Case{100, 60, VideoTileStatus::OneLine}, Case{100, 30, VideoTileStatus::Hidden},
                         Case{479, 300, VideoTileStatus::ValuesOnly}})
        EXPECT_EQ(VideoTileStatus::overlayMode(c.w, c.h), c.mode) << c.w << "x" << c.h;
    EXPECT_EQ(VideoTileStatus::oneLine(QSize(1920, 1080), 29.97), QStringLiteral("1920x1080, 29.97"));
}

TEST(VideoTileStatus, RowsDependOnTheKindOfTile)
{
    VideoTileStatus::StreamValues v;
    v.input = QSize(1920, 1080);
    v.output = QSize(960, 540);
    v.fps = 30;
    v.kbps = 2047.6;
    v.videoCodec = "H264";
    v.audioCodec = "None";
    v.profile = "Live(H)";
    v.bufferedFrames = 3;
    v.verifiedInfo = "Unknown";

    const auto live = VideoTileStatus::rows(v, VideoTileStatus::CameraTile, true);
    ASSERT_EQ(live.size(), 8);
    EXPECT_EQ(live[0], (QStringList{"Input", "1920 x 1080"}));
    EXPECT_EQ(live[2], (QStringList{"FrameRate", "30.00 fps"}));
    EXPECT_EQ(live[3], (QStringList{"Bitrate", "2048 kbps"}));
    EXPECT_EQ(live[6], (QStringList{"Video Profile", "Live(H)"}));
    EXPECT_EQ(live[7], (QStringList{"Buffering", "3 frames"}));
    EXPECT_EQ(VideoTileStatus::rows(v, VideoTileStatus::CameraTile, false).size(), 7);
    const auto file = VideoTileStatus::rows(v, VideoTileStatus::LocalFileTile, false);
    ASSERT_EQ(file.size(), 7);
    EXPECT_EQ(file.back(), (QStringList{"Verification", "Unknown"}));
}

} // namespace
