/*
 * A test starts a copy of itself in a fresh network namespace, marked by an environment variable,
 * and there joins a peer process over a virtual Ethernet pair. The order matters: start the peer
 * with Launcher's command prefix, give its pid to Link, then call WaitUntilCarrying. The peer's
 * script waits for the interface that Link creates, while Link waits for the peer's namespace, so
 * the two sides meet without any other signal.
 */
#include "PrivateNetwork.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace CorvaneTest {

namespace {
constexpr const char* kEnvFlag = "CORVANE_TEST_PRIVATE_NETWORK";
constexpr const char* kOwnEnd = "cvown";

std::string ReadLink(const std::string& path)
{
    // readlink adds no terminator, so the string is built from the returned length. Failure gives
    // an empty string, which Link takes as not ready yet.
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string Quote(const std::string& text)
{
    // A single quote closes the quoted text, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The ip commands that set up one end of the link, joined by &&.
std::string ConfigureEnd(const std::string& device, const std::string& address, const std::string& linkLocal,
                         const std::string& route)
{
    // The order counts: addrgenmode none comes before the device goes up, or the kernel would add
    // a link-local address of its own, and the route comes after, as a device that is down takes
    // none. With nodad the IPv6 address is usable without waiting for duplicate detection.
    std::string commands;
    if (!linkLocal.empty())
        commands += "ip link set " + device + " addrgenmode none && ";
    commands += "ip addr add " + address + "/24 dev " + device;
    if (!linkLocal.empty())
        commands += " && ip -6 addr add " + linkLocal + "/64 dev " + device + " nodad";
    commands += " && ip link set " + device + " up";
    if (!route.empty())
        commands += " && ip route add " + route + " dev " + device;
    return commands;
}

// True when a datagram to the all-nodes group can be routed out of `device`.
bool RoutesIpv6Multicast(const std::string& device)
{
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(9);
    to.sin6_scope_id = ::if_nametoindex(device.c_str());
    ::inet_pton(AF_INET6, "ff02::1", &to.sin6_addr);
    // Connecting a datagram socket sends nothing; it only makes the kernel look up a route. A
    // scope of 0 means the device does not exist.
    const bool routed = to.sin6_scope_id != 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    ::close(fd);
    return routed;
}

// True when `device` has carrier (read through a socket, as /sys shows the
// namespace that mounted it).
bool HasCarrier(const std::string& device)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::snprintf(request.ifr_name, sizeof request.ifr_name, "%s", device.c_str());
    const bool running = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_RUNNING) != 0;
    ::close(fd);
    return running;
}
} // namespace

bool InPrivateNetwork()
{
    const char* flag = std::getenv(kEnvFlag);
    return flag && std::string(flag) == "1";
}

int RunCurrentTestInPrivateNetwork(const std::vector<std::pair<std::string, std::string>>& env, std::string& output)
{
    // Must be called from a running test, as there is no current test info otherwise. The filter
    // built from it makes the copy run this one test.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    // Root (as in CI) gets a bare network namespace; otherwise a user
    // namespace makes us root inside it.
    std::string how;
    if (RunCommand("unshare -n true 2>/dev/null") == 0)
        how = "-n";
    else if (RunCommand("unshare -rn true 2>/dev/null") == 0)
        how = "-rn";
    else {
        output = "no network namespace can be made here (needs root or user namespaces): unshare -n and unshare -rn "
                 "both failed";
        return -1;
    }
    // Only the values are quoted, so the names must be plain shell words. The executable's path is
    // resolved here because in the shell /proc/self/exe would name another program. A stuck copy
    // is asked to end after 120 seconds and killed 5 seconds later.
    std::string command = "env " + std::string(kEnvFlag) + "=1";
    for (const auto& [name, value] : env)
        command += " " + name + "=" + Quote(value);
    // Bounded, so a stuck copy cannot hold the suite.
    command += " timeout -k 5 120 unshare " + how + " " + Quote(ReadLink("/proc/self/exe"))
               + " --gtest_filter=" + Quote(filter);
    return RunCommand(command, &output, true);
}

