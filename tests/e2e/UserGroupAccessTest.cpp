// Users and user groups with the real program: the administrator saves a
// layout, makes the group "Playback2" in the group editor (playback only,
// two of the recorder's cameras, that layout) and the user "op1" in it in
// the user editor; both tables list them (screenshots of both editors and
// both tables). Logged in as op1 the resource tree shows only those two
// cameras, and the rights the windows read offer playback but no export;
// op1 is offered no way into the set-up, and what a screen would send for
// him there is refused (no set-up window opens, the core resets nothing).

#include "EventScenario.h"
#include "ResourcePanel.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
constexpr const char* kOperatorPassword = "Ferry#Dock2749";
constexpr const char* kSetup = "setupMainView";
constexpr int kUsersPage = 2;
constexpr int kGroupsPage = 3;

class UserGroupAccess : public ::testing::Test
{
protected:
    static QJsonObject invoke(HookClient& hook, const QString& window, const QString& name, const QString& method,
                              const QJsonArray& args = {})
    {
        return hook.send({{"cmd", "invoke"}, {"window", window}, {"name", name}, {"method", method}, {"args", args}});
    }

    // A spot of the grid no tile covers (grid coordinates).
    static std::optional<QPoint> emptyGridPoint(HookClient& hook, ResourcePanel& panel)
    {
        const QJsonObject g = hook.send({{"cmd", "find"}, {"name", "gridMouseArea"}}).value("geometry").toObject();
        const QRect grid = QRectF(g.value("x").toDouble(), g.value("y").toDouble(), g.value("width").toDouble(),
                                  g.value("height").toDouble())
                               .toRect();
        if (grid.isEmpty())
            return std::nullopt;
        const std::vector<QRect> tiles = panel.tiles();
        for (int y = 3; y < grid.height(); y += 16)
            for (int x = 3; x < grid.width(); x += 16)
                if (std::none_of(tiles.begin(), tiles.end(),
                                 [&](const QRect& tile) { return tile.contains(grid.topLeft() + QPoint(x, y)); }))
                    return QPoint(x, y);
        return std::nullopt;
    }

    // Saves the shown layout under `name` from the grid's menu.
    static bool saveLayout(HookClient& hook, ResourcePanel& panel, const QString& name)
    {
        const std::optional<QPoint> empty = emptyGridPoint(hook, panel);
        if (!empty || !hook.click("gridMouseArea", {{"button", "right"}, {"x", empty->x()}, {"y", empty->y()}}))
            return false;
        if (!HookClient::waitFor([&] { return hook.shown("menuSaveLayout") && hook.get("layoutMenu", "opened").toBool(); },
                                 std::chrono::seconds(10)))
            return false;
        if (!hook.click("menuSaveLayout")
            || !HookClient::waitFor([&] { return hook.shown("layoutNameField"); }, std::chrono::seconds(10)))
            return false;
        // The field starts with the layout's current name.
        if (!hook.set("layoutNameField", "text", QString()) || !hook.type("layoutNameField", name)
            || !hook.click("layoutNameOk"))
            return false;
        return HookClient::waitFor([&] { return !hook.shown("layoutNameField"); }, std::chrono::seconds(10));
    }
};

