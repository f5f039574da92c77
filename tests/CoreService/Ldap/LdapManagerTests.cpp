#include "LdapManager.h"

#include "../../CorvaneCommonLibrary/Smtp/TestCertificates.h"
#include "SilentServer.h"
#include "Support/Slapd.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;
using namespace std::chrono_literals;

const char* const kBase = kSlapdBase;
const char* const kAdminDn = kSlapdAdminDn;
const char* const kAdminPassword = kSlapdAdminPassword;
const char* const kAliceDn = kSlapdAliceDn;

class LdapManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir();
        RunCommand("mkdir -p " + s_dir->path() + "/tls " + s_dir->path() + "/plain");
        s_certs = TestCertificates::Make(s_dir->path(), "IP:127.0.0.1");
        s_tls = new Slapd(s_dir->path() + "/tls", &s_certs);
        s_plain = new Slapd(s_dir->path() + "/plain", nullptr);
    }
    static void TearDownTestSuite()
    {
        delete s_tls;
        delete s_plain;
        delete s_dir;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_tls->ready());
        ASSERT_TRUE(s_plain->ready());
        AddUser("id-alice", "alice", kAliceDn);
        AddUser("id-bob", "bob", "cn=Bob Baker,ou=people,dc=corvane,dc=test");
        AddUser("id-nodn", "nodn", "");
        m_setting.serverUrl = s_tls->LdapUrl();
    }

    void AddUser(const std::string& id, const std::string& login, const std::string& dn)
    {
        User user;
        user.userID = id;
        user.loginID = login;
        user.ldapUser = true;
        user.dn = dn;
        m_users[id] = user;
    }

    std::shared_ptr<LdapManager> Manager(bool trustTestCa = true,
                                         std::chrono::milliseconds timeout = std::chrono::milliseconds(30000))
    {
        LdapManager::Directory directory;
        directory.users = [this] { return m_users; };
        directory.setting = [this] { return m_setting; };
        LdapManager::Options options;
        if (trustTestCa)
            options.caCertificatesFile = s_certs.caFile;
        options.networkTimeout = std::min(timeout, std::chrono::milliseconds(10000));
        options.operationTimeout = timeout;
        return std::make_shared<LdapManager>(directory, options);
    }

    static std::shared_ptr<LdapConnectRequest> Browse(const std::string& url, const std::string& password,
                                                      const std::string& filter = "(objectClass=*)")
    {
        auto request = std::make_shared<LdapConnectRequest>();
        request->ldapSetting.serverUrl = url;
        request->ldapSetting.adminDN = kAdminDn;
        request->ldapSetting.adminPassword = password;
        request->ldapSetting.searchBase = std::string("ou=people,") + kBase;
        request->ldapSetting.searchFilter = filter;
        request->isSsl = url.rfind("ldaps", 0) == 0;
        return request;
    }

    std::map<std::string, User> m_users;
    LdapSetting m_setting;
    static TempDir* s_dir;
    static TestCertificates s_certs;
    static Slapd* s_tls;
    static Slapd* s_plain;
};

TempDir* LdapManagerTest::s_dir = nullptr;
TestCertificates LdapManagerTest::s_certs;
Slapd* LdapManagerTest::s_tls = nullptr;
Slapd* LdapManagerTest::s_plain = nullptr;

TEST_F(LdapManagerTest, BrowsingListsEntriesWithAnAcceptedClass)
{
    for (const std::string& url : {s_tls->LdapUrl(), s_tls->LdapsUrl()}) {
        SCOPED_TRACE(url);
        const auto response = Manager()->LdapConnect(Browse(url, kAdminPassword));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->errorCode, ErrorCode::Success);
        EXPECT_TRUE(response->connSuccess) << response->errorMessage;
        EXPECT_TRUE(response->searchSuccess) << response->errorMessage;
        EXPECT_EQ(response->errorMessage, "");
        // The organisational unit and the group are left out.
        ASSERT_EQ(response->ldapUsers.size(), 2u);
        const LdapUser& alice = response->ldapUsers[0];
        EXPECT_EQ(alice.accountName, "alice"); // "uid" wins over "sAMAccountName"
        EXPECT_EQ(alice.displayName, "Alice Archer");
        EXPECT_EQ(alice.email, "alice@corvane.test");
        EXPECT_EQ(alice.dn, kAliceDn);
        EXPECT_EQ(alice.objectClass, "inetOrgPerson");
        const LdapUser& bob = response->ldapUsers[1];
        EXPECT_EQ(bob.accountName, "bob");
        EXPECT_EQ(bob.displayName, "");
        EXPECT_EQ(bob.objectClass, "person"); // "top" is skipped
    }
}

