// The alarm panel beside the video wall with the real program, core and
// device emulators: motion raised at the camera's emulator adds a row (the
// core's event-log action); a rule's priority alarm for that camera stays
// on top, marked, until it is played; the text, event-type and camera
// filters narrow the list. Bookmarks kept on the recorder appear in the
// bookmark panel newest first with 320-pixel-wide thumbnails, the time
// filter "LastDay" narrows them and the menu's "deleteText" removes one once
// the recorder confirms it. Screenshots of the panels are saved.

#include "EventScenario.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <QDateTime>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Panel#Watch58";
constexpr const char* kMain = "corvaneViewerMainWindow";
constexpr const char* kSetup = "setupMainView";
constexpr const char* kEditor = "addEventRuleView";
constexpr int kRulesPage = 5;
constexpr const char* kRule = "Door alarm";

class EventPanel : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_scene = std::make_unique<EventScenario>("event-panel"); }
    static void TearDownTestSuite() { s_scene.reset(); }

    void SetUp() override
    {
        if (!HaveProgram("sqlite3"))
            GTEST_SKIP() << "sqlite3 is not installed";
    }

    static HookClient& hook() { return s_scene->hook(); }
    static QJsonObject call(const QString& name, const char* method, const QJsonArray& args,
                            const char* window = kMain)
    {
        return hook().send({{"cmd", "invoke"}, {"name", name}, {"window", window}, {"method", method}, {"args", args}});
    }
    static QJsonValue getIn(const QString& name, const char* property, const char* window = nullptr)
    {
        QJsonObject command{{"cmd", "get"}, {"name", name}, {"property", property}};
        if (window)
            command.insert("window", window);
        return hook().send(command).value("value");
    }
    static bool setIn(const QString& name, const char* property, const QJsonValue& value, const char* window = nullptr)
    {
        QJsonObject command{{"cmd", "set"}, {"name", name}, {"property", property}, {"value", value}};
        if (window)
            command.insert("window", window);
        return hook().send(command).value("ok").toBool();
    }
    static int rows() { return getIn("eventList", "count").toInt(); }
    static QString alarmName(int row)
    {
        return getIn(QStringLiteral("eventRow_%1/eventAlarmName").arg(row), "text").toString();
    }
    static bool marked(int row)
    {
        const QJsonObject found =
            hook().send({{"cmd", "find"}, {"name", QStringLiteral("eventRow_%1/priorityMark").arg(row)}});
        return found.value("found").toBool() && found.value("visible").toBool();
    }
    // The right-hand panel starts open; folded, its button shows it.
    static void openPanel()
    {
        ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("eventPanelButton"); }, std::chrono::seconds(10)));
        if (!hook().shown("eventListView")) {
            ASSERT_TRUE(hook().click("eventPanelButton")) << hook().lastError().toStdString();
        }
        ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("eventListView") && hook().shown("bookmarkListView"); },
                                        std::chrono::seconds(10)))
            << "the monitoring view has no alarm and bookmark panel";
    }
    // New and displaced rows move for 400 ms.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }
    static void raiseMotion()
    {
        s_scene->peers().raiseEvent("camera", "Channel.0.MotionDetection=False");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s_scene->peers().raiseEvent("camera", "Channel.0.MotionDetection=True");
    }

    // The rule "motion on the camera's channel -> priority alarm for it",
    // made in the rule editor as the operator makes it, always on.
    static void makeRule(const QString& channel)
    {
        ASSERT_TRUE(s_scene->openSetupPage(kRulesPage)) << s_scene->error();
        ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("ruleAdd"); }, std::chrono::seconds(10)));
        ASSERT_TRUE(hook().click("ruleAdd", {{"window", kSetup}})) << hook().lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([] { return s_scene->viewer().windowShown(kEditor); }, std::chrono::seconds(10)));
        ASSERT_TRUE(setIn("ruleName", "text", QString::fromLatin1(kRule), kEditor));
        for (const auto& [panel, entry] : {std::pair{"triggerPanel", "MotionDetection"}, std::pair{"actionPanel", "AlertAlarm"}}) {
            const QJsonObject reply = call(panel, "addRequested", {QString::fromLatin1(entry)}, kEditor);
            ASSERT_TRUE(reply.value("ok").toBool()) << reply.value("error").toString().toStdString();
        }
        for (const auto& [panel, entry] : {std::pair{"triggerPanel", "MotionDetection"}, std::pair{"actionPanel", "AlertAlarm"}}) {
            const QString row = QStringLiteral("ruleEntry_%1/treeRow_%2").arg(QString::fromLatin1(entry), channel);
            const QString name = QString::fromLatin1(entry);
            ASSERT_TRUE(HookClient::waitFor(
                [&, panel = panel] {
                    // Clicked again while the picker was still being built.
                    if (!hook().click(row, {{"window", kEditor}}))
                        return false;
                    const QJsonValue held = getIn(panel, "picks", kEditor).toObject().value(name);
                    return held.toObject().value("keys").toArray() == QJsonArray{channel};
                },
                std::chrono::seconds(15)))
                << row.toStdString() << ": " << hook().lastError().toStdString();
        }
        const QJsonObject chosen = call("ruleScheduleView", "select", {QStringLiteral("Always")}, kEditor);
        ASSERT_TRUE(chosen.value("ok").toBool()) << chosen.value("error").toString().toStdString();
        ASSERT_TRUE(hook().click("ruleOk", {{"window", kEditor}})) << hook().lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([] { return !s_scene->viewer().windowShown(kEditor); }, std::chrono::seconds(10)))
            << getIn("ruleMessage", "text", kEditor).toString().toStdString();
        ASSERT_TRUE(HookClient::waitFor(
            [] { return s_scene->query("management", std::string("SELECT COUNT(*) FROM T_EVENT_RULE WHERE NAME='") +
                                                         kRule + "'") == "1"; },
            std::chrono::seconds(10)));
    }

    static std::unique_ptr<EventScenario> s_scene;
};

