// Commands reach the source; stream types resolve against the tile profile.

#include "Locale/QLocaleManager.h"
#include "Player/CorvaneMediaPlayer.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace Corvane::Media;
using Corvane::QLocaleManager;

// A source that records the commands it is given.
struct RecordingSource : FrameSourceBase
{
    std::vector<std::string> calls;
    void requestLastVideoFrame() override { calls.push_back("lastFrame"); }
    void devicePtzContinuous(int pan, int tilt, int zoom) override
    {
        calls.push_back("ptz " + std::to_string(pan) + "," + std::to_string(tilt) + "," + std::to_string(zoom));
    }
    void devicePtzPresetMove(int preset) override { calls.push_back("preset " + std::to_string(preset)); }
    void deviceTalk(bool on) override { calls.push_back(on ? "talk on" : "talk off"); }
    void groups(const QMap<int, QList<int>>& presets) { setGroupPresets(presets); }
};

TEST(MediaPlayerCommands, AZoomTargetForwardsToTheBorrowedSource)
{
    RecordingSource source;
    source.setPlaybackState(FrameSourceBase::PausedState);
    CorvaneMediaPlayer player;
    player.setRefSourceType(&source, QUrl());
    // Paused: the new tile asks for the last picture at once.
    ASSERT_EQ(source.calls, std::vector<std::string>{"lastFrame"});
    player.devicePtzContinuous(1, -2, 3);
    player.devicePtzPresetMove(7);
    player.deviceTalk(true);
    EXPECT_EQ(source.calls, (std::vector<std::string>{"lastFrame", "ptz 1,-2,3", "preset 7", "talk on"}));

    source.groups({{3, {5, 6}}, {1, {2}}});
    EXPECT_EQ(player.getGroupKeyList(), (QList<int>{1, 3}));
    EXPECT_EQ(player.getGroupPresetList(3), (QList<int>{5, 6}));
    EXPECT_TRUE(player.getGroupPresetList(7).isEmpty());
}

TEST(MediaPlayerCommands, WithoutASourceEverythingReadsItsDefault)
{
    CorvaneMediaPlayer player;
    player.devicePtzStop(); // nothing to reach, no crash
    player.play();
    player.seek(1000);
    EXPECT_FALSE(player.supportPanTilt());
    EXPECT_FALSE(player.permissionPlayback());
    EXPECT_TRUE(player.getGroupKeyList().isEmpty());
    EXPECT_EQ(player.videoProfile(), QStringLiteral("None"));
}

TEST(MediaPlayerCommands, ACameraTimeIsTheLocaleManagersDateAndTime)
{
    // Without a file of known length the text is the program's date and
    // 24-hour time in the current language, whatever that is.
    CorvaneMediaPlayer player;
    QLocaleManager* locale = QLocaleManager::getInstance();
    const qlonglong when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toMSecsSinceEpoch();
    for (const char* language : {"English-USA", "English-UK"}) {
        locale->setLocale(QString::fromLatin1(language));
        EXPECT_EQ(player.getDateTime24h(when), locale->getDateTime24h(when)) << language;
    }
    locale->setLocale(QStringLiteral("English-UK"));
    EXPECT_EQ(player.getDateTime24h(when), QStringLiteral("05/03/2024 14:07:09"));
    locale->setLocale(QStringLiteral("English-USA"));
    EXPECT_EQ(player.getDateTime24h(when), QStringLiteral("3/5/2024 14:07:09"));
}

TEST(MediaPlayerCommands, ATalkFailureLeavesTheMicOff)
{
    CorvaneMediaPlayer player;
    QSignalSpy errors(&player, &CorvaneMediaPlayer::talkErrorResult);
    player.onTalkResult(true, false, 1);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(player.micStatus());
}

TEST(MediaPlayerCommands, SourceChangesReachQmlQueued)
{
    RecordingSource source;
    CorvaneMediaPlayer player;
    player.setRefSourceType(&source, QUrl());
    QSignalSpy pan(&player, &CorvaneMediaPlayer::supportPanTiltChanged);
    source.setSupportPanTilt(true);
    EXPECT_EQ(pan.count(), 0); // not yet: the relay is queued
    QCoreApplication::processEvents();
    EXPECT_EQ(pan.count(), 1);
    EXPECT_TRUE(player.supportPanTilt());
}

