#pragma once

// One logger for the whole program. Every line passes a source location
// whose function field carries the caller's tag ("[SERVICE] " ...), so the
// pattern's %! prints the tag in front of the message.

#include <spdlog/spdlog.h>

namespace Corvane::LogTag {
inline constexpr const char* Service = "[SERVICE] ";
inline constexpr const char* QServiceManager = "[QSVCMAN] ";
inline constexpr const char* Database = "[DATABASE] ";
inline constexpr const char* Device = "[DEVICE] ";
inline constexpr const char* Rtsp = "[RTSP] ";
inline constexpr const char* Http = "[HTTP] ";
inline constexpr const char* None = "";
} // namespace Corvane::LogTag

#define CORVANE_LOG(level, tag, ...)                                                               \
    do {                                                                                           \
        auto* corvaneLogger_ = ::spdlog::default_logger_raw();                                     \
        if (corvaneLogger_ && corvaneLogger_->should_log(level))                                   \
            corvaneLogger_->log(::spdlog::source_loc{__FILE__, __LINE__, tag}, level, __VA_ARGS__); \
    } while (0)

#define CLOG_TRACE(tag, ...) CORVANE_LOG(::spdlog::level::trace, tag, __VA_ARGS__)
#define CLOG_DEBUG(tag, ...) CORVANE_LOG(::spdlog::level::debug, tag, __VA_ARGS__)
#define CLOG_INFO(tag, ...) CORVANE_LOG(::spdlog::level::info, tag, __VA_ARGS__)
#define CLOG_WARN(tag, ...) CORVANE_LOG(::spdlog::level::warn, tag, __VA_ARGS__)
#define CLOG_ERROR(tag, ...) CORVANE_LOG(::spdlog::level::err, tag, __VA_ARGS__)
#define CLOG_CRITICAL(tag, ...) CORVANE_LOG(::spdlog::level::critical, tag, __VA_ARGS__)
