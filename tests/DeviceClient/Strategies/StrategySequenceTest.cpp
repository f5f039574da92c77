// Strategies in front of the real connect sequence and the device emulator:
// a first request that fails at the HTTP level on one road hands the
// connect to the other road, which completes it.

#include "StrategyRig.h"

#include "../Connect/ConnectRig.h"
#include "../http/HttpPeers.h"
#include "ClosedTcpPort.h"
#include "TestSupport.h"
#include "remote/EasyConnection.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;

TEST(StrategySequence, DdnsAddressRefusesThenP2PRelayConnects)
{
    Connect::ConnectEmulator emulator("recorder16");
    Strategies::StrategyRig rig;
    // Replaces the rig's scripted sequence with the real one. The failure handler has to be passed
    // on, since it is how a failed first request gets back to the strategy that can try the other
    // road.
    rig.impl->setConnectSequence([](MorvaxDeviceClientImpl& client, const std::shared_ptr<DeviceConnectRequest>& request,
                                    MorvaxDeviceClientImpl::ConnectCompletion done,
                                    MorvaxDeviceClientImpl::ConnectionFailureHandler failure) {
        client.DeviceConnectDeviceInfo(request, std::move(done), std::move(failure));
    });
    const std::string p2pId = std::string("ZZ") + EasyConnection::ProductMarker + "7";
    const ClosedTcpPort closed;
    // The lookup itself succeeds, but the port it gives has no listener, so the first request
    // fails there. It also delivers the P2P identifier that the second road needs.
    rig.script->ddns = {true, "127.0.0.1", closed.port(), p2pId, 200};
    rig.script->p2p.ok = true;
    rig.script->p2p.localHttp = static_cast<uint16_t>(emulator.port());
    rig.script->p2p.localRtsp = 15554;
    // Without a script the cloud would answer CloudRequestFailed, and the relay road needs a
    // success.
    rig.cloud->setP2PInfoScript(
        [](const Library::CloudP2PRequest&) { return std::make_pair(Library::CloudErrorCode::Success, Library::CloudP2PInfo{}); });

    Core::DeviceConnectionInfo info;
    info.connectionType = 1;
    info.host = "my-nvr";
    info.user = Http::User;
    info.password = Http::Password;
    info.mediaProtocolType = 4;
    auto request = std::make_shared<DeviceConnectRequest>();
    request->deviceID = "strategy-uuid";
    request->connectionInfo = info;
    Connect::ConnectAnswer answer;
    rig.impl->DeviceConnect(request, answer.handler());
    ASSERT_TRUE(answer.wait());
    ASSERT_EQ(answer.code(), 0);
    auto response = answer.connectResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->device.connectionInfo.connectedType, 3);
    EXPECT_EQ(response->device.connectionInfo.productP2PID, p2pId);
    EXPECT_EQ(response->device.connectionInfo.rtspPort, 15554); // the relay's port, not read from the device
    // One DDNS lookup, then one P2P attempt with the identifier from that lookup: the order shows
    // that the relay came second.
    EXPECT_EQ(rig.script->calls(), (std::vector<std::string>{"ddns:my-nvr", "p2p:" + p2pId}));
    const auto views = emulator.views();
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.front(), "system.deviceinfo");
    // The port set in the script stands, so the device must not be asked for its own.
    EXPECT_EQ(std::count(views.begin(), views.end(), "network.rtsp"), 0);
}
