#include "UdpDiscoveryPeer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <thread>

namespace CorvaneTest {

UdpDiscoveryPeer::UdpDiscoveryPeer(const std::vector<std::string>& arguments, const std::vector<std::string>& prefix)
    : m_log(m_dir.file("udp_discovery.log"))
{
    std::vector<std::string> argv = prefix;
    argv.push_back("python3");
    argv.push_back(SourceDir() + "/tests/emulator/udp_discovery.py");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_process = std::make_unique<ChildProcess>(argv, m_log);
}

std::vector<std::string> UdpDiscoveryPeer::lines() const
{
    std::vector<std::string> out;
    std::istringstream in(ReadFile(m_log));
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

std::size_t UdpDiscoveryPeer::count(const std::string& part) const
{
    const auto all = lines();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

bool UdpDiscoveryPeer::waitFor(const std::vector<std::string>& parts, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& line : lines()) {
            if (std::all_of(parts.begin(), parts.end(),
                            [&](const std::string& p) { return line.find(p) != std::string::npos; }))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

Corvane::ResponseHandler AnswerRecorder::handler()
{
    return [this](const std::shared_ptr<Corvane::ResponseBase>& response) {
        std::lock_guard lock(m_mutex);
        m_answers.push_back({response, std::chrono::steady_clock::now()});
        m_changed.notify_all();
    };
}

bool AnswerRecorder::waitForCount(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_answers.size() >= count; });
}

bool AnswerRecorder::waitForFinal(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        return std::any_of(m_answers.begin(), m_answers.end(),
                           [](const Answer& a) { return !a.response->isContinue; });
    });
}

std::vector<AnswerRecorder::Answer> AnswerRecorder::answers() const
{
    std::lock_guard lock(m_mutex);
    return m_answers;
}

} // namespace CorvaneTest
