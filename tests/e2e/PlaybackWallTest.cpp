// A wall of four linked playback tiles of one recorder, driven from the
// media controller's buttons with the real program: what the recorder
// receives for each command (one PLAY or PAUSE, with the range and scale the
// command means), what every tile then shows (the clock archive's pictures
// name their second), the link button, and a recorder that goes away and
// comes back while the wall plays.

#include "ClockWall.h"
#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
constexpr int kTiles = 4;
constexpr std::int64_t kMinuteMs = 60000;

class PlaybackWall : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_viewer = std::make_unique<ViewerSession>("playback-wall");
        s_peers = std::make_unique<DevicePeers>();
    }
    static void TearDownTestSuite()
    {
        s_viewer.reset();
        s_peers.reset();
    }
    static HookClient& hook() { return s_viewer->hook(); }

    // Recorded from yesterday's 06:00 to now, growing with the clock.
    static std::int64_t recordingStart()
    {
        return QDateTime(QDate::currentDate().addDays(-1), QTime(6, 0)).toMSecsSinceEpoch();
    }
    static std::string recordings()
    {
        const std::int64_t from = recordingStart() / 1000;
        const std::int64_t to = QDateTime::currentSecsSinceEpoch();
        std::string channels;
        std::string growing;
        for (int channel = 0; channel < kTiles; ++channel) {
            channels += std::string(channel ? ", " : "") + "\"" + std::to_string(channel)
                + "\": {\"ids\": [0], \"periods\": {\"0\": [[" + std::to_string(from) + ", " + std::to_string(to)
                + ", \"Normal\"]]}}";
            growing += std::string(channel ? ", " : "") + std::to_string(channel);
        }
        return "{\"channels\": {" + channels + "}, \"growRate\": 1, \"growChannels\": [" + growing + "]}";
    }

    static QJsonValue tileGet(const QString& property, int index = 0)
    {
        return hook()
            .send({{"cmd", "get"}, {"name", "videoItem"}, {"index", index}, {"property", property}})
            .value("value");
    }
    static QJsonValue controllerGet(const QString& property) { return hook().get("mediaControllerView", property); }
    static bool all(const std::function<bool(int)>& check)
    {
        for (int index = 0; index < kTiles; ++index)
            if (!check(index))
                return false;
        return true;
    }
    static std::string describe(const char* property)
    {
        std::string text;
        for (int index = 0; index < kTiles; ++index)
            text += " " + tileGet(property, index).toVariant().toString().toStdString();
        return text;
    }
    // The seconds the four tiles show, from one grab (the same moment).
    static std::vector<int> shownSeconds(const std::string& picture)
    {
        const std::string path = s_viewer->screenshotPath(picture);
        std::vector<int> seconds;
        if (!hook().grab(QString::fromStdString(path)))
            return seconds;
        const QImage image(QString::fromStdString(path));
        for (int index = 0; index < kTiles; ++index)
            seconds.push_back(TileSecond(hook(), image, index));
        return seconds;
    }
    // Every tile shows a readable second, all within `slack` seconds of
    // the first tile's (and of `want` when it is not -1).
    static bool together(const std::vector<int>& seconds, int slack, int want = -1)
    {
        if (seconds.size() != std::size_t(kTiles))
            return false;
        for (int second : seconds)
            if (second < 0 || HourDistance(second, seconds.front()) > slack
                || (want >= 0 && HourDistance(second, want) > slack))
                return false;
        return true;
    }
    static std::string text(const std::vector<int>& seconds)
    {
        std::string out;
        for (int second : seconds)
            out += " " + std::to_string(second);
        return out;
    }

    // The recorder's PLAY and PAUSE requests so far.
    static std::vector<RecorderControl> controls() { return RecorderControls(s_peers->archiveRtspLog()); }
    static std::string describe(const std::vector<RecorderControl>& list, std::size_t from = 0)
    {
        std::string out;
        for (std::size_t i = from; i < list.size(); ++i)
            out += "\n  " + list[i].method + " conn=" + std::to_string(list[i].connection) + " cseq="
                + std::to_string(list[i].cseq) + " range=" + list[i].range + " scale=" + list[i].scale + " "
                + list[i].url;
        return out;
    }

    static std::unique_ptr<ViewerSession> s_viewer;
    static std::unique_ptr<DevicePeers> s_peers;
    static bool s_ready;
};

