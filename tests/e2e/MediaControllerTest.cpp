// The media controller under the wall with the real program: a recorder
// whose pictures show their own time as a colour code (minute and second of
// the hour), live and recorded by absolute time. A click at 10:15 on the
// timeline of the focused tile plays 10:15's picture; from live, the
// playback button starts five minutes back; back to live shows the present
// again. Bookmarks added, renamed and deleted on the timeline reach the
// recorder.

#include "ClockWall.h"
#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
constexpr std::int64_t kMinuteMs = 60000;
constexpr int kChannels = 4;
// The recorder's fifth channel, recorded on two overlapped ids.
constexpr int kOverlappedChannel = 4;
constexpr int kFirstId = 3;
constexpr int kSecondId = 5;

class MediaController : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_viewer = std::make_unique<ViewerSession>("media-controller");
        s_peers = std::make_unique<DevicePeers>();
    }
    static void TearDownTestSuite()
    {
        s_viewer.reset();
        s_peers.reset();
    }

    static HookClient& hook() { return s_viewer->hook(); }

    // The recorder's recordings: from yesterday's start to now, growing
    // with the clock, on the four channels of the wall; a fifth channel
    // records on two overlapped ids (as after the recorder's clock was set
    // back), which stop at the suite's start.
    static std::string recordings()
    {
        const std::int64_t from = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toSecsSinceEpoch();
        const std::int64_t to = QDateTime::currentSecsSinceEpoch();
        // With a gap from yesterday's 10:40 to 10:45.
        const std::int64_t gapFrom = gapStart() / 1000;
        const std::int64_t gapTo = gapEnd() / 1000;
        auto period = [](std::int64_t a, std::int64_t b) {
            return "[" + std::to_string(a) + ", " + std::to_string(b) + ", \"Normal\"]";
        };
        std::string channels;
        std::string growing;
        for (int channel = 0; channel < kChannels; ++channel) {
            channels += std::string(channel ? ", " : "") + "\"" + std::to_string(channel)
                + "\": {\"ids\": [0], \"periods\": {\"0\": [" + period(from, gapFrom) + ", " + period(gapTo, to)
                + "]}}";
            growing += std::string(channel ? ", " : "") + std::to_string(channel);
        }
        // Id 3 until yesterday's 10:40; id 5 over 10:20 to 10:30 and from
        // 10:45 on.
        const std::int64_t at1020 = (gapStart() - 20 * kMinuteMs) / 1000;
        channels += ", \"" + std::to_string(kOverlappedChannel) + "\": {\"ids\": [" + std::to_string(kFirstId) + ", "
            + std::to_string(kSecondId) + "], \"periods\": {\"" + std::to_string(kFirstId) + "\": ["
            + period(from, gapFrom) + "], \"" + std::to_string(kSecondId) + "\": [" + period(at1020, at1020 + 600)
            + ", " + period(gapTo, to) + "]}}";
        return "{\"channels\": {" + channels + "}, \"growRate\": 1, \"growChannels\": [" + growing + "]}";
    }

    static std::int64_t gapStart()
    {
        return QDateTime(QDate::currentDate().addDays(-1), QTime(10, 40)).toMSecsSinceEpoch();
    }
    static std::int64_t gapEnd()
    {
        return QDateTime(QDate::currentDate().addDays(-1), QTime(10, 45)).toMSecsSinceEpoch();
    }

    static QJsonValue tileGet(const QString& property, int index = 0)
    {
        return hook()
            .send({{"cmd", "get"}, {"name", "videoItem"}, {"index", index}, {"property", property}})
            .value("value");
    }
    static QJsonValue controllerGet(const QString& property)
    {
        return hook().get("mediaControllerView", property);
    }
    static QJsonObject controllerInvoke(const QString& method, const QJsonArray& args, const QString& on = {})
    {
        QJsonObject command{{"cmd", "invoke"}, {"name", "mediaControllerView"}, {"method", method}, {"args", args}};
        if (!on.isEmpty())
            command.insert("on", on);
        return hook().send(command);
    }

    // The second of the hour the tile shows now, -1 when unreadable.
    static int shownSecond(const std::string& picture, int index = 0)
    {
        const std::string path = s_viewer->screenshotPath(picture);
        if (!hook().grab(QString::fromStdString(path)))
            return -1;
        return secondIn(QImage(QString::fromStdString(path)), index);
    }
    // The second of the hour tile `index` shows in a grab of the window.
    static int secondIn(const QImage& image, int index)
    {
        const QJsonObject found = hook().send({{"cmd", "find"}, {"name", "videoItem"}, {"index", index}});
        const QJsonObject g = found.value("geometry").toObject();
        const double scale = image.width() / hook().windowProperty("width").toDouble();
        const QPoint centre(int((g.value("x").toDouble() + g.value("width").toDouble() / 2) * scale),
                            int((g.value("y").toDouble() + g.value("height").toDouble() / 2) * scale));
        return image.valid(centre) ? ClockSecond(image.pixelColor(centre)) : -1;
    }
    // Waits until the tile shows a picture within `slack` seconds of `want`.
    static bool waitForSecond(int want, int slack, const std::string& picture, int* seen, int index = 0)
    {
        return HookClient::waitFor(
            [&] {
                *seen = shownSecond(picture, index);
                return *seen >= 0 && HourDistance(*seen, want) <= slack;
            },
            std::chrono::seconds(30));
    }

    // The wall's tile showing the channel of that id, -1 when none.
    static int tileOf(const QString& channelId)
    {
        for (int index = 0; index < 16; ++index) {
            if (!hook().send({{"cmd", "find"}, {"name", "videoItem"}, {"index", index}}).value("found").toBool())
                break;
            if (tileGet("player.mediaParam.channelId", index).toString() == channelId)
                return index;
        }
        return -1;
    }
    // The tile of the channel recorded on two overlapped ids, dropped on
    // the wall when it is not there; focused, and playing back. -1 when it
    // could not be had.
    static int focusOverlappedTile()
    {
        int tile = s_overlappedChannelId.isEmpty() ? -1 : tileOf(s_overlappedChannelId);
        if (tile < 0) {
            std::set<QString> shown;
            int count = 0;
            for (; hook().send({{"cmd", "find"}, {"name", "videoItem"}, {"index", count}}).value("found").toBool(); ++count)
                shown.insert(tileGet("player.mediaParam.channelId", count).toString());
            ResourcePanel panel(*s_viewer);
            if (!panel.dropOnGrid(s_overlappedRow, std::min(count, 4)))
                return -1;
            HookClient::waitFor(
                [&] {
                    for (int index = 0; index <= count; ++index) {
                        const QString id = tileGet("player.mediaParam.channelId", index).toString();
                        if (!id.isEmpty() && !shown.count(id) && tileGet("player.position", index).toDouble() > 0) {
                            s_overlappedChannelId = id;
                            tile = index;
                            return true;
                        }
                    }
                    return false;
                },
                std::chrono::seconds(30));
            if (tile < 0)
                return -1;
        }
        if (!hook().click("videoItem", {{"index", tile}})
            || !HookClient::waitFor(
                [] { return controllerGet("focusedPlayer.mediaParam.channelId").toString() == s_overlappedChannelId; },
                std::chrono::seconds(10)))
            return -1;
        if (controllerGet("focusedIsLive").toBool()
            && (!hook().click("liveButton")
                || !HookClient::waitFor([] { return !controllerGet("focusedIsLive").toBool(); },
                                        std::chrono::seconds(10))))
            return -1;
        return tile;
    }
    // Right click on the timeline at `x`, then the menu's `entry`.
    static bool timelineMenu(double x, const QString& entry)
    {
        return hook().click("timelineMouseArea", {{"x", x}, {"y", 30}, {"button", "right"}})
            && HookClient::waitFor([&] { return hook().shown(entry); }, std::chrono::seconds(10))
            && hook().click(entry);
    }
    // The timeline as drawn has caught up with its window (a new window is
    // animated for half a second), so that a click lands on the time the
    // window puts there.
    static bool timelineSettled()
    {
        return HookClient::waitFor(
            [] {
                const double shownStart = hook().get("timelineControlView", "timelineStartTime").toDouble();
                const double shownEnd = hook().get("timelineControlView", "timelineEndTime").toDouble();
                const double start = controllerGet("mediaControlModel.visibleStartTime").toDouble();
                const double end = controllerGet("mediaControlModel.visibleEndTime").toDouble();
                return std::abs(shownStart - start) < 1 && std::abs(shownEnd - end) < 1;
            },
            std::chrono::seconds(5));
    }
    // Brings [from, to] into the timeline's window as an operator does: the
    // wheel over the timeline out until the window holds them (or a drag of
    // it, where the window is as wide as it goes), then the wheel in over
    // their middle until the window is a little wider than they need.
    static bool showWindow(std::int64_t from, std::int64_t to)
    {
        const double width = hook().get("timelineMouseArea", "width").toDouble();
        const double span = double(to - from);
        const double middle = (double(from) + double(to)) / 2;
        for (int turn = 0; turn < 40; ++turn) {
            if (!timelineSettled())
                return false;
            const double start = controllerGet("mediaControlModel.visibleStartTime").toDouble();
            const double range = controllerGet("mediaControlModel.visibleTimeRange").toDouble();
            const double x = (middle - start) / range * width;
            const bool holds = double(from) >= start && double(to) <= start + range;
            const double longest = controllerGet("mediaControlModel.timelineEndTime").toDouble()
                                   - controllerGet("mediaControlModel.timelineStartTime").toDouble();
            if (!holds && range < longest - 1000) {
                // Out, over the window's middle: twice as wide.
                if (!hook().wheel("timelineMouseArea", -1200, {{"x", width / 2}, {"y", 30}}))
                    return false;
                continue;
            }
            if (!holds) {
                // Dragged towards them, held still before the release (no
                // fling).
                const double dx = std::clamp(width / 2 - x, -0.4 * width, 0.4 * width);
                const double at = dx > 0 ? width * 0.05 : width * 0.95;
                if (!hook().send({{"cmd", "drag"}, {"name", "timelineMouseArea"}, {"x", at}, {"y", 30}, {"dx", dx},
                                  {"dy", 0}, {"steps", 12}, {"hold", 250}})
                         .value("ok")
                         .toBool())
                    return false;
                continue;
            }
            // The wheel keeps the time under the pointer where it is: the
            // window narrowed over their middle still holds them while it
            // is `needed` wide.
            const double share = std::max(0.05, 2 * std::min(x / width, 1 - x / width));
            const double needed = span * 1.1 / share;
            if (range <= needed * 1.3)
                return true;
            const double factor = std::max(0.5, needed / range);
            if (!hook().wheel("timelineMouseArea", int((1 - factor) * 1200), {{"x", x}, {"y", 30}}))
                return false;
        }
        return false;
    }
    // Shows yesterday's hour from `hour`:00 on the timeline.
    static bool showHour(int hour)
    {
        const std::int64_t start = QDateTime(QDate::currentDate().addDays(-1), QTime(hour, 0)).toMSecsSinceEpoch();
        return showWindow(start, start + 60 * kMinuteMs);
    }
    // A click on the timeline at time `t` of its window, as an operator
    // seeks there.
    static bool clickTimeline(std::int64_t t, const QJsonObject& extra = {})
    {
        QJsonObject command = extra;
        command.insert("x", timelineX(t));
        command.insert("y", 30);
        return timelineSettled() && hook().click("timelineMouseArea", command);
    }
    // Selects [from, to] on the timeline with two Ctrl+clicks, in a window
    // of a few minutes around it; the range selected (pixels round it).
    static std::pair<double, double> selectByCtrlClicks(std::int64_t from, std::int64_t to)
    {
        if (!showWindow(from - 4 * kMinuteMs, to + 4 * kMinuteMs))
            return {0, 0};
        const QJsonObject ctrl{{"modifiers", "ctrl"}};
        const auto selection = [] {
            return std::pair<double, double>(hook().get("timelineControlView", "selectionStartTime").toDouble(),
                                             hook().get("timelineControlView", "selectionEndTime").toDouble());
        };
        // A start left without an end is ended by the first click: then the
        // next one starts afresh.
        if (!clickTimeline(from, ctrl) || (selection().second > 0 && !clickTimeline(from, ctrl))
            || !clickTimeline(to, ctrl))
            return {0, 0};
        std::pair<double, double> selected;
        HookClient::waitFor([&] { return (selected = selection()).second > selected.first; }, std::chrono::seconds(5));
        return selected;
    }
    // The record-type filter's "playFilteredSection" switch (from the
    // control bar's filter button) turned on or off.
    static bool setAutoskip(bool on)
    {
        if (!hook().click("filterButton")
            || !HookClient::waitFor([] { return hook().shown("playFilteredSection"); }, std::chrono::seconds(10)))
            return false;
        if (hook().get("playFilteredSection", "checked").toBool() != on && !hook().click("playFilteredSection"))
            return false;
        const bool switched = HookClient::waitFor([&] { return controllerGet("controlBar.autoskip").toBool() == on; },
                                                  std::chrono::seconds(5));
        return hook().click("recordTypeFilterClose") && switched;
    }
    // Seeks the focused tile to `t` with a click on the timeline, in a
    // window of ten minutes around it.
    static bool seekByClick(std::int64_t t)
    {
        return showWindow(t - 5 * kMinuteMs, t + 5 * kMinuteMs) && clickTimeline(t);
    }
    // Whether a file's name ("…_yyyyMMdd_hhmmss_hhmmss.ext", with " (2)"
    // and so on before the extension where the name was taken) carries the
    // range [from, to]: its times are those of the first and the last
    // picture written, within a second of the range asked.
    static bool namedForRange(const QString& name, double from, double to)
    {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        QString stem = name.left(dot);
        stem.remove(QRegularExpression(QStringLiteral(" \\(\\d+\\)$")));
        const QStringList parts = stem.split(QLatin1Char('_'));
        if (dot < 0 || parts.size() < 3)
            return false;
        const QDate day = QDate::fromString(parts.at(parts.size() - 3), QStringLiteral("yyyyMMdd"));
        const QTime first = QTime::fromString(parts.at(parts.size() - 2), QStringLiteral("hhmmss"));
        const QTime last = QTime::fromString(parts.at(parts.size() - 1), QStringLiteral("hhmmss"));
        if (!day.isValid() || !first.isValid() || !last.isValid())
            return false;
        const double named = double(QDateTime(day, first).toMSecsSinceEpoch());
        const double namedEnd = double(QDateTime(day, last).toMSecsSinceEpoch());
        return std::abs(named - from) <= 1500 && std::abs(namedEnd - to) <= 1500;
    }
    // The x of time `t` on the timeline's graph (showHour's window).
    static double timelineX(std::int64_t t)
    {
        const double visibleStart = controllerGet("mediaControlModel.visibleStartTime").toDouble();
        const double visibleRange = controllerGet("mediaControlModel.visibleTimeRange").toDouble();
        return (double(t) - visibleStart) / visibleRange * hook().get("timelineMouseArea", "width").toDouble();
    }

    // The recorder's journal entries of one kind.
    static std::vector<QJsonObject> journal(const QString& kind)
    {
        std::vector<QJsonObject> entries;
        QFile file(QString::fromStdString(s_peers->journalPath("archive")));
        if (!file.open(QIODevice::ReadOnly))
            return entries;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.contains(kind))
                entries.push_back(entry);
        }
        return entries;
    }

    static std::unique_ptr<ViewerSession> s_viewer;
    static std::unique_ptr<DevicePeers> s_peers;
    static std::vector<QString> s_channelRows;
    static QString s_overlappedRow;
    static QString s_overlappedChannelId;
};

