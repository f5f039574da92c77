/*
 * Pins what ReadLogSettings takes from a settings file and the one-line problem it reports. Each
 * case starts from the built-in values, applies the changes it expects, and compares every field
 * with the result. The cases run from files that are refused whole, through missing tables, to
 * single values that are wrong or out of range.
 */
#include "Logging/LogSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using Corvane::LogSectionSettings;
using Corvane::LogSettings;

namespace {

// Compares field by field so that a failure names both the section and the field. A field added to
// LogSectionSettings goes unchecked until it is added here.
void ExpectSectionEq(const LogSectionSettings& actual, const LogSectionSettings& expected, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(actual.pattern, expected.pattern);
    EXPECT_EQ(actual.level, expected.level);
    EXPECT_EQ(actual.size, expected.size);
    EXPECT_EQ(actual.files, expected.files);
    EXPECT_EQ(actual.fileline, expected.fileline);
}

void ExpectSettingsEq(const LogSettings& actual, const LogSettings& expected)
{
    EXPECT_EQ(actual.consoleEnable, expected.consoleEnable);
    ExpectSectionEq(actual.normal, expected.normal, "normal");
    ExpectSectionEq(actual.stat, expected.stat, "stat");
    ExpectSectionEq(actual.performance, expected.performance, "performance");
    EXPECT_EQ(actual.qtLogFile, expected.qtLogFile);
}

// The pattern the template gives [normal] and [stat]; %6l pads the level name to six characters.
constexpr const char* kSixWide = "%D %T.%e | %5t | %6l | %!%v";

} // namespace

TEST(LogSettings, TemplateIsTheDocumentedText)
{
    const std::string& text = Corvane::LogSettingsTemplate();
    // The size and the line count catch any edit to the text, even one the searches below would
    // miss.
    EXPECT_EQ(text.size(), 899u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 39);
    EXPECT_EQ(text.front(), '\n');
    EXPECT_NE(text.find("\n[performance]\npattern =  \"{CurrentTime: %T.%e, %v}\"\n"), std::string::npos);
    // The last 22 characters are the whole [qt] table and the blank line that closes the file.
    EXPECT_EQ(text.substr(text.size() - 22), "[qt]\nlogfile = false\n\n");
}

