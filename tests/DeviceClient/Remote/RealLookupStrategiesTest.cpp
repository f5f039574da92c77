// The connection strategies with the real lookup clients in place of the
// scripted ones: a device registered by DDNS name is reached at the address
// the directory gave (7026 refused, 7016 answering), a partner device at
// the address and ports the partner DDNS gave after a redirection, and a
// partner SIP device at the daemon's local ports.

#include "RemoteRig.h"

#include "../Strategies/StrategyRig.h"

#include "Partner/Z4DDNS.h"
#include "Partner/Z4Sip.h"
#include "remote/PartnerSipLink.h"
#include "remote/UmbrixDDNS.h"

#include <MachineLock.h>
#include <Requests/DeviceConnectRequests.h>
#include <PrivateNetwork.h>
#include <TestSupport.h>

#include <boost/asio/io_context.hpp>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Remote;
using namespace CorvaneTest::Strategies;
using namespace std::chrono_literals;

namespace {

// Key and IV are 16 bytes each, written as 32 hex digits. The partner DDNS peer takes them as this
// text and the client as bytes, so both sides must come from the same constants.
const std::string kKeyHex = "00112233445566778899aabbccddeeff";
const std::string kIvHex = "0f0e0d0c0b0a09080706050403020100";
const std::string kMac = "00166C0A0B0C";

// Turns each pair of digits into a byte: "0f0e" gives 0x0f, 0x0e. A single digit left at the end
// is dropped, and a pair that does not start with a hex digit makes std::stoi throw.
std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The connection type selects the lookup under test: 1 and 2 use the DDNS directory client, 4 the
// partner DDNS and 5 the partner SIP daemon. HTTP port 1 is a value no peer here hands out, so an
// expected port can only come from the lookup.
Core::DeviceConnectionInfo Registered(int connectionType, const std::string& host)
{
    Core::DeviceConnectionInfo info;
    info.connectionType = connectionType;
    info.host = host;
    info.httpPort = 1;
    info.user = "admin";
    info.password = "secret";
    return info;
}

// The built-in lookup clients instead of the rig's scripted ones.
void UseRealLookups(StrategyRig& rig)
{
    // Has to come before the connect, which takes its lookup clients from these factories. The
    // change is made on the strand, where the client's own work runs, and the lambda returns a
    // value because onStrand hands one back.
    rig.onStrand([&rig] {
        rig.impl->setRemoteAccessFactories(RemoteAccessFactories{});
        return 0;
    });
}

// Must be the first statement of a test. Outside the private network it runs the same test again
// inside one, reports that result and returns, so the rest of the body runs only in the inner run.
// It is a macro because the return and the skip have to leave the test itself. A negative code
// means the inner run could not be made and skips the test; another nonzero code fails it.
#define RUN_IN_PRIVATE_NETWORK()                                                                       \
    do {                                                                                               \
        if (!InPrivateNetwork()) {                                                                     \
            std::string output;                                                                        \
            const int rc = RunCurrentTestInPrivateNetwork({}, output);                                 \
            if (rc < 0)                                                                                \
                GTEST_SKIP() << output;                                                                \
            EXPECT_EQ(rc, 0) << output;                                                                \
            return;                                                                                    \
        }                                                                                              \
        /* Brings the namespace's loopback interface up. */                                           \
        PeerNetwork loopbackUp;                                                                        \
        (void)loopbackUp;                                                                              \
    } while (0)

} // namespace

TEST(RealLookupStrategies, DdnsDeviceIsReachedWhereTheDirectorySays)
{
    // The peers below need fixed port numbers, which other programs on the machine could hold; the
    // private network has its own.
    RUN_IN_PRIVATE_NETWORK();
    // This setting is static and outlives the rig, so it is made before the connect and set again
    // at the end for the tests that follow.
    UmbrixDDNS::SetDirectoryHost("127.0.0.1");
    TempDir dir;
    // The line breaks of the reply travel as backslash sequences on the command line. Its ip and
    // web_port are the values expected below.
    auto directory = StartPeer({"python3", PeerScript("ddns_directory_peer.py"), "--port", "7016", "--reply",
                                "KRTQ/0.3 200 OK\\r\\nip: 10.9.8.7\\r\\nweb_port: 8000\\r\\n\\r\\n"},
                               7016, dir.file("peer.log"));
    ASSERT_TRUE(directory);
    StrategyRig rig;
    UseRealLookups(rig);
    ASSERT_EQ(rig.connect(Registered(1, "MVX-000123")), 0);
    // The info handed to the connection sequence is what the lookup made of the registered one.
    // Checking it there means that no device has to exist at 10.9.8.7.
    const auto info = rig.sequence.calls().at(0).info;
    EXPECT_EQ(info.ip, "10.9.8.7");
    EXPECT_EQ(info.httpPort, 8000);
    EXPECT_EQ(info.connectedType, 1);
    UmbrixDDNS::SetDirectoryHost("");
}

