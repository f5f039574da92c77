// Device bookmarks in the object cache, through the real core and the device
// emulator: the add, rename and remove events of the core reach the cache,
// and after a reconnect the cache holds what the recorder holds, also where
// another client changed the recorder's bookmarks in between.

#include "FakeCoreService.h" // WaitFor

#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <CoreService.h>
#include <Crypto/PasswordDigest.h>
#include <Records/DeviceConnectionInfo.h>
#include <Records/DeviceEnums.h>
#include <Records/DeviceStatus.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Requests/DeviceConnectRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <Responses/DeviceBookmarkResponses.h>
#include <TestSupport.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BridgeTest {
namespace {

using namespace std::chrono_literals;
using CorvaneTest::TempDir;
using Corvane::Device::DeviceBookmark;

constexpr const char* kAdminID = "3e8a1c5f-7d2b-4f90-8c6e-1a4b9d0e2f73";
const std::string kDeviceUser = "admin";
const std::string kDevicePassword = "emu-pass1";
const std::string kDeviceId = "rec-bk";

// What the comparison looks at: id -> name and channels.
using BookmarkView = std::map<std::string, std::pair<std::string, std::vector<std::string>>>;

class BridgeBookmarksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string fixture = m_dir.file("fixture");
        std::filesystem::copy(CorvaneTest::DataPath("devices/recorder16"), fixture,
                              std::filesystem::copy_options::recursive);
        CorvaneTest::WriteFile(m_dir.file("password"), kDevicePassword);
        m_port = CorvaneTest::FreeTcpPort();
        m_emulator = std::make_unique<CorvaneTest::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", CorvaneTest::SourceDir() + "/tests/emulator/emulator.py",
                                     "--host", "127.0.0.1", "--port", std::to_string(m_port), "--user", kDeviceUser,
                                     "--password-file", m_dir.file("password"), "--device-fixture", fixture},
            m_dir.file("emulator.log"));
        ASSERT_TRUE(CorvaneTest::WaitForPort("127.0.0.1", m_port, 15s));

        CoreServiceOptions options;
        options.dataFolder = QString::fromStdString(m_dir.file("core"));
        options.timings.deviceReleaseWait = 2000ms;
        options.timings.deviceReleasePoll = 10ms;
        m_core = std::make_shared<CoreService>(options);
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->Start();
    }

    void TearDown() override
    {
        if (m_bridge)
            m_bridge->Stop();
        m_bridge.reset();
        m_core.reset();
    }

    template <class Service, class Request, class Given>
    QCoreServiceReplyPtr Ask(void (Service::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
                             const std::shared_ptr<Given>& request)
    {
        QCoreServiceReplyPtr got;
        m_bridge->RequestToCoreService(operation, &m_receiver, request,
                                       [&](const QCoreServiceReplyPtr& reply) { got = reply; });
        EXPECT_TRUE(WaitFor([&] { return !got.isNull(); }, 60s));
        return got;
    }

    void SetUpLogInAndAddTheRecorder()
    {
        auto setup = std::make_shared<SetupServiceRequest>();
        setup->userID = kAdminID;
        setup->password = Corvane::PasswordDigest(kAdminID, "admin-pw");
        ASSERT_TRUE(Ask(&ICoreService::SetupService, setup)->isSuccess());
        QCoreServiceReplyPtr login;
        m_bridge->Login(QStringLiteral("admin"), QString::fromStdString(setup->password), true, &m_receiver,
                        [&](const QCoreServiceReplyPtr& reply) { login = reply; });
        ASSERT_TRUE(WaitFor([&] { return !login.isNull(); }));
        ASSERT_TRUE(login->isSuccess()) << static_cast<int>(login->errorCode());

        auto add = std::make_shared<AddDeviceRequest>();
        add->deviceID = kDeviceId;
        add->connectionInfo = connectionInfo();
        const auto added = Ask(&ICoreService::AddDevice, add);
        ASSERT_TRUE(added && added->isSuccess()) << CorvaneTest::ReadFile(m_dir.file("emulator.log"));
        ASSERT_TRUE(WaitFor([&] { return connected(); }, 30s));
    }

    Corvane::Core::DeviceConnectionInfo connectionInfo() const
    {
        Corvane::Core::DeviceConnectionInfo info;
        info.host = "127.0.0.1";
        info.httpPort = static_cast<std::uint16_t>(m_port);
        info.user = kDeviceUser;
        info.password = kDevicePassword;
        return info;
    }

    bool connected() const
    {
        Corvane::Core::DeviceStatus status;
        return m_bridge->DB() && m_bridge->DB()->FindDeviceStatus(kDeviceId, status)
               && status.status == static_cast<int>(Corvane::Core::DeviceStatusType::Connected);
    }

    BookmarkView cached() const
    {
        BookmarkView out;
        for (const auto& [id, bookmark] : m_bridge->DB()->GetBookmarks())
            if (bookmark.deviceID == kDeviceId)
                out[id] = {bookmark.name, bookmark.channelIDs};
        return out;
    }

    // A CGI request of another client of the recorder, with its answer.
    std::string Curl(const std::string& query) const
    {
        std::string out;
        const int rc = CorvaneTest::RunCommand("curl -s -g --digest -u '" + kDeviceUser + ":" + kDevicePassword
                                                   + "' 'http://127.0.0.1:" + std::to_string(m_port)
                                                   + "/vlk-cgi/recording.cgi?msubmenu=bookmark&" + query + "'",
                                               &out);
        EXPECT_EQ(rc, 0) << query;
        return out;
    }

    // The recorder's own list (the JSON of its view action).
    BookmarkView onRecorder() const
    {
        BookmarkView out;
        const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(Curl("action=view")));
        for (const auto& value : document.object().value("BookmarkResults").toArray()) {
            const QJsonObject entry = value.toObject();
            std::vector<std::string> channels;
            for (const auto& channel : entry.value("ChannelIDList").toArray())
                channels.push_back(std::to_string(channel.toString().toInt() + 1));
            out[entry.value("BkID").toString().toStdString()] = {entry.value("Name").toString().toStdString(),
                                                                 channels};
        }
        return out;
    }

    std::string AddBookmark(const std::string& name, const std::string& channel)
    {
        auto add = std::make_shared<Corvane::Device::DeviceAddBookmarkRequest>();
        add->deviceID = kDeviceId;
        add->bookmark.deviceID = kDeviceId;
        add->bookmark.startTime = 1714521600000;
        add->bookmark.endTime = 1714521660000;
        add->bookmark.channelIDs = {channel};
        add->bookmark.name = name;
        add->bookmark.category = "TIME";
        const auto reply = Ask(&ICoreService::DeviceAddBookmark, add);
        if (!reply || !reply->isSuccess())
            return {};
        return reply->As<Corvane::Device::DeviceAddBookmarkResponse>()->bookmarkID;
    }

    TempDir m_dir;
    int m_port = 0;
    std::unique_ptr<CorvaneTest::ChildProcess> m_emulator;
    std::shared_ptr<CoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    QObject m_receiver;
};

