#pragma once

// Shared by the partner-service tests: a log capture and the Python peers of
// tests/peers started on loopback.

#include <TestSupport.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace CorvaneTest::Partner {

// Every log line written while it lives, at every level.
class LogCapture
{
public:
    LogCapture()
        : m_previous(spdlog::default_logger())
    {
        auto logger = std::make_shared<spdlog::logger>("capture",
                                                       std::make_shared<spdlog::sinks::ostream_sink_mt>(m_lines));
        logger->set_level(spdlog::level::trace);
        logger->set_pattern("%v");
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string text()
    {
        spdlog::default_logger()->flush();
        return m_lines.str();
    }

private:
    std::ostringstream m_lines;
    std::shared_ptr<spdlog::logger> m_previous;
};

inline std::string PeerScript(const std::string& name)
{
    return SourceDir() + "/tests/peers/" + name;
}

// A peer script listening on 127.0.0.1 at `port` once the object is made
// (or the test fails when it does not come up).
inline std::unique_ptr<ChildProcess> StartPeer(std::vector<std::string> argv, int port, const std::string& logFile)
{
    auto peer = std::make_unique<ChildProcess>(argv, logFile);
    if (!WaitForPort("127.0.0.1", port, std::chrono::seconds(15)))
        return nullptr;
    return peer;
}

} // namespace CorvaneTest::Partner