std::unique_ptr<ViewerSession> PlaybackWall::s_viewer;
std::unique_ptr<DevicePeers> PlaybackWall::s_peers;
bool PlaybackWall::s_ready = false;

// Four live tiles of the recorder; the playback button of the focused one
// takes the linked wall to playback: each tile opens once (one PLAY on its
// own connection, at the moment five minutes back), in the wall's one
// recorder session, and all four show the same moment.
TEST_F(PlaybackWall, ThePlaybackButtonOpensEveryLinkedTileOnceAtOneMoment)
{
    ViewerSession& viewer = *s_viewer;
    // A reopen period of 2 s instead of 10, so that an outage outlasts it
    // soon (the settings file the program reads at start).
    const std::string settings = viewer.folder() + "/public/Documents/CorvaneViewer";
    std::filesystem::create_directories(settings);
    WriteFile(settings + "/viewer_settings.ini", "[Main]\nMediaReconnectPeriod=2\n");
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(s_peers->startClockArchive(recordings(), kTiles)) << s_peers->error() << s_peers->logs();
    ResourcePanel panel(viewer);
    ASSERT_TRUE(panel.registerByAddress(s_peers->archiveHttpPort())) << viewer.logTail(20000) << s_peers->logs();
    const auto rows =
        panel.waitForRows({ResourcePanel::kChannel, ResourcePanel::kCamera}, kTiles, std::chrono::seconds(30));
    ASSERT_EQ(rows.size(), std::size_t(kTiles)) << ResourcePanel::describe(panel.rows({}));
    for (int index = 0; index < kTiles; ++index)
        ASSERT_TRUE(panel.dropOnGrid(rows[std::size_t(index)].objectName, index)) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return all([](int i) { return tileGet("player.position", i).toDouble() > 0; }); },
                                    std::chrono::seconds(30)))
        << describe("player.position") << viewer.logTail(8000) << s_peers->logs();
    ASSERT_TRUE(hook().click("videoItem", {{"index", 0}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return controllerGet("focusedItemIsCamera").toBool(); },
                                    std::chrono::seconds(10)));
    ASSERT_TRUE(controllerGet("isLinkedMode").toBool());
    EXPECT_TRUE(hook().get("linkButton", "enabled").toBool());
    EXPECT_TRUE(hook().get("linkButton", "checked").toBool());
    EXPECT_EQ(QColor(hook().get("linkButtonGlyph", "color").toString()), QColor(0x00, 0xD1, 0xFF));

    const std::size_t before = controls().size();
    const double live = tileGet("player.position").toDouble();
    ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return all([](int i) { return tileGet("player.seekable", i).toBool(); }); },
                                    std::chrono::seconds(30)))
        << describe("player.seekable") << viewer.logTail(8000);
    ASSERT_TRUE(HookClient::waitFor([] { return all([](int i) { return tileGet("player.status", i).toString() == "Loaded"; }); },
                                    std::chrono::seconds(30)))
        << describe("player.status");
    // Time for a second request, were one sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto sent = controls();
    std::map<int, int> plays;
    for (std::size_t i = before; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].method, "PLAY") << describe(sent, before);
        EXPECT_NE(sent[i].url.find("/PlaybackChannel/"), std::string::npos) << describe(sent, before);
        EXPECT_NEAR(double(sent[i].rangeStartMs()), live - 5 * kMinuteMs, 3000) << describe(sent, before);
        ++plays[sent[i].connection];
    }
    EXPECT_EQ(plays.size(), std::size_t(kTiles)) << describe(sent, before);
    for (const auto& [connection, count] : plays)
        EXPECT_EQ(count, 1) << "connection " << connection << describe(sent, before);
    const QString session = tileGet("player.mediaParam.sessionId").toString();
    EXPECT_FALSE(session.isEmpty());
    for (int index = 1; index < kTiles; ++index)
        EXPECT_EQ(tileGet("player.mediaParam.sessionId", index).toString(), session) << index;
    std::vector<int> seconds;
    EXPECT_TRUE(HookClient::waitFor([&] { return together(seconds = shownSeconds("linked-playback"), 1); },
                                    std::chrono::seconds(10)))
        << "shown:" << text(seconds);
    ASSERT_TRUE(viewer.screenshot("linked-playback")) << viewer.error();
    s_ready = true;
}

