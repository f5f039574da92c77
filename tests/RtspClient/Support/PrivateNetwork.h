#pragma once

// Network namespaces for tests that need a network of their own: multicast
// needs an interface that carries it, and a peer that binds the group's ports
// exclusively must not share a port space with the client. The test re-runs
// itself inside a fresh namespace; there a second namespace for the peer is
// linked to it by a veth pair with a multicast route on both ends.

#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {

// True in the copy of the test binary started by RunCurrentTestInPrivateNetwork.
bool InPrivateNetwork();

// Re-runs the current test of this binary inside a new network namespace
// (as root a plain one, else inside a user namespace that maps us to root),
// with `env` added, and returns its exit status (non-zero when no namespace
// could be made) with its output.
int RunCurrentTestInPrivateNetwork(const std::vector<std::pair<std::string, std::string>>& env, std::string& output);

// The peer's namespace and the link to it.
class PeerNetwork
{
public:
    static constexpr const char* kPeerAddress = "10.77.0.1";
    static constexpr const char* kOwnAddress = "10.77.0.2";

    // Brings the loopback interface of the current namespace up.
    PeerNetwork();

    // Command prefix that starts a program in a new namespace, waits there
    // until Link() has handed over its end of the link, gives it kPeerAddress
    // and a multicast route, then runs the program (which dies with us).
    std::vector<std::string> Launcher() const;

    // Once the launched process `pid` runs in its own namespace: creates the
    // veth pair, moves one end there and configures ours. False with `error`.
    bool Link(int pid, std::string& error);
};

// Local ports of the UDP sockets of the current namespace (from /proc/net/udp).
std::vector<int> BoundUdpPorts();

} // namespace CorvaneTest