// A camera control whose source is a plain one.
class PlainControl : public MediaControlBase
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
    mutable FrameSourceBase m_source;
};

TEST(MediaPlayerCommands, OnlyTheFocusedTilesSourceSendsSound)
{
    // The grid binds enableAudioOut to the tile's focus; the source emits
    // sound only while its flag is on.
    CorvaneMediaPlayer tiles[2];
    for (auto& tile : tiles) {
        tile.setControlFactory([](MediaControlChoice::Kind, QObject* parent, bool) -> MediaControlBase* {
            return new PlainControl(parent);
        });
        tile.setCameraType(CorvaneMediaParam::LiveHigh, QString(), QStringLiteral("dev"), QStringLiteral("1"));
    }
    tiles[0].setEnableAudioOut(true); // focused before its stream opens
    for (auto& tile : tiles)
        tile.open();
    ASSERT_TRUE(tiles[0].mediaSource() && tiles[1].mediaSource());
    EXPECT_TRUE(tiles[0].mediaSource()->enableAudioOut());
    EXPECT_FALSE(tiles[1].mediaSource()->enableAudioOut());

    tiles[0].setEnableAudioOut(false); // the focus moves
    tiles[1].setEnableAudioOut(true);
    EXPECT_FALSE(tiles[0].mediaSource()->enableAudioOut());
    EXPECT_TRUE(tiles[1].mediaSource()->enableAudioOut());

    // A zoom target borrowing the focused tile's source never changes it.
    CorvaneMediaPlayer zoom;
    zoom.setRefSourceType(tiles[1].mediaSource(), QUrl());
    zoom.setEnableAudioOut(false);
    EXPECT_TRUE(tiles[1].mediaSource()->enableAudioOut());
}

TEST(MediaPlayerCommands, AutoStreamTypesFollowTheTileProfile)
{
    struct Case
    {
        int asked;
        CorvaneMediaPlayer::ItemProfile profile;
        CorvaneMediaParam::StreamType expected;
    };
    const Case cases[] = {
        {CorvaneMediaParam::LiveAuto, CorvaneMediaPlayer::Auto, CorvaneMediaParam::LiveAuto},
        {CorvaneMediaParam::LiveAuto, CorvaneMediaPlayer::High, CorvaneMediaParam::LiveHigh},
        {CorvaneMediaParam::LiveAuto, CorvaneMediaPlayer::Low, CorvaneMediaParam::LiveLow},
        {CorvaneMediaParam::PlaybackAuto, CorvaneMediaPlayer::High, CorvaneMediaParam::PlaybackHigh},
        {CorvaneMediaParam::PlaybackAuto, CorvaneMediaPlayer::Low, CorvaneMediaParam::PlaybackLow},
        {CorvaneMediaParam::BackupLow, CorvaneMediaPlayer::High, CorvaneMediaParam::BackupLow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CorvaneMediaPlayer::resolveStreamType(c.asked, c.profile), c.expected) << c.asked;

    CorvaneMediaPlayer player;
    player.setItemProfile(CorvaneMediaPlayer::High);
    QSignalSpy seekable(&player, &CorvaneMediaPlayer::seekableChanged);
    player.setCameraType(CorvaneMediaParam::PlaybackAuto, "0", "dev", "1", "", "", 0, 0, -1, 1.0f, false, "", true);
    EXPECT_EQ(player.mediaParam()->streamType(), CorvaneMediaParam::PlaybackHigh);
    EXPECT_TRUE(player.mediaParam()->isPosPlayback());
    EXPECT_TRUE(player.seekable());
    EXPECT_EQ(seekable.count(), 1);
    // A live request leaves the POS flag as it was.
    player.setCameraType(CorvaneMediaParam::LiveAuto, "0", "dev", "1", "", "", 0, 0, -1, 1.0f, false, "", false);
    EXPECT_EQ(player.mediaParam()->streamType(), CorvaneMediaParam::LiveHigh);
    EXPECT_TRUE(player.mediaParam()->isPosPlayback());
    EXPECT_FALSE(player.seekable());
}

} // namespace
