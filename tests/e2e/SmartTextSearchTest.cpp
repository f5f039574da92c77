// The smart and text search pages with the real program. Smart search: an
// area drawn on the camera's tile, 10:00 to 10:30 marked on the page's
// timeline and searched on the camera, its hits listed, marked on the
// timeline and filtered by kind, a double click playing a hit from 5 s
// before. A text search that never completes is cancelled from the
// busy indicator and its polling stops; failing devices end the search with
// an empty table. A receipt played from the list shows its till's text
// live beside the video. Text search: the camera and the recorder
// have tills of their own (the camera one UTF-8 till 1, the recorder the
// EUC-KR till 2, and till 10, which it lists as "true", not "True": off). An all-devices search asks each of
// them for its own tills only, one search at a time; the receipts read in
// the recorder's EUC-KR; a row's bookmark reaches its device as "TEXT" from
// 5 s before to 30 s after the receipt. Screenshots of the tiles and the list.

#include "EventScenario.h"
#include "Navigator.h"
#include "HookClient.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QColor>
#include <QPoint>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Till#Receipt47";
const QString kWindow = QStringLiteral("eventSearchView");
const QString kPage = QStringLiteral("textSearchContentView");

class SmartTextSearch : public ::testing::Test
{
protected:
    static QJsonValue pageGet(EventScenario& scene, const QString& property)
    {
        return scene.hook()
            .send({{"cmd", "get"}, {"name", kPage}, {"window", kWindow}, {"property", property}})
            .value("value");
    }
    static int rowCount(EventScenario& scene)
    {
        return scene.hook()
            .send({{"cmd", "cell"}, {"name", kPage}, {"window", kWindow}, {"on", "tableModel"}})
            .value("rows")
            .toInt(-1);
    }
    static QString cell(EventScenario& scene, int row, const char* role)
    {
        const QJsonObject reply = scene.hook().send({{"cmd", "cell"},
                                                     {"name", kPage},
                                                     {"window", kWindow},
                                                     {"on", "tableModel"},
                                                     {"row", row},
                                                     {"role", role}});
        return reply.value("value").toString();
    }
    // The text search starts of a device's journal: the queries of its
    // "metadata" searches.
    static std::vector<QJsonObject> textSearches(EventScenario& scene, const std::string& device)
    {
        std::vector<QJsonObject> out;
        for (const QJsonObject& entry : scene.journal(device)) {
            const QJsonObject search = entry.value("search").toObject();
            if (search.value("kind").toString() == QLatin1String("text") && search.contains("query"))
                out.push_back(search.value("query").toObject());
        }
        return out;
    }
    static QSet<QString> tillsAsked(EventScenario& scene, const std::string& device)
    {
        QSet<QString> tills;
        for (const QJsonObject& query : textSearches(scene, device))
            tills.insert(query.value("DeviceIDList").toString());
        return tills;
    }
    static int posConfViews(EventScenario& scene, const std::string& device)
    {
        return CountOf(ReadFile(scene.peers().journalPath(device)), "posconf");
    }
    static int CountOf(const std::string& text, const std::string& word)
    {
        int count = 0;
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
            ++count;
        return count;
    }
};

