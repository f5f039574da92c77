/*
 * Turns the raw bytes of one connection into complete messages by means of a state machine. Push
 * appends to a buffer, and Next goes from Idle through Header and Body for a reply, or to Frame
 * when the first byte is "$"; the caller pushes what arrived and pulls until None. Consumed bytes
 * are skipped by moving m_begin and dropped by a later Push. ParseResponseHeader supplies the
 * table from which Next takes status, CSeq and body length. A broken limit or length ends in
 * Error, which lasts until Reset.
 */
#include "RtspMessageReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Corvane::Rtsp {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Decimal number of a header value; false when it is not one.
bool ParseDecimal(std::string_view s, uint64_t& out)
{
    s = Trim(s);
    // Eighteen digits stay below 2^64, so the loop cannot overflow; `out` is written only on
    // success.
    if (s.empty() || s.size() > 18)
        return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    out = v;
    return true;
}

} // namespace

// Stops at the first empty line, so text behind the header is not read as headers. Lines are cut
// at the line feed and may keep a carriage return, which Trim takes off later.
HeaderTable ParseResponseHeader(std::string_view text)
{
    HeaderTable table;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (line == "\r" || line.empty())
            break;
        if (line.size() >= 5 && (line.substr(0, 5) == "RTSP/" || line.substr(0, 5) == "HTTP/")) {
            // Split at blanks and tabs, empty pieces kept.
            std::vector<std::string_view> pieces;
            std::size_t s = 0;
            // Running i up to line.size() itself closes the last piece inside the loop.
            for (std::size_t i = 0; i <= line.size(); ++i) {
                if (i == line.size() || line[i] == ' ' || line[i] == '\t') {
                    pieces.push_back(line.substr(s, i - s));
                    s = i + 1;
                }
            }
            // "RTSP/1.0 200 OK" gives three pieces and stores "200"; with fewer pieces there is no
            // "reply" entry and Next reports status 0.
            if (pieces.size() >= 3)
                table.emplace("reply", std::string(Trim(pieces[1])));
            continue;
        }
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name(Trim(line.substr(0, colon)));
        // Next looks up "cseq" and "content-length" in this form, whatever case the peer wrote.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        table.emplace(std::move(name), std::string(Trim(line.substr(colon + 1))));
    }
    return table;
}

void RtspMessageReader::Push(const uint8_t* data, std::size_t size)
{
    // After an error the start of the next message is unknown, so bytes are dropped until Reset.
    if (m_state == State::Error || size == 0)
        return;
    // Compact once the consumed prefix dominates, so the buffer stays bounded
    // by the largest message rather than the connection's lifetime.
    if (m_begin > 0 && (m_begin >= m_data.size() || m_begin > 64 * 1024)) {
        // m_scanFrom counts from m_begin and so needs no change here. The data pointer of the last
        // frame does go stale.
        m_data.erase(m_data.begin(), m_data.begin() + static_cast<std::ptrdiff_t>(m_begin));
        m_begin = 0;
    }
    m_data.insert(m_data.end(), data, data + size);
}

void RtspMessageReader::Reset()
{
    m_data.clear();
    m_begin = 0;
    m_scanFrom = 0;
    m_state = State::Idle;
    m_bodyLength = m_frameLength = 0;
    m_headerOnly = false;
    m_reply = {};
    m_frame = {};
    m_error.clear();
}

RtspMessageReader::Item RtspMessageReader::Fail(std::string why)
{
    // The buffer is emptied, but m_error and the state remain, so later calls of Next keep
    // returning Error.
    m_error = std::move(why);
    m_state = State::Error;
    m_data.clear();
    m_begin = 0;
    m_scanFrom = 0;
    return Item::Error;
}

