#include "cgis/NameValueText.h"

#include <gtest/gtest.h>

#include <climits>

using Corvane::Device::NameValueText;
using Corvane::Device::tryStoi;
using Corvane::Device::tryStoiWhole;

namespace {
using Pairs = std::vector<std::pair<std::string, std::string>>;

NameValueText Parsed(const std::string& body)
{
    NameValueText t;
    EXPECT_TRUE(t.parse(body));
    return t;
}
} // namespace

TEST(NameValueTextTest, Lines)
{
    struct Case {
        std::string body;
        Pairs list;
    } cases[] = {
        {"Model=X\r\nCGIVersion=2.5.4\r\n", {{"Model", "X"}, {"CGIVersion", "2.5.4"}}},
        {"A=1\nA=2", {{"A", "1"}, {"A", "2"}}},
        {" \tKey  =  some value \t\r\n", {{"Key", "some value"}}},
        {"Url=http://h/p?a=b&c=d\n", {{"Url", "http://h/p?a=b&c=d"}}},
        {"\"comment=with equals\nB=2\n", {{"B", "2"}}},
        {"no equals sign\n\n\r\nC=3", {{"C", "3"}}},
        {"=empty key\nD=\n", {{"", "empty key"}, {"D", ""}}},
        {"", {}},
        {"\n\n\n", {}},
        {std::string("E=a\0b\n", 6), {{"E", std::string("a\0b", 3)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        NameValueText t = Parsed(c.body);
        EXPECT_EQ(t.m_valueList, c.list);
        for (const auto& [key, value] : c.list)
            EXPECT_TRUE(t.m_valueMap.count(key));
        EXPECT_LE(t.m_valueMap.size(), t.m_valueList.size());
    }
    // The first line of a key wins in the map.
    EXPECT_EQ(Parsed("A=1\nA=2").getString("A"), "1");
}

TEST(NameValueTextTest, ParseAddsAndClearEmpties)
{
    NameValueText t;
    t.parse("A=1\n");
    t.parse("A=2\nB=3\n");
    EXPECT_EQ(t.m_valueList.size(), 3u);
    EXPECT_EQ(t.getString("A"), "1");
    t.clear();
    EXPECT_TRUE(t.m_valueList.empty());
    EXPECT_TRUE(t.m_valueMap.empty());
}

TEST(NameValueTextTest, Getters)
{
    const NameValueText t = Parsed("T1=True\nT2=true\nT3=TRUE\nF1=False\nF2=1\nF3=yes\nF4=\n"
                                   "Letters=abc\nBlanks=  42\nTail=7x\nLong=12345678901\nNeg=-5\n");
    for (const char* key : {"T1", "T2", "T3"})
        EXPECT_TRUE(t.getBool(key, false)) << key;
    for (const char* key : {"F1", "F2", "F3", "F4"})
        EXPECT_FALSE(t.getBool(key, true)) << key;
    EXPECT_TRUE(t.getBool("Absent", true));
    EXPECT_FALSE(t.getBoolOptional("Absent").has_value());
    EXPECT_EQ(t.getBoolOptional("F4"), false);

    const std::pair<const char*, int> ints[] = {
        {"Absent", 0}, {"Letters", -1}, {"Blanks", 42}, {"Tail", 7}, {"Long", -1}, {"Neg", -5}, {"F4", -1}};
    for (const auto& [key, expected] : ints)
        EXPECT_EQ(t.getInt(key), expected) << key;
    EXPECT_FALSE(t.getIntOptional("Absent").has_value());
    EXPECT_EQ(t.getIntOptional("Letters"), -1);

    EXPECT_EQ(t.getString("Absent"), "");
    EXPECT_FALSE(t.getStringOptional("Absent").has_value());
    EXPECT_EQ(t.getStringOptional("F4"), std::string());
}

TEST(NameValueTextTest, TryStoiWhole)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"3", true, 3},      {"+3", true, 3},   {"-3", true, -3},        {"007", true, 7},
        {"3x", false, 600},  {"3 ", false, 600}, {" 3", false, 600},     {"1.5", false, 600},
        {"", false, 600},    {"-", false, 600},  {"+-3", false, 600},    {"2147483648", false, 600},
        {"2147483647", true, INT_MAX},
    };
    for (const auto& c : cases) {
        int value = 123;
        EXPECT_EQ(tryStoiWhole(c.text, value, 600), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(NameValueTextTest, TryStoi)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"", false, 600},           {"abc", false, 600},       {"-", false, 600},
        {"+", false, 600},          {" + 5", false, 600},      {"12abc", true, 12},
        {" \t\n\v\f\r7", true, 7},  {"+8", true, 8},           {"-0", true, 0},
        {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN},
        {"2147483648", false, 600}, {"-2147483649", false, 600},
        {"99999999999999999999999999", false, 600}, {"007", true, 7}, {"1.5", true, 1},
    };
    for (const auto& c : cases) {
        int value = 123;
        EXPECT_EQ(tryStoi(c.text, value, 600), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}
