#pragma once

// One slapd of our own on free loopback ports, with a generated config and a
// small directory (alice, Bob and the group staff) in a temporary folder.
// With certificates it also speaks ldaps and StartTLS.

#include "../../CorvaneCommonLibrary/Smtp/TestCertificates.h"
#include "TestSupport.h"

#include <memory>
#include <string>

namespace CorvaneTest {

inline const char* const kSlapdBase = "dc=corvane,dc=test";
inline const char* const kSlapdAdminDn = "cn=admin,dc=corvane,dc=test";
inline const char* const kSlapdAdminPassword = "admin-pw";
inline const char* const kSlapdAliceDn = "uid=alice,ou=people,dc=corvane,dc=test";

class Slapd
{
public:
    // `extraUsers`: that many more people (uid=user00001 ... with a display
    // name, a mail address and the password "user-pw") for benchmarks; the
    // server then answers searches of any size.
    Slapd(const std::string& dir, const TestCertificates* certs, int extraUsers = 0);

    bool ready() const { return m_ready; }
    std::string LdapUrl() const { return "ldap://127.0.0.1:" + std::to_string(m_ldapPort); }
    std::string LdapsUrl() const { return "ldaps://127.0.0.1:" + std::to_string(m_ldapsPort); }

private:
    int m_ldapPort;
    int m_ldapsPort;
    bool m_ready = false;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace CorvaneTest
