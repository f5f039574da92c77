// The set-up window's device page following the camera with the real
// program: its tree shows the live state; "Name from device" takes the
// device's own name back after a rename; a change to the https port lets go
// of the old sessions before the saved record connects again over TLS; a
// camera that stops turns Abnormal; and a deleted camera leaves the core's
// database, the page, the resource tree and the event search's device
// picker.

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "Navigator.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
constexpr const char* kSetup = "setupMainView";
constexpr const char* kSearch = "eventSearchView";
// The page's state dots (HexArgb): Normal and Abnormal.
const QString kNormalColor = QStringLiteral("#ff4caf50");
const QString kAbnormalColor = QStringLiteral("#ffe53935");

class SetupDeviceLive : public ::testing::Test
{
protected:
    // The names of a window's objects that start with `prefix`.
    static QStringList named(HookClient& hook, const char* window, const QString& prefix)
    {
        QStringList found;
        const QJsonObject reply = hook.send({{"cmd", "names"}, {"window", window}});
        for (const QJsonValue& name : reply.value("names").toArray())
            if (name.toString().startsWith(prefix))
                found.append(name.toString());
        return found;
    }

    static QJsonObject windowService(HookClient& hook, const char* method, const QJsonArray& args)
    {
        return hook.send({{"cmd", "invoke"},
                          {"window", "corvaneViewerMainWindow"},
                          {"context", "windowService"},
                          {"method", method},
                          {"args", args}});
    }
};