std::unique_ptr<ViewerSession> MediaController::s_viewer;
std::unique_ptr<DevicePeers> MediaController::s_peers;
std::vector<QString> MediaController::s_channelRows;
QString MediaController::s_overlappedRow;
QString MediaController::s_overlappedChannelId;

TEST_F(MediaController, ClickPlaysTheClickedTimeAndTheButtonsSwitchLiveAndPlayback)
{
    ViewerSession& viewer = *s_viewer;
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(s_peers->startClockArchive(recordings(), kChannels + 1)) << s_peers->error() << s_peers->logs();
    ResourcePanel panel(viewer);
    ASSERT_TRUE(panel.registerByAddress(s_peers->archiveHttpPort())) << viewer.logTail(20000) << s_peers->logs();
    const auto channels =
        panel.waitForRows({ResourcePanel::kChannel, ResourcePanel::kCamera}, kChannels + 1, std::chrono::seconds(30));
    ASSERT_EQ(channels.size(), std::size_t(kChannels + 1)) << ResourcePanel::describe(panel.rows({}));
    s_channelRows.clear();
    for (const auto& row : channels)
        s_channelRows.push_back(row.objectName);
    s_overlappedRow = s_channelRows.back();
    s_channelRows.pop_back();
    ASSERT_TRUE(panel.dropOnGrid(channels.front().objectName, 0)) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return tileGet("player.position").toDouble() > 0; }, std::chrono::seconds(30)))
        << viewer.logTail(8000) << s_peers->logs();
    ASSERT_TRUE(hook().click("videoItem", {{"index", 0}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return controllerGet("focusedItemIsCamera").toBool(); },
                                    std::chrono::seconds(10)));

    // Live: the present second.
    int seen = -1;
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_TRUE(waitForSecond(SecondOfHour(now), 5, "live", &seen)) << "live shows second " << seen;
    ASSERT_TRUE(viewer.screenshot("live")) << viewer.error();

    // From live, the playback button starts five minutes back.
    const double livePosition = tileGet("player.position").toDouble();
    ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return !controllerGet("focusedIsLive").toBool(); }, std::chrono::seconds(10)))
        << viewer.logTail(8000);
    const double start = tileGet("player.mediaParam.startTime").toDouble();
    EXPECT_NEAR(start, livePosition - 5 * kMinuteMs, 3000);
    EXPECT_TRUE(waitForSecond(SecondOfHour(std::int64_t(start)), 4, "playback-from-live", &seen))
        << "playback shows second " << seen << ", wanted " << SecondOfHour(std::int64_t(start));
    EXPECT_EQ(hook().get("liveButton", "text").toString(), QStringLiteral("Live"));
    ASSERT_TRUE(viewer.screenshot("playback-from-live")) << viewer.error();

    // A click at yesterday's 10:15 on the timeline plays 10:15's picture.
    const std::int64_t windowStart = QDateTime(QDate::currentDate().addDays(-1), QTime(10, 0)).toMSecsSinceEpoch();
    ASSERT_TRUE(showHour(10)) << "the timeline did not come to yesterday's 10:00";
    // Half a minute into 10:15, so that a pixel's rounding stays in the minute.
    const std::int64_t target = windowStart + 15 * kMinuteMs + 30000;
    ASSERT_TRUE(clickTimeline(target)) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return std::abs(tileGet("player.position").toDouble() - double(target)) < 30000; },
        std::chrono::seconds(20)))
        << "position " << std::int64_t(tileGet("player.position").toDouble()) << ", wanted " << target << "\n"
        << viewer.logTail(8000) << s_peers->logs();
    EXPECT_TRUE(waitForSecond(SecondOfHour(target), 10, "clicked-10-15", &seen))
        << "shows second " << seen << " of the hour, wanted " << SecondOfHour(target);
    EXPECT_EQ(seen / 60, 15) << seen;
    ASSERT_TRUE(viewer.screenshot("clicked-10-15")) << viewer.error();

    // Pause, step and play reach the tile.
    ASSERT_TRUE(hook().click("playPauseButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return !controllerGet("controlBar.isPlaying").toBool(); },
                                    std::chrono::seconds(10)));
    ASSERT_TRUE(hook().click("playPauseButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return controllerGet("controlBar.isPlaying").toBool(); },
                                    std::chrono::seconds(10)));

    // Back to live: the present again.
    ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return controllerGet("focusedIsLive").toBool(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(waitForSecond(SecondOfHour(QDateTime::currentMSecsSinceEpoch()), 6, "back-to-live", &seen))
        << "live again shows second " << seen;
    ASSERT_TRUE(viewer.screenshot("back-to-live")) << viewer.error();
}

