// The set-up window with the real program: opened from the main window,
// the device list page shows the registered camera; its panel renames it
// (saved in T_DEVICE), its channel page plays a live preview and saves
// name, profiles and use (T_CHANNEL), a change to https reconnects it over TLS, its web page loads
// over https once the certificate is accepted with one Digest answer, and
// a delete removes it (T_DEVICE and the tree).

#include "ResourcePanel.h"
#include "DevicePeers.h"
#include "Navigator.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";

class SetupDevicePage : public ::testing::Test
{
protected:
    // The first object of the set-up window whose name starts with `prefix`.
    static QString firstNamed(HookClient& hook, const QString& prefix)
    {
        const QJsonObject reply = hook.send({{"cmd", "names"}, {"window", "setupMainView"}});
        for (const QJsonValue& name : reply.value("names").toArray())
            if (name.toString().startsWith(prefix))
                return name.toString();
        return {};
    }

    bool registerCamera(ViewerSession& viewer, int port)
    {
        return ResourcePanel(viewer).registerByAddress(port);
    }
};

TEST_F(SetupDevicePage, RenameAndDeleteTheCamera)
{
    if (!HaveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    ViewerSession viewer("setup-device");
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();
    DevicePeers peers;
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    ASSERT_TRUE(registerCamera(viewer, peers.cameraHttpPort())) << viewer.logTail(20000);

    HookClient& hook = viewer.hook();
    ASSERT_TRUE(hook.click("shortcutSetupButton")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("setupMainView"); }, std::chrono::seconds(20)));
    ASSERT_TRUE(viewer.screenshot("home", "setupMainView")) << viewer.error();
    Navigator to(viewer);
    ASSERT_TRUE(to.openSetupPage(Navigator::DeviceList)) << to.error();

    QString row;
    ASSERT_TRUE(HookClient::waitFor([&] { return !(row = firstNamed(hook, "deviceRow_")).isEmpty(); },
                                    std::chrono::seconds(20)));
    const std::string deviceId = row.mid(10).toStdString();
    ASSERT_TRUE(hook.click(row, {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("addressField", "text").toString() == "127.0.0.1"; },
                                    std::chrono::seconds(10)));
    EXPECT_TRUE(hook.get("connectionSwitch", "checked").toBool());
    // Nothing of the device panel lies under the window's Home and close
    // buttons.
    const auto geometry = [&](const char* name) {
        const QJsonObject found = hook.send({{"cmd", "find"}, {"name", name}, {"window", "setupMainView"}});
        const QJsonObject r = found.value("geometry").toObject();
        return QRectF(r.value("x").toDouble(), r.value("y").toDouble(), r.value("width").toDouble(),
                      r.value("height").toDouble());
    };
    for (const char* button : {"setupHomeButton", "setupCloseButton"}) {
        EXPECT_FALSE(geometry(button).intersects(geometry("deviceIdText"))) << button;
        EXPECT_FALSE(geometry(button).intersects(geometry("deviceListDeviceView"))) << button;
    }
    ASSERT_TRUE(viewer.screenshot("device-page", "setupMainView")) << viewer.error();

    // Rename: saved in T_DEVICE.
    ASSERT_TRUE(hook.set("deviceNameField", "text", QStringLiteral("Harbour camera")));
    ASSERT_TRUE(hook.click("applyButton", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            return viewer.query("SELECT NAME FROM T_DEVICE WHERE DEVICE_ID='" + deviceId + "'") ==
                   "Harbour camera";
        },
        std::chrono::seconds(20)))
        << viewer.query("SELECT NAME FROM T_DEVICE");
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return hook.get(row, "text").toString().startsWith(QStringLiteral("Harbour camera")); },
        std::chrono::seconds(20)))
        << hook.get(row, "text").toString().toStdString();

    // An address that is not one, typed key by key: the field keeps what
    // was typed ("300.1.1.1", not "30.1.1.1"), Apply refuses it with a
    // message, and the device stays where it was, connected.
    ASSERT_TRUE(hook.set("addressField", "text", QString()));
    ASSERT_TRUE(hook.click("addressField", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(hook.type("addressField", QStringLiteral("300.1.1.1"))) << hook.lastError().toStdString();
    EXPECT_EQ(hook.get("addressField", "text").toString(), QStringLiteral("300.1.1.1"));
    ASSERT_TRUE(hook.click("applyButton", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("changeErrorDialog", "opened").toBool(); },
                                    std::chrono::seconds(10)));
    EXPECT_EQ(hook.get("changeErrorText", "text").toString(), QStringLiteral("Please check IP address."));
    ASSERT_TRUE(viewer.screenshot("address-refused", "setupMainView")) << viewer.error();
    hook.send({{"cmd", "invoke"}, {"window", "setupMainView"}, {"name", "changeErrorDialog"}, {"method", "close"},
               {"args", QJsonArray()}});
    EXPECT_EQ(viewer.query("SELECT HOST FROM T_DEVICE WHERE DEVICE_ID='" + deviceId + "'"), "127.0.0.1");
    ASSERT_TRUE(hook.click(row, {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("addressField", "text").toString() == "127.0.0.1"; },
                                    std::chrono::seconds(10)));

    // The camera's channel: name and profiles saved in T_CHANNEL, the
    // profile lists as the device gives them.
    const QString channelRow = QStringLiteral("channelRow_") + QString::fromStdString(deviceId) + QStringLiteral("_1");
    ASSERT_TRUE(hook.click(channelRow, {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("highProfileBox", "count").toInt() > 0; },
                                    std::chrono::seconds(20)))
        << "no profiles listed";
    const int profiles = hook.get("highProfileBox", "count").toInt();
    // The camera's first channel in the emulator's fixture (tests/data/devices/
    // recorder16, media.videoprofile): MJPEG, H.264 and H.265 as 1, 2, 3.
    EXPECT_EQ(profiles, 3);
    EXPECT_EQ(hook.get("lowProfileBox", "count").toInt(), profiles);
    // The page's live preview of the channel plays (Loaded).
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return hook.get("channelPreviewPlayer", "status").toString() == QLatin1String("Loaded"); },
        std::chrono::seconds(30)))
        << QJsonDocument(QJsonObject{{"status", hook.get("channelPreviewPlayer", "status")},
                                     {"size", hook.get("channelPreviewPlayer", "videoSize")}})
               .toJson(QJsonDocument::Compact)
               .toStdString()
        << " " << hook.lastError().toStdString();
    EXPECT_FALSE(geometry("setupHomeButton").intersects(geometry("deviceListChannelView")));
    ASSERT_TRUE(viewer.screenshot("channel-page", "setupMainView")) << viewer.error();
    ASSERT_TRUE(hook.set("channelNameField", "text", QStringLiteral("Quay gate")));
    ASSERT_TRUE(hook.set("highProfileBox", "currentIndex", 0));
    ASSERT_TRUE(hook.set("lowProfileBox", "currentIndex", profiles - 1));
    ASSERT_TRUE(hook.set("channelUseSwitch", "checked", true));
    EXPECT_EQ(hook.get("highProfileDetail", "text").toString(), QStringLiteral("MJPEG  640X360  10 fps  2048 kbps"));
    ASSERT_TRUE(hook.click("channelApplyButton", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    const std::string channelSql = "SELECT NAME || '|' || HIGH_PROFILE_ID || '|' || LOW_PROFILE_ID || '|' || USE "
                                   "FROM T_CHANNEL WHERE DEVICE_ID='" + deviceId + "' AND CHANNEL_ID='1'";
    EXPECT_TRUE(HookClient::waitFor([&] { return viewer.query(channelSql).rfind("Quay gate|", 0) == 0; },
                                    std::chrono::seconds(20)))
        << viewer.query(channelSql);
    const std::string saved = viewer.query(channelSql);
    EXPECT_EQ(saved, "Quay gate|1|3|1");
    std::printf("channel saved as %s (%d profiles listed)\n", saved.c_str(), profiles);
    // The use flag off and on again; name and profiles stay as saved.
    for (const bool use : {false, true}) {
        const std::string expected = std::string("Quay gate|1|3|") + (use ? "1" : "0");
        ASSERT_TRUE(hook.set("channelUseSwitch", "checked", use));
        ASSERT_TRUE(hook.click("channelApplyButton", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
        EXPECT_TRUE(HookClient::waitFor([&] { return viewer.query(channelSql) == expected; },
                                        std::chrono::seconds(20)))
            << "use " << use << ": " << viewer.query(channelSql);
        // The page shows what was saved once the change came back.
        EXPECT_TRUE(HookClient::waitFor([&] { return hook.get("channelUseSwitch", "checked").toBool() == use; },
                                        std::chrono::seconds(10)));
        if (!use) {
            ASSERT_TRUE(viewer.screenshot("channel-unused", "setupMainView")) << viewer.error();
        }
        EXPECT_EQ(hook.get("channelUseSwitch", "checked").toBool(), use);
    }

    // Address type IPv4+SSL on the camera's https port: the camera is
    // disconnected, saved and connected again, now over TLS.
    ASSERT_TRUE(hook.click(row, {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("addressField", "text").toString() == "127.0.0.1"; },
                                    std::chrono::seconds(10)));
    const std::size_t before = peers.journal("camera").size();
    ASSERT_TRUE(hook.set("ipTypeBox", "currentIndex", 1));
    ASSERT_TRUE(hook.set("portField", "text", QString::number(peers.cameraHttpsPort())));
    ASSERT_TRUE(hook.click("applyButton", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            const auto entries = peers.journal("camera");
            for (std::size_t i = before; i < entries.size(); ++i)
                if (entries[i].value("tls").toBool() && entries[i].value("authOk").toBool())
                    return true;
            return false;
        },
        std::chrono::seconds(60)))
        << "no request over TLS after the change\n" << viewer.logTail(8000);

    // The device's web page over https: stopped at the self-signed
    // certificate, loaded once it is accepted, with one Digest answer.
    ASSERT_TRUE(hook.click("deviceListDeviceView/webPageLink", {{"window", "setupMainView"}}))
        << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("deviceWebPageWindow"); }, std::chrono::seconds(30)));
    // The link opens the address just saved, whether or not the program
    // has heard yet that the camera is connected again.
    const QString httpsPage = QStringLiteral("https://127.0.0.1:%1").arg(peers.cameraHttpsPort());
    ASSERT_TRUE(hook.get("deviceWebPageWindow", "url").toString().startsWith(httpsPage))
        << hook.get("deviceWebPageWindow", "url").toString().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !hook.get("deviceWebPageWindow", "message").toString().isEmpty(); },
                                    std::chrono::seconds(60)))
        << "the page at " << hook.get("deviceWebView", "url").toString().toStdString()
        << " stopped at no certificate\n" << viewer.logTail(8000);
    const std::size_t beforePage = peers.journal("camera").size();
    ASSERT_TRUE(hook.click("acceptCertificateButton", {{"window", "deviceWebPageWindow"}}))
        << hook.lastError().toStdString();
    auto pageEntries = [&] {
        std::vector<QJsonObject> pages;
        const auto entries = peers.journal("camera");
        for (std::size_t i = beforePage; i < entries.size(); ++i)
            if (entries[i].value("path").toString() == QLatin1String("/")
                || entries[i].value("path").toString().startsWith(QLatin1String("/uwa/")))
                pages.push_back(entries[i]);
        return pages;
    };
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            for (const QJsonObject& entry : pageEntries())
                // The camera is a recorder with the web application.
                if (entry.value("webpage").toString() == QLatin1String("uwa"))
                    return true;
            return false;
        },
        std::chrono::seconds(60)));
    int answers = 0;
    for (const QJsonObject& entry : pageEntries()) {
        EXPECT_TRUE(entry.value("tls").toBool());
        for (const QJsonValue& header : entry.value("headers").toArray())
            if (header.toArray().at(0).toString().compare("Authorization", Qt::CaseInsensitive) == 0)
                ++answers;
    }
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return hook.get("deviceWebView", "title").toString() == QLatin1String("Emulator web application"); },
        std::chrono::seconds(30)));
    // The engine paints the page a little after it loaded.
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.screenshot("web-page", "deviceWebPageWindow"); },
                                    std::chrono::seconds(20)))
        << viewer.error();
    const QJsonObject closed = hook.send({{"cmd", "invoke"}, {"name", "deviceWebPageWindow"}, {"method", "close"},
                                          {"args", QJsonArray()}});
    EXPECT_TRUE(closed.value("ok").toBool()) << closed.value("error").toString().toStdString();

    // Delete (without the question): gone from T_DEVICE and from the tree.
    ASSERT_TRUE(hook.click(row, {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(hook.set("deviceListDeviceView", "askBeforeDelete", false));
    ASSERT_TRUE(hook.click("deleteButton", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return viewer.query("SELECT COUNT(*) FROM T_DEVICE") == "0"; }, std::chrono::seconds(20)));
    EXPECT_TRUE(HookClient::waitFor([&] { return firstNamed(hook, "deviceRow_").isEmpty(); },
                                    std::chrono::seconds(20)));
    EXPECT_EQ(hook.get("deviceIdText", "text").toString(), QStringLiteral("-"));
    ASSERT_TRUE(viewer.screenshot("after-delete", "setupMainView")) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