// The decoders' overload protection: a machine loaded above 70 % puts the
// tiles on key frames only, and an easing load (here: the sequence pause's
// switch back) on every frame again; both changes are entries of the
// system log, so that an operator can tell why the video moves in steps.
TEST_F(PlaybackWall, TheDecodersKeyFrameModeChangesAreWrittenToTheSystemLog)
{
    if (!s_ready)
        GTEST_SKIP() << "the first case did not get the wall";
    auto decoders = [](const char* method, const QJsonArray& args = {}) {
        return hook()
            .send({{"cmd", "invoke"}, {"context", "decoderManager"}, {"method", method}, {"args", args}})
            .value("ok")
            .toBool();
    };
    auto entries = [](const char* type, std::int64_t since) {
        const std::string sql = std::string("SELECT COUNT(*) || ' ' || IFNULL(MAX(PARAMETERS), '') FROM T_SYSTEM_LOG WHERE TYPE='")
            + type + "' AND IS_SERVICE=1 AND CREATE_TIME >= " + std::to_string(since);
        std::string out;
        RunCommand("sqlite3 '" + s_viewer->folder() + "/public/Documents/CorvaneViewer/log.sqlite' \"" + sql + "\"", &out);
        return out;
    };
    // Set-up, not under test: every frame decoded to begin with.
    ASSERT_TRUE(decoders("switchFullFrameMode"));
    const std::int64_t since = QDateTime::currentMSecsSinceEpoch();
    // Four seconds of the resource monitor's samples at 95 % (the 200 ms
    // samples come at once here).
    for (int sample = 0; sample < 20; ++sample)
        ASSERT_TRUE(decoders("checkCpuUsage", QJsonArray{95.0, 0, 0, 5.0})) << hook().lastError().toStdString();
    std::string keyFrames;
    // (The machine's own load may add entries of its own.)
    EXPECT_TRUE(HookClient::waitFor([&] { return std::atoi((keyFrames = entries("SystemEvent.IFrameMode", since)).c_str()) >= 1; },
                                    std::chrono::seconds(10)))
        << "key-frames-only entries: " << keyFrames;
    // With the load it switched at (the 20 samples' average).
    EXPECT_NE(keyFrames.find("dataParameters"), std::string::npos) << keyFrames;
    EXPECT_NE(keyFrames.find("CPU"), std::string::npos) << keyFrames;
    ASSERT_TRUE(decoders("switchFullFrameMode"));
    std::string everyFrame;
    EXPECT_TRUE(HookClient::waitFor([&] { return std::atoi((everyFrame = entries("SystemEvent.FullFrameMode", since)).c_str()) >= 1; },
                                    std::chrono::seconds(10)))
        << "every-frame entries: " << everyFrame;
}

