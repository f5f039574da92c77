// The video wall's menus and the shortcut box with the real program, from
// the monitoring view: the tile menu opens its tiles in a new tab and a new
// window and opens the camera's set-up and the web-page editor; the layout
// tree's camera row has its type's menu and the space below the rows the
// expand menu; the shortcut box's Setup button opens the set-up, its
// Search menu the text search page, and its edit pop-up takes a button
// away. Every QML signal emitted meanwhile had a receiver.

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "UnheardSignals.h"
#include "ViewerSession.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace CorvaneTest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAdminPassword = "Wall#Menus58";
constexpr const char* kPageName = "Plant board";

#define NEED_STEP(n)                                                                                                  \
    if (s_done < (n))                                                                                                 \
    GTEST_SKIP() << "an earlier step failed"

class WallMenus : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_viewer = std::make_unique<ViewerSession>("wall-menus"); }
    static void TearDownTestSuite()
    {
        s_viewer.reset();
        s_peers.reset();
    }
    static HookClient& hook() { return s_viewer->hook(); }

    // Right-clicks `name` and waits until `entry` of the menu `menu` is shown
    // (drawn once, so that its entries are placed).
    static bool menuOn(const QString& name, const QString& menu, const QString& entry, const std::string& picture,
                       const QJsonObject& at = {{"x", 40}, {"y", 12}})
    {
        QJsonObject extra = at;
        extra.insert("button", "right");
        if (!hook().click(name, extra))
            return false;
        if (!HookClient::waitFor([&] { return hook().shown(entry) && hook().get(menu, "opened").toBool(); }, 10s))
            return false;
        if (s_viewer->screenshot(picture))
            return true;
        ADD_FAILURE() << s_viewer->error();
        return false;
    }
    static int viewerWindows()
    {
        int count = 0;
        for (const QJsonValue& w : hook().send({{"cmd", "windows"}}).value("windows").toArray())
            count += w.toObject().value("objectName").toString() == "corvaneViewerMainWindow"
                && w.toObject().value("visible").toBool();
        return count;
    }
    // The index, among the program's windows, of the viewer window the
    // scenario started in: the one with a second tab (a new window opened
    // from a tile has one).
    static int mainWindow()
    {
        const QJsonObject found = hook().send({{"cmd", "find"}, {"name", "layoutTab_1"}});
        return found.value("found").toBool() ? found.value("window").toInt() : 0;
    }
    static QString windowTitle(const QString& objectName)
    {
        for (const QJsonValue& w : hook().send({{"cmd", "windows"}}).value("windows").toArray())
            if (w.toObject().value("objectName").toString() == objectName)
                return w.toObject().value("title").toString();
        return QString();
    }
    // Closes a window of that object name, as its own close button does.
    static void closeWindow(const QString& objectName)
    {
        const QJsonArray all = hook().send({{"cmd", "windows"}}).value("windows").toArray();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).toObject().value("objectName").toString() == objectName
                && all.at(i).toObject().value("visible").toBool())
                hook().send({{"cmd", "invoke"}, {"window", i}, {"method", "close"}, {"args", QJsonArray()}});
        HookClient::waitFor([&] { return !s_viewer->windowShown(objectName); }, 10s);
    }
    // A property of the top-level window of that object name.
    static QJsonValue windowValue(const QString& objectName, const QString& property)
    {
        const QJsonArray all = hook().send({{"cmd", "windows"}}).value("windows").toArray();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).toObject().value("objectName").toString() == objectName)
                return hook().send({{"cmd", "get"}, {"window", i}, {"property", property}}).value("value");
        return QJsonValue();
    }
    static int tabs() { return hook().get("layoutTabArea", "tabModel.count").toInt(); }

    static int s_done;
    static std::unique_ptr<ViewerSession> s_viewer;
    static std::unique_ptr<DevicePeers> s_peers;
};

int WallMenus::s_done = 0;
std::unique_ptr<ViewerSession> WallMenus::s_viewer;
std::unique_ptr<DevicePeers> WallMenus::s_peers;

