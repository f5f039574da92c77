// Manual registration through the real core: three device emulators on
// 127.0.0.10 to 127.0.0.12, one IPv4 range typed into the manual table,
// three devices registered and connected.

#include <ManualDiscoveryViewModel.h>

#include <support/ViewerCoreRig.h>

#include <QCoreServiceDatabase.h>
#include <Records/DeviceEnums.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace Corvane;
using namespace Corvane::Viewer;
using namespace CorvaneTest;
using namespace std::chrono_literals;

namespace {

// Device emulators that answer as recorders on their own loopback
// addresses, each with its own MAC address.
class EmulatedRecorders
{
public:
    EmulatedRecorders(const std::vector<std::string>& addresses, int port)
    {
        WriteFile(m_dir.file("password"), ViewerCoreRig::kDevicePassword);
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const std::string fixture = m_dir.file("fixture" + std::to_string(i));
            std::filesystem::copy(DataPath("devices/recorder16"), fixture, std::filesystem::copy_options::recursive);
            for (const char* name : {"/network.interface.txt", "/system.deviceinfo.txt"}) {
                const std::string text = ReadFile(fixture + name);
                const std::string own = "02:00:00:AB:CD:" + std::to_string(10 + i);
                WriteFile(fixture + name, std::regex_replace(text, std::regex("02:00:00:[aA][bB]:[cC][dD]:[eE][fF]"), own));
            }
            m_emulators.push_back(std::make_unique<ChildProcess>(
                std::vector<std::string>{"/usr/bin/python3", SourceDir() + "/tests/emulator/emulator.py", "--host",
                                         addresses[i], "--port", std::to_string(port), "--user",
                                         ViewerCoreRig::kDeviceUser, "--password-file", m_dir.file("password"),
                                         "--device-fixture", fixture},
                m_dir.file("emulator" + std::to_string(i) + ".log")));
        }
        for (const auto& address : addresses)
            m_ready = m_ready && WaitForPort(address, port, 15s);
    }
    bool ready() const { return m_ready; }

private:
    TempDir m_dir;
    std::vector<std::unique_ptr<ChildProcess>> m_emulators;
    bool m_ready = true;
};

} // namespace

TEST(RegistrationEndToEnd, ManualRangeRegistersThreeDevicesThatConnect)
{
    ViewerCoreRig rig;
    ASSERT_TRUE(rig.startCore() && rig.setUp() && rig.logIn()) << rig.error();
    const int port = FreeTcpPort();
    EmulatedRecorders recorders({"127.0.0.10", "127.0.0.11", "127.0.0.12"}, port);
    ASSERT_TRUE(recorders.ready()) << "the device emulators did not start";

    ManualDiscoveryViewModel model(RegistrationBackend::FromBridge(rig.bridge(), rig.receiver()));
    QSignalSpy completed(&model, &ManualDiscoveryViewModel::deviceRegisterCompleted);
    model.startRegister("IPv4", ViewerCoreRig::kDeviceUser, ViewerCoreRig::kDevicePassword, "127.0.0.10",
                        "127.0.0.12", QString::number(port), true);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return completed.count() == 1; }, 120s));
    EXPECT_TRUE(completed[0][0].toBool());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model.data(model.index(row, ManualDiscoveryViewModel::ManualRegisterStatus)).toString(), "Success");

    // The object cache learns of the devices from the core's events.
    auto db = rig.bridge()->DB();
    ASSERT_TRUE(db);
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            int connected = 0;
            const auto statuses = db->GetDevicesStatus();
            for (const auto& [id, device] : db->GetDevices()) {
                const auto it = statuses.find(id);
                if (it != statuses.end()
                    && (it->second.status == static_cast<int>(Core::DeviceStatusType::Connected)
                        || it->second.status == static_cast<int>(Core::DeviceStatusType::ConnectedAfterConfigChange)))
                    ++connected;
            }
            return connected == 3;
        },
        60s));
    std::set<std::string> hosts;
    for (const auto& [id, device] : db->GetDevices())
        hosts.insert(device.connectionInfo.host);
    EXPECT_EQ(hosts, (std::set<std::string>{"127.0.0.10", "127.0.0.11", "127.0.0.12"}));
    EXPECT_TRUE(db->IsRegisteredAddress("127.0.0.11", port));

    // Typed again, the same range is shown as duplicates and sends nothing.
    model.startRegister("IPv4", ViewerCoreRig::kDeviceUser, ViewerCoreRig::kDevicePassword, "127.0.0.10",
                        "127.0.0.12", QString::number(port), true);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model.data(model.index(row, ManualDiscoveryViewModel::ManualRegisterStatus)).toString(),
                  model.translate("Already Registered"));
}
