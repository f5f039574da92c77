#pragma once

// The UDP discovery emulator (tests/emulator/udp_discovery.py) as a child
// process, its JSON event lines, and a recorder of the answers a discovery
// object gives, with the time each arrived.

#include <ResponseBase.h>
#include <TestSupport.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneTest {

class UdpDiscoveryPeer
{
public:
    // `prefix` starts the emulator through a launcher (a namespace), may be empty.
    UdpDiscoveryPeer(const std::vector<std::string>& arguments, const std::vector<std::string>& prefix = {});
    int pid() const { return m_process->pid(); }
    // Waits (bounded) for an event line holding every one of `parts`.
    bool waitFor(const std::vector<std::string>& parts, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<std::string> lines() const;
    std::size_t count(const std::string& part) const;

private:
    TempDir m_dir;
    std::string m_log;
    std::unique_ptr<ChildProcess> m_process;
};

// A UDP port on every local address that was free when asked.
int FreeUdpPort();

class AnswerRecorder
{
public:
    struct Answer {
        std::shared_ptr<Corvane::ResponseBase> response;
        std::chrono::steady_clock::time_point at;
    };

    Corvane::ResponseHandler handler();
    bool waitForCount(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until an answer with isContinue false has come.
    bool waitForFinal(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    std::vector<Answer> answers() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Answer> m_answers;
};

} // namespace CorvaneTest
