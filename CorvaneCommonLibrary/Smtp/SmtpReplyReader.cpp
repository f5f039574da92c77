/*
 * Turns raw bytes into queued replies in stages: push cuts the stream at line feeds, takeLine
 * checks each line and adds it to the reply being built, and a finished reply waits in m_complete
 * until pull takes it. A partial line or reply stays in the members between calls, so it can be
 * finished by a later push.
 */
#include "SmtpReplyReader.h"

namespace Corvane {

void SmtpReplyReader::push(const char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size && m_state != State::Failed; ++i) {
        const char c = data[i];
        if (c == '\n') {
            // The carriage return may have come with an earlier push, so it is looked for in the
            // buffer and not in data.
            if (!m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            const std::string line = std::move(m_line);
            // A moved-from string has no specified content, so it is emptied before the next line
            // starts.
            m_line.clear();
            takeLine(line);
            continue;
        }
        if (m_line.size() >= kMaxLine) {
            fail();
            return;
        }
        m_line += c;
    }
}

bool SmtpReplyReader::pull(SmtpReply& reply)
{
    // Replies finished before a failure can still be taken, as fail leaves m_complete alone.
    if (m_complete.empty())
        return false;
    reply = std::move(m_complete.front());
    m_complete.pop_front();
    return true;
}

void SmtpReplyReader::takeLine(const std::string& line)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2])
        || line[0] < '2' || line[0] > '5' || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
        fail();
        return;
    }
    const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (m_state == State::InReply && code != m_current.code) {
        fail();
        return;
    }
    if (m_state == State::Idle) {
        m_current = SmtpReply{};
        m_current.code = code;
        m_state = State::InReply;
    }
    if (m_current.lines.size() >= kMaxLines) {
        fail();
        return;
    }
    // The text starts after the separator: "250-SIZE" gives "SIZE", while "250" and "250 " both
    // give an empty string.
    m_current.lines.push_back(line.size() > 4 ? line.substr(4) : std::string());
    const bool last = line.size() == 3 || line[3] == ' ';
    if (last) {
        m_complete.push_back(std::move(m_current));
        m_current = SmtpReply{};
        m_state = State::Idle;
    }
}

void SmtpReplyReader::fail()
{
    m_state = State::Failed;
    m_line.clear();
    m_current = SmtpReply{};
}

bool SmtpReplyReader::checkInvariants() const
{
    if (m_line.size() > kMaxLine)
        return false;
    switch (m_state) {
    case State::Idle:
        return m_current.lines.empty() && m_current.code == 0;
    case State::InReply:
        return !m_current.lines.empty() && m_current.code >= 200 && m_current.code <= 599;
    case State::Failed:
        return m_line.empty() && m_current.lines.empty();
    }
    return false;
}

} // namespace Corvane
