// Reading what happened, with the real program and two emulated recorders,
// in order on one data folder: the search window (its menu, title bar and
// size), the event search over both recorders, then the set-up window's
// audit, system and event log pages as the core logged the registrations,
// and a deleted recorder's rows read with its name and " [Deleted]". A third
// recorder, one that plays back any recorded time, shows a double-clicked
// event in the search page's playback area.
// The tests of this suite share one viewer and run in the order written.

#include "DevicePeers.h"
#include "Navigator.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {
namespace {

// A step needs every step before it.
#define NEED_STEP(step)                                                                                            \
    if (s_done < (step))                                                                                           \
    GTEST_SKIP() << "step " << (step) << " did not finish"

constexpr const char* kAdminPassword = "Ledger#North64";

int CountOf(const std::string& text, const std::string& word)
{
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

class LogPages : public ::testing::Test
{
protected:
    struct Table
    {
        int rowCount = -1;
        std::vector<QStringList> rows;
    };

    static void SetUpTestSuite() { s_viewer = std::make_unique<ViewerSession>("log-pages"); }
    static void TearDownTestSuite()
    {
        s_viewer.reset();
        s_peers.reset();
        s_archive.reset();
    }

    static HookClient& hook() { return s_viewer->hook(); }
    static Navigator navigator() { return Navigator(*s_viewer); }

    // The emulators' event hits lie on 2024-05-01 (UTC); the day before and
    // after, typed into the search pane's day fields, cover any local time
    // zone.
    static bool typeDates(const QString& window)
    {
        for (const auto& [field, digits] : {std::pair{"eventSearchFromDate", "20240430"},
                                            std::pair{"eventSearchToDate", "20240502"}})
            if (!hook().retype(QString::fromLatin1(field), QString::fromLatin1(digits), {{"window", window}})
                || !hook().key(QString::fromLatin1(field), QStringLiteral("Return"), {{"window", window}}))
                return false;
        return hook().get("eventSearchFromDate", "text").toString() == QLatin1String("2024-04-30")
               && hook().get("eventSearchToDate", "text").toString() == QLatin1String("2024-05-02");
    }

    static QJsonObject invoke(const QString& name, const char* method, const QJsonArray& args, const QString& window)
    {
        return hook().send(
            {{"cmd", "invoke"}, {"name", name}, {"window", window}, {"method", method}, {"args", args}});
    }

    static QJsonValue windowProperty(const QString& window, const char* property)
    {
        return hook().send({{"cmd", "get"}, {"window", window}, {"property", property}}).value("value");
    }

    // The texts of a log table (the model behind `name`'s "tableModel").
    static Table table(const QString& name, const QString& window)
    {
        const QJsonObject reply = hook().send(
            {{"cmd", "cells"}, {"name", name}, {"window", window}, {"property", "tableModel"}, {"rows", 500}});
        Table result;
        if (!reply.value("ok").toBool())
            return result;
        result.rowCount = reply.value("rowCount").toInt();
        for (const QJsonValue& row : reply.value("rows").toArray()) {
            QStringList texts;
            for (const QJsonValue& text : row.toArray())
                texts << text.toString();
            result.rows.push_back(texts);
        }
        return result;
    }

    static QRectF geometry(const QString& name, const QString& window)
    {
        const QJsonObject g =
            hook().send({{"cmd", "find"}, {"name", name}, {"window", window}}).value("geometry").toObject();
        return QRectF(g.value("x").toDouble(), g.value("y").toDouble(), g.value("width").toDouble(),
                      g.value("height").toDouble());
    }

    // Whether `name` lies wholly inside its window's `size` and, where
    // given, clear of the item `cover` (a control drawn over the page).
    static std::string outOfView(const QString& name, const QString& window, const QSizeF& size,
                                 const QString& cover = QString())
    {
        const QRectF item = geometry(name, window);
        const auto text = [](const QRectF& r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        if (item.isEmpty() || !QRectF(QPointF(0, 0), size).contains(item))
            return name.toStdString() + " at " + text(item) + " outside the window";
        if (!cover.isEmpty() && geometry(cover, window).intersects(item))
            return name.toStdString() + " at " + text(item) + " under " + cover.toStdString() + " at "
                   + text(geometry(cover, window));
        return {};
    }

    static bool resize(const QString& window, int width, int height)
    {
        return hook().send({{"cmd", "set"}, {"window", window}, {"property", "width"}, {"value", width}})
                   .value("ok").toBool()
               && hook().send({{"cmd", "set"}, {"window", window}, {"property", "height"}, {"value", height}})
                      .value("ok").toBool()
               && HookClient::waitFor([&] { return windowProperty(window, "height").toInt() == height
                                                   && windowProperty(window, "width").toInt() == width; },
                                      std::chrono::seconds(5));
    }

    static QSet<QString> column(const Table& rows, int index)
    {
        QSet<QString> texts;
        for (const QStringList& row : rows.rows)
            texts.insert(row.value(index));
        return texts;
    }

    static std::string joined(const QSet<QString>& texts)
    {
        return QStringList(texts.values()).join(QStringLiteral(" | ")).toStdString();
    }

    static bool registerByAddress(int httpPort)
    {
        HookClient& h = hook();
        if (!HookClient::waitFor([&] { return h.shown("shortcutDeviceRegisterButton"); }, std::chrono::seconds(10)))
            return false;
        h.click("shortcutDeviceRegisterButton");
        HookClient::waitFor([&] { return h.shown("shortcutAddDeviceItem"); }, std::chrono::seconds(10));
        h.click("shortcutAddDeviceItem");
        HookClient::waitFor([&] { return s_viewer->windowShown("deviceRegisterView"); }, std::chrono::seconds(20));
        HookClient::waitFor([&] { return h.shown("manualTabButton"); }, std::chrono::seconds(10));
        h.click("manualTabButton");
        HookClient::waitFor([&] { return h.shown("manualDiscoveryPageView"); }, std::chrono::seconds(10));
        const QString page = QStringLiteral("manualDiscoveryPageView/");
        const std::pair<const char*, QString> fields[] = {{"startIpField", QStringLiteral("127.0.0.1")},
                                                          {"portField", QString::number(httpPort)},
                                                          {"idField", QString::fromLatin1(DevicePeers::kUser)},
                                                          {"passwordField", QString::fromLatin1(DevicePeers::kPassword)}};
        for (const auto& [field, text] : fields)
            if (!h.set(page + field, "text", QString()) || !h.type(page + field, text))
                return false;
        h.click(page + "registerButton");
        HookClient::waitFor(
            [&] { return h.get("manualDiscoveryPageView", "resultText").toString().startsWith("Register "); },
            std::chrono::seconds(90));
        const bool done = h.get("manualDiscoveryPageView", "resultText").toString() == "Register completed";
        h.click("deviceRegisterCloseButton");
        return done;
    }

    // Opens a log page of the set-up window from its home links, presses its
    // Search and waits for the table. `view`: the page's result view.
    // `emptyAnswer`: the viewer's log line for a search that found nothing,
    // where that may be the right answer; the search is then over once the
    // line is logged again, instead of when rows show.
    // `done`: what the rows must show; Search is pressed again until they
    // do (the core writes its log in batches a few seconds apart).
    static Table searchLogPage(int menu, const QString& view, const char* emptyAnswer = nullptr,
                               const std::function<bool(const Table&)>& done = nullptr)
    {
        const auto answers = [&] {
            const std::string log = s_viewer->logTail(std::string::npos);
            std::size_t count = 0;
            for (std::size_t at = log.find(emptyAnswer); at != std::string::npos; at = log.find(emptyAnswer, at + 1))
                ++count;
            return count;
        };
        Navigator to = navigator();
        EXPECT_TRUE(to.openSetupPage(menu)) << to.error();
        EXPECT_TRUE(HookClient::waitFor([&] { return hook().shown(view); }, std::chrono::seconds(20))) << view.toStdString();
        Table rows;
        const auto search = [&] {
            const std::size_t answeredBefore = emptyAnswer ? answers() : 0;
            EXPECT_TRUE(hook().click(QStringLiteral("logSearchButton"), {{"window", "setupMainView"}}))
                << hook().lastError().toStdString();
            HookClient::waitFor(
                [&] {
                    rows = table(view, QStringLiteral("setupMainView"));
                    return rows.rowCount > 0 || (emptyAnswer && answers() > answeredBefore);
                },
                // Where Search is pressed again, an empty table is waited
                // for only a while.
                std::chrono::seconds(done ? 3 : 30));
        };
        search();
        if (done) {
            // Each press a second after the last answer was read.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
            while (!done(rows) && std::chrono::steady_clock::now() < deadline) {
                QThread::msleep(1000);
                search();
            }
        }
        return rows;
    }

    // How many rows have `text` in column `index`.
    static int count(const Table& rows, int index, const QString& text)
    {
        return int(std::count_if(rows.rows.begin(), rows.rows.end(),
                                 [&](const QStringList& row) { return row.value(index) == text; }));
    }

    static int s_done;
    static std::unique_ptr<ViewerSession> s_viewer;
    static std::unique_ptr<DevicePeers> s_peers;
    static std::unique_ptr<DevicePeers> s_archive;
    static QSet<QString> s_deviceNames;
};

int LogPages::s_done = 0;
std::unique_ptr<ViewerSession> LogPages::s_viewer;
std::unique_ptr<DevicePeers> LogPages::s_peers;
std::unique_ptr<DevicePeers> LogPages::s_archive;
QSet<QString> LogPages::s_deviceNames;

TEST_F(LogPages, Step1_TwoRecordersRegistered)
{
    ASSERT_TRUE(s_viewer->start()) << s_viewer->error() << s_viewer->logTail();
    ASSERT_TRUE(s_viewer->acceptAgreement()) << s_viewer->error();
    ASSERT_TRUE(s_viewer->setFirstRunPassword(kAdminPassword)) << s_viewer->error();
    ASSERT_TRUE(s_viewer->waitForView("login")) << s_viewer->error();
    ASSERT_TRUE(s_viewer->submitLogin("admin", kAdminPassword)) << s_viewer->error();
    ASSERT_TRUE(s_viewer->waitForView("monitoring")) << s_viewer->error();
    s_peers = std::make_unique<DevicePeers>();
    ASSERT_TRUE(s_peers->start()) << s_peers->error() << s_peers->logs();
    ASSERT_TRUE(registerByAddress(s_peers->cameraHttpPort())) << s_viewer->logTail(20000);
    ASSERT_TRUE(registerByAddress(s_peers->recorderHttpPort())) << s_viewer->logTail(20000);
    s_done = 1;
}

TEST_F(LogPages, Step2_SearchWindowMenuTitleBarAndSize)
{
    NEED_STEP(1);
    const QString window = QStringLiteral("eventSearchView");
    Navigator to = navigator();
    ASSERT_TRUE(to.openSearchPage(Navigator::EventSearch)) << to.error();
    EXPECT_EQ(windowProperty(window, "minimumWidth").toInt(), 1220);
    EXPECT_EQ(windowProperty(window, "minimumHeight").toInt(), 660);
    const auto title = [&] { return hook().get("eventSearchTitle", "text").toString(); };
    EXPECT_EQ(title(), QStringLiteral("Event Search"));

    // The menu offers three pages; the text page comes from the main
    // window's Search menu. (A window just shown may still take its focus
    // and close a menu opened at once: the button is pressed again then.)
    const auto openMenu = [&] {
        return HookClient::waitFor(
            [&] {
                return hook().click("eventSearchMenuButton", {{"window", window}})
                       && HookClient::waitFor([&] { return hook().shown("contentSelectEntry_0"); }, std::chrono::seconds(3));
            },
            std::chrono::seconds(20));
    };
    ASSERT_TRUE(openMenu()) << hook().lastError().toStdString();
    EXPECT_TRUE(hook().shown("contentSelectEntry_0"));
    EXPECT_TRUE(hook().shown("contentSelectEntry_1"));
    EXPECT_FALSE(hook().shown("contentSelectEntry_3"));
    ASSERT_TRUE(hook().click("contentSelectEntry_2", {{"window", window}})) << hook().lastError().toStdString();
    EXPECT_EQ(title(), QStringLiteral("Smart search"));
    ASSERT_TRUE(to.openSearchPage(Navigator::TextSearch)) << to.error();
    EXPECT_TRUE(HookClient::waitFor([&] { return title() == QStringLiteral("Text search"); }, std::chrono::seconds(5)))
        << title().toStdString();
    ASSERT_TRUE(openMenu()) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("contentSelectEntry_0", {{"window", window}})) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return title() == QStringLiteral("Event Search"); }, std::chrono::seconds(5)));

    // The title bar drags the window; a double click maximises and restores.
    // The title bar drags the window along. The hook's synthetic moves stay
    // at fixed window positions while the window follows them, so only the
    // direction is checked, not the distance.
    const int x = windowProperty(window, "x").toInt();
    const int y = windowProperty(window, "y").toInt();
    ASSERT_TRUE(hook()
                    .send({{"cmd", "drag"}, {"name", "eventSearchTitleDrag"}, {"window", window}, {"dx", 60},
                           {"dy", 30}, {"steps", 6}})
                    .value("ok")
                    .toBool());
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return windowProperty(window, "x").toInt() > x && windowProperty(window, "y").toInt() > y; },
        std::chrono::seconds(5)))
        << "moved to " << windowProperty(window, "x").toInt() << "," << windowProperty(window, "y").toInt()
        << " from " << x << "," << y;
    const QJsonObject inBar{{"window", window}, {"x", 300}, {"y", 20}, {"double", true}};
    ASSERT_TRUE(hook().click("eventSearchTitleDrag", inBar)) << hook().lastError().toStdString();
    EXPECT_EQ(windowProperty(window, "windowState").toString(), QStringLiteral("maximized"));
    ASSERT_TRUE(hook().click("eventSearchTitleDrag", inBar)) << hook().lastError().toStdString();
    EXPECT_EQ(windowProperty(window, "windowState").toString(), QStringLiteral("normal"));
    s_done = 2;
}

