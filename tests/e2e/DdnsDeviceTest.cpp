// A device registered by its DDNS name with the real program: the Add
// Device window's "DDNS/P2P" type, the name in the address box. The
// installation's directory (the [remoteaccess] ddnsdirectory setting) is a
// peer on loopback that answers on 7016 only (7026 refuses, nothing listens
// there) with the camera emulator's address; the device connects there and
// its tile plays. The test runs in a network namespace of its own, so the
// directory's fixed port is free.

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest {
namespace {

// Set at the first run and typed again at the login after the restart, so both runs have to use
// the same one.
constexpr const char* kAdminPassword = "Dock#Signal83";
constexpr const char* kDdnsName = "MVX-004711";

// The program's service settings file, written at its first start.
std::string settingsFile(const std::string& folder)
{
    // The first match wins. An empty string means there is no such file, and the caller has to
    // check for it before opening the path.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == "coreservice_settings.conf")
            return entry.path().string();
    return {};
}

// Two runs of the program share one folder: the first creates the settings file, the second reads
// the directory added to it and registers the device. The peers start in between, because the
// directory's reply has to carry the camera's port.
TEST(DdnsDevice, RegisteredByDdnsNameConnectsAndPlays)
{
    ViewerSession viewer("ddns");
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    // The program is closed before its settings are edited, so that the next start reads them with
    // the directory already in place.
    ASSERT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();

    // The installation's directory: this machine.
    const std::string settings = settingsFile(viewer.folder());
    ASSERT_FALSE(settings.empty()) << "the program wrote no service settings";
    {
        // Append mode keeps what the program wrote, and the leading newline puts the section on a
        // line of its own even if the file ends without one. The inner block closes the stream, so
        // the text is on file before the second start.
        std::ofstream out(settings, std::ios::app);
        out << "\n[remoteaccess]\nddnsdirectory = \"127.0.0.1\"\n";
    }

    DevicePeers peers;
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    TempDir dir;
    const std::string record = dir.file("directory.jsonl");
    // The doubled backslashes put a backslash and a letter into the argument, not a real line
    // break. web_port carries the camera's HTTP port, which is picked at run time, so the peers
    // have to be running before this string is built.
    const std::string reply = "KRTQ/0.3 200 OK\\r\\nip: 127.0.0.1\\r\\nweb_port: "
                              + std::to_string(peers.cameraHttpPort()) + "\\r\\n\\r\\n";
    ChildProcess directory({"/usr/bin/python3", SourceDir() + "/tests/peers/ddns_directory_peer.py", "--port", "7016",
                            "--reply", reply, "--record", record},
                           dir.file("directory.log"));
    // The directory has to be listening before the program looks the name up. If it does not come
    // up, its own log is the failure text.
    ASSERT_TRUE(WaitForPort("127.0.0.1", 7016, std::chrono::seconds(15))) << ReadFile(dir.file("directory.log"));

    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.submitLogin("admin", kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    HookClient& hook = viewer.hook();

    // The Add Device window's Manual tab, type "DDNS/P2P", the DDNS name.
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("shortcutDeviceRegisterButton"); },
                                    std::chrono::seconds(10)));
    ASSERT_TRUE(hook.click("shortcutDeviceRegisterButton")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("shortcutAddDeviceItem"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook.click("shortcutAddDeviceItem")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("deviceRegisterView"); }, std::chrono::seconds(20)));
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("manualTabButton"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook.click("manualTabButton")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("manualDiscoveryPageView"); }, std::chrono::seconds(10)));
    const QString page = QStringLiteral("manualDiscoveryPageView/");
    bool offered = false;
    // Each entry is selected in turn until its text matches, so the loop ends with the wanted type
    // still selected. A failed set counts as no match, and an empty list leaves offered false.
    for (int index = 0; !offered && index < hook.get(page + "ipTypeCombo", "count").toInt(); ++index)
        offered = hook.set(page + "ipTypeCombo", "currentIndex", index)
                  && hook.get(page + "ipTypeCombo", "currentText").toString() == QLatin1String("DDNS/P2P");
    ASSERT_TRUE(offered) << "the type box offers no \"DDNS/P2P\"";
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(page + "addressField"); }, std::chrono::seconds(10)));
    // The user gives no port for this type; it comes with the directory's reply.
    EXPECT_FALSE(hook.shown(page + "portField"));
    const std::pair<const char*, QString> fields[] = {{"addressField", QString::fromLatin1(kDdnsName)},
                                                      {"idField", QString::fromLatin1(DevicePeers::kUser)},
                                                      {"passwordField", QString::fromLatin1(DevicePeers::kPassword)}};
    for (const auto& [field, text] : fields)
        ASSERT_TRUE(hook.set(page + field, "text", text)) << field << ": " << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click(page + "registerButton")) << hook.lastError().toStdString();
    // The wait ends on any result that begins with "Register ", a failure included, and its own
    // outcome is not checked. The screenshot is taken first, so a failed registration has a
    // picture too; the exact text then decides.
    HookClient::waitFor(
        [&] { return hook.get("manualDiscoveryPageView", "resultText").toString().startsWith("Register "); },
        std::chrono::seconds(90));
    ASSERT_TRUE(viewer.screenshot("registered", "deviceRegisterView")) << viewer.error();
    ASSERT_EQ(hook.get("manualDiscoveryPageView", "resultText").toString(), QStringLiteral("Register completed"))
        << hook.get("manualDiscoveryPageView", "messageText").toString().toStdString() << "\n"
        << ReadFile(record) << viewer.logTail(20000);
    ASSERT_TRUE(hook.click("deviceRegisterCloseButton")) << hook.lastError().toStdString();

    // Asked on 7016 by name.
    std::vector<QJsonObject> asked;
    // The record holds one JSON object per line, and the split leaves an empty piece after the
    // last newline.
    for (const QByteArray& line : QByteArray::fromStdString(ReadFile(record)).split('\n'))
        if (!line.isEmpty())
            asked.push_back(QJsonDocument::fromJson(line).object());
    // With no request on record the loop below would check nothing and pass.
    ASSERT_FALSE(asked.empty());
    for (const QJsonObject& request : asked) {
        EXPECT_EQ(request.value("port").toInt(), 7016);
        EXPECT_TRUE(request.value("request").toString().startsWith(QStringLiteral("DIRGETSVRINFO KRTQ/0.3")))
            << request.value("request").toString().toStdString();
        EXPECT_TRUE(request.value("request").toString().contains(QLatin1String(kDdnsName)))
            << request.value("request").toString().toStdString();
    }
    std::printf("the directory was asked %zu times; first request:\n%s\n", asked.size(),
                asked.front().value("request").toString().toStdString().c_str());

    // Stored by name, connected, and its tile plays.
    ResourcePanel panel(viewer);
    // The stored host has to be the name itself, not the address the directory gave for it, so the
    // row reads "1|MVX-004711".
    EXPECT_EQ(panel.query("SELECT CONNECTION_TYPE || '|' || HOST FROM T_DEVICE"), std::string("1|") + kDdnsName);
    std::vector<ResourcePanel::Row> cameras;
    // The lambda fills cameras by reference, so the row that ended the wait is still there for the
    // double click below. Exactly one row is required, which also makes front() valid.
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            cameras = panel.rows({ResourcePanel::kCamera, ResourcePanel::kChannel});
            return cameras.size() == 1 && cameras.front().status == ResourcePanel::kNormal;
        },
        std::chrono::seconds(60)))
        << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(hook.click(cameras.front().objectName, {{"double", true}, {"x", 60}, {"y", 12}}))
        << hook.lastError().toStdString();
    std::string why;
    ASSERT_TRUE(panel.waitForLiveTiles(std::chrono::seconds(60), &why)) << why << viewer.logTail(8000);
    ASSERT_TRUE(viewer.screenshot("tile")) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
