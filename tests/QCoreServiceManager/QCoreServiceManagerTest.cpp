// The bridge against a stand-in core that answers on its own thread: where
// and with which user name answers come back, what happens to answers for
// objects that are gone, the login road and the process-wide instance.

#include "FakeCoreService.h"

#include <QCoreServiceManager.h>
#include <QCoreServiceRequestor.h>

#include <Events/CoreServiceEvents.h>
#include <Events/CoreViewerEvents.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Responses/ServiceAccountResponses.h>
#include <Responses/ServiceMaintenanceResponses.h>

#include <QObject>
#include <QPointer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QCoreApplication>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace BridgeTest {
namespace {

class BridgeFixture : public ::testing::Test
{
protected:
    void SetUp() override { m_bridge = std::make_unique<QCoreServiceManager>(m_core); }

    // Sends GetServiceInformation with `receiver` and waits for its answer.
    QCoreServiceReplyPtr Ask(QObject* receiver)
    {
        QCoreServiceReplyPtr got;
        m_bridge->RequestToCoreService(&ICoreService::GetServiceInformation, receiver,
                                       std::make_shared<GetServiceInformationRequest>(),
                                       [&](const QCoreServiceReplyPtr& reply) { got = reply; });
        EXPECT_TRUE(WaitFor([&] { return !got.isNull(); }));
        return got;
    }

    QCoreServiceReplyPtr LoginAs(const QString& id, QObject* receiver)
    {
        QCoreServiceReplyPtr got;
        m_bridge->Login(id, QStringLiteral("secret"), false, receiver,
                        [&](const QCoreServiceReplyPtr& reply) { got = reply; });
        EXPECT_TRUE(WaitFor([&] { return !got.isNull(); }));
        return got;
    }

