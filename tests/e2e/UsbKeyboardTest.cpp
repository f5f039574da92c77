// The USB PTZ keyboard in the real program: the program runs under
// umockdev-run with a KPD-4100 on a mocked usbfs (the device description of
// tests/data/Controller and scripts of interrupt-transfer replies written
// here), the camera is a PTZ channel of the device emulator. In PTZ mode the
// joystick moves the focused camera and the buttons call presets 1 to 4 (the
// emulator's journal shows the ptzcontrol requests); the mode button goes
// back to screen mode, and the keyboard is pulled out. Plugged in again, in
// screen mode, the joystick moves the tile focus and the fourth window
// button asks the window manager to switch windows; the program quits at
// once.
//
// umockdev replays a script as fast as the program reads, with no pause in
// it, and the mode comes back through the window's QML: the screen-mode
// reports are on a second script, of the keyboard plugged in again (a new
// device number), which the test plugs in only once it saw screen mode.

#include "DevicePeers.h"
#include "Navigator.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
// The transfer that ends with ENODEV: the keyboard pulled out.
constexpr const char* kPulledOut = "USBDEVFS_REAPURBNDELAY 0 1 129 -19 0 32 0 0 \n";

// One report line of the script: 15 copies, as the manager decodes one
// report in 15.
std::string Reports(int panLow, int panHigh, int a, int b, int copies = 15)
{
    char report[65];
    std::snprintf(report, sizeof report, "%02X%02XFF01FF01%02X%02X", panLow, panHigh, a, b);
    std::string line = "USBDEVFS_REAPURBNDELAY 0 1 129 0 0 32 32 0 " + std::string(report) + std::string(48, '0') + "\n";
    std::string out;
    for (int i = 0; i < copies; ++i)
        out += line;
    return out;
}

// PTZ mode: pan right and stop, presets 1 to 4, the mode button; then the
// keyboard is pulled out.
std::string PtzModeScript()
{
    std::string script = "@DEV /dev/bus/usb/001/005\n";
    script += Reports(255, 3, 0, 0);
    script += Reports(255, 1, 0, 0);
    for (int bit : {0x01, 0x02, 0x04, 0x08})
        script += Reports(255, 1, bit, 0);
    script += Reports(255, 1, 0, 0x02);
    script += Reports(255, 1, 0, 0);
    script += kPulledOut;
    return script;
}

// Plugged in again, in screen mode: the joystick right moves the focus; four
// window presses; a quiet while, and the keyboard pulled out.
std::string ScreenModeScript()
{
    std::string script = "@DEV /dev/bus/usb/001/006\n";
    script += Reports(255, 3, 0, 0);
    script += Reports(255, 1, 0, 0);
    for (int press = 0; press < 4; ++press)
        script += Reports(255, 1, 0, 0x04);
    script += Reports(255, 1, 0, 0, 15 * 20);
    script += kPulledOut;
    return script;
}