// The control bar's buttons and a click on the timeline, one after the
// other: each reaches the recorder as one request (the recorder moves the
// session's four channels together), with the position, the direction and
// the speed it means; every tile follows.
TEST_F(PlaybackWall, EachCommandReachesTheRecorderOnceAndEveryTileFollows)
{
    if (!s_ready)
        GTEST_SKIP() << "the first case did not get the wall";
    ViewerSession& viewer = *s_viewer;
    // Yesterday's 10:00-11:00 on the timeline; a click at 10:15:30.
    const std::int64_t hour = QDateTime(QDate::currentDate().addDays(-1), QTime(10, 0)).toMSecsSinceEpoch();
    const double visibleStart = controllerGet("mediaControlModel.visibleStartTime").toDouble();
    const double visibleRange = controllerGet("mediaControlModel.visibleTimeRange").toDouble();
    ASSERT_TRUE(hook()
                    .send({{"cmd", "invoke"},
                           {"name", "mediaControllerView"},
                           {"on", "mediaControlModel"},
                           {"method", "setVisibleTimeRange"},
                           {"args", QJsonArray{double(hour) - visibleStart, double(60 * kMinuteMs) - visibleRange}}})
                    .value("ok")
                    .toBool()); // the window shown is set-up, not under test
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return controllerGet("timeline.timelineStartTime").toDouble() == double(hour); }, std::chrono::seconds(5)));
    const std::int64_t target = hour + 15 * kMinuteMs + 30000;

    struct Step {
        const char* name;
        std::function<bool()> press;
        const char* method;
        std::function<bool(const RecorderControl&)> meant;
        std::function<bool()> followed;
    };
    double pausedAt = 0;
    const Step steps[] = {
        {"timeline click",
         [&] {
             const double width = hook().get("timelineMouseArea", "width").toDouble();
             return hook().click("timelineMouseArea", {{"x", double(target - hour) / double(60 * kMinuteMs) * width},
                                                       {"y", 30}});
         },
         "PLAY",
         [&](const RecorderControl& c) { return std::abs(c.rangeStartMs() - target) <= 6000 && c.scaleValue() == 1; },
         [&] {
             return all([&](int i) { return std::abs(tileGet("player.position", i).toDouble() - double(target)) < 10000; });
         }},
        {"pause", [] { return hook().click("playPauseButton"); }, "PAUSE",
         [](const RecorderControl&) { return true; },
         [&] {
             const bool paused = all([](int i) { return tileGet("player.playbackState", i).toString() == "PausedState"; });
             pausedAt = tileGet("player.position").toDouble();
             return paused;
         }},
        {"play", [] { return hook().click("playPauseButton"); }, "PLAY",
         [&](const RecorderControl& c) { return std::abs(double(c.rangeStartMs()) - pausedAt) <= 1500; },
         [&] {
             return all([&](int i) {
                 return tileGet("player.playbackState", i).toString() == "PlayingState"
                     && tileGet("player.position", i).toDouble() > pausedAt;
             });
         }},
        {"forward: x2", [] { return hook().click("forwardButton"); }, "PLAY",
         [](const RecorderControl& c) { return c.scaleValue() == 2; },
         [] { return all([](int i) { return std::abs(tileGet("player.speed", i).toDouble() - 2) < 0.01; }); }},
        {"backward: x-1", [] { return hook().click("backwardButton"); }, "PLAY",
         [](const RecorderControl& c) { return c.scaleValue() == -1; },
         [] { return all([](int i) { return std::abs(tileGet("player.speed", i).toDouble() + 1) < 0.01; }); }},
        {"forward: x1", [] { return hook().click("forwardButton"); }, "PLAY",
         [](const RecorderControl& c) { return c.scaleValue() == 1; },
         [] { return all([](int i) { return std::abs(tileGet("player.speed", i).toDouble() - 1) < 0.01; }); }},
    };
    for (const Step& step : steps) {
        const std::size_t before = controls().size();
        ASSERT_TRUE(step.press()) << step.name << ": " << hook().lastError().toStdString();
        EXPECT_TRUE(HookClient::waitFor(step.followed, std::chrono::seconds(20)))
            << step.name << ": positions" << describe("player.position") << "; states"
            << describe("player.playbackState") << "; speeds" << describe("player.speed");
        // Time for a second request, were one sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const auto sent = controls();
        ASSERT_EQ(sent.size(), before + 1) << step.name << describe(sent, before);
        EXPECT_EQ(sent.back().method, step.method) << step.name << describe(sent, before);
        EXPECT_TRUE(step.meant(sent.back())) << step.name << describe(sent, before);
        std::vector<int> seconds;
        EXPECT_TRUE(HookClient::waitFor([&] { return together(seconds = shownSeconds("command"), 1); },
                                        std::chrono::seconds(10)))
            << step.name << ": shown" << text(seconds);
    }
    std::vector<int> seconds = shownSeconds("after-commands");
    EXPECT_EQ(seconds.front() / 60, 15) << text(seconds);
    ASSERT_TRUE(viewer.screenshot("after-commands")) << viewer.error();
}

