#pragma once

// A sink in front of another that writes the control characters of a
// message (line feed, carriage return, escape ..., the C1 controls, the
// Unicode line and paragraph separators and the bidirectional controls) as
// visible escapes, so that a text from outside (a file name, a device's
// name or reply) can neither start a line of its own in a log file, nor
// drive a terminal, nor reorder what a reader sees. A message without
// control characters is handed on as it is, with no copy.

#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/sink.h>

#include <memory>
#include <string>

namespace Corvane {

class ControlEscapingSink final : public spdlog::sinks::sink
{
public:
    explicit ControlEscapingSink(spdlog::sink_ptr inner);

    void log(const spdlog::details::log_msg& msg) override;
    void flush() override;
    void set_pattern(const std::string& pattern) override;
    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override;

    const spdlog::sink_ptr& inner() const { return m_inner; }

    // Whether text holds a byte below 0x20 or 0x7f, or the UTF-8 form of a
    // C1 control (U+0080..U+009F), U+2028, U+2029, or a bidirectional
    // control (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069).
    static bool HasControl(spdlog::string_view_t text);
    // text with "\n", "\r" and "\t" for line feed, carriage return and tab,
    // "\xHH" (two lower-case hex digits) for every other control byte and
    // "\uHHHH" (four) for the UTF-8 characters above. Every other byte, back
    // slashes and other UTF-8 included, stays as it is.
    static std::string Escape(spdlog::string_view_t text);

private:
    spdlog::sink_ptr m_inner;
};

} // namespace Corvane
