#include "EmailManager.h"

#include "../../CorvaneCommonLibrary/Smtp/SmtpPeer.h"
#include "SilentServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QTranslator>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <sstream>
#include <thread>

namespace {

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;
using namespace std::chrono_literals;

class FakeCache : public EmailManagerDataSource
{
public:
    std::shared_ptr<EventEmail> GetEventEmail() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return settings ? std::make_shared<EventEmail>(*settings) : nullptr;
    }
    std::map<std::string, User> GetUsers() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return users;
    }
    bool FindDevice(const std::string& deviceID, Device& device) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = devices.find(deviceID);
        if (it == devices.end())
            return false;
        device = it->second;
        return true;
    }
    QString FormatDateTime(std::int64_t utcMsec) const override
    {
        return QStringLiteral("T") + QString::number(utcMsec);
    }

    void AddUser(const std::string& id, const std::string& email)
    {
        User user;
        user.userID = id;
        user.loginID = id;
        user.email = email;
        users[id] = user;
    }

    mutable std::mutex m_mutex;
    std::shared_ptr<EventEmail> settings;
    std::map<std::string, User> users;
    std::map<std::string, Device> devices;
};

class LogCapture
{
public:
    LogCapture()
        : m_previous(spdlog::default_logger())
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    std::string Text() const { return m_stream.str(); }

private:
    std::shared_ptr<spdlog::logger> m_previous;
    std::ostringstream m_stream;
};

std::set<EventRuleItemRecord> Recipients(std::initializer_list<const char*> userIds)
{
    std::set<EventRuleItemRecord> items;
    for (const char* id : userIds) {
        EventRuleItemRecord item;
        item.isDevice = true;
        item.deviceID = id;
        items.insert(item);
    }
    return items;
}

std::shared_ptr<EventLog> Record(const std::string& deviceID, const std::string& channelID, std::int64_t time)
{
    auto record = std::make_shared<EventLog>();
    record->deviceID = deviceID;
    record->isDevice = true;
    record->isChannel = !channelID.empty();
    record->channelID = channelID;
    record->serviceUtcTimeMsec = time;
    return record;
}

class EmailManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_certDir = new TempDir();
        s_certs = TestCertificates::Make(s_certDir->path(), "IP:127.0.0.1");
    }
    static void TearDownTestSuite()
    {
        delete s_certDir;
        s_certDir = nullptr;
    }

    void SetUp() override
    {
        m_cache = std::make_shared<FakeCache>();
        m_cache->AddUser("u-alice", "alice@example.org");
        m_cache->AddUser("u-bob", "bob@example.org");
        m_cache->AddUser("u-nomail", "");
        Device device;
        device.deviceID = "dev-1";
        device.name = "Lobby NVR";
        device.connectionInfo.host = "192.0.2.10";
        device.channels["2"].name = "Door";
        m_cache->devices["dev-1"] = device;
    }

    // Settings pointing at the peer; interval in seconds.
    void UseServer(int port, bool authentication, int interval = 5)
    {
        auto settings = std::make_shared<EventEmail>();
        settings->sender = "viewer@example.org";
        settings->serverAddress = "127.0.0.1";
        settings->port = std::to_string(port);
        settings->id = "mailer";
        settings->password = "pw";
        settings->authentication = authentication;
        settings->interval = interval;
        std::lock_guard<std::mutex> lock(m_cache->m_mutex);
        m_cache->settings = settings;
    }

    std::unique_ptr<EmailManager> MakeManager(SmtpClient::ConnectionType type = SmtpClient::SslConnection)
    {
        EmailManager::Options options;
        options.connectionType = type;
        options.caCertificatesFile = QString::fromStdString(s_certs.caFile);
        options.passPeriod = 20ms;
        options.clock = [this] { return std::chrono::steady_clock::time_point(m_now.load()); };
        auto manager = std::make_unique<EmailManager>(options);
        manager->SetDataSource(m_cache);
        return manager;
    }

    void Advance(std::chrono::milliseconds by) { m_now = m_now.load() + by; }

    static SmtpPeer::Options PeerOptions(const std::string& mode, bool auth)
    {
        SmtpPeer::Options options;
        options.mode = mode;
        options.certificates = &s_certs;
        if (auth) {
            options.user = "mailer";
            options.password = "pw";
        }
        return options;
    }

    TempDir m_dir;
    std::shared_ptr<FakeCache> m_cache;
    std::atomic<std::chrono::steady_clock::duration> m_now{std::chrono::hours(1000)};
    static TempDir* s_certDir;
    static TestCertificates s_certs;
};