std::unique_ptr<EventScenario> EventPanel::s_scene;

TEST_F(EventPanel, MotionRowsPriorityAlarmOnTopUntilPlayedAndFilters)
{
    ASSERT_TRUE(s_scene->start(QString::fromLatin1(kPassword))) << s_scene->error();
    const QString channel = QString::fromStdString(s_scene->cameraId()) + QStringLiteral("_1");
    openPanel();
    ASSERT_FALSE(HasFatalFailure());

    // Motion without a rule: the event-log action's row.
    raiseMotion();
    ASSERT_TRUE(HookClient::waitFor([] { return rows() == 1; }, std::chrono::seconds(20)))
        << rows() << " rows\n" << s_scene->viewer().logTail(6000);
    EXPECT_FALSE(marked(0));
    HookClient::waitFor([] { return !alarmName(0).isEmpty(); }, std::chrono::seconds(5));
    const QString motionName = alarmName(0);
    EXPECT_FALSE(motionName.isEmpty());

    makeRule(channel);
    ASSERT_FALSE(HasFatalFailure());
    // The rule's priority alarm goes on top with its mark; the motion row
    // of the same event below it.
    raiseMotion();
    ASSERT_TRUE(HookClient::waitFor([] { return rows() == 3; }, std::chrono::seconds(20)))
        << rows() << " rows; the screens saw " << s_scene->screenEvents(0).join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return alarmName(0) == QLatin1String(kRule); }, std::chrono::seconds(5)));
    EXPECT_TRUE(marked(0));
    // Newer ordinary rows stay below the unplayed alarm.
    raiseMotion();
    ASSERT_TRUE(HookClient::waitFor([] { return rows() == 5; }, std::chrono::seconds(20))) << rows() << " rows";
    // The list may still be laying out the row it took in on top.
    HookClient::waitFor([] { return !alarmName(0).isEmpty(); }, std::chrono::seconds(5));
    EXPECT_EQ(alarmName(0), QLatin1String(kRule));
    EXPECT_EQ(alarmName(1), QLatin1String(kRule));
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
    settle();
    EXPECT_TRUE(s_scene->viewer().screenshot("event-panel-priority", kMain)) << s_scene->viewer().error();

    // Text filter, literally: the rule's name, typed into the search field.
    ASSERT_TRUE(hook().retype("eventSearchField", QStringLiteral("door ALARM"))) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 2; }, std::chrono::seconds(5))) << rows();
    ASSERT_TRUE(hook().retype("eventSearchField", QStringLiteral("Door.*"))) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 0; }, std::chrono::seconds(5))) << rows();
    ASSERT_TRUE(hook().retype("eventSearchField", QString())) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 5; }, std::chrono::seconds(5))) << rows();
    // Type filter, from its button's pop-up: the motion row of the type
    // tree, then "None", then back to all through the tree's all-events box
    // (ticked again once a type is picked).
    ASSERT_TRUE(hook().click("eventTypeFilterButton")) << hook().lastError().toStdString();
    const QString motionRow = QStringLiteral("eventTypeTree/treeRow_MotionDetection");
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().shown(motionRow); }, std::chrono::seconds(5)))
        << "the type tree shows no motion row";
    ASSERT_TRUE(hook().click(motionRow)) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 3; }, std::chrono::seconds(5))) << rows();
    EXPECT_EQ(getIn("eventTypeTree/allDeviceBox", "checked").toBool(), false);
    ASSERT_TRUE(hook().click("eventTypeNone")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 0; }, std::chrono::seconds(5))) << rows();
    // "None" unticks the all-events box; ticked, it shows every row again.
    EXPECT_EQ(getIn("eventTypeTree/allDeviceBox", "checked").toBool(), false);
    ASSERT_TRUE(hook().click("eventTypeTree/allDeviceBox")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 5; }, std::chrono::seconds(5))) << rows();
    EXPECT_EQ(getIn("eventTypeTree/allDeviceBox", "checked").toBool(), true);
    ASSERT_TRUE(hook().click("eventTypeNone")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 0; }, std::chrono::seconds(5))) << rows();
    ASSERT_TRUE(hook().click(motionRow)) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 3; }, std::chrono::seconds(5))) << rows();
    ASSERT_TRUE(hook().click("eventTypeTree/allDeviceBox")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 5; }, std::chrono::seconds(5))) << rows();
    // Camera filter, from its button: the wall's layout holds no camera yet.
    const auto cameraFilter = [](const char* mode) {
        const QString entry = QStringLiteral("eventCameraFilter_") + QString::fromLatin1(mode);
        return hook().click("eventCameraFilterButton")
               && HookClient::waitFor([&] { return hook().shown(entry); }, std::chrono::seconds(5)) && hook().click(entry);
    };
    ASSERT_TRUE(cameraFilter("OnLayout")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 0; }, std::chrono::seconds(5))) << rows();
    ASSERT_TRUE(cameraFilter("AllCameras")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 5; }, std::chrono::seconds(5))) << rows();

    // Played (double click): the alarm loses its mark and leaves the top
    // for its time place; the camera opens in the wall.
    // The list makes its rows again after the filter went off.
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("eventRow_0") && marked(0); }, std::chrono::seconds(5)));
    ASSERT_TRUE(hook().click("eventRow_0", {{"double", true}})) << hook().lastError().toStdString();
    const auto markedRows = [] {
        int count = 0;
        for (int row = 0; row < 5; ++row)
            count += marked(row) ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(HookClient::waitFor([&] { return markedRows() == 1; }, std::chrono::seconds(5)))
        << markedRows() << " marked rows\n" << s_scene->viewer().logTail(4000);
    EXPECT_TRUE(marked(0)) << "the other alarm is still unplayed and on top";
    // The alarm's camera is on the wall (it held no camera before).
    const QString cameraId = QString::fromStdString(s_scene->cameraId());
    const auto onWall = [&] {
        for (int tile = 0; tile < 16; ++tile) {
            const QJsonObject found = hook().send({{"cmd", "find"}, {"name", "videoItem"}, {"index", tile}});
            if (!found.value("found").toBool())
                return false;
            const auto param = [&](const char* property) {
                return hook()
                    .send({{"cmd", "get"}, {"name", "videoItem"}, {"index", tile}, {"property", property}})
                    .value("value")
                    .toString();
            };
            if (param("player.mediaParam.deviceId") == cameraId && param("player.mediaParam.channelId") == "1")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(HookClient::waitFor(onWall, std::chrono::seconds(20)))
        << "camera " << cameraId.toStdString() << " is not on the wall\n" << s_scene->viewer().logTail(4000);
    settle();
    EXPECT_TRUE(s_scene->viewer().screenshot("event-panel-played", kMain)) << s_scene->viewer().error();

    // With the right-hand panel folded, the priority-alarm button (an alarm
    // is still unplayed) brings it back.
    EXPECT_FALSE(getIn("priorityAlarmButton", "enabled").toBool());
    ASSERT_TRUE(hook().click("eventPanelButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return !hook().shown("eventListView"); }, std::chrono::seconds(5)));
    EXPECT_TRUE(getIn("priorityAlarmButton", "enabled").toBool());
    ASSERT_TRUE(hook().click("priorityAlarmButton")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return hook().shown("eventListView"); }, std::chrono::seconds(5)));

    // The menu of a motion row opens the event search; "clear" empties the
    // list.
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("eventRow_4"); }, std::chrono::seconds(5)));
    ASSERT_FALSE(marked(4));
    ASSERT_TRUE(hook().click("eventRow_4", {{"button", "right"}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("eventSearchItem"); }, std::chrono::seconds(5)));
    ASSERT_TRUE(hook().click("eventSearchItem")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return s_scene->viewer().windowShown("eventSearchView"); },
                                    std::chrono::seconds(20)));
    settle();
    EXPECT_TRUE(s_scene->viewer().screenshot("event-search-from-panel", "eventSearchView")) << s_scene->viewer().error();
    ASSERT_TRUE(hook().click("eventRow_0", {{"button", "right"}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("eventClearItem"); }, std::chrono::seconds(5)));
    // A priority alarm's menu has no event search.
    EXPECT_FALSE(hook().shown("eventSearchItem"));
    ASSERT_TRUE(hook().click("eventClearItem")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return rows() == 0; }, std::chrono::seconds(5))) << rows();
}

