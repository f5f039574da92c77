// The partner DDNS reachability test against the device emulator: it
// answers on every road (also when the device cannot be reached or refuses
// the login) and leaves the client's own connection as it was.

#include "StrategyRig.h"

#include "../http/HttpPeers.h"
#include "ClosedTcpPort.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Strategies;

namespace {

struct TryCase {
    const char* name;
    const char* faults;  // emulator faults in force ("" none)
    bool queryOk;
    bool deviceListens;
    int expected;
};

std::optional<int> TryConnecting(StrategyRig& rig)
{
    ConnectAnswer answer;
    rig.impl->DeviceTryConnectingZ4DDNS(std::make_shared<DeviceRequestBase>(), answer.handler());
    auto code = answer.wait();
    // Exactly one answer, also after a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(answer.count(), code ? 1 : 0);
    return code;
}

} // namespace

TEST(TryConnectingZ4DDNS, AnswersOnEveryRoad)
{
    Impl::ImplEmulator emulator;
    const std::vector<TryCase> cases = {
        {"reachable device", "", true, true, 0},
        {"query fails", "", false, true, 5},
        {"nothing listens at the peer", "", true, false, 5},
        {"login refused", R"({"password": "changed"})", true, true, 4},
        {"device the client does not serve", R"({"body": "Model=X1\r\nDeviceType=NWC\r\nCGIVersion=2.0.0\r\n"})", true,
         true, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        emulator.setFaults(c.faults);
        StrategyRig rig;
        auto registered = Impl::ConnectionTo(emulator);
        registered.connectionType = 5;
        registered.connectedType = 7;
        registered.macAddress = "00163E2A3B4C";
        rig.onStrand([&] { rig.impl->connectionInfo() = registered; });
        const ClosedTcpPort closed;
        const uint16_t port = c.deviceListens ? static_cast<uint16_t>(emulator.port()) : closed.port();
        rig.script->partnerDdns = {c.queryOk, "127.0.0.1", port, 443, 554};

        EXPECT_EQ(TryConnecting(rig), c.expected);
        EXPECT_EQ(rig.script->calls(), (std::vector<std::string>{"z4ddns:00163E2A3B4C"}));
        // The client's connection is untouched.
        const auto after = rig.connectionInfo();
        EXPECT_EQ(after.connectedType, 7);
        EXPECT_EQ(after.connectionType, 5);
        EXPECT_EQ(after.httpPort, registered.httpPort);
        EXPECT_FALSE(rig.onStrand([&] { return rig.impl->isConnecting(); }));
    }
    emulator.setFaults("");
}