TEST_F(SmartTextSearch, EachRecorderSearchesItsOwnTillsAndReceiptsReadAndBookmark)
{
    EventScenario scene("text-search");
    scene.peers().setFixtureFile("camera", "recording.posconf.txt",
                                 "POS.1.DeviceName=Bar till\nPOS.1.Enable=True\nPOS.1.EncodingType=UTF-8\n"
                                 "POS.1.ChannelIDList=0\n");
    scene.peers().addEmulatorArgs("camera", {"--text-encoding", "UTF-8"});
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();

    Navigator to(scene.viewer());
    ASSERT_TRUE(to.openSearchPage(Navigator::TextSearch)) << to.error();
    // The page asks every recorder for its tills once.
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return posConfViews(scene, "camera") > 0 && posConfViews(scene, "recorder") > 0; },
        std::chrono::seconds(30)))
        << "till lists asked: camera " << posConfViews(scene, "camera") << ", recorder "
        << posConfViews(scene, "recorder");

    ASSERT_TRUE(scene.hook().retype("textSearchKeyword", QStringLiteral("3500"), {{"window", kWindow}}))
        << scene.hook().lastError().toStdString();
    // The replies come back while the page waits; give the lists a moment.
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            scene.hook().click("textSearchButton", {{"window", kWindow}});
            return HookClient::waitFor([&] { return !pageGet(scene, "tableModel.searching").toBool(); },
                                       std::chrono::seconds(60))
                   && rowCount(scene) >= 6;
        },
        std::chrono::seconds(90)))
        << "rows " << rowCount(scene);

    // Each device was asked for its own enabled tills, the keyword as typed.
    EXPECT_EQ(tillsAsked(scene, "camera"), QSet<QString>{QStringLiteral("1")});
    EXPECT_EQ(tillsAsked(scene, "recorder"), QSet<QString>{QStringLiteral("2")});
    for (const std::string device : {"camera", "recorder"})
        for (const QJsonObject& query : textSearches(scene, device))
            EXPECT_EQ(query.value("Keyword").toString(), QStringLiteral("3500")) << device;

    // Every receipt reads in its own character set: "영수증 ... 김밥 3500원".
    const int rows = rowCount(scene);
    std::map<QString, int> byDevice;
    for (int row = 0; row < rows; ++row) {
        const QString text = cell(scene, row, "textDataIdRole");
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("\xec\x98\x81\xec\x88\x98\xec\xa6\x9d ")))
            << row << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("\xea\xb9\x80\xeb\xb0\xa5 3500\xec\x9b\x90")))
            << row << ": " << text.toStdString();
        ++byDevice[cell(scene, row, "deviceNameIdRole")];
    }
    EXPECT_EQ(byDevice.size(), 2u);
    // Each receipt names its own till; the rows are newest first across the
    // two recorders; channels read as the operator counts them.
    std::map<QString, QString> tillOf;
    qint64 previous = std::numeric_limits<qint64>::max();
    for (int row = 0; row < rows; ++row) {
        const QString device = cell(scene, row, "deviceNameIdRole");
        const QString till = cell(scene, row, "posNameIdRole");
        EXPECT_FALSE(till.isEmpty()) << row << " of " << device.toStdString();
        if (tillOf.count(device))
            EXPECT_EQ(tillOf[device], till) << row;
        tillOf[device] = till;
        const qint64 at = qint64(scene.hook()
                                     .send({{"cmd", "invoke"}, {"name", kPage}, {"window", kWindow}, {"on", "tableModel"},
                                            {"method", "getServiceTime"},
                                            {"args", QJsonArray{cell(scene, row, "dateTimeIdRole")}}})
                                     .value("value")
                                     .toDouble());
        EXPECT_LE(at, previous) << "row " << row << " is newer than the row above it";
        previous = at;
        EXPECT_EQ(cell(scene, row, "channelTextRole").toStdString(),
                  QString::number(cell(scene, row, "channelIdRole").toInt() + 1).toStdString())
            << row;
    }
    EXPECT_EQ(tillOf.size(), 2u);
    EXPECT_NE(std::find_if(tillOf.begin(), tillOf.end(), [](const auto& e) { return e.second == "Bar till"; }),
              tillOf.end());
    EXPECT_NE(std::find_if(tillOf.begin(), tillOf.end(), [](const auto& e) { return e.second == "Till 2"; }),
              tillOf.end());

    // The tiles, then the list.
    ASSERT_TRUE(scene.hook().click("textSearchTitleControls", {{"window", kWindow}, {"withText", "View Text"}}))
        << scene.hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("textItem_0"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(scene.viewer().screenshot("text-search-tiles", kWindow)) << scene.viewer().error();
    ASSERT_TRUE(scene.hook().click("textSearchTitleControls", {{"window", kWindow}, {"withText", "View list"}}))
        << scene.hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("textSearchCell_0_5"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(scene.viewer().screenshot("text-search-list", kWindow)) << scene.viewer().error();

    // Row 0's bookmark: "TEXT", 5 s before to 30 s after the receipt, on
    // the row's own device.
    const QString deviceName = cell(scene, 0, "deviceNameIdRole");
    const QString dateTime = cell(scene, 0, "dateTimeIdRole");
    // The receipt's time as the page reckons it (a read, nothing driven).
    const QJsonObject seconds = scene.hook().send({{"cmd", "invoke"},
                                                   {"name", kPage},
                                                   {"window", kWindow},
                                                   {"on", "tableModel"},
                                                   {"method", "getServiceTime"},
                                                   {"args", QJsonArray{dateTime}}});
    ASSERT_TRUE(seconds.value("ok").toBool()) << seconds.value("error").toString().toStdString();
    const qint64 receipt = static_cast<qint64>(seconds.value("value").toDouble());
    ASSERT_GT(receipt, 0);
    // The row's star.
    ASSERT_TRUE(scene.hook().click("textSearchBookmark_0", {{"window", kWindow}})) << scene.hook().lastError().toStdString();
    const std::string device = deviceName.contains(QStringLiteral("Camera")) ? "camera" : "recorder";
    QJsonObject bookmark;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            for (const QJsonObject& entry : scene.journal(device))
                if (entry.contains("bookmark"))
                    bookmark = entry.value("bookmark").toObject();
            return !bookmark.isEmpty();
        },
        std::chrono::seconds(20)))
        << "no bookmark reached the " << device << " (row of " << deviceName.toStdString() << ")";
    EXPECT_EQ(bookmark.value("Category").toString(), QStringLiteral("TEXT"));
    const auto secondsOf = [](const QJsonValue& value) {
        return QDateTime::fromString(value.toString(), Qt::ISODate).toSecsSinceEpoch();
    };
    EXPECT_EQ(secondsOf(bookmark.value("FromDate")), receipt - 5) << bookmark.value("FromDate").toString().toStdString();
    EXPECT_EQ(secondsOf(bookmark.value("ToDate")), receipt + 30) << bookmark.value("ToDate").toString().toStdString();
    EXPECT_TRUE(scene.viewer().screenshot("text-search-bookmarked", kWindow)) << scene.viewer().error();
}

