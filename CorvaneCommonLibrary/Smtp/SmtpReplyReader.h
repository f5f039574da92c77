#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace Corvane {

// One SMTP reply: the three-digit code and the text of each of its lines.
struct SmtpReply
{
    int code = 0;
    std::vector<std::string> lines;
};

// Splits the server's byte stream into replies (RFC 5321 section 4.2):
// lines "ddd-text" continue a reply, "ddd text" or "ddd" end it. Bytes can
// arrive split anywhere. A malformed line, a code change inside a reply, a
// line over 2048 octets or a reply over 256 lines puts the reader in the
// Failed state for good (the connection cannot be trusted any further).
class SmtpReplyReader
{
public:
    enum class State { Idle, InReply, Failed };

    void push(const char* data, std::size_t size);
    // Takes the next complete reply; false when none is complete.
    bool pull(SmtpReply& reply);

    State state() const { return m_state; }
    bool failed() const { return m_state == State::Failed; }
    // Holds between calls: no partial reply unless InReply; nothing
    // buffered once Failed; the line buffer never exceeds the limit.
    bool checkInvariants() const;

    static constexpr std::size_t kMaxLine = 2048;
    static constexpr std::size_t kMaxLines = 256;

private:
    void takeLine(const std::string& line);
    void fail();

    State m_state = State::Idle;
    std::string m_line;
    SmtpReply m_current;
    std::deque<SmtpReply> m_complete;
};

} // namespace Corvane
