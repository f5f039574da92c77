/*
 * Builds a small LDAP directory on disk and runs a slapd process over it. The constructor does
 * everything in a fixed order: it picks the ports, writes schema, entries and config, loads the
 * entries with slapadd, then starts the daemon and waits for its ports. The loading comes first
 * because slapadd writes straight into the database files that the server then opens. Failures on
 * the way are recorded without stopping the test, so callers check ready() before they use the
 * URLs.
 */
#include "Slapd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace CorvaneTest {

using namespace std::chrono_literals;

namespace {

// An auxiliary class that lets test entries carry sAMAccountName.
const char* const kTestSchema = R"(attributetype ( 1.3.6.1.4.1.55555.1.1 NAME 'sAMAccountName'
  EQUALITY caseIgnoreMatch SUBSTR caseIgnoreSubstringsMatch
  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
objectclass ( 1.3.6.1.4.1.55555.2.1 NAME 'testAccount' SUP top AUXILIARY MAY sAMAccountName )
)";

// Alice is named by uid and Bob by cn with no uid or mail, so the two entries exercise different
// lookups. Alice's sAMAccountName (alice.sam) differs from her uid on purpose of telling the
// attributes apart.
const char* const kData = R"(dn: dc=corvane,dc=test
objectClass: dcObject
objectClass: organization
o: Corvane Test
dc: corvane

dn: ou=people,dc=corvane,dc=test
objectClass: organizationalUnit
ou: people

dn: uid=alice,ou=people,dc=corvane,dc=test
objectClass: top
objectClass: inetOrgPerson
objectClass: testAccount
uid: alice
sAMAccountName: alice.sam
cn: Alice Archer
sn: Archer
displayName: Alice Archer
mail: alice@corvane.test
userPassword: alice-pw

dn: cn=Bob Baker,ou=people,dc=corvane,dc=test
objectClass: top
objectClass: person
objectClass: testAccount
cn: Bob Baker
sn: Baker
sAMAccountName: bob
userPassword: bob-pw

dn: cn=staff,ou=people,dc=corvane,dc=test
objectClass: top
objectClass: groupOfNames
cn: staff
member: uid=alice,ou=people,dc=corvane,dc=test
)";

// Each record starts with a newline: kData ends in one already, so the pair makes the blank line
// that separates LDIF records. A count of 0 gives an empty string and leaves kData as it is.
std::string ExtraUsers(int count)
{
    std::string ldif;
    // The largest int has 10 digits, so the longest name is 4 + 10 characters plus the terminator,
    // 15 bytes.
    char uid[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(uid, sizeof uid, "user%05d", i);
        const std::string name(uid);
        ldif += "\ndn: uid=" + name + ",ou=people,dc=corvane,dc=test\nobjectClass: top\nobjectClass: inetOrgPerson\n"
                "uid: " + name + "\ncn: User " + name + "\nsn: " + name + "\ndisplayName: User " + name +
                "\nmail: " + name + "@corvane.test\nuserPassword: user-pw\n";
    }
    return ldif;
}

} // namespace

Slapd::Slapd(const std::string& dir, const TestCertificates* certs, int extraUsers)
    : m_ldapPort(FreeTcpPort())
    , m_ldapsPort(certs ? FreeTcpPort() : 0)
{
    WriteFile(dir + "/test.schema", kTestSchema);
    WriteFile(dir + "/data.ldif", std::string(kData) + ExtraUsers(extraUsers));
    RunCommand("mkdir -p " + dir + "/db");
    std::string conf;
    // The order matters: inetorgperson builds on definitions from core and cosine.
    for (const char* schema : {"core", "cosine", "inetorgperson", "nis"})
        conf += std::string("include /etc/ldap/schema/") + schema + ".schema\n";
    conf += "include " + dir + "/test.schema\n";
    conf += "pidfile " + dir + "/slapd.pid\nargsfile " + dir + "/slapd.args\n";
    conf += "modulepath /usr/lib/ldap\nmoduleload back_mdb\n";
    // Lets the server accept an unauthenticated bind (a DN with an empty
    // password), as many directories do: the client must refuse it.
    conf += "allow bind_anon_dn\n";
    if (certs) {
        conf += "TLSCACertificateFile " + certs->caFile + "\n";
        conf += "TLSCertificateFile " + certs->certFile + "\n";
        conf += "TLSCertificateKeyFile " + certs->keyFile + "\n";
    }
    if (extraUsers > 0)
        conf += "sizelimit unlimited\n";
    // From the database line on, the settings belong to that database, so suffix, rootdn, rootpw
    // and directory must follow it. maxsize caps the mdb file: 1 GiB with extra users, otherwise
    // 10 MiB.
    conf += extraUsers > 0 ? "database mdb\nmaxsize 1073741824\n" : "database mdb\nmaxsize 10485760\n";
    conf += std::string("suffix \"") + kSlapdBase + "\"\n";
    conf += std::string("rootdn \"") + kSlapdAdminDn + "\"\n";
    conf += std::string("rootpw ") + kSlapdAdminPassword + "\n";
    conf += "directory " + dir + "/db\n";
    WriteFile(dir + "/slapd.conf", conf);

    std::string output;
    // A large directory is loaded in quick mode (no consistency checks of
    // the generated entries, which are all well-formed).
    const std::string slapadd = extraUsers > 0 ? "/usr/sbin/slapadd -q -f " : "/usr/sbin/slapadd -f ";
    const int rc = RunCommand(slapadd + dir + "/slapd.conf -l " + dir + "/data.ldif", &output, true);
    EXPECT_EQ(rc, 0) << output;

    std::string urls = "ldap://127.0.0.1:" + std::to_string(m_ldapPort) + "/";
    if (certs)
        urls += " ldaps://127.0.0.1:" + std::to_string(m_ldapsPort) + "/";
    // Giving -d, even with level 0, keeps slapd in the foreground, so the child process held here
    // is the server itself.
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/sbin/slapd", "-d", "0", "-f", dir + "/slapd.conf", "-h", urls},
        dir + "/slapd.log");
    m_ready = WaitForPort("127.0.0.1", m_ldapPort, 10s) && (!certs || WaitForPort("127.0.0.1", m_ldapsPort, 10s));
    EXPECT_TRUE(m_ready) << ReadFile(dir + "/slapd.log");
}

} // namespace CorvaneTest
