// The partner SIP daemon's client: the ten-byte messages, the connect
// response, and a whole round with the daemon stand-in that the client
// starts itself from a program folder of the test's own.

#include "PartnerRig.h"

#include "Partner/Z4Sip.h"

#include <MachineLock.h>
#include <TestSupport.h>

#include <boost/asio/io_context.hpp>

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::Library;
using namespace CorvaneTest;
using namespace CorvaneTest::Partner;
using namespace std::chrono_literals;

namespace {

// A program folder holding the daemon stand-in; the daemon the client
// starts (detached) is ended with the folder. The client finds a daemon by
// its name among this user's processes, so tests of other programs that
// start one wait for the folder's lock.
class DaemonFolder
{
public:
    DaemonFolder()
    {
        const auto daemonDir = std::filesystem::path(m_dir.path()) / "Z4" / "Z4SipDaemon";
        std::filesystem::create_directories(daemonDir);
        std::filesystem::copy_file(PeerScript("z4_sip_daemon.py"), daemonDir / "Z4SipDaemon");
        std::filesystem::permissions(daemonDir / "Z4SipDaemon", std::filesystem::perms::owner_all);
        Z4Sip::SetProgramFolder(m_dir.path());
        ::setenv("Z4_DAEMON_PIDFILE", m_dir.file("daemon.pid").c_str(), 1);
        ::setenv("Z4_DAEMON_RECORD", m_dir.file("messages.txt").c_str(), 1);
        ::setenv("Z4_DAEMON_ARGS", m_dir.file("args.txt").c_str(), 1);
        ::setenv("Z4_DAEMON_IDLE", "20", 1);
    }
    ~DaemonFolder()
    {
        stopDaemon();
        Z4Sip::SetProgramFolder("");
        for (const char* name : {"Z4_DAEMON_PIDFILE", "Z4_DAEMON_RECORD", "Z4_DAEMON_ARGS", "Z4_DAEMON_IDLE",
                                 "Z4_DAEMON_MODE", "Z4_DAEMON_HTTP", "Z4_DAEMON_HTTPS", "Z4_DAEMON_TYPE"})
            ::unsetenv(name);
    }
    void stopDaemon()
    {
        const std::string pid = ReadFile(m_dir.file("daemon.pid"));
        if (!pid.empty())
            ::kill(std::stoi(pid), SIGKILL);
        std::filesystem::remove(m_dir.file("daemon.pid"));
        for (int i = 0; i < 200 && IsDaemonAlive(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    const TempDir& dir() const { return m_dir; }

private:
    MachineLock m_lock{"z4-sip-daemon"};
    TempDir m_dir;
};

struct Ports
{
    uint16_t http = 0;
    uint16_t https = 0;
    int16_t type = -1;
};

// The first GetPort starts the daemon and usually finds it not yet
// listening; ask until it answers.
bool AskUntilListening(Z4Sip& sip, int port, Ports& out)
{
    if (!WaitForPort("127.0.0.1", port, 15s))
        return false;
    out = Ports{};
    return sip.GetPort("00166C0A0B0C", out.http, out.https, out.type);
}

} // namespace

TEST(Z4Sip, MessagesAndResponsesTable)
{
    EXPECT_EQ(Z4Sip::BuildMessage(6, {0x00, 0x16, 0x6C, 0x0A, 0x0B, 0x0C}),
              std::vector<uint8_t>({6, 0, 10, 0, 0x00, 0x16, 0x6C, 0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(Z4Sip::BuildMessage(8, {}), std::vector<uint8_t>({8, 0, 10, 0, 0, 0, 0, 0, 0, 0}));

    struct Case
    {
        std::vector<uint8_t> bytes;
        bool valid;
        uint16_t http, https;
        int16_t type;
    };
    const Case cases[] = {
        {{7, 0, 10, 0, 0x90, 0x1F, 0xFB, 0x20, 0, 0}, true, 8080, 8443, 0},
        {{7, 0, 10, 0, 0x90, 0x1F, 0xFB, 0x20, 1, 0}, true, 8080, 8443, 1},
        {{7, 0, 10, 0, 0x90, 0x1F, 0, 0, 0xFF, 0xFF}, true, 8080, 0, -1},
        {{9, 0, 10, 0, 0x90, 0x1F, 0xFB, 0x20, 0, 0}, false, 0, 0, -1},
        // Too short to hold its fields: no result.
        {{7, 0, 10}, false, 0, 0, -1},
        {{}, false, 0, 0, -1},
    };
    for (const auto& c : cases) {
        const auto r = Z4Sip::ParseResponse(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.http, c.http);
        EXPECT_EQ(r.https, c.https);
        EXPECT_EQ(r.connectionType, c.type);
    }
}

TEST(Z4Sip, StartsTheDaemonAsksAndReleases)
{
    DaemonFolder folder;
    folder.stopDaemon();
    ASSERT_FALSE(IsDaemonAlive()) << "another daemon of this user runs";
    ::setenv("Z4_DAEMON_HTTP", "18080", 1);
    ::setenv("Z4_DAEMON_HTTPS", "18443", 1);
    ::setenv("Z4_DAEMON_TYPE", "1", 1);
    const int port = FreeTcpPort();
    boost::asio::io_context io;
    Z4Sip sip(io, static_cast<uint16_t>(port));
    {
        LogCapture log;
        Ports first;
        sip.GetPort("00166C0A0B0C", first.http, first.https, first.type);
        EXPECT_NE(log.text().find("Daemon is not alive."), std::string::npos);
        EXPECT_NE(log.text().find("Daemon execute result: true"), std::string::npos);
    }
    Ports ports;
    LogCapture log;
    ASSERT_TRUE(AskUntilListening(sip, port, ports));
    EXPECT_EQ(log.text().find("Daemon is not alive."), std::string::npos) << "the running daemon is found";
    EXPECT_EQ(ports.http, 18080);
    EXPECT_EQ(ports.https, 18443);
    EXPECT_EQ(ports.type, 1);
    EXPECT_NE(ReadFile(folder.dir().file("args.txt")).find("/logs " + std::to_string(port)), std::string::npos);

    sip.Disconnect();
    // The disconnect request is the last message the daemon got.
    for (int i = 0; i < 200 && ReadFile(folder.dir().file("messages.txt")).find("08000a00") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    const std::string messages = ReadFile(folder.dir().file("messages.txt"));
    EXPECT_NE(messages.find("06000a0000166c0a0b0c"), std::string::npos) << messages;
    EXPECT_NE(messages.find("08000a0000166c0a0b0c\n"), std::string::npos) << messages;
}

TEST(Z4Sip, OtherReplyTypeGivesNoPorts)
{
    DaemonFolder folder;
    folder.stopDaemon();
    ::setenv("Z4_DAEMON_MODE", "type9", 1);
    const int port = FreeTcpPort();
    boost::asio::io_context io;
    Z4Sip sip(io, static_cast<uint16_t>(port));
    Ports ports;
    sip.GetPort("00166C0A0B0C", ports.http, ports.https, ports.type);
    EXPECT_FALSE(AskUntilListening(sip, port, ports));
    EXPECT_EQ(ports.http, 0);
    EXPECT_EQ(ports.type, -1);
}

TEST(Z4Sip, NoDaemonListeningFailsWithinTheTimeout)
{
    DaemonFolder folder;
    folder.stopDaemon();
    // A folder without the program: the start fails, so does the connect.
    Z4Sip::SetProgramFolder(folder.dir().file("nowhere"));
    boost::asio::io_context io;
    Z4Sip sip(io, static_cast<uint16_t>(FreeTcpPort()));
    LogCapture log;
    Ports ports;
    EXPECT_FALSE(sip.GetPort("00166C0A0B0C", ports.http, ports.https, ports.type));
    EXPECT_NE(log.text().find("Daemon execute result: false"), std::string::npos);
    EXPECT_NE(log.text().find("Connection failed - error No: "), std::string::npos);
    EXPECT_THROW(sip.GetPort("00-16-6C-0A-0B-0C", ports.http, ports.https, ports.type), std::invalid_argument);
}
