/*
 * Checks the address and ASCII tests of the CorvaneChecker singleton against fixed texts.
 */
#include "Utility/CorvaneChecker.h"

#include <gtest/gtest.h>

using Corvane::CorvaneChecker;

namespace {

TEST(CorvaneChecker, IpAddresses)
{
    // Only a bare address passes: brackets, a port or a trailing space make it invalid.
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.10", true}, {"0.0.0.0", true},      {"::1", true},           {"fe80::1:2", true},
        {"2001:db8::8a2e:370:7334", true},              {"256.1.1.1", false},    {"192.168.1", false},
        {"192.168.1.10 ", false},                       {"host.example", false}, {"", false},
        {"[::1]", false},                               {"1.2.3.4:80", false},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(CorvaneChecker::instance()->isValidIpAddress(address), valid) << address;
}

TEST(CorvaneChecker, AsciiText)
{
    EXPECT_TRUE(CorvaneChecker::instance()->isAsciiText("admin_01!~"));
    // Empty text holds no character outside ASCII, so it passes; callers that need text must check
    // for it themselves.
    EXPECT_TRUE(CorvaneChecker::instance()->isAsciiText(""));
    EXPECT_FALSE(CorvaneChecker::instance()->isAsciiText(QString::fromUtf8("caf\xc3\xa9")));
    EXPECT_FALSE(CorvaneChecker::instance()->isAsciiText(QString::fromUtf8("\xed\x95\x9c")));
}

} // namespace
