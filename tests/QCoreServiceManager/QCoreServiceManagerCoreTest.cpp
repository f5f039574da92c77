// The bridge over the real core service with its databases in a temporary
// folder: login, event delivery into the object cache, requests answered
// in the GUI thread, and the e-mail of a fired rule reaching a mail server
// with the cache as the sender's data source.

#include "../CorvaneCommonLibrary/Smtp/SmtpPeer.h"
#include "FakeCoreService.h" // WaitFor

#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QThread>
#include <Settings/QLocalSettings.h>

#include <CoreService.h>
#include <Crypto/PasswordDigest.h>
#include <EmailManager.h>
#include <Events/DeviceAlarmEvent.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace BridgeTest {
namespace {

using CorvaneTest::TempDir;

constexpr const char* kAdminID = "9b2f4d1e-58a3-4c1b-9e0a-3f7d2c6b8a41";

class BridgeCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CoreServiceOptions options;
        options.dataFolder = QString::fromStdString(m_dir.path());
        options.timings.deviceReleaseWait = std::chrono::milliseconds(200);
        options.timings.deviceReleasePoll = std::chrono::milliseconds(10);
        m_core = std::make_shared<CoreService>(options);
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        QObject::connect(m_bridge.get(), &QCoreServiceManager::coreServiceEventTriggered, &m_receiver,
                         [this](const QCoreServiceEventPtr& event) {
                             m_seen.push_back(event->eventData->EventTypeId());
                         });
        m_bridge->Start();
    }

    void TearDown() override
    {
        m_bridge->Stop();
        m_bridge.reset();
    }

    // Sends a request through the bridge and waits for its answer.
    template <class Service, class Request, class Given>
    QCoreServiceReplyPtr Ask(void (Service::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
                             const std::shared_ptr<Given>& request)
    {
        QCoreServiceReplyPtr got;
        m_bridge->RequestToCoreService(operation, &m_receiver, request, [&](const QCoreServiceReplyPtr& reply) {
            EXPECT_EQ(QThread::currentThread(), m_receiver.thread());
            got = reply;
        });
        EXPECT_TRUE(WaitFor([&] { return !got.isNull(); }));
        return got;
    }

    bool Seen(int typeId) const { return std::find(m_seen.begin(), m_seen.end(), typeId) != m_seen.end(); }

    // A new service with its administrator, logged in through the bridge.
    void SetUpAndLogin()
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
        EXPECT_EQ(login->As<LoginResponse>()->userID, kAdminID);
        ASSERT_TRUE(WaitFor([&] { return Seen(10040); }));
    }

    TempDir m_dir;
    std::shared_ptr<CoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    QObject m_receiver;
    std::vector<int> m_seen;
};

TEST_F(BridgeCoreTest, LoginFillsTheCacheAndSavedRecordsFollow)
{
    SetUpAndLogin();
    // The full information came first, then the window-settings event.
    ASSERT_GE(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0], 10001);
    EXPECT_EQ(m_seen[1], 10040);
    const QPointer<QCoreServiceDatabase> cache = m_bridge->DB();
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->GetLoginUser().userID, kAdminID);
    EXPECT_EQ(cache->GetLoginUser().loginID, "admin");
    EXPECT_TRUE(cache->GetUserPermission().playback);
    EXPECT_EQ(cache->GetUsers().count(kAdminID), 1u);

    // A request stamped with the login id is accepted and its event updates
    // the cache.
    auto save = std::make_shared<SaveLayoutRequest>();
    save->layout.layoutID = QCoreServiceManager::newUuidStd();
    save->layout.userName = "admin";
    save->layout.name = "Lobby";
    ASSERT_TRUE(Ask(&ICoreService::SaveLayout, save)->isSuccess());
    Layout cached;
    EXPECT_TRUE(WaitFor([&] { return cache->FindLayout(save->layout.layoutID, cached); }));
    EXPECT_EQ(cached.name, "Lobby");
}

