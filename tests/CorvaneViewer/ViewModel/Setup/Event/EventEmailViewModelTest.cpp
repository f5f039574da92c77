// The e-mail page's model: what it reads and saves, the interval list and
// the "Apply" checks, and the test mail against the loopback SMTP peer
// (implicit TLS, a test CA trusted only through the computer's setting).

#include "EventSetupFixture.h"
#include "SilentServer.h"
#include "SmtpPeer.h"
#include "TestSupport.h"

#include <EventEmailViewModel.h>

#include <Events/CoreRuleEvents.h>
#include <Requests/ServiceEventRequests.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <sstream>

namespace EventSetupTest {
namespace {

using Corvane::Viewer::EventEmailViewModel;
using namespace CorvaneTest;
using namespace std::chrono_literals;

// Replaces spdlog's default logger with one that writes into a string for as long as the object
// lives. A test can then search what was logged through the default logger in that time. Only one
// should be alive at once, or the nested restores must run in reverse order.
class LogCapture
{
public:
    LogCapture()
        : m_previous(spdlog::default_logger())
    {
        auto logger = std::make_shared<spdlog::logger>(
            "capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream));
        // The lowest level is let through, so a secret written in a trace line is caught as well
        // as one in an error line.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    // The destructor's body runs before the members are destroyed, so the default logger stops
    // pointing at m_stream while the stream still exists.
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    std::string Text() const { return m_stream.str(); }

private:
    std::shared_ptr<spdlog::logger> m_previous;
    // The sink keeps a reference to this stream, not a copy, so the stream has to outlive the
    // logger's use.
    std::ostringstream m_stream;
};

// The certificates are made once for the whole suite and shared by its tests, which only read
// them. Each test starts its own peers with them.
class EventEmailViewModelTest : public EventSetupFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_certDir = new TempDir();
        s_certs = TestCertificates::Make(s_certDir->path(), "IP:127.0.0.1,DNS:localhost");
    }
    static void TearDownTestSuite()
    {
        delete s_certDir;
        s_certDir = nullptr;
    }