TEST_F(MediaController, BookmarksAddedRenamedAndDeletedOnTheTimelineReachTheRecorder)
{
    ViewerSession& viewer = *s_viewer;
    if (!controllerGet("focusedItemIsCamera").toBool())
        GTEST_SKIP() << "the first case did not get a focused camera";
    // The timeline's menu at a quarter of the window: "addBookmark".
    const double graphWidth = hook().get("timelineMouseArea", "width").toDouble();
    ASSERT_TRUE(hook().click("timelineMouseArea", {{"x", graphWidth / 4}, {"y", 30}, {"button", "right"}}))
        << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("addBookmarkItem"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(viewer.screenshot("timeline-menu")) << viewer.error();
    ASSERT_TRUE(hook().click("addBookmarkItem")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkPopupView"); }, std::chrono::seconds(10)));
    // The bookmark's range: the one selected on the timeline (the first
    // case's click selected a tenth of the window around it).
    const double selectedFrom = hook().get("timelineControlView", "selectionStartTime").toDouble();
    const double selectedTo = hook().get("timelineControlView", "selectionEndTime").toDouble();
    ASSERT_GT(selectedFrom, 0);
    ASSERT_GT(selectedTo, selectedFrom);
    ASSERT_TRUE(hook().retype("bookmarkPopupName", QStringLiteral("Gate opened"))) << hook().lastError().toStdString();
    ASSERT_TRUE(viewer.screenshot("bookmark-popup")) << viewer.error();
    ASSERT_TRUE(hook().click("bookmarkPopupOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return journal("bookmark").size() >= 1; }, std::chrono::seconds(20)))
        << viewer.logTail(8000);
    const QJsonObject added = journal("bookmark").front().value("bookmark").toObject();
    EXPECT_EQ(added.value("Name").toString(), QStringLiteral("Gate opened"));
    // The recorder got that range (to its second).
    const auto utcMs = [](const QJsonValue& text) {
        const QDateTime time = QDateTime::fromString(text.toString(), Qt::ISODate);
        return time.isValid() ? double(time.toMSecsSinceEpoch()) : 0.0;
    };
    EXPECT_NEAR(utcMs(added.value("FromDate")), selectedFrom, 1000)
        << added.value("FromDate").toString().toStdString() << " for " << std::int64_t(selectedFrom);
    EXPECT_NEAR(utcMs(added.value("ToDate")), selectedTo, 1000)
        << added.value("ToDate").toString().toStdString() << " for " << std::int64_t(selectedTo);
    const QString id = added.value("BkID").toString();

    // The recorder's event shows it on the timeline; renamed from its menu.
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkMarker_0"); }, std::chrono::seconds(30)))
        << "rows: "
        << controllerInvoke("rowCount", {}, "bookmarkModel").value("value").toVariant().toString().toStdString()
        << " " << QJsonDocument(hook().send({{"cmd", "find"}, {"name", "bookmarkMarker_0"}})).toJson().toStdString()
        << viewer.logTail(8000);
    ASSERT_TRUE(viewer.screenshot("bookmark-marker")) << viewer.error();
    // Low on the marker: the seek bar's handle (at the bookmark's start,
    // where the new bookmark sought) covers its top.
    ASSERT_TRUE(hook().click("bookmarkMarker_0", {{"button", "right"}, {"y", 9}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkEditItem"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook().click("bookmarkEditItem")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkPopupView"); }, std::chrono::seconds(10)));
    // Renaming keeps the bookmark's times: its date and time editors are off.
    for (const char* editor : {"bookmarkPopupFromDate", "bookmarkPopupFromTime", "bookmarkPopupToDate", "bookmarkPopupToTime"})
        EXPECT_FALSE(hook().get(editor, "enabled").toBool()) << editor;
    ASSERT_TRUE(hook().retype("bookmarkPopupName", QStringLiteral("Gate closed"))) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("bookmarkPopupOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return journal("bookmark").size() >= 2; }, std::chrono::seconds(20)));
    const QJsonObject renamed = journal("bookmark")[1].value("bookmark").toObject();
    EXPECT_EQ(renamed.value("action").toString(), QStringLiteral("update"));
    EXPECT_EQ(renamed.value("BkID").toString(), id);
    EXPECT_EQ(renamed.value("Name").toString(), QStringLiteral("Gate closed"));

    // Deleted after the confirmation.
    // Low on the marker: the seek bar's handle (at the bookmark's start,
    // where the new bookmark sought) covers its top.
    ASSERT_TRUE(hook().click("bookmarkMarker_0", {{"button", "right"}, {"y", 9}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkDeleteItem"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook().click("bookmarkDeleteItem")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkDeleteConfirm"); }, std::chrono::seconds(10)));
    EXPECT_EQ(hook().get("bookmarkDeleteName", "text").toString(), QStringLiteral("Gate closed"));
    ASSERT_TRUE(viewer.screenshot("bookmark-delete")) << viewer.error();
    ASSERT_TRUE(hook().click("bookmarkDeleteOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return journal("bookmark").size() >= 3; }, std::chrono::seconds(20)));
    const QJsonObject removed = journal("bookmark")[2].value("bookmark").toObject();
    EXPECT_EQ(removed.value("action").toString(), QStringLiteral("remove"));
    EXPECT_EQ(removed.value("BkID").toString(), id);
    EXPECT_TRUE(HookClient::waitFor([] { return !hook().shown("bookmarkMarker_0"); }, std::chrono::seconds(30)));
}

// A bookmark added from the timeline's menu takes the times typed into its
// date and time editors: a new start seeks the tile there and moves the
// selected range's start; the recorder receives the typed range.
TEST_F(MediaController, ABookmarkAddedFromTheTimelineTakesTheTimesTypedIntoItsEditors)
{
    ViewerSession& viewer = *s_viewer;
    if (!controllerGet("focusedItemIsCamera").toBool())
        GTEST_SKIP() << "the first case did not get a focused camera";
    const double width = hook().get("timelineMouseArea", "width").toDouble();
    ASSERT_TRUE(timelineMenu(width / 3, "addBookmarkItem")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkPopupView"); }, std::chrono::seconds(10)));
    // The range the menu gave, in the editors.
    const double start = hook().get("timelineControlView", "selectionStartTime").toDouble();
    EXPECT_EQ(hook().get("bookmarkPopupFromDate", "text").toString(),
              QDateTime::fromMSecsSinceEpoch(qint64(start)).date().toString(Qt::ISODate));
    EXPECT_EQ(hook().get("bookmarkPopupFromTime", "text").toString(),
              QDateTime::fromMSecsSinceEpoch(qint64(start)).time().toString(QStringLiteral("hh:mm:ss")));
    for (const char* editor : {"bookmarkPopupFromDate", "bookmarkPopupFromTime", "bookmarkPopupToDate", "bookmarkPopupToTime"})
        EXPECT_TRUE(hook().get(editor, "enabled").toBool()) << editor;

    // From yesterday's 10:20:00: the tile plays 10:20 and the selection
    // starts there; to 10:26:30.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const std::int64_t from = QDateTime(yesterday, QTime(10, 20)).toMSecsSinceEpoch();
    const std::int64_t to = QDateTime(yesterday, QTime(10, 26, 30)).toMSecsSinceEpoch();
    // Over the editor's whole text, as an operator selects it and types.
    auto typeIn = [](const QString& editor, const QString& digits) {
        return hook().key(editor, "Ctrl+A") && hook().type(editor, digits) && hook().key(editor, "Return");
    };
    const QString day = yesterday.toString(QStringLiteral("yyyyMMdd"));
    ASSERT_TRUE(typeIn("bookmarkPopupFromDate", day)) << hook().lastError().toStdString();
    ASSERT_TRUE(typeIn("bookmarkPopupFromTime", QStringLiteral("102000"))) << hook().lastError().toStdString();
    EXPECT_EQ(hook().get("bookmarkPopupFromTime", "text").toString(), QStringLiteral("10:20:00"));
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return std::abs(tileGet("player.position").toDouble() - double(from)) < 5000; }, std::chrono::seconds(20)))
        << std::int64_t(tileGet("player.position").toDouble()) << ", wanted " << from;
    EXPECT_EQ(hook().get("timelineControlView", "selectionStartTime").toDouble(), double(from));
    ASSERT_TRUE(typeIn("bookmarkPopupToDate", day)) << hook().lastError().toStdString();
    ASSERT_TRUE(typeIn("bookmarkPopupToTime", QStringLiteral("102630"))) << hook().lastError().toStdString();
    EXPECT_EQ(hook().get("bookmarkPopupToTime", "text").toString(), QStringLiteral("10:26:30"));
    EXPECT_EQ(hook().get("timelineControlView", "selectionEndTime").toDouble(), double(to));
    ASSERT_TRUE(hook().retype("bookmarkPopupName", QStringLiteral("Delivery"))) << hook().lastError().toStdString();
    ASSERT_TRUE(viewer.screenshot("bookmark-editors")) << viewer.error();
    const std::size_t before = journal("bookmark").size();
    ASSERT_TRUE(hook().click("bookmarkPopupOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return journal("bookmark").size() > before; }, std::chrono::seconds(20)))
        << viewer.logTail(8000);
    const QJsonObject added = journal("bookmark")[before].value("bookmark").toObject();
    EXPECT_EQ(added.value("Name").toString(), QStringLiteral("Delivery"));
    auto utc = [](std::int64_t ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddThh:mm:ssZ"));
    };
    EXPECT_EQ(added.value("FromDate").toString(), utc(from));
    EXPECT_EQ(added.value("ToDate").toString(), utc(to));
    // The tile (under the pop-up until now) plays on from 10:20.
    int seen = -1;
    EXPECT_TRUE(waitForSecond(SecondOfHour(from) + 10, 12, "bookmark-from", &seen)) << "shows second " << seen;
}

TEST_F(MediaController, LinkedCamerasFollowSpeedPauseAndSteps)
{
    ViewerSession& viewer = *s_viewer;
    if (s_channelRows.size() != std::size_t(kChannels) || !controllerGet("focusedItemIsCamera").toBool())
        GTEST_SKIP() << "the first case did not get the recorder's channels";
    ResourcePanel panel(viewer);
    // The focused tile plays back; three more cameras join the wall.
    if (controllerGet("focusedIsLive").toBool()) {
        ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
    }
    for (int index = 1; index < kChannels; ++index)
        ASSERT_TRUE(panel.dropOnGrid(s_channelRows[std::size_t(index)], index)) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return tileGet("player.position", kChannels - 1).toDouble() > 0; },
                                    std::chrono::seconds(30)))
        << viewer.logTail(8000) << s_peers->logs() << (viewer.screenshot("linked-tiles") ? "" : "");
    ASSERT_TRUE(hook().click("videoItem", {{"index", 0}})) << hook().lastError().toStdString();
    ASSERT_TRUE(controllerGet("isLinkedMode").toBool());
    // Turning linked mode off and on links the wall to the focused tile.
    ASSERT_TRUE(hook().click("linkButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("linkButton")) << hook().lastError().toStdString();
    auto all = [](const std::function<bool(int)>& check) {
        for (int index = 0; index < kChannels; ++index)
            if (!check(index))
                return false;
        return true;
    };
    ASSERT_TRUE(HookClient::waitFor([&] { return all([](int i) { return tileGet("player.seekable", i).toBool(); }); },
                                    std::chrono::seconds(20)))
        << "not every tile plays back";

    // x1 -> x2 -> x4 from the control bar: every tile.
    ASSERT_TRUE(hook().click("forwardButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("forwardButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return all([](int i) { return std::abs(tileGet("player.speed", i).toDouble() - 4) < 0.01; }); },
        std::chrono::seconds(10)))
        << tileGet("player.speed", 0).toDouble() << " " << tileGet("player.speed", 1).toDouble() << " "
        << tileGet("player.speed", 2).toDouble() << " " << tileGet("player.speed", 3).toDouble();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The tiles show the same recorded moment, give or take the peers' start.
    // One grab: every tile at the same moment.
    const std::string grabbed = viewer.screenshotPath("linked-x4-grab");
    ASSERT_TRUE(hook().grab(QString::fromStdString(grabbed)));
    const QImage image(QString::fromStdString(grabbed));
    std::vector<int> seconds;
    for (int index = 0; index < kChannels; ++index)
        seconds.push_back(secondIn(image, index));
    for (int index = 1; index < kChannels; ++index)
        EXPECT_LE(HourDistance(seconds[0], seconds[std::size_t(index)]), 6)
            << seconds[0] << " vs " << seconds[std::size_t(index)] << " (tile " << index << ")"
            << (index == kChannels - 1 && HourDistance(seconds[0], seconds[std::size_t(index)]) > 6 ? s_peers->logs()
                                                                                                   : std::string());
    ASSERT_TRUE(viewer.screenshot("linked-x4")) << viewer.error();

    // Pause: every tile; a step forward moves the focused one.
    ASSERT_TRUE(hook().click("playPauseButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            return all([](int i) { return tileGet("player.playbackState", i).toString() == "PausedState"; });
        },
        std::chrono::seconds(10)));
    const double before = tileGet("player.position").toDouble();
    ASSERT_TRUE(hook().click("forwardButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return tileGet("player.position").toDouble() > before; },
                                    std::chrono::seconds(10)))
        << std::int64_t(before) << " " << std::int64_t(tileGet("player.position").toDouble());
    ASSERT_TRUE(viewer.screenshot("linked-paused")) << viewer.error();

    // A linked wall of live tiles switched to playback by the focused tile's
    // button, then x4: every tile plays at x4 and moves on, pauses and steps.
    ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return all([](int i) { return !tileGet("player.seekable", i).toBool(); }); },
                                    std::chrono::seconds(20)))
        << "not every tile went live";
    ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return all([](int i) { return tileGet("player.seekable", i).toBool(); }); },
                                    std::chrono::seconds(20)))
        << "not every tile plays back again";
    // The wall is one playback session on the recorder: every tile opens
    // under the wall's id.
    const QString session = tileGet("player.mediaParam.sessionId").toString();
    EXPECT_FALSE(session.isEmpty());
    for (int index = 1; index < kChannels; ++index)
        EXPECT_EQ(tileGet("player.mediaParam.sessionId", index).toString(), session) << "tile " << index;
    auto describe = [](const char* property) {
        std::string text;
        for (int index = 0; index < kChannels; ++index)
            text += " " + tileGet(property, index).toVariant().toString().toStdString();
        return text;
    };
    ASSERT_TRUE(hook().click("forwardButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("forwardButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return all([](int i) { return std::abs(tileGet("player.speed", i).toDouble() - 4) < 0.01; }); },
        std::chrono::seconds(10)))
        << "speeds:" << describe("player.speed") << "; states:" << describe("player.playbackState");
    std::vector<double> from;
    for (int index = 0; index < kChannels; ++index)
        from.push_back(tileGet("player.position", index).toDouble());
    // Four seconds of wall time at x4: well over eight recorded seconds each.
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            for (int index = 0; index < kChannels; ++index)
                if (tileGet("player.position", index).toDouble() < from[std::size_t(index)] + 8000)
                    return false;
            return true;
        },
        std::chrono::seconds(8)))
        << "positions:" << describe("player.position") << " from " << std::int64_t(from[0]);
    ASSERT_TRUE(hook().click("playPauseButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            return all([](int i) { return tileGet("player.playbackState", i).toString() == "PausedState"; });
        },
        std::chrono::seconds(10)))
        << "states:" << describe("player.playbackState");
    std::vector<double> paused;
    for (int index = 0; index < kChannels; ++index)
        paused.push_back(tileGet("player.position", index).toDouble());
    ASSERT_TRUE(hook().click("forwardButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            for (int index = 0; index < kChannels; ++index)
                if (tileGet("player.position", index).toDouble() <= paused[std::size_t(index)])
                    return false;
            return true;
        },
        std::chrono::seconds(10)))
        << "positions after the step:" << describe("player.position");
    ASSERT_TRUE(viewer.screenshot("linked-relinked-stepped")) << viewer.error();
}

