#pragma once

// A private network for the discovery tests: broadcasts and multicasts must
// never leave this machine. The test re-runs itself inside a new network
// namespace; there a second namespace for the device emulator is joined to
// it by a veth pair carrying IPv4 and link-local IPv6 (added with nodad, so
// the addresses can be bound at once). Both namespaces are anonymous and end
// with their processes, so nothing is left behind when a test fails.

#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {

class DiscoveryNetwork
{
public:
    static constexpr const char* kDeviceAddress = "10.78.0.1";
    static constexpr const char* kOwnAddress = "10.78.0.2";
    static constexpr const char* kDeviceLinkLocal = "fe80::78:1";
    static constexpr const char* kOwnLinkLocal = "fe80::78:2";
    static constexpr const char* kDeviceInterface = "dvpeer";

    // True in the copy of the test binary that runs inside the namespace.
    static bool Inside();
    // Re-runs the current test inside a new namespace; -1 with a reason in
    // `output` when no namespace can be made here.
    static int RunCurrentTestInside(std::string& output);

    // Command prefix that starts the emulator in the device namespace once
    // Link() has handed it its end of the pair.
    std::vector<std::string> Launcher() const;
    bool Link(int pid, std::string& error);
};

} // namespace CorvaneTest