// The keyboard of tests/data/Controller plugged into the next port: bus 1,
// port 3, device 6.
std::string RepluggedDescription()
{
    std::string text = ReadFile(DataPath("Controller/kpd4100.umockdev"));
    const std::vector<std::pair<std::string, std::string>> changes = {
        {"usb1/1-2", "usb1/1-3"}, {"001/005", "001/006"}, {"DEVNUM=005", "DEVNUM=006"}, {"devnum=5", "devnum=6"}};
    for (const auto& [from, to] : changes)
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

// A keyboard's place in the testbed's /sys: pulling it out moves its device
// folder out of /sys (its bus link then leads nowhere), plugging it in moves
// it back; the device node and its script stay. The testbed's root is the
// program's UMOCKDEV_DIR.
class UsbPort
{
public:
    UsbPort(std::string root, const std::string& port)
        : m_inSys(root + "/sys/devices/pci0000:00/0000:00:14.0/usb1/" + port)
        , m_out(root + "/unplugged-" + port)
    {
    }
    bool pullOut() { return move(m_inSys, m_out); }
    bool plugIn() { return move(m_out, m_inSys); }

private:
    static bool move(const std::string& from, const std::string& to)
    {
        std::error_code error;
        std::filesystem::rename(from, to, error);
        return !error;
    }

    std::string m_inSys;
    std::string m_out;
};

// The testbed's root, from the program's environment.
std::string TestbedRoot(int pid)
{
    const std::string environment = ReadFile("/proc/" + std::to_string(pid) + "/environ");
    const std::string key = "UMOCKDEV_DIR=";
    for (std::size_t at = 0; at < environment.size();) {
        const auto end = environment.find('\0', at);
        const std::string entry = environment.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.compare(0, key.size(), key) == 0)
            return entry.substr(key.size());
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

// The camera of the peers with PTZ on its channel (the fixture's PTZ rows
// are for its second channel).
std::string PtzCameraAttributes()
{
    std::string text = ReadFile(DataPath("devices/recorder16/attributes.xml"));
    const auto group = text.find("<group name=\"PTZSupport\">");
    const std::string second = "<channel number=\"1\">";
    if (group != std::string::npos) {
        const auto at = text.find(second, group);
        if (at != std::string::npos)
            text.replace(at, second.size(), "<channel number=\"0\">");
    }
    return text;
}

std::vector<QJsonObject> PtzEntries(const DevicePeers& peers)
{
    std::vector<QJsonObject> out;
    for (const QJsonObject& entry : peers.journal("camera"))
        if (entry.contains(QStringLiteral("ptz")))
            out.push_back(entry);
    return out;
}

std::string Describe(const std::vector<QJsonObject>& entries)
{
    std::string out;
    for (const QJsonObject& entry : entries)
        out += QJsonDocument(entry.value("ptz").toObject()).toJson(QJsonDocument::Compact).toStdString() + "\n";
    return out;
}

TEST(UsbKeyboard, PtzModeMovesTheCameraAndCallsPresetsThenScreenModeAndQuickExit)
{
    if (!HaveProgram("umockdev-run"))
        GTEST_SKIP() << "umockdev-run is not installed (scripts/deps.sh --tests)";
    TempDir dir;
    const std::string ptzScript = dir.file("kpd4100-ptz.ioctl");
    const std::string screenScript = dir.file("kpd4100-screen.ioctl");
    const std::string replugged = dir.file("kpd4100-replugged.umockdev");
    WriteFile(ptzScript, PtzModeScript());
    WriteFile(screenScript, ScreenModeScript());
    WriteFile(replugged, RepluggedDescription());

    DevicePeers peers;
    peers.setFixtureFile("camera", "attributes.xml", PtzCameraAttributes());
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();

    ViewerSession viewer("usb-keyboard");
    viewer.setLauncher({"umockdev-run", "--device", DataPath("Controller/kpd4100.umockdev"), "--device", replugged,
                        "--ioctl", "/dev/bus/usb/001/005=" + ptzScript, "--ioctl",
                        "/dev/bus/usb/001/006=" + screenScript, "--"});
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    const std::string testbed = TestbedRoot(viewer.viewerPid());
    ASSERT_FALSE(testbed.empty()) << "no UMOCKDEV_DIR in the program's environment";
    UsbPort firstPort(testbed, "1-2");
    UsbPort secondPort(testbed, "1-3");
    // Both ports stay empty until the keyboard is plugged in: only the
    // window that has the focus follows the keyboard, and the program looks
    // for it from the moment the settings turn it on, while the set-up
    // window still has the focus; a keyboard found then would spend its
    // script on a window that rightly ignores it.
    ASSERT_TRUE(firstPort.pullOut()) << testbed;
    ASSERT_TRUE(secondPort.pullOut()) << testbed;
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    HookClient& hook = viewer.hook();

    ResourcePanel panel(viewer);
    ASSERT_TRUE(panel.registerByAddress(peers.cameraHttpPort())) << viewer.logTail(20000);
    std::vector<ResourcePanel::Row> cameras;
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
    ASSERT_TRUE(panel.waitForLiveTiles(std::chrono::seconds(60), &why)) << why;
    // A second tile of the camera beside it, for the focus to move to.
    ASSERT_TRUE(panel.dropOnGrid(cameras.front().objectName, 1)) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return panel.tiles().size() == 2; }, std::chrono::seconds(30)));
    ASSERT_TRUE(panel.waitForLiveTiles(std::chrono::seconds(60), &why)) << why;
    ASSERT_TRUE(hook.click("videoItem", {{"index", 0}})) << hook.lastError().toStdString();
    // Only the window that has the focus follows the keyboard: without a
    // window manager on the display, the Add Device window took the focus
    // with it; a key on the grid asks for it again (Escape does nothing
    // here).
    ASSERT_TRUE(hook.key("viewingGrid", "Escape")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("viewingGrid", "windowActive").toBool(); },
                                    std::chrono::seconds(10)));
    ASSERT_EQ(hook.get("viewingGrid", "focusedItem").toObject().value("objectName").toString(), "videoItem");
    ASSERT_TRUE(viewer.screenshot("camera-focused"));
    const auto focusedCell = [&] {
        return std::make_pair(hook.get("viewingGrid", "focusedItem.itemModel.column").toInt(),
                              hook.get("viewingGrid", "focusedItem.itemModel.row").toInt());
    };
    const auto firstCell = focusedCell();
    const std::size_t logBefore = viewer.logTail(std::string::npos).size();

    // PTZ mode: set on the manager only to set up state (the keyboard's
    // modes are not what this scenario tests).
    const auto manager = [&](const char* cmd, const char* property, const QJsonValue& value = {}) {
        QJsonObject command{{"cmd", cmd}, {"context", "gControllerManager"}, {"property", property}};
        if (!value.isUndefined())
            command.insert("value", value);
        return hook.send(command);
    };
    ASSERT_TRUE(manager("set", "kpd4100ControllerMode", 1).value("ok").toBool());
    // The hook reads an enumeration by its key.
    const auto mode = [&] { return manager("get", "kpd4100ControllerMode").value("value").toVariant().toString(); };
    ASSERT_EQ(mode(), QStringLiteral("PtzMode"));
    // The keyboard switched on in the local settings page: its controller
    // box ticked and OK pressed; then the main window's grid is given the
    // focus back with the camera's tile.
    {
        Navigator to(viewer);
        ASSERT_TRUE(to.openSetupPage(Navigator::LocalSettings)) << to.error();
        ASSERT_FALSE(hook.send({{"cmd", "get"}, {"window", "setupMainView"}, {"name", "controllerBox"},
                                {"property", "checked"}})
                         .value("value")
                         .toBool(true));
        ASSERT_TRUE(hook.click("controllerBox", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
        ASSERT_TRUE(hook.click("localSettingsOk", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
        // The page's message says the settings were saved; its close button.
        const QString close = QStringLiteral("localSettingsMessage/messageDialogClose");
        ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(close); }, std::chrono::seconds(20)));
        ASSERT_TRUE(hook.click(close, {{"window", "setupMainView"}})) << hook.lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([&] { return !hook.shown(close); }, std::chrono::seconds(10)));
        ASSERT_TRUE(to.closeSetup()) << to.error();
    }
    ASSERT_TRUE(hook.click("videoItem", {{"index", 0}})) << hook.lastError().toStdString();
    // The main window is activated again once the set-up window has gone.
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.key("viewingGrid", "Escape"); }, std::chrono::seconds(10)))
        << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("viewingGrid", "windowActive").toBool(); },
                                    std::chrono::seconds(10)));
    ASSERT_EQ(focusedCell(), firstCell);

    // Plugged in now, with the main window active and the camera focused:
    // within the next poll (5 s) the keyboard is found and its reports go
    // to the focused camera. Once found it is pulled out of the port, so
    // that no later poll finds it there again (its script would start again).
    ASSERT_TRUE(firstPort.plugIn());
    // How often a line came in the program's log since the keyboard was
    // switched on.
    const auto logged = [&](const std::string& line) {
        const std::string log = viewer.logTail(std::string::npos).substr(logBefore);
        std::size_t count = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    };
    const auto foundTimes = [&] {
        return logged("ControllerManager::findDpfpDevice() - idVendor: 0x068e idProduct: 0x005b");
    };
    ASSERT_TRUE(HookClient::waitFor([&] { return foundTimes() >= 1; }, std::chrono::seconds(30)))
        << viewer.logTail(20000);
    ASSERT_TRUE(firstPort.pullOut());
    // What the camera received, each report of the script once and in its
    // order: the joystick's move to the right and its stop, then presets 1
    // to 4. Nothing is lost or sent twice.
    const auto received = [&] {
        std::vector<std::string> steps;
        for (const QJsonObject& entry : PtzEntries(peers)) {
            const QJsonObject what = entry.value("ptz").toObject();
            if (what.contains("preset"))
                steps.push_back("preset " + std::to_string(what.value("preset").toInt()));
            else if (what.contains("moves"))
                steps.push_back(what.value("moves").toObject().isEmpty()                  ? "stop"
                                : what.value("moves").toObject().value("Pan").toInt() > 0 ? "pan right"
                                                                                          : "other move");
            else
                steps.push_back("other");
        }
        return steps;
    };
    const std::vector<std::string> expected = {"pan right", "stop", "preset 1", "preset 2", "preset 3", "preset 4"};
    // The script is replayed once the program reads; its last report is in
    // when the fourth preset is.
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            const auto steps = received();
            return std::find(steps.begin(), steps.end(), "preset 4") != steps.end();
        },
        std::chrono::seconds(30)))
        << Describe(PtzEntries(peers)) << viewer.logTail(20000);
    const std::vector<QJsonObject> ptz = PtzEntries(peers);
    EXPECT_EQ(received(), expected) << Describe(ptz);
    std::cout << "ptz journal:\n" << Describe(ptz);
    // SetScreenMode came back through the window's QML.
    ASSERT_TRUE(HookClient::waitFor([&] { return mode() == QStringLiteral("ScreenMode"); }, std::chrono::seconds(10)))
        << mode().toStdString();
    EXPECT_EQ(focusedCell(), firstCell);
    // Plugged in again: found within the next poll (5 s), and pulled out
    // once found.
    ASSERT_TRUE(secondPort.plugIn());
    ASSERT_TRUE(HookClient::waitFor([&] { return foundTimes() >= 2; }, std::chrono::seconds(30)))
        << viewer.logTail(20000);
    ASSERT_TRUE(secondPort.pullOut());
    // Screen mode: the focus went to the other tile, and the fourth window
    // press asked the window manager to switch to the left neighbour (the
    // only window is its own neighbour).
    EXPECT_TRUE(HookClient::waitFor([&] { return focusedCell() != firstCell; }, std::chrono::seconds(10)))
        << firstCell.first << "," << firstCell.second;
    EXPECT_TRUE(viewer.screenshot("focus-moved"));
    const auto switches = [&] { return logged("switchWindow()--1--"); };
    EXPECT_TRUE(HookClient::waitFor([&] { return switches() >= 1; }, std::chrono::seconds(10)));
    const std::string log = viewer.logTail(std::string::npos).substr(logBefore);
    EXPECT_EQ(switches(), 1u) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_NE(log.find("toLeft: true"), std::string::npos);
    EXPECT_NE(log.find("ControllerManager::findDpfpDevice() - idVendor: 0x068e idProduct: 0x005b"), std::string::npos);

    // The exit while the keyboard is on (its thread polling or reading):
    // the thread ends within its read's time-out and is joined.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(viewer.closeByExitDialog(std::chrono::seconds(60)), 0) << viewer.error();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::cout << "exit through the dialog took " << took.count() << " ms\n";
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_NE(viewer.logTail(std::string::npos).find("ControllerManager::StopTask()"), std::string::npos);
}

} // namespace
} // namespace CorvaneTest