TEST_F(MediaController, MultiChannelRowsAskOneTimelinePerDayAndShowTheCalendar)
{
    ViewerSession& viewer = *s_viewer;
    if (s_channelRows.size() != std::size_t(kChannels) || !controllerGet("focusedItemIsCamera").toBool())
        GTEST_SKIP() << "the first case did not get the recorder's channels";
    const std::size_t before = journal("recording").size();
    auto timelineAsks = [&] {
        std::vector<QJsonObject> asks;
        const auto entries = journal("recording");
        for (std::size_t i = before; i < entries.size(); ++i)
            if (entries[i].value("recording").toString() == QLatin1String("timeline"))
                asks.push_back(entries[i]);
        return asks;
    };
    ASSERT_TRUE(hook().click("multiTimelineModeButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return controllerGet("isMultiTimelineMode").toBool(); },
                                    std::chrono::seconds(10)));
    // One row per camera tile, sorted by channel name.
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("multiGraphRow_" + QString::number(kChannels - 1)); },
                                    std::chrono::seconds(30)))
        << viewer.logTail(8000);
    EXPECT_TRUE(controllerGet("isLinkedMode").toBool());
    EXPECT_TRUE(HookClient::waitFor([] { return controllerGet("height").toDouble() == 220; }, std::chrono::seconds(5)));
    // The rows of the four channels of one recorder and one day: one request.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto asks = timelineAsks();
    std::string asked;
    for (const QJsonObject& ask : asks)
        asked += QJsonDocument(ask.value("query").toObject()).toJson(QJsonDocument::Compact).toStdString() + "\n";
    // The mode opens on the calendar's day and moves to the play position's
    // day (yesterday): each day once, every channel in the one request.
    std::set<QString> days;
    for (const QJsonObject& ask : asks) {
        const QJsonObject query = ask.value("query").toObject();
        EXPECT_TRUE(days.insert(query.value("FromDate").toString()).second) << asked;
        EXPECT_EQ(query.value("ChannelIDList").toString(), QStringLiteral("0,1,2,3")) << asked;
    }
    ASSERT_FALSE(asks.empty());
    EXPECT_LE(asks.size(), 2u) << asked;
    EXPECT_TRUE(asks.back().value("query").toObject().value("FromDate").toString().startsWith(
        QDate::currentDate().addDays(-1).toString(Qt::ISODate)))
        << asked;
    ASSERT_TRUE(viewer.screenshot("multi-channel")) << viewer.error();

    // The calendar over the timeline.
    ASSERT_TRUE(hook().click("calendarButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("calendarControlView"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(viewer.screenshot("calendar")) << viewer.error();
    ASSERT_TRUE(hook().click("calendarClose")) << hook().lastError().toStdString();

    // Back to one timeline.
    ASSERT_TRUE(hook().click("multiTimelineModeButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return controllerGet("height").toDouble() == 100; }, std::chrono::seconds(10)));
}

TEST_F(MediaController, ExportFromTheTimelineAsksThePasswordThenWritesTheRange)
{
    ViewerSession& viewer = *s_viewer;
    if (!controllerGet("focusedItemIsCamera").toBool())
        GTEST_SKIP() << "the first case did not get a focused camera";
    // Twenty seconds of yesterday's 10:50 selected with two Ctrl+clicks;
    // the timeline's menu there exports them.
    const std::int64_t at = QDateTime(QDate::currentDate().addDays(-1), QTime(10, 50)).toMSecsSinceEpoch();
    const std::pair<double, double> selected = selectByCtrlClicks(at, at + 20000);
    const double from = selected.first;
    const double to = selected.second;
    ASSERT_GT(from, 0) << hook().lastError().toStdString();
    EXPECT_NEAR(from, double(at), 2000);
    EXPECT_NEAR(to, double(at + 20000), 2000);
    ASSERT_TRUE(timelineSettled());
    ASSERT_TRUE(hook().click("timelineMouseArea", {{"x", timelineX(std::int64_t(from + to) / 2)}, {"y", 30},
                                                   {"button", "right"}}))
        << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("exportVideoItem"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook().click("exportVideoItem")) << hook().lastError().toStdString();

    // The login's password first: a wrong one is refused, the right one opens the dialog.
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("exportAuthenticationPopup"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook().type("exportAuthenticationPassword", QStringLiteral("wrong-one"))) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("exportAuthenticationOk")) << hook().lastError().toStdString();
    EXPECT_EQ(hook().get("exportAuthenticationMessage", "text").toString(), QStringLiteral("The password is not correct."));
    ASSERT_TRUE(viewer.screenshot("export-password")) << viewer.error();
    ASSERT_TRUE(hook().type("exportAuthenticationPassword", QString::fromLatin1(kPassword)))
        << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("exportAuthenticationOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("exportVideoPopupView"); }, std::chrono::seconds(10)))
        << viewer.logTail(4000);
    EXPECT_FALSE(hook().shown("exportAuthenticationPopup"));
    ASSERT_TRUE(viewer.screenshot("export-dialog")) << viewer.error();
    // The dialog offers the selected range.
    const auto local = [](double ms) {
        return QDateTime::fromMSecsSinceEpoch(qint64(ms)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    };
    EXPECT_EQ(hook().get("exportFrom", "text").toString(), local(from));
    EXPECT_EQ(hook().get("exportTo", "text").toString(), local(to));

    // OK writes the range into the local recording folder, named with the
    // range once complete; ffprobe reads twenty seconds from it.
    const QString folder = hook()
                               .send({{"cmd", "get"}, {"context", "localSettingViewModel"},
                                      {"property", "localRecordingPath"}})
                               .value("value")
                               .toString();
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    ASSERT_TRUE(hook().click("exportOk")) << hook().lastError().toStdString();
    EXPECT_FALSE(hook().shown("exportVideoPopupView")) << hook().get("exportMessage", "text").toString().toStdString();
    QString file;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            for (const QString& name : QDir(folder).entryList({QStringLiteral("archive 1*.mkv")}, QDir::Files))
                if (namedForRange(name, from, to))
                    file = folder + "/" + name;
            return !file.isEmpty();
        },
        std::chrono::seconds(90)))
        << "no file of " << local(from).toStdString() << " to " << local(to).toStdString() << " in " << QDir(folder).entryList().join(' ').toStdString();
    std::string out;
    RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.toStdString() + "'", &out);
    const double seconds = std::atof(out.c_str());
    EXPECT_GT(seconds, 15) << file.toStdString() << " lasts " << out;
    EXPECT_LT(seconds, 25) << file.toStdString() << " lasts " << out;
}