TEST_F(BridgeCoreTest, AFiredRulesMailReachesTheServerWithTheCacheAsDataSource)
{
    TempDir peerDir;
    CorvaneTest::SmtpPeer peer(peerDir.path(), CorvaneTest::SmtpPeer::Options{});
    ASSERT_TRUE(peer.ready());
    EmailManager::Options mailOptions;
    mailOptions.connectionType = SmtpClient::TcpConnection;
    auto mailer = std::make_shared<EmailManager>(mailOptions);
    // The program installs the cache into the process-wide sender the same way.
    m_bridge->InstallEmailDataSource(*mailer);
    m_core->SetEmailQueueForTest([mailer](const std::shared_ptr<EventLog>& record, const EventRule::ItemSet& users,
                                          const std::string& ruleName, const std::string& triggerType) {
        mailer->UpdateEmailMessage(record, users, ruleName, triggerType);
    });
    SetUpAndLogin();
    const QPointer<QCoreServiceDatabase> cache = m_bridge->DB();

    // The administrator's address, the mail server and a rule, all saved
    // through the bridge; the cache learns them from the core's events.
    auto user = std::make_shared<SaveUserRequest>();
    user->user = cache->GetLoginUser();
    user->user.email = "admin@example.org";
    ASSERT_TRUE(Ask(&ICoreService::SaveUser, user)->isSuccess());
    auto email = std::make_shared<SaveEventEmailRequest>();
    email->eventEmail = std::make_shared<EventEmail>();
    email->eventEmail->sender = "viewer@example.org";
    email->eventEmail->serverAddress = "127.0.0.1";
    email->eventEmail->port = std::to_string(peer.port());
    ASSERT_TRUE(Ask(&ICoreService::SaveEventEmail, email)->isSuccess());
    auto schedule = std::make_shared<SaveEventScheduleRequest>();
    schedule->eventSchedule.scheduleID = "always";
    schedule->eventSchedule.name = "Always";
    schedule->eventSchedule.schedule = std::string(168, '1');
    ASSERT_TRUE(Ask(&ICoreService::SaveEventSchedule, schedule)->isSuccess());
    auto rule = std::make_shared<SaveEventRuleRequest>();
    rule->eventRule.eventRuleID = "rule-1";
    rule->eventRule.name = "Door watch";
    rule->eventRule.isEnabled = true;
    rule->eventRule.scheduleID = "always";
    EventRuleTrigger trigger;
    trigger.type = "MotionDetection";
    trigger.isAllItem = true;
    rule->eventRule.events.push_back(trigger);
    rule->eventRule.emailAction.useAction = true;
    EventRuleItemRecord recipient;
    recipient.isDevice = true;
    recipient.deviceID = kAdminID;
    rule->eventRule.emailAction.items = {recipient};
    ASSERT_TRUE(Ask(&ICoreService::SaveEventRule, rule)->isSuccess());
    ASSERT_TRUE(WaitFor([&] {
        User admin;
        const auto settings = cache->GetEventEmail();
        return settings && settings->port == email->eventEmail->port && cache->FindUser(kAdminID, admin)
               && admin.email == "admin@example.org";
    }));

    auto alarm = std::make_shared<DeviceAlarmEvent>();
    alarm->type = "MotionDetection";
    alarm->deviceID = "dev-1";
    alarm->channelID = "2";
    alarm->isDevice = alarm->isChannel = alarm->data = true;
    alarm->serviceUtcTimeMsec = QDateTime::currentMSecsSinceEpoch();
    m_core->processEvent(alarm);
    for (int i = 0; i < 4; ++i)
        m_core->RunOnCommandStrandForTest([] {});

    EXPECT_TRUE(mailer->WorkerPass());
    const auto mails = peer.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTos, std::vector<std::string>{"admin@example.org"});
    EXPECT_EQ(mails[0].subject, "MotionDetection");
    EXPECT_EQ(mails[0].body.rfind("Rule Name: Door watch\n", 0), 0u) << mails[0].body;
}

// The core's LDAP connections trust the extra authorities of the viewer's
// settings, as the viewer's own TLS clients do.
TEST(BridgeCoreStartTest, TheCoreTakesTheExtraTrustedCaFileAtStart)
{
    TempDir dir;
    CoreServiceOptions options;
    options.dataFolder = QString::fromStdString(dir.path());
    options.timings.deviceReleaseWait = std::chrono::milliseconds(200);
    auto core = std::make_shared<CoreService>(options);
    QCoreServiceManager bridge(core);
    const std::string caFile = dir.file("extra-ca.pem");
    bridge.Settings()->setExtraTrustedCaFile(QString::fromStdString(caFile));
    EXPECT_EQ(core->LdapCaCertificatesFile(), "");
    bridge.Start();
    EXPECT_EQ(core->LdapCaCertificatesFile(), caFile);
    bridge.Stop();
}

} // namespace
} // namespace BridgeTest