TempDir* EmailManagerTest::s_certDir = nullptr;
TestCertificates EmailManagerTest::s_certs;

TEST_F(EmailManagerTest, OneMessagePerRecipientPerBatchInEveryMode)
{
    struct Case {
        const char* mode;
        SmtpClient::ConnectionType type;
        bool auth;
    };
    const Case cases[] = {
        {"tls", SmtpClient::SslConnection, true},
        {"starttls", SmtpClient::TlsConnection, true},
        {"plain", SmtpClient::TcpConnection, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        SmtpPeer peer(dir.path(), PeerOptions(c.mode, c.auth));
        ASSERT_TRUE(peer.ready());
        UseServer(peer.port(), c.auth);
        auto manager = MakeManager(c.type);

        manager->UpdateEmailMessage(Record("dev-1", "2", 1000), Recipients({"u-alice", "u-bob", "u-nomail", "u-gone"}),
                                    "Door rule", "Motion");
        manager->UpdateEmailMessage(Record("dev-x", "", 2000), Recipients({"u-alice"}), "Other rule", "Tampering");
        manager->UpdateEmailMessage(Record("dev-1", "", 3000), Recipients({"u-alice"}), "Third", "Alarm Input");
        // The first batch after start is never held back by the interval.
        EXPECT_TRUE(manager->WorkerPass());

        const auto mails = peer.WaitForMails(2);
        ASSERT_EQ(mails.size(), 2u);
        // Address order: alice before bob.
        EXPECT_EQ(mails[0].rcptTos, std::vector<std::string>{"alice@example.org"});
        EXPECT_EQ(mails[0].to, std::vector<std::string>{"alice@example.org"});
        EXPECT_EQ(mails[0].subject, "Motion");
        EXPECT_EQ(mails[0].body, "Rule Name: Door rule\nEvent trigger: Motion / Lobby NVR(192.0.2.10) - Door / T1000\n\n"
                                 "Rule Name: Other rule\nEvent trigger: Tampering /  / T2000\n\n"
                                 "Rule Name: Third\nEvent trigger: Alarm Input / Lobby NVR(192.0.2.10) / T3000\n\n");
        EXPECT_EQ(mails[1].rcptTos, std::vector<std::string>{"bob@example.org"});
        EXPECT_EQ(mails[1].subject, "Motion");
        EXPECT_EQ(mails[1].body, "Rule Name: Door rule\nEvent trigger: Motion / Lobby NVR(192.0.2.10) - Door / T1000\n\n");
        for (const StoredMail& m : mails) {
            EXPECT_EQ(m.mailFrom, "viewer@example.org");
            EXPECT_EQ(m.fromAddress, "viewer@example.org");
            EXPECT_EQ(m.fromName, manager->SenderName().toStdString());
            EXPECT_EQ(m.authenticated, c.auth);
            EXPECT_EQ(m.encrypted, c.type != SmtpClient::TcpConnection);
        }
        // With authentication cleared no login is attempted at all.
        EXPECT_EQ(peer.authLog().empty(), !c.auth);
        // Nothing is left queued: the next pass sends nothing.
        Advance(60s);
        EXPECT_FALSE(manager->WorkerPass());
    }
}

// The program's words for a mail, as the interface catalogue gives them in
// the chosen language (here a stand-in with a few English texts).
class MailWords : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const QHash<QString, QString> words{{"Rule Name: ", "Rule: "},
                                                   {"Event trigger: ", "Event: "},
                                                   {"Alarm input %1", "Alarm input (%1)"},
                                                   {"MotionDetection", "Motion detection"}};
        return QLatin1String(context) == QLatin1String("CorvaneLinguist") ? words.value(QString::fromUtf8(source))
                                                                          : QString();
    }
};