// 1: logged in, the emulator's camera registered and on the wall, a web
// page made through the resource root's menu and on the wall.
TEST_F(WallMenus, Step1_ACameraAndAWebPageOnTheWall)
{
    ViewerSession& viewer = *s_viewer;
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    s_peers = std::make_unique<DevicePeers>();
    ASSERT_TRUE(s_peers->start()) << s_peers->error() << s_peers->logs();
    ResourcePanel panel(viewer);
    ASSERT_TRUE(panel.registerByAddress(s_peers->cameraHttpPort())) << viewer.logTail();
    const auto cameras = panel.waitForRows({ResourcePanel::kCamera}, 1, 60s);
    ASSERT_FALSE(cameras.empty()) << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(hook().click(cameras.front().objectName, {{"double", true}, {"x", 60}, {"y", 12}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return panel.tiles("videoItem").size() == 1; }, 20s));

    // The resource root's "Add web page": the editor for a new page.
    const QString root = QStringLiteral("resourceView/resourceRow_00000000-0000-0000-0000-000000000000");
    ASSERT_TRUE(menuOn(root, "rootMenu", "resourceMenuAddWebpage", "root-menu")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("resourceMenuAddWebpage")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("webpageAddView"); }, 20s));
    ASSERT_TRUE(hook().set("webpageNameField", "text", QString::fromLatin1(kPageName)));
    ASSERT_TRUE(hook().set("webpageUrlField", "text", QStringLiteral("http://127.0.0.1:9/")));
    ASSERT_TRUE(hook().click("webpageAddViewOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !viewer.windowShown("webpageAddView"); }, 20s));
    QString page;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            for (const ResourcePanel::Row& row : panel.rows({ResourcePanel::kWebPage}))
                if (row.name == QLatin1String(kPageName))
                    page = row.objectName;
            return !page.isEmpty();
        },
        20s));
    ASSERT_TRUE(hook().click(page, {{"double", true}, {"x", 60}, {"y", 12}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return panel.tiles("webItem").size() == 1; }, 20s));
    s_done = 1;
}

// 2: the tile menu: a new tab with the camera, a new window with it, the
// camera's set-up (the device list on its channel) and the web page's
// editor on that page.
TEST_F(WallMenus, Step2_TheTileMenuReachesTabsWindowsSetupAndTheEditor)
{
    NEED_STEP(1);
    ViewerSession& viewer = *s_viewer;
    ResourcePanel panel(viewer);
    const int before = tabs();
    ASSERT_TRUE(menuOn("videoItem", "itemMenu", "itemMenuNewTab", "tile-menu", {})) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("itemMenuNewTab")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tabs() == before + 1; }, 10s)) << tabs();
    // The new tab is the shown one and holds the camera alone.
    ASSERT_TRUE(HookClient::waitFor([&] { return panel.tiles("videoItem").size() == 1 && panel.tiles("webItem").empty(); }, 20s));
    ASSERT_TRUE(viewer.screenshot("new-tab")) << viewer.error();

    ASSERT_TRUE(menuOn("videoItem", "itemMenu", "itemMenuNewWindow", "tile-menu-again", {}));
    ASSERT_TRUE(hook().click("itemMenuNewWindow")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewerWindows() == 2; }, 30s)) << viewerWindows();
    // The new window shows the camera; closed again with its own close
    // button ("Close window" of its exit dialog).
    EXPECT_TRUE(HookClient::waitFor([&] { return panel.tiles("videoItem").size() == 2; }, 20s));
    ASSERT_TRUE(viewer.screenshot("new-window")) << viewer.error();
    int second = -1;
    const QJsonArray all = hook().send({{"cmd", "windows"}}).value("windows").toArray();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).toObject().value("objectName").toString() == "corvaneViewerMainWindow" && i != mainWindow())
            second = i;
    ASSERT_GE(second, 0);
    ASSERT_TRUE(hook().click("headerCloseButton", {{"window", second}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().shown("closeWindowButton"); }, 10s));
    ASSERT_TRUE(hook().click("closeWindowButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewerWindows() == 1; }, 20s)) << viewerWindows();

    ASSERT_TRUE(menuOn("videoItem", "itemMenu", "itemMenuCameraSetup", "tile-menu-setup", {{"window", mainWindow()}}));
    ASSERT_TRUE(hook().click("itemMenuCameraSetup")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("setupMainView"); }, 30s));
    EXPECT_EQ(windowValue("setupMainView", "currentPage").toInt(-1), 0) << "the device list";
    ASSERT_TRUE(viewer.screenshot("camera-setup", "setupMainView")) << viewer.error();
    closeWindow("setupMainView");

    // Back to the first tab, whose web page tile has its settings entry.
    ASSERT_TRUE(hook().click("layoutTab_0", {{"window", mainWindow()}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !panel.tiles("webItem").empty(); }, 10s));
    // The page itself takes the mouse; the end of the tile's tool bar is the
    // grid's.
    const QJsonObject web = hook().send({{"cmd", "find"}, {"name", "webItem"}}).value("geometry").toObject();
    ASSERT_TRUE(menuOn("webItem", "itemMenu", "itemMenuWebpageSetting", "web-tile-menu",
                       {{"x", web.value("width").toDouble() - 6}, {"y", 12}}));
    ASSERT_TRUE(hook().click("itemMenuWebpageSetting")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("webpageAddView"); }, 20s));
    EXPECT_EQ(hook().get("webpageNameField", "text").toString(), QString::fromLatin1(kPageName));
    EXPECT_EQ(windowTitle("webpageAddView"), QStringLiteral("Modify Webpage"));
    ASSERT_TRUE(viewer.screenshot("web-editor", "webpageAddView")) << viewer.error();
    closeWindow("webpageAddView");
    ASSERT_FALSE(viewer.windowShown("webpageAddView"));
    s_done = 2;
}