TEST_F(LogPages, Step3_EventSearchMergesBothRecorders)
{
    NEED_STEP(2);
    const QString window = QStringLiteral("eventSearchView");
    // At the window's smallest size the whole filter pane is in view.
    ASSERT_TRUE(resize(window, 1220, 660));
    for (const char* name : {"eventSearchFromDate", "eventSearchToDate", "eventSearchButton", "eventSearchReset"})
        EXPECT_EQ(outOfView(QString::fromLatin1(name), window, QSizeF(1220, 660)), "");
    ASSERT_TRUE(typeDates(window)) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("eventSearchButton", {{"window", window}})) << hook().lastError().toStdString();
    // Both recorders are asked and release their searches; the search
    // ends (no device outstanding, no busy phase left) with rows shown.
    const auto asked = [&](const char* peer, const char* word = "msubmenu=eventsearch") {
        return CountOf(CorvaneTest::ReadFile(s_peers->journalPath(peer)), word);
    };
    Table rows;
    const bool ended = HookClient::waitFor(
        [&] {
            rows = table(QStringLiteral("eventSearchResultView"), window);
            return asked("recorder", "Mode=Cancel") > 0 && asked("camera", "Mode=Cancel") > 0
                   && !hook().get("eventSearchResultView", "tableModel.deviceSearchRunning").toBool()
                   && !hook().get("eventSearchResultView/logBusyIndicator", "visible").toBool() && rows.rowCount > 0;
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(ended) << "rows " << rows.rowCount << ", from "
                       << hook().get("eventSearchFromDate", "text").toString().toStdString() << ", to "
                       << hook().get("eventSearchToDate", "text").toString().toStdString()
                       << ", recorder's event search requests " << asked("recorder") << ", camera's "
                       << asked("camera");
    // Device name is the third column (after the bookmark and date columns).
    s_deviceNames = column(rows, 2);
    std::printf("event search: %d rows from %s\n", rows.rowCount, joined(s_deviceNames).c_str());
    EXPECT_TRUE(s_viewer->screenshot("event-search", window)) << s_viewer->error();
    ASSERT_TRUE(resize(window, 1600, 900));
    EXPECT_EQ(outOfView(QStringLiteral("eventSearchButton"), window, QSizeF(1600, 900)), "");
    EXPECT_TRUE(s_viewer->screenshot("event-search-large", window)) << s_viewer->error();

    // Where a double click starts playback: 6 s before the event, 31 s
    // before one of the last 30 s (the recording may not have reached it).
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    const double deviceTime = 1714521600000.0;
    // (The page's rule for an event of the last 30 s, which no emulated
    // event is: read from the page; the double click of the next step
    // plays an old one.)
    const QJsonObject recent = invoke("eventSearchResultView", "playbackStart", QJsonArray{now - 10000, deviceTime}, window);
    const QJsonObject older = invoke("eventSearchResultView", "playbackStart", QJsonArray{now - 60000, deviceTime}, window);
    ASSERT_TRUE(recent.value("ok").toBool()) << recent.value("error").toString().toStdString();
    EXPECT_EQ(recent.value("value").toDouble(), deviceTime - 31000);
    EXPECT_EQ(older.value("value").toDouble(), deviceTime - 6000);

    Navigator to = navigator();
    EXPECT_TRUE(to.closeSearch()) << to.error();
    s_done = 3;
}

// Both recorders' hits shown in one table. The column names the channel:
// the emulators name theirs after the device ("camera 1", "recorder 3").
TEST_F(LogPages, Step3b_BothRecordersHitsAreMerged)
{
    NEED_STEP(3);
    const auto fromDevice = [](const QString& device) {
        return std::any_of(s_deviceNames.begin(), s_deviceNames.end(),
                           [&device](const QString& name) { return name.startsWith(device + QLatin1Char(' ')); });
    };
    EXPECT_TRUE(fromDevice(QStringLiteral("camera"))) << joined(s_deviceNames);
    EXPECT_TRUE(fromDevice(QStringLiteral("recorder"))) << joined(s_deviceNames);
}

// A double click on a found event plays its channel in the page's playback
// area, under the page's media controller, from 6 s before the event (the
// emulators' events are old); the row's bookmark is deleted through the
// controller's confirmation, on the recorder.
TEST_F(LogPages, Step3c_DoubleClickPlaysTheEventInThePlaybackArea)
{
    NEED_STEP(3);
    const QString window = QStringLiteral("eventSearchView");
    // The emulators' event day, recorded from the day before to the day after.
    constexpr std::int64_t kEventDay = 1714521600; // 2024-05-01T00:00:00Z
    s_archive = std::make_unique<DevicePeers>();
    // A MAC address and a name of its own: the program tells devices apart
    // by MAC address.
    for (const char* file : {"system.deviceinfo.txt", "network.interface.txt"}) {
        std::string text = CorvaneTest::ReadFile(DataPath("devices/recorder16") + "/" + file);
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"AB:CD:EF", "AB:CD:02"},
                                       std::pair<std::string, std::string>{"ABCDEF", "ABCD02"},
                                       std::pair<std::string, std::string>{"Lobby Recorder", "Archive Recorder"}})
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        s_archive->setFixtureFile("archive", file, text);
    }
    // One recording a day (the device's calendar marks the days on which
    // a recording starts).
    std::string periods;
    for (int day = -1; day <= 1; ++day)
        periods += std::string(day > -1 ? ", " : "") + "[" + std::to_string(kEventDay + day * 86400) + ", "
            + std::to_string(kEventDay + day * 86400 + 86399) + ", \"Normal\"]";
    const std::string recordings =
        "{\"channels\": {\"0\": {\"ids\": [0], \"periods\": {\"0\": [" + periods + "]}}}}";
    ASSERT_TRUE(s_archive->startClockArchive(recordings, 1)) << s_archive->error() << s_archive->logs();
    ASSERT_TRUE(registerByAddress(s_archive->archiveHttpPort())) << s_viewer->logTail(20000) << s_archive->logs();

    Navigator to = navigator();
    ASSERT_TRUE(to.openSearchPage(Navigator::EventSearch)) << to.error();
    ASSERT_TRUE(resize(window, 1600, 900));
    // No result plays yet: no playback area.
    EXPECT_EQ(hook().get("eventSearchPlaybackView", "width").toDouble(), 0);
    ASSERT_TRUE(typeDates(window)) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("eventSearchButton", {{"window", window}})) << hook().lastError().toStdString();
    // The archive's one channel ("archive 1"): the device order of the
    // merged rows follows the devices' ids, so the table is narrowed to it.
    // What a row would play, read from its model (a read, nothing driven).
    const auto request = [&](int row) {
        const QJsonObject asked = hook().send({{"cmd", "invoke"}, {"name", "eventSearchResultView"},
                                               {"window", window}, {"on", "tableModel"},
                                               {"method", "playbackRequest"}, {"args", QJsonArray{row}}});
        EXPECT_TRUE(asked.value("ok").toBool()) << asked.value("error").toString().toStdString();
        return asked.value("value").toObject();
    };
    int found = -1;
    Table rows;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            if (hook().get("eventSearchResultView", "tableModel.deviceSearchRunning").toBool())
                return false;
            const QJsonObject reply = hook().send({{"cmd", "cells"}, {"name", "eventSearchResultView"},
                                                   {"window", window}, {"property", "tableModel"}, {"rows", 1000}});
            rows = Table();
            rows.rowCount = reply.value("rowCount").toInt();
            const QJsonArray all = reply.value("rows").toArray();
            for (int i = 0; i < all.size(); ++i) {
                QStringList texts;
                for (const QJsonValue& text : all.at(i).toArray())
                    texts << text.toString();
                rows.rows.push_back(texts);
                if (found < 0 && texts.value(2) == QLatin1String("archive 1"))
                    found = i;
            }
            return found >= 0;
        },
        std::chrono::seconds(120)))
        << "rows " << rows.rowCount << ", devices " << joined(column(rows, 2));
    const QJsonObject channel = request(found);
    const QString channelKey = channel.value("deviceId").toString() + "_" + channel.value("channelId").toString();
    // Set-up, not under test (the double click is): the table narrowed to
    // that channel through its model's filter.
    const QJsonObject narrowed = hook().send({{"cmd", "invoke"}, {"name", "eventSearchResultView"}, {"window", window},
                                              {"on", "tableModel"}, {"method", "filter"},
                                              {"args", QJsonArray{QJsonArray{channelKey}, QJsonArray{}, QString()}}});
    ASSERT_TRUE(narrowed.value("ok").toBool()) << narrowed.value("error").toString().toStdString();
    // The channel's second event (the first lies at midnight, so its
    // playback would start on the day before).
    const int row = 1;
    const Table narrowedRows = table(QStringLiteral("eventSearchResultView"), window);
    ASSERT_GT(narrowedRows.rows.size(), std::size_t(row));
    ASSERT_EQ(narrowedRows.rows.at(row).value(2), QStringLiteral("archive 1"));

    // What the row plays: one of the emulator's events (a minute apart from
    // the day's start), from 6 s before it.
    const QJsonObject played = request(row);
    const std::int64_t deviceTime = std::int64_t(played.value("deviceTime").toDouble());
    const std::int64_t start = std::int64_t(played.value("startTime").toDouble());
    EXPECT_EQ((deviceTime - kEventDay * 1000) % 60000, 0) << deviceTime;
    EXPECT_EQ(start, deviceTime - 6000);

    const QString cell = QStringLiteral("logCell_%1_1").arg(row);
    ASSERT_TRUE(hook().click(cell, {{"window", window}, {"double", true}})) << hook().lastError().toStdString();
    const auto tile = [&](const char* property) {
        return hook()
            .send({{"cmd", "get"}, {"name", "videoItem"}, {"window", window}, {"property", property}})
            .value("value");
    };
    ASSERT_TRUE(HookClient::waitFor([&] { return tile("player.position").toDouble() > 0; }, std::chrono::seconds(30)))
        << s_viewer->logTail(8000) << s_archive->logs();
    EXPECT_EQ(std::int64_t(tile("player.mediaParam.startTime").toDouble()), start);
    EXPECT_EQ(tile("player.mediaParam.deviceId").toString(), played.value("deviceId").toString());
    EXPECT_EQ(tile("player.mediaParam.channelId").toString(), played.value("channelId").toString());
    EXPECT_TRUE(tile("player.seekable").toBool()) << "the tile does not play back";
    EXPECT_EQ(tile("player.playbackState").toString(), QStringLiteral("PlayingState"));
    // Recorded video from there on: the position moves on from the start.
    double position = 0;
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            position = tile("player.position").toDouble();
            return position > double(start) && position < double(start + 20000);
        },
        std::chrono::seconds(20)))
        << std::int64_t(position) << ", start " << start;
    const double first = position;
    EXPECT_TRUE(HookClient::waitFor([&] { return tile("player.position").toDouble() >= first + 1000; },
                                    std::chrono::seconds(20)))
        << "the tile stays at " << std::int64_t(tile("player.position").toDouble());
    // The page's media controller follows the tile.
    const auto controller = [&](const char* property) {
        return hook().send({{"cmd", "get"}, {"name", "mediaControllerView"}, {"window", window},
                            {"property", property}}).value("value");
    };
    EXPECT_TRUE(HookClient::waitFor([&] { return controller("focusedItemIsCamera").toBool(); },
                                    std::chrono::seconds(10)));
    EXPECT_FALSE(controller("focusedIsLive").toBool());
    EXPECT_TRUE(controller("simpleTimeline").toBool());
    EXPECT_GE(hook().get("eventSearchPlaybackView", "width").toDouble(), 220);
    EXPECT_EQ(outOfView(QStringLiteral("eventSearchResultView"), window, QSizeF(1600, 900)), "");
    // The timeline under the tile shows the play position's day.
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            return controller("mediaControlModel.visibleStartTime").toDouble() <= position
                   && controller("mediaControlModel.visibleEndTime").toDouble() >= position;
        },
        std::chrono::seconds(20)))
        << "visible " << std::int64_t(controller("mediaControlModel.visibleStartTime").toDouble()) << ".."
        << std::int64_t(controller("mediaControlModel.visibleEndTime").toDouble()) << ", position "
        << std::int64_t(position) << ", timeline "
        << std::int64_t(controller("mediaControlModel.timelineStartTime").toDouble()) << ".."
        << std::int64_t(controller("mediaControlModel.timelineEndTime").toDouble());
    EXPECT_TRUE(s_viewer->screenshot("event-search-playback", window)) << s_viewer->error();

    // The row's bookmark (the emulator's hits all carry one): its button
    // asks the controller's confirmation, and OK removes it on the recorder.
    ASSERT_TRUE(hook().click(QStringLiteral("eventBookmarkButton_%1").arg(row), {{"window", window}}))
        << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().shown("bookmarkDeleteConfirm"); }, std::chrono::seconds(10)));
    EXPECT_TRUE(s_viewer->screenshot("event-search-bookmark-delete", window)) << s_viewer->error();
    ASSERT_TRUE(hook().click("bookmarkDeleteOk", {{"window", window}})) << hook().lastError().toStdString();
    const auto removals = [&] {
        return CountOf(CorvaneTest::ReadFile(s_archive->journalPath("archive")), "action=remove");
    };
    EXPECT_TRUE(HookClient::waitFor([&] { return removals() > 0; }, std::chrono::seconds(20)))
        << s_viewer->logTail(8000);

    // An export from the page's timeline asks the password, the first time
    // in this login; with "doNotAskAgain" ticked, the next one opens the
    // export dialog at once, as every export of the login does.
    const auto shownHere = [&](const char* name) {
        const QJsonObject found = hook().send({{"cmd", "find"}, {"name", name}, {"window", window}});
        return found.value("found").toBool() && found.value("visible").toBool();
    };
    const auto exportFromTimeline = [&] {
        const double width = hook()
                                 .send({{"cmd", "get"}, {"name", "timelineMouseArea"}, {"window", window},
                                        {"property", "width"}})
                                 .value("value")
                                 .toDouble();
        return hook().click("timelineMouseArea",
                            {{"window", window}, {"x", width / 2}, {"y", 30}, {"button", "right"}})
               && HookClient::waitFor([&] { return shownHere("exportVideoItem"); }, std::chrono::seconds(10))
               && hook().click("exportVideoItem", {{"window", window}});
    };
    const auto closeExportDialog = [&] {
        return hook().click("exportCancel", {{"window", window}})
               && HookClient::waitFor([&] { return !shownHere("exportVideoPopupView"); }, std::chrono::seconds(10));
    };
    const auto authenticated = [&] {
        return hook()
            .send({{"cmd", "get"}, {"context", "loginViewModel"}, {"property", "exportAuthenticated"}})
            .value("value")
            .toBool();
    };
    ASSERT_FALSE(authenticated());
    ASSERT_TRUE(exportFromTimeline()) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return shownHere("exportAuthenticationPopup"); }, std::chrono::seconds(10)));
    EXPECT_FALSE(shownHere("exportVideoPopupView"));
    ASSERT_TRUE(HookClient::waitFor(
        [] { return hook().type("exportAuthenticationPassword", QString::fromLatin1(kAdminPassword)); },
        std::chrono::seconds(10)))
        << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("exportAuthenticationDoNotAskAgain", {{"window", window}}))
        << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("exportAuthenticationOk", {{"window", window}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return shownHere("exportVideoPopupView"); }, std::chrono::seconds(10)));
    EXPECT_TRUE(authenticated());
    ASSERT_TRUE(closeExportDialog());
    ASSERT_TRUE(exportFromTimeline()) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return shownHere("exportVideoPopupView"); }, std::chrono::seconds(10)));
    EXPECT_FALSE(shownHere("exportAuthenticationPopup"));
    EXPECT_TRUE(s_viewer->screenshot("event-search-export-dialog", window)) << s_viewer->error();
    ASSERT_TRUE(closeExportDialog());

    EXPECT_TRUE(to.closeSearch()) << to.error();
}

