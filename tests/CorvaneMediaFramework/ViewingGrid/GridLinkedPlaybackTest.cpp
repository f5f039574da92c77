// The media controller's commands on a grid of fake players: the link
// target, recorders sharing their playback, per-recorder tracks and linked
// local files.

#include "GridLinkedPlayback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Corvane::Media;

class FakeTile : public ILinkedPlaybackItem
{
public:
    enum Kind { Camera, File };
    FakeTile(Kind kind, QString device, bool playback, qint64 position, int track = -1)
        : kind(kind), device(std::move(device)), playback(playback), pos(position), track(track)
    {
    }

    Kind kind;
    QString device;
    bool playback;
    qint64 pos;
    int track;
    float rate = 1.0f;
    bool paused = false;
    bool absolute = true;
    std::vector<std::string> log;

    bool isCamera() const override { return kind == Camera; }
    bool isLocalFile() const override { return kind == File; }
    QString deviceId() const override { return device; }
    bool isPlayback() const override { return playback; }
    qint64 position() const override { return pos; }
    float speed() const override { return rate; }
    bool isPaused() const override { return paused; }
    int trackId() const override { return track; }
    bool hasAbsoluteTime() const override { return absolute; }

    void changeCameraStream(CorvaneMediaParam::StreamType type, qint64 start, qint64, int trackId, float speed,
                            bool p) override
    {
        const char* name = type == CorvaneMediaParam::LiveAuto       ? "live"
                           : type == CorvaneMediaParam::PosPlayback ? "pos"
                                                                     : "playback";
        log.push_back(std::string("open ") + name + " " + std::to_string(start) + " t" + std::to_string(trackId));
        playback = type != CorvaneMediaParam::LiveAuto;
        pos = start;
        track = trackId;
        rate = speed;
        paused = p;
    }
    void seek(qint64 position) override { log.push_back("seek " + std::to_string(position)); pos = position; }
    void play() override { log.push_back("play"); paused = false; }
    void pause() override { log.push_back("pause"); paused = true; }
    void step(bool forward) override { log.push_back(forward ? "step+" : "step-"); }
    // A recorder's new speed plays (a paused camera too); a file keeps its state.
    void setSpeed(float speed) override
    {
        log.push_back("speed " + std::to_string(int(speed * 10)));
        rate = speed;
        if (kind == Camera)
            paused = false;
    }
    void updatePlaybackStatus(bool p, float speed, int t, bool wait) override
    {
        log.push_back(std::string("state ") + (p ? "paused" : "playing") + " t" + std::to_string(t)
                      + (wait ? " wait" : ""));
        paused = p;
        rate = speed;
    }
};

using Log = std::vector<std::string>;

class LinkedPlayback : public ::testing::Test
{
protected:
    FakeTile* add(FakeTile::Kind kind, const char* device, bool playback, qint64 position, int track = -1)
    {
        tiles.push_back(std::make_unique<FakeTile>(kind, device, playback, position, track));
        QVector<ILinkedPlaybackItem*> items;
        for (auto& t : tiles)
            items << t.get();
        grid.setItems(items);
        return tiles.back().get();
    }
    void clearLogs()
    {
        for (auto& t : tiles)
            t->log.clear();
    }

    std::vector<std::unique_ptr<FakeTile>> tiles;
    GridLinkedPlayback grid;
};

TEST_F(LinkedPlayback, LinkTargetPrefersFocusThenDeviceThenAny)
{
    auto* a = add(FakeTile::Camera, "nvr1", true, 0);
    auto* b = add(FakeTile::Camera, "nvr2", true, 5000);
    auto* c = add(FakeTile::Camera, "nvr1", true, 7000);
    EXPECT_EQ(grid.linkTarget("nvr1"), c);
    EXPECT_EQ(grid.linkTarget("nvr3"), b);
    grid.setFocused(b);
    EXPECT_EQ(grid.linkTarget("nvr1"), b);
    grid.setFocused(a); // position 0: not a target
    EXPECT_EQ(grid.linkTarget("nvr1"), c);
}

