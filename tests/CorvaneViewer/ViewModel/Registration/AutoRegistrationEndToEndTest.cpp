// Automatic registration through the real core, in a private network: the
// UDP device emulator and an emulated recorder share a namespace behind a
// veth pair; discovery finds the recorder, the operator confirms the list,
// the recorder is registered with the saved credentials and connects.

#include <AutoDiscoveryViewModel.h>
#include <PrivateNetwork.h>

#include <support/ViewerCoreRig.h>

#include <discovery/MorvaxBroadcastProtocol.h>
#include <QCoreServiceDatabase.h>
#include <Records/DeviceEnums.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>

using namespace Corvane;
using namespace Corvane::Viewer;
using namespace CorvaneTest;
using namespace std::chrono_literals;

TEST(AutoRegistrationEndToEnd, FoundRecorderIsConfirmedRegisteredAndConnects)
{
    if (!InPrivateNetwork()) {
        std::string output;
        const int rc = RunCurrentTestInPrivateNetwork({}, output);
        if (rc < 0)
            GTEST_SKIP() << output;
        EXPECT_EQ(rc, 0) << output;
        return;
    }
    PeerNetwork network(PeerNetworkOptions::ForDiscovery());
    const std::string& deviceAddress = network.options().peerAddress;
    TempDir dir;
    WriteFile(dir.file("password"), ViewerCoreRig::kDevicePassword);
    const std::string fixture = dir.file("fixture");
    std::filesystem::copy(DataPath("devices/recorder16"), fixture, std::filesystem::copy_options::recursive);
    const int port = 8081;
    // Both emulators in the device namespace: the recorder's CGI in the
    // background, the UDP discovery answers in front.
    const std::string recorder = "python3 " + SourceDir() + "/tests/emulator/emulator.py --host "
                                 + deviceAddress + " --port " + std::to_string(port) + " --user "
                                 + ViewerCoreRig::kDeviceUser + " --password-file " + dir.file("password")
                                 + " --device-fixture " + fixture + " & exec python3 " + SourceDir()
                                 + "/tests/emulator/udp_discovery.py --reply-to broadcast --device mac=02:00:00:AB:CD:EF,ip="
                                 + deviceAddress + ",model=MVX-N04P,http=" + std::to_string(port);
    std::vector<std::string> argv = network.Launcher();
    argv.insert(argv.end(), {"sh", "-c", recorder});
    ChildProcess devices(argv, dir.file("devices.log"));
    std::string error;
    ASSERT_TRUE(network.Link(devices.pid(), error)) << error;
    ASSERT_TRUE(WaitForPort(deviceAddress, port, 20s)) << ReadFile(dir.file("devices.log"));
    // The UDP emulator makes its RSA key before it listens.
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] { return ReadFile(dir.file("devices.log")).find("\"ready\"") != std::string::npos; }, 30s))
        << ReadFile(dir.file("devices.log"));

    ViewerCoreRig rig;
    ASSERT_TRUE(rig.startCore() && rig.setUp() && rig.logIn()) << rig.error();
    AutoDiscoveryViewModel model(RegistrationBackend::FromBridge(rig.bridge(), rig.receiver()));
    QSignalSpy confirm(&model, &AutoDiscoveryViewModel::autoRegisterConfirmationNeeded);
    QSignalSpy busy(&model, &AutoDiscoveryViewModel::monitoringPageRegistering);
    QSignalSpy failed(&model, &AutoDiscoveryViewModel::connectFailDeviceFound);
    model.startDiscoveryAndRegister("Nvr", ViewerCoreRig::kDeviceUser, ViewerCoreRig::kDevicePassword);
    if (!ViewerCoreRig::WaitFor([&] { return confirm.count() == 1; }, 20s)) {
        // What the network looked like, to tell a request that never left
        // from one that went unanswered.
        std::string network;
        RunCommand("ip -br addr; ip route; ip -s link; grep Udp: /proc/net/snmp; cat /proc/net/udp", &network, true);
        std::string sources;
        for (const QNetworkAddressEntry& entry : Core::GetDiscoverySources())
            sources += entry.ip().toString().toStdString() + " ";
        FAIL() << "no devices to confirm (busy signals: " << busy.count() << ", sources now: " << sources
               << ")\n" << ReadFile(dir.file("devices.log")) << network;
    }
    const QStringList found = confirm[0][0].toStringList();
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].contains(QString::fromStdString(deviceAddress))) << found[0].toStdString();
    EXPECT_TRUE(rig.bridge()->DB()->GetDevices().empty()) << "nothing is registered before the operator confirms";

    model.confirmAutoRegister();
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return busy.count() == 2; }, 60s));
    EXPECT_FALSE(busy[1][0].toBool());
    EXPECT_EQ(failed.count(), 0);
    auto db = rig.bridge()->DB();
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            const auto statuses = db->GetDevicesStatus();
            for (const auto& [id, device] : db->GetDevices()) {
                const auto it = statuses.find(id);
                if (device.connectionInfo.host == deviceAddress && it != statuses.end()
                    && it->second.status == static_cast<int>(Core::DeviceStatusType::Connected))
                    return true;
            }
            return false;
        },
        30s));
}
