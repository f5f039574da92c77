#include "ControlEscapingSink.h"

#include <utility>

namespace Corvane {

namespace {

bool IsControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

} // namespace

ControlEscapingSink::ControlEscapingSink(spdlog::sink_ptr inner)
    : m_inner(std::move(inner))
{
}

bool ControlEscapingSink::HasControl(spdlog::string_view_t text)
{
    for (const char c : text)
        if (IsControl(c))
            return true;
    return false;
}

std::string ControlEscapingSink::Escape(spdlog::string_view_t text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (const char c : text) {
        if (!IsControl(c)) {
            escaped += c;
            continue;
        }
        switch (c) {
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            escaped += "\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0f];
        }
        }
    }
    return escaped;
}

void ControlEscapingSink::log(const spdlog::details::log_msg& msg)
{
    if (!m_inner->should_log(msg.level))
        return;
    if (!HasControl(msg.payload)) {
        m_inner->log(msg);
        return;
    }
    const std::string escaped = Escape(msg.payload);
    spdlog::details::log_msg copy = msg;
    copy.payload = spdlog::string_view_t(escaped.data(), escaped.size());
    m_inner->log(copy);
}

void ControlEscapingSink::flush()
{
    m_inner->flush();
}

void ControlEscapingSink::set_pattern(const std::string& pattern)
{
    m_inner->set_pattern(pattern);
}

void ControlEscapingSink::set_formatter(std::unique_ptr<spdlog::formatter> formatter)
{
    m_inner->set_formatter(std::move(formatter));
}

} // namespace Corvane