TEST_F(BridgeBookmarksTest, BookmarkEventsReachTheCacheAndAReconnectReadsTheRecorder)
{
    SetUpLogInAndAddTheRecorder();

    // Added, renamed and removed through the core: each event reaches the cache.
    const std::string gate = AddBookmark("Gate & café", "2");
    ASSERT_FALSE(gate.empty());
    ASSERT_TRUE(WaitFor([&] { return cached().count(gate) == 1; }));
    DeviceBookmark stored;
    ASSERT_TRUE(m_bridge->DB()->FindBookmark(gate, stored));
    EXPECT_EQ(stored.name, "Gate & café");
    EXPECT_EQ(stored.channelIDs, std::vector<std::string>{"2"});
    EXPECT_EQ(stored.startTime, 1714521600000);

    auto rename = std::make_shared<Corvane::Device::DeviceUpdateBookmarkRequest>();
    rename->deviceID = kDeviceId;
    rename->bookmarkID = gate;
    rename->name = "Porte & été";
    ASSERT_TRUE(Ask(&ICoreService::DeviceUpdateBookmark, rename)->isSuccess());
    ASSERT_TRUE(WaitFor([&] { return cached()[gate].first == "Porte & été"; }));

    const std::string lobby = AddBookmark("Lobby", "5");
    ASSERT_FALSE(lobby.empty());
    auto remove = std::make_shared<Corvane::Device::DeviceRemoveBookmarkRequest>();
    remove->deviceID = kDeviceId;
    remove->bookmarkID = gate;
    ASSERT_TRUE(Ask(&ICoreService::DeviceRemoveBookmark, remove)->isSuccess());
    ASSERT_TRUE(WaitFor([&] { return cached().count(gate) == 0 && cached().count(lobby) == 1; }));
    EXPECT_EQ(cached(), onRecorder());

    // Another client changes the recorder's bookmarks while this one is away.
    auto disconnect = std::make_shared<Corvane::Device::DeviceDisconnectRequest>();
    disconnect->deviceID = kDeviceId;
    // A disconnect is never answered; its status event says it is done.
    m_bridge->RequestToCoreService(&ICoreService::DeviceDisconnect, &m_receiver, disconnect,
                                   [](const QCoreServiceReplyPtr&) {});
    ASSERT_TRUE(WaitFor([&] { return !connected(); }, 20s));
    Curl("action=update&BkID=" + lobby + "&Name=Hall%20%26%20caf%C3%A9");
    Curl("action=add&FromDate=2024-05-02T00:00:00Z&ToDate=2024-05-02T00:01:00Z&Name=Dock&Category=TIME"
         "&OverlappedID=0&ObjectID=0&ChannelIDList=8");
    const BookmarkView recorder = onRecorder();
    ASSERT_EQ(recorder.size(), 2u);
    EXPECT_EQ(recorder.at(lobby).first, "Hall & café");

    auto connect = std::make_shared<Corvane::Device::DeviceConnectRequest>();
    connect->deviceID = kDeviceId;
    connect->isReconnect = true;
    connect->connectionInfo = connectionInfo();
    const auto reconnected = Ask(&ICoreService::DeviceConnect, connect);
    ASSERT_TRUE(reconnected && reconnected->isSuccess());
    EXPECT_TRUE(WaitFor([&] { return cached() == recorder; }, 20s));
    EXPECT_EQ(cached(), recorder);
}

} // namespace
} // namespace BridgeTest
