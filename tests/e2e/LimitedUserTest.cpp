// A user whose group may only watch one camera live (user type 2, no right
// of its group set) finds that camera in its recorder's group of the
// resource tree and nothing of the camera he may not use, not even the
// group named after it. He is offered no way into the set-up anywhere he can click:
// not in the shortcut box, the resource tree's menus or the tile's menu, and
// the timeline's menu does not open; the dashboard opens for him, the set-up
// does not. What the hidden entries would have sent, forged through the
// bridge the screens use, is refused by the core: no set-up or registration
// window opens, no device is registered, no service backup is written,
// nothing is reset.

#include "EventScenario.h"
#include "ResourcePanel.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
constexpr const char* kViewerLogin = "watcher1";
constexpr const char* kViewerPassword = "Lantern#Pier316";
constexpr const char* kViewerUserId = "5b0e7c1d-2f4a-4c8e-9d13-6a7b8c9d0e1f";
constexpr const char* kViewerGroupId = "8e2d4f60-1a3b-4c5d-8e7f-901a2b3c4d5e";
constexpr const char* kSetup = "setupMainView";
constexpr int kUsersPage = 2;

std::string Sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// The digest the core keeps for a password: the installation's own rule,
// needed here only to write the user's row.
std::string StoredDigest(const std::string& userId, const std::string& password)
{
    const QByteArray b = QByteArray::fromStdString(userId + password).toBase64();
    const std::string h1 = Sha256Hex(b + b);
    const std::string h2 = Sha256Hex(QByteArray::fromStdString(h1) + b);
    return Sha256Hex(QByteArray::fromStdString(h2));
}

// A call on an object the main window hands its QML, as a screen of that
// window would make it.
QJsonObject InvokeContext(HookClient& hook, const char* context, const char* method, const QJsonArray& args = {})
{
    return hook.send({{"cmd", "invoke"},
                      {"window", "corvaneViewerMainWindow"},
                      {"context", context},
                      {"method", method},
                      {"args", args}});
}

