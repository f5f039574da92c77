// The AI object search page with the real program on two emulated
// recorders whose channels offer the person search: an all-devices person
// search asks both, counts what arrives and shows the tiles newest first
// with the pane's options; a search the recorders never finish is cancelled
// from its progress pop-up and both recorders stop being polled, the one
// that never delivered a result too. On the seeded fixture (mixed
// attributes, real best-shot JPEGs): pages of 60 then 20 tiles per scroll,
// each thumbnail fetched once and one at a time per recorder, a pane that
// offers only the values that occur, a colour that narrows the tiles at
// once, a tile pop-up's Apply that narrows tiles, flagged tiles and table
// and ticks the pane, and the plate filter's contains and wildcard forms;
// failed pages and pictures; two flagged tiles on the flagged page and the
// PNG export, inside its folder for a camera named "../x". Screenshots of
// the progress, the tiles with the pane, the pop-up and the flagged page.

#include "EventScenario.h"
#include "HookClient.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Best#Shot47";
const QString kWindow = QStringLiteral("eventSearchView");

class AiObjectSearch : public ::testing::Test
{
protected:
    // The AI search requests of a device's journal ("Start", "Status" ...).
    static int aiRequests(EventScenario& scene, const std::string& device)
    {
        int count = 0;
        for (const QJsonObject& entry : scene.journal(device))
            count += entry.value("search").toObject().value("kind").toString() == QLatin1String("ai");
        return count;
    }
    static void personSearchOnBoth(EventScenario& scene, int hits)
    {
        for (const char* device : {"camera", "recorder"})
            scene.peers().addEmulatorArgs(device, {"--ai-search-types", "PersonSearch", "--ai-hits",
                                                   std::to_string(hits), "--ai-max-results", "10"});
    }
    // Both recorders on the seeded fixture, `hits` results each, every best
    // shot a little late so overlapping fetches would show in the journal.
    static void seededOnBoth(EventScenario& scene, const std::string& faults, const char* types, int hits)
    {
        WriteFile(faults, R"({"search": {"snapshotDelayMs": 15}})");
        for (const char* device : {"camera", "recorder"})
            scene.peers().addEmulatorArgs(device, {"--ai-search-types", types, "--ai-seed", "47", "--ai-hits",
                                                   std::to_string(hits), "--ai-max-results", "40", "--fault-file",
                                                   faults});
    }
    // A role of the tile list of the results page: {"rows", "value"}.
    static QJsonObject tileCell(EventScenario& scene, int row = -1, const char* role = "display")
    {
        return scene.hook().send({{"cmd", "cell"},
                                  {"window", kWindow},
                                  {"context", "objectSearchViewModel"},
                                  {"on", "bestShotViewModel.bestShotListModel"},
                                  {"row", row},
                                  {"role", role}});
    }
    static int tileRows(EventScenario& scene) { return tileCell(scene).value("rows").toInt(-1); }
    struct Tile
    {
        bool visible = false;
        QString top;
        QString plate;
        double time = 0; // ms since the epoch
    };
    static std::vector<Tile> tiles(EventScenario& scene)
    {
        std::vector<Tile> list;
        const int rows = tileRows(scene);
        for (int row = 0; row < rows; ++row)
            list.push_back({tileCell(scene, row, "visible").value("value").toBool(),
                            tileCell(scene, row, "personClothingTopColor").value("value").toString(),
                            tileCell(scene, row, "ocrNumber").value("value").toString(),
                            tileCell(scene, row, "deviceTime").value("value").toDouble()});
        return list;
    }
    // The best-shot requests of a device's journal.
    static std::vector<QJsonObject> bestShots(EventScenario& scene, const std::string& device)
    {
        std::vector<QJsonObject> list;
        for (const QJsonObject& entry : scene.journal(device))
            if (entry.contains("bestshot"))
                list.push_back(entry);
        return list;
    }
    static int bestShotCount(EventScenario& scene)
    {
        return static_cast<int>(bestShots(scene, "camera").size() + bestShots(scene, "recorder").size());
    }
    // The page's pictures are in and laid out (its busy indicator closed):
    // the last best shot served is not yet decoded and placed.
    static bool pageDone(EventScenario& scene) { return !scene.hook().shown("objectSearchBusy"); }
    // Scrolls the tile page to its bottom, as a drag of its scroll bar would.
    static bool scrollToBottom(EventScenario& scene)
    {
        const double visual = scene.hook().get("objectSearchTileScrollBar", "visualSize").toDouble(1.0);
        return visual < 1.0 && scene.hook().set("objectSearchTileScrollBar", "position", 1.0 - visual);
    }
    // The search window on its AI page. Set-up, not under test: the window
    // service shows it, as the shortcut box's entry does, without the event
    // search that the entry runs at once when the window was hidden (the
    // emulated recorders serve one search at a time, and these cases count
    // the AI requests each receives). LogPages and SmartTextSearch open the
    // window from the shortcut box.
    static bool openPage(EventScenario& scene)
    {
        const auto service = [&](const char* method, const QJsonArray& args) {
            return scene.hook()
                .send({{"cmd", "invoke"}, {"window", "corvaneViewerMainWindow"}, {"context", "windowService"},
                       {"method", method}, {"args", args}})
                .value("ok")
                .toBool();
        };
        if (!service("eventSearchView_SetVisible", QJsonArray{true}) || !service("eventSearchView_SetSearchMenu", QJsonArray{1}))
            return false;
        return HookClient::waitFor([&] { return scene.hook().shown("objectSearchButton"); },
                                      std::chrono::seconds(20));
    }
};

