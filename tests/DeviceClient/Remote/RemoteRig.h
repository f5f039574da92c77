#pragma once

// Shared by the remote-access tests: a log capture and the Python peers of
// tests/peers started on loopback.

#include <LogCapture.h>
#include <TestSupport.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace CorvaneTest::Remote {

using CorvaneTest::LogCapture;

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

} // namespace CorvaneTest::Remote