TEST_F(UserGroupAccess, PlaybackGroupSeesOnlyItsCameras)
{
    if (!HaveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    EventScenario scene("users-groups");
    ASSERT_TRUE(scene.start(kPassword)) << scene.error();
    ViewerSession& viewer = scene.viewer();
    HookClient& hook = scene.hook();
    const std::string recorder = scene.recorderId();

    // The administrator has the set-up's ways in.
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.shown("shortcutSetupButton"); }, std::chrono::seconds(10)));
    EXPECT_TRUE(hook.shown("shortcutDeviceRegisterButton"));

    // A layout of the administrator's with the camera, to share with the
    // group.
    ResourcePanel adminPanel(viewer);
    const auto cameraRows = adminPanel.waitForRows({ResourcePanel::kCamera}, 1, std::chrono::seconds(30));
    ASSERT_FALSE(cameraRows.empty()) << ResourcePanel::describe(adminPanel.rows({}));
    ASSERT_TRUE(adminPanel.dropOnGrid(cameraRows.front().objectName, 0)) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return adminPanel.tiles().size() == 1; }, std::chrono::seconds(20)));
    ASSERT_TRUE(saveLayout(hook, adminPanel, QStringLiteral("Harbour front")))
        << "\"Save Layout\" enabled: " << hook.get("menuSaveLayout", "enabled").toBool() << " "
        << hook.lastError().toStdString();
    std::string layoutId;
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return !(layoutId = scene.query("management", "SELECT LAYOUT_ID FROM T_LAYOUT WHERE NAME='Harbour front'")).empty(); },
        std::chrono::seconds(20)))
        << scene.query("management", "SELECT NAME FROM T_LAYOUT");

    // The group editor: "Playback2", playback only, two cameras, the layout.
    ASSERT_TRUE(scene.openSetupPage(kGroupsPage)) << scene.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("groupAdd"); }, std::chrono::seconds(20)));
    ASSERT_TRUE(hook.click("groupAdd", {{"window", kSetup}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("addUserGroupView"); }, std::chrono::seconds(20)));
    const QString editor = QStringLiteral("addUserGroupView");
    ASSERT_TRUE(hook.set("groupNameField", "text", QStringLiteral("Playback2")));
    const std::pair<const char*, bool> rights[] = {{"permPlayback", true}, {"permExport", false},
                                                   {"permLocalRecording", false}, {"permPtz", false},
                                                   {"permAudio", false}, {"permMic", false}};
    for (const auto& [box, on] : rights)
        ASSERT_TRUE(hook.set(box, "checked", on)) << box;
    const QJsonArray cameras{QString::fromStdString(recorder + "_1"), QString::fromStdString(recorder + "_2")};
    // The pickers select what their keys name once their trees are built.
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            hook.set("groupChannels", "keys", cameras);
            invoke(hook, editor, "groupChannels", "reselect");
            const QJsonArray chosen = invoke(hook, editor, "groupChannels", "selectedKeys").value("value").toArray();
            return chosen.size() == 2;
        },
        std::chrono::seconds(20)))
        << invoke(hook, editor, "groupChannels", "selectedKeys").value("value").toVariant().toStringList().join(',').toStdString();
    EXPECT_FALSE(hook.get("groupChannels", "isAll").toBool());
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            hook.set("groupLayouts", "keys", QJsonArray{QString::fromStdString(layoutId)});
            invoke(hook, editor, "groupLayouts", "reselect");
            return invoke(hook, editor, "groupLayouts", "selectedKeys").value("value").toArray().size() == 1;
        },
        std::chrono::seconds(20)));
    ASSERT_TRUE(viewer.screenshot("group-editor", editor)) << viewer.error();
    ASSERT_TRUE(hook.click("groupOk", {{"window", editor}})) << hook.lastError().toStdString();
    std::string groupId;
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return !(groupId = scene.query("management", "SELECT USER_GROUP_ID FROM T_USER_GROUP WHERE NAME='Playback2'")).empty(); },
        std::chrono::seconds(20)))
        << hook.get("groupMessage/messageDialogText", "text").toString().toStdString();
    EXPECT_EQ(scene.query("management", "SELECT PLAYBACK || EXPORT_VIDEO || PTZ_CONTROL || ACCESS_ALL_RESOURCE FROM "
                                        "T_USER_GROUP WHERE USER_GROUP_ID='" + groupId + "'"),
              "1000");
    std::printf("group resources: %s\n",
                scene.query("management", "SELECT * FROM T_USER_GROUP_RESOURCE WHERE USER_GROUP_ID='" + groupId + "'")
                    .c_str());
    ASSERT_TRUE(HookClient::waitFor([&] { return !viewer.windowShown(editor); }, std::chrono::seconds(10)));
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("groupName_1", "text").toString() == "Playback2"; },
                                    std::chrono::seconds(20)))
        << hook.get("groupName_0", "text").toString().toStdString();
    ASSERT_TRUE(viewer.screenshot("groups-table", kSetup)) << viewer.error();

    // The user editor: "op1" in Playback2.
    ASSERT_TRUE(scene.openSetupPage(kUsersPage)) << scene.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("userAdd"); }, std::chrono::seconds(20)));
    ASSERT_TRUE(hook.click("userAdd", {{"window", kSetup}})) << hook.lastError().toStdString();
    const QString userEditor = QStringLiteral("addUserView");
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown(userEditor); }, std::chrono::seconds(20)));
    for (const auto& [field, text] : {std::pair{"userIdField", QStringLiteral("op1")},
                                      std::pair{"userPasswordField", QString::fromLatin1(kOperatorPassword)},
                                      std::pair{"userConfirmField", QString::fromLatin1(kOperatorPassword)},
                                      std::pair{"userNameField", QStringLiteral("Operator One")}})
        ASSERT_TRUE(hook.set(QString::fromLatin1(field), "text", text)) << field;
    const QStringList groups = hook.get("addUserView/groupPicker", "model").toVariant().toStringList();
    const int playback2 = groups.indexOf(QStringLiteral("Playback2"));
    ASSERT_GE(playback2, 0) << groups.join(',').toStdString();
    ASSERT_TRUE(hook.set("addUserView/groupPicker", "currentIndex", playback2));
    ASSERT_TRUE(invoke(hook, userEditor, "groupPicker", "activated", {playback2}).value("ok").toBool());
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.get("addUserView/permPlayback", "checked").toBool(); },
                                    std::chrono::seconds(10)));
    // Every caption fits before its field ("Confirm password" the longest).
    EXPECT_LE(hook.get("addUserView/userConfirmCaption", "implicitWidth").toDouble(),
              hook.get("addUserView/userConfirmCaption", "width").toDouble());
    ASSERT_TRUE(viewer.screenshot("user-editor", userEditor)) << viewer.error();
    ASSERT_TRUE(hook.click("userOk", {{"window", userEditor}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return scene.query("management", "SELECT USER_GROUP_ID FROM T_USER WHERE LOGIN_ID='op1'") == groupId; },
        std::chrono::seconds(20)))
        << hook.get("userMessage/messageDialogText", "text").toString().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            for (int row = 0; row < 3; ++row)
                if (hook.get(QStringLiteral("userLogin_%1").arg(row), "text").toString() == "op1")
                    return true;
            return false;
        },
        std::chrono::seconds(20)));
    ASSERT_TRUE(viewer.screenshot("users-table", kSetup)) << viewer.error();

    // op1 logs in: only the group's cameras, playback but no export.
    ASSERT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.submitLogin("op1", kOperatorPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error() << viewer.logTail();
    ResourcePanel panel(viewer);
    panel.waitForRows({ResourcePanel::kCamera, ResourcePanel::kChannel}, 2,
                                            std::chrono::seconds(60));
    // Give the tree the time to show more than it should.
    HookClient::waitFor([] { return false; }, std::chrono::seconds(2));
    const auto shown = panel.rows({ResourcePanel::kCamera, ResourcePanel::kChannel});
    EXPECT_EQ(shown.size(), 2u) << ResourcePanel::describe(shown);
    std::set<QString> names;
    for (const auto& row : shown)
        names.insert(row.name);
    // The emulated recorder names its channels "recorder <n>".
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("recorder 1"), QStringLiteral("recorder 2")}))
        << ResourcePanel::describe(shown);
    std::printf("op1's tree: %s\n", ResourcePanel::describe(panel.rows({})).c_str());
    // The groups come whole (they name no camera); no device row shows
    // another camera.
    EXPECT_TRUE(panel.rows({ResourcePanel::kDevice, ResourcePanel::kChannel}).empty());
    ASSERT_TRUE(viewer.screenshot("op1-resources")) << viewer.error();
    const auto right = [&](const char* property) {
        return hook.send({{"cmd", "get"}, {"context", "userGroupModel"}, {"property", property}}).value("value");
    };
    EXPECT_EQ(right("userId").toString(), QStringLiteral("op1"));
    EXPECT_TRUE(right("playback").toBool());
    EXPECT_FALSE(right("exportVideo").toBool());
    EXPECT_FALSE(right("isAdmin").toBool());

    // No way into the set-up for op1: not in the shortcut box, not in a
    // camera's menu.
    EXPECT_FALSE(hook.shown("shortcutDeviceRegisterButton"));
    EXPECT_FALSE(hook.shown("shortcutSetupButton"));
    EXPECT_TRUE(hook.shown("shortcutDashboardButton")) << "the box itself is there";
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(panel.openMenu(shown.front().objectName, "cameraMenu", "resourceMenuOpen", "op1-camera-menu"))
        << hook.lastError().toStdString();
    for (const char* entry : {"resourceMenuEventLog", "resourceMenuCameraSettings", "resourceMenuNvrSettings",
                              "resourceMenuConnect", "resourceMenuDisconnect", "resourceMenuDelete",
                              "resourceMenuRename"})
        EXPECT_FALSE(hook.shown(QString::fromLatin1(entry))) << entry;
    hook.send({{"cmd", "invoke"}, {"name", "cameraMenu"}, {"method", "close"}, {"args", QJsonArray()}});
    // Nor in the menu of a tile of his camera.
    ASSERT_TRUE(panel.dropOnGrid(shown.front().objectName, 0)) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return panel.tiles().size() == 1; }, std::chrono::seconds(20)));
    ASSERT_TRUE(hook.click("videoItem", {{"button", "right"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("itemMenuNewTab") && hook.get("itemMenu", "opened").toBool(); },
                                    std::chrono::seconds(10)));
    ASSERT_TRUE(viewer.screenshot("op1-tile-menu")) << viewer.error();
    EXPECT_FALSE(hook.shown("itemMenuCameraSetup"));
    hook.send({{"cmd", "invoke"}, {"name", "itemMenu"}, {"method", "close"}, {"args", QJsonArray()}});

    // What a screen would send without its entry is refused all the same:
    // the window service opens no set-up window, and the core resets
    // nothing for a user who is not an administrator.
    const std::string usersBefore = scene.query("management", "SELECT LOGIN_ID FROM T_USER ORDER BY LOGIN_ID");
    const std::string devicesBefore = scene.query("management", "SELECT DEVICE_ID FROM T_DEVICE ORDER BY DEVICE_ID");
    ASSERT_FALSE(devicesBefore.empty());
    for (const char* entry : {"setupMainView_GotoHome", "setupMainView_SelectAddDevice"})
        EXPECT_TRUE(hook.send({{"cmd", "invoke"}, {"context", "windowService"}, {"method", entry}, {"args", QJsonArray()}})
                        .value("ok")
                        .toBool())
            << entry;
    // The service's reset, as the maintenance page would ask for it.
    EXPECT_TRUE(hook.send({{"cmd", "invoke"},
                           {"context", "systemMaintenanceViewModel"},
                           {"method", "startReset"},
                           {"args", QJsonArray()}})
                    .value("ok")
                    .toBool());
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return viewer.logTail(400000).find("ResetService refused") != std::string::npos; },
        std::chrono::seconds(20)))
        << viewer.logTail();
    EXPECT_FALSE(viewer.windowShown(QString::fromLatin1(kSetup)));
    EXPECT_FALSE(viewer.windowShown(QStringLiteral("deviceRegisterView")));
    EXPECT_EQ(scene.query("management", "SELECT LOGIN_ID FROM T_USER ORDER BY LOGIN_ID"), usersBefore);
    EXPECT_EQ(scene.query("management", "SELECT DEVICE_ID FROM T_DEVICE ORDER BY DEVICE_ID"), devicesBefore);
    ASSERT_TRUE(viewer.screenshot("op1-refused")) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