TEST_F(SmartTextSearch, AreaDrawnOnTheTileFindsHitsThatFilterAndPlay)
{
    EventScenario scene("smart-search");
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();
    const QString page = QStringLiteral("smartSearchContentView");
    Navigator to(scene.viewer());
    ASSERT_TRUE(to.openSearchPage(Navigator::SmartSearch)) << to.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().shown(page); }, std::chrono::seconds(20)));
    const auto invoke = [&](const QString& name, const QString& on, const char* method, const QJsonArray& args) {
        QJsonObject command{{"cmd", "invoke"}, {"name", name}, {"window", kWindow}, {"method", method}, {"args", args}};
        if (!on.isEmpty())
            command.insert("on", on);
        return scene.hook().send(command);
    };
    const auto pageValue = [&](const QString& property) {
        return scene.hook()
            .send({{"cmd", "get"}, {"name", page}, {"window", kWindow}, {"property", property}})
            .value("value");
    };

    // The camera's channel live in the page's grid, an area with Motion
    // and Exit drawn on its tile.
    // Set-up, not under test (the drawing and the search are): the channel
    // put in the page's grid through the grid's own entry for a new channel.
    const std::string cameraId = scene.cameraId();
    const QJsonObject opened = invoke(page, "grid", "checkNewVideoChannel",
                                      QJsonArray{QString::fromStdString(cameraId), "1", false, 0, -1, true, 0, false});
    ASSERT_TRUE(opened.value("ok").toBool()) << opened.value("error").toString().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("smartSearchDrawingControls"); },
                                    std::chrono::seconds(20)));
    const auto hint = [&] { return scene.hook().get("smartSearchHint", "text").toString(); };
    EXPECT_TRUE(hint().startsWith(QLatin1String("Drawing is off"))) << hint().toStdString();
    ASSERT_TRUE(scene.hook().click("smartSearchAreaButton", {{"window", kWindow}}));
    EXPECT_TRUE(hint().startsWith(QLatin1String("Drag to draw an area"))) << hint().toStdString();
    // The area dragged out on the tile, as an operator draws it (on the
    // drawing area shown in this window, measured there).
    const auto drawAreaSize = [&](const char* property) {
        return scene.hook()
            .send({{"cmd", "get"}, {"name", "smartSearchDrawArea"}, {"window", kWindow}, {"property", property}})
            .value("value")
            .toDouble();
    };
    const double areaWidth = drawAreaSize("width");
    const double areaHeight = drawAreaSize("height");
    ASSERT_GT(areaWidth, 100);
    ASSERT_GT(areaHeight, 100);
    const QJsonObject dragged = scene.hook().send({{"cmd", "drag"}, {"name", "smartSearchDrawArea"}, {"window", kWindow},
                                                   {"x", 0.3 * areaWidth}, {"y", 0.3 * areaHeight},
                                                   {"dx", int(0.4 * areaWidth)}, {"dy", int(0.4 * areaHeight)},
                                                   {"steps", 12}});
    ASSERT_TRUE(dragged.value("ok").toBool()) << dragged.value("error").toString().toStdString();
    const QJsonArray areas = invoke("smartSearchDrawingControls", "drawing", "getVirtualAreaList", QJsonArray{})
                                 .value("value")
                                 .toArray();
    ASSERT_EQ(areas.size(), 1) << QJsonDocument(areas).toJson().toStdString();
    const QJsonArray corners = areas.at(0).toArray().at(1).toArray();
    ASSERT_EQ(corners.size(), 8);
    // Top left (-0.4, 0.4) to bottom right (0.4, -0.4), a pixel either way.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(std::abs(corners.at(i).toDouble()), 0.4, 0.02) << i;
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("smartSearchEvent_Exit"); }, std::chrono::seconds(15)));
    ASSERT_TRUE(scene.hook().click("smartSearchEvent_Exit", {{"window", kWindow}}));
    EXPECT_TRUE(scene.viewer().screenshot("smart-search-drawn", kWindow)) << scene.viewer().error();

    // 10:00 to 10:30 today marked on the page's timeline through its menu,
    // with the window moved to 09:45 to 10:45; then the tile's search button.
    const QString controller = QStringLiteral("smartSearchMediaController");
    const QString timeline = page + QStringLiteral("/timelineControlView");
    const QString timelineMouse = page + QStringLiteral("/timelineMouseArea");
    const auto controllerValue = [&](const QString& property) {
        return scene.hook()
            .send({{"cmd", "get"}, {"name", controller}, {"window", kWindow}, {"property", property}})
            .value("value")
            .toDouble();
    };
    const qint64 fromMs = QDateTime(QDate::currentDate(), QTime(10, 0)).toMSecsSinceEpoch();
    const qint64 toMs = fromMs + 30 * 60 * 1000;
    const qint64 windowStart = fromMs - 15 * 60 * 1000;
    constexpr double kWindowMs = 60 * 60 * 1000;
    // Set-up, not under test (the marking is): the window moved there.
    const QJsonObject moved = invoke(controller, "mediaControlModel", "setVisibleTimeRange",
                                     QJsonArray{double(windowStart) - controllerValue("mediaControlModel.visibleStartTime"),
                                                kWindowMs - controllerValue("mediaControlModel.visibleTimeRange")});
    ASSERT_TRUE(moved.value("ok").toBool()) << moved.value("error").toString().toStdString();
    const auto drawnStart = [&] {
        return scene.hook()
            .send({{"cmd", "get"}, {"name", timeline}, {"window", kWindow}, {"property", "timelineStartTime"}})
            .value("value")
            .toDouble();
    };
    ASSERT_TRUE(HookClient::waitFor([&] { return std::abs(drawnStart() - double(windowStart)) < 1000; },
                                    std::chrono::seconds(20)))
        << "the timeline starts at " << qint64(drawnStart()) << ", wanted " << windowStart;
    const double graphWidth = scene.hook()
                                  .send({{"cmd", "get"}, {"name", timelineMouse}, {"window", kWindow},
                                         {"property", "width"}})
                                  .value("value")
                                  .toDouble();
    ASSERT_GT(graphWidth, 100);
    const double msPerPixel = kWindowMs / graphWidth;
    for (const auto& [at, item] : std::vector<std::pair<qint64, const char*>>{{fromMs, "markSelectionStartItem"},
                                                                             {toMs, "markSelectionEndItem"}}) {
        const double x = double(at - windowStart) / kWindowMs * graphWidth;
        ASSERT_TRUE(scene.hook().click(timelineMouse, {{"window", kWindow}, {"x", x}, {"y", 30}, {"button", "right"}}))
            << scene.hook().lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([&, item = item] { return scene.hook().shown(item); }, std::chrono::seconds(20))) << item;
        ASSERT_TRUE(scene.hook().click(item, {{"window", kWindow}})) << item;
    }
    const double marked[2] = {controllerValue("selectionStartTime"), controllerValue("selectionEndTime")};
    EXPECT_NEAR(marked[0], double(fromMs), 2 * msPerPixel);
    EXPECT_NEAR(marked[1], double(toMs), 2 * msPerPixel);
    EXPECT_TRUE(scene.viewer().screenshot("smart-search-period", kWindow)) << scene.viewer().error();
    ASSERT_TRUE(scene.hook().click("smartSearchRequestButton", {{"window", kWindow}}));
    const auto total = [&] { return pageValue("searchModel.totalCount").toInt(); };
    ASSERT_TRUE(HookClient::waitFor([&] { return total() == 12; }, std::chrono::seconds(60)))
        << "hits shown " << total();
    // The camera's journal: the area with its events, the period.
    QJsonObject query;
    for (const QJsonObject& entry : scene.journal("camera")) {
        const QJsonObject search = entry.value("search").toObject();
        if (search.value("kind").toString() == QLatin1String("smart") && search.contains("query"))
            query = search.value("query").toObject();
    }
    EXPECT_EQ(query.value("Area.1.Type").toString(), QStringLiteral("Inside"));
    EXPECT_EQ(query.value("Area.1.EventType").toString(), QStringLiteral("Motion,Exit"));
    // The period is the marked range, to the second (device times are UTC).
    const auto isoOf = [](double ms) {
        return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    };
    EXPECT_EQ(query.value("FromDate").toString(), isoOf(marked[0]));
    EXPECT_EQ(query.value("ToDate").toString(), isoOf(marked[1]));
    // The hits are marked on the timeline.
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return controllerValue("smartSearchGraphModel.graphDataCount") > 0; }, std::chrono::seconds(20)))
        << "no hit drawn on the timeline";
    // The graph holds the hits, each six seconds around its time, every
    // kind at full strength (all are in the graph's filter at first, so the
    // skips find them). The hits' times are the result table's.
    std::vector<qint64> hitTimes;
    for (int row = 0; row < 12; ++row) {
        const QJsonObject cell = scene.hook().send({{"cmd", "cell"}, {"name", page}, {"window", kWindow},
                                                    {"on", "searchModel"}, {"row", row}, {"role", "deviceTimeRole"}});
        hitTimes.push_back(qint64(cell.value("value").toDouble()));
    }
    const auto blocksAreHits = [&](const char* when) {
        const int blocks = int(controllerValue("smartSearchGraphModel.graphDataCount"));
        EXPECT_GT(blocks, 0) << when;
        for (int i = 0; i < blocks; ++i)
            EXPECT_EQ(invoke(controller, "smartSearchGraphModel", "recordType", QJsonArray{i}).value("value").toString(),
                      QStringLiteral("RecType_Event"))
                << when << ": block " << i << " is drawn faint";
        for (qint64 at : hitTimes) {
            const qint64 end = qint64(invoke(controller, "smartSearchGraphModel", "getCurrentRecordBlockEndTime",
                                             QJsonArray{double(at), true})
                                          .value("value")
                                          .toDouble());
            EXPECT_EQ(end, at + 3000) << when << ": the hit at " << at << " ends at " << end;
            const qint64 next = qint64(invoke(controller, "smartSearchGraphModel", "getNextRecordBlockTime",
                                              QJsonArray{double(at - 4000), true, true})
                                           .value("value")
                                           .toDouble());
            EXPECT_EQ(next, at - 3000) << when << ": the next hit after " << at - 4000 << " starts at " << next;
        }
    };
    blocksAreHits("after the search");
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("smartSearchCell_0_1"); }, std::chrono::seconds(20)));
    if (scene.hook().shown("smartSearchMessage"))
        invoke("smartSearchMessage", "", "close", {});
    EXPECT_TRUE(scene.viewer().screenshot("smart-search-results", kWindow)) << scene.viewer().error();
    // With no kind filtered out, every hit is drawn as a hit in full
    // colour, none faded as filtered: the picture's pixel in the middle of
    // each mark on the timeline's strip.
    const QImage shot(QString::fromStdString(scene.viewer().screenshotPath("smart-search-results")));
    const QJsonObject strip = scene.hook()
                                  .send({{"cmd", "find"}, {"name", page + QStringLiteral("/graphOverlays")}, {"window", kWindow}})
                                  .value("geometry")
                                  .toObject();
    const int drawn = int(controllerValue("smartSearchGraphModel.graphDataCount"));
    ASSERT_FALSE(shot.isNull());
    int read = 0;
    for (int i = 0; i < drawn; ++i) {
        const auto block = [&](const char* method) {
            return invoke(controller, "smartSearchGraphModel", method, QJsonArray{i}).value("value");
        };
        const double width = block("graphWidth").toDouble();
        if (width < 3)
            continue; // too thin to read one pixel of
        ++read;
        const QPoint at(int(strip.value("x").toDouble() + block("graphStartPosition").toDouble() + width / 2),
                        int(strip.value("y").toDouble() + strip.value("height").toDouble() / 2));
        const QColor colour = shot.pixelColor(at);
        EXPECT_TRUE(std::abs(colour.red() - 0x00) < 40 && std::abs(colour.green() - 0xD1) < 40
                    && std::abs(colour.blue() - 0xFF) < 40)
            << "hit " << i << " at " << at.x() << "," << at.y() << " is " << colour.name().toStdString();
    }
    EXPECT_GT(read, 0) << "no mark of " << drawn << " wide enough to read";

    // The kind filter, from the filter button of the kind column's header:
    // Entering only in its tree, then all again with its all-events box;
    // a click beside the pop-up closes it.
    const auto openKinds = [&] {
        return scene.hook().click("smartSearchTable/tableFilter_1", {{"window", kWindow}})
               && HookClient::waitFor([&] { return scene.hook().shown("smartSearchTypeFilter/treeRow_Entering"); },
                                      std::chrono::seconds(10));
    };
    ASSERT_TRUE(openKinds()) << "the kind filter shows no Entering row " << scene.hook().lastError().toStdString();
    ASSERT_TRUE(scene.hook().click("smartSearchTypeFilter/treeRow_Entering", {{"window", kWindow}}))
        << scene.hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return total() == 3; }, std::chrono::seconds(15))) << total();
    ASSERT_TRUE(scene.hook().click("smartSearchMediaName", {{"window", kWindow}})) << scene.hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return !scene.hook().shown("smartSearchTypeFilter"); }, std::chrono::seconds(5)));
    // The table lays its cells out again on its next frame.
    const auto firstKind = [&] { return scene.hook().get("smartSearchCell_0_1", "text").toString(); };
    EXPECT_TRUE(HookClient::waitFor([&] { return firstKind() == QStringLiteral("Entering"); }, std::chrono::seconds(10)))
        << firstKind().toStdString();
    ASSERT_TRUE(openKinds()) << scene.hook().lastError().toStdString();
    ASSERT_TRUE(scene.hook().click("smartSearchTypeFilter/allDeviceBox", {{"window", kWindow}}))
        << scene.hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return total() == 12; }, std::chrono::seconds(15))) << total();
    ASSERT_TRUE(scene.hook().click("smartSearchMediaName", {{"window", kWindow}})) << scene.hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return !scene.hook().shown("smartSearchTypeFilter"); }, std::chrono::seconds(5)));

    // A double click plays the first hit from 5 s before.
    const QJsonObject hit = scene.hook().send({{"cmd", "cell"}, {"name", page}, {"window", kWindow},
                                               {"on", "searchModel"}, {"row", 0}, {"role", "deviceTimeRole"}});
    const qint64 hitTime = static_cast<qint64>(hit.value("value").toDouble());
    ASSERT_GT(hitTime, 0) << QJsonDocument(hit).toJson().toStdString();
    ASSERT_TRUE(scene.hook().click("smartSearchCell_0_0", {{"window", kWindow}, {"double", true}}));
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            return static_cast<qint64>(pageValue("focusedTile.player.mediaParam.startTime").toDouble())
                   == hitTime - 5000;
        },
        std::chrono::seconds(20)))
        << "playing from " << static_cast<qint64>(pageValue("focusedTile.player.mediaParam.startTime").toDouble())
        << ", hit at " << hitTime;
    EXPECT_TRUE(scene.viewer().screenshot("smart-search-played", kWindow)) << scene.viewer().error();
    // Playing a hit updates the timeline with the channel's recorded
    // periods: the graph still shows the hits where they were.
    const QJsonObject back = invoke(controller, "mediaControlModel", "setVisibleTimeRange",
                                    QJsonArray{double(windowStart) - controllerValue("mediaControlModel.visibleStartTime"),
                                               kWindowMs - controllerValue("mediaControlModel.visibleTimeRange")});
    ASSERT_TRUE(back.value("ok").toBool()) << back.value("error").toString().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return std::abs(drawnStart() - double(windowStart)) < 1000; },
                                    std::chrono::seconds(20)));
    blocksAreHits("after the play");
}