TEST_F(MediaController, AutoSkipJumpsTheGapBetweenRecordings)
{
    ViewerSession& viewer = *s_viewer;
    if (!controllerGet("focusedItemIsCamera").toBool())
        GTEST_SKIP() << "the first case did not get a focused camera";
    // Twenty seconds before the gap, auto-skip on, playing forward.
    ASSERT_TRUE(seekByClick(gapStart() - 20000)) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [] { return std::abs(tileGet("player.position").toDouble() - double(gapStart() - 20000)) < 10000; },
        std::chrono::seconds(20)))
        << std::int64_t(tileGet("player.position").toDouble());
    ASSERT_TRUE(setAutoskip(true)) << hook().lastError().toStdString();
    if (!controllerGet("controlBar.isPlaying").toBool()) {
        ASSERT_TRUE(hook().click("playPauseButton")) << hook().lastError().toStdString();
    }
    // The tile leaves the recording at its end and plays on from the next one.
    ASSERT_TRUE(HookClient::waitFor([] { return tileGet("player.position").toDouble() >= double(gapEnd()); },
                                    std::chrono::seconds(60)))
        << "position " << std::int64_t(tileGet("player.position").toDouble()) << ", gap " << gapStart() << ".."
        << gapEnd();
    EXPECT_LT(tileGet("player.position").toDouble(), double(gapEnd() + 90000));
    int seen = -1;
    EXPECT_TRUE(waitForSecond(SecondOfHour(std::int64_t(tileGet("player.position").toDouble())), 10, "after-gap", &seen))
        << "shows second " << seen;
    ASSERT_TRUE(viewer.screenshot("after-gap")) << viewer.error();
}

