#include "DiscoveryNetwork.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

namespace CorvaneTest {

namespace {
constexpr const char* kFlag = "CORVANE_DISCOVERY_NETWORK";
constexpr const char* kOwnEnd = "dvown";

std::string ReadLink(const std::string& path)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}
} // namespace

bool DiscoveryNetwork::Inside()
{
    const char* flag = std::getenv(kFlag);
    return flag && std::string(flag) == "1";
}

int DiscoveryNetwork::RunCurrentTestInside(std::string& output)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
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
    const std::string command = "env " + std::string(kFlag) + "=1 timeout -k 5 120 unshare " + how + " '"
                                + ReadLink("/proc/self/exe") + "' --gtest_filter='" + filter + "'";
    return RunCommand(command, &output, true);
}

std::vector<std::string> DiscoveryNetwork::Launcher() const
{
    const std::string peer = kDeviceInterface;
    const std::string script =
        "i=0; while ! ip link show " + peer + " >/dev/null 2>&1; do i=$((i+1)); [ $i -le 200 ] || exit 97; "
        "sleep 0.05; done\n"
        "ip link set lo up && ip link set " + peer + " addrgenmode none && ip addr add " + kDeviceAddress + "/24 dev "
        + peer + " && ip -6 addr add " + kDeviceLinkLocal + "/64 dev " + peer + " nodad && ip link set " + peer
        + " up && ip route add default dev " + peer + " && exec \"$@\"";
    return {"unshare", "-n", "setpriv", "--pdeathsig", "KILL", "sh", "-c", script, "sh"};
}

bool DiscoveryNetwork::Link(int pid, std::string& error)
{
    const std::string own = ReadLink("/proc/self/ns/net");
    const std::string theirs = "/proc/" + std::to_string(pid) + "/ns/net";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        const std::string ns = ReadLink(theirs);
        if (!ns.empty() && ns != own)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            error = "the emulator process did not get a network namespace";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string commands = std::string("ip link set lo up && ip link add ") + kOwnEnd + " type veth peer name "
                                 + kDeviceInterface + " netns " + std::to_string(pid) + " && ip link set " + kOwnEnd
                                 + " addrgenmode none && ip addr add " + kOwnAddress + "/24 dev " + kOwnEnd
                                 + " && ip -6 addr add " + kOwnLinkLocal + "/64 dev " + kOwnEnd
                                 + " nodad && ip link set " + kOwnEnd + " up";
    std::string output;
    if (RunCommand(commands, &output, true) != 0) {
        error = "linking the emulator's namespace failed: " + output;
        return false;
    }
    return true;
}

} // namespace CorvaneTest