TEST_F(EmailManagerTest, SubjectAndTextNameTheEventInTheProgramsWords)
{
    MailWords words;
    ASSERT_TRUE(QCoreApplication::installTranslator(&words));
    SmtpPeer peer(m_dir.path(), PeerOptions("tls", true));
    ASSERT_TRUE(peer.ready());
    UseServer(peer.port(), true);
    m_cache->AddUser("u-carol", "carol@example.org");
    auto manager = MakeManager();

    struct Case {
        const char* recipient;
        const char* recordType;
        const char* input;      // the device's alarm input, none when empty
        const char* triggerType;
        const char* subject;
    };
    const Case cases[] = {
        {"u-alice", "AlarmInput", "3", "AlarmInput", "Alarm input (3)"},
        {"u-bob", "MotionDetection", "", "MotionDetection", "Motion detection"},
        // A type the catalogue has no words for is named as it is.
        {"u-carol", "SystemEvent.Custom", "", "SystemEvent.Custom", "SystemEvent.Custom"},
    };
    for (const Case& c : cases) {
        auto record = Record("dev-1", "", 1000);
        record->type = c.recordType;
        if (*c.input)
            record->sourceParameters["SystemID"] = c.input;
        manager->UpdateEmailMessage(record, Recipients({c.recipient}), "Door rule", c.triggerType);
    }
    EXPECT_TRUE(manager->WorkerPass());
    QCoreApplication::removeTranslator(&words);

    const auto mails = peer.WaitForMails(3);
    ASSERT_EQ(mails.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].recipient);
        EXPECT_EQ(mails[i].subject, cases[i].subject);
        EXPECT_EQ(mails[i].body, std::string("Rule: Door rule\nEvent: ") + cases[i].subject
                                     + " / Lobby NVR(192.0.2.10) / T1000\n\n");
    }
}

TEST_F(EmailManagerTest, SenderNameNamesHostAndUser)
{
    auto manager = MakeManager();
    const QString name = manager->SenderName();
    EXPECT_TRUE(name.startsWith("Corvane Viewer[")) << name.toStdString();
    EXPECT_TRUE(name.endsWith("]"));
    EXPECT_TRUE(name.contains("/"));
}

TEST_F(EmailManagerTest, TrustsTheAuthoritiesItIsGivenLater)
{
    SmtpPeer peer(m_dir.path(), PeerOptions("tls", true));
    ASSERT_TRUE(peer.ready());
    UseServer(peer.port(), true);
    auto manager = MakeManager();
    manager->SetCaCertificatesFile(QString());
    manager->UpdateEmailMessage(Record("dev-1", "", 1), Recipients({"u-alice"}), "r", "Untrusted");
    EXPECT_TRUE(manager->WorkerPass());
    EXPECT_EQ(peer.CountMails(), 0u);
    manager->SetCaCertificatesFile(QString::fromStdString(s_certs.caFile));
    Advance(10s);
    manager->UpdateEmailMessage(Record("dev-1", "", 2), Recipients({"u-alice"}), "r", "Trusted");
    EXPECT_TRUE(manager->WorkerPass());
    const auto mails = peer.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, "Trusted");
}

TEST_F(EmailManagerTest, BatchesRespectTheInterval)
{
    SmtpPeer peer(m_dir.path(), PeerOptions("tls", true));
    ASSERT_TRUE(peer.ready());
    UseServer(peer.port(), true, 30);
    auto manager = MakeManager();

    manager->UpdateEmailMessage(Record("dev-1", "", 1), Recipients({"u-alice"}), "r", "First");
    EXPECT_TRUE(manager->WorkerPass());
    EXPECT_EQ(peer.WaitForMails(1).size(), 1u);

    // Queued 10 s after a batch: held until 30 s after that batch.
    Advance(10s);
    manager->UpdateEmailMessage(Record("dev-1", "", 2), Recipients({"u-alice"}), "r", "Second");
    EXPECT_FALSE(manager->WorkerPass());
    Advance(19999ms);
    EXPECT_FALSE(manager->WorkerPass());
    Advance(1ms);
    EXPECT_TRUE(manager->WorkerPass());
    auto mails = peer.WaitForMails(2);
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1].subject, "Second");

    // Nothing sent for longer than the interval: goes out at the next pass.
    Advance(45s);
    manager->UpdateEmailMessage(Record("dev-1", "", 3), Recipients({"u-bob"}), "r", "Third");
    EXPECT_TRUE(manager->WorkerPass());
    mails = peer.WaitForMails(3);
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_EQ(mails[2].rcptTos, std::vector<std::string>{"bob@example.org"});
}