TEST_F(LogPages, Step4_LogPagesShowWhatTheCoreLogged)
{
    NEED_STEP(1);
    const QString setup = QStringLiteral("setupMainView");
    Navigator to = navigator();
    ASSERT_TRUE(to.openSetupPage(Navigator::AuditLog)) << to.error();
    // The smallest set-up window: the day range and Search stay clear of
    // the window's Home and close buttons.
    ASSERT_TRUE(resize(setup, windowProperty(setup, "minimumWidth").toInt(),
                       windowProperty(setup, "minimumHeight").toInt()));
    const QSizeF smallest(windowProperty(setup, "width").toInt(), windowProperty(setup, "height").toInt());

    // Audit: the administrator's set-up, login and registrations as sentences.
    // The core writes its log every few seconds: Search is pressed until
    // the login and the registrations (two, and the archive's once step 3c
    // has run) are in.
    const auto registeredByAdmin = [](const Table& rows) {
        QSet<QString> devices;
        for (const QStringList& row : rows.rows)
            if (row.value(1) == QLatin1String("admin") && row.value(3) == QLatin1String("Device Settings"))
                devices.insert(row.value(2));
        return devices;
    };
    const auto loggedIn = [](const Table& rows) {
        return std::any_of(rows.rows.begin(), rows.rows.end(), [](const QStringList& row) {
            return row.value(1) == QLatin1String("admin") && row.value(3) == QLatin1String("User Login");
        });
    };
    const Table audit = searchLogPage(Navigator::AuditLog, QStringLiteral("auditLogResultView"), nullptr,
                                      [&](const Table& rows) {
                                          return loggedIn(rows) && registeredByAdmin(rows).size() >= (s_archive ? 3u : 2u);
                                      });
    for (const char* name : {"logFromDate", "logToDate", "logSearchButton"})
        for (const char* cover : {"setupHomeButton", "setupCloseButton"})
            EXPECT_EQ(outOfView(QString::fromLatin1(name), setup, smallest, QString::fromLatin1(cover)), "");
    ASSERT_GT(audit.rowCount, 0) << s_viewer->logTail(8000);
    EXPECT_TRUE(loggedIn(audit)) << joined(column(audit, 3));
    EXPECT_GE(registeredByAdmin(audit).size(), s_archive ? 3u : 2u) << joined(registeredByAdmin(audit));
    for (const QStringList& row : audit.rows) {
        EXPECT_EQ(row.size(), 5);
        EXPECT_FALSE(row.value(4).isEmpty()) << row.join(" | ").toStdString();
    }
    std::printf("audit: %d rows, types %s\n", audit.rowCount, joined(column(audit, 3)).c_str());
    // The columns fit the page and a description is shown whole, on as
    // many lines as it takes.
    const auto rightOf = [&](const QString& name) {
        const QJsonObject found = hook().send({{"cmd", "find"}, {"name", name}, {"window", setup}});
        const QJsonObject r = found.value("geometry").toObject();
        return r.value("x").toDouble() + r.value("width").toDouble();
    };
    EXPECT_LE(rightOf(QStringLiteral("auditLogView/tableHeader_4")), rightOf(QStringLiteral("auditLogView/logTable")) + 1);
    for (int row = 0; row < std::min(audit.rowCount, 5); ++row)
        EXPECT_FALSE(hook().send({{"cmd", "get"}, {"name", QStringLiteral("auditLogView/logCell_%1_4").arg(row)},
                                  {"window", setup}, {"property", "truncated"}})
                         .value("value")
                         .toBool())
            << row;
    EXPECT_TRUE(s_viewer->screenshot("audit-log", setup)) << s_viewer->error();

    // System log: what the core noted about the service and the devices.
    const Table system = searchLogPage(Navigator::SystemLog, QStringLiteral("systemLogResultView"), "GetSystemLog, count=0");
    std::printf("system: %d rows, devices %s, types %s\n", system.rowCount, joined(column(system, 1)).c_str(),
                joined(column(system, 2)).c_str());
    EXPECT_TRUE(s_viewer->screenshot("system-log", setup)) << s_viewer->error();

    // Event log: the local log (what the recorders raised while registered).
    const Table events = searchLogPage(Navigator::EventLog, QStringLiteral("eventSearchResultView"));
    std::printf("event log: %d rows\n", events.rowCount);
    EXPECT_TRUE(s_viewer->screenshot("event-log", setup)) << s_viewer->error();
    s_done = std::max(s_done, 4);
}

