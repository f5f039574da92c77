/*
 * Splits a multipart body that arrives in pieces of any size into chunks, each with its content
 * type. push() buffers the bytes and processLines() consumes them according to m_state: header
 * lines first, then a body that is counted by length, tracked as JSON or collected as text, until
 * a boundary starts the next part. Completed chunks wait in m_out until pull() takes them. When
 * the input ends, finish() handles a last line without a line break and counts what stayed
 * incomplete. After Done or Failed, reset() is needed before new input is parsed.
 */
#include "MultipartParser.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/range/iterator_range.hpp>

#include <algorithm>
#include <cctype>

namespace Corvane::Device {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Returns a view into the given text, valid as long as that text is. For "  a b " the kept range
// starts at 2 and has size 3, giving "a b".
std::string_view Trim(std::string_view text)
{
    const auto kept = boost::algorithm::trim_copy_if(boost::make_iterator_range(text.begin(), text.end()), IsSpace);
    return text.substr(static_cast<std::size_t>(kept.begin() - text.begin()), kept.size());
}

// "Name: value" with an HTTP token as name.
bool SplitHeader(std::string_view line, std::string_view& name, std::string_view& value)
{
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    // The strict name test decides where a body starts when the blank line is missing: {"a":1}
    // contains a colon, but the brace cannot be part of a name, so the line is not a header.
    for (std::size_t i = 0; i < colon; ++i) {
        // The cast is needed because isalnum is undefined for negative char values.
        const auto c = static_cast<unsigned char>(line[i]);
        if (!(std::isalnum(c) || c == '-' || c == '_'))
            return false;
    }
    name = line.substr(0, colon);
    value = Trim(line.substr(colon + 1));
    return true;
}

} // namespace

MultipartParser::MultipartParser(std::string boundary, std::size_t maxPartSize)
    : m_maxPartSize(maxPartSize)
{
    reset(std::move(boundary));
}

void MultipartParser::reset(std::string boundary)
{
    m_boundaryLine = "--" + boundary;
    // Starting among the headers means that no leading boundary is required.
    m_state = State::PartHeaders;
    m_buffer.clear();
    m_pos = 0;
    m_contentType = "text/plain";
    m_partLengthText.clear();
    m_partLength = 0;
    m_pendingText.clear();
    m_json.clear();
    m_jsonDepth = 0;
    m_jsonInString = false;
    m_jsonEscape = false;
    // Chunks not yet pulled are discarded too.
    m_out.clear();
    m_dropped = 0;
    m_error.clear();
}