TEST_F(AiObjectSearch, PersonSearchOnTwoRecordersShowsTheTilesNewestFirst)
{
    EventScenario scene("ai-search");
    personSearchOnBoth(scene, 24);
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();
    ASSERT_TRUE(openPage(scene));
    ASSERT_TRUE(scene.hook().click("objectSearchButton", {{"window", kWindow}}));
    // Both recorders are searched; the tiles come once both have answered.
    ASSERT_TRUE(HookClient::waitFor([&] { return aiRequests(scene, "camera") > 0 && aiRequests(scene, "recorder") > 0; },
                                    std::chrono::seconds(30)));
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("bestShotItem_0"); }, std::chrono::seconds(60)));
    EXPECT_TRUE(HookClient::waitFor([&] { return !scene.hook().shown("objectSearchProgress"); },
                                    std::chrono::seconds(10)));
    // 24 results of each recorder.
    EXPECT_EQ(scene.hook().get("objectSearchProgressText", "text").toString(), QStringLiteral("48/48"));
    EXPECT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("objectSearchOption_PersonGenderFemale"); },
                                    std::chrono::seconds(10)));
    EXPECT_FALSE(scene.hook().shown("objectSearchOption_PersonGenderMale"));
    // Newest first across both recorders' results, which lie at different
    // times.
    const std::vector<Tile> shown = tiles(scene);
    std::set<double> times;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        times.insert(shown[i].time);
        if (i > 0) {
            EXPECT_GE(shown[i - 1].time, shown[i].time) << "tile " << i;
        }
    }
    EXPECT_GT(times.size(), std::size_t(1)) << shown.size() << " tiles";
    EXPECT_TRUE(scene.viewer().screenshot("ai-search-tiles", kWindow)) << scene.viewer().error();
}

