/*
 * Plays the server end of one TCP connection for a test: the constructor listens on loopback,
 * Accept takes a client, and the read and send calls then work on that connection. Received bytes
 * that a caller did not ask for stay in m_pending, which both read functions use before the
 * socket, so the two can be mixed. Time-outs and closed connections show up as false, short or
 * empty results.
 */
#include "ScriptedPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace CorvaneTest {

ScriptedPeer::ScriptedPeer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 4) != 0)
        throw std::runtime_error("ScriptedPeer: cannot listen");
    // Port 0 lets the kernel pick a free port, so the number is known only after bind and is read
    // back here.
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
}

ScriptedPeer::~ScriptedPeer()
{
    CloseConnection();
    StopListening();
}

void ScriptedPeer::StopListening()
{
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
}

bool ScriptedPeer::Accept(std::chrono::milliseconds timeout)
{
    // After StopListening the descriptor is -1, which poll ignores, so Accept waits out its
    // time-out and returns false.
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    // The previous connection is dropped only once a new client is waiting; a time-out leaves it
    // usable.
    CloseConnection();
    m_conn = ::accept(m_listen, nullptr, nullptr);
    int one = 1;
    ::setsockopt(m_conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Bytes left from the previous client would otherwise be read as the start of the new one's
    // request.
    m_pending.clear();
    return m_conn >= 0;
}

std::string ScriptedPeer::ReadBytes(std::size_t count, std::chrono::milliseconds timeout)
{
    // One deadline covers the whole call, however many pieces the bytes arrive in.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_pending.size() < count && m_conn >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{m_conn, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[65536];
        ssize_t n = ::recv(m_conn, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        m_pending.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t take = std::min(count, m_pending.size());
    std::string out = m_pending.substr(0, take);
    m_pending.erase(0, take);
    return out;
}

std::string ScriptedPeer::ReadRequest(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer is searched before the clock or socket is checked, so a request that arrived
        // together with an earlier one is returned without waiting.
        std::size_t end = m_pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::string head = m_pending.substr(0, end + 4);
            std::string length = HeaderOf(head, "Content-Length");
            std::size_t body = length.empty() ? 0 : std::stoul(length);
            // With the blank line found at 46 the head is 50 bytes, and a Content-Length of 10
            // needs 60 buffered. A length above 100000 counts as no body: the head is returned at
            // once and what follows stays buffered.
            if (m_pending.size() >= end + 4 + body || body > 100000) {
                std::size_t take = std::min(m_pending.size(), end + 4 + (body > 100000 ? 0 : body));
                std::string out = m_pending.substr(0, take);
                m_pending.erase(0, take);
                return out;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_conn < 0)
            return {};
        pollfd p{m_conn, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buf[65536];
        ssize_t n = ::recv(m_conn, buf, sizeof buf, 0);
        if (n <= 0)
            return {};
        m_pending.append(buf, static_cast<std::size_t>(n));
    }
}

void ScriptedPeer::Send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (m_conn >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would
        // end the test process.
        ssize_t n = ::send(m_conn, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

void ScriptedPeer::CloseConnection()
{
    if (m_conn >= 0)
        ::close(m_conn);
    m_conn = -1;
}

std::string HeaderOf(const std::string& request, const std::string& name)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string text = lower(request);
    // The leading line break ties the name to the start of a line, so "Length" does not match
    // inside "Content-Length".
    const std::string key = "\r\n" + lower(name) + ":";
    std::size_t pos = text.find(key);
    if (pos == std::string::npos)
        return {};
    pos += key.size();
    // Lowercasing keeps the length, so the offset also fits the original text, whose letter case
    // the value keeps.
    std::size_t end = request.find("\r\n", pos);
    std::string value = request.substr(pos, end - pos);
    while (!value.empty() && value.front() == ' ')
        value.erase(0, 1);
    return value;
}

} // namespace CorvaneTest
