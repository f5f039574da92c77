/*
 * Checks a scan that returns the offset of the first byte nested deeper than a limit, or npos when
 * there is none. Open arrays, inline tables and the dots of a key add to one depth, while strings
 * and comments add nothing. Small texts pin exact offsets at low limits, then long generated ones
 * test the default limit.
 */
#include "Utility/TomlNesting.h"

#include <gtest/gtest.h>

#include <string>

using Corvane::FirstTooDeepTomlByte;

namespace {

std::string Repeat(const std::string& part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

} // namespace

TEST(TomlNesting, FirstTooDeepTomlByte)
{
    constexpr std::size_t kAll = std::string::npos;
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t limit;
        std::size_t expected;
    };
    // Offsets count from 0 over the whole text. In "a = [{b.c.d = 1}]" the bracket at 4, the brace
    // at 5 and the dot at 7 make three levels, so the dot at 9 is the first past a limit of 3.
    const Case cases[] = {
        {"empty", "", 3, kAll},
        {"tables and keys", "[cloud]\nport = \"443\"\n[[a.b]]\nx = 1.5\n", 3, kAll},
        {"array at the limit", "a = [[[1]]]\n", 3, kAll},
        {"array past the limit", "a = [[[[1]]]]\n", 3, 7},
        {"closed arrays do not add up", "a = [[[1]], [[2]], [[3]]]\n", 3, kAll},
        {"inline tables", "a = {b = {c = {d = {e = 1}}}}\n", 3, 19},
        {"dotted key", "a.b.c.d = 1\na.b.c.d.e = 1\n", 3, 19},
        {"dotted key inside an array", "a = [{b.c.d = 1}]\n", 3, 9},
        {"dots reset at each line", "a.b = 1\nc.d = 2\ne.f = 3\n", 2, kAll},
        {"brackets in strings", "a = \"[[[[\"\nb = '{{{{'\nc = \"\\\"[[[[\"\n", 1, kAll},
        {"closers in strings do not hide depth", "a = [\"]\", [\"]\", [\"]\", [1]]]]\n", 3, 22},
        {"multi-line strings", "a = \"\"\"\n[[[[\n\"\"\"\"\"\nb = '''[[[['''\n", 1, kAll},
        {"comments", "# [[[[ {{{{\na = 1 # ....\n", 1, kAll},
        {"a one-line string ends at the line", "a = \"x\n[[[[\n", 3, 10},
        {"unbalanced closers", "]]]]]\na = [[[[1]]]]\n", 3, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstTooDeepTomlByte(c.text, c.limit), c.expected) << c.name;
}

// The hostile files that overflowed the parser's stack are refused at once,
// whatever their size.
TEST(TomlNesting, DeepFilesAreRefusedAtTheLimit)
{
    const std::string arrays = "a = " + std::string(50000, '[');
    EXPECT_EQ(FirstTooDeepTomlByte(arrays), 4 + Corvane::kTomlMaxNesting);
    const std::string tables = "a = " + Repeat("{b=", 20000);
    EXPECT_EQ(FirstTooDeepTomlByte(tables), 4 + 3 * Corvane::kTomlMaxNesting);
    const std::string keys = "a" + Repeat(".a", 25000) + " = 1\n";
    // Dots stand at 1, 3, 5 and so on, so the first one past the limit is kTomlMaxNesting steps of
    // 2 after offset 1.
    EXPECT_EQ(FirstTooDeepTomlByte(keys), 1 + 2 * Corvane::kTomlMaxNesting);
}
