// The resource panel's device switch and "Move to" with the real program: a
// camera playing in a tile is disconnected from its row's menu (the device
// is disconnected once and saved once with its use flag off; its HTTP and
// RTSP sessions close and none opens again), connected again (the tile
// plays again), then moved into a new group of the tree (stored in
// T_GROUP_MAPPING).

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>
#include <string>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kAdminPassword = "Quay#Beacon27";

// How often `text` occurs in `log`.
int occurrences(const std::string& log, const std::string& text)
{
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

// The program's established TCP connections to the given loopback ports
// (the test runs in a network namespace of its own: they are the program's).
std::string connectionsTo(std::initializer_list<int> ports)
{
    std::string filter;
    for (int port : ports)
        filter += std::string(filter.empty() ? "" : " or ") + "dport = :" + std::to_string(port);
    std::string out;
    RunCommand("ss -Htn state established '( " + filter + " )'", &out);
    return out;
}

std::size_t journalSize(const DevicePeers& peers)
{
    QFile file(QString::fromStdString(peers.journalPath("camera")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<std::size_t>(file.readAll().count('\n'));
}

TEST(DeviceSwitchAndMove, DisconnectConnectAndMoveTo)
{
    if (!HaveProgram("sqlite3") || !HaveProgram("ss"))
        GTEST_SKIP() << "sqlite3 or ss (iproute2) is not installed";
    ViewerSession viewer("device-switch");
    // This suite draws with software OpenGL, as the program does on a
    // desktop by default: its live tile shows the picture through
    // VideoOutput (the other suites draw with the software renderer).
    viewer.setEnvironment("QT_QUICK_BACKEND", "");
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    DevicePeers peers;
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    ResourcePanel panel(viewer);
    ASSERT_TRUE(panel.registerByAddress(peers.cameraHttpPort())) << viewer.logTail(20000);
    HookClient& hook = viewer.hook();

    // The camera's row, connected; a double click plays it.
    std::vector<ResourcePanel::Row> cameras;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            cameras = panel.rows({ResourcePanel::kCamera, ResourcePanel::kChannel});
            return cameras.size() == 1 && cameras.front().status == ResourcePanel::kNormal;
        },
        std::chrono::seconds(60)))
        << ResourcePanel::describe(panel.rows({}));
    const QString camera = cameras.front().objectName;
    const std::string deviceId = hook.get(camera, "info.uuid").toString().section('_', 0, 0).toStdString();
    ASSERT_FALSE(deviceId.empty());
    const auto status = [&] { return hook.get(camera, "info.itemStatus").toInt(); };
    ASSERT_TRUE(hook.click(camera, {{"double", true}, {"x", 60}, {"y", 12}})) << hook.lastError().toStdString();
    std::string why;
    ASSERT_TRUE(panel.waitForLiveTiles(std::chrono::seconds(60), &why)) << why;
    const std::initializer_list<int> cameraPorts{peers.cameraHttpPort(), peers.cameraRtspPort()};
    ASSERT_NE(connectionsTo(cameraPorts), "") << "the playing camera has no session open";
    const std::string useFlag = "SELECT USE FROM T_DEVICE WHERE DEVICE_ID='" + deviceId + "'";
    ASSERT_EQ(panel.query(useFlag), "1");

    // Resting the pointer on the camera's row shows the recorder's picture
    // of that channel beside it; the root's row hides it again.
    const auto hover = [&](const QString& name) {
        return hook.send({{"cmd", "hover"}, {"name", name}, {"x", 50}, {"y", 10}}).value("ok").toBool() &&
               hook.send({{"cmd", "hover"}, {"name", name}, {"x", 60}, {"y", 12}}).value("ok").toBool();
    };
    ASSERT_TRUE(hover(camera)) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("thumbnailPopupView"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(hook.get("thumbnailPopupSnapshot", "hasImageData").toBool());
    EXPECT_EQ(hook.get("thumbnailPopupChannel", "text").toString(), QStringLiteral("CH-01"));
    ASSERT_TRUE(viewer.screenshot("hover-picture")) << viewer.error();
    const std::vector<ResourcePanel::Row> rootRows = panel.rows({1});
    ASSERT_FALSE(rootRows.empty());
    ASSERT_TRUE(hover(rootRows.front().objectName)) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return !hook.shown("thumbnailPopupView"); }, std::chrono::seconds(5)));

    // "Disconnect": one disconnect, one save with the use flag off.
    const std::size_t logBefore = viewer.logTail(std::string::npos).size();
    ASSERT_TRUE(panel.openMenu(camera, "resourceContextMenu", "resourceMenuDisconnect", "menu-disconnect"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("resourceMenuDisconnect")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return status() != ResourcePanel::kNormal; }, std::chrono::seconds(30)))
        << "status " << status();
    EXPECT_TRUE(HookClient::waitFor([&] { return panel.query(useFlag) == "0"; }, std::chrono::seconds(20)))
        << "USE " << panel.query(useFlag);
    // The device's sessions close, and stay closed: nothing reconnects it
    // by itself, nothing asks the camera anything.
    EXPECT_TRUE(HookClient::waitFor([&] { return connectionsTo(cameraPorts).empty(); }, std::chrono::seconds(20)))
        << connectionsTo(cameraPorts);
    const std::size_t journalAfter = journalSize(peers);
    QThread::msleep(3000);
    EXPECT_NE(status(), ResourcePanel::kNormal);
    EXPECT_EQ(connectionsTo(cameraPorts), "");
    EXPECT_EQ(journalSize(peers), journalAfter) << "the disconnected camera was asked again";
    EXPECT_EQ(panel.query(useFlag), "0");
    // The program's journal: the device client closed once, the core saved
    // once.
    const std::string afterDisconnect = viewer.logTail(std::string::npos).substr(logBefore);
    const std::string closed = "(" + deviceId + ") MorvaxDeviceClientImpl::closeAll start";
    EXPECT_EQ(occurrences(afterDisconnect, closed), 1) << afterDisconnect;
    EXPECT_EQ(occurrences(afterDisconnect, "[SERVICE] UpdateDevices ("), 1) << afterDisconnect;
    EXPECT_EQ(occurrences(afterDisconnect, "DeviceListModel::SaveDevice success"), 1) << afterDisconnect;
    ASSERT_TRUE(viewer.screenshot("disconnected")) << viewer.error();

    // "Connect": the use flag on again, the tile plays again.
    const std::size_t logBeforeConnect = viewer.logTail(std::string::npos).size();
    ASSERT_TRUE(panel.openMenu(camera, "resourceContextMenu", "resourceMenuConnect", "menu-connect"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("resourceMenuConnect")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return status() == ResourcePanel::kNormal; }, std::chrono::seconds(60)))
        << "status " << status();
    EXPECT_TRUE(HookClient::waitFor([&] { return panel.query(useFlag) == "1"; }, std::chrono::seconds(20)));
    ASSERT_TRUE(panel.waitForLiveTiles(std::chrono::seconds(90), &why)) << why << viewer.logTail(8000);
    const std::string afterConnect = viewer.logTail(std::string::npos).substr(logBeforeConnect);
    EXPECT_EQ(occurrences(afterConnect, "[SERVICE] UpdateDevices ("), 1) << afterConnect;
    EXPECT_NE(connectionsTo(cameraPorts), "");
    ASSERT_TRUE(viewer.screenshot("connected-again")) << viewer.error();

    // "Move to": a new group from the root's menu, the camera moved there.
    const std::vector<ResourcePanel::Row> roots = panel.rows({1});
    ASSERT_FALSE(roots.empty()) << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(panel.openMenu(roots.front().objectName, "resourceContextMenu", "resourceMenuAddGroup", "menu-root"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("resourceMenuAddGroup")) << hook.lastError().toStdString();
    std::vector<ResourcePanel::Row> groups;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            groups.clear();
            for (const ResourcePanel::Row& row : panel.rows({ResourcePanel::kGroup}))
                if (row.name == QLatin1String("New group"))
                    groups.push_back(row);
            return groups.size() == 1;
        },
        std::chrono::seconds(20)))
        << ResourcePanel::describe(panel.rows({}));
    const QString groupId = hook.get(groups.front().objectName, "info.uuid").toString();
    ASSERT_FALSE(groupId.isEmpty());
    ASSERT_TRUE(panel.openMenu(camera, "resourceContextMenu", "resourceMenuConnect", "menu-camera"))
        << hook.lastError().toStdString();
    // "moveTo" opens its list of groups as the operator does: a click on it.
    ASSERT_TRUE(hook.click("resourceMenuMoveToItem")) << hook.lastError().toStdString();
    const QString entry = QStringLiteral("resourceMenuMoveTo_") + groupId;
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(entry); }, std::chrono::seconds(10)));
    ASSERT_TRUE(viewer.screenshot("menu-move-to")) << viewer.error();
    // What the entry moves: the selected cameras.
    const QJsonObject selected = hook.send({{"cmd", "invoke"}, {"name", "resourceView"}, {"method", "selectedOfType"},
                                            {"args", QJsonArray{ResourcePanel::kCamera}}});
    std::printf("selected cameras before \"Move to\": %s\n",
                QJsonDocument(QJsonObject{{"reply", selected}}).toJson(QJsonDocument::Compact).constData());
    const std::size_t logBeforeMove = viewer.logTail(std::string::npos).size();
    ASSERT_TRUE(hook.click(entry)) << hook.lastError().toStdString();
    const std::string mapped = "SELECT COUNT(*) FROM T_GROUP_MAPPING WHERE GROUP_ID='" + groupId.toStdString()
                               + "' AND CHANNEL_ID LIKE '" + deviceId + "%'";
    const bool movedByClick =
        HookClient::waitFor([&] { return panel.query(mapped) == "1"; }, std::chrono::seconds(10));
    if (!movedByClick) {
        // What the click did, and the entry's own action for comparison.
        const std::string log = viewer.logTail(std::string::npos).substr(logBeforeMove);
        std::printf("the click on the entry moved nothing; menus open: %d/%d; moves asked: %d\n",
                    hook.get("resourceContextMenu", "opened").toBool(), hook.get("resourceMenuMoveTo", "opened").toBool(),
                    occurrences(log, "ChangeParentGroup"));
        const QJsonObject after = hook.send({{"cmd", "invoke"}, {"name", "resourceView"}, {"method", "selectedOfType"},
                                             {"args", QJsonArray{ResourcePanel::kCamera}}});
        std::printf("selected cameras after the click: %s\n",
                    QJsonDocument(QJsonObject{{"reply", after}}).toJson(QJsonDocument::Compact).constData());
        for (const QByteArray& line : QByteArray::fromStdString(log).split('\n'))
            if (line.contains("qml") || line.contains("Error") || line.contains("Group"))
                std::printf("  log: %s\n", line.left(300).constData());
        hook.send({{"cmd", "invoke"}, {"name", entry}, {"method", "triggered"}, {"args", QJsonArray()}});
    }
    EXPECT_TRUE(movedByClick) << "moved by the entry's action: "
                              << HookClient::waitFor([&] { return panel.query(mapped) == "1"; },
                                                     std::chrono::seconds(10))
                              << "; " << panel.query("SELECT GROUP_ID || ' ' || CHANNEL_ID FROM T_GROUP_MAPPING");
    // In the tree: the camera's row is one of the group's rows.
    const QString cameraName = camera.section('/', -1);
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            panel.rows({});
            const QJsonArray names =
                hook.send({{"cmd", "names"}, {"name", groups.front().objectName}}).value("names").toArray();
            return names.contains(cameraName);
        },
        std::chrono::seconds(20)))
        << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(viewer.screenshot("moved")) << viewer.error();
    std::printf("device %s moved into group %s\n", deviceId.c_str(), groupId.toStdString().c_str());
}

} // namespace
} // namespace CorvaneTest
