/*
 * Runs JsonReader through a table of small documents and checks the value read, the error flag and
 * the reader's own invariants. The small helpers start from a preset value and return what they
 * hold after the read as text, so an untouched target is visible in the result. The cases rely on
 * the error being lasting: after the first fault later reads change nothing, and calls may simply
 * go on. Two further tests cover a null text and very deep nesting.
 */
#include "Json/JsonReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Corvane::JsonReader;

// Each case runs a short serialise function and reports what it read as text,
// so one table covers values, flags and targets left untouched.
struct ReadCase
{
    const char* name;
    const char* json;
    // Makes the calls under test on a new reader and returns what was read as text.
    std::function<std::string(JsonReader&)> read;
    bool error;
    // The text expected from read, including preset values where a read has to fail.
    std::string result;
};

// The preset 7 tells a failed read, which leaves 7, from a null, which reads as 0. The number
// helpers below work the same way.
std::string Int(JsonReader& r) { int v = 7; r.ReadInt(v); return std::to_string(v); }
std::string Uint(JsonReader& r) { unsigned v = 7; r.ReadUint(v); return std::to_string(v); }
std::string Int64(JsonReader& r) { std::int64_t v = 7; r.ReadInt64(v); return std::to_string(v); }
// std::to_string prints six decimals, so 1e-400 appears as 0.000000, and 7.000000 marks a failed
// read.
std::string Double(JsonReader& r) { double v = 7; r.ReadDouble(v); return std::to_string(v); }
// The preset is true because null reads as false; a preset of false would hide whether anything
// was written.
std::string Bool(JsonReader& r) { bool v = true; r.ReadBool(v); return v ? "true" : "false"; }
std::string String(JsonReader& r) { std::string v = "keep"; r.ReadString(v); return v; }

// EndObject is called even when the read failed, as a serialise function would do, and must then
// leave both the value and the error as they are.
std::string MemberA(JsonReader& r, std::string (*read)(JsonReader&))
{
    r.StartObject().Member("a");
    std::string value = read(r);
    r.EndObject();
    return value;
}

// The size starts at 99, so a StartArray that fails shows as "99:". Reading two elements from [1]
// gives "1:1,7,": the size, the one element and the untouched preset.
std::string IntArray(JsonReader& r, int reads)
{
    std::size_t size = 99;
    r.StartArray(&size);
    std::string out = std::to_string(size) + ":";
    for (int i = 0; i < reads; ++i)
        out += Int(r) + ",";
    // Ending the array with elements left is an error: two reads from [1, 2, 3] still return
    // "3:1,2,", but the flag is set.
    r.EndArray();
    return out;
}