TEST_F(SmartTextSearch, CancelStopsThePollingAndFailuresEndEmpty)
{
    EventScenario scene("text-cancel");
    TempDir folder;
    const std::string faults = folder.file("faults.json");
    // Both devices' text searches stay "Running" for ever.
    WriteFile(faults, R"({"search": {"runningPolls": 1000000}})");
    scene.peers().addEmulatorArgs("camera", {"--fault-file", faults});
    scene.peers().addEmulatorArgs("recorder", {"--fault-file", faults});
    scene.peers().setFixtureFile("camera", "recording.posconf.txt",
                                 "POS.1.DeviceName=Bar till\nPOS.1.Enable=True\nPOS.1.EncodingType=UTF-8\n"
                                 "POS.1.ChannelIDList=0\n");
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();
    // Set-up, not under test: the window service shows the text page, as
    // the shortcut box's entry does, without the event search that entry
    // runs at once (every search on these recorders stays running here, and
    // they serve one search at a time).
    for (const auto& [method, args] : {std::pair{"eventSearchView_SetVisible", QJsonArray{true}},
                                       std::pair{"eventSearchView_SetSearchMenu", QJsonArray{3}}})
        ASSERT_TRUE(scene.hook()
                        .send({{"cmd", "invoke"}, {"window", "corvaneViewerMainWindow"}, {"context", "windowService"},
                               {"method", method}, {"args", args}})
                        .value("ok")
                        .toBool())
            << method;
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.viewer().windowShown(kWindow); }, std::chrono::seconds(20)));
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return posConfViews(scene, "camera") > 0 && posConfViews(scene, "recorder") > 0; },
        std::chrono::seconds(30)));
    const auto cameraTextRequests = [&] {
        int count = 0;
        for (const QJsonObject& entry : scene.journal("camera"))
            count += entry.value("search").toObject().value("kind").toString() == QLatin1String("text");
        return count;
    };
    const auto busyShown = [&] { return scene.hook().shown("textSearchBusyCancel"); };
    // The till lists may still be on their way: search until the camera is asked.
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            scene.hook().click("textSearchButton", {{"window", kWindow}});
            return HookClient::waitFor([&] { return cameraTextRequests() > 2; }, std::chrono::seconds(15));
        },
        std::chrono::seconds(40)))
        << scene.hook().lastError().toStdString() << (scene.viewer().screenshot("text-cancel-not-asked", kWindow) ? "" : "")
        << "camera text requests " << cameraTextRequests();
    ASSERT_TRUE(HookClient::waitFor(busyShown, std::chrono::seconds(20)));
    EXPECT_TRUE(scene.viewer().screenshot("text-search-busy", kWindow)) << scene.viewer().error();
    ASSERT_TRUE(scene.hook().click("textSearchBusyCancel", {{"window", kWindow}}));
    EXPECT_TRUE(HookClient::waitFor([&] { return !busyShown(); }, std::chrono::seconds(15)));
    EXPECT_FALSE(pageGet(scene, "tableModel.searching").toBool());
    // At most the poll under way when the cancel came still arrives (on a
    // busy machine it may land in the journal a while later); a search that
    // went on polling would have asked several times in these seconds.
    const int atCancel = cameraTextRequests();
    std::this_thread::sleep_for(std::chrono::milliseconds(3700));
    EXPECT_LE(cameraTextRequests(), atCancel + 1) << "asked " << atCancel << " times at the cancel";

    // Both devices fail to start: the search ends with an empty table.
    WriteFile(faults, R"({"search": {"failJson": "start"}})");
    ASSERT_TRUE(scene.hook().click("textSearchButton", {{"window", kWindow}}));
    EXPECT_TRUE(HookClient::waitFor([&] { return !pageGet(scene, "tableModel.searching").toBool() && !busyShown(); },
                                    std::chrono::seconds(30)));
    EXPECT_EQ(rowCount(scene), 0);
    EXPECT_EQ(scene.hook().get("textSearchResultCount", "text").toString(), QStringLiteral("0 results"));
}