TEST_F(AiObjectSearch, CancelStopsEveryRecorderTheOneThatSentNothingToo)
{
    EventScenario scene("ai-cancel");
    TempDir folder;
    const std::string faults = folder.file("faults.json");
    // Both recorders' searches stay "Running" for ever.
    WriteFile(faults, R"({"search": {"runningPolls": 1000000}})");
    personSearchOnBoth(scene, 24);
    scene.peers().addEmulatorArgs("camera", {"--fault-file", faults});
    scene.peers().addEmulatorArgs("recorder", {"--fault-file", faults});
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();
    ASSERT_TRUE(openPage(scene));
    ASSERT_TRUE(scene.hook().click("objectSearchButton", {{"window", kWindow}}));
    ASSERT_TRUE(HookClient::waitFor([&] { return aiRequests(scene, "camera") > 2 && aiRequests(scene, "recorder") > 2; },
                                    std::chrono::seconds(30)))
        << "camera " << aiRequests(scene, "camera") << ", recorder " << aiRequests(scene, "recorder");
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("objectSearchCancel"); }, std::chrono::seconds(10)));
    EXPECT_EQ(scene.hook().get("objectSearchProgressText", "text").toString(), QStringLiteral("0/0"));
    EXPECT_TRUE(scene.viewer().screenshot("ai-search-progress", kWindow)) << scene.viewer().error();
    ASSERT_TRUE(scene.hook().click("objectSearchCancel", {{"window", kWindow}}));
    EXPECT_TRUE(HookClient::waitFor([&] { return !scene.hook().shown("objectSearchCancel"); }, std::chrono::seconds(5)));
    // At most the poll under way when the cancel came still arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const int camera = aiRequests(scene, "camera");
    const int recorder = aiRequests(scene, "recorder");
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_EQ(aiRequests(scene, "camera"), camera);
    EXPECT_EQ(aiRequests(scene, "recorder"), recorder);
    EXPECT_FALSE(scene.hook().shown("bestShotItem_0"));
}

TEST_F(AiObjectSearch, SeededTilesPageNewestFirstFetchEachThumbnailOnceAndNarrowByColour)
{
    EventScenario scene("ai-seeded");
    TempDir folder;
    seededOnBoth(scene, folder.file("faults.json"), "PersonSearch", 90);
    // The second and third results pages come a second late, for the count
    // to be seen rising between them.
    WriteFile(folder.file("faults.json"),
              R"({"search": {"snapshotDelayMs": 15, "delayPages": [41, 81], "pageDelayMs": 1000}})");
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();
    ASSERT_TRUE(openPage(scene));
    ASSERT_TRUE(scene.hook().click("objectSearchButton", {{"window", kWindow}}));
    // The received count rises page by page while the recorders answer.
    std::vector<QString> counts;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            const QString text = scene.hook().get("objectSearchProgressText", "text").toString();
            if (counts.empty() || counts.back() != text)
                counts.push_back(text);
            return tileRows(scene) == 60 && bestShotCount(scene) == 60 && text == QLatin1String("180/180")
                && pageDone(scene);
        },
        std::chrono::seconds(60)))
        << tileRows(scene) << " tiles, " << bestShotCount(scene) << " best shots";
    int received = 0;
    bool between = false;
    std::string seen;
    for (const QString& text : counts) {
        seen += text.toStdString() + " ";
        const int now = text.section(QLatin1Char('/'), 0, 0).toInt();
        EXPECT_GE(now, received) << seen;
        received = now;
        between = between || (now > 0 && now < 180);
    }
    EXPECT_TRUE(between) << "no count between the first and the last page: " << seen;
    // Newest first, across both recorders.
    std::vector<Tile> shown = tiles(scene);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i - 1].time, shown[i].time) << "tile " << i;
    // Each scroll to the bottom adds 20.
    for (const int expected : {80, 100}) {
        ASSERT_TRUE(HookClient::waitFor([&] { return scrollToBottom(scene); }, std::chrono::seconds(10)));
        ASSERT_TRUE(HookClient::waitFor([&] { return tileRows(scene) == expected && bestShotCount(scene) == expected && pageDone(scene); },
                                        std::chrono::seconds(30)))
            << tileRows(scene) << " tiles, " << bestShotCount(scene) << " best shots, expected " << expected;
    }
    // The journals: every thumbnail once, never two at a time on one recorder.
    for (const char* device : {"camera", "recorder"}) {
        std::set<QString> names;
        int most = 0;
        const std::vector<QJsonObject> shots = bestShots(scene, device);
        for (const QJsonObject& shot : shots) {
            names.insert(shot.value("bestshot").toString());
            most = std::max(most, shot.value("bestshotInFlight").toInt());
        }
        EXPECT_FALSE(shots.empty()) << device;
        EXPECT_EQ(names.size(), shots.size()) << device << ": a thumbnail was fetched twice";
        EXPECT_EQ(most, 1) << device;
    }
    // The pane offers what occurs: the fixture's tops are red, blue, black
    // or white; never green or yellow.
    EXPECT_TRUE(scene.hook().shown("objectSearchOption_PersonGenderMale"));
    EXPECT_TRUE(scene.hook().shown("objectSearchOption_PersonGenderFemale"));
    EXPECT_TRUE(scene.hook().shown("objectSearchOption_PersonClothingTopRed"));
    EXPECT_TRUE(scene.hook().shown("objectSearchOption_PersonClothingTopBlue"));
    EXPECT_FALSE(scene.hook().shown("objectSearchOption_PersonClothingTopGreen"));
    EXPECT_FALSE(scene.hook().shown("objectSearchOption_PersonClothingTopYellow"));
    // "Red" top narrows the tiles at once.
    ASSERT_TRUE(scene.hook().click("objectSearchOption_PersonClothingTopRed", {{"window", kWindow}}));
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            shown = tiles(scene);
            return std::all_of(shown.begin(), shown.end(),
                               [](const Tile& t) { return t.visible == t.top.contains(QLatin1String("Red")); });
        },
        std::chrono::seconds(3)));
    const auto red = std::count_if(shown.begin(), shown.end(), [](const Tile& t) { return t.visible; });
    EXPECT_GT(red, 0);
    EXPECT_LT(red, static_cast<long>(shown.size()));
    EXPECT_TRUE(scene.viewer().screenshot("ai-search-seeded-red", kWindow)) << scene.viewer().error();
}

