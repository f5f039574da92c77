#pragma once

// A one-connection TCP peer on loopback driven step by step from a test:
// accept, read one request, send bytes, close. Blocking calls with short
// time-outs; the client under test runs on its own thread pool.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneTest {

class ScriptedPeer
{
public:
    ScriptedPeer();
    ~ScriptedPeer();
    int port() const { return m_port; }
    bool Accept(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Next RTSP/HTTP request up to its blank line (plus Content-Length body); empty on time-out or close.
    std::string ReadRequest(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Raw bytes as they arrive (until `count` bytes or time-out).
    std::string ReadBytes(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void Send(const std::string& bytes);
    void CloseConnection();
    void StopListening();

private:
    int m_listen = -1;
    int m_conn = -1;
    int m_port = 0;
    std::string m_pending;
};

// Value of a header in a request text ("CSeq" -> "3"), empty when absent.
std::string HeaderOf(const std::string& request, const std::string& name);

// Collects callback values from other threads and waits for them.
template <typename T>
class Collector
{
public:
    void Add(T value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_values.push_back(std::move(value));
        m_cv.notify_all();
    }
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_values.size() >= count; });
    }
    std::vector<T> Values()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_values;
    }
    std::size_t Size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_values.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<T> m_values;
};

} // namespace CorvaneTest
