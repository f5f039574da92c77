// Login of LDAP users through the core against slapd on loopback: the
// directory decides, its refusals count towards the lock-out like local
// ones, an empty password is refused, and a server without StartTLS never
// sees the password in clear.

#include "CoreUsersTestSupport.h"

#include "../../CorvaneCommonLibrary/Smtp/TestCertificates.h"

#include <LdapManager.h>

namespace CorvaneUsersTest {
namespace {

using Corvane::ErrorCode;
using CorvaneTest::TestCertificates;

const char* const kAliceDn = "uid=alice,ou=people,dc=corvane,dc=test";

const char* const kData = R"(dn: dc=corvane,dc=test
objectClass: dcObject
objectClass: organization
o: Corvane Test
dc: corvane

dn: ou=people,dc=corvane,dc=test
objectClass: organizationalUnit
ou: people

dn: uid=alice,ou=people,dc=corvane,dc=test
objectClass: inetOrgPerson
uid: alice
cn: Alice Archer
sn: Archer
userPassword: alice-pw
)";

// One slapd on a free loopback port; with certificates it speaks StartTLS
// and ldaps as well. It accepts unauthenticated binds (a DN with an empty
// password), as many directories do.
class Slapd
{
public:
    Slapd(const std::string& dir, const TestCertificates* certs)
        : m_port(CorvaneTest::FreeTcpPort())
        , m_ldapsPort(certs ? CorvaneTest::FreeTcpPort() : 0)
    {
        CorvaneTest::RunCommand("mkdir -p " + dir + "/db");
        CorvaneTest::WriteFile(dir + "/data.ldif", kData);
        std::string conf;
        for (const char* schema : {"core", "cosine", "inetorgperson"})
            conf += std::string("include /etc/ldap/schema/") + schema + ".schema\n";
        conf += "pidfile " + dir + "/slapd.pid\nargsfile " + dir + "/slapd.args\n";
        conf += "modulepath /usr/lib/ldap\nmoduleload back_mdb\nallow bind_anon_dn\n";
        if (certs) {
            conf += "TLSCACertificateFile " + certs->caFile + "\nTLSCertificateFile " + certs->certFile +
                    "\nTLSCertificateKeyFile " + certs->keyFile + "\n";
        }
        conf += "database mdb\nmaxsize 10485760\nsuffix \"dc=corvane,dc=test\"\n"
                "rootdn \"cn=admin,dc=corvane,dc=test\"\nrootpw admin-pw\ndirectory " +
                dir + "/db\n";
        CorvaneTest::WriteFile(dir + "/slapd.conf", conf);
        std::string output;
        EXPECT_EQ(CorvaneTest::RunCommand("/usr/sbin/slapadd -f " + dir + "/slapd.conf -l " + dir + "/data.ldif",
                                          &output, true),
                  0)
            << output;
        std::string urls = LdapUrl() + "/";
        if (certs)
            urls += " " + LdapsUrl() + "/";
        m_process = std::make_unique<CorvaneTest::ChildProcess>(
            std::vector<std::string>{"/usr/sbin/slapd", "-d", "0", "-f", dir + "/slapd.conf", "-h", urls},
            dir + "/slapd.log");
        m_ready = CorvaneTest::WaitForPort("127.0.0.1", m_port, 10s) &&
                  (!certs || CorvaneTest::WaitForPort("127.0.0.1", m_ldapsPort, 10s));
    }
    bool ready() const { return m_ready; }
    std::string LdapUrl() const { return "ldap://127.0.0.1:" + std::to_string(m_port); }
    std::string LdapsUrl() const { return "ldaps://127.0.0.1:" + std::to_string(m_ldapsPort); }

private:
    int m_port;
    int m_ldapsPort;
    bool m_ready = false;
    std::unique_ptr<CorvaneTest::ChildProcess> m_process;
};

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

} // namespace
} // namespace CorvaneUsersTest