const ReadCase kCases[] = {
    {"null member reads as 0", R"({"a": null})", [](JsonReader& r) { return MemberA(r, Int); }, false, "0"},
    {"string member for int", R"({"a": "1"})", [](JsonReader& r) { return MemberA(r, Int); }, true, "7"},
    {"missing member stops later reads", R"({"b": 1, "c": 2})",
     [](JsonReader& r) { r.StartObject().Member("a"); std::string v = Int(r); r.Member("c"); return v + Int(r); },
     true, "77"},
    {"empty array", "[]", [](JsonReader& r) { return IntArray(r, 0); }, false, "0:"},
    {"StartArray on object", "{}", [](JsonReader& r) { return IntArray(r, 0); }, true, "99:"},
    {"three of three", "[1, 2, 3]", [](JsonReader& r) { return IntArray(r, 3); }, false, "3:1,2,3,"},
    {"EndArray after two of three", "[1, 2, 3]", [](JsonReader& r) { return IntArray(r, 2); }, true, "3:1,2,"},
    {"read past the end of array", "[1]", [](JsonReader& r) { return IntArray(r, 2); }, true, "1:1,7,"},
    {"escaped zero ends string", R"("a\u0000b")", String, false, "a"},
    {"null string", "null", String, false, ""},
    {"number for string", "5", String, true, "keep"},
    {"null bool", "null", Bool, false, "false"},
    {"number for bool", "1", Bool, true, "true"},
    {"fraction is no int", "1.0", Int, true, "7"},
    {"exponent is no int64", "1e3", Int64, true, "7"},
    {"int above range", "2147483648", Int, true, "7"},
    {"int lowest", "-2147483648", Int, false, "-2147483648"},
    {"negative for uint", "-1", Uint, true, "7"},
    {"uint highest", "4294967295", Uint, false, "4294967295"},
    {"int64 above range", "9223372036854775808", Int64, true, "7"},
    {"int64 lowest", "-9223372036854775808", Int64, false, "-9223372036854775808"},
    {"integer as double", "3", Double, false, "3.000000"},
    {"null double", "null", Double, false, "0.000000"},
    {"zero with many decimals", "0.0000000000000000000000000", Double, false, "0.000000"},
    {"long significand", "1.00000000000000000000000001", Double, false, "1.000000"},
    {"huge exponent", "1e400", Double, true, "7.000000"},
    {"integer beyond 64 bits as double", "18446744073709551616", Double, false, "18446744073709551616.000000"},
    {"integer beyond 64 bits is no int64", "18446744073709551616", Int64, true, "7"},
    {"negative zero is an integer", "-0", Int, false, "0"},
    {"tiny exponent", "1e-400", Double, false, "0.000000"},
    {"string for double", "\"3\"", Double, true, "7.000000"},
    {"members any order, repeated, first duplicate wins", R"({"a": 1, "b": 2, "a": 3})",
     [](JsonReader& r) {
         r.StartObject();
         std::string out;
         // The members are asked for out of document order and "b" twice. With a as 1, b as 2 and
         // a second a as 3 the result is "212", so a lookup finds the first a.
         for (const char* name : {"b", "a", "b"}) {
             r.Member(name);
             out += Int(r);
         }
         r.EndObject();
         return out;
     },
     false, "212"},
    {"nothing after the root", "5", [](JsonReader& r) { std::string first = Int(r); return first + Int(r); }, true, "57"},
    {"EndObject before StartObject", "{}", [](JsonReader& r) { r.EndObject(); return std::string(); }, true, ""},
    {"Member before StartObject", R"({"a": 1})", [](JsonReader& r) { r.Member("a"); return Int(r); }, true, "7"},
    {"StartObject twice", "{}", [](JsonReader& r) { r.StartObject().StartObject(); return std::string(); }, true, ""},
    {"value still unread at EndObject", R"({"a": 1})",
     [](JsonReader& r) { r.StartObject().Member("a").EndObject(); return std::string(); }, true, ""},
    {"array of records", R"([{"x": 1}, {"x": null}, {"y": 3}, {"x": 4}])",
     [](JsonReader& r) {
         std::size_t size = 0;
         r.StartArray(&size);
         std::string out;
         // The records give 1, then 0 for the null. The third has no x, which sets the error, so
         // that read and the one after it return the preset: "1077".
         for (std::size_t i = 0; i < size; ++i) {
             r.StartObject().Member("x");
             out += Int(r);
             r.EndObject();
         }
         r.EndArray();
         return out;
     },
     true, "1077"},
    {"nested arrays", "[[], [1], [[2]]]",
     [](JsonReader& r) {
         std::size_t n = 0;
         // Opens the outer array, passes over the empty first element and enters [1]. The next
         // chain leaves it and goes two levels down to the 2, which gives "12".
         r.StartArray(&n).StartArray().EndArray().StartArray();
         std::string out = Int(r);
         r.EndArray().StartArray().StartArray();
         out += Int(r);
         r.EndArray().EndArray().EndArray();
         return out;
     },
     false, "12"},
    {"empty text", "", Int, true, "7"},
    {"white space only", "  \n", Int, true, "7"},
    {"two roots", "{} {}", [](JsonReader& r) { r.StartObject().EndObject(); return std::string(); }, true, ""},
    {"line comment", "{} // note", [](JsonReader& r) { r.StartObject(); return std::string(); }, true, ""},
    {"block comment", "/* note */ 1", Int, true, "7"},
    {"white space around root", " \t\r\n 1 \n", Int, false, "1"},
    {"truncated", R"({"a": )", [](JsonReader& r) { return MemberA(r, Int); }, true, "7"},
    {"NaN literal", "NaN", Double, true, "7.000000"},
};

TEST(JsonReader, Cases)
{
    for (const ReadCase& c : kCases) {
        // Faults in the text itself, such as a comment or a second root, have to show in
        // HasError() no matter how little the case reads.
        JsonReader reader(c.json);
        const std::string result = c.read(reader);
        EXPECT_EQ(reader.HasError(), c.error) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // The invariants are checked after failed cases too, since an error must not leave the
        // reader in a broken state.
        EXPECT_TRUE(reader.CheckInvariants()) << c.name;
    }
}

TEST(JsonReader, NullTextIsAnError)
{
    // There is no text to parse, and the flag has to be set by the constructor, before any read.
    JsonReader reader(nullptr);
    EXPECT_TRUE(reader.HasError());
    EXPECT_TRUE(reader.CheckInvariants());
}

// Nesting depth of outside text must not turn into recursion depth.
TEST(JsonReader, DeepNestingDoesNotExhaustTheStack)
{
    // A parser that called itself once per bracket would need 200000 nested calls, too many for a
    // usual stack.
    const std::size_t depth = 200000;
    const std::string open(depth, '[');
    // With no closing bracket the text is faulty, so this covers giving up at full depth.
    JsonReader unterminated(open.c_str());
    EXPECT_TRUE(unterminated.HasError());

    const std::string nested = open + std::string(depth, ']');
    JsonReader reader(nested.c_str());
    ASSERT_FALSE(reader.HasError());
    // Each array holds just the next one, and the innermost is empty. Going down and back up
    // therefore leaves no element unread, and no EndArray has a reason to fail.
    for (std::size_t i = 0; i < depth; ++i)
        reader.StartArray();
    for (std::size_t i = 0; i < depth; ++i)
        reader.EndArray();
    EXPECT_FALSE(reader.HasError());
}

} // namespace
