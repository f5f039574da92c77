/*
 * Reads the logging settings from a TOML file, laying them over built-in values, and writes a
 * commented template for a folder that has none. ReadLogSettings() first checks the raw file, then
 * parses it, then reads the sections through small typed look-ups that return a fallback instead
 * of throwing. Each early return hands back the settings as they stand at that point, with one
 * line in `problem` saying why. The order of the checks therefore decides which values survive a
 * broken file.
 */
#include "LogSettings.h"

#include "Utility/PrivateDataFiles.h"
#include "Utility/TomlNesting.h"
#include "Utility/Utf8Text.h"

#include <QString>

#include <toml.hpp>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

namespace Corvane {

namespace {

// Used when the file or its pattern key is missing. The template below carries its own patterns,
// so a change here does not reach files written from it.
constexpr const char* kBuiltInPattern = "%D %T.%e | %5t | %7l | %!%v";
constexpr const char* kBuiltInPerformancePattern = "{%v, current_time: %T.%e}";

LogSectionSettings BuiltInSection(const char* pattern)
{
    // Level, size, files and fileline keep the defaults of LogSectionSettings: info, 50, 2 and
    // false.
    LogSectionSettings section;
    section.pattern = pattern;
    return section;
}

const toml::value* FindKey(const toml::value& table, const char* key)
{
    // as_table() throws on a value of another type, hence the check first. The returned pointer
    // refers into `table` and is valid only as long as that value lives.
    if (!table.is_table())
        return nullptr;
    const auto& entries = table.as_table();
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

std::string StringOr(const toml::value& table, const char* key, const std::string& fallback)
{
    const toml::value* value = FindKey(table, key);
    return value && value->is_string() ? value->as_string().str : fallback;
}

bool BoolOr(const toml::value& table, const char* key, bool fallback)
{
    const toml::value* value = FindKey(table, key);
    return value && value->is_boolean() ? value->as_boolean() : fallback;
}

int IntInRangeOr(const toml::value& table, const char* key, int low, int high, int fallback)
{
    const toml::value* value = FindKey(table, key);
    if (!value || !value->is_integer())
        return fallback;
    const std::int64_t number = value->as_integer();
    // The range is checked on the 64-bit number, before the cast: 4294967297 cut to 32 bits would
    // be 1 and pass as a valid size.
    return number >= low && number <= high ? static_cast<int>(number) : fallback;
}

void ReadSection(const toml::value& table, LogSectionSettings& section, const char* builtInPattern)
{
    section.pattern = StringOr(table, "pattern", builtInPattern);
    // A missing level and an unknown one end differently: without the key the text is "debug" and
    // so is the level, while "verbose" goes through LogLevelFromText() and becomes info.
    const std::string levelText = StringOr(table, "level", "debug");
    // Out-of-range numbers are replaced, not clamped: 4096 gives 50, not 2047. For files, 0 is
    // accepted and keeps no rotated copies.
    section.size = IntInRangeOr(table, "size", 1, kLogMaxSizeMiB, 50);
    section.files = IntInRangeOr(table, "files", 0, kLogMaxFiles, 2);
    section.fileline = BoolOr(table, "fileline", false);
    section.level = LogLevelFromText(levelText);
}

// toml11 explains an error over several lines (the source excerpt
// follows); the first says what is wrong.
std::string FirstLine(const std::string& text)
{
    // Without a line feed find() returns npos and substr() takes the whole text.
    std::string line = text.substr(0, text.find('\n'));
    const std::string prefix = "[error] ";
    if (line.rfind(prefix, 0) == 0)
        line.erase(0, prefix.size());
    // The caller appends "; the built-in log settings are in use", so closing full stops, blanks
    // and a carriage return go: "[error] bad value." ends up as "bad value".
    while (!line.empty() && (line.back() == '.' || line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace

LogSettings LogSettings::BuiltIn()
{
    LogSettings settings;
    settings.normal = BuiltInSection(kBuiltInPattern);
    settings.stat = BuiltInSection(kBuiltInPattern);
    settings.performance = BuiltInSection(kBuiltInPerformancePattern);
    return settings;
}

const std::string& LogSettingsTemplate()
{
    static const std::string text =
        "\n"
        "# pattern example : %T.%e | %5t | %6l | %!%v\n"
        "# ==> 18:49:03.421 |  52712 |    info | Stop QCoreServiceManager instance\n"
        "# level : trace < debug < info < warning < error << critical, remark! trace level works on debug build.\n"
        "# size : log file max size (MB)\n"
        "# files : log file count\n"
        "# fileline : true or false to print source file information for debugging\n"
        "\n"
        "# Console() output enable, enable outputdebugstring for windows\n"
        "console_enable = false\n"
        "\n"
        "# normal log file configuration\n"
        "[normal]\n"
        "pattern = \"%D %T.%e | %5t | %6l | %!%v\"\n"
        "level = \"info\"\n"
        "size = 50\n"
        "files = 2\n"
        "fileline = false\n"
        "\n"
        "# statistics log file configuration\n"
        "[stat]\n"
        "pattern = \"%D %T.%e | %5t | %6l | %!%v\"\n"
        "level = \"info\"\n"
        "size = 50\n"
        "files = 2\n"
        "fileline = false\n"
        "\n"
        "# performance log file configuration\n"
        "[performance]\n"
        "pattern =  \"{CurrentTime: %T.%e, %v}\"\n"
        "level = \"info\"\n"
        "size = 50\n"
        "files = 2\n"
        "fileline = false\n"
        "\n"
        "# QT log file enable\n"
        "[qt]\n"
        "logfile = false\n"
        "\n";
    return text;
}

bool WriteLogSettingsTemplate(const std::string& path)
{
    // Like every file in the data folder, owner-only from its creation on.
    PrivateDataFiles::MakeFile(QString::fromLocal8Bit(path.c_str()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << LogSettingsTemplate();
    // Closing before the test flushes the buffer, so a write that fails only then, as on a full
    // disk, still makes the result false.
    out.close();
    return static_cast<bool>(out);
}

spdlog::level::level_enum LogLevelFromText(const std::string& text)
{
    // Spelling and case must match exactly: "Info" and "warn" both reach the final return.
    if (text == "trace")
        return spdlog::level::trace;
    if (text == "debug")
        return spdlog::level::debug;
    if (text == "info")
        return spdlog::level::info;
    if (text == "warning")
        return spdlog::level::warn;
    if (text == "error")
        return spdlog::level::err;
    if (text == "critical")
        return spdlog::level::critical;
    return spdlog::level::info;
}

LogSettings ReadLogSettings(const std::string& path, std::string* problem)
{
    LogSettings settings = LogSettings::BuiltIn();
    std::string unused;
    // Gives every path below a string to write to, even when the caller passed no `problem`. It is
    // cleared at once because an empty text is how the caller recognises a full read.
    std::string& said = problem ? *problem : unused;
    said.clear();
    const std::string builtIn = "; the built-in log settings are in use";

    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        said = "does not exist" + builtIn;
        return settings;
    }
    // Opening a folder as a stream can succeed on Linux and then deliver no text, which would be
    // reported as a missing table instead.
    if (std::filesystem::is_directory(path, error)) {
        said = "is a folder, not a file" + builtIn;
        return settings;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        said = std::string("cannot be read (") + std::strerror(errno) + ")" + builtIn;
        return settings;
    }

    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The TOML reader must only see UTF-8: it reads out of bounds on some
    // malformed sequences.
    if (const std::size_t bad = FirstNonUtf8Byte(text); bad != std::string::npos) {
        said = "is not UTF-8 text (byte " + std::to_string(bad) + ")" + builtIn;
        return settings;
    }
    // Checked on the raw text, before the parser sees it, so that the depth it has to descend is
    // bounded.
    if (const std::size_t deep = FirstTooDeepTomlByte(text); deep != std::string::npos) {
        said = "nests arrays, tables or keys deeper than " + std::to_string(kTomlMaxNesting) + " levels (byte "
               + std::to_string(deep) + ")" + builtIn;
        return settings;
    }

    toml::value root;
    try {
        std::istringstream stream(text);
        // The text comes from the stream; the path only names the source in the parser's messages.
        root = toml::parse(stream, path);
    } catch (const toml::exception& failure) {
        said = "line " + std::to_string(failure.location().line()) + ": " + FirstLine(failure.what()) + builtIn;
        return settings;
    } catch (const std::exception& failure) {
        said = FirstLine(failure.what()) + builtIn;
        return settings;
    }
    if (!root.is_table()) {
        said = "holds no TOML table" + builtIn;
        return settings;
    }

    // Read ahead of the section checks, so it holds even when a section is missing; the message
    // below says so.
    settings.consoleEnable = BoolOr(root, "console_enable", false);

    const toml::value* normal = FindKey(root, "normal");
    const toml::value* stat = FindKey(root, "stat");
    const toml::value* performance = FindKey(root, "performance");
    const std::pair<const char*, const toml::value*> sections[] = {
        {"normal", normal}, {"stat", stat}, {"performance", performance}};
    // All three tables are checked before one is read: a file without [performance] leaves normal
    // and stat at their built-in values too, as the message claims.
    for (const auto& [name, table] : sections) {
        if (!table || !table->is_table()) {
            said = std::string("has no [") + name + "] table" + builtIn + " (console_enable excepted)";
            return settings;
        }
    }
    ReadSection(*normal, settings.normal, kBuiltInPattern);
    ReadSection(*stat, settings.stat, kBuiltInPattern);
    ReadSection(*performance, settings.performance, kBuiltInPerformancePattern);

    const toml::value* qt = FindKey(root, "qt");
    // The three sections are already in force here, so the message speaks of the Qt log alone and
    // qtLogFile stays false.
    if (!qt || !qt->is_table()) {
        said = "has no [qt] table; Qt messages are not written to a file";
        return settings;
    }
    settings.qtLogFile = BoolOr(*qt, "logfile", false);
    return settings;
}

} // namespace Corvane
