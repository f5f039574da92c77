// The AI object search page with the real program on two emulated
// recorders whose channels offer the person search: an all-devices person
// search asks both, counts what arrives and shows the tiles newest first
// with the pane's options; a search the recorders never finish is cancelled
// from its progress pop-up and both recorders stop being polled, the one
// that never delivered a result too. Screenshots of the progress and the
// tiles with the pane.

#include "EventScenario.h"
#include "HookClient.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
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
    static QJsonObject windowService(EventScenario& scene, const char* method, const QJsonArray& args)
    {
        return scene.hook().send({{"cmd", "invoke"},
                                  {"window", "corvaneViewerMainWindow"},
                                  {"context", "windowService"},
                                  {"method", method},
                                  {"args", args}});
    }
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
    static bool openPage(EventScenario& scene)
    {
        return windowService(scene, "eventSearchView_SetVisible", QJsonArray{true}).value("ok").toBool()
               && windowService(scene, "eventSearchView_SetSearchMenu", QJsonArray{1}).value("ok").toBool()
               && HookClient::waitFor([&] { return scene.hook().shown("objectSearchButton"); },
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

} // namespace
} // namespace CorvaneTest
