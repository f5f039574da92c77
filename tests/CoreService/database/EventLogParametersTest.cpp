/*
 * Compares three ways of reading the stored event parameters on the same texts. ReadWritten
 * accepts only a narrow form and reports whether it did, ReadAny reads whatever it can, and Read
 * must give the result of ReadAny in both cases. A refusal by ReadWritten must leave its maps
 * untouched, so that another reader can start from them.
 */
#include <database/EventLogParameters.h>

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::Core::EventLogParameters;

namespace {

// The array keeps the zero byte and what follows it; the case below builds its string with sizeof
// minus 1, because a plain C string would end at the zero.
const char ZeroInside[] = "{\"sourceParameters\":[],\0\"dataParameters\":[]}";

struct Maps
{
    ParameterMap source;
    ParameterMap data;
};

} // namespace

// The one-pass reader takes the written shape only, and where it takes a
// text it reads what the document reader reads; Read gives the same either
// way.
TEST(EventLogParametersTest, TheWrittenShapeReadsInOnePassAsTheDocumentReaderReadsIt)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool written; // taken by ReadWritten
    };
    // Extra white space, repeated names and raw bytes above ASCII are accepted. Escapes are
    // refused even when Write itself produced them, and so is a change in the order of members.
    const Case cases[] = {
        {"as written", Write({{"Channel", "1"}, {"b", ""}}, {{"State", "True"}}), true},
        {"empty lists", Write({}, {}), true},
        {"compact", R"({"sourceParameters":[{"name":"a","value":"1"}],"dataParameters":[]})", true},
        {"tabs and returns", "\t{\r\n\"sourceParameters\" :[ ] ,\"dataParameters\":[]}\r\n", true},
        {"later duplicate wins",
         R"({"sourceParameters":[{"name":"s","value":"1"},{"name":"s","value":"9"}],"dataParameters":[]})", true},
        {"raw UTF-8 and bytes", "{\"sourceParameters\":[{\"name\":\"\xED\x95\x9C\",\"value\":\"\xFF\"}],"
                                "\"dataParameters\":[]}",
         true},
        {"escapes", Write({{"quote\"s", "line\nbreak"}}, {{"back\\slash", "\x01"}}), false},
        {"members swapped", R"({"dataParameters":[{"name":"d","value":"2"}],"sourceParameters":[]})", false},
        {"value before name", R"({"sourceParameters":[{"value":"1","name":"a"}],"dataParameters":[]})", false},
        {"extra member", R"({"sourceParameters":[{"name":"a","value":"1","x":1}],"dataParameters":[]})", false},
        {"null value", R"({"sourceParameters":[{"name":"a","value":null}],"dataParameters":[]})", false},
        {"number value", R"({"sourceParameters":[{"name":"a","value":1}],"dataParameters":[]})", false},
        {"trailing comma", R"({"sourceParameters":[{"name":"a","value":"1"},],"dataParameters":[]})", false},
        {"data missing", R"({"sourceParameters":[{"name":"a","value":"1"}]})", false},
        {"third member", R"({"sourceParameters":[],"dataParameters":[],"x":[]})", false},
        {"text after the object", R"({"sourceParameters":[],"dataParameters":[]} x)", false},
        {"cut short", R"({"sourceParameters":[{"name":"a","value":"1)", false},
        {"raw line break in a text", "{\"sourceParameters\":[{\"name\":\"a\n\",\"value\":\"1\"}],"
                                     "\"dataParameters\":[]}",
         false},
        {"zero byte inside", std::string(ZeroInside, sizeof ZeroInside - 1), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        Maps any;
        // c_str() makes the text end at its first zero byte, so for that case this reader sees an
        // object cut short. Read is given the whole string and must still agree.
        ReadAny(c.text.c_str(), any.source, any.data);
        // The entry put in beforehand shows two things: an accepted text adds to the map without
        // clearing it, and a refused one changes nothing.
        Maps written{{{"kept", "x"}}, {}};
        EXPECT_EQ(ReadWritten(c.text.c_str(), written.source, written.data), c.written) << c.name;
        if (c.written) {
            // Added for the comparison only and taken out again, because the maps given to Read
            // below start empty.
            any.source.emplace("kept", "x");
            EXPECT_EQ(written.source, any.source) << c.name;
            EXPECT_EQ(written.data, any.data) << c.name;
            any.source.erase("kept");
        } else {
            EXPECT_EQ(written.source, (ParameterMap{{"kept", "x"}})) << c.name << ": untouched";
            EXPECT_TRUE(written.data.empty()) << c.name << ": untouched";
        }
        Maps read;
        Read(c.text, read.source, read.data);
        EXPECT_EQ(read.source, any.source) << c.name;
        EXPECT_EQ(read.data, any.data) << c.name;
    }
}