TEST_F(MediaController, AutoSkipAtTheEndOfAnOverlappedIdPlaysOnFromTheOtherIdsTrack)
{
    ViewerSession& viewer = *s_viewer;
    if (s_overlappedRow.isEmpty() || !controllerGet("focusedItemIsCamera").toBool())
        GTEST_SKIP() << "the first case did not get the recorder's channels";
    // On its own: the wall's other tiles stay where they are.
    if (controllerGet("isLinkedMode").toBool()) {
        ASSERT_TRUE(hook().click("linkButton")) << hook().lastError().toStdString();
    }
    ASSERT_TRUE(HookClient::waitFor([] { return !controllerGet("isLinkedMode").toBool(); }, std::chrono::seconds(10)));
    const int tile = focusOverlappedTile();
    ASSERT_GE(tile, 0) << viewer.logTail(8000) << (viewer.screenshot("overlapped-tile") ? "" : "");

    // Twenty seconds before id 3 ends; id 5 records too at that moment,
    // but the selected id stays id 3.
    const std::int64_t from = gapStart() - 20000;
    ASSERT_TRUE(seekByClick(from)) << hook().lastError().toStdString();
    // On a busy machine a seek can take as long as a playback's start.
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return std::abs(tileGet("player.position", tile).toDouble() - double(from)) < 10000; },
        std::chrono::seconds(60)))
        << "position " << std::int64_t(tileGet("player.position", tile).toDouble()) << ", sought " << from << "\n"
        << viewer.logTail(8000);
    EXPECT_EQ(controllerGet("mediaControlModel.selectedOverlappedID").toInt(), kFirstId);
    EXPECT_EQ(tileGet("player.mediaParam.trackId", tile).toInt(), kFirstId);
    ASSERT_TRUE(setAutoskip(true)) << hook().lastError().toStdString();
    if (!controllerGet("controlBar.isPlaying").toBool()) {
        ASSERT_TRUE(hook().click("playPauseButton")) << hook().lastError().toStdString();
    }

    // At id 3's end the tile goes on with id 5's next recording, from its
    // track.
    ASSERT_TRUE(HookClient::waitFor([&] { return tileGet("player.position", tile).toDouble() >= double(gapEnd()); },
                                    std::chrono::seconds(60)))
        << "position " << std::int64_t(tileGet("player.position", tile).toDouble()) << ", id 3 ends at " << gapStart()
        << ", id 5 goes on at " << gapEnd() << "\n"
        << viewer.logTail(8000);
    EXPECT_LT(tileGet("player.position", tile).toDouble(), double(gapEnd() + 90000));
    EXPECT_EQ(controllerGet("mediaControlModel.selectedOverlappedID").toInt(), kSecondId);
    EXPECT_EQ(tileGet("player.mediaParam.trackId", tile).toInt(), kSecondId);
    // The recorder was asked for id 5's stream.
    const std::string journalFile = s_peers->journalPath("archive");
    const std::string rtspLog = ReadFile(journalFile.substr(0, journalFile.rfind('/') + 1) + "archive-rtsp.log");
    EXPECT_NE(rtspLog.find("overlap=" + std::to_string(kSecondId)), std::string::npos) << rtspLog.substr(
        rtspLog.size() > 4000 ? rtspLog.size() - 4000 : 0);
    int seen = -1;
    EXPECT_TRUE(waitForSecond(SecondOfHour(std::int64_t(tileGet("player.position", tile).toDouble())), 10,
                              "overlapped-after-skip", &seen, tile))
        << "shows second " << seen;
    ASSERT_TRUE(viewer.screenshot("overlapped-after-skip")) << viewer.error();
    EXPECT_TRUE(setAutoskip(false)) << hook().lastError().toStdString();
}