TEST_F(AiObjectSearch, TwoFlaggedTilesOnTheFlaggedPageAndPngExportStaysInItsFolder)
{
    EventScenario scene("ai-flags");
    TempDir folder;
    seededOnBoth(scene, folder.file("faults.json"), "PersonSearch", 10);
    // Each of the recorder's four channels is called "../x".
    std::string sources;
    for (int channel = 0; channel < 4; ++channel)
        sources += "Channel." + std::to_string(channel) + ".Name=../x\nChannel." + std::to_string(channel)
                   + ".State=On\n";
    scene.peers().setFixtureFile("recorder", "media.videosource.txt", sources);
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();
    ASSERT_TRUE(openPage(scene));
    ASSERT_TRUE(scene.hook().click("objectSearchButton", {{"window", kWindow}}));
    ASSERT_TRUE(HookClient::waitFor([&] { return tileRows(scene) == 20 && bestShotCount(scene) == 20 && pageDone(scene); },
                                    std::chrono::seconds(60)))
        << tileRows(scene) << " tiles";
    // The flag button shows under the pointer.
    for (const char* tile : {"objectSearchTilePage/bestShotItem_0", "objectSearchTilePage/bestShotItem_3"}) {
        ASSERT_TRUE(scene.hook().send({{"cmd", "hover"}, {"name", tile}, {"window", kWindow}}).value("ok").toBool());
        ASSERT_TRUE(HookClient::waitFor(
            [&] { return scene.hook().click(QString::fromLatin1(tile) + "/bestShotFlagButton", {{"window", kWindow}}); },
            std::chrono::seconds(5)))
            << scene.hook().lastError().toStdString();
    }
    const auto flagged = [&] {
        return scene.hook()
            .send({{"cmd", "cell"}, {"window", kWindow}, {"context", "objectSearchViewModel"},
                   {"on", "flagViewModel.bestShotListModel"}})
            .value("rows")
            .toInt(-1);
    };
    ASSERT_TRUE(scene.hook().click("objectSearchView_2", {{"window", kWindow}})) << scene.hook().lastError().toStdString();
    // The flagged page is filled as it opens.
    EXPECT_TRUE(HookClient::waitFor([&] { return flagged() == 2; }, std::chrono::seconds(5))) << flagged();
    EXPECT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("objectSearchFlagPage/bestShotItem_1"); },
                                    std::chrono::seconds(10)));
    EXPECT_FALSE(scene.hook().shown("objectSearchFlagPage/bestShotItem_2"));
    EXPECT_TRUE(scene.viewer().screenshot("ai-search-flagged", kWindow)) << scene.viewer().error();

    // One PNG per shown tile of the best-shot view, each inside the folder
    // chosen in the dialog of the title bar's image button.
    const std::string out = folder.file("export");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out)));
    ASSERT_TRUE(scene.hook().click("objectSearchView_0", {{"window", kWindow}})) << scene.hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("objectSearchTilePage/bestShotItem_0"); },
                                    std::chrono::seconds(10)));
    ASSERT_TRUE(scene.hook().click("objectSearchExportImageButton", {{"window", kWindow}}))
        << scene.hook().lastError().toStdString();
    ASSERT_TRUE(scene.hook().chooseInFileDialog(QString::fromStdString(out), true))
        << scene.hook().lastError().toStdString();
    QStringList files;
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            files = QDir(QString::fromStdString(out)).entryList(QDir::Files | QDir::NoDotAndDotDot);
            return files.size() == 20;
        },
        std::chrono::seconds(20)))
        << files.join(' ').toStdString();
    // The camera's ten: its one channel "camera 1", the others unnamed; the
    // recorder's ten carry "../x" cleaned to "x".
    int cameras = 0;
    int recorders = 0;
    for (const QString& file : files) {
        EXPECT_TRUE(file.endsWith(QLatin1String(".png"))) << file.toStdString();
        EXPECT_FALSE(file.startsWith(QLatin1String(".."))) << file.toStdString();
        cameras += file.startsWith(QLatin1String("camera 1_")) || file.startsWith(QLatin1Char('_'));
        recorders += file.startsWith(QLatin1String("x_"));
    }
    EXPECT_EQ(cameras, 10) << files.join(' ').toStdString();
    EXPECT_EQ(recorders, 10) << files.join(' ').toStdString();
    // Nothing landed beside the folder.
    EXPECT_EQ(QDir(QString::fromStdString(folder.path())).entryList(QStringList{"*.png"}, QDir::Files).size(), 0);
    EXPECT_EQ(QDir(QString::fromStdString(out)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
}

TEST_F(AiObjectSearch, FailedPagesAndPicturesKeepWhatArrivedAndEndThePage)
{
    EventScenario scene("ai-faults");
    TempDir folder;
    seededOnBoth(scene, folder.file("faults.json"), "PersonSearch", 60);
    // The camera's newest best shots fail or come empty; the recorder's
    // second results page fails.
    const std::string camera = folder.file("camera-faults.json");
    const std::string recorder = folder.file("recorder-faults.json");
    WriteFile(camera, R"({"search": {"failSnapshots": [59, 58], "emptySnapshots": [57]}})");
    WriteFile(recorder, R"({"search": {"failPages": [41]}})");
    scene.peers().addEmulatorArgs("camera", {"--fault-file", camera});
    scene.peers().addEmulatorArgs("recorder", {"--fault-file", recorder});
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();
    ASSERT_TRUE(openPage(scene));
    ASSERT_TRUE(scene.hook().click("objectSearchButton", {{"window", kWindow}}));
    // 60 of the camera and the recorder's first 40 arrived: a first page of
    // 60 tiles, the failed pictures left as placeholders (the camera's list
    // of pictures ends at its first failure), the recorder's 20 shown.
    ASSERT_TRUE(HookClient::waitFor([&] { return tileRows(scene) == 60; }, std::chrono::seconds(60)))
        << tileRows(scene) << " tiles, " << bestShotCount(scene) << " best shots";
    EXPECT_TRUE(HookClient::waitFor([&] { return bestShots(scene, "recorder").size() == 20; },
                                    std::chrono::seconds(20)));
    EXPECT_TRUE(HookClient::waitFor([&] { return !scene.hook().shown("objectSearchBusy"); }, std::chrono::seconds(10)));
    EXPECT_TRUE(HookClient::waitFor([&] { return !scene.hook().shown("objectSearchProgress"); },
                                    std::chrono::seconds(10)));
    EXPECT_TRUE(scene.hook().shown("bestShotItem_0"));
    // The faults did happen.
    bool failedPage = false;
    for (const QJsonObject& entry : scene.journal("recorder"))
        failedPage = failedPage || entry.value("resultFromIndex").toString() == QLatin1String("41");
    EXPECT_TRUE(failedPage);
    bool failedShot = false;
    for (const QJsonObject& shot : bestShots(scene, "camera"))
        failedShot = failedShot || shot.value("bestshot").toString() == QLatin1String("bestshot-ai-59");
    EXPECT_TRUE(failedShot);
    EXPECT_TRUE(scene.viewer().screenshot("ai-search-faults", kWindow)) << scene.viewer().error();
}

TEST_F(AiObjectSearch, TilePopUpApplyNarrowsTilesFlaggedTilesAndTableAndTicksThePane)
{
    EventScenario scene("ai-popup");
    TempDir folder;
    seededOnBoth(scene, folder.file("faults.json"), "PersonSearch", 30);
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();
    ASSERT_TRUE(openPage(scene));
    ASSERT_TRUE(scene.hook().click("objectSearchButton", {{"window", kWindow}}));
    ASSERT_TRUE(HookClient::waitFor([&] { return tileRows(scene) == 60 && bestShotCount(scene) == 60 && pageDone(scene); },
                                    std::chrono::seconds(60)))
        << tileRows(scene) << " tiles";
    const auto tableRows = [&] {
        return scene.hook()
            .send({{"cmd", "cell"}, {"window", kWindow}, {"context", "objectSearchViewModel"},
                   {"on", "gridListViewModel"}})
            .value("rows")
            .toInt(-1);
    };
    EXPECT_TRUE(HookClient::waitFor([&] { return tableRows() == 60; }, std::chrono::seconds(10))) << tableRows();
    // The first tile's top colour, from its own pop-up.
    const QString colour = tileCell(scene, 0, "personClothingTopColor").value("value").toString();
    ASSERT_FALSE(colour.isEmpty());
    const QString stem = QStringLiteral("PersonClothingTop") + colour;
    // Flagged: the first tile and the first of another colour.
    int other = 1;
    while (other < 60 && tileCell(scene, other, "personClothingTopColor").value("value").toString() == colour)
        ++other;
    ASSERT_LT(other, 60);
    for (const int row : {0, other}) {
        const QString name = QStringLiteral("objectSearchTilePage/bestShotItem_%1").arg(row);
        ASSERT_TRUE(scene.hook().send({{"cmd", "hover"}, {"name", name}, {"window", kWindow}}).value("ok").toBool());
        ASSERT_TRUE(HookClient::waitFor(
            [&] { return scene.hook().click(name + "/bestShotFlagButton", {{"window", kWindow}}); },
            std::chrono::seconds(5)))
            << scene.hook().lastError().toStdString();
    }
    const QString tile = QStringLiteral("objectSearchTilePage/bestShotItem_0");
    ASSERT_TRUE(scene.hook().send({{"cmd", "hover"}, {"name", tile}, {"window", kWindow}}).value("ok").toBool());
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return scene.hook().click(tile + "/bestShotFilterButton", {{"window", kWindow}}); },
        std::chrono::seconds(5)))
        << scene.hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("bestShotFilterOption_" + stem); },
                                    std::chrono::seconds(5)))
        << stem.toStdString();
    ASSERT_TRUE(scene.hook().click("bestShotFilterOption_" + stem, {{"window", kWindow}}));
    EXPECT_TRUE(scene.viewer().screenshot("ai-search-filter-popup", kWindow)) << scene.viewer().error();
    ASSERT_TRUE(scene.hook().click("bestShotFilterApply", {{"window", kWindow}}));
    std::vector<Tile> shown;
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            shown = tiles(scene);
            return std::all_of(shown.begin(), shown.end(), [&](const Tile& t) { return t.visible == (t.top == colour); });
        },
        std::chrono::seconds(3)));
    const auto kept = std::count_if(shown.begin(), shown.end(), [](const Tile& t) { return t.visible; });
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 60);
    EXPECT_TRUE(HookClient::waitFor([&] { return tableRows() == kept; }, std::chrono::seconds(10)))
        << tableRows() << " rows, " << kept << " tiles";
    EXPECT_TRUE(scene.hook().get("objectSearchOption_" + stem, "checked").toBool());
    // The flagged page shows the flagged tile of that colour alone.
    ASSERT_TRUE(scene.hook().click("objectSearchView_2", {{"window", kWindow}})) << scene.hook().lastError().toStdString();
    const auto flaggedShown = [&] {
        const QJsonObject base{{"cmd", "cell"}, {"window", kWindow}, {"context", "objectSearchViewModel"},
                               {"on", "flagViewModel.bestShotListModel"}, {"role", "visible"}};
        int count = 0;
        const int rows = scene.hook().send(base).value("rows").toInt();
        for (int row = 0; row < rows; ++row) {
            QJsonObject one = base;
            one.insert("row", row);
            count += scene.hook().send(one).value("value").toBool();
        }
        return count;
    };
    EXPECT_TRUE(HookClient::waitFor([&] { return flaggedShown() == 1; }, std::chrono::seconds(10))) << flaggedShown();
}