TEST(LimitedUser, SeesNoWayIntoTheSetUpAndWhatHeForgesIsRefused)
{
    if (!HaveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    EventScenario scene("limited-user");
    ASSERT_TRUE(scene.start(kPassword)) << scene.error();
    ViewerSession& viewer = scene.viewer();
    HookClient& hook = scene.hook();
    const std::string recorder = scene.recorderId();
    const std::string channel =
        scene.query("management", "SELECT MIN(CHANNEL_ID) FROM T_CHANNEL WHERE DEVICE_ID='" + recorder + "'");
    ASSERT_FALSE(channel.empty()) << scene.query("management", "SELECT DEVICE_ID || ' ' || CHANNEL_ID FROM T_CHANNEL");

    // The group and its user are written while the program is closed: how
    // the editors make them is another scenario's; this one is about what
    // the user can reach once logged in.
    ASSERT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();
    const std::string group = kViewerGroupId;
    scene.query("management",
                "INSERT INTO T_USER_GROUP (USER_GROUP_ID, NAME, IS_ADMIN_GROUP, PLAYBACK, EXPORT_VIDEO, PTZ_CONTROL, "
                "DEVICE_CONTROL, CAPTURE_LOCAL_RECORDING, AUDIO, MIC, ACCESS_ALL_RESOURCE) VALUES ('" + group +
                    "', 'Live1', 0, 0, 0, 0, 0, 0, 0, 0, 0); "
                    "INSERT INTO T_USER_GROUP_RESOURCE (USER_GROUP_ID, ITEM_TYPE, ITEM_ID, PARENT_ID) VALUES ('" +
                    group + "', 0, '" + channel + "', '" + recorder + "'); "
                    "INSERT INTO T_USER (USER_ID, LOGIN_ID, PASSWORD, USER_GROUP_ID, NAME, USER_TYPE) VALUES ('" +
                    kViewerUserId + "', '" + kViewerLogin + "', '" + StoredDigest(kViewerUserId, kViewerPassword) +
                    "', '" + group + "', 'Watcher One', 2);");
    ASSERT_EQ(scene.query("management", std::string("SELECT USER_GROUP_ID FROM T_USER WHERE LOGIN_ID='") +
                                            kViewerLogin + "'"),
              group);
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.submitLogin(kViewerLogin, kViewerPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error() << viewer.logTail();

    // His one camera, and no right but live view.
    ResourcePanel panel(viewer);
    panel.waitForRows({ResourcePanel::kCamera, ResourcePanel::kChannel}, 1, std::chrono::seconds(60));
    HookClient::waitFor([] { return false; }, std::chrono::seconds(2)); // time to show more than it should
    const auto cameras = panel.rows({ResourcePanel::kCamera, ResourcePanel::kChannel});
    ASSERT_EQ(cameras.size(), 1u) << ResourcePanel::describe(panel.rows({}));
    // Of the two groups the registrations made, one per device, he sees the
    // recorder's, which holds his camera; the camera he may not use has no
    // node at all, not even its group (empty for him, named after it).
    const auto groupOf = [&](const std::string& device) {
        return scene.query("management", "SELECT DISTINCT G.NAME FROM T_GROUP G JOIN T_GROUP_MAPPING M ON "
                                         "M.GROUP_ID = G.GROUP_ID WHERE M.CHANNEL_ID LIKE '" + device + "\\_%' "
                                         "ESCAPE '\\'");
    };
    const std::string recorderGroup = groupOf(recorder);
    const std::string cameraGroup = groupOf(scene.cameraId());
    ASSERT_FALSE(cameraGroup.empty()) << scene.query("management", "SELECT * FROM T_GROUP_MAPPING");
    ASSERT_NE(cameraGroup, recorderGroup);
    const auto groups = panel.rows({ResourcePanel::kGroup});
    ASSERT_EQ(groups.size(), 1u) << ResourcePanel::describe(panel.rows({}));
    EXPECT_EQ(groups.front().name.toStdString(), recorderGroup);
    const std::string cameraName =
        scene.query("management", "SELECT NAME FROM T_DEVICE WHERE DEVICE_ID='" + scene.cameraId() + "'");
    ASSERT_FALSE(cameraName.empty());
    for (const ResourcePanel::Row& row : panel.rows({}))
        EXPECT_FALSE(row.name.toStdString() == cameraGroup || row.name.contains(QString::fromStdString(cameraName)))
            << ResourcePanel::describe(panel.rows({}));
    const auto right = [&](const char* property) {
        return hook.send({{"cmd", "get"}, {"context", "userGroupModel"}, {"property", property}}).value("value");
    };
    EXPECT_EQ(right("userId").toString(), QString::fromLatin1(kViewerLogin));
    for (const char* property : {"isAdmin", "playback", "exportVideo", "ptzControl", "audio", "mic"})
        EXPECT_FALSE(right(property).toBool()) << property;

    // The shortcut box: the dashboard, but neither the set-up nor the
    // device registration.
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("shortcutDashboardButton"); }, std::chrono::seconds(20)));
    EXPECT_FALSE(hook.shown("shortcutSetupButton"));
    EXPECT_FALSE(hook.shown("shortcutDeviceRegisterButton"));
    ASSERT_TRUE(viewer.screenshot("limited-monitoring")) << viewer.error();

    // The tree's root offers him no menu at all (adding devices, groups,
    // initial passwords and automatic registration are the root's).
    const auto roots = panel.rows({1});
    ASSERT_EQ(roots.size(), 1u) << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(hook.click(roots.front().objectName, {{"button", "right"}, {"x", 40}, {"y", 12}}))
        << hook.lastError().toStdString();
    HookClient::waitFor([] { return false; }, std::chrono::seconds(1)); // a menu would be open by now
    for (const char* entry : {"resourceMenuAddDevice", "resourceMenuAddGroup", "resourceMenuAutoRegister",
                              "resourceMenuInitialPassword", "resourceMenuAddWebpage"})
        EXPECT_FALSE(hook.shown(QString::fromLatin1(entry))) << entry;

    // His camera's menu: opening it, but nothing that leads into the set-up
    // or changes the installation.
    ASSERT_TRUE(panel.openMenu(cameras.front().objectName, "cameraMenu", "resourceMenuOpen", "limited-camera-menu"))
        << hook.lastError().toStdString();
    for (const char* entry : {"resourceMenuEventLog", "resourceMenuCameraSettings", "resourceMenuNvrSettings",
                              "resourceMenuConnect", "resourceMenuDisconnect", "resourceMenuDelete",
                              "resourceMenuRename", "resourceMenuMoveTo", "resourceMenuUngroup",
                              "resourceMenuEventSearch", "resourceMenuExportVideo"})
        EXPECT_FALSE(hook.shown(QString::fromLatin1(entry))) << entry;
    hook.send({{"cmd", "invoke"}, {"name", "cameraMenu"}, {"method", "close"}, {"args", QJsonArray()}});

    // The menu of his camera's tile.
    ASSERT_TRUE(panel.dropOnGrid(cameras.front().objectName, 0)) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return panel.tiles().size() == 1; }, std::chrono::seconds(20)));
    ASSERT_TRUE(hook.click("videoItem", {{"button", "right"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("itemMenuNewTab") && hook.get("itemMenu", "opened").toBool(); },
                                    std::chrono::seconds(10)));
    ASSERT_TRUE(viewer.screenshot("limited-tile-menu")) << viewer.error();
    EXPECT_FALSE(hook.shown("itemMenuCameraSetup"));
    hook.send({{"cmd", "invoke"}, {"name", "itemMenu"}, {"method", "close"}, {"args", QJsonArray()}});

    // The timeline's menu (with its event log, a page of the set-up) does
    // not open for him: without playback the media controller takes no
    // input.
    ASSERT_TRUE(hook.click("videoItem")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("timelineMouseArea"); }, std::chrono::seconds(10)));
    const double width = hook.get("timelineMouseArea", "width").toDouble();
    hook.click("timelineMouseArea", {{"x", width / 4}, {"y", 30}, {"button", "right"}});
    HookClient::waitFor([] { return false; }, std::chrono::seconds(1)); // a menu would be open by now
    EXPECT_FALSE(hook.get("timelineContextMenu", "opened").toBool());
    EXPECT_FALSE(hook.shown("eventLogItem"));

    // The dashboard is his to open.
    ASSERT_TRUE(hook.click("shortcutDashboardButton")) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return viewer.windowShown(QStringLiteral("healthMonitoringView")); },
                                    std::chrono::seconds(30)));

    // What the hidden entries would send, forged through the bridge the
    // screens use (these calls are the forgery under test): the window
    // service opens neither the set-up nor a registration window, and the
    // core refuses registering, backing up and resetting the service.
    const std::string usersBefore = scene.query("management", "SELECT LOGIN_ID FROM T_USER ORDER BY LOGIN_ID");
    const std::string devicesBefore =
        scene.query("management", "SELECT DEVICE_ID || ' ' || NAME FROM T_DEVICE ORDER BY DEVICE_ID");
    const std::string groupsBefore =
        scene.query("management", "SELECT * FROM T_USER_GROUP ORDER BY USER_GROUP_ID");
    ASSERT_FALSE(devicesBefore.empty());
    for (const char* entry : {"setupMainView_GotoHome", "setupMainView_SelectAddDevice", "openP2pView",
                              "openInitializeDeviceCredentialView"})
        EXPECT_TRUE(InvokeContext(hook, "windowService", entry).value("ok").toBool()) << entry;
    EXPECT_TRUE(InvokeContext(hook, "windowService", "setupMainView_GotoSetup", {kUsersPage}).value("ok").toBool());

    const QString port = QString::number(scene.peers().cameraHttpPort());
    EXPECT_TRUE(InvokeContext(hook, "manualDiscoveryViewModel", "startRegister",
                              {"IPv4", DevicePeers::kUser, DevicePeers::kPassword, "127.0.0.1", "127.0.0.1", port, false})
                    .value("ok")
                    .toBool());
    // The backup goes into a folder of his choosing.
    const std::filesystem::path backup = viewer.folder() + "/forged-backup";
    std::filesystem::create_directories(backup);
    EXPECT_TRUE(InvokeContext(hook, "systemMaintenanceViewModel", "startBackup",
                              {QString::fromStdString(backup.string()), true})
                    .value("ok")
                    .toBool());
    EXPECT_TRUE(InvokeContext(hook, "systemMaintenanceViewModel", "startReset").value("ok").toBool());
    for (const char* refusal : {"AddDevice refused", "BackupService refused", "ResetService refused"})
        EXPECT_TRUE(HookClient::waitFor(
            [&] { return viewer.logTail(400000).find(refusal) != std::string::npos; }, std::chrono::seconds(30)))
            << refusal << "\n"
            << viewer.logTail();
    // A window that would open does so at once.
    HookClient::waitFor([] { return false; }, std::chrono::seconds(2));
    for (const char* window : {kSetup, "deviceRegisterView"})
        EXPECT_FALSE(viewer.windowShown(QString::fromLatin1(window))) << window;
    ASSERT_TRUE(viewer.screenshot("limited-forged-refused")) << viewer.error();
    EXPECT_TRUE(std::filesystem::is_empty(backup)) << "a service backup was written";
    EXPECT_EQ(scene.query("management", "SELECT LOGIN_ID FROM T_USER ORDER BY LOGIN_ID"), usersBefore);
    EXPECT_EQ(scene.query("management", "SELECT DEVICE_ID || ' ' || NAME FROM T_DEVICE ORDER BY DEVICE_ID"),
              devicesBefore);
    EXPECT_EQ(scene.query("management", "SELECT * FROM T_USER_GROUP ORDER BY USER_GROUP_ID"), groupsBefore);
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();
}

} // namespace
} // namespace CorvaneTest