TEST_F(LinkedPlayback, PauseWithoutLinkUpdatesTheRecordersOtherChannels)
{
    grid.setLinkedMode(false);
    auto* target = add(FakeTile::Camera, "nvr1", true, 1000, 2);
    auto* sameTrack = add(FakeTile::Camera, "nvr1", true, 1000, 2);
    auto* otherTrack = add(FakeTile::Camera, "nvr1", true, 1000, 3);
    auto* otherRecorder = add(FakeTile::Camera, "nvr2", true, 1000, 2);
    auto* live = add(FakeTile::Camera, "nvr1", false, 99);
    grid.mediaPause(target);
    EXPECT_EQ(target->log, Log{"pause"});
    EXPECT_EQ(sameTrack->log, Log{"state paused t2"});
    EXPECT_EQ(otherTrack->log, Log{"open playback 1000 t2"});
    EXPECT_TRUE(otherRecorder->log.empty());
    EXPECT_TRUE(live->log.empty());
}

TEST_F(LinkedPlayback, LiveFocusedTargetBringsEveryCameraLive)
{
    auto* focused = add(FakeTile::Camera, "nvr1", false, 123456);
    auto* recorded = add(FakeTile::Camera, "nvr2", true, 5000, 4);
    auto* live = add(FakeTile::Camera, "nvr3", false, 42);
    grid.setFocused(focused);
    grid.linkAllVideoChannels(nullptr);
    EXPECT_EQ(recorded->log, Log{"open live 0 t-1"});
    EXPECT_TRUE(live->log.empty());
    EXPECT_TRUE(focused->log.empty());
}

TEST_F(LinkedPlayback, PlaybackAtPositionZeroWithoutKnownPositionDoesNothing)
{
    auto* target = add(FakeTile::Camera, "nvr1", true, 0);
    auto* other = add(FakeTile::Camera, "nvr2", false, 0);
    grid.linkAllVideoChannels(target);
    EXPECT_TRUE(target->log.empty());
    EXPECT_TRUE(other->log.empty());
}

TEST_F(LinkedPlayback, SeekInLinkedModeOpensLiveCamerasOnTheirRecordersTrack)
{
    auto* target = add(FakeTile::Camera, "nvr1", true, 1000, 2);
    auto* sibling = add(FakeTile::Camera, "nvr1", false, 50);
    auto* nvr2First = add(FakeTile::Camera, "nvr2", true, 800, 7);
    auto* nvr2Live = add(FakeTile::Camera, "nvr2", false, 60);
    grid.mediaSeek(target, 5000, 2);
    EXPECT_EQ(target->log, (Log{"seek 5000"}));
    EXPECT_EQ(sibling->log, (Log{"open playback 5000 t2", "state playing t2 wait"}));
    EXPECT_EQ(nvr2Live->log, (Log{"open playback 5000 t7", "state playing t7 wait"}));
    EXPECT_EQ(nvr2First->log, (Log{"state playing t7 wait", "seek 5000"}));
}

// Linked tiles of two recorders: every command reaches each recorder once,
// through its representative (the target on its own recorder), carrying
// the target's moment, speed and pause state; the other tiles only take the
// state, as their recorder moves them.
TEST_F(LinkedPlayback, EveryCommandReachesEachRecorderOnce)
{
    struct Case {
        const char* command;
        Log target;
        Log nvr2First;
    } const cases[] = {
        {"seek", {"seek 5000"}, {"state playing t-1 wait", "seek 5000"}},
        {"play", {"play"}, {"state playing t-1 wait", "seek 1000"}},
        {"speed", {"speed 40"}, {"state playing t-1 wait", "seek 1000"}},
        {"pause", {"pause"}, {"pause"}},
    };
    for (const Case& c : cases) {
        tiles.clear();
        auto* target = add(FakeTile::Camera, "nvr1", true, 1000);
        auto* sibling = add(FakeTile::Camera, "nvr1", true, 1000);
        auto* nvr2First = add(FakeTile::Camera, "nvr2", true, 900);
        auto* nvr2Second = add(FakeTile::Camera, "nvr2", true, 900);
        for (auto* tile : {target, sibling, nvr2First, nvr2Second})
            tile->paused = std::string(c.command) == "play";
        const std::string command = c.command;
        if (command == "seek")
            grid.mediaSeek(target, 5000, -1);
        else if (command == "play")
            grid.mediaPlay(target);
        else if (command == "speed")
            grid.mediaSetSpeed(target, 4.0f);
        else
            grid.mediaPause(target);
        EXPECT_EQ(target->log, c.target) << c.command;
        EXPECT_EQ(nvr2First->log, c.nvr2First) << c.command;
        for (auto* other : {sibling, nvr2Second}) {
            ASSERT_EQ(other->log.size(), 1u) << c.command;
            EXPECT_EQ(other->log.front().rfind("state ", 0), 0u) << c.command << ": " << other->log.front();
        }
        for (auto* tile : {target, sibling, nvr2First, nvr2Second}) {
            EXPECT_EQ(tile->paused, command == "pause") << c.command;
            EXPECT_FLOAT_EQ(tile->rate, command == "speed" ? 4.0f : 1.0f) << c.command;
        }
    }
}