TEST_F(SmartTextSearch, PlayingAReceiptShowsTheTillsTextLive)
{
    ViewerSession viewer("pos-live");
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(QString::fromLatin1(kPassword))) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", QString::fromLatin1(kPassword))) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    // The recorder's POS playback streams its till's text (EUC-KR, till 2:
    // the fixture's first enabled till) every 300 ms.
    DevicePeers peers;
    peers.addEmulatorArgs("archive-rtsp", {"--describe", "three", "--pos-frames", "400", "--pos-interval-ms", "300",
                                           "--pos-encoding", "euc-kr", "--pos-text",
                                           "\xec\x98\x81\xec\x88\x98\xec\xa6\x9d {n}\nTOTAL 3500"});
    ASSERT_TRUE(peers.startArchive(1)) << peers.error() << peers.logs();
    ASSERT_TRUE(ResourcePanel(viewer).registerByAddress(peers.archiveHttpPort())) << viewer.logTail(20000);
    HookClient& hook = viewer.hook();
    Navigator to(viewer);
    ASSERT_TRUE(to.openSearchPage(Navigator::TextSearch)) << to.error();
    const auto rows = [&] {
        return hook.send({{"cmd", "cell"}, {"name", kPage}, {"window", kWindow}, {"on", "tableModel"}})
            .value("rows")
            .toInt(-1);
    };
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            hook.click("textSearchButton", {{"window", kWindow}});
            return HookClient::waitFor([&] { return rows() > 0; }, std::chrono::seconds(15));
        },
        std::chrono::seconds(60)))
        << "rows " << rows();
    // The list, and a double click on its first receipt.
    ASSERT_TRUE(hook.click("textSearchTitleControls", {{"window", kWindow}, {"withText", "View list"}}))
        << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("textSearchCell_0_1"); }, std::chrono::seconds(20)));
    ASSERT_TRUE(hook.click("textSearchCell_0_1", {{"window", kWindow}, {"double", true}})) << hook.lastError().toStdString();
    QString live;
    const bool shown = HookClient::waitFor(
        [&] {
            live = hook.get("textListViewText", "text").toString();
            return live.startsWith(QString::fromUtf8("\xec\x98\x81\xec\x88\x98\xec\xa6\x9d "));
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(viewer.screenshot("text-search-pos-live", kWindow)) << viewer.error();
    ASSERT_TRUE(shown) << "live text: " << live.toStdString() << "\n" << peers.logs().substr(0, 4000);
    EXPECT_TRUE(live.contains(QStringLiteral("TOTAL 3500"))) << live.toStdString();
    // It follows the till: a later frame replaces the text.
    const QString first = live;
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.get("textListViewText", "text").toString() != first; },
                                    std::chrono::seconds(20)));

    // A second receipt of the same channel, double-clicked in the list: the
    // tile plays its video from that receipt (not the till's text stream in
    // place of the picture), and the till's text goes on.
    ASSERT_GE(rows(), 2);
    const auto tileValue = [&](const char* property) {
        return hook
            .send({{"cmd", "get"}, {"name", kPage}, {"window", kWindow},
                   {"property", QStringLiteral("playbackView.grid.focusedItem.player.") + QLatin1String(property)}})
            .value("value");
    };
    const QJsonObject secondTime =
        hook.send({{"cmd", "invoke"}, {"name", kPage}, {"window", kWindow}, {"on", "tableModel"},
                   {"method", "getServiceTime"},
                   {"args", QJsonArray{hook.send({{"cmd", "cell"}, {"name", kPage}, {"window", kWindow},
                                                  {"on", "tableModel"}, {"row", 1}, {"role", "dateTimeIdRole"}})
                                           .value("value")
                                           .toString()}}});
    const qint64 secondStart = qint64(secondTime.value("value").toDouble()) * 1000;
    ASSERT_GT(secondStart, 0) << QJsonDocument(secondTime).toJson().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("textSearchCell_1_1"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook.click("textSearchCell_1_1", {{"window", kWindow}, {"double", true}})) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return qint64(tileValue("mediaParam.startTime").toDouble()) == secondStart; }, std::chrono::seconds(20)))
        << "the tile starts at " << qint64(tileValue("mediaParam.startTime").toDouble()) << ", the receipt at "
        << secondStart;
    const QJsonValue streamType = tileValue("mediaParam.streamType");
    EXPECT_NE(streamType.toString(), QStringLiteral("PosPlayback"));
    EXPECT_NE(streamType.toInt(-1), 9) << "the tile shows the till's text stream instead of its video";
    EXPECT_TRUE(tileValue("mediaParam.isPosPlayback").toBool());
    const QString before = hook.get("textListViewText", "text").toString();
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.get("textListViewText", "text").toString() != before; },
                                    std::chrono::seconds(20)));
    EXPECT_TRUE(viewer.screenshot("text-search-second-receipt", kWindow)) << viewer.error();
}