    std::shared_ptr<FakeCoreService> m_core = std::make_shared<FakeCoreService>();
    std::unique_ptr<QCoreServiceManager> m_bridge;
    QObject m_receiver;
};

TEST_F(BridgeFixture, EveryAnswerRunsOnTheGuiThreadAndEveryRequestCarriesTheLastLoginId)
{
    QThread* const gui = QThread::currentThread();
    std::vector<std::string> expectedNames;
    int answered = 0;
    auto expectGui = [&](const QCoreServiceReplyPtr& reply) {
        EXPECT_EQ(QThread::currentThread(), gui);
        EXPECT_TRUE(reply->isSuccess());
        ++answered;
    };

    // Before any login the name is empty, whatever the caller wrote.
    auto first = std::make_shared<GetServiceInformationRequest>();
    first->userName = "someone-else";
    m_bridge->RequestToCoreService(&ICoreService::GetServiceInformation, &m_receiver, first, expectGui);
    expectedNames.push_back("");

    m_core->SetErrorCode("Login", ErrorCode::AuthenticationFailed);
    const auto failed = LoginAs(QStringLiteral("mallory"), &m_receiver);
    EXPECT_EQ(failed->errorCode(), ErrorCode::AuthenticationFailed);
    expectedNames.push_back("mallory");
    // A device operation (declared by the device-client base) and an empty
    // callback go the same road.
    auto bookmarks = std::make_shared<DeviceGetAllBookmarkRequest>();
    bookmarks->deviceID = "dev-1";
    m_bridge->RequestToCoreService(&ICoreService::DeviceGetAllBookmark, &m_receiver, bookmarks, expectGui);
    m_bridge->RequestToCoreService(&ICoreService::GetServiceInformation, &m_receiver,
                                   std::make_shared<GetServiceInformationRequest>());
    expectedNames.insert(expectedNames.end(), {"mallory", "mallory"});

    m_core->SetErrorCode("Login", ErrorCode::Success);
    LoginAs(QStringLiteral("alice"), &m_receiver);
    expectedNames.push_back("alice");
    m_bridge->Logout();
    m_bridge->RequestToCoreService(&ICoreService::GetServiceInformation, &m_receiver,
                                   std::make_shared<GetServiceInformationRequest>(), expectGui);
    expectedNames.insert(expectedNames.end(), {"alice", "alice"}); // Logout, then the request
    // Asked from another thread (as the bridge asks for bookmarks from a core
    // thread), answered in the receiver's.
    std::thread([&] {
        m_bridge->RequestToCoreService(&ICoreService::GetServiceInformation, &m_receiver,
                                       std::make_shared<GetServiceInformationRequest>(), expectGui);
    }).join();
    expectedNames.push_back("alice");

    ASSERT_TRUE(WaitFor([&] { return answered == 4; }));
    std::vector<std::string> names;
    for (const auto& call : m_core->Calls())
        if (call.operation != "StartEventService")
            names.push_back(call.userName);
    EXPECT_EQ(names, expectedNames);
}

TEST_F(BridgeFixture, AnAnswerForADestroyedReceiverIsDropped)
{
    auto receiver = std::make_unique<QObject>();
    bool called = false;
    m_bridge->RequestToCoreService(&ICoreService::GetServiceInformation, receiver.get(),
                                   std::make_shared<GetServiceInformationRequest>(),
                                   [&](const QCoreServiceReplyPtr&) { called = true; });
    // The answer is queued for the GUI thread by now; the receiver goes
    // before the loop gets to it.
    m_core->Drain();
    receiver.reset();
    // A later answer to a living receiver shows the loop has run past it.
    EXPECT_TRUE(Ask(&m_receiver));
    EXPECT_FALSE(called);
}

// Busy-waits about `turns` short steps: a delay too short for a sleep.
void Spin(int turns)
{
    for (volatile int i = 0; i < turns; i = i + 1) {
    }
}

TEST_F(BridgeFixture, AnAnswerSentAsItsReceiverIsDestroyedIsDroppedWithItsCallback)
{
    // Each round the core answers on its thread at the moment the GUI thread
    // destroys the receiver, one side starting a little later than the other,
    // so that over the rounds answers meet the receiver's destructor at every
    // point of its way. The callback never runs, and what it holds goes with
    // its request.
    enum Stage { Asked, Go, Answered, Idle };
    std::atomic<int> stage{Idle};
    std::atomic<int> coreDelay{0};
    m_core->SetReplier("GetServiceInformation",
                       [&](const std::shared_ptr<RequestBase>&, const ResponseHandler& handler) {
                           stage = Asked;
                           while (stage.load() != Go)
                               std::this_thread::yield();
                           Spin(coreDelay.load());
                           handler(std::make_shared<GetServiceInformationResponse>());
                           stage = Answered;
                       });
    const auto held = std::make_shared<int>(0);
    bool called = false;
    QElapsedTimer timer;
    timer.start();
    int rounds = 0;
    for (; rounds < 20000 && timer.elapsed() < 1200; ++rounds) {
        // The core's way to the point where the answer is queued is the
        // longer one, so mostly the GUI thread waits.
        const int offset = rounds % 1048 - 48; // > 0: the GUI thread starts later
        auto receiver = std::make_unique<QObject>();
        coreDelay = offset < 0 ? -offset * 8 : 0;
        m_bridge->RequestToCoreService(&ICoreService::GetServiceInformation, receiver.get(),
                                       std::make_shared<GetServiceInformationRequest>(),
                                       [held, &called](const QCoreServiceReplyPtr&) { called = true; });
        while (stage.load() != Asked)
            std::this_thread::yield();
        stage = Go;
        Spin(offset > 0 ? offset * 6 : 0);
        receiver.reset();
        while (stage.load() != Answered)
            std::this_thread::yield();
        stage = Idle;
        QCoreApplication::processEvents();
    }
    m_core->Drain();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(held.use_count(), 1) << held.use_count() - 1 << " callbacks still held after " << rounds << " rounds";
}

TEST_F(BridgeFixture, WithoutAReceiverTheCoreIsAskedAndTheAnswerDropped)
{
    // The core is asked even when nobody waits; the requestor is freed with
    // the answer (the leak checker watches).
    m_bridge->RequestToCoreService(&ICoreService::GetServiceInformation, nullptr,
                                   std::make_shared<GetServiceInformationRequest>(),
                                   [](const QCoreServiceReplyPtr&) { ADD_FAILURE() << "no receiver, no call"; });
    m_core->Drain();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_core->Operations(), std::vector<std::string>{"GetServiceInformation"});
}