TEST_F(LinkedPlayback, SeekOnAnotherTrackReopensTheTarget)
{
    grid.setLinkedMode(false);
    auto* target = add(FakeTile::Camera, "nvr1", true, 1000, 2);
    grid.mediaSeek(target, 3000, 5);
    EXPECT_EQ(target->log, Log{"open playback 3000 t5"});
    target->log.clear();
    auto* live = add(FakeTile::Camera, "nvr9", false, 10);
    grid.mediaSeek(live, 3000, -1);
    EXPECT_EQ(live->log, Log{"open playback 3000 t-1"});
}

TEST_F(LinkedPlayback, SteppingThreeRecordersSendsThreeSteps)
{
    auto* a = add(FakeTile::Camera, "nvr1", true, 1000);
    auto* a2 = add(FakeTile::Camera, "nvr1", true, 1000);
    auto* b = add(FakeTile::Camera, "nvr2", true, 1000);
    auto* c = add(FakeTile::Camera, "nvr3", true, 1000);
    grid.mediaStep(a2, true);
    int steps = 0;
    for (auto* t : {a, a2, b, c})
        for (const auto& line : t->log)
            steps += line == "step+";
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(a2->log.front(), "step+");
    EXPECT_EQ(a->log, Log{"state playing t-1"});
}

// The new speed of a paused camera plays it, in one command to its
// recorder; a paused file plays first, then takes the speed.
TEST_F(LinkedPlayback, SpeedOfAPausedTargetPlaysItAndLinksTheOthers)
{
    auto* target = add(FakeTile::Camera, "nvr1", true, 1000);
    auto* other = add(FakeTile::Camera, "nvr2", true, 900);
    target->paused = true;
    other->paused = true;
    grid.mediaSetSpeed(target, 2.0f);
    EXPECT_EQ(target->log, (Log{"speed 20"}));
    EXPECT_EQ(other->log, (Log{"state playing t-1 wait", "seek 1000"}));
    EXPECT_FALSE(target->paused);
    EXPECT_FALSE(other->paused);
    EXPECT_FLOAT_EQ(other->rate, 2.0f);

    tiles.clear();
    auto* file = add(FakeTile::File, "", true, 1000);
    file->paused = true;
    grid.mediaSetSpeed(file, 2.0f);
    EXPECT_EQ(file->log, (Log{"play", "speed 20"}));
}