// The recorder is deleted while the hidden search window holds its 500
// found events: the search window's picker tree is rebuilt by a model reset,
// and the viewer goes on answering (it once stopped for minutes while the
// tree's nodes each grew a copy of the whole tree).
TEST_F(LogPages, Step5_ADeletedRecorderReadsDeleted)
{
    NEED_STEP(1);
    const QString setup = QStringLiteral("setupMainView");
    Navigator to = navigator();
    ASSERT_TRUE(to.openSetupPage(Navigator::DeviceList)) << to.error();
    QString row;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            const QJsonObject reply = hook().send({{"cmd", "names"}, {"window", setup}});
            for (const QJsonValue& name : reply.value("names").toArray())
                if (name.toString().startsWith(QLatin1String("deviceRow_")))
                    row = name.toString();
            return !row.isEmpty();
        },
        std::chrono::seconds(20)));
    ASSERT_TRUE(hook().click(row, {{"window", setup}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !hook().get("deviceNameField", "text").toString().isEmpty(); },
                                    std::chrono::seconds(10)));
    const QString name = hook().get("deviceNameField", "text").toString();
    // The system log's rows of that device before it goes.
    const int systemRowsBefore =
        count(searchLogPage(Navigator::SystemLog, QStringLiteral("systemLogResultView"), "GetSystemLog, count=0"), 1, name);
    ASSERT_TRUE(to.openSetupPage(Navigator::DeviceList)) << to.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().click(row, {{"window", setup}}); }, std::chrono::seconds(20)))
        << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().get("deviceNameField", "text").toString() == name; },
                                    std::chrono::seconds(10)));
    // Delete, then OK in its question.
    ASSERT_TRUE(hook().click("deleteButton", {{"window", setup}})) << hook().lastError().toStdString();
    const auto shownInSetup = [&](const char* name) {
        const QJsonObject found = hook().send({{"cmd", "find"}, {"name", name}, {"window", setup}});
        return found.value("found").toBool() && found.value("visible").toBool();
    };
    ASSERT_TRUE(HookClient::waitFor([&] { return shownInSetup("deleteDialog"); }, std::chrono::seconds(10)))
        << (s_viewer->screenshot("device-delete-asked", setup) ? "" : s_viewer->error());
    ASSERT_TRUE(hook().click("deleteDialog", {{"window", setup}, {"withText", "OK"}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            const QJsonObject reply = hook().send({{"cmd", "names"}, {"window", setup}});
            for (const QJsonValue& shown : reply.value("names").toArray())
                if (shown.toString() == row)
                    return false;
            return true;
        },
        std::chrono::seconds(20)));

    // Its rows in the audit and system logs now read its name + " [Deleted]".
    // The core records the deletion after it has let go of the device, which
    // can be after its row left the list: the search is made again until then.
    const QString deleted = name + QStringLiteral(" [Deleted]");
    const Table audit = searchLogPage(Navigator::AuditLog, QStringLiteral("auditLogResultView"), nullptr,
                                      [&](const Table& rows) { return column(rows, 2).contains(deleted); });
    EXPECT_TRUE(column(audit, 2).contains(deleted))
        << audit.rowCount << " rows: " << joined(column(audit, 2))
        << (s_viewer->screenshot("audit-after-delete", setup) ? "" : s_viewer->error()) << s_viewer->logTail(3000);
    EXPECT_FALSE(column(audit, 2).contains(name)) << joined(column(audit, 2));
    // Every system-log row it had reads the same way; none lost, none left
    // under its bare name.
    const Table system = searchLogPage(Navigator::SystemLog, QStringLiteral("systemLogResultView"), "GetSystemLog, count=0");
    std::printf("after deleting %s (%d system-log rows before), system log devices: %s\n", qPrintable(name),
                systemRowsBefore, joined(column(system, 1)).c_str());
    EXPECT_EQ(count(system, 1, deleted), systemRowsBefore) << joined(column(system, 1));
    EXPECT_EQ(count(system, 1, name), 0) << joined(column(system, 1));
    EXPECT_TRUE(s_viewer->screenshot("system-log-deleted", setup)) << s_viewer->error();
}

} // namespace
} // namespace CorvaneTest
