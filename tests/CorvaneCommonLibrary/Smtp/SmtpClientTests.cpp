/*
 * Runs SmtpClient against servers on the loopback address and compares what the client reports
 * with what the server recorded. SmtpPeer plays a mail server in a chosen security mode and keeps
 * the mails and login attempts it received; SilentServer and an unused port stand for servers that
 * do not answer or do not exist. The client is used in a fixed order: trust and credentials are
 * set first, then connectToHost, login where wanted, sendMail and quit. Refusals are checked on
 * both sides, since a false return alone would not show that nothing was sent.
 */
#include "Smtp/SmtpClient.h"

#include "SmtpPeer.h"
#include "SilentServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Corvane;
using namespace CorvaneTest;

class SmtpClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_certDir = new TempDir();
        s_certs = TestCertificates::Make(s_certDir->path(), "IP:127.0.0.1,DNS:localhost");
        s_wrongHost = TestCertificates::Make(s_certDir->path(), "DNS:mail.elsewhere.test", "wronghost");
    }
    static void TearDownTestSuite()
    {
        // Deleted here and not left to static destruction, so the directory object goes as soon as
        // the suite's last test is done.
        delete s_certDir;
        s_certDir = nullptr;
    }

    // A message with the parts that are easily damaged on the way: non-ASCII letters in the
    // sender's name and subject, brackets and a slash in the name, and body lines that begin with
    // dots.
    static MimeMessage Message()
    {
        MimeMessage message(true);
        message.setSender(EmailAddress("viewer@example.org", QString::fromUtf8("Corvane Viewer[pc/öperator]")));
        message.addRecipient(EmailAddress("guard@example.org", "guard@example.org"));
        message.setSubject(QString::fromUtf8("Motion – Eingang"));
        MimeText text;
        // A line starting with a dot needs an extra one on the wire, because a lone dot ends the
        // message in SMTP. ".leading dot" therefore travels as "..leading dot", and "..two dots"
        // with three.
        text.setText(QString::fromUtf8("Rule Name: r1\r\n.leading dot\r\n..two dots\r\n\r\n"));
        message.addPart(text);
        return message;
    }

    TempDir m_dir;
    static TempDir* s_certDir;
    static TestCertificates s_certs;
    static TestCertificates s_wrongHost;
};

TempDir* SmtpClientTest::s_certDir = nullptr;
TestCertificates SmtpClientTest::s_certs;
TestCertificates SmtpClientTest::s_wrongHost;

