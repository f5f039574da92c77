// "log_settings.conf" is a file the user edits by hand: any bytes must read
// without crashing into values the loggers can use. What was read is
// written out again as a plain settings file, which must read back to the
// same settings.
#include "Logging/LogSettings.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Corvane;

namespace {

// Saves the input as a settings file, reads it, checks the ranges, and writes the result out again
// in a regular form for a second read that must compare equal. Section and Write lay out the text,
// with Quote escaping the patterns, since a pattern taken from arbitrary input can hold quotes,
// backslashes or control characters. Both reads use the same path, so the second file replaces the
// first.
std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Doubles as a check: CheckSection calls it only for the abort on a level outside these six.
const char* LevelText(spdlog::level::level_enum level)
{
    switch (level) {
    case spdlog::level::trace: return "trace";
    case spdlog::level::debug: return "debug";
    case spdlog::level::info: return "info";
    case spdlog::level::warn: return "warning";
    case spdlog::level::err: return "error";
    case spdlog::level::critical: return "critical";
    default: std::abort(); // the reader gives no other level
    }
}

std::string Section(const char* name, const LogSectionSettings& section)
{
    return std::string("[") + name + "]\npattern = " + Quote(section.pattern) + "\nlevel = \""
           + LevelText(section.level) + "\"\nsize = " + std::to_string(section.size)
           + "\nfiles = " + std::to_string(section.files) + "\nfileline = " + (section.fileline ? "true" : "false")
           + "\n";
}

std::string Write(const LogSettings& settings)
{
    // console_enable stands before the first section header, as a key after a header belongs to
    // that section.
    return std::string("console_enable = ") + (settings.consoleEnable ? "true" : "false") + "\n"
           + Section("normal", settings.normal) + Section("stat", settings.stat)
           + Section("performance", settings.performance) + "[qt]\nlogfile = "
           + (settings.qtLogFile ? "true" : "false") + "\n";
}

void CheckSection(const LogSectionSettings& section)
{
    // A size must be at least 1, while a file count of 0 is allowed.
    if (section.size < 1 || section.size > kLogMaxSizeMiB || section.files < 0 || section.files > kLogMaxFiles)
        std::abort();
    (void)LevelText(section.level);
}

// Compares the same five fields that Section writes; a new field has to be added in both places.
bool Same(const LogSectionSettings& a, const LogSectionSettings& b)
{
    return a.pattern == b.pattern && a.level == b.level && a.size == b.size && a.files == b.files
           && a.fileline == b.fileline;
}

bool Same(const LogSettings& a, const LogSettings& b)
{
    return a.consoleEnable == b.consoleEnable && Same(a.normal, b.normal) && Same(a.stat, b.stat)
           && Same(a.performance, b.performance) && a.qtLogFile == b.qtLogFile;
}

// The stream closes on return, so the bytes are in the file before ReadLogSettings opens it.
void WriteFile(const std::string& path, const char* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    if (!out)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz_log_settings." + std::to_string(getpid()) + ".conf";
    WriteFile(path, reinterpret_cast<const char*>(data), size);
    const LogSettings settings = ReadLogSettings(path);
    CheckSection(settings.normal);
    CheckSection(settings.stat);
    CheckSection(settings.performance);

    const std::string written = Write(settings);
    WriteFile(path, written.data(), written.size());
    if (!Same(ReadLogSettings(path), settings))
        std::abort();
    // Reached only when all checks pass; an abort leaves the last written file in place.
    std::remove(path.c_str());
    return 0;
}