    // A pointer lets the directory be created in SetUpTestSuite() and deleted in
    // TearDownTestSuite(), instead of during the program's static initialisation and exit.
    static TempDir* s_certDir;
    static TestCertificates s_certs;
};

TempDir* EventEmailViewModelTest::s_certDir = nullptr;
TestCertificates EventEmailViewModelTest::s_certs;

// Covers three steps on one model: reading with nothing stored, reading stored settings, and
// saving after an edit. The later steps rely on the values the earlier ones left.
TEST_F(EventEmailViewModelTest, ReadsTheStoredSettingsOrTheDefaults)
{
    EventEmailViewModel model(m_bridge.get());
    model.setServerAddress(QStringLiteral("typed"));
    model.readEmail();
    // Reading with nothing stored resets the typed address; what was in the field before does not
    // survive.
    EXPECT_TRUE(model.serverAddress().isEmpty());
    EXPECT_FALSE(model.authentication());
    EXPECT_EQ(model.deliveryInterval(), 5);
    EXPECT_EQ(model.deliveryIntervalIndex(model.deliveryInterval()), 0);

    auto saved = std::make_shared<SaveEventEmailEvent>();
    // The fields are filled by position: sender, receiver, server, ID, password, port as text,
    // login on or off, and the interval in seconds.
    saved->eventEmail = std::make_shared<EventEmail>(
        EventEmail{"from@example.org", "to@example.org", "mail.example.org", "acct", "pw", "465", true, 60});
    Deliver(saved);
    model.readEmail();
    EXPECT_EQ(model.serverAddress(), "mail.example.org");
    EXPECT_EQ(model.id(), "acct");
    EXPECT_EQ(model.password(), "pw");
    EXPECT_EQ(model.port(), "465");
    EXPECT_EQ(model.receiver(), "to@example.org");
    EXPECT_TRUE(model.authentication());
    EXPECT_EQ(model.deliveryInterval(), 60);
    // No entry shows 60 seconds; "Apply" with none chosen keeps it.
    EXPECT_EQ(model.deliveryIntervalIndex(60), -1);
    EXPECT_EQ(model.deliveryIntervalForApply(-1), 60);
    // A chosen entry wins over the kept value: index 4 is the entry "5 minutes", which is 300
    // seconds.
    EXPECT_EQ(model.deliveryIntervalForApply(4), 300);
    EXPECT_EQ(model.deliveryIntervalTexts().at(4), "5 minutes");
    EXPECT_EQ(model.deliveryIntervalIndex(300), 4);

    model.setAuthentication(false);
    model.setId(QString());
    model.setPassword(QString());
    // Saving with the login switched off must accept an empty ID and password.
    EXPECT_TRUE(model.saveEmail());
    Settle(1);
    auto request = LastRequest<SaveEventEmailRequest>("SaveEventEmail");
    ASSERT_TRUE(request && request->eventEmail);
    EXPECT_FALSE(request->eventEmail->authentication);
    EXPECT_TRUE(request->eventEmail->id.empty());
    // The interval of 60 has no entry in the list, yet it goes through reading and saving
    // unchanged.
    EXPECT_EQ(request->eventEmail->interval, 60);
    // The sender was not touched in this test, so it has to come from the settings that were read.
    EXPECT_EQ(request->eventEmail->sender, "from@example.org");
}

// The checks stop at the first fault, in the order address, login, port, sender. The first row
// leaves every text empty and still gets the address message alone. A row whose fault lies further
// on must be correct in all earlier fields.
TEST_F(EventEmailViewModelTest, ApplyChecksInOrder)
{
    EventEmailViewModel model(m_bridge.get());
    struct Case
    {
        const char* address;
        bool auth;
        const char* id;
        const char* pwd;
        const char* port;
        const char* sender;
        const char* message;
    } cases[] = {
        {"", true, "", "", "", "", "Please check address."},
        {"h", true, "a", "", "", "", "Please check Id and Password."},
        {"h", false, "", "", "", "", "Please check port."},
        {"h", false, "", "", "465", "", "Please check the sender E-mail address."},
        {"h", true, "a", "b", "465", "s", ""},
        // An address or port that is none is refused, not repaired.
        {"300.1.1.1", false, "", "", "465", "s", "Please check address."},
        {"smtp.example.com:465", false, "", "", "465", "s", "Please check address."},
        {"[fd00::25]", false, "", "", "465", "s", ""},
        {"h", false, "", "", "70000", "s", "Please check port."},
        {"h", false, "", "", "46x5", "s", "Please check port."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.checkApply(c.address, c.auth, c.id, c.pwd, c.port, c.sender), QString::fromLatin1(c.message));
    // "Test" checks the address and the port the same way.
    EXPECT_EQ(model.checkTest(QStringLiteral("300.1.1.1"), QStringLiteral("465")), QStringLiteral("Please check address."));
    // Port 0 parses as a number but is refused as a port.
    EXPECT_EQ(model.checkTest(QStringLiteral("10.0.0.25"), QStringLiteral("0")), QStringLiteral("Please check port."));
    EXPECT_EQ(model.checkTest(QStringLiteral("mail.example.org"), QStringLiteral("465")), QString());
}

// The result is a number: 1 for sent, -1 when no usable connection came about, -2 for a refused
// login, and -3 when the server refuses the mail after that. Each row brings about one of these
// with its own peer or input.
TEST_F(EventEmailViewModelTest, TestMailResults)
{
    // Without the test CA in the settings, the TLS rows would end at the certificate with -1 and
    // never reach the login.
    m_bridge->Settings()->setExtraTrustedCaFile(QString::fromStdString(s_certs.caFile));
    TempDir dir;
    TempDir plainDir;
    TempDir refuseDir;
    SmtpPeer::Options tls;
    tls.mode = "tls";
    tls.certificates = &s_certs;
    tls.user = "acct";
    tls.password = "right-secret";
    SmtpPeer peer(dir.path(), tls);
    SmtpPeer::Options plain;
    // The mode is left at its default here, so this peer does not speak TLS from the start and the
    // connection must fail.
    plain.user = "acct";
    plain.password = "right-secret";
    SmtpPeer plainPeer(plainDir.path(), plain);
    // The copy keeps TLS and the login, so the refused recipient is the sole difference from the
    // first peer.
    SmtpPeer::Options refusing = tls;
    refusing.refuseRecipient = "nobody@example.org";
    SmtpPeer refusingPeer(refuseDir.path(), refusing);
    // The peers' ports are read below, so they must be up first.
    ASSERT_TRUE(peer.ready() && plainPeer.ready() && refusingPeer.ready());
    SilentServer silent;
    const QString port = QString::number(peer.port());

    EventEmailViewModel model(m_bridge.get());
    // Short limits keep the row with the silent server from holding the test up.
    model.setTestTimeouts(1500ms, 1500ms);
    LogCapture log;
    // The one successful row stands last. A success fills the model, and the check in the loop
    // that the address is still empty after a failure would not hold for a row behind it.
    struct Case
    {
        QString port;
        QString password;
        QString to;
        bool auth;
        int expected;
    } cases[] = {
        {QString::number(FreeTcpPort()), "right-secret", "guard@example.org", true, -1}, // no server
        {QString::number(plainPeer.port()), "right-secret", "guard@example.org", true, -1},
        {QString::number(silent.port()), "right-secret", "guard@example.org", true, -1},
        {QStringLiteral("46x5"), "right-secret", "guard@example.org", true, -1},
        {port, "wrong-secret", "guard@example.org", true, -2},
        {QString::number(refusingPeer.port()), "right-secret", "nobody@example.org", true, -3},
        {port, "", "guard@example.org", false, -3}, // no login: the server wants one
        {port, "right-secret", "guard@example.org", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.toStdString() + " " + c.password.toStdString());
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(model.sendTestEmail(QStringLiteral("127.0.0.1"), c.port, QStringLiteral("acct"), c.password,
                                      QStringLiteral("viewer@example.org"), c.to, QStringLiteral("Test E-mail"),
                                      QStringLiteral("This is a test E-mail from Corvane Viewer."), c.auth),
                  c.expected);
        // The two limits of 1500 ms add up to 3000 ms; the bound of 6000 ms leaves room for a slow
        // machine and still catches a call that waits without a limit.
        EXPECT_LT(timer.elapsed(), 6000);
        if (c.expected != 1) {
            EXPECT_TRUE(model.serverAddress().isEmpty());
        }
    }
    const auto mails = peer.WaitForMails(1);
    // The list is indexed below, so its size is asserted. One mail also means that the failed
    // attempts on this peer delivered nothing.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].encrypted);
    EXPECT_TRUE(mails[0].authenticated);
    EXPECT_EQ(mails[0].subject, "Test E-mail");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"guard@example.org"});
    // A search from position 0 that returns 0 means the name starts with this text; what follows
    // the bracket is left open.
    EXPECT_EQ(mails[0].fromName.rfind("Corvane Viewer[", 0), 0u);
    // A successful test takes the tested values, but nothing is saved.
    EXPECT_EQ(model.serverAddress(), "127.0.0.1");
    EXPECT_EQ(model.port(), port);
    EXPECT_EQ(model.password(), "right-secret");
    EXPECT_TRUE(model.authentication());
    EXPECT_TRUE(m_core->Calls().empty());
    // Both passwords used above contain "secret", so one search covers the right and the wrong
    // one.
    EXPECT_EQ(log.Text().find("secret"), std::string::npos) << log.Text();
}

// A failed test says why: a plain relay or a STARTTLS port (the program
// speaks TLS from the start), a certificate outside the trusted
// authorities, a refused login. A success clears the reason.
TEST_F(EventEmailViewModelTest, AFailedTestSaysWhy)
{
    // The three peers differ in how they treat encryption, while the mail sent to them stays the
    // same, so the reason reported depends on the server, the trust setting and the password.
    TempDir plainDir, startTlsDir, tlsDir;
    SmtpPeer::Options plain;
    SmtpPeer plainPeer(plainDir.path(), plain);
    SmtpPeer::Options startTls;
    startTls.mode = "starttls";
    startTls.certificates = &s_certs;
    SmtpPeer startTlsPeer(startTlsDir.path(), startTls);
    SmtpPeer::Options tls;
    tls.mode = "tls";
    tls.certificates = &s_certs;
    tls.user = "acct";
    tls.password = "right-secret";
    SmtpPeer tlsPeer(tlsDir.path(), tls);
    ASSERT_TRUE(plainPeer.ready() && startTlsPeer.ready() && tlsPeer.ready());
    EventEmailViewModel model(m_bridge.get());
    model.setTestTimeouts(1500ms, 1500ms);
    QSignalSpy changed(&model, &EventEmailViewModel::testFailureReasonChanged);
    // The rows share one model and run in this order; the successful one comes last to show that
    // it clears the reason left by the refused login.
    struct Case
    {
        const char* name;
        int port;
        bool trustCa;
        const char* password;
        int expected;
        const char* reason; // a part of it
    } cases[] = {
        {"plain relay", plainPeer.port(), true, "right-secret", -1, "the server must use TLS from the start (SMTPS)"},
        {"STARTTLS port", startTlsPeer.port(), true, "right-secret", -1,
         "the server must use TLS from the start (SMTPS)"},
        {"CA not trusted", tlsPeer.port(), false, "right-secret", -1, "certificate is not trusted"},
        {"wrong password", tlsPeer.port(), true, "wrong-secret", -2, "refused the ID or the password"},
        {"sent", tlsPeer.port(), true, "right-secret", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is changed between sends on the same model, so it has to be read for each
        // test mail and not once at the start.
        m_bridge->Settings()->setExtraTrustedCaFile(c.trustCa ? QString::fromStdString(s_certs.caFile) : QString());
        EXPECT_EQ(model.sendTestEmail(QStringLiteral("127.0.0.1"), QString::number(c.port), QStringLiteral("acct"),
                                      c.password, QStringLiteral("viewer@example.org"),
                                      QStringLiteral("guard@example.org"), QStringLiteral("Test E-mail"),
                                      QStringLiteral("text"), true),
                  c.expected);
        // Every text contains the empty string, so the last row needs a check of its own for an
        // empty reason.
        if (*c.reason)
            EXPECT_TRUE(model.testFailureReason().contains(QLatin1String(c.reason)))
                << model.testFailureReason().toStdString();
        else
            EXPECT_TRUE(model.testFailureReason().isEmpty()) << model.testFailureReason().toStdString();
    }
    // The first two rows give the same reason, so one signal per row is not demanded.
    EXPECT_GE(changed.count(), 3);
    // Three rows go to this peer, but the untrusted certificate and the wrong password must end
    // before a mail is handed over.
    EXPECT_EQ(tlsPeer.CountMails(), 1u);
}

// The login is off and the recipient is ordinary, so the certificate is what separates this send
// from a successful one. It must count as a failed connection, -1, with no mail delivered.
TEST_F(EventEmailViewModelTest, AServerOutsideTheTrustedAuthoritiesIsAConnectFailure)
{
    TempDir dir;
    SmtpPeer::Options tls;
    tls.mode = "tls";
    tls.certificates = &s_certs; // its CA is not in the computer's setting
    SmtpPeer peer(dir.path(), tls);
    ASSERT_TRUE(peer.ready());
    EventEmailViewModel model(m_bridge.get());
    model.setTestTimeouts(1500ms, 1500ms);
    EXPECT_EQ(model.sendTestEmail(QStringLiteral("127.0.0.1"), QString::number(peer.port()), QString(), QString(),
                                  QStringLiteral("viewer@example.org"), QStringLiteral("guard@example.org"),
                                  QStringLiteral("Test E-mail"), QStringLiteral("text"), false),
              -1);
    EXPECT_EQ(peer.CountMails(), 0u);
}

} // namespace
} // namespace EventSetupTest