TEST_F(EmailManagerTest, FailuresAreLoggedAndDropped)
{
    struct Case {
        const char* name;
        std::string port;
        bool peerAuth;
        const char* expectedLog;
    };
    TempDir dir;
    SmtpPeer peer(dir.path(), PeerOptions("tls", true));
    ASSERT_TRUE(peer.ready());
    const Case cases[] = {
        {"closed port", std::to_string(FreeTcpPort()), false, "[EmailManager] SendEventEmails - fail (connect)"},
        {"not a number", "smtp", false, "[EmailManager] SendEventEmails - fail (invalid port)"},
        {"out of range", "70000", false, "[EmailManager] SendEventEmails - fail (invalid port)"},
        {"wrong password", std::to_string(peer.port()), true, "[EmailManager] SendEventEmails - fail (login)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseServer(0, true);
        m_cache->settings->port = c.port;
        m_cache->settings->password = "wrong";
        auto manager = MakeManager();
        LogCapture log;
        manager->UpdateEmailMessage(Record("dev-1", "", 1), Recipients({"u-alice"}), "r", "Lost");
        EXPECT_TRUE(manager->WorkerPass());
        EXPECT_NE(log.Text().find(c.expectedLog), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find("wrong"), std::string::npos) << "password logged";

        // The failed mail is gone: a working server later gets only new mail.
        UseServer(peer.port(), true);
        Advance(60s);
        EXPECT_FALSE(manager->WorkerPass());
    }
    EXPECT_EQ(peer.CountMails(), 0u);
}

// A rule mail that cannot be sent leaves one system-log entry per failed
// recipient, with the cause the operator is told: a plain relay or a
// STARTTLS port (the server must use TLS from the start), a certificate
// the computer does not trust (its CA file gone, as after a service
// restore), a refused login, nothing listening, a port that is no port. A
// sent mail leaves none.
TEST_F(EmailManagerTest, AFailedMailLeavesASystemLogEntryWithItsCause)
{
    struct Case {
        const char* name;
        const char* mode; // of the peer; "closed": none
        bool trustCa;
        const char* password;
        const char* port; // empty: the peer's
        const char* cause; // empty: sent
    };
    const Case cases[] = {
        {"plain relay", "plain", true, "pw", "", "ClearTextServer"},
        {"STARTTLS port", "starttls", true, "pw", "", "ClearTextServer"},
        {"CA file gone", "tls", false, "pw", "", "CertificateNotTrusted"},
        {"wrong password", "tls", true, "Bad-Secret9", "", "LoginRefused"},
        {"nothing listening", "closed", true, "pw", "", "Unreachable"},
        {"not a port", "tls", true, "pw", "smtp", "InvalidAddress"},
        {"sent", "tls", true, "pw", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::unique_ptr<SmtpPeer> peer;
        int port = FreeTcpPort();
        if (c.mode != std::string("closed")) {
            peer = std::make_unique<SmtpPeer>(dir.path(), PeerOptions(c.mode, true));
            ASSERT_TRUE(peer->ready());
            port = peer->port();
        }
        UseServer(port, true);
        m_cache->settings->password = c.password;
        if (*c.port)
            m_cache->settings->port = c.port;
        auto manager = MakeManager();
        if (!c.trustCa)
            manager->SetCaCertificatesFile(QString());
        std::vector<std::shared_ptr<EventLog>> entries;
        manager->SetFailureHandler([&](const std::shared_ptr<EventLog>& entry) { entries.push_back(entry); });
        manager->UpdateEmailMessage(Record("dev-1", "", 1), Recipients({"u-alice"}), "r", "Motion");
        EXPECT_TRUE(manager->WorkerPass());
        if (!*c.cause) {
            EXPECT_TRUE(entries.empty());
            EXPECT_EQ(peer->WaitForMails(1).size(), 1u);
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        const EventLog& entry = *entries.front();
        EXPECT_EQ(entry.type, "SystemEvent.CoreService.EmailSendFailed");
        EXPECT_TRUE(entry.isService);
        EXPECT_FALSE(entry.eventLogID.empty());
        EXPECT_GT(entry.serviceUtcTimeMsec, 1700000000000);
        EXPECT_EQ(entry.dataParameters.at("Cause"), c.cause);
        EXPECT_EQ(entry.dataParameters.at("Server"),
                  "127.0.0.1:" + (*c.port ? std::string(c.port) : std::to_string(port)));
        EXPECT_EQ(entry.dataParameters.at("Recipient"), "alice@example.org");
        for (const auto& [key, value] : entry.dataParameters)
            EXPECT_EQ(value.find("Bad-Secret9"), std::string::npos) << key << " holds the password";
        if (peer)
            EXPECT_EQ(peer->CountMails(), 0u);
    }
}

TEST_F(EmailManagerTest, NothingQueuedWithoutCacheOrSettings)
{
    auto manager = MakeManager();
    manager->SetDataSource(nullptr);
    manager->UpdateEmailMessage(Record("dev-1", "", 1), Recipients({"u-alice"}), "r", "Motion");
    manager->SetDataSource(m_cache);
    EXPECT_FALSE(manager->WorkerPass()); // no settings yet
    UseServer(FreeTcpPort(), false);
    EXPECT_FALSE(manager->WorkerPass()); // and nothing was queued before
}


TEST_F(EmailManagerTest, WorkerSendsAndStopsPromptlyEvenWhileTheServerHangs)
{
    SmtpPeer peer(m_dir.path(), PeerOptions("tls", true));
    ASSERT_TRUE(peer.ready());
    UseServer(peer.port(), true);
    auto manager = MakeManager();
    manager->Start();
    manager->UpdateEmailMessage(Record("dev-1", "", 1), Recipients({"u-alice"}), "r", "Threaded");
    EXPECT_EQ(peer.WaitForMails(1, 5s).size(), 1u);

    // Now the worker blocks on a server that never greets (30 s reply limit).
    SilentServer silent;
    UseServer(silent.port(), true);
    Advance(60s);
    manager->UpdateEmailMessage(Record("dev-1", "", 2), Recipients({"u-alice"}), "r", "Stuck");
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    manager->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    manager->Stop(); // a second stop is harmless
    manager.reset();
}

// The first text after a quiet spell goes out at once, not at the worker's
// next period (an hour here); the next one waits for the interval.
TEST_F(EmailManagerTest, FirstTextAfterAQuietSpellIsSentAtOnce)
{
    SmtpPeer peer(m_dir.path(), PeerOptions("tls", true));
    ASSERT_TRUE(peer.ready());
    UseServer(peer.port(), true);
    EmailManager::Options options;
    options.caCertificatesFile = QString::fromStdString(s_certs.caFile);
    options.passPeriod = std::chrono::hours(1);
    options.clock = [this] { return std::chrono::steady_clock::time_point(m_now.load()); };
    EmailManager manager(options);
    manager.SetDataSource(m_cache);
    manager.Start();
    std::this_thread::sleep_for(100ms); // the worker's first pass, with nothing queued
    manager.UpdateEmailMessage(Record("dev-1", "2", 1), Recipients({"u-alice"}), "r", "Motion");
    EXPECT_EQ(peer.WaitForMails(1, 10s).size(), 1u);
    // Within the interval: queued, not sent.
    manager.UpdateEmailMessage(Record("dev-1", "2", 2), Recipients({"u-alice"}), "r", "Motion");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(peer.CountMails(), 1u);
    manager.Stop();
}

TEST_F(EmailManagerTest, InstanceIsProcessWide)
{
    EmailManager* first = EmailManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(EmailManager::Instance(), first);
}

} // namespace