TEST_F(MediaController, ExportOverTwoOverlappedIdsWritesOneFilePerIdAndDoNotAskAgainHoldsUntilLogout)
{
    ViewerSession& viewer = *s_viewer;
    if (s_overlappedRow.isEmpty() || !controllerGet("focusedItemIsCamera").toBool())
        GTEST_SKIP() << "the first case did not get the recorder's channels";
    const int tile = focusOverlappedTile();
    ASSERT_GE(tile, 0) << viewer.logTail(8000);
    // Twenty seconds of yesterday's 10:25, which ids 3 and 5 both hold,
    // selected with two Ctrl+clicks.
    const std::int64_t at = gapStart() - 15 * kMinuteMs;
    const std::pair<double, double> selected = selectByCtrlClicks(at, at + 20000);
    ASSERT_GT(selected.first, 0) << hook().lastError().toStdString();
    const std::int64_t from = std::int64_t(selected.first);
    const std::int64_t to = std::int64_t(selected.second);
    ASSERT_TRUE(timelineMenu(timelineX((from + to) / 2), "exportVideoItem")) << hook().lastError().toStdString();

    // The password, with "doNotAskAgain" ticked.
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("exportAuthenticationPopup"); }, std::chrono::seconds(10)));
    // The field takes the focus once the menu has closed.
    ASSERT_TRUE(HookClient::waitFor(
        [] { return hook().type("exportAuthenticationPassword", QString::fromLatin1(kPassword)); },
        std::chrono::seconds(10)))
        << hook().lastError().toStdString() << (viewer.screenshot("export-password-focus") ? "" : "");
    ASSERT_TRUE(hook().click("exportAuthenticationDoNotAskAgain")) << hook().lastError().toStdString();
    EXPECT_TRUE(hook().get("exportAuthenticationDoNotAskAgain", "checked").toBool());
    ASSERT_TRUE(hook().click("exportAuthenticationOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("exportVideoPopupView"); }, std::chrono::seconds(10)))
        << viewer.logTail(4000);
    const QJsonArray ids = hook().get("exportVideoPopupView", "overlappedIdList").toArray();
    ASSERT_EQ(ids.size(), 2) << QJsonDocument(ids).toJson().toStdString();
    EXPECT_EQ(ids.at(0).toInt(), kFirstId);
    EXPECT_EQ(ids.at(1).toInt(), kSecondId);

    // One job per id: two files of the range, both of which ffprobe plays.
    const QString folder = hook()
                               .send({{"cmd", "get"}, {"context", "localSettingViewModel"},
                                      {"property", "localRecordingPath"}})
                               .value("value")
                               .toString();
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    const QStringList before = QDir(folder).entryList({QStringLiteral("*.mkv")}, QDir::Files);
    ASSERT_TRUE(hook().click("exportOk")) << hook().lastError().toStdString();
    QStringList files;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            files.clear();
            for (const QString& name : QDir(folder).entryList({QStringLiteral("*.mkv")}, QDir::Files))
                if (!before.contains(name) && namedForRange(name, double(from), double(to)))
                    files << folder + "/" + name;
            return files.size() >= 2;
        },
        std::chrono::seconds(180)))
        << "files of " << from << " to " << to << ": " << files.join(' ').toStdString() << " in "
        << QDir(folder).entryList().join(' ').toStdString();
    EXPECT_EQ(files.size(), 2) << files.join(' ').toStdString();
    for (const QString& file : files) {
        std::string out;
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.toStdString() + "'", &out);
        const double seconds = std::atof(out.c_str());
        EXPECT_GT(seconds, 15) << file.toStdString() << " lasts " << out;
        EXPECT_LT(seconds, 25) << file.toStdString() << " lasts " << out;
    }

    // Not asked again while logged in.
    ASSERT_TRUE(timelineMenu(timelineX((from + to) / 2), "exportVideoItem")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("exportVideoPopupView"); }, std::chrono::seconds(10)));
    EXPECT_FALSE(hook().shown("exportAuthenticationPopup"));
    // The dialog says where the files go, and which format is chosen
    // stands out; "Choose folder later" asks for the folder after OK in a
    // dialog of a usable size.
    EXPECT_EQ(hook().get("exportFolderPath", "text").toString(), folder);
    // (A click may meet the timeline menu still closing: it is given again.)
    const auto choose = [](const char* format) {
        return HookClient::waitFor(
            [&] { return hook().click(format) && hook().get(format, "checked").toBool(); }, std::chrono::seconds(10));
    };
    ASSERT_TRUE(choose("exportFormatKvx")) << hook().lastError().toStdString();
    EXPECT_FALSE(hook().get("exportFormatMkv", "checked").toBool());
    ASSERT_TRUE(viewer.screenshot("export-dialog-kvx-chosen")) << viewer.error();
    ASSERT_TRUE(choose("exportFormatMkv")) << hook().lastError().toStdString();
    EXPECT_FALSE(hook().get("exportFormatKvx", "checked").toBool());
    ASSERT_TRUE(hook().choose("exportPathChoice", QStringLiteral("Choose folder later"))) << hook().lastError().toStdString();
    EXPECT_EQ(hook().get("exportFolderPath", "text").toString(), QStringLiteral("The folder is chosen after OK."));
    ASSERT_TRUE(viewer.screenshot("export-dialog-folder-later")) << viewer.error();
    ASSERT_TRUE(hook().click("exportOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().get("exportFolderDialog", "visible").toBool(); },
                                    std::chrono::seconds(10)));
    EXPECT_GE(hook().get("exportFolderDialog", "width").toInt(), 700);
    EXPECT_GE(hook().get("exportFolderDialog", "height").toInt(), 480);
    {
        // The folder dialog's own window, when it has one.
        const QJsonArray windows = hook().send({{"cmd", "windows"}}).value("windows").toArray();
        for (const QJsonValue& value : windows) {
            const QJsonObject window = value.toObject();
            if (window.value("visible").toBool() && window.value("objectName").toString().isEmpty()
                && window.value("geometry").toObject().value("width").toDouble() >= 700
                && window.value("geometry").toObject().value("width").toDouble() < 1000) {
                const std::string path = viewer.screenshotPath("export-folder-dialog");
                hook().send(
                    {{"cmd", "grab"}, {"path", QString::fromStdString(path)}, {"window", window.value("index")}},
                    std::chrono::seconds(60));
            }
        }
    }
    // Its Cancel closes it.
    const QJsonObject cancelled = hook().send({{"cmd", "fileDialog"}, {"cancel", true}});
    ASSERT_TRUE(cancelled.value("ok").toBool()) << cancelled.value("error").toString().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return !hook().get("exportFolderDialog", "visible").toBool(); },
                                    std::chrono::seconds(10)));
    ASSERT_TRUE(hook().choose("exportPathChoice", QStringLiteral("Media file folder"))) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("exportCancel")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return !hook().shown("exportVideoPopupView"); }, std::chrono::seconds(10)));

    // After a logout and a login it is asked again.
    ASSERT_TRUE(hook().click("logoutButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    // The id field takes the focus once the login view has come in.
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.submitLogin("admin", kPassword); }, std::chrono::seconds(20)))
        << viewer.error() << (viewer.screenshot("login-after-logout") ? "" : "");
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    ASSERT_GE(focusOverlappedTile(), 0) << viewer.logTail(8000) << (viewer.screenshot("after-logout") ? "" : "");
    const double width = hook().get("timelineMouseArea", "width").toDouble();
    ASSERT_TRUE(timelineMenu(width / 2, "exportVideoItem")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return hook().shown("exportAuthenticationPopup"); }, std::chrono::seconds(10)));
    EXPECT_FALSE(hook().shown("exportVideoPopupView"));
    ASSERT_TRUE(viewer.screenshot("export-password-after-logout")) << viewer.error();
    ASSERT_TRUE(hook().click("exportAuthenticationCancel")) << hook().lastError().toStdString();
}

