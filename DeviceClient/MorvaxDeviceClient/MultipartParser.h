#pragma once

// Incremental reader of a multipart reply body (multipart/x-mixed-replace
// event streams, multipart/mixed replies). Push body bytes as they arrive,
// pull complete results until none is left.
//
// What one pulled result holds:
// - a JSON part (Content-Type containing "json"): exactly one whole JSON
//   document, never half of one and never two glued together;
// - a part with a Content-Length header: that part's body, whole;
// - any other (name=value text) part: the complete, non-empty lines that
//   arrived in one push, each ended by CR LF; a line is never cut.
// The content type of a part stays in force for later parts until another
// Content-Type header replaces it ("text/plain" before the first one).
//
// Memory is bounded by maxPartSize (one line, one document or one part),
// never by the length of the whole stream.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace Corvane::Device {

struct MultipartChunk {
    std::string contentType;
    std::string body;
};

class MultipartParser
{
public:
    enum class State {
        PartHeaders, // after a boundary line (or at the start): reading part headers
        TextBody,    // line-oriented part body
        JsonBody,    // JSON documents of a part body
        LengthBody,  // body of a part with Content-Length
        Done,        // closing boundary seen; the rest is ignored
        Failed,      // a line or part passed maxPartSize
    };

    static constexpr std::size_t DefaultMaxPartSize = 8 * 1024 * 1024;

    // boundary: the boundary parameter of the reply's Content-Type, without
    // the leading "--".
    explicit MultipartParser(std::string boundary = {}, std::size_t maxPartSize = DefaultMaxPartSize);

    // Starts a new reply: everything buffered from an earlier one is dropped.
    void reset(std::string boundary);

    // Adds body bytes. Returns false once the parser has failed.
    bool push(std::string_view bytes);
    // The body ended: a last line without CR LF is delivered, an unfinished
    // JSON document or Content-Length part is dropped (counted).
    void finish();
    // Takes the next complete result; false when none is ready.
    bool pull(MultipartChunk& out);

    State state() const { return m_state; }
    const std::string& error() const { return m_error; }
    // Unfinished JSON documents and parts dropped at a boundary or the end.
    std::size_t droppedCount() const { return m_dropped; }
    const std::string& boundaryLine() const { return m_boundaryLine; }

    // What holds between calls; tests and the fuzzer check it after every step.
    bool checkInvariants() const;

    // The boundary parameter from a Content-Type value: trimmed, surrounding
    // quotes removed; empty when there is none.
    static std::string BoundaryFromContentType(const std::string& contentType);

private:
    void processLines(bool atEnd);
    void handleHeaderLine(std::string_view line);
    void handleTextLine(std::string_view line);
    void handleJsonLine(std::string_view line, std::string_view withEnding);
    bool isBoundaryLine(std::string_view line) const;
    void onBoundary(std::string_view line);
    void flushText();
    void dropOpenJson();
    void fail(const std::string& why);
    void compact();

    std::string m_boundaryLine; // "--" + boundary
    std::size_t m_maxPartSize;
    State m_state = State::PartHeaders;
    std::string m_buffer;       // unconsumed bytes from m_pos on
    std::size_t m_pos = 0;
    std::string m_contentType = "text/plain";
    std::string m_partLengthText; // Content-Length of the current part, as given
    std::size_t m_partLength = 0;
    std::string m_pendingText;  // text lines of the current push and part
    std::string m_json;         // the JSON document being collected
    int m_jsonDepth = 0;
    bool m_jsonInString = false;
    bool m_jsonEscape = false;
    std::deque<MultipartChunk> m_out;
    std::size_t m_dropped = 0;
    std::string m_error;
};

} // namespace Corvane::Device