// Cuts the value out step by step: from boundary="abc"; x=1 it takes "abc"; x=1, then "abc" with
// its quotes, then abc. The result is empty if there is no boundary parameter.
std::string MultipartParser::BoundaryFromContentType(const std::string& contentType)
{
    const auto at = contentType.find("boundary=");
    if (at == std::string::npos)
        return {};
    std::string_view value(contentType);
    value = value.substr(at + 9);
    // A further parameter may follow the boundary.
    if (const auto semi = value.find(';'); semi != std::string_view::npos)
        value = value.substr(0, semi);
    value = Trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool MultipartParser::push(std::string_view bytes)
{
    if (m_state == State::Failed)
        return false;
    // Bytes after the closing boundary are accepted and ignored.
    if (m_state == State::Done)
        return true;
    m_buffer.append(bytes.data(), bytes.size());
    processLines(false);
    // Text is delivered with the push that completed its lines and does not wait for the next
    // boundary.
    flushText();
    // Must come after processLines(), whose line views point into the buffer.
    compact();
    return m_state != State::Failed;
}

void MultipartParser::finish()
{
    if (m_state == State::Done || m_state == State::Failed)
        return;
    processLines(true);
    flushText();
    if (m_state == State::JsonBody)
        dropOpenJson();
    // Still in this state means that bytes are missing; the partial body is counted, not
    // delivered.
    if (m_state == State::LengthBody)
        ++m_dropped;
    m_state = State::Done;
    m_buffer.clear();
    m_pos = 0;
}

bool MultipartParser::pull(MultipartChunk& out)
{
    if (m_out.empty())
        return false;
    out = std::move(m_out.front());
    m_out.pop_front();
    return true;
}

void MultipartParser::processLines(bool atEnd)
{
    while (m_state != State::Done && m_state != State::Failed) {
        const std::size_t available = m_buffer.size() - m_pos;
        // A counted body is taken as raw bytes without looking for lines, so it may contain line
        // breaks or even boundary text.
        if (m_state == State::LengthBody) {
            // Waits for the whole body. The buffer stays bounded because handleHeaderLine() has
            // checked the length against the part limit.
            if (available < m_partLength)
                return;
            if (m_partLength > 0)
                m_out.push_back({m_contentType, m_buffer.substr(m_pos, m_partLength)});
            m_pos += m_partLength;
            m_partLength = 0;
            // The line break after a counted body is read as an empty header line. A length still
            // set would then start a second counted body.
            m_partLengthText.clear();
            m_state = State::PartHeaders;
            continue;
        }
        const auto newline = m_buffer.find('\n', m_pos);
        std::string_view withEnding;
        if (newline == std::string::npos) {
            // Bounds the buffer for input that never sends a line break.
            if (available > m_maxPartSize) {
                fail("line longer than the part limit");
                return;
            }
            if (!atEnd || available == 0)
                return;
            // The body ended inside a line: it is still a whole line.
            withEnding = std::string_view(m_buffer).substr(m_pos);
            m_pos = m_buffer.size();
        } else {
            withEnding = std::string_view(m_buffer).substr(m_pos, newline + 1 - m_pos);
            m_pos = newline + 1;
        }
        std::string_view line = withEnding;
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        // Accepts both "\r\n" and "\n" endings; withEnding keeps the ending for the JSON text.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        // Tested before the state is looked at, so a boundary ends even an unfinished JSON
        // document.
        if (isBoundaryLine(line)) {
            onBoundary(line);
            continue;
        }
        switch (m_state) {
        case State::PartHeaders:
            handleHeaderLine(line);
            break;
        case State::TextBody:
            handleTextLine(line);
            break;
        case State::JsonBody:
            handleJsonLine(line, withEnding);
            break;
        default:
            break;
        }
    }
}

// With the boundary abc, "--abc" and "--abc--" match but "--abcd" does not. An empty boundary
// leaves just the two dashes in m_boundaryLine, and then no line matches.
bool MultipartParser::isBoundaryLine(std::string_view line) const
{
    if (m_boundaryLine.size() <= 2 || line.substr(0, m_boundaryLine.size()) != m_boundaryLine)
        return false;
    const std::string_view rest = Trim(line.substr(m_boundaryLine.size()));
    return rest.empty() || rest == "--";
}

void MultipartParser::onBoundary(std::string_view line)
{
    flushText();
    if (m_state == State::JsonBody)
        dropOpenJson();
    m_partLengthText.clear();
    m_partLength = 0;
    if (Trim(line.substr(m_boundaryLine.size())) == "--") {
        // Closing boundary: the epilogue is ignored.
        m_state = State::Done;
        // The line is a view into this buffer and must not be read from here on.
        m_buffer.clear();
        m_pos = 0;
        return;
    }
    m_state = State::PartHeaders;
}

void MultipartParser::handleHeaderLine(std::string_view line)
{
    std::string_view name;
    std::string_view value;
    if (!line.empty() && SplitHeader(line, name, value)) {
        if (boost::algorithm::iequals(name, "Content-Type"))
            m_contentType.assign(value.data(), value.size());
        else if (boost::algorithm::iequals(name, "Content-Length"))
            m_partLengthText.assign(value.data(), value.size());
        return;
    }
    const bool json = boost::algorithm::icontains(m_contentType, "json");
    if (line.empty()) {
        if (!m_partLengthText.empty()) {
            std::size_t length = 0;
            // Twelve digits fit a 64-bit size_t, so an accepted length cannot overflow there.
            bool valid = m_partLengthText.size() <= 12;
            for (char c : m_partLengthText) {
                if (c < '0' || c > '9')
                    valid = false;
                else
                    length = length * 10 + static_cast<std::size_t>(c - '0');
            }
            if (valid && length > m_maxPartSize) {
                fail("part longer than the part limit");
                return;
            }
            // An unusable length is ignored and the body is read line by line instead, whereas one
            // above the limit fails the parser.
            if (valid) {
                m_partLength = length;
                m_state = State::LengthBody;
                return;
            }
        }
        m_state = json ? State::JsonBody : State::TextBody;
        return;
    }
    // Device quirk (part body without the blank line after its headers, or
    // body text before any boundary): the line that is not a header starts
    // the body.
    m_state = json ? State::JsonBody : State::TextBody;
    // The line is already consumed, so it is handed on at once. JSON receives it without its line
    // break, which is mere white space between tokens.
    if (json)
        handleJsonLine(line, line);
    else
        handleTextLine(line);
}

void MultipartParser::handleTextLine(std::string_view line)
{
    // Blank lines are left out of the delivered text.
    if (line.empty())
        return;
    // The 2 stands for the "\r\n" appended below: with a limit of 10, a line of 8 characters fits
    // and one of 9 fails.
    if (line.size() + 2 > m_maxPartSize) {
        fail("line longer than the part limit");
        return;
    }
    // Long text is split at line ends. With a limit of 10 and 6 characters pending, a line of 3
    // would make 11, so the 6 are delivered first.
    if (m_pendingText.size() + line.size() + 2 > m_maxPartSize)
        flushText();
    m_pendingText.append(line.data(), line.size());
    m_pendingText.append("\r\n");
}

// Finds the end of a document by counting brackets. Depth, string and escape state are members, so
// a document may span several lines and pushes, and one line may hold several documents: {}{}
// gives two chunks.
void MultipartParser::handleJsonLine(std::string_view line, std::string_view withEnding)
{
    (void)line;
    for (std::size_t i = 0; i < withEnding.size(); ++i) {
        const char c = withEnding[i];
        if (m_jsonDepth == 0) {
            if (IsSpace(c))
                continue;
            if (c != '{' && c != '[') {
                // Text outside a document: nothing to deliver from this line.
                ++m_dropped;
                return;
            }
            m_json.push_back(c);
            m_jsonDepth = 1;
            continue;
        }
        m_json.push_back(c);
        if (m_json.size() > m_maxPartSize) {
            fail("JSON document longer than the part limit");
            return;
        }
        // Brackets inside a string do not count: in {"a":"}"} the depth reaches 0 at the last
        // brace. The escape flag covers one character, so \" does not end the string.
        if (m_jsonInString) {
            if (m_jsonEscape)
                m_jsonEscape = false;
            else if (c == '\\')
                m_jsonEscape = true;
            else if (c == '"')
                m_jsonInString = false;
            continue;
        }
        if (c == '"') {
            m_jsonInString = true;
        } else if (c == '{' || c == '[') {
            ++m_jsonDepth;
        } else if (c == '}' || c == ']') {
            if (--m_jsonDepth == 0) {
                m_out.push_back({m_contentType, std::move(m_json)});
                // A moved-from string has no guaranteed content; it must be empty whenever the
                // depth is 0.
                m_json.clear();
            }
        }
    }
}

void MultipartParser::dropOpenJson()
{
    if (m_jsonDepth != 0 || !m_json.empty())
        ++m_dropped;
    m_json.clear();
    m_jsonDepth = 0;
    m_jsonInString = false;
    m_jsonEscape = false;
}

// Called before the headers of the next part are read, so the text still gets the content type of
// its own part.
void MultipartParser::flushText()
{
    if (m_pendingText.empty())
        return;
    m_out.push_back({m_contentType, std::move(m_pendingText)});
    m_pendingText.clear();
}

// Discards the unfinished input but leaves m_out alone, so chunks completed earlier can still be
// pulled.
void MultipartParser::fail(const std::string& why)
{
    m_error = why;
    m_state = State::Failed;
    m_buffer.clear();
    m_pos = 0;
    m_pendingText.clear();
    m_json.clear();
    m_jsonDepth = 0;
    m_jsonInString = false;
    m_jsonEscape = false;
}

// Runs once per push, so the remaining bytes are moved once and not after each line.
void MultipartParser::compact()
{
    if (m_pos == 0)
        return;
    m_buffer.erase(0, m_pos);
    m_pos = 0;
}

// Holds between public calls, not during them: push() ends with flushText() and compact(), which
// give the empty pending text and the position 0 tested first.
bool MultipartParser::checkInvariants() const
{
    if (m_pos != 0 || !m_pendingText.empty())
        return false;
    if (m_jsonDepth < 0 || m_json.size() > m_maxPartSize)
        return false;
    if ((m_jsonDepth == 0) != m_json.empty())
        return false;
    if (m_state != State::JsonBody && (!m_json.empty() || m_jsonInString || m_jsonEscape))
        return false;
    if (m_state == State::Done || m_state == State::Failed)
        return m_buffer.empty();
    // Strictly less, because a complete body would already have been delivered.
    if (m_state == State::LengthBody)
        return m_buffer.size() < m_partLength && m_partLength <= m_maxPartSize;
    // Line states hold at most one unfinished line.
    return m_buffer.size() <= m_maxPartSize && m_buffer.find('\n') == std::string::npos;
}

} // namespace Corvane::Device