// The link button: off, the focused tile goes live alone; on again, the
// wall follows it live; its playback button then takes the wall back to
// one moment, and speed, pause and play act on all four tiles, which stay
// together.
TEST_F(PlaybackWall, TheLinkButtonUnlinksAndRelinksAndLinkedTilesStayTogether)
{
    if (!s_ready)
        GTEST_SKIP() << "the first case did not get the wall";
    ViewerSession& viewer = *s_viewer;
    ASSERT_TRUE(hook().get("linkButton", "enabled").toBool());
    ASSERT_TRUE(hook().click("linkButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return !controllerGet("isLinkedMode").toBool(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(hook().get("linkButton", "checked").toBool());
    EXPECT_FALSE(controllerGet("selectedViewingGrid.isLinkedMode").toBool());
    // On and off look apart: the accent colour when on.
    EXPECT_EQ(QColor(hook().get("linkButtonGlyph", "color").toString()), QColor(Qt::white));
    ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return controllerGet("focusedIsLive").toBool(); }, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (int index = 1; index < kTiles; ++index)
        EXPECT_TRUE(tileGet("player.seekable", index).toBool()) << "tile " << index << " left playback unlinked";
    ASSERT_TRUE(viewer.screenshot("unlinked-live")) << viewer.error();

    // Linked again: the wall takes the focused tile's live view.
    ASSERT_TRUE(hook().click("linkButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return controllerGet("isLinkedMode").toBool(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(hook().get("linkButton", "checked").toBool());
    EXPECT_TRUE(HookClient::waitFor([] { return all([](int i) { return !tileGet("player.seekable", i).toBool(); }); },
                                    std::chrono::seconds(20)))
        << "seekable:" << describe("player.seekable");

    // Playback from the focused tile: the whole wall, at one moment.
    ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return all([](int i) { return tileGet("player.seekable", i).toBool(); }); },
                                    std::chrono::seconds(20)))
        << "seekable:" << describe("player.seekable");
    std::vector<int> seconds;
    EXPECT_TRUE(HookClient::waitFor([&] { return together(seconds = shownSeconds("relinked"), 1); },
                                    std::chrono::seconds(10)))
        << "shown:" << text(seconds);
    // The timeline shows the moment played (it showed yesterday's 10:00).
    const double playing = tileGet("player.position").toDouble();
    EXPECT_LE(controllerGet("mediaControlModel.visibleStartTime").toDouble(), playing);
    EXPECT_GE(controllerGet("mediaControlModel.visibleEndTime").toDouble(), playing);
    EXPECT_TRUE(HookClient::waitFor([] { return hook().shown("seekBarMarker"); }, std::chrono::seconds(5)));

    // x2, then x4: every tile, still together after some seconds.
    ASSERT_TRUE(hook().click("forwardButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("forwardButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [] { return all([](int i) { return std::abs(tileGet("player.speed", i).toDouble() - 4) < 0.01; }); },
        std::chrono::seconds(10)))
        << "speeds:" << describe("player.speed");
    const double from = tileGet("player.position").toDouble();
    ASSERT_TRUE(HookClient::waitFor([&] { return tileGet("player.position").toDouble() > from + 8000; },
                                    std::chrono::seconds(10)));
    EXPECT_TRUE(together(seconds = shownSeconds("linked-x4"), 1)) << "shown at x4:" << text(seconds);
    ASSERT_TRUE(viewer.screenshot("linked-x4")) << viewer.error();

    // Pause: all four hold their picture; play: all four move on, together.
    ASSERT_TRUE(hook().click("playPauseButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [] { return all([](int i) { return tileGet("player.playbackState", i).toString() == "PausedState"; }); },
        std::chrono::seconds(10)))
        << "states:" << describe("player.playbackState");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::vector<int> paused = shownSeconds("linked-paused");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(shownSeconds("linked-still"), paused);
    EXPECT_TRUE(together(paused, 1)) << "paused:" << text(paused);
    ASSERT_TRUE(hook().click("playPauseButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            seconds = shownSeconds("linked-resumed");
            return together(seconds, 1) && HourDistance(seconds.front(), paused.front()) >= 4;
        },
        std::chrono::seconds(10)))
        << "paused at" << text(paused) << ", now" << text(seconds);
    // Back to x1 for what follows.
    ASSERT_TRUE(hook().click("backwardButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("forwardButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [] { return all([](int i) { return std::abs(tileGet("player.speed", i).toDouble() - 1) < 0.01; }); },
        std::chrono::seconds(10)))
        << "speeds:" << describe("player.speed");
}

