/*
 * Pins the exact text JsonWriter produces and checks, where a value goes back in, that JsonReader
 * returns it. Each test fills a fresh writer through chained calls and takes the finished text
 * from GetString. The call order alone sets the nesting, so the tests also cover a key without a
 * value and an End call that matches nothing open.
 */
#include "Json/JsonReader.h"
#include "Json/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Corvane::JsonReader;
using Corvane::JsonWriter;

TEST(JsonWriter, DoublesShortestForm)
{
    struct Case { double value; const char* text; };
    // The pairs 1e-6 and 1e-7, and 1e20 and 1e21, sit on both sides of the switch between plain
    // and exponent form. Whole numbers in plain form keep a ".0", so 160 becomes "160.0".
    const Case cases[] = {
        {160.0, "160.0"}, {0.0, "0.0"}, {-0.0, "-0.0"}, {0.1, "0.1"}, {1e-6, "0.000001"}, {1e-7, "1e-7"},
        {1e21, "1e21"}, {1e20, "100000000000000000000.0"}, {-2.5, "-2.5"}, {1.0 / 3.0, "0.3333333333333333"},
    };
    for (const Case& c : cases) {
        JsonWriter writer;
        writer.WriteDouble(c.value);
        EXPECT_STREQ(writer.GetString(), c.text);
        // A start value found in no case, so a ReadDouble that leaves its target untouched cannot
        // pass.
        double back = 12345.0;
        JsonReader reader(writer.GetString());
        reader.ReadDouble(back);
        EXPECT_FALSE(reader.HasError());
        EXPECT_EQ(back, c.value);
        // -0.0 == 0.0 holds, so the comparison above would miss a lost minus sign.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.text;
    }
}

// Every finite double comes back bit for bit, also where a fast parse would
// be one unit off (the first pattern was found by the round-trip fuzzer).
TEST(JsonWriter, DoublesReadBackExactly)
{
    const std::uint64_t patterns[] = {0x00FFECECECECECE3ull, 0x0000000000000001ull, 0x7FEFFFFFFFFFFFFFull,
                                      0x3FB999999999999Aull, 0x8010000000000000ull, 0x44B52D02C7E14AF6ull};
    for (std::uint64_t bits : patterns) {
        double value;
        std::memcpy(&value, &bits, sizeof value);
        JsonWriter writer;
        writer.StartArray().WriteDouble(value).EndArray();
        double back = 0;
        JsonReader reader(writer.GetString());
        reader.StartArray().ReadDouble(back).EndArray();
        EXPECT_FALSE(reader.HasError());
        std::uint64_t backBits;
        std::memcpy(&backBits, &back, sizeof backBits);
        EXPECT_EQ(backBits, bits) << writer.GetString();
    }
}

TEST(JsonWriter, NonFiniteDoubleWritesNoValue)
{
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        JsonWriter writer;
        writer.StartObject().Member("pan").WriteDouble(value).EndObject();
        const std::string text = writer.GetString();
        EXPECT_EQ(text, "{\n    \"pan\": \n}");
        // No read call is needed: the reader must already report the error for the bare key.
        JsonReader reader(text.c_str());
        EXPECT_TRUE(reader.HasError()) << "a key without value must not read as a record";
    }
}

TEST(JsonWriter, PrettyLayoutAndEmptyContainers)
{
    JsonWriter writer;
    std::size_t unused = 0;
    writer.StartObject();
    writer.Member("positions").StartArray(&unused);
    writer.StartObject().Member("pan").WriteDouble(1.5).Member("zoom").WriteDouble(2).EndObject();
    writer.StartObject().EndObject();
    writer.EndArray();
    writer.Member("empty").StartArray().EndArray();
    // Written as a subtraction because 9223372036854775808 does not fit a long long, even with a
    // minus in front.
    writer.Member("n").WriteInt64(-9223372036854775807LL - 1);
    writer.Member("u").WriteUint(4294967295u);
    writer.Member("ok").WriteBool(false);
    writer.EndObject();
    EXPECT_STREQ(writer.GetString(),
                 "{\n"
                 "    \"positions\": [\n"
                 "        {\n"
                 "            \"pan\": 1.5,\n"
                 "            \"zoom\": 2.0\n"
                 "        },\n"
                 "        {}\n"
                 "    ],\n"
                 "    \"empty\": [],\n"
                 "    \"n\": -9223372036854775808,\n"
                 "    \"u\": 4294967295,\n"
                 "    \"ok\": false\n"
                 "}");
}

TEST(JsonWriter, StringEscapes)
{
    // The explicit lengths keep the count right around control bytes: 14 bytes in the first part,
    // and a NUL plus "z" in the last, which a plain C string would cut. The slash, 0x7F and the
    // two bytes of é are expected unescaped.
    const std::string value = std::string("q\"b\\s/\b\t\n\f\r\x01\x1f\x7f", 14) + u8"é" + std::string("\0z", 2);
    JsonWriter writer;
    writer.WriteString(value);
    EXPECT_STREQ(writer.GetString(), "\"q\\\"b\\\\s/\\b\\t\\n\\f\\r\\u0001\\u001F\x7f\xc3\xa9\\u0000z\"");
    std::string back;
    JsonReader(writer.GetString()).ReadString(back);
    EXPECT_EQ(back, value.substr(0, value.find('\0')));
}

TEST(JsonWriter, UnbalancedEndIsIgnored)
{
    JsonWriter writer;
    // The first two End calls find nothing open, and EndObject does not fit the open array. All
    // three are dropped, so the 1 still lands in the array and the last EndArray closes it.
    writer.EndObject().EndArray().StartArray().EndObject().WriteInt64(1).EndArray();
    EXPECT_STREQ(writer.GetString(), "[\n    1\n]");
}

} // namespace