TEST_F(BridgeFixture, OnlyASuccessfulLoginStartsTheEventService)
{
    m_core->SetErrorCode("Login", ErrorCode::AccountBlocked);
    EXPECT_EQ(LoginAs(QStringLiteral("alice"), &m_receiver)->errorCode(), ErrorCode::AccountBlocked);
    m_core->Drain();
    EXPECT_EQ(m_core->Operations(), std::vector<std::string>{"Login"});

    m_core->SetErrorCode("Login", ErrorCode::Success);
    const auto reply = LoginAs(QStringLiteral("alice"), &m_receiver);
    ASSERT_TRUE(reply->As<LoginResponse>());
    m_core->Drain();
    EXPECT_EQ(m_core->Operations(), (std::vector<std::string>{"Login", "Login", "StartEventService"}));
    const auto login = std::static_pointer_cast<LoginRequest>(m_core->CallsOf("Login").back().request);
    EXPECT_EQ(login->password, "secret");
    EXPECT_FALSE(login->isHashed);
    const auto start =
        std::static_pointer_cast<StartEventServiceRequest>(m_core->CallsOf("StartEventService").back().request);
    EXPECT_TRUE(start->eventHandler);
}

TEST_F(BridgeFixture, EventsReachGuiReceiversAndStopWhenTheBridgeIsGone)
{
    std::vector<int> ids;
    QObject::connect(m_bridge.get(), &QCoreServiceManager::coreServiceEventTriggered, &m_receiver,
                     [&](const QCoreServiceEventPtr& event) {
                         EXPECT_EQ(QThread::currentThread(), m_receiver.thread());
                         ids.push_back(event->eventData->EventTypeId());
                     });
    m_core->SetEventsOnStart({std::make_shared<LoadLatestSettingsEvent>()});
    LoginAs(QStringLiteral("alice"), &m_receiver);
    // The bridge asks for events right after it answers the login, so the
    // answer can come before the core has a handler to deliver to.
    m_core->Drain();
    m_core->Deliver(std::make_shared<OpenLayoutEvent>());
    ASSERT_TRUE(WaitFor([&] { return ids.size() == 2; }));
    EXPECT_EQ(ids, (std::vector<int>{10040, 10029}));

    // The core may still hold the handler after the bridge went.
    m_bridge.reset();
    m_core->Deliver(std::make_shared<OpenLayoutEvent>());
    m_core->Drain();
    QCoreApplication::processEvents();
    EXPECT_EQ(ids.size(), 2u);
}

TEST(BridgeIdentifiers, NewUuidsAreBracelessLowerCaseAndFresh)
{
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString a = QCoreServiceManager::newUuid();
    const std::string b = QCoreServiceManager::newUuidStd();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(QString::fromStdString(b)).hasMatch()) << b;
    EXPECT_NE(a.toStdString(), b);
}

TEST(BridgeSettingsPath, FollowsThePublicFolderRule)
{
    const QByteArray saved = qgetenv("public");
    qputenv("public", QByteArrayLiteral("C:\\Users\\Public"));
    EXPECT_EQ(QCoreServiceManager::SettingsFilePath(),
              QStringLiteral("C:/Users/Public/Documents/") + QCoreApplication::applicationName()
                  + QStringLiteral("/viewer_settings.ini"));
    qputenv("public", QByteArray());
    EXPECT_EQ(QCoreServiceManager::SettingsFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                  + QStringLiteral("/viewer_settings.ini"));
    if (saved.isNull())
        qunsetenv("public");
    else
        qputenv("public", saved);
}

// Runs in a child process: the process-wide bridge can be released only
// once. The child ends with _Exit, so it tidies its folder itself.
TEST(BridgeInstanceDeathTest, AfterReleaseInstanceIsNullAndRequestsAreDropped)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            CorvaneTest::TempDir dir;
            qputenv("public", QByteArray::fromStdString(dir.path()));
            auto core = std::make_shared<FakeCoreService>();
            QCoreServiceManager direct(core);
            QCoreServiceManager* first = QCoreServiceManager::Instance();
            const bool same = first && QCoreServiceManager::Instance() == first;
            QCoreServiceManager::Release();
            const bool gone = QCoreServiceManager::Instance() == nullptr;
            direct.RequestToCoreService(&ICoreService::GetServiceInformation, nullptr,
                                        std::make_shared<GetServiceInformationRequest>());
            const bool dropped = core->Calls().empty();
            QDir(QString::fromStdString(dir.path())).removeRecursively();
            std::_Exit(same && gone && dropped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace BridgeTest