PeerNetworkOptions PeerNetworkOptions::ForDiscovery()
{
    // Setting both link-local addresses makes ConfigureEnd add IPv6 and WaitUntilCarrying wait for
    // multicast routing too. The peer sends everything through the link, while this end keeps just
    // the routes its own addresses bring.
    PeerNetworkOptions options;
    options.peerAddress = "10.78.0.1";
    options.ownAddress = "10.78.0.2";
    options.peerLinkLocal = "fe80::78:1";
    options.ownLinkLocal = "fe80::78:2";
    options.peerRoute = "default";
    options.ownRoute.clear();
    return options;
}

PeerNetwork::PeerNetwork(PeerNetworkOptions options)
    : m_options(std::move(options))
{
    EXPECT_EQ(RunCommand("ip link set lo up"), 0) << "ip (iproute2) is needed";
}

std::vector<std::string> PeerNetwork::Launcher() const
{
    // The script polls up to 200 times at 0.05 seconds, about ten seconds in all, then exits with
    // 97 if Link never made the interface.
    const std::string script = std::string("i=0; while ! ip link show ") + kPeerInterface
                               + " >/dev/null 2>&1; do i=$((i+1)); [ $i -le 200 ] || exit 97; sleep 0.05; done\n"
                               + "ip link set lo up && "
                               + ConfigureEnd(kPeerInterface, m_options.peerAddress, m_options.peerLinkLocal,
                                              m_options.peerRoute)
                               + " && exec \"$@\"";
    // The caller appends the peer's own command: the last "sh" becomes $0 and what follows becomes
    // "$@". Each program replaces itself with the next, so the pid of the started process stays
    // valid for Link. The peer is killed when its parent dies.
    return {"unshare", "-n", "setpriv", "--pdeathsig", "KILL", "sh", "-c", script, "sh"};
}

bool PeerNetwork::Link(int pid, std::string& error)
{
    const std::string own = ReadLink("/proc/self/ns/net");
    const std::string theirs = "/proc/" + std::to_string(pid) + "/ns/net";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The veth end must not land in our namespace: wait until unshare has
    // moved the process into its own.
    while (true) {
        // An empty result, as for a process that has already gone, is retried until the deadline.
        const std::string ns = ReadLink(theirs);
        if (!ns.empty() && ns != own)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            error = "peer process " + std::to_string(pid) + " did not get a network namespace";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The far end is created directly inside the peer's namespace, where its script is looking for
    // it. The near end has a fixed name, so a second Link in the same namespace fails while the
    // first pair exists.
    const std::string commands = std::string("ip link add ") + kOwnEnd + " type veth peer name " + kPeerInterface
                                 + " netns " + std::to_string(pid) + " && "
                                 + ConfigureEnd(kOwnEnd, m_options.ownAddress, m_options.ownLinkLocal,
                                                m_options.ownRoute);
    std::string output;
    if (RunCommand(commands, &output, true) != 0) {
        error = "linking the peer's namespace failed: " + output;
        return false;
    }
    return true;
}

bool PeerNetwork::WaitUntilCarrying(std::string& error) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        // A veth end has carrier only once the other end is up as well, so this also waits for the
        // peer's script to configure its side.
        const bool up = HasCarrier(kOwnEnd);
        if (up && (m_options.ownLinkLocal.empty() || RoutesIpv6Multicast(kOwnEnd)))
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            error = std::string("the link did not come up: ") + kOwnEnd + " is "
                    + (up ? "up but routes no IPv6 multicast" : "without carrier");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<int> BoundUdpPorts()
{
    std::vector<int> ports;
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line); // header
    while (std::getline(table, line)) {
        // The second field is the local address and port in hexadecimal: 0100007F:1F90 gives port
        // 8080. This table lists IPv4 sockets only.
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        const auto colon = local.find(':');
        if (colon != std::string::npos)
            ports.push_back(static_cast<int>(std::strtol(local.c_str() + colon + 1, nullptr, 16)));
    }
    return ports;
}

} // namespace CorvaneTest
