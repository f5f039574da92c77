// The remote-access clients that stand in for the platform services: URL
// host parsing, the P2P identifier check, and the cloud service's answers
// when no cloud host is configured.

#include "Cloud/CloudService.h"
#include "remote/EasyConnection.h"
#include "remote/UmbrixDDNS.h"
#include "Partner/Z4DDNS.h"

#include <Records/DeviceConnectionInfo.h>

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;

TEST(RemoteAccess, UrlHost)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cam.example", "cam.example"},
        {"http://cam.example", "cam.example"},
        {"HTTPS://cam.example:8443/index.html?x=1", "cam.example"},
        {"  http://user:pw@cam.example:80/  ", "cam.example"},
        {"cam.example:8080", "cam.example"},
        {"http://[fe80::1]:8080/x", "[fe80::1]"},
        {"[2001:db8::5]", "[2001:db8::5]"},
        {"fe80::1", "fe80::1"},
        {"192.168.0.10/path#frag", "192.168.0.10"},
        {"http://", ""},
        {"", ""},
        {"http://[fe80::1", ""},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(UrlHost(url), host) << url;
}

TEST(RemoteAccess, BuiltInDirectoryClientResolvesUrlsOnly)
{
    boost::asio::io_context io;
    UmbrixDDNS ddns(io);
    std::string address;
    EXPECT_TRUE(ddns.GetUrlAddress("http://127.0.0.1:8080/x", address, false));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_TRUE(ddns.GetUrlAddress("https://[::1]/", address, true));
    EXPECT_EQ(address, "[::1]");
    EXPECT_FALSE(ddns.GetUrlAddress("http:///nohost", address, false));

    std::string ip, productP2PID;
    uint16_t port = 0;
    // Preset to another value, so the check below shows that the failed lookup wrote its own
    // status.
    int status = 99;
    EXPECT_FALSE(ddns.GetAddress("my-nvr", ip, port, productP2PID, status));
    EXPECT_EQ(status, UmbrixDDNS::StatusUnresolved);

    // Without a partner server configured nothing is asked.
    Library::Z4DDNS partner(io);
    std::string peer;
    uint16_t http = 0, https = 0, rtsp = 0;
    EXPECT_FALSE(partner.Query("00163E2A3B4C", peer, http, https, rtsp, {}, 0));
    EasyConnection relay("uuid");
    Core::DeviceConnectionInfo info;
    EXPECT_FALSE(relay.GetIpAndPortFromP2PServer(info, Library::CloudP2PInfo{}));
    EXPECT_EQ(relay.GetConnectionType(), -1);
}

TEST(RemoteAccess, ProductP2PIdCarriesTheMark)
{
    EXPECT_FALSE(EasyConnection::checkProductP2PID(""));
    EXPECT_FALSE(EasyConnection::checkProductP2PID("my-nvr.ddns"));
    // The marker counts wherever it stands: here it has one character before it and one after, and
    // the next case is the marker alone.
    EXPECT_TRUE(EasyConnection::checkProductP2PID(std::string("X") + EasyConnection::ProductMarker + "1"));
    EXPECT_TRUE(EasyConnection::checkProductP2PID(EasyConnection::ProductMarker));
    EXPECT_TRUE(EasyConnection::checkProductP2PID("XARPU_00166C0A0B0C"));
    // The match is case-sensitive: the same identifier in lower case is refused.
    EXPECT_FALSE(EasyConnection::checkProductP2PID("xarpu_00166C0A0B0C"));
}

TEST(RemoteAccess, CloudWithoutHostsFailsOnItsOwnThreadAndAtOnceAfterStop)
{
    auto cloud = std::make_shared<Library::CloudService>();
    // No host configured: nothing may leave the machine.
    std::map<std::string, std::string> settings{{"port", "443"}};
    cloud->Initialize(settings, Library::CloudUser{"cloud-1", "owner", "pw"}, [](const Library::CloudUser&) {});

    // Blocks until the callback has answered and returns the code with the thread that ran it. The
    // promise lives on this stack frame and is captured by reference, so the lambda must not
    // return before the answer. set_value may also run before get_future, since the result waits
    // in the shared state.
    auto ask = [&cloud](const std::string& id) {
        std::promise<std::pair<int, std::thread::id>> answered;
        cloud->asyncGetP2PInfo({id, "admin", "secret"},
                               [&answered](const Library::CloudErrorCode& code, const Library::CloudP2PInfo&) {
                                   answered.set_value({static_cast<int>(code), std::this_thread::get_id()});
                               });
        return answered.get_future().get();
    };
    const auto [code, thread] = ask("XARPU_00166C0A0B0C");
    EXPECT_EQ(code, 1);
    EXPECT_NE(thread, std::this_thread::get_id());

    cloud->Stop();
    const auto [stoppedCode, stoppedThread] = ask("XARPU_00166C0A0B0C");
    EXPECT_EQ(stoppedCode, 1);
    // After Stop the callback runs inside the call itself, on the calling thread, with the same
    // code as before.
    EXPECT_EQ(stoppedThread, std::this_thread::get_id());
}
