// Login of LDAP users through the core against slapd on loopback: the
// directory decides, its refusals count towards the lock-out like local
// ones, an empty password is refused, and a server without StartTLS never
// sees the password in clear.

#include "CoreUsersTestSupport.h"

#include "../../CorvaneCommonLibrary/Smtp/TestCertificates.h"

#include <LdapManager.h>

#include "Support/Slapd.h"

namespace CorvaneUsersTest {
namespace {

using Corvane::ErrorCode;
using CorvaneTest::TestCertificates;

const char* const kAliceDn = CorvaneTest::kSlapdAliceDn;
using CorvaneTest::Slapd;

class CoreLdapLoginTest : public CoreUsersFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir();
        CorvaneTest::RunCommand("mkdir -p " + s_dir->path() + "/tls " + s_dir->path() + "/plain");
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

    std::string ExtraSql() const override
    {
        return "INSERT INTO T_USER VALUES('u-lalice','lalice','','g-ops','Alice',1,'','',1,'" + std::string(kAliceDn) +
               "');";
    }

    void UseServer(const std::string& url)
    {
        m_core->RunOnCommandStrandForTest([&] {
            auto db = m_core->DatabaseManagerForTest();
            db->GetLdapSetting().serverUrl = url;
            Corvane::Core::LdapManager::Directory directory;
            directory.users = [db] { return db->GetUsers(); };
            directory.setting = [db] { return db->GetLdapSetting(); };
            Corvane::Core::LdapManager::Options options;
            options.caCertificatesFile = s_certs.caFile;
            options.networkTimeout = 5s;
            options.operationTimeout = 5s;
            m_core->SetLdapManagerForTest(std::make_shared<Corvane::Core::LdapManager>(directory, options));
        });
    }

    std::int16_t Counted(const std::string& id)
    {
        Corvane::Core::LoginLockInfo info;
        return LockOf(id, info) ? info.blocked : 0;
    }

    static TempDir* s_dir;
    static TestCertificates s_certs;
    static Slapd* s_tls;
    static Slapd* s_plain;
};

TempDir* CoreLdapLoginTest::s_dir = nullptr;
TestCertificates CoreLdapLoginTest::s_certs;
Slapd* CoreLdapLoginTest::s_tls = nullptr;
Slapd* CoreLdapLoginTest::s_plain = nullptr;

TEST_F(CoreLdapLoginTest, DirectoryDecidesAndRefusalsAreCounted)
{
    ASSERT_TRUE(s_tls->ready() && s_plain->ready());
    struct Case
    {
        const char* name;
        std::string url;
        std::string password;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"wrong password over StartTLS", s_tls->LdapUrl(), "wrong", ErrorCode::AuthenticationFailed},
        // An empty simple bind is unauthenticated and the server would
        // accept it: refused before the server is asked.
        {"empty password", s_tls->LdapUrl(), "", ErrorCode::AuthenticationFailed},
        // No StartTLS on the server: the password is not sent in clear.
        {"server without StartTLS", s_plain->LdapUrl(), "alice-pw", ErrorCode::LdapFailed},
        {"wrong password over ldaps", s_tls->LdapsUrl(), "wrong", ErrorCode::AuthenticationFailed},
    };
    std::int16_t counted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseServer(c.url);
        const auto answer = Login("lalice", c.password);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, c.expected);
        EXPECT_TRUE(answer->isLdapUser);
        EXPECT_EQ(answer->userID, "u-lalice");
        EXPECT_EQ(Counted("lalice"), ++counted);
        EXPECT_EQ(SessionLoginID(), "");
    }
    // The fifth refusal of any kind locks the id.
    UseServer(s_tls->LdapUrl());
    EXPECT_EQ(Login("lalice", "")->errorCode, ErrorCode::AuthenticationFailed);
    const auto locked = Login("lalice", "alice-pw");
    EXPECT_EQ(locked->errorCode, ErrorCode::AccountBlocked);
    EXPECT_EQ(locked->lockedSeconds, 31);
}

TEST_F(CoreLdapLoginTest, RightPasswordLogsInOverStartTlsAndLdaps)
{
    ASSERT_TRUE(s_tls->ready());
    for (const std::string& url : {s_tls->LdapUrl(), s_tls->LdapsUrl()}) {
        SCOPED_TRACE(url);
        UseServer(url);
        EXPECT_EQ(Login("lalice", "wrong")->errorCode, ErrorCode::AuthenticationFailed);
        const auto answer = Login("lalice", "alice-pw");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, ErrorCode::Success);
        EXPECT_TRUE(answer->isLdapUser);
        EXPECT_EQ(SessionLoginID(), "lalice");
        EXPECT_EQ(Counted("lalice"), 0);
    }
}

// The core's own directory client (not a test's) trusts the server only once
// it is given the extra authority, over StartTLS and ldaps alike.
TEST_F(CoreLdapLoginTest, TheCoresDirectoryClientTrustsTheExtraAuthorityItIsGiven)
{
    ASSERT_TRUE(s_tls->ready());
    for (const std::string& url : {s_tls->LdapUrl(), s_tls->LdapsUrl()}) {
        SCOPED_TRACE(url);
        m_core->RunOnCommandStrandForTest([&] { m_core->DatabaseManagerForTest()->GetLdapSetting().serverUrl = url; });
        m_core->SetLdapCaCertificatesFile("");
        EXPECT_EQ(Login("lalice", "alice-pw")->errorCode, ErrorCode::LdapFailed);
        m_core->SetLdapCaCertificatesFile(s_certs.caFile);
        const auto answer = Login("lalice", "alice-pw");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, ErrorCode::Success);
        EXPECT_EQ(SessionLoginID(), "lalice");
    }
}

} // namespace
} // namespace CorvaneUsersTest