TEST_F(LdapManagerTest, BrowsingFailures)
{
    struct Case {
        const char* name;
        std::string url;
        std::string password;
        std::string filter;
        bool connSuccess;
        const char* message; // empty: any non-empty text
    };
    const Case cases[] = {
        {"wrong admin password", s_tls->LdapUrl(), "nope", "(objectClass=*)", false, "Invalid credentials"},
        {"bad filter", s_tls->LdapUrl(), kAdminPassword, "(objectClass=*", true, "Bad search filter"},
        {"StartTLS refused", s_plain->LdapUrl(), kAdminPassword, "(objectClass=*)", false, ""},
        {"unusable URL", "nonsense://x", kAdminPassword, "(objectClass=*)", false, ""},
        {"empty URL", "", kAdminPassword, "(objectClass=*)", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = Manager()->LdapConnect(Browse(c.url, c.password, c.filter));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->errorCode, ErrorCode::Success);
        EXPECT_EQ(response->connSuccess, c.connSuccess);
        EXPECT_FALSE(response->searchSuccess);
        EXPECT_TRUE(response->ldapUsers.empty());
        if (*c.message)
            EXPECT_EQ(response->errorMessage, c.message);
        else
            EXPECT_FALSE(response->errorMessage.empty());
    }
}

TEST_F(LdapManagerTest, LogInAnswers)
{
    struct Case {
        const char* name;
        std::string url;
        std::string login;
        std::string password;
        bool trustTestCa;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"StartTLS, right password", s_tls->LdapUrl(), "alice", "alice-pw", true, ErrorCode::LdapSuccess},
        {"ldaps, right password", s_tls->LdapsUrl(), "bob", "bob-pw", true, ErrorCode::LdapSuccess},
        {"wrong password", s_tls->LdapUrl(), "alice", "bob-pw", true, ErrorCode::AuthenticationFailed},
        {"empty password", s_tls->LdapUrl(), "alice", "", true, ErrorCode::AuthenticationFailed},
        {"no DN", s_tls->LdapUrl(), "nodn", "x", true, ErrorCode::AuthenticationFailed},
        {"unknown login", s_tls->LdapUrl(), "mallory", "x", true, ErrorCode::AuthenticationFailed},
        {"StartTLS refused: no clear-text bind", s_plain->LdapUrl(), "alice", "alice-pw", true, ErrorCode::LdapFailed},
        {"untrusted certificate", s_tls->LdapUrl(), "alice", "alice-pw", false, ErrorCode::LdapFailed},
        {"untrusted certificate, ldaps", s_tls->LdapsUrl(), "alice", "alice-pw", false, ErrorCode::LdapFailed},
        {"initialize fails", "nonsense://x", "alice", "alice-pw", true, ErrorCode::LdapFailed},
        {"nobody listening", "ldap://127.0.0.1:" + std::to_string(FreeTcpPort()), "alice", "alice-pw", true,
         ErrorCode::LdapFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_setting.serverUrl = c.url;
        EXPECT_EQ(Manager(c.trustTestCa)->LogIn(c.login, c.password), c.expected);
    }
}

// The test directory, like many, answers a DN with an empty password as a
// successful unauthenticated bind; the login must still be refused.
TEST_F(LdapManagerTest, EmptyPasswordIsRefusedThoughTheServerWouldAcceptIt)
{
    std::string output;
    const int rc = RunCommand("LDAPTLS_CACERT=" + s_certs.caFile + " ldapwhoami -x -ZZ -H " + s_tls->LdapUrl()
                                  + " -D '" + kAliceDn + "' -w ''",
                              &output, true);
    EXPECT_EQ(rc, 0) << output;
    EXPECT_NE(output.find("anonymous"), std::string::npos) << output;

    m_setting.serverUrl = s_tls->LdapUrl();
    EXPECT_EQ(Manager()->LogIn("alice", ""), ErrorCode::AuthenticationFailed);
}


TEST_F(LdapManagerTest, DeadDirectoryIsBoundedByTheTimeouts)
{
    // Over "ldap" every step (StartTLS, bind, search) waits at most the
    // operation time-out. An "ldaps" server that accepts and never starts
    // the TLS handshake is not bounded: libldap does that handshake with
    // blocking reads and offers no limit for it.
    SilentServer silent;
    {
        m_setting.serverUrl = "ldap://127.0.0.1:" + std::to_string(silent.port());
        auto manager = Manager(true, 1000ms);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(manager->LogIn("alice", "alice-pw"), ErrorCode::LdapFailed);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);

        start = std::chrono::steady_clock::now();
        const auto response = manager->LdapConnect(Browse(m_setting.serverUrl, kAdminPassword));
        EXPECT_FALSE(response->connSuccess);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    }
}

} // namespace