RtspMessageReader::Item RtspMessageReader::Next()
{
    for (;;) {
        // Taken anew on each pass, because the states below move m_begin.
        const uint8_t* p = m_data.data() + m_begin;
        const std::size_t n = m_data.size() - m_begin;
        switch (m_state) {
        case State::Error:
            return Item::Error;
        case State::Idle:
            if (n == 0)
                return Item::None;
            if (p[0] == '$') {
                if (n < 4)
                    return Item::None;
                m_frameChannel = p[1];
                // Big-endian length: bytes 0x05 0xDC give 5 * 256 + 220 = 1500. The four prefix
                // bytes are consumed now, so State::Frame waits for the payload alone.
                m_frameLength = (static_cast<std::size_t>(p[2]) << 8) | p[3];
                m_begin += 4;
                m_state = State::Frame;
            } else {
                m_scanFrom = 0;
                m_state = State::Header;
            }
            continue;
        case State::Frame:
            if (n < m_frameLength)
                return Item::None;
            m_frame.channel = m_frameChannel;
            // Points into m_data without a copy, which is why the caller must use the frame before
            // pushing more.
            m_frame.data = p;
            m_frame.size = m_frameLength;
            m_begin += m_frameLength;
            m_state = State::Idle;
            return Item::Frame;
        case State::Header: {
            // Steps back three bytes, since the four-byte terminator may be split between two
            // Pushes: after 100 scanned bytes the search resumes at 97.
            const std::size_t from = m_scanFrom >= 3 ? m_scanFrom - 3 : 0;
            const std::size_t limit = std::min(n, kMaxHeaderBytes);
            std::size_t headerLength = 0;
            for (std::size_t i = from; i + 4 <= limit; ++i) {
                if (p[i] == '\r' && p[i + 1] == '\n' && p[i + 2] == '\r' && p[i + 3] == '\n') {
                    headerLength = i + 4;
                    break;
                }
            }
            if (headerLength == 0) {
                // The terminator has to end within the limit, so once that many bytes hold none,
                // more data could not help.
                if (n >= kMaxHeaderBytes)
                    return Fail("reply header longer than " + std::to_string(kMaxHeaderBytes) + " bytes");
                m_scanFrom = n;
                return Item::None;
            }
            // Starts from the defaults, so no CSeq or body of the previous reply shows through.
            m_reply = {};
            m_reply.headerText.assign(reinterpret_cast<const char*>(p), headerLength);
            m_reply.headers = ParseResponseHeader(m_reply.headerText);
            m_begin += headerLength;
            uint64_t v = 0;
            auto status = m_reply.headers.find("reply");
            m_reply.status = (status != m_reply.headers.end() && ParseDecimal(status->second, v) && v <= 32767)
                                 ? static_cast<int>(v) : 0;
            auto cseq = m_reply.headers.find("cseq");
            if (cseq != m_reply.headers.end() && ParseDecimal(cseq->second, v)) {
                m_reply.hasCseq = true;
                // Requests carry an 8-bit CSeq, so only the low byte can be matched: 258 becomes
                // 2.
                m_reply.cseq = static_cast<uint8_t>(v & 0xFF);
            }
            m_bodyLength = 0;
            auto length = m_reply.headers.find("content-length");
            // With m_headerOnly set the body length stays 0, and the bytes behind the header are
            // parsed as new messages.
            if (!m_headerOnly && length != m_reply.headers.end()) {
                if (!ParseDecimal(length->second, v))
                    return Fail("reply Content-Length is not a number");
                if (v > kMaxBodyBytes)
                    return Fail("reply body of " + std::to_string(v) + " bytes is too large");
                m_bodyLength = static_cast<std::size_t>(v);
            }
            // The flag covers one reply; frames read before that reply do not use it up.
            m_headerOnly = false;
            m_state = State::Body;
            continue;
        }
        case State::Body:
            // A length of 0 passes at once, so a reply without a body is returned in the same
            // call.
            if (n < m_bodyLength)
                return Item::None;
            m_reply.body.assign(reinterpret_cast<const char*>(p), m_bodyLength);
            m_begin += m_bodyLength;
            m_bodyLength = 0;
            m_state = State::Idle;
            return Item::Reply;
        }
    }
}

bool RtspMessageReader::checkInvariants() const
{
    // Checked first, because buffered() would wrap around if m_begin lay past the end.
    if (m_begin > m_data.size())
        return false;
    switch (m_state) {
    case State::Error:
        return m_data.empty() && !m_error.empty();
    case State::Idle:
        return m_bodyLength == 0;
    case State::Header:
        return m_bodyLength == 0 && m_scanFrom <= buffered() && buffered() < kMaxHeaderBytes + (1 << 20);
    case State::Body:
        return m_bodyLength <= kMaxBodyBytes;
    case State::Frame:
        return m_frameLength <= 0xFFFF;
    }
    return false;
}

} // namespace Corvane::Rtsp