TEST_F(AiObjectSearch, PlateFilterContainsAndWildcard)
{
    EventScenario scene("ai-plates");
    TempDir folder;
    seededOnBoth(scene, folder.file("faults.json"), "PersonSearch,OCRSearch", 12);
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();
    ASSERT_TRUE(openPage(scene));
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().click("objectSearchType_Ocr", {{"window", kWindow}}); },
                                    std::chrono::seconds(10)));
    ASSERT_TRUE(scene.hook().click("objectSearchButton", {{"window", kWindow}}));
    ASSERT_TRUE(HookClient::waitFor([&] { return tileRows(scene) == 24 && bestShotCount(scene) == 24 && pageDone(scene); },
                                    std::chrono::seconds(60)))
        << tileRows(scene) << " tiles";
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("objectSearchPlateText"); }, std::chrono::seconds(10)));
    // Each recorder has "AB123" and "12CD34"; the other plates hold no "12".
    struct Case
    {
        const char* text;
        int ab123;
        int cd34;
        int others;
    };
    for (const Case& c : {Case{"12", 2, 2, 0}, Case{"12*", 0, 2, 0}, Case{"", 2, 2, 20}}) {
        ASSERT_TRUE(scene.hook().set("objectSearchPlateText", "text", QString::fromLatin1(c.text)));
        ASSERT_TRUE(scene.hook().key("objectSearchPlateText", "Return")) << scene.hook().lastError().toStdString();
        int ab123 = -1, cd34 = -1, others = -1;
        const bool narrowed = HookClient::waitFor(
            [&] {
                ab123 = cd34 = others = 0;
                for (const Tile& t : tiles(scene)) {
                    if (!t.visible)
                        continue;
                    t.plate == QLatin1String("AB123") ? ++ab123 : t.plate == QLatin1String("12CD34") ? ++cd34 : ++others;
                }
                return ab123 == c.ab123 && cd34 == c.cd34 && others == c.others;
            },
            std::chrono::seconds(3));
        EXPECT_TRUE(narrowed) << "\"" << c.text << "\": AB123 " << ab123 << ", 12CD34 " << cd34 << ", others " << others;
    }
}

} // namespace
} // namespace CorvaneTest