// A bookmark added on the recorder itself (its recording.cgi), `ago` ms
// before now, 20 s long, on one channel as the device counts them (from 0;
// the viewer's channel ids count from 1).
bool AddRecorderBookmark(int port, const char* name, qint64 ago, int channel)
{
    const auto iso = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
    };
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - ago;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) +
                            "/vlk-cgi/recording.cgi?msubmenu=bookmark&action=add&FromDate=" + iso(start) +
                            "&ToDate=" + iso(start + 20'000) + "&Name=" + name +
                            "&Category=Normal&OverlappedID=0&ObjectID=0&ChannelIDList=" + std::to_string(channel);
    const std::string command = std::string("curl -sf --digest -u '") + DevicePeers::kUser + ":" +
                                DevicePeers::kPassword + "' '" + url + "' >/dev/null";
    return std::system(command.c_str()) == 0;
}

TEST_F(EventPanel, RecorderBookmarksNewestFirstWithThumbnailsFilteredAndDeleted)
{
    ASSERT_FALSE(s_scene->cameraId().empty()) << "the scene did not start";
    const int port = s_scene->peers().recorderHttpPort();
    ASSERT_TRUE(AddRecorderBookmark(port, "Older", 3LL * 24 * 3600 * 1000, 1));
    ASSERT_TRUE(AddRecorderBookmark(port, "Newest", 10LL * 60 * 1000, 2));
    ASSERT_TRUE(AddRecorderBookmark(port, "Middle", 3600LL * 1000, 1));
    // The viewer reads a device's bookmarks when it connects and at login.
    ASSERT_TRUE(hook().click("logoutButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(s_scene->viewer().waitForView("login")) << s_scene->viewer().error();
    ASSERT_TRUE(HookClient::waitFor([] { return s_scene->viewer().submitLogin("admin", kPassword); },
                                    std::chrono::seconds(20)))
        << s_scene->viewer().error();
    ASSERT_TRUE(s_scene->viewer().waitForView("monitoring")) << s_scene->viewer().error();
    openPanel();
    ASSERT_FALSE(HasFatalFailure());
    const auto rows = [] { return getIn("bookmarkList", "count").toInt(); };
    const auto name = [](int row) {
        return getIn(QStringLiteral("bookmarkRow_%1/bookmarkName").arg(row), "text").toString();
    };
    ASSERT_TRUE(HookClient::waitFor([&] { return rows() == 3; }, std::chrono::seconds(30)))
        << rows() << " bookmarks\n" << s_scene->viewer().logTail(6000);
    EXPECT_EQ(name(0), "Newest");
    EXPECT_EQ(name(1), "Middle");
    EXPECT_EQ(name(2), "Older");
    // The recorder's thumbnails, asked 320 px wide (its 640 x 360 pictures
    // give 180 px high).
    for (int row = 0; row < 2; ++row) {
        const QString item = QStringLiteral("bookmarkRow_%1").arg(row);
        EXPECT_TRUE(HookClient::waitFor([&] { return getIn(item, "imageWidth").toInt() == 320; },
                                        std::chrono::seconds(20)))
            << row << ": " << getIn(item, "imageWidth").toInt();
        EXPECT_EQ(getIn(item, "imageHeight").toInt(), 180) << row;
    }
    settle();
    EXPECT_TRUE(s_scene->viewer().screenshot("bookmark-panel", kMain)) << s_scene->viewer().error();

    // "LastDay": from yesterday 00:00 on.
    ASSERT_TRUE(setIn("bookmarkListView", "timeFilterMode", 1));
    EXPECT_TRUE(HookClient::waitFor([&] { return rows() == 2; }, std::chrono::seconds(5))) << rows();
    ASSERT_TRUE(setIn("bookmarkListView", "timeFilterMode", 0));
    EXPECT_TRUE(HookClient::waitFor([&] { return rows() == 3; }, std::chrono::seconds(5))) << rows();

    // "deleteText" on the newest: the recorder removes it, then the row goes.
    const std::size_t from = s_scene->journal("recorder").size();
    ASSERT_TRUE(hook().click("bookmarkRow_0", {{"button", "right"}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkMenu_deleteText"); }, std::chrono::seconds(10)));
    settle();
    EXPECT_TRUE(s_scene->viewer().screenshot("bookmark-menu", kMain)) << s_scene->viewer().error();
    // "edit" opens the media controller's bookmark pop-up on it.
    ASSERT_TRUE(hook().click("bookmarkMenu_edit")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkPopupView"); }, std::chrono::seconds(10)));
    EXPECT_EQ(getIn("bookmarkPopupName", "text").toString(), "Newest");
    settle();
    EXPECT_TRUE(s_scene->viewer().screenshot("bookmark-edit", kMain)) << s_scene->viewer().error();
    ASSERT_TRUE(hook().click("bookmarkPopupCancel")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return !hook().shown("bookmarkPopupView"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook().click("bookmarkRow_0", {{"button", "right"}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("bookmarkMenu_deleteText"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook().click("bookmarkMenu_deleteText")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return rows() == 2 && name(0) == QLatin1String("Middle"); },
                                    std::chrono::seconds(20)))
        << rows() << " bookmarks";
    bool removed = false;
    const std::vector<QJsonObject> entries = s_scene->journal("recorder");
    for (std::size_t i = from; i < entries.size(); ++i)
        removed = removed || entries[i].value("bookmark").toObject().value("action").toString() == QLatin1String("remove");
    EXPECT_TRUE(removed) << "the recorder was not asked to remove it";
}

} // namespace
} // namespace CorvaneTest
