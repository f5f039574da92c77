#pragma once

// Splits the byte stream of an RTSP connection into replies and "$"
// interleaved frames. Push bytes in, pull messages out until None.

#include "RtspTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Rtsp {

// Header table of a reply header text: the status line's code under "reply",
// other "name: value" lines with the name lower-cased and both trimmed.
HeaderTable ParseResponseHeader(std::string_view text);

struct RtspReply {
    int status = 0;        // 0 when no usable status line
    bool hasCseq = false;  // a numeric CSeq header was present
    uint8_t cseq = 1;      // low 8 bits of the CSeq, 1 without one
    std::string headerText;
    HeaderTable headers;
    std::string body;
};

struct InterleavedFrame {
    uint8_t channel = 0;
    const uint8_t* data = nullptr; // valid until the next Push or Next
    std::size_t size = 0;
};

class RtspMessageReader
{
public:
    // Bounds on what a peer may send; beyond them the stream is unusable.
    static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 4 * 1024 * 1024;

    enum class State { Idle, Header, Body, Frame, Error };
    enum class Item { None, Reply, Frame, Error };

    void Push(const uint8_t* data, std::size_t size);
    Item Next();

    const RtspReply& reply() const { return m_reply; }
    RtspReply TakeReply() { return std::move(m_reply); }
    const InterleavedFrame& frame() const { return m_frame; }
    const std::string& error() const { return m_error; }
    State state() const { return m_state; }
    std::size_t buffered() const { return m_data.size() - m_begin; }

    // The next reply is a header only: its Content-Length is not read (the
    // HTTP answer of a tunnel's receive channel announces a body that is the
    // RTSP stream itself).
    void SetNextReplyHeaderOnly() { m_headerOnly = true; }
    void Reset();

    bool checkInvariants() const;

private:
    Item Fail(std::string why);

    std::vector<uint8_t> m_data;
    std::size_t m_begin = 0;      // first unconsumed byte
    std::size_t m_scanFrom = 0;   // header terminator search resumes here (relative to m_begin)
    State m_state = State::Idle;
    std::size_t m_bodyLength = 0; // of the reply in State::Body
    std::size_t m_frameLength = 0;
    uint8_t m_frameChannel = 0;
    bool m_headerOnly = false;
    RtspReply m_reply;
    InterleavedFrame m_frame;
    std::string m_error;
};

} // namespace Corvane::Rtsp
