// Discovery over the protocol's own ports and addresses, in a private
// network: IPv4 broadcast with its 50 ms batches and the final response at
// 5 s, and IPv6 link-local multicast, against the UDP device emulator in a
// namespace of its own.

#include "UdpDiscoveryPeer.h"

#include <discovery/DeviceDiscovery.h>
#include <discovery/IPv6DeviceDiscovery.h>

#include <Responses/ServiceDeviceResponses.h>
#include <ThreadPool.h>

#include <PrivateNetwork.h>

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;
using namespace std::chrono_literals;

namespace {

// Runs the body inside the private network; outside, re-runs the test there
// and reports its result (or skips with the reason when no namespace can be
// made).
#define RUN_IN_DISCOVERY_NETWORK()                                                                      \
    do {                                                                                               \
        if (!InPrivateNetwork()) {                                                                     \
            std::string output;                                                                        \
            const int rc = RunCurrentTestInPrivateNetwork({}, output);                                 \
            if (rc < 0)                                                                                \
                GTEST_SKIP() << output;                                                                \
            EXPECT_EQ(rc, 0) << output;                                                                \
            return;                                                                                    \
        }                                                                                              \
    } while (0)

std::unique_ptr<UdpDiscoveryPeer> StartDevices(PeerNetwork& network, const std::vector<std::string>& args)
{
    auto peer = std::make_unique<UdpDiscoveryPeer>(args, network.Launcher());
    std::string error;
    EXPECT_TRUE(network.Link(peer->pid(), error)) << error;
    EXPECT_TRUE(peer->waitFor({"\"ready\""}, 20s)) << "the UDP emulator did not start";
    EXPECT_TRUE(network.WaitUntilCarrying(error)) << error;
    return peer;
}

std::vector<DiscoveryDeviceInfo> Devices(const AnswerRecorder& answers)
{
    std::vector<DiscoveryDeviceInfo> all;
    for (const auto& a : answers.answers()) {
        auto r = std::dynamic_pointer_cast<DiscoverDevicesResponse>(a.response);
        all.insert(all.end(), r->devices.begin(), r->devices.end());
    }
    return all;
}

} // namespace

TEST(DiscoveryNamespace, Ipv4BatchesThenFinalResponseAtFiveSeconds)
{
    RUN_IN_DISCOVERY_NETWORK();
    PeerNetwork network(PeerNetworkOptions::ForDiscovery());
    auto peer = StartDevices(network, {"--reply-to", "broadcast", "--spread-ms", "120", "--device",
                                       "mac=00:16:6C:01:00:01,ip=10.78.0.1,model=MVX-N04P", "--device",
                                       "mac=00:16:6C:01:00:02,ip=10.78.0.1,model=MVX-N04P", "--device",
                                       "mac=00:16:6C:01:00:03,ip=10.78.0.1,model=MVX-N04P"});
    ThreadPool pool(2);
    pool.start();
    auto discovery = std::make_shared<DeviceDiscovery>(pool.ioContext());
    AnswerRecorder answers;
    const auto started = std::chrono::steady_clock::now();
    discovery->Start(std::make_shared<DiscoverDevicesRequest>(), answers.handler());
    ASSERT_TRUE(answers.waitForFinal(10s));
    const auto all = answers.answers();
    ASSERT_GE(all.size(), 3u) << "replies 120 ms apart come in separate batches";
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        EXPECT_TRUE(all[i].response->isContinue);
        if (i > 0) {
            EXPECT_GE(all[i].at - all[i - 1].at, 45ms) << "at most one batch per 50 ms";
        }
    }
    EXPECT_FALSE(all.back().response->isContinue);
    const auto finalAt = all.back().at - started;
    EXPECT_GE(finalAt, 4900ms);
    EXPECT_LE(finalAt, 5100ms);
    const auto devices = Devices(answers);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].macAddress, "00:16:6C:01:00:01");
    EXPECT_EQ(devices[2].macAddress, "00:16:6C:01:00:03");
    EXPECT_EQ(devices[0].ipAddress, network.options().peerAddress);
    pool.stop();
}

TEST(DiscoveryNamespace, Ipv6LinkLocalDiscoveryFindsTheDevice)
{
    RUN_IN_DISCOVERY_NETWORK();
    PeerNetwork network(PeerNetworkOptions::ForDiscovery());
    auto peer = StartDevices(network, {"--ipv6-iface", PeerNetwork::kPeerInterface, "--device",
                                       std::string("mac=00:16:6C:06:00:01,ip=10.78.0.1,model=MVX-N04P,ip6=")
                                           + network.options().peerLinkLocal});
    ThreadPool pool(2);
    pool.start();
    auto discovery = std::make_shared<IPv6DeviceDiscovery>(pool.ioContext());
    AnswerRecorder answers;
    discovery->Start(std::make_shared<DiscoverDevicesRequest>(), answers.handler());
    ASSERT_TRUE(answers.waitForFinal(10s));
    EXPECT_TRUE(peer->waitFor({"\"discovery6\""}, 1s)) << "the multicast request reached the device";
    const auto devices = Devices(answers);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].ipType, 1);
    EXPECT_EQ(devices[0].ipAddress, network.options().peerLinkLocal);
    EXPECT_EQ(devices[0].macAddress, "00:16:6C:06:00:01");
    pool.stop();
}
