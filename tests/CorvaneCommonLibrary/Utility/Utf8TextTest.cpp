#include "Utility/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

using Corvane::FirstNonUtf8Byte;

TEST(Utf8Text, FirstNonUtf8Byte)
{
    constexpr std::size_t kAll = std::string::npos;
    struct Case
    {
        std::string text;
        std::size_t expected;
    };
    const Case cases[] = {
        {"", kAll},
        {std::string("a\0b", 3), kAll},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7", kAll},   // 2, 3 and 4 bytes
        {"\xed\x9f\xbf \xee\x80\x80 \xf4\x8f\xbf\xbf", kAll}, // either side of the surrogates, U+10FFFF
        {"'\xdf'", 1},                                          // lead byte before a quote
        {"ab\xc3", 2},                                          // sequence cut by the end
        {"\xe2\x82", 0},
        {"x\x80", 1},                                           // continuation without a lead
        {"\xc0\xaf", 0},                                        // overlong "/"
        {"\xc1\xbf", 0},
        {"\xe0\x9f\xbf", 0},                                    // overlong three-byte form
        {"\xf0\x8f\xbf\xbf", 0},                                // overlong four-byte form
        {"\xed\xa0\x80", 0},                                    // surrogate U+D800
        {"\xf4\x90\x80\x80", 0},                                // past U+10FFFF
        {"\xf5\x80\x80\x80", 0},
        {"ok\xff", 2},
        {"\xe2\x28\xa1", 0},                                    // second byte not a continuation
        {"\xf0\x9f\x93\x28", 0},                                // last byte not a continuation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(FirstNonUtf8Byte(c.text), c.expected);
    }
}
