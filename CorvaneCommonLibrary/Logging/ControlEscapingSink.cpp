#include "ControlEscapingSink.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace Corvane {

namespace {

// Length of the control character that starts at `at` (1 for a C0 byte or
// DEL; 2 or 3 for the UTF-8 form of a C1 control, of the line and paragraph
// separators or of a bidirectional control), 0 for anything else. `code`
// receives the character.
std::size_t ControlAt(spdlog::string_view_t text, std::size_t at, std::uint32_t& code)
{
    const auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    const unsigned first = byte(0);
    if (first < 0x20 || first == 0x7f) {
        code = first;
        return 1;
    }
    const unsigned second = byte(1);
    // U+0080..U+009F, NEL among them; U+061C ARABIC LETTER MARK.
    if ((first == 0xc2 && second >= 0x80 && second <= 0x9f) || (first == 0xd8 && second == 0x9c)) {
        code = ((first & 0x1fu) << 6) | (second & 0x3fu);
        return 2;
    }
    if (first != 0xe2 || (second != 0x80 && second != 0x81))
        return 0;
    const unsigned third = byte(2);
    code = 0x2000u | ((second & 0x3fu) << 6) | (third & 0x3fu);
    const bool marks = code == 0x200e || code == 0x200f;          // LRM, RLM
    const bool separators = code == 0x2028 || code == 0x2029;     // line, paragraph
    const bool embeddings = code >= 0x202a && code <= 0x202e;     // LRE .. RLO
    const bool isolates = code >= 0x2066 && code <= 0x2069;       // LRI .. PDI
    return (third & 0xc0u) == 0x80 && (marks || separators || embeddings || isolates) ? 3 : 0;
}

} // namespace

ControlEscapingSink::ControlEscapingSink(spdlog::sink_ptr inner)
    : m_inner(std::move(inner))
{
}

bool ControlEscapingSink::HasControl(spdlog::string_view_t text)
{
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only bytes below 0x20, DEL and the lead bytes of the characters
        // above can start one.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 || byte == 0x7f || byte == 0xc2 || byte == 0xd8 || byte == 0xe2) && ControlAt(text, i, code))
            return true;
    }
    return false;
}

std::string ControlEscapingSink::Escape(spdlog::string_view_t text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = ControlAt(text, i, code);
        if (length == 0) {
            escaped += text[i++];
            continue;
        }
        i += length;
        if (length > 1) {
            escaped += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                escaped += kHex[(code >> shift) & 0x0f];
            continue;
        }
        switch (code) {
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += "\\x";
            escaped += kHex[code >> 4];
            escaped += kHex[code & 0x0f];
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