TEST_F(SmtpClientTest, SendsInEverySecurityMode)
{
    struct Case {
        const char* mode;
        SmtpClient::ConnectionType type;
        bool auth;
        bool onlyLogin;
        const char* mechanism;
    };
    // Covers each connection type with and without a login, except STARTTLS, which is tried with
    // two mechanisms instead. The last row restricts the peer to LOGIN, so the client has to
    // choose by what is offered and not insist on PLAIN.
    const Case cases[] = {
        {"plain", SmtpClient::TcpConnection, false, false, ""},
        {"plain", SmtpClient::TcpConnection, true, false, "PLAIN"},
        {"tls", SmtpClient::SslConnection, true, false, "PLAIN"},
        {"tls", SmtpClient::SslConnection, false, false, ""},
        {"starttls", SmtpClient::TlsConnection, true, false, "PLAIN"},
        {"starttls", SmtpClient::TlsConnection, true, true, "LOGIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.auth ? " auth " : " ") + c.mechanism);
        TempDir dir;
        SmtpPeer::Options options;
        options.mode = c.mode;
        options.certificates = &s_certs;
        options.onlyLogin = c.onlyLogin;
        if (c.auth) {
            options.user = "mailer";
            options.password = "s3cret pw";
        }
        SmtpPeer peer(dir.path(), options);
        ASSERT_TRUE(peer.ready());

        SmtpClient client("127.0.0.1", peer.port(), c.type);
        client.setCaCertificatesFile(QString::fromStdString(s_certs.caFile));
        // Credentials are set even where the case has no login. Setting them must not cause one by
        // itself: the mail has to arrive unauthenticated when login() was not called.
        client.setUser("mailer");
        client.setPassword("s3cret pw");
        ASSERT_TRUE(client.connectToHost()) << client.lastError().toStdString();
        EXPECT_EQ(client.isEncrypted(), c.type != SmtpClient::TcpConnection);
        if (c.auth) {
            ASSERT_TRUE(client.login()) << client.lastError().toStdString();
        }
        ASSERT_TRUE(client.sendMail(Message())) << client.lastError().toStdString();
        client.quit();

        // The mail is read from the peer's own record, so the checks below see what arrived and
        // not what the client believes it sent.
        const auto mails = peer.WaitForMails(1);
        ASSERT_EQ(mails.size(), 1u);
        const StoredMail& m = mails[0];
        EXPECT_EQ(m.mailFrom, "viewer@example.org");
        EXPECT_EQ(m.rcptTos, std::vector<std::string>{"guard@example.org"});
        EXPECT_EQ(m.fromAddress, "viewer@example.org");
        EXPECT_EQ(m.fromName, "Corvane Viewer[pc/öperator]");
        EXPECT_EQ(m.to, std::vector<std::string>{"guard@example.org"});
        EXPECT_EQ(m.subject, "Motion – Eingang");
        // The peer removed the dot-stuffing: the text arrives as written.
        EXPECT_EQ(m.body, "Rule Name: r1\n.leading dot\n..two dots\n\n");
        // The body above is compared with plain \n line ends, so it would not show a line sent
        // without its \r; this flag does.
        EXPECT_FALSE(m.bareLf);
        EXPECT_EQ(m.authenticated, c.auth);
        EXPECT_EQ(m.encrypted, c.type != SmtpClient::TcpConnection);
        if (c.auth) {
            // The whole log is compared, so a second or failed attempt would show up too. For the
            // second row it reads "PLAIN ok encrypted=False" and a line end.
            EXPECT_EQ(peer.authLog(), std::string(c.mechanism) + " ok encrypted="
                                          + (c.type == SmtpClient::TcpConnection ? "False" : "True") + "\n");
        }
    }
}

// A server that cannot be verified, or that will not encrypt, never sees the
// login or the message.
TEST_F(SmtpClientTest, RefusesUnverifiedOrUnencryptedServers)
{
    struct Case {
        const char* name;
        const char* mode;
        SmtpClient::ConnectionType type;
        const TestCertificates* served;
        bool trustCa;
    };
    // Each row has one thing wrong. The wrong-host rows trust the CA that issued the certificate,
    // so only the name can cause the refusal; the untrusted rows use the right name but leave the
    // CA unset.
    const Case cases[] = {
        {"STARTTLS not offered", "plain", SmtpClient::TlsConnection, nullptr, true},
        {"untrusted CA, implicit TLS", "tls", SmtpClient::SslConnection, &s_certs, false},
        {"untrusted CA, STARTTLS", "starttls", SmtpClient::TlsConnection, &s_certs, false},
        {"wrong host name, implicit TLS", "tls", SmtpClient::SslConnection, &s_wrongHost, true},
        {"wrong host name, STARTTLS", "starttls-optional", SmtpClient::TlsConnection, &s_wrongHost, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SmtpPeer::Options options;
        options.mode = c.mode;
        options.certificates = c.served;
        options.user = "mailer";
        options.password = "pw";
        SmtpPeer peer(dir.path(), options);
        ASSERT_TRUE(peer.ready());

        SmtpClient client("127.0.0.1", peer.port(), c.type);
        // Where the peer serves no certificate, the suite's CA is set, so a missing CA cannot be
        // what makes the "STARTTLS not offered" row fail.
        if (c.trustCa)
            client.setCaCertificatesFile(QString::fromStdString(c.served ? c.served->caFile : s_certs.caFile));
        client.setUser("mailer");
        client.setPassword("pw");
        EXPECT_FALSE(client.connectToHost());
        EXPECT_FALSE(client.lastError().isEmpty());
        // Called despite the failed connection: both must refuse and must not open a connection of
        // their own. The empty log and the mail count of 0 confirm it from the server's side.
        EXPECT_FALSE(client.login());
        EXPECT_FALSE(client.sendMail(Message()));
        EXPECT_EQ(peer.authLog(), "");
        EXPECT_EQ(peer.CountMails(), 0u);
    }
}

TEST_F(SmtpClientTest, WrongPasswordFailsLogin)
{
    SmtpPeer::Options options;
    options.mode = "tls";
    options.certificates = &s_certs;
    options.user = "mailer";
    options.password = "right";
    SmtpPeer peer(m_dir.path(), options);
    SmtpClient client("127.0.0.1", peer.port(), SmtpClient::SslConnection);
    client.setCaCertificatesFile(QString::fromStdString(s_certs.caFile));
    client.setUser("mailer");
    client.setPassword("wrong");
    ASSERT_TRUE(client.connectToHost()) << client.lastError().toStdString();
    EXPECT_FALSE(client.login());
    // "wrong" is the password itself here, so this checks that the error text does not reveal it.
    // The client's own wording for this failure therefore cannot contain that word either.
    EXPECT_FALSE(client.lastError().contains("wrong"));
    // Exactly one line: the client tried once and did not repeat the refused password with another
    // mechanism.
    EXPECT_EQ(peer.authLog(), "PLAIN bad encrypted=True\n");
}

// Without an AUTH offer (here: none before TLS) the library would go on
// unauthenticated; the operator asked for a login, so that is a failed login.
TEST_F(SmtpClientTest, LoginFailsWhereTheServerOffersNoAuth)
{
    SmtpPeer::Options options;
    options.user = "mailer";
    options.password = "pw";
    options.authOnlyTls = true;
    SmtpPeer peer(m_dir.path(), options);
    ASSERT_TRUE(peer.ready());
    SmtpClient client("127.0.0.1", peer.port(), SmtpClient::TcpConnection);
    client.setUser("mailer");
    client.setPassword("pw");
    ASSERT_TRUE(client.connectToHost()) << client.lastError().toStdString();
    EXPECT_FALSE(client.login());
    EXPECT_TRUE(client.lastError().contains("AUTH")) << client.lastError().toStdString();
    // A failed login also blocks sending on the open connection. Without any login() call sending
    // is allowed, as the cases without auth in SendsInEverySecurityMode show, so the client has to
    // remember the failure.
    EXPECT_FALSE(client.sendMail(Message()));
    EXPECT_EQ(peer.authLog(), "");
    EXPECT_EQ(peer.CountMails(), 0u);
}

// The stored server name becomes the host of a URL and nothing else: it
// cannot bring its own port, user or path.
TEST_F(SmtpClientTest, ServerNameIsOnlyEverAHost)
{
    SmtpPeer peer(m_dir.path(), SmtpPeer::Options{});
    ASSERT_TRUE(peer.ready());
    const std::string port = std::to_string(peer.port());
    struct Case { std::string host; const char* error; };
    // The first row carries the port of a running peer, while the client is given a different,
    // unused one. If the host text were pasted into the URL unchecked, its port could take effect
    // and the connection might succeed.
    const Case cases[] = {
        {"127.0.0.1:" + port, "invalid server address"},
        {"mailer@127.0.0.1", "invalid server address"},
        {"127.0.0.1/x", "invalid server address"},
        {"127.0.0.1 x", "invalid server address"},
        {"", "invalid server address"},
        {"::1", "cannot connect"}, // an IPv6 literal is a host; nothing listens there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        SmtpClient client(QString::fromStdString(c.host), FreeTcpPort(), SmtpClient::TcpConnection);
        EXPECT_FALSE(client.connectToHost());
        // The text tells the two stages apart: a malformed name is rejected as an address, while
        // "::1" passes that check and fails on connecting.
        EXPECT_TRUE(client.lastError().contains(c.error)) << client.lastError().toStdString();
    }
    EXPECT_EQ(peer.CountMails(), 0u);
}

// A refused connection has to be reported as it happens and not only when a time-out runs out,
// hence the limit of 2 seconds. steady_clock is used so that a change of the system time cannot
// distort the measurement.
TEST_F(SmtpClientTest, ClosedPortFailsAtOnce)
{
    const int port = FreeTcpPort();
    SmtpClient client("127.0.0.1", port, SmtpClient::SslConnection);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.connectToHost());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(client.lastError().contains("cannot connect")) << client.lastError().toStdString();
}


TEST_F(SmtpClientTest, SilentServerTimesOutOrIsAborted)
{
    SilentServer server;
    {
        SmtpClient client("127.0.0.1", server.port(), SmtpClient::TcpConnection);
        // Short limits make the silent case end quickly. The second block leaves them at their
        // defaults, so there only abort() can end the wait early enough.
        client.setTimeouts(std::chrono::milliseconds(500), std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(client.connectToHost());
        // Far under the default time-outs, with room for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    {
        SmtpClient client("127.0.0.1", server.port(), SmtpClient::SslConnection);
        // abort() comes from a second thread because connectToHost blocks this one. The 200 ms
        // give the call time to be waiting on the server, so that a wait in progress is what gets
        // interrupted.
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            client.abort();
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(client.connectToHost());
        // Far under the default time-outs, with room for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // The thread holds a reference to `client`, so it must end before the client's scope does.
        // Destroying a std::thread that was not joined would also terminate the program, so no
        // fatal assertion may return before this line.
        stopper.join();
    }
}

// Each failure says why, for the operator: a plain relay or a STARTTLS port
// where TLS from the start is asked, an untrusted certificate, nothing
// listening, silence, a refused login or mail. The step that fails is the
// one named; the ones before it pass.
TEST_F(SmtpClientTest, EachFailureSaysWhy)
{
    using Failure = SmtpClient::Failure;
    // The step at which a case is expected to stop; Sent means that none fails.
    enum Step { Connect, Login, Send, Sent };
    struct Case {
        const char* name;
        const char* mode; // of the peer; "closed", "silent": no SMTP peer
        const TestCertificates* served;
        bool trustCa;
        const char* password;
        const char* recipient;
        Step failsAt;
        Failure failure;
    };
    // The client asks for TLS from the start in each row, which is why the plain and the STARTTLS
    // peer both count as ClearTextServer. The other rows vary the certificate, the reachability,
    // the password or the recipient, one at a time.
    const Case cases[] = {
        {"plain relay", "plain", nullptr, true, "pw", "guard@example.org", Connect, Failure::ClearTextServer},
        {"STARTTLS port", "starttls", &s_certs, true, "pw", "guard@example.org", Connect, Failure::ClearTextServer},
        {"untrusted CA", "tls", &s_certs, false, "pw", "guard@example.org", Connect, Failure::CertificateNotTrusted},
        {"wrong host name", "tls", &s_wrongHost, true, "pw", "guard@example.org", Connect,
         Failure::CertificateNotTrusted},
        {"nothing listening", "closed", nullptr, true, "pw", "guard@example.org", Connect, Failure::Unreachable},
        {"silent server", "silent", nullptr, true, "pw", "guard@example.org", Connect, Failure::TimedOut},
        {"wrong password", "tls", &s_certs, true, "wrong", "guard@example.org", Login, Failure::LoginRefused},
        {"refused recipient", "tls", &s_certs, true, "pw", "nobody@example.org", Send, Failure::MailRefused},
        {"sent", "tls", &s_certs, true, "pw", "guard@example.org", Sent, Failure::None},
    };
    SilentServer silent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Stays null for "closed" and "silent", so the mail count at the end is skipped there.
        // Declared after `dir`, it is destroyed before the directory the peer was given.
        std::unique_ptr<SmtpPeer> peer;
        // `mode` is a C string, so it is compared through std::string; == on two pointers would
        // compare addresses. For real peers this port is replaced below.
        int port = c.mode == std::string("closed") ? FreeTcpPort() : silent.port();
        if (c.mode != std::string("closed") && c.mode != std::string("silent")) {
            SmtpPeer::Options options;
            options.mode = c.mode;
            options.certificates = c.served;
            options.user = "mailer";
            options.password = "pw";
            options.refuseRecipient = "nobody@example.org";
            peer = std::make_unique<SmtpPeer>(dir.path(), options);
            ASSERT_TRUE(peer->ready());
            port = peer->port();
        }
        SmtpClient client("127.0.0.1", port, SmtpClient::SslConnection);
        // Bounds the "silent" row, which can only end by time-out. The other rows must finish each
        // wait within the same 800 ms.
        client.setTimeouts(std::chrono::milliseconds(800), std::chrono::milliseconds(800));
        if (c.trustCa)
            client.setCaCertificatesFile(QString::fromStdString(c.served ? c.served->caFile : s_certs.caFile));
        client.setUser("mailer");
        client.setPassword(c.password);
        MimeMessage message(true);
        message.setSender(EmailAddress("viewer@example.org", "viewer"));
        message.addRecipient(EmailAddress(c.recipient, c.recipient));
        message.setSubject("s");
        MimeText text;
        text.setText("t\r\n");
        message.addPart(text);

        const bool connected = client.connectToHost();
        EXPECT_EQ(connected, c.failsAt != Connect) << client.lastError().toStdString();
        // && stops at the first failing step, and each check is made only if the step before it
        // passed. For "wrong password", connected is true, loggedIn is false as expected, sendMail
        // is not called, and failure() still holds LoginRefused.
        const bool loggedIn = connected && client.login();
        if (connected)
            EXPECT_EQ(loggedIn, c.failsAt != Login) << client.lastError().toStdString();
        const bool sent = loggedIn && client.sendMail(message);
        if (loggedIn)
            EXPECT_EQ(sent, c.failsAt == Sent) << client.lastError().toStdString();
        EXPECT_EQ(client.failure(), c.failure) << SmtpClient::failureName(client.failure()) << ": "
                                               << client.lastError().toStdString();
        if (c.failure != Failure::None)
            EXPECT_NE(std::string(SmtpClient::failureText(client.failure())), "");
        if (peer)
            EXPECT_EQ(peer->CountMails(), c.failsAt == Sent ? 1u : 0u);
    }
    EXPECT_NE(std::string(SmtpClient::failureText(Failure::ClearTextServer)).find("TLS from the start (SMTPS)"),
              std::string::npos);
    // Names survive a round trip; an unknown one is Other.
    for (int i = int(Failure::None); i <= int(Failure::Other); ++i)
        EXPECT_EQ(SmtpClient::failureFromName(SmtpClient::failureName(Failure(i))), Failure(i)) << i;
    // The loop above goes through the causes by number, so None has to stay the first enumerator
    // and Other the last, without gaps. A cause added after Other would not be tested.
    EXPECT_EQ(SmtpClient::failureFromName("NoSuchCause"), Failure::Other);
}

} // namespace