TEST_F(MediaController, ABookmarkIsListedFromTheRecorderAfterARestart)
{
    ViewerSession& viewer = *s_viewer;
    if (s_overlappedRow.isEmpty() || !controllerGet("focusedItemIsCamera").toBool())
        GTEST_SKIP() << "the first case did not get the recorder's channels";
    // Nothing left open by an earlier case covers the timeline.
    for (const char* cancel : {"exportAuthenticationCancel", "exportCancel"})
        if (hook().shown(cancel))
            hook().click(cancel);
    ASSERT_GE(focusOverlappedTile(), 0) << viewer.logTail(8000);
    const std::size_t before = journal("bookmark").size();
    const double width = hook().get("timelineMouseArea", "width").toDouble();
    ASSERT_TRUE(timelineMenu(width / 4, "addBookmarkItem")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkPopupView"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook().retype("bookmarkPopupName", QStringLiteral("Van at the gate"))) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("bookmarkPopupOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return journal("bookmark").size() > before; }, std::chrono::seconds(20)))
        << viewer.logTail(8000);
    const QString id = journal("bookmark")[before].value("bookmark").toObject().value("BkID").toString();
    ASSERT_FALSE(id.isEmpty());
    auto markerOf = [&] {
        for (int index = 0; index < 8; ++index) {
            const QString name = "bookmarkMarker_" + QString::number(index);
            if (hook().shown(name) && hook().get(name, "markId").toString() == id)
                return name;
        }
        return QString();
    };
    ASSERT_TRUE(HookClient::waitFor([&] { return !markerOf().isEmpty(); }, std::chrono::seconds(30)))
        << viewer.logTail(8000);
    const double markStart = hook().get(markerOf(), "markStart").toDouble();
    ASSERT_GT(markStart, 0);

    // A new start of the program on the same data folder: the recorder
    // lists the bookmark on the channel's timeline.
    ASSERT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.submitLogin("admin", kPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    ResourcePanel panel(viewer);
    ASSERT_EQ(panel.waitForRows({ResourcePanel::kChannel, ResourcePanel::kCamera}, kChannels + 1, std::chrono::seconds(60))
                  .size(),
              std::size_t(kChannels + 1))
        << ResourcePanel::describe(panel.rows({}));
    ASSERT_GE(focusOverlappedTile(), 0) << viewer.logTail(8000) << (viewer.screenshot("restarted") ? "" : "");
    // Its time in the timeline's window.
    ASSERT_TRUE(showWindow(std::int64_t(markStart) - 5 * kMinuteMs, std::int64_t(markStart) + 5 * kMinuteMs));
    EXPECT_TRUE(HookClient::waitFor([&] { return !markerOf().isEmpty(); }, std::chrono::seconds(30)))
        << viewer.logTail(8000);
    ASSERT_TRUE(viewer.screenshot("bookmark-after-restart")) << viewer.error();

    // Its export from the bookmark list beside the wall asks the password
    // first in this login; with "doNotAskAgain" ticked there, neither the
    // list nor the timeline asks again.
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("eventPanelButton"); }, std::chrono::seconds(10)));
    if (!hook().shown("bookmarkListView")) {
        ASSERT_TRUE(hook().click("eventPanelButton")) << hook().lastError().toStdString();
    }
    ASSERT_TRUE(HookClient::waitFor([] { return hook().get("bookmarkList", "count").toInt() > 0; },
                                    std::chrono::seconds(30)))
        << viewer.logTail(8000);
    const auto exportFromList = [] {
        return hook().click("bookmarkRow_0", {{"button", "right"}})
               && HookClient::waitFor([] { return hook().shown("bookmarkMenu_exportVideo"); }, std::chrono::seconds(10))
               && hook().click("bookmarkMenu_exportVideo");
    };
    const auto closeExportDialog = [] {
        return hook().click("exportCancel")
               && HookClient::waitFor([] { return !hook().shown("exportVideoPopupView"); }, std::chrono::seconds(10));
    };
    ASSERT_TRUE(exportFromList()) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("exportAuthenticationPopup"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(HookClient::waitFor(
        [] { return hook().type("exportAuthenticationPassword", QString::fromLatin1(kPassword)); },
        std::chrono::seconds(10)))
        << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("exportAuthenticationDoNotAskAgain")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("exportAuthenticationOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("exportVideoPopupView"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(closeExportDialog());
    ASSERT_TRUE(exportFromList()) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("exportVideoPopupView"); }, std::chrono::seconds(10)));
    EXPECT_FALSE(hook().shown("exportAuthenticationPopup"));
    ASSERT_TRUE(closeExportDialog());
    const double timelineWidth = hook().get("timelineMouseArea", "width").toDouble();
    ASSERT_TRUE(timelineMenu(timelineWidth / 2, "exportVideoItem")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("exportVideoPopupView"); }, std::chrono::seconds(10)));
    EXPECT_FALSE(hook().shown("exportAuthenticationPopup"));
    ASSERT_TRUE(closeExportDialog());
}

// A tab out of sight puts its tiles to sleep; shown again, a tile that was
// playing back plays on from where it was, not live at the present. (Last:
// it leaves a second tab and the tile in playback.)
TEST_F(MediaController, AHiddenTabsTilesSleepAndWakeWhereTheyWere)
{
    ViewerSession& viewer = *s_viewer;
    if (!controllerGet("focusedItemIsCamera").toBool())
        GTEST_SKIP() << "the first case did not put a camera on the wall";
    // Live, then playback five minutes back: a picture well away from the
    // present.
    if (!controllerGet("focusedIsLive").toBool()) {
        ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([] { return controllerGet("focusedIsLive").toBool(); },
                                        std::chrono::seconds(10)));
    }
    ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return !controllerGet("focusedIsLive").toBool(); }, std::chrono::seconds(10)));
    int seen = -1;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            const int want = SecondOfHour(std::int64_t(tileGet("player.position").toDouble()));
            seen = shownSecond("before-hiding");
            return seen >= 0 && HourDistance(seen, want) <= 4;
        },
        std::chrono::seconds(30)))
        << "playback shows second " << seen;
    const QString page = hook().get("layoutTabArea", "currentPage.objectName").toString();
    ASSERT_TRUE(page.startsWith("layoutTabPage_")) << page.toStdString();
    const QString hiddenTile = page + "/videoItem";
    // Set-up, not under test: the hidden grid's tiles sleep after 300 ms
    // instead of 5 s (the injectable timer).
    ASSERT_TRUE(hook().set(page + "/viewingGrid", "sleepModeDuration", 300)) << hook().lastError().toStdString();

    ASSERT_TRUE(hook().click("layoutTabAdd")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().get("layoutTabArea", "currentPage.objectName").toString() != page; },
                                    std::chrono::seconds(10)));
    // Asleep, the hidden tile's playback stands still.
    double asleepAt = 0;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            const double a = hook().get(hiddenTile, "player.position").toDouble();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // two of the clip's pictures
            asleepAt = hook().get(hiddenTile, "player.position").toDouble();
            return a > 0 && a == asleepAt;
        },
        std::chrono::seconds(30)))
        << "the hidden tab's tile still plays";

    // Shown again: playback on from where it slept, not the present.
    ASSERT_TRUE(hook().click("layoutTab_0")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().get("layoutTabArea", "currentPage.objectName").toString() == page; },
                                    std::chrono::seconds(10)));
    EXPECT_TRUE(waitForSecond(SecondOfHour(std::int64_t(asleepAt)), 8, "woken", &seen))
        << "woken, the tile shows second " << seen << ", wanted about " << SecondOfHour(std::int64_t(asleepAt));
    EXPECT_GT(HourDistance(seen, SecondOfHour(QDateTime::currentMSecsSinceEpoch())), 120)
        << "the tile came back live";
    // The media controller under the wall says so too.
    EXPECT_TRUE(HookClient::waitFor([] { return !controllerGet("focusedIsLive").toBool(); }, std::chrono::seconds(10)))
        << "stream type " << tileGet("player.streamType").toInt();
    EXPECT_EQ(hook().get("liveButton", "text").toString(), QStringLiteral("Live"));
    ASSERT_TRUE(viewer.screenshot("woken-tab")) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