// 3: the layout, saved, lists its camera in the layout tree: the row has
// the camera's menu (with the event search), the space below the rows the
// expand menu.
TEST_F(WallMenus, Step3_TheLayoutTreesCameraRowHasItsMenu)
{
    NEED_STEP(2);
    ViewerSession& viewer = *s_viewer;
    // The first tab's layout saved from its tab menu.
    ASSERT_TRUE(menuOn("layoutTab_0", "layoutTabMenu", "tabMenuSaveLayout", "tab-menu", {{"window", mainWindow()}, {"x", 20}, {"y", 10}}));
    ASSERT_TRUE(hook().click("tabMenuSaveLayout")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().shown("layoutNameField"); }, 10s));
    ASSERT_TRUE(hook().type("layoutNameField", " of the plant")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("layoutNameOk")) << hook().lastError().toStdString();
    QString cameraRow;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            hook().send({{"cmd", "invoke"}, {"name", "layoutView"}, {"window", mainWindow()}, {"method", "expandAll"},
                         {"args", QJsonArray()}});
            for (const QJsonValue& name :
                 hook().send({{"cmd", "names"}, {"name", "layoutView"}, {"window", mainWindow()}}).value("names").toArray())
                if (name.toString().startsWith("resourceRow_")
                    && hook().get("layoutView/" + name.toString(), "info.itemType").toInt() == ResourcePanel::kCamera)
                    cameraRow = "layoutView/" + name.toString();
            return !cameraRow.isEmpty();
        },
        30s));
    ASSERT_TRUE(menuOn(cameraRow, "layoutTreeCameraMenu", "resourceMenuEventSearch", "layout-tree-camera-menu",
                       {{"window", mainWindow()}, {"x", 60}, {"y", 12}}));
    ASSERT_TRUE(hook().click("resourceMenuEventSearch")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("eventSearchView"); }, 30s));
    EXPECT_TRUE(HookClient::waitFor([&] { return windowValue("eventSearchView", "currentPage").toInt(-1) == 0; }, 10s));
    closeWindow("eventSearchView");

    // Below the rows: expand all and collapse all.
    const QJsonObject area = hook().send({{"cmd", "find"}, {"name", "layoutTreeBackground"}, {"window", mainWindow()}})
                                 .value("geometry").toObject();
    ASSERT_TRUE(menuOn("layoutTreeBackground", "layoutTreeExpandMenu", "resourceMenuCollapseAll", "layout-tree-below",
                       {{"window", mainWindow()}, {"x", 40}, {"y", area.value("height").toDouble() - 6}}));
    ASSERT_TRUE(hook().click("resourceMenuCollapseAll")) << hook().lastError().toStdString();
    s_done = 3;
}

// 4: the shortcut box: Setup opens the set-up's home; the Search menu's
// text search opens the search window on its text page; the edit pop-up
// takes the full-screen button away and the choice is kept.
TEST_F(WallMenus, Step4_TheShortcutBoxReachesSetupAndTheTextSearchAndIsEdited)
{
    NEED_STEP(3);
    ViewerSession& viewer = *s_viewer;
    ASSERT_TRUE(hook().click("shortcutSetupButton", {{"window", mainWindow()}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("setupMainView"); }, 30s));
    closeWindow("setupMainView");

    ASSERT_TRUE(hook().click("shortcutSearchButton", {{"window", mainWindow()}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().shown("shortcutSearchTextItem"); }, 10s));
    ASSERT_TRUE(viewer.screenshot("search-menu")) << viewer.error();
    ASSERT_TRUE(hook().click("shortcutSearchTextItem")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("eventSearchView"); }, 30s));
    EXPECT_TRUE(HookClient::waitFor([&] { return windowValue("eventSearchView", "currentPage").toInt(-1) == 3; }, 10s));
    EXPECT_EQ(hook().get("eventSearchTitle", "text").toString(), QStringLiteral("Text search"));
    ASSERT_TRUE(viewer.screenshot("text-search", "eventSearchView")) << viewer.error() << viewer.logTail(20000);
    closeWindow("eventSearchView");

    ASSERT_TRUE(hook().shown("shortcutFullScreenButton"));
    ASSERT_TRUE(hook().click("shortcutEditButton", {{"window", mainWindow()}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook().shown("shortcutEditBox_8"); }, 10s));
    ASSERT_TRUE(viewer.screenshot("shortcut-editor")) << viewer.error();
    ASSERT_TRUE(hook().click("shortcutEditBox_8")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("shortcutEditOk")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return !hook().shown("shortcutFullScreenButton"); }, 10s));
    EXPECT_TRUE(hook().shown("shortcutSetupButton"));
    s_done = 4;
}

// 5: every QML signal the windows emitted meanwhile had a receiver.
TEST_F(WallMenus, Step5_NoSignalOfTheScreensWentUnheard)
{
    NEED_STEP(1);
    QString error;
    const QStringList unheard = UnheardSignals(hook(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(unheard.isEmpty()) << unheard.join('\n').toStdString();
    EXPECT_EQ(s_viewer->closeByExitDialog(), 0) << s_viewer->error() << s_viewer->logTail(30000);
}

} // namespace
} // namespace CorvaneTest