TEST(RealLookupStrategies, PartnerDdnsDeviceIsReachedAfterOneRedirection)
{
    RUN_IN_PRIVATE_NETWORK();
    // As the core does at its start, on its own thread.
    ASSERT_TRUE(Library::Z4DDNS::LoadLegacyProvider());
    Library::Z4DDNS::SetService({"127.0.0.1", Bytes(kKeyHex), Bytes(kIvHex)});
    TempDir dir;
    // Starts a DDNS peer on the given loopback address. Both peers use port 11002 and differ by
    // address alone, so their logs are named after it. The result is null when the peer does not
    // listen within 15 s, and the process then ends with the lambda.
    auto peer = [&](const std::string& bind, std::vector<std::string> extra) {
        std::vector<std::string> argv{"python3", PeerScript("z4_ddns_peer.py"), "--bind", bind, "--port", "11002",
                                      "--key", kKeyHex, "--iv", kIvHex, "--server", "127.0.0.2:11002"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        auto child = std::make_unique<ChildProcess>(argv, dir.file(bind + ".log"));
        return WaitForPort(bind, 11002, 15s) ? std::move(child) : nullptr;
    };
    auto first = peer("127.0.0.1", {});
    auto second = peer("127.0.0.2", {"--device", "10.20.30.40", "--http", "8080", "--https", "8443", "--rtsp", "8554"});
    ASSERT_TRUE(first && second);
    StrategyRig rig;
    UseRealLookups(rig);
    ASSERT_EQ(rig.connect(Registered(4, kMac)), 0);
    const auto info = rig.sequence.calls().at(0).info;
    EXPECT_EQ(info.ip, "10.20.30.40");
    EXPECT_EQ(info.httpPort, 8080);
    EXPECT_EQ(info.httpsPort, 8443);
    EXPECT_EQ(info.rtspPort, 8554);
    Library::Z4DDNS::SetService({});
}

TEST(RealLookupStrategies, PartnerSipDeviceUsesTheDaemonsPortsAndIsReleased)
{
    RUN_IN_PRIVATE_NETWORK();
    // The client finds the daemon by name among this user's processes.
    MachineLock daemonLock("z4-sip-daemon");
    TempDir folder;
    const auto daemonDir = std::filesystem::path(folder.path()) / "Z4" / "Z4SipDaemon";
    std::filesystem::create_directories(daemonDir);
    std::filesystem::copy_file(PeerScript("z4_sip_daemon.py"), daemonDir / "Z4SipDaemon");
    // The script is started by its own path and not through python3, so the copy needs the execute
    // permission.
    std::filesystem::permissions(daemonDir / "Z4SipDaemon", std::filesystem::perms::owner_all);
    Library::Z4Sip::SetProgramFolder(folder.path());
    // A daemon left from elsewhere would be found by name and would answer with its own ports in
    // place of those set below.
    ASSERT_FALSE(Library::IsDaemonAlive()) << "another daemon of this user runs";
    ::setenv("Z4_DAEMON_HTTP", "18080", 1);
    ::setenv("Z4_DAEMON_HTTPS", "18443", 1);
    ::setenv("Z4_DAEMON_TYPE", "0", 1);
    ::setenv("Z4_DAEMON_RECORD", folder.file("messages.txt").c_str(), 1);
    // The rig's clients use the default daemon port.
    const int port = Library::Z4Sip::DefaultDaemonPort;
    {
        // Started here, so that the client finds it running and listening.
        ChildProcess daemon({(daemonDir / "Z4SipDaemon").string(), folder.file("logs"), std::to_string(port)});
        ASSERT_TRUE(WaitForPort("127.0.0.1", port, 15s));
        {
            StrategyRig rig(false, 20);
            UseRealLookups(rig);
            ASSERT_EQ(rig.connect(Registered(5, kMac)), 0);
            // The device itself is not addressed: the client gets the loopback address and the two
            // ports the daemon was given through its environment.
            const auto info = rig.sequence.calls().at(0).info;
            EXPECT_EQ(info.ip, "127.0.0.1");
            EXPECT_EQ(info.httpPort, 18080);
            EXPECT_EQ(info.httpsPort, 18443);
            EXPECT_EQ(info.connectedType, 7);
            // Releasing the device sends the disconnect request.
            rig.impl->Release();
            // The request goes out after Release has returned, so its arrival is polled for up to
            // 3 s, 300 times 10 ms, while the rig is still alive. Running out of time is no
            // failure here; the checks below decide.
            for (int i = 0; i < 300 && ReadFile(folder.file("messages.txt")).find("08000a00") == std::string::npos;
                 ++i)
                std::this_thread::sleep_for(10ms);
        }
        // Read after the rig is gone but while the daemon still runs. The record is in lower-case
        // hex and both requests end in the MAC, 00166c0a0b0c, so the device released is the one
        // that was asked for.
        const std::string messages = ReadFile(folder.file("messages.txt"));
        EXPECT_NE(messages.find("06000a0000166c0a0b0c"), std::string::npos) << messages;
        EXPECT_NE(messages.find("08000a0000166c0a0b0c"), std::string::npos) << messages;
    }
    // Environment variables belong to the whole process and would be inherited by children that
    // later tests start.
    for (const char* name : {"Z4_DAEMON_HTTP", "Z4_DAEMON_HTTPS", "Z4_DAEMON_TYPE", "Z4_DAEMON_RECORD"})
        ::unsetenv(name);
    Library::Z4Sip::SetProgramFolder("");
}

TEST(RealLookupStrategies, MacThatIsNotHexadecimalFailsTheAttemptOnly)
{
    TempDir folder;
    // No daemon program there: nothing is started.
    Library::Z4Sip::SetProgramFolder(folder.file("nowhere"));
    Library::Z4DDNS::SetService({"127.0.0.1", Bytes(kKeyHex), Bytes(kIvHex)});
    {
        // Declared before the rig, so it is still capturing while the rig shuts down.
        LogCapture log;
        StrategyRig rig;
        UseRealLookups(rig);
        // Twelve characters pass as a MAC; the last is no hexadecimal digit.
        const auto error = rig.connect(Registered(4, "00166C0A0B0G"));
        // An empty result would mean that no answer came. The bad MAC has to come back as an error
        // code for this request and must not escape as an exception.
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(*error, 0);
        EXPECT_NE(log.text().find("Invalid MAC address(00166C0A0B0G): Invalid input string"), std::string::npos);
    }
    {
        boost::asio::io_context io;
        // The SIP link is tried on its own as well, on a port where no daemon listens. Colons are
        // no hex digits either, so a MAC written with separators is refused, and GetPort reports
        // that as false.
        PartnerSipLink link(io, static_cast<uint16_t>(FreeTcpPort()));
        uint16_t http = 0, https = 0;
        int16_t kind = -1;
        LogCapture log;
        EXPECT_FALSE(link.GetPort("00:16:6C:0A:0B:0C", http, https, kind));
        EXPECT_NE(log.text().find("Invalid MAC address(00:16:6C:0A:0B:0C): Invalid input string"), std::string::npos);
    }
    Library::Z4DDNS::SetService({});
    Library::Z4Sip::SetProgramFolder("");
}

// A lookup still running when its client and the client's io_context are
// gone: the lookup's resolver is its own, and the request is answered.
TEST(RealLookupStrategies, LookupThatOutlastsItsClientAndItsIoContextIsAnsweredAlone)
{
    Library::Z4DDNS::SetService({"127.0.0.1", Bytes(kKeyHex), Bytes(kIvHex)});
    struct Case {
        int connectionType;
        std::string host;
    };
    // One case for each of the two factories below. Neither host leads to an answering peer, so
    // once let go the lookup ends with an error.
    for (const Case& c : {Case{2, "http://localhost:1/"}, Case{4, kMac}}) {
        SCOPED_TRACE(c.connectionType);
        // Two signals hold the lookup in the middle: entered tells the test that it has begun, and
        // the gate keeps it there until open is set. They are made anew for each case, since a
        // promise can be set only once.
        std::promise<void> entered;
        std::promise<void> open;
        std::shared_future<void> gate = open.get_future().share();
        RemoteAccessFactories factories;
        // The client is built after the gate, when the rig is already destroyed. The io_context
        // passed in must therefore belong to the lookup and not to the rig. The gate is captured
        // by value, so the factory keeps its own handle on it.
        factories.umbrixDDNS = [&entered, gate](boost::asio::io_context& io) {
            entered.set_value();
            gate.wait();
            return std::make_unique<UmbrixDDNS>(io);
        };
        factories.z4DDNS = [&entered, gate](boost::asio::io_context& io) {
            entered.set_value();
            gate.wait();
            return std::make_unique<Library::Z4DDNS>(io);
        };
        // Outlives the rig's scope, because the answer arrives after the rig is gone.
        ConnectAnswer answer;
        {
            auto rig = std::make_unique<StrategyRig>();
            rig->onStrand([&] {
                rig->impl->setRemoteAccessFactories(factories);
                return 0;
            });
            auto request = std::make_shared<DeviceConnectRequest>();
            request->deviceID = "strategy-uuid";
            request->connectionInfo = Registered(c.connectionType, c.host);
            // Called directly and not through rig.connect, which waits for the answer and would
            // never return while the gate is closed.
            rig->impl->DeviceConnect(request, answer.handler());
            // Without this wait the rig could be gone before the lookup had started, and the case
            // would test nothing.
            ASSERT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);
            // The gate is still closed here, so the destructor must not wait for the lookup: it
            // would hang, as the gate opens only afterwards.
            rig.reset();
        }
        open.set_value();
        const auto code = answer.wait();
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        // One answer and no second: the client going away and the lookup finishing must not both
        // report to the handler.
        EXPECT_EQ(answer.count(), 1);
    }
    Library::Z4DDNS::SetService({});
}