// The multi-channel timeline: one row per tile, named by its camera; the
// first day of the recording period drawn where it recorded; a day chosen
// in the calendar takes every tile of the wall to that day's first
// recording.
TEST_F(PlaybackWall, TheMultiChannelTimelineNamesItsRowsAndItsCalendarDayTakesEveryTile)
{
    if (!s_ready)
        GTEST_SKIP() << "the first case did not get the wall";
    ViewerSession& viewer = *s_viewer;
    // Unlinked first: the multi-channel timeline links the wall.
    ASSERT_TRUE(hook().click("linkButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return !controllerGet("isLinkedMode").toBool(); }, std::chrono::seconds(5)));
    ASSERT_TRUE(hook().click("multiTimelineModeButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return controllerGet("isMultiTimelineMode").toBool(); },
                                    std::chrono::seconds(10)));
    EXPECT_TRUE(controllerGet("isLinkedMode").toBool());
    EXPECT_FALSE(hook().get("linkButton", "enabled").toBool());
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("multiGraphRow_" + QString::number(kTiles - 1)); },
                                    std::chrono::seconds(30)))
        << viewer.logTail(8000);
    for (int row = 0; row < kTiles; ++row)
        EXPECT_EQ(hook().get("multiGraphRowName_" + QString::number(row), "text").toString(),
                  "archive " + QString::number(row + 1));

    // Yesterday, the first day the recorder recorded (from 06:00), from the
    // calendar.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    ASSERT_TRUE(hook().click("calendarButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("calendarControlView"); }, std::chrono::seconds(10)));
    if (yesterday.month() != QDate::currentDate().month())
        ASSERT_TRUE(hook().click("calendarPrevMonth")) << hook().lastError().toStdString();
    const QString day = "calendarDay_" + QString::number(yesterday.day());
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().get(day, "inRange").toBool(); }, std::chrono::seconds(10)))
        << "the calendar does not offer yesterday";
    ASSERT_TRUE(viewer.screenshot("multi-calendar")) << viewer.error();
    ASSERT_TRUE(hook().click(day)) << hook().lastError().toStdString();
    const double first = double(recordingStart());
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            return all([&](int i) {
                const double at = tileGet("player.position", i).toDouble();
                return at >= first && at < first + 30000;
            });
        },
        std::chrono::seconds(20)))
        << "positions:" << describe("player.position") << ", yesterday's first recording at " << std::int64_t(first);
    // The calendar covers the first tiles.
    ASSERT_TRUE(hook().click("calendarClose")) << hook().lastError().toStdString();
    std::vector<int> seconds;
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return together(seconds = shownSeconds("multi-yesterday"), 1) && HourDistance(seconds.front(), 0) <= 30; },
        std::chrono::seconds(10)))
        << "shown:" << text(seconds);

    // Each row drawn from yesterday's periods: recorded at noon, not at 03:00.
    ASSERT_TRUE(HookClient::waitFor(
        [] {
            return controllerGet("mediaControlModel.visibleStartTime").toDouble()
                == double(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toMSecsSinceEpoch());
        },
        std::chrono::seconds(10)))
        << std::int64_t(controllerGet("mediaControlModel.visibleStartTime").toDouble());
    std::this_thread::sleep_for(std::chrono::milliseconds(700)); // the window animates
    const std::string path = viewer.screenshotPath("multi-rows");
    ASSERT_TRUE(hook().grab(QString::fromStdString(path)));
    const QImage image(QString::fromStdString(path));
    const double scale = image.width() / hook().windowProperty("width").toDouble();
    for (int row = 0; row < kTiles; ++row) {
        const QJsonObject g = hook()
                                  .send({{"cmd", "find"}, {"name", "multiGraphRow_" + QString::number(row)}})
                                  .value("geometry")
                                  .toObject();
        auto colourAt = [&](int hourOfDay) {
            const double x = g.value("x").toDouble() + (hourOfDay * 3600000.0) / 86400000.0 * g.value("width").toDouble();
            const double y = g.value("y").toDouble() + g.value("height").toDouble() / 2;
            return image.pixelColor(int(x * scale), int(y * scale));
        };
        const QColor noon = colourAt(12);
        const QColor night = colourAt(3);
        EXPECT_TRUE(noon.green() > 150 && noon.red() < 180) << "row " << row << " at noon: " << noon.name().toStdString();
        EXPECT_TRUE(night.green() < 100) << "row " << row << " at 03:00: " << night.name().toStdString();
    }

    // Back to one timeline.
    ASSERT_TRUE(hook().click("multiTimelineModeButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return !controllerGet("isMultiTimelineMode").toBool(); },
                                    std::chrono::seconds(10)));
}