// Settings are taken in stages: console_enable first, then the three sections together, then [qt].
// With [stat] missing, the readable level of [normal] is dropped too and logfile = true has no
// effect, while console_enable stays. A missing [qt] costs nothing but the Qt log.
TEST(LogSettings, ReadingStopsAtFirstStructuralError)
{
    // The built-in level is info, so "error" shows whether the sections were taken or dropped.
    const std::string sections = "[normal]\nlevel = \"error\"\n"
                                 "[stat]\nlevel = \"error\"\n"
                                 "[performance]\nlevel = \"error\"\n";
    struct Case
    {
        const char* name;
        std::string content; // empty: no file at all
        std::function<void(LogSettings&)> expect; // changes from the built-in values
        std::string problem;                      // the reader's one line; empty: the whole file was read
    };
    const auto errorLevels = [](LogSettings& s) {
        for (auto* section : {&s.normal, &s.stat, &s.performance})
            section->level = spdlog::level::err;
    };
    // Byte positions count from 0. In the UTF-8 case 22 + 9 + 11 bytes come before the bad one,
    // hence byte 42. In the array case the brackets start at byte 26, 32 of them are allowed, and
    // the next one stands at byte 58. With inline tables the braces start at 87, which gives 119.
    // In all three the console_enable or sections in front are not taken either.
    const Case cases[] = {
        {"no file", "", [](LogSettings&) {}, "does not exist; the built-in log settings are in use"},
        {"syntax error", "console_enable = true\n[normal\nlevel=", [](LogSettings&) {},
         "line 2: toml::parse_key: an invalid key appeared; the built-in log settings are in use"},
        {"template",
         Corvane::LogSettingsTemplate(),
         [](LogSettings& s) {
             // The template differs from the built-in values in nothing but its patterns.
             s.normal.pattern = kSixWide;
             s.stat.pattern = kSixWide;
             s.performance.pattern = "{CurrentTime: %T.%e, %v}";
         },
         ""},
        {"no qt table keeps the sections", "console_enable = true\n" + sections,
         [&](LogSettings& s) {
             s.consoleEnable = true;
             errorLevels(s);
         },
         "has no [qt] table; Qt messages are not written to a file"},
        {"no stat table keeps only console_enable",
         "console_enable = true\n[normal]\nlevel = \"error\"\n[performance]\n[qt]\nlogfile = true\n",
         [](LogSettings& s) { s.consoleEnable = true; },
         "has no [stat] table; the built-in log settings are in use (console_enable excepted)"},
        {"section that is no table", "normal = 5\n[stat]\n[performance]\n[qt]\nlogfile = true\n",
         [](LogSettings&) {}, "has no [normal] table; the built-in log settings are in use (console_enable excepted)"},
        {"not UTF-8 text", "console_enable = true\n[normal]\npattern = '\xdf'\n", [](LogSettings&) {},
         "is not UTF-8 text (byte 42); the built-in log settings are in use"},
        // Nesting that overflowed the parser's stack is refused before it.
        {"20,000 nested arrays", "console_enable = true\nx = " + std::string(20000, '['), [](LogSettings&) {},
         "nests arrays, tables or keys deeper than 32 levels (byte 58); the built-in log settings are in use"},
        {"20,000 nested inline tables", sections + "[qt]\nx = " + std::string(20000, '{'), [](LogSettings&) {},
         "nests arrays, tables or keys deeper than 32 levels (byte 119); the built-in log settings are in use"},
        {"qt that is no table", sections + "qt = true\n", errorLevels,
         "has no [qt] table; Qt messages are not written to a file"},
        {"qt log enabled", sections + "[qt]\nlogfile = true\n",
         [&](LogSettings& s) {
             errorLevels(s);
             s.qtLogFile = true;
         },
         ""},
        {"missing level is debug, unknown level is info",
         "[normal]\nsize = 7\n[stat]\nlevel = \"warn\"\n[performance]\nlevel = \"warning\"\n[qt]\n",
         [](LogSettings& s) {
             // [normal] has no level and gets debug. [stat] has "warn", which is not a known name
             // and gives info, the same as built in, so it needs no line here. "warning" is the
             // accepted spelling.
             s.normal.level = spdlog::level::debug;
             s.normal.size = 7;
             s.performance.level = spdlog::level::warn;
         },
         ""},
        {"wrong types take the fallbacks",
         "console_enable = \"true\"\n[normal]\nlevel = 1\npattern = 3\nsize = \"10\"\nfiles = 1.5\n"
         "fileline = \"true\"\n[stat]\n[performance]\n[qt]\nlogfile = 1\n",
         [](LogSettings& s) {
             // A level of the wrong type counts as missing and gives debug, as it does in the two
             // empty sections. The other mistyped values leave the built-in ones, so the texts
             // "true" and "10" are not converted.
             for (auto* section : {&s.normal, &s.stat, &s.performance})
                 section->level = spdlog::level::debug;
         },
         ""},
        {"sizes and counts out of range keep the built-in values",
         "[normal]\nlevel = \"info\"\nsize = 0\nfiles = -1\nfileline = true\n"
         "[stat]\nlevel = \"info\"\nsize = 2048\nfiles = 1000000\n"
         "[performance]\nlevel = \"info\"\nsize = 2047\nfiles = 0\n[qt]\n",
         [](LogSettings& s) {
             // The limits lie between these values: size 2047 is taken and 2048 is not, files = 0
             // is taken and -1 is not. A refused value does not affect its neighbours, so fileline
             // still changes.
             s.normal.fileline = true;
             s.performance.size = 2047;
             s.performance.files = 0;
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CorvaneTest::TempDir dir;
        const std::string path = dir.file("log_settings.conf");
        // With empty content the path stays without a file, which is what the first case needs.
        if (!c.content.empty())
            CorvaneTest::WriteFile(path, c.content);
        LogSettings expected = LogSettings::BuiltIn();
        c.expect(expected);
        // Filled beforehand, so the cases that expect no problem also prove that the reader clears
        // the string.
        std::string problem = "not cleared";
        ExpectSettingsEq(Corvane::ReadLogSettings(path, &problem), expected);
        EXPECT_EQ(problem, c.problem);
    }
}

// The path exists but cannot be read as a file, so the report must differ from the one for a
// missing file.
TEST(LogSettings, AFolderInPlaceOfTheFileIsNamedAsSuch)
{
    CorvaneTest::TempDir dir;
    std::string problem;
    ExpectSettingsEq(Corvane::ReadLogSettings(dir.path(), &problem), LogSettings::BuiltIn());
    EXPECT_EQ(problem, "is a folder, not a file; the built-in log settings are in use");
}
