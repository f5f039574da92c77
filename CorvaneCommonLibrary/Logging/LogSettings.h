#pragma once

// The logging settings of "log_settings.conf" and the values in force when
// that file cannot be read.

#include <spdlog/common.h>

#include <string>

namespace Corvane {

struct LogSectionSettings
{
    std::string pattern;
    spdlog::level::level_enum level = spdlog::level::info;
    int size = 50;  // largest size of one file, MiB (1 to 2047)
    int files = 2;  // rotated copies kept besides the active file
    bool fileline = false;
};

struct LogSettings
{
    bool consoleEnable = false;
    LogSectionSettings normal;
    LogSectionSettings stat;
    LogSectionSettings performance;
    bool qtLogFile = false;

    // Values used before any key is read and whenever the file is broken.
    static LogSettings BuiltIn();
};

// Largest accepted values; a size or file count outside these ranges keeps the
// section's built-in value (the byte limit must fit a signed 32-bit number and
// the rotation library refuses a zero size).
inline constexpr int kLogMaxSizeMiB = 2047;
inline constexpr int kLogMaxFiles = 1000;

// The commented file written into a log folder that has no settings yet.
const std::string& LogSettingsTemplate();
bool WriteLogSettingsTemplate(const std::string& path);

// "trace", "debug", "info", "warning", "error", "critical"; anything else is
// info.
spdlog::level::level_enum LogLevelFromText(const std::string& text);

// Reads the settings file over the built-in values. Reading stops at the
// first structural error (unreadable file, TOML syntax error, one of the
// tables normal, stat, performance or qt missing or not a table): what was
// read before it is kept, the rest keeps its built-in value. A missing key or
// a key of another type inside a table is no error; it takes its fallback
// (level "debug", size 50, files 2, fileline false, the section's built-in
// pattern). Never throws. When `problem` is given it receives one line
// saying what stopped the reading and what is in force instead, or is
// cleared when the whole file was read.
LogSettings ReadLogSettings(const std::string& path, std::string* problem = nullptr);

} // namespace Corvane