// The recorder loses its power while the wall plays, stays away longer than
// the reopen period, and comes back: the tiles open again by themselves at
// the moments they showed (not five minutes before the present), and the
// buttons act on them again.
TEST_F(PlaybackWall, AfterARecorderOutageTheTilesPlayOnWhereTheyWere)
{
    if (!s_ready)
        GTEST_SKIP() << "the first case did not get the wall";
    ViewerSession& viewer = *s_viewer;
    ASSERT_TRUE(all([](int i) { return tileGet("player.playbackState", i).toString() == "PlayingState"; }))
        << describe("player.playbackState");
    s_peers->stopArchive();
    const auto failed = [](int i) { return tileGet("player.status", i).toString().startsWith("Failed"); };
    ASSERT_TRUE(HookClient::waitFor([&] { return all(failed); }, std::chrono::seconds(60)))
        << "statuses:" << describe("player.status") << viewer.logTail(8000);
    std::vector<double> where;
    for (int index = 0; index < kTiles; ++index)
        where.push_back(tileGet("player.position", index).toDouble());
    ASSERT_TRUE(viewer.screenshot("recorder-away")) << viewer.error();
    // The viewer knows the recorder is gone (its channels are no longer
    // normal in the tree), and the reopen period (2 s here) passes.
    ResourcePanel panel(viewer);
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            const auto rows = panel.rows({ResourcePanel::kChannel, ResourcePanel::kCamera});
            return !rows.empty() && std::none_of(rows.begin(), rows.end(), [](const ResourcePanel::Row& row) {
                return row.status == ResourcePanel::kNormal;
            });
        },
        std::chrono::seconds(60)))
        << ResourcePanel::describe(panel.rows({}));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(all(failed)) << "statuses:" << describe("player.status");

    const std::size_t before = controls().size();
    ASSERT_TRUE(s_peers->restartArchive()) << s_peers->error();
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            return all([&](int i) {
                return tileGet("player.status", i).toString() == "Loaded"
                    && tileGet("player.position", i).toDouble() > where[std::size_t(i)];
            });
        },
        std::chrono::seconds(90)))
        << "statuses:" << describe("player.status") << "; positions:" << describe("player.position") << "\n"
        << viewer.logTail(8000) << s_peers->logs();
    for (int index = 0; index < kTiles; ++index)
        EXPECT_LT(tileGet("player.position", index).toDouble(), where[std::size_t(index)] + 30000) << index;
    std::vector<int> seconds;
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            seconds = shownSeconds("recorder-back");
            return together(seconds, 1) && HourDistance(seconds.front(), SecondOfHour(std::int64_t(where[0]))) <= 30;
        },
        std::chrono::seconds(20)))
        << "shown:" << text(seconds) << ", was at " << SecondOfHour(std::int64_t(where[0]));
    ASSERT_TRUE(viewer.screenshot("recorder-back")) << viewer.error();
    // The recorder was asked for the moments the tiles had.
    const auto sent = controls();
    ASSERT_GT(sent.size(), before);
    for (std::size_t i = before; i < sent.size(); ++i)
        if (sent[i].method == "PLAY")
            EXPECT_NEAR(double(sent[i].rangeStartMs()), where[0], 5000) << describe(sent, before);

    // And the buttons act again: pause, then play.
    ASSERT_TRUE(hook().click("playPauseButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [] { return all([](int i) { return tileGet("player.playbackState", i).toString() == "PausedState"; }); },
        std::chrono::seconds(10)))
        << "states:" << describe("player.playbackState");
    ASSERT_TRUE(hook().click("playPauseButton")) << hook().lastError().toStdString();
    const double resumed = tileGet("player.position").toDouble();
    EXPECT_TRUE(HookClient::waitFor([&] { return tileGet("player.position").toDouble() > resumed + 2000; },
                                    std::chrono::seconds(10)));
}

} // namespace
} // namespace CorvaneTest