// Sixteen tiles of one recorder, linked: the recorder plays its session's
// channels together, so only the target commands the device; every other
// tile takes the target's speed and state, live tiles open at them.
TEST_F(LinkedPlayback, SixteenTilesOfOneRecorderFollowSpeedPauseAndStep)
{
    auto* target = add(FakeTile::Camera, "nvr1", true, 1000, 0);
    for (int index = 1; index < 16; ++index)
        add(FakeTile::Camera, "nvr1", index % 2 == 0, index % 2 == 0 ? 1000 : 0, index % 2 == 0 ? 0 : -1);
    grid.setFocused(target);
    auto deviceCommands = [&](FakeTile* tile) {
        int count = 0;
        for (const auto& line : tile->log)
            count += line.rfind("state", 0) != 0 && line.rfind("open", 0) != 0;
        return count;
    };

    grid.mediaSetSpeed(target, 4.0f);
    for (auto& tile : tiles) {
        EXPECT_TRUE(tile->playback);
        EXPECT_FLOAT_EQ(tile->rate, 4.0f);
        EXPECT_FALSE(tile->paused);
        EXPECT_EQ(tile->track, 0);
        if (tile.get() != target) {
            EXPECT_EQ(deviceCommands(tile.get()), 0) << tile->log.front();
        }
    }
    clearLogs();

    grid.mediaPause(target);
    for (auto& tile : tiles) {
        EXPECT_TRUE(tile->paused);
        EXPECT_FLOAT_EQ(tile->rate, 4.0f);
    }
    EXPECT_EQ(target->log, Log{"pause"});
    EXPECT_EQ(tiles[5]->log, Log{"state paused t0"});
    clearLogs();

    grid.mediaStep(target, true);
    EXPECT_EQ(target->log, Log{"step+"});
    for (std::size_t index = 1; index < tiles.size(); ++index)
        EXPECT_EQ(tiles[index]->log, Log{"state paused t0"}) << index;
}

TEST_F(LinkedPlayback, ReusedCameraFollowsTheTable)
{
    grid.setLinkedMode(false);
    auto* cam = add(FakeTile::Camera, "nvr1", false, 10);
    grid.reuseCamera(cam, true, 5000, 0, false, false); // track 0 counts as none
    EXPECT_EQ(cam->log, Log{"open playback 5000 t-1"});
    clearLogs();
    grid.reuseCamera(cam, true, 6000, -1, false, false);
    EXPECT_EQ(cam->log, Log{"seek 6000"});
    clearLogs();
    grid.reuseCamera(cam, true, 6000, 3, false, false);
    EXPECT_EQ(cam->log, Log{"open playback 6000 t3"});
    clearLogs();
    grid.reuseCamera(cam, true, 7000, 3, false, true);
    EXPECT_EQ(cam->log, Log{"open pos 7000 t3"});
    clearLogs();
    grid.reuseCamera(cam, false, 0, -1, false, false);
    EXPECT_EQ(cam->log, Log{"open live 0 t-1"});
}

TEST_F(LinkedPlayback, ReusedCameraInLinkedModeTakesTheLinkTargetsMoment)
{
    auto* target = add(FakeTile::Camera, "nvr1", true, 9000, 1);
    target->rate = 4.0f;
    auto* cam = add(FakeTile::Camera, "nvr1", false, 10);
    grid.reuseCamera(cam, false, 0, -1, false, false);
    ASSERT_FALSE(cam->log.empty());
    EXPECT_EQ(cam->log.front(), "open playback 9000 t-1");
    EXPECT_FLOAT_EQ(cam->rate, 4.0f);

    const auto start = grid.startStateForNewCamera("nvr1");
    EXPECT_TRUE(start.playback);
    EXPECT_EQ(start.position, 9000);
    EXPECT_FLOAT_EQ(start.speed, 4.0f);
}

TEST_F(LinkedPlayback, LinkedFilesSeekByTheirKindOfTime)
{
    grid.setMediaFileOnly(true);
    auto* a = add(FakeTile::File, "", true, 1000);
    auto* b = add(FakeTile::File, "", true, 2000);
    auto* relative1 = add(FakeTile::File, "", true, 30);
    auto* relative2 = add(FakeTile::File, "", true, 40);
    relative1->absolute = false;
    relative2->absolute = false;
    grid.mediaSeek(a, 5000, -1);
    EXPECT_EQ(a->log, Log{"seek 5000"});
    EXPECT_EQ(b->log, Log{"seek 5000"});
    EXPECT_EQ(relative1->log, Log{"seek 30"});
    EXPECT_EQ(relative2->log, Log{"seek 30"});

    clearLogs();
    grid.mediaStep(b, false);
    for (auto* t : {a, b, relative1, relative2})
        EXPECT_EQ(t->log, Log{"step-"});

    clearLogs();
    grid.setLinkedMode(false);
    grid.mediaSeek(a, 7000, -1);
    EXPECT_EQ(a->log, Log{"seek 7000"});
    EXPECT_TRUE(b->log.empty());
}

} // namespace