TEST_F(SetupDeviceLive, NamePortStopAndDelete)
{
    if (!HaveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    ViewerSession viewer("setup-live");
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();
    DevicePeers peers;
    peers.addEmulatorArgs("camera", {"--journal-closes"});
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    ASSERT_TRUE(ResourcePanel(viewer).registerByAddress(peers.cameraHttpPort())) << viewer.logTail(20000);
    const std::string deviceId = viewer.query("SELECT DEVICE_ID FROM T_DEVICE");
    ASSERT_FALSE(deviceId.empty());
    const QString id = QString::fromStdString(deviceId);
    const QString row = QStringLiteral("deviceRow_") + id;
    const QString deviceState = QStringLiteral("deviceState_") + id;
    const QString channelState = QStringLiteral("channelState_") + id + QStringLiteral("_1");
    const QString pickerRow = QStringLiteral("treeRow_") + id + QStringLiteral("_1");
    HookClient& hook = viewer.hook();

    // The event search's device picker lists the camera's channel.
    Navigator to(viewer);
    ASSERT_TRUE(to.openSearchPage(Navigator::EventSearch)) << to.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return named(hook, kSearch, pickerRow).size() == 1; },
                                    std::chrono::seconds(20)))
        << named(hook, kSearch, QStringLiteral("treeRow_")).join(' ').toStdString();

    // The device page: the camera and its channel in the live state Normal.
    ASSERT_TRUE(to.openSetupPage(Navigator::DeviceList)) << to.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return named(hook, kSetup, row).size() == 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            return hook.get(deviceState, "color").toString() == kNormalColor
                   && hook.get(channelState, "color").toString() == kNormalColor;
        },
        std::chrono::seconds(30)))
        << hook.get(deviceState, "color").toString().toStdString() << " "
        << hook.get(channelState, "color").toString().toStdString();
    ASSERT_TRUE(hook.click(row, {{"window", kSetup}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("addressField", "text").toString() == "127.0.0.1"; },
                                    std::chrono::seconds(10)));

    // "Name from device": a rename is saved, then the device's own name
    // comes back.
    const std::string nameSql = "SELECT NAME FROM T_DEVICE WHERE DEVICE_ID='" + deviceId + "'";
    const std::string ownName = viewer.query(nameSql);
    ASSERT_FALSE(ownName.empty());
    ASSERT_NE(ownName, "Harbour camera");
    ASSERT_TRUE(hook.set("deviceNameField", "text", QStringLiteral("Harbour camera")));
    ASSERT_TRUE(hook.click("applyButton", {{"window", kSetup}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.query(nameSql) == "Harbour camera"; },
                                    std::chrono::seconds(20)))
        << viewer.query(nameSql);
    ASSERT_TRUE(hook.click(row, {{"window", kSetup}})) << hook.lastError().toStdString() << "\n" << viewer.logTail(6000);
    ASSERT_TRUE(hook.set("deviceListDeviceView", "askBeforeNameReset", false));
    ASSERT_TRUE(hook.click("nameFromDeviceButton", {{"window", kSetup}})) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return viewer.query(nameSql) == ownName; },
                                    std::chrono::seconds(20)))
        << viewer.query(nameSql) << " instead of " << ownName;
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return hook.get(row, "text").toString().startsWith(QString::fromStdString(ownName)); },
        std::chrono::seconds(20)))
        << hook.get(row, "text").toString().toStdString();
    std::printf("name from device: %s\n", ownName.c_str());

    // The https port (IPv4+SSL): the old sessions end before the saved
    // record connects again, over TLS.
    ASSERT_TRUE(hook.click(row, {{"window", kSetup}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("addressField", "text").toString() == "127.0.0.1"; },
                                    std::chrono::seconds(10)));
    // The connections the camera's client still holds over plain http (the
    // event stream among them).
    const std::vector<QJsonObject> atChange = peers.journal("camera");
    const std::size_t before = atChange.size();
    std::set<int> plainConnections;
    for (const QJsonObject& entry : atChange)
        if (entry.contains("path") && !entry.value("tls").toBool())
            plainConnections.insert(entry.value("conn").toInt());
    for (const QJsonObject& entry : atChange)
        if (entry.contains("connClosed"))
            plainConnections.erase(entry.value("connClosed").toInt());
    ASSERT_FALSE(plainConnections.empty()) << "no open session before the change";
    ASSERT_TRUE(hook.set("ipTypeBox", "currentIndex", 1));
    ASSERT_TRUE(hook.set("portField", "text", QString::number(peers.cameraHttpsPort())));
    ASSERT_TRUE(hook.click("applyButton", {{"window", kSetup}})) << hook.lastError().toStdString();
    int firstTls = -1;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            const auto entries = peers.journal("camera");
            for (std::size_t i = before; i < entries.size(); ++i)
                if (entries[i].contains("path") && entries[i].value("tls").toBool()
                    && entries[i].value("authOk").toBool()) {
                    firstTls = entries[i].value("seq").toInt();
                    return true;
                }
            return false;
        },
        std::chrono::seconds(60)))
        << "no request over TLS after the change\n" << viewer.logTail(8000);
    // Saved: the record the connect used is the stored one.
    EXPECT_EQ(viewer.query("SELECT IS_SSL || '|' || PORT FROM T_DEVICE WHERE DEVICE_ID='" + deviceId + "'"),
              "1|" + std::to_string(peers.cameraHttpsPort()));
    // Disconnected first: every plain connection still open at the change
    // ended before the first TLS request.
    const auto entries = peers.journal("camera");
    std::set<int> closedBefore;
    int lastClose = -1;
    for (const QJsonObject& entry : entries)
        if (entry.contains("connClosed") && plainConnections.count(entry.value("connClosed").toInt())) {
            lastClose = std::max(lastClose, entry.value("seq").toInt());
            if (entry.value("seq").toInt() < firstTls)
                closedBefore.insert(entry.value("connClosed").toInt());
        }
    EXPECT_EQ(closedBefore.size(), plainConnections.size())
        << closedBefore.size() << " of " << plainConnections.size() << " plain connections closed before request "
        << firstTls << " (last close " << lastClose << ")";
    EXPECT_NE(viewer.logTail(400000).find("connection changed: true"), std::string::npos);
    std::printf("port change: %zu open plain connections closed, first TLS request #%d\n", closedBefore.size(),
                firstTls);
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.get(deviceState, "color").toString() == kNormalColor; },
                                    std::chrono::seconds(30)));
    ASSERT_TRUE(viewer.screenshot("live-normal", kSetup)) << viewer.error();

    // The camera stops: its row and its channel turn Abnormal.
    peers.stopCamera();
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            return hook.get(deviceState, "color").toString() == kAbnormalColor
                   && hook.get(channelState, "color").toString() == kAbnormalColor;
        },
        std::chrono::seconds(120)))
        << hook.get(deviceState, "color").toString().toStdString() << " "
        << hook.get(channelState, "color").toString().toStdString() << "\n" << viewer.logTail(6000);
    ASSERT_TRUE(viewer.screenshot("live-abnormal", kSetup)) << viewer.error();
    // The picker still lists the stopped camera's channel.
    EXPECT_EQ(named(hook, kSearch, pickerRow).size(), 1);

    // Delete: gone from T_DEVICE, the page, the resource tree and the picker.
    ASSERT_TRUE(hook.click(row, {{"window", kSetup}})) << hook.lastError().toStdString();
    ASSERT_TRUE(hook.set("deviceListDeviceView", "askBeforeDelete", false));
    ASSERT_TRUE(hook.click("deleteButton", {{"window", kSetup}})) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return viewer.query("SELECT COUNT(*) FROM T_DEVICE") == "0"; }, std::chrono::seconds(20)));
    EXPECT_TRUE(HookClient::waitFor([&] { return named(hook, kSetup, QStringLiteral("deviceRow_")).isEmpty(); },
                                    std::chrono::seconds(20)));
    EXPECT_TRUE(HookClient::waitFor([&] { return named(hook, kSearch, QStringLiteral("treeRow_") + id).isEmpty(); },
                                    std::chrono::seconds(20)))
        << named(hook, kSearch, QStringLiteral("treeRow_")).join(' ').toStdString();
    ResourcePanel panel(viewer);
    std::vector<ResourcePanel::Row> left;
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            left.clear();
            for (const ResourcePanel::Row& r : panel.rows({}))
                if (r.objectName.contains(id))
                    left.push_back(r);
            return left.empty();
        },
        std::chrono::seconds(20)))
        << ResourcePanel::describe(left);
    ASSERT_TRUE(viewer.screenshot("after-delete", kSetup)) << viewer.error();
    ASSERT_TRUE(viewer.screenshot("picker-after-delete", kSearch)) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
