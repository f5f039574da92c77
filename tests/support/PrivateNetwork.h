#pragma once

// Network namespaces for tests that need a network of their own: broadcasts
// and multicasts that must never leave this machine, an interface that
// carries multicast, a peer that binds ports exclusively without sharing a
// port space with us. The test re-runs itself inside a fresh namespace;
// there a second namespace for the peer is linked to it by a veth pair.
// Both are anonymous and end with their processes, so nothing is left
// behind when a test fails.

#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {

// True in the copy of the test binary started by RunCurrentTestInPrivateNetwork.
bool InPrivateNetwork();

// Re-runs the current test of this binary inside a new network namespace
// (as root a plain one, else inside a user namespace that maps us to root),
// with `env` added, and returns its exit status with its output; -1 with the
// reason in `output` when no namespace can be made here.
int RunCurrentTestInPrivateNetwork(const std::vector<std::pair<std::string, std::string>>& env, std::string& output);

// How the two ends of the link are set up. IPv4 addresses are /24.
struct PeerNetworkOptions
{
    std::string peerAddress = "10.77.0.1";
    std::string ownAddress = "10.77.0.2";
    // Link-local IPv6 addresses (/64, added without duplicate detection so
    // they can be bound at once); empty for none. An end with one gets no
    // link-local address of the kernel's making besides.
    std::string peerLinkLocal;
    std::string ownLinkLocal;
    // Routes through the link on each end ("224.0.0.0/4", "default"); empty
    // for none.
    std::string peerRoute = "224.0.0.0/4";
    std::string ownRoute = "224.0.0.0/4";

    // Devices that answer discovery: their namespace sends everything
    // through the link (replies to broadcasts included), and both ends carry
    // link-local IPv6 for the multicast discovery.
    static PeerNetworkOptions ForDiscovery();
};

// The peer's namespace and the link to it.
class PeerNetwork
{
public:
    // The name of the peer's end of the link, in its namespace.
    static constexpr const char* kPeerInterface = "cvpeer";

    // Brings the loopback interface of the current namespace up.
    explicit PeerNetwork(PeerNetworkOptions options = {});

    const PeerNetworkOptions& options() const { return m_options; }

    // Command prefix that starts a program in a new namespace, waits there
    // until Link() has handed over its end of the link, sets that end up as
    // the options say, then runs the program (which dies with us).
    std::vector<std::string> Launcher() const;

    // Once the launched process `pid` runs in its own namespace: creates the
    // veth pair, moves one end there and configures ours. False with `error`.
    bool Link(int pid, std::string& error);

    // Once the peer has set its end up: waits until ours has carrier and,
    // with link-local addresses, routes IPv6 multicast (the kernel adds
    // that route only when the carrier, which it reports late, is there).
    // False with `error` after 10 s.
    bool WaitUntilCarrying(std::string& error) const;

private:
    PeerNetworkOptions m_options;
};

// Local ports of the UDP sockets of the current namespace (from /proc/net/udp).
std::vector<int> BoundUdpPorts();

} // namespace CorvaneTest
