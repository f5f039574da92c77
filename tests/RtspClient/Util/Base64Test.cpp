/*
 * Checks Base64 in both directions against fixed pairs, the decoder's tolerance of untidy input,
 * and the form and freshness of session cookies.
 */
#include "Util/Base64.h"
#include "Util/SessionCookie.h"

#include <gtest/gtest.h>

#include <set>

using namespace Corvane::Rtsp;

TEST(Base64, EncodeTable)
{
    // The last case covers both symbols of the alphabet: 00 ff fe splits into the sextets 0, 15,
    // 63, 62, giving "AP/+". Its explicit length keeps the leading zero byte.
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xff\xfe", 3), "AP/+"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
        EXPECT_EQ(Base64Decode(c.out), c.in) << c.out;
    }
}

TEST(Base64, DecodeSkipsBlanksAndStopsOutsideAlphabet)
{
    // In "Zg=" the two sextets hold 12 bits: the first 8 give "f" and the other 4 are dropped,
    // despite the missing second "=".
    const struct {
        std::string in, out;
    } cases[] = {
        {"Zm9v YmFy", "foobar"},
        {"Zm\r\n9vYm\tFy", "foobar"},
        {"Zg=", "f"},
        {"Z=g==", "f"},             // "=" is skipped wherever it stands
        {"Zm9v!YmFy", "foo"},       // stops at the first character outside the alphabet
        {"Zm9v\xc3YmFy", "foo"},    // high bit set
        {"Z", ""},                  // a lone sextet yields no byte
        {"!", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64Decode(c.in), c.out) << c.in;
}

TEST(SessionCookie, ThirtyTwoLowercaseHexDigitsFreshEachTime)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string cookie = MakeSessionCookie();
        ASSERT_EQ(cookie.size(), 32u);
        EXPECT_EQ(cookie.find_first_not_of("0123456789abcdef"), std::string::npos) << cookie;
        seen.insert(cookie);
    }
    // A repeated cookie would leave the set smaller than 50.
    EXPECT_EQ(seen.size(), 50u);
}