TEST_F(SmartTextSearch, AReceiptOfAnEarlierDayPlaysOnThatDaysTimeline)
{
    ViewerSession viewer("pos-earlier-day");
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(QString::fromLatin1(kPassword))) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", QString::fromLatin1(kPassword))) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    // The archive plays any asked range; its receipts lie from the
    // searched start on, a minute apart.
    DevicePeers peers;
    peers.addEmulatorArgs(
        "archive-rtsp", {"--playback", "--describe", "three", "--pos-frames", "400", "--pos-interval-ms", "300"});
    ASSERT_TRUE(peers.startArchive(1)) << peers.error() << peers.logs();
    ASSERT_TRUE(ResourcePanel(viewer).registerByAddress(peers.archiveHttpPort())) << viewer.logTail(20000);
    HookClient& hook = viewer.hook();
    Navigator to(viewer);
    ASSERT_TRUE(to.openSearchPage(Navigator::TextSearch)) << to.error();

    // Yesterday's 10:00 to 11:00, typed into the pane.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const QString day = yesterday.toString(QStringLiteral("yyyyMMdd"));
    for (const auto& [field, text] : {std::pair{"textSearchFromDate", day}, std::pair{"textSearchToDate", day},
                                      std::pair{"textSearchFromTime", QStringLiteral("100000")},
                                      std::pair{"textSearchToTime", QStringLiteral("110000")}}) {
        ASSERT_TRUE(hook.retype(QString::fromLatin1(field), text, {{"window", kWindow}})) << field;
        ASSERT_TRUE(hook.key(QString::fromLatin1(field), QStringLiteral("Return"), {{"window", kWindow}})) << field;
    }
    ASSERT_EQ(hook.get("textSearchFromDate", "text").toString(), yesterday.toString(QStringLiteral("yyyy-MM-dd")));
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            hook.click("textSearchButton", {{"window", kWindow}});
            return HookClient::waitFor(
                [&] {
                    return hook.send({{"cmd", "cell"}, {"name", kPage}, {"window", kWindow}, {"on", "tableModel"}})
                               .value("rows")
                               .toInt(-1)
                           > 0;
                },
                std::chrono::seconds(15));
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(hook.click("textSearchTitleControls", {{"window", kWindow}, {"withText", "View list"}}))
        << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("textSearchCell_0_1"); }, std::chrono::seconds(20)));
    ASSERT_TRUE(hook.click("textSearchCell_0_1", {{"window", kWindow}, {"double", true}})) << hook.lastError().toStdString();

    const auto pageValue = [&](const QString& property) {
        return hook.send({{"cmd", "get"}, {"name", kPage}, {"window", kWindow}, {"property", property}}).value("value");
    };
    const auto controller = [&](const char* property) {
        return pageValue(QStringLiteral("playbackView.mediaController.") + QLatin1String(property)).toDouble();
    };
    double playing = 0;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            playing = pageValue(QStringLiteral("playbackView.grid.focusedItem.player.position")).toDouble();
            return playing > 0;
        },
        std::chrono::seconds(30)))
        << viewer.logTail(8000);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(qint64(playing)).date(), yesterday);
    // The timeline comes to the day played, its cursor on the moment.
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            playing = pageValue(QStringLiteral("playbackView.grid.focusedItem.player.position")).toDouble();
            return controller("mediaControlModel.visibleStartTime") <= playing
                   && controller("mediaControlModel.visibleEndTime") >= playing;
        },
        std::chrono::seconds(15)))
        << "shown " << QDateTime::fromMSecsSinceEpoch(qint64(controller("mediaControlModel.visibleStartTime")))
                           .toString(Qt::ISODate).toStdString()
        << " to " << QDateTime::fromMSecsSinceEpoch(qint64(controller("mediaControlModel.visibleEndTime")))
                         .toString(Qt::ISODate).toStdString()
        << ", playing " << QDateTime::fromMSecsSinceEpoch(qint64(playing)).toString(Qt::ISODate).toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            const QJsonObject marker = hook.send(
                {{"cmd", "find"}, {"name", "textSearchMediaController/seekBarMarker"}, {"window", kWindow}});
            return marker.value("found").toBool() && marker.value("visible").toBool();
        },
        std::chrono::seconds(5)));
    EXPECT_TRUE(viewer.screenshot("text-search-earlier-day", kWindow)) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
