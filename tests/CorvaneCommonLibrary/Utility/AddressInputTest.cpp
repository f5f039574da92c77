// The one check of typed addresses, ports, URLs and masks: each text is an
// address as typed or none, never a repaired one.

#include <Utility/AddressInput.h>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace {

using namespace Corvane::AddressInput;

// One row of the table. All checks are brought to the same signature, text in and verdict out, so
// a single loop can run them.
struct Case
{
    const char* what;
    // A std::function, because the table mixes plain functions with the two lambdas that bind a
    // scheme list.
    std::function<bool(const QString&)> check;
    const char* text;
    bool valid;
};

// A new rule needs only a new row. Near misses stand beside good texts on purpose: a trailing
// space, a leading zero or a port after a host name must lead to refusal, not to trimming.
TEST(AddressInput, EachTextIsTakenWholeOrRefused)
{
    const auto ldap = [](const QString& t) { return IsUrl(t, {QStringLiteral("ldap"), QStringLiteral("ldaps")}); };
    const auto web = [](const QString& t) { return IsUrl(t, {QStringLiteral("http"), QStringLiteral("https")}); };
    const std::vector<Case> cases = {
        {"IPv4", IsIPv4, "192.168.1.20", true},
        {"IPv4", IsIPv4, "0.0.0.0", true},
        {"IPv4", IsIPv4, "300.1.1.1", false},
        {"IPv4", IsIPv4, "30.1.1", false},
        {"IPv4", IsIPv4, "1.2.3.4.5", false},
        {"IPv4", IsIPv4, "010.0.0.1", false},
        {"IPv4", IsIPv4, "1.2.3.4 ", false},
        {"IPv4", IsIPv4, "", false},
        {"IPv4", IsIPv4, "1..2.3", false},
        {"IPv6", IsIPv6, "fe80::1", true},
        {"IPv6", IsIPv6, "2001:db8::8a2e:370:7334", true},
        {"IPv6", IsIPv6, "::ffff:192.0.2.1", true},
        {"IPv6", IsIPv6, "fe80::1%eth0", false},
        {"IPv6", IsIPv6, "2001:db8::g", false},
        {"IPv6", IsIPv6, "1.2.3.4", false},
        {"IPv6", IsIPv6, "[fe80::1]", false},
        {"host name", IsHostName, "nvr.example.com", true},
        {"host name", IsHostName, "smtp", true},
        {"host name", IsHostName, "mail.example.com.", true},
        {"host name", IsHostName, "300.1.1.1", false},
        {"host name", IsHostName, "-bad.example.com", false},
        {"host name", IsHostName, "bad_name.example.com", false},
        {"host name", IsHostName, "a..b", false},
        {"host name", IsHostName, "smtp.example.com:25", false},
        {"host", IsHost, "[fe80::1]", true},
        {"host", IsHost, "10.0.0.7", true},
        {"host", IsHost, "mail.example.org", true},
        {"host", IsHost, "300.1.1.1", false},
        {"host", IsHost, "10.0.0.7/24", false},
        {"host", IsHost, "", false},
        {"port", IsPort, "1", true},
        {"port", IsPort, "65535", true},
        {"port", IsPort, "0", false},
        {"port", IsPort, "65536", false},
        {"port", IsPort, "70000", false},
        {"port", IsPort, "8o", false},
        {"port", IsPort, "-80", false},
        {"port", IsPort, "", false},
        {"port", IsPort, "000080", false},
        {"mask", IsSubnetMask, "255.255.255.0", true},
        {"mask", IsSubnetMask, "255.255.252.0", true},
        {"mask", IsSubnetMask, "255.255.255.255", true},
        {"mask", IsSubnetMask, "255.0.255.0", false},
        {"mask", IsSubnetMask, "0.0.0.0", false},
        {"mask", IsSubnetMask, "255.255.256.0", false},
        {"LDAP URL", ldap, "ldap://dir.example.org", true},
        {"LDAP URL", ldap, "LDAPS://10.0.0.5:636", true},
        {"LDAP URL", ldap, "ldap://[fe80::5]:389", true},
        {"LDAP URL", ldap, "ldap://300.1.1.1", false},
        {"LDAP URL", ldap, "ldap://dir.example.org:99999", false},
        {"LDAP URL", ldap, "http://dir.example.org", false},
        {"LDAP URL", ldap, "dir.example.org", false},
        {"LDAP URL", ldap, "ldap://admin:pw@dir.example.org", false},
        {"LDAP URL", ldap, "ldap://fe80::5", false},
        {"LDAP URL", ldap, "ldap://", false},
        {"web URL", web, "https://intranet.example.com/cameras?x=1", true},
        {"web URL", web, "http://10.1.1.2:8080/", true},
        {"web URL", web, "ftp://files.example.com", false},
        {"web URL", web, "http://user@intranet", false},
        {"device URL", IsDeviceUrl, "nvr.example.com", true},
        {"device URL", IsDeviceUrl, "nvr.example.com:8080/web", true},
        {"device URL", IsDeviceUrl, "https://nvr.example.com", true},
        {"device URL", IsDeviceUrl, "http://[2001:db8::1]:8443", true},
        {"device URL", IsDeviceUrl, "nvr.exämple.com", false},
        {"device URL", IsDeviceUrl, "admin:pw@nvr.example.com", false},
        {"device URL", IsDeviceUrl, "300.1.1.1", false},
        {"device URL", IsDeviceUrl, "rtsp://nvr.example.com", false},
        {"device URL", IsDeviceUrl, "", false},
    };
    // EXPECT lets the remaining rows run after a mismatch. The text is printed in quotes so that a
    // trailing space or an empty string can be seen.
    for (const Case& c : cases)
        EXPECT_EQ(c.check(QString::fromUtf8(c.text)), c.valid) << c.what << ": \"" << c.text << "\"";
}

} // namespace
