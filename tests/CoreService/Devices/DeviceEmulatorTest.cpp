// End to end: the core with its real device client connects a stored
// recorder served by the device emulator on loopback, publishes its status,
// and releases the client when it stops.

#include "DeviceTestSupport.h"

#include <CoreLogin.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace Corvane;
using namespace Corvane::Device;
using CorvaneTest::AnswerBox;

namespace {

const std::string User = "admin";
const std::string Password = "emu-pass&1";

class Emulator
{
public:
    explicit Emulator(const std::string& fixture)
    {
        const std::string copy = m_dir.file("fixture");
        std::filesystem::copy(CorvaneTest::DataPath("devices/" + fixture), copy,
                              std::filesystem::copy_options::recursive);
        CorvaneTest::WriteFile(m_dir.file("password"), Password);
        CorvaneTest::WriteFile(m_dir.file("config-uris.txt"), "");
        m_port = CorvaneTest::FreeTcpPort();
        const std::string python = CorvaneTest::HaveProgram("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        m_process = std::make_unique<CorvaneTest::ChildProcess>(
            std::vector<std::string>{python, CorvaneTest::SourceDir() + "/tests/emulator/emulator.py", "--host",
                                     "127.0.0.1", "--port", std::to_string(m_port), "--journal",
                                     m_dir.file("journal.jsonl"), "--user", User, "--password-file",
                                     m_dir.file("password"), "--fault-file", m_dir.file("faults.json"),
                                     "--device-fixture", copy, "--event-parts", "1", "--event-config-file",
                                     m_dir.file("config-uris.txt")},
            m_dir.file("emulator.log"));
        m_started = CorvaneTest::WaitForPort("127.0.0.1", m_port, std::chrono::seconds(15));
    }
    bool started() const { return m_started; }
    int port() const { return m_port; }
    std::string log() const { return CorvaneTest::ReadFile(m_dir.file("emulator.log")); }

private:
    CorvaneTest::TempDir m_dir;
    int m_port = 0;
    bool m_started = false;
    std::unique_ptr<CorvaneTest::ChildProcess> m_process;
};

} // namespace

TEST(DeviceEmulator, CoreConnectsAStoredRecorderAndReleasesItsClientAtStop)
{
    Emulator emulator("recorder16");
    ASSERT_TRUE(emulator.started()) << emulator.log();

    CorvaneTest::TempDir dir;
    Core::CoreServiceOptions options;
    options.dataFolder = QString::fromStdString(dir.path());
    options.timings.deviceReleaseWait = std::chrono::seconds(5);
    options.timings.deviceReleasePoll = std::chrono::milliseconds(20);
    auto core = std::make_shared<Core::CoreService>(options);
    std::mutex mutex;
    std::vector<std::shared_ptr<EventBase>> events;
    core->SetEventObserverForTest([&](const std::shared_ptr<EventBase>& event) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    });
    core->Start();
    ASSERT_TRUE(CorvaneTest::LogInAdministrator(*core));

    // The stored record of the recorder: sixteen channels.
    Core::Device stored;
    stored.deviceID = "emu-recorder";
    stored.deviceType = 2;
    stored.deviceName = "Lobby";
    for (int i = 1; i <= 16; ++i) {
        auto& channel = stored.channels[std::to_string(i)];
        channel.deviceID = stored.deviceID;
        channel.channelID = std::to_string(i);
    }
    auto registration = std::make_shared<Core::DeviceConnectResponse>();
    registration->device = stored;
    ErrorCode storedCode = ErrorCode::InvalidRequest;
    std::shared_ptr<BaseDeviceClient> client;
    core->RunOnCommandStrandForTest([&] {
        storedCode = core->UserSessionForTest()->AddDevice(registration);
        client = core->CreateDeviceClient(stored.deviceID, 0);
    });
    ASSERT_EQ(storedCode, ErrorCode::Success);
    ASSERT_TRUE(client);
    core->AddDeviceClientForTest(stored.deviceID, client);

    auto request = std::make_shared<DeviceConnectRequest>();
    request->deviceID = stored.deviceID;
    request->isReconnect = false;
    request->connectionInfo.connectionType = 0;
    request->connectionInfo.host = "127.0.0.1";
    request->connectionInfo.httpPort = static_cast<std::uint16_t>(emulator.port());
    request->connectionInfo.user = User;
    request->connectionInfo.password = Password;
    request->connectionInfo.mediaProtocolType = 4;
    AnswerBox answers;
    core->DeviceConnect(request, answers.handler());
    auto answer = answers.wait(1, std::chrono::seconds(30));
    ASSERT_TRUE(answer) << emulator.log();
    EXPECT_EQ(answer->errorCode, ErrorCode::Success);

    // The status event follows the answer on the strand; wait for it rather
    // than for one pass of the strand, which the answer may overtake.
    const auto connectedStatusSeen = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return std::any_of(events.begin(), events.end(), [&](const auto& event) {
            auto typed = std::dynamic_pointer_cast<DeviceStatusEvent>(event);
            return typed && typed->deviceID == stored.deviceID && typed->deviceStatus.status == 4;
        });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!connectedStatusSeen() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(connectedStatusSeen()) << "no connected status published";
    EXPECT_FALSE(client->IsReleased());

    core->Stop();
    EXPECT_TRUE(client->IsReleased());
}
