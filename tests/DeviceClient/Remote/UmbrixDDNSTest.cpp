// The maker's DDNS directory: the request text, the reply's lines, and whole
// lookups against a directory peer on loopback, the fixed ports 7026 and
// 7016 inside a private network.

#include "RemoteRig.h"

#include "remote/UmbrixDDNS.h"

#include <PrivateNetwork.h>
#include <TestSupport.h>

#include <boost/asio/io_context.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <unordered_map>

using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Remote;
using namespace std::chrono_literals;

namespace {

// Restores the process-wide directory settings after a test.
struct DirectorySettings
{
    // Runs however the test body is left, a failed ASSERT's early return included, so the next
    // test in this process does not inherit a shortened timeout or a loopback host. It writes
    // fixed values and does not bring back what was set before.
    ~DirectorySettings()
    {
        UmbrixDDNS::SetDirectoryHost("");
        UmbrixDDNS::SetExchangeTimeout(10s);
    }
};

// The outputs start at values the lookup has no reason to write, so a test can tell an output left
// alone from one that was cleared. With `web_port: 0`, for example, ip stays "unset" and port
// stays 1, while status changes from -7 to 200.
struct Lookup
{
    bool found = false;
    std::string ip = "unset";
    uint16_t port = 1;
    std::string productP2PID = "unset";
    int status = -7;
};

// Queries one chosen port directly, so it needs neither the directory host setting nor the fixed
// ports. The helper never runs `io` itself and returns `out` straight after the call, so the
// lookup has to be complete when GetDDNSAddress returns.
Lookup AskDirectory(int port, const std::string& id = "MVX-000123")
{
    boost::asio::io_context io;
    UmbrixDDNS ddns(io);
    Lookup out;
    out.found = ddns.GetDDNSAddress("127.0.0.1", static_cast<uint16_t>(port), id, out.ip, out.port, out.productP2PID,
                                    out.status);
    return out;
}

// One peer process serves all the given ports with the same reply. Only the first port is waited
// for, so `ports` must not be empty, and the result is null when that port does not come up. The
// request record and the log go into `dir`; declare it before the peer, so that the process is
// gone before its folder is.
std::unique_ptr<ChildProcess> Directory(const std::vector<int>& ports, const std::string& reply, const TempDir& dir,
                                        bool silent = false)
{
    std::vector<std::string> argv{"python3", PeerScript("ddns_directory_peer.py"), "--reply", reply, "--record",
                                  dir.path() + "/requests.jsonl"};
    for (int port : ports) {
        argv.push_back("--port");
        argv.push_back(std::to_string(port));
    }
    if (silent)
        argv.push_back("--silent");
    return StartPeer(argv, ports.front(), dir.path() + "/peer.log");
}

// A macro and not a function, because the skip and the `return` have to leave the test body
// itself. Outside a private network the whole test is run again inside one and only its result is
// reported here: a negative code means it could not be run and skips, any other code must be 0.
// The rerun finds itself inside and goes on to the body.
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

TEST(UmbrixDDNS, RequestTextIsByteForByte)
{
    // The ID line and the empty line that ends the request are both part of the comparison, so a
    // changed blank or a lost CRLF shows up here without any network.
    EXPECT_EQ(UmbrixDDNS::BuildRequest("MVX-000123"), "DIRGETSVRINFO KRTQ/0.3\r\nID: MVX-000123\r\n\r\n");
}

TEST(UmbrixDDNS, ParseResponseTable)
{
    // An empty expected text stands for both a missing key and an empty value; the checks below do
    // not tell them apart.
    struct Case
    {
        const char* reply;
        const char* status;
        const char* ip;
    };
    // Splitting at every single blank explains the third row: "KRTQ/0.3  200" gives "KRTQ/0.3", ""
    // and "200", so the second token, where the status is looked for, is empty. In the fourth row
    // tabs split as well, and the 404 of the status line is kept over the later `status: 200`.
    const Case cases[] = {
        {"KRTQ/0.3 200 OK\r\nip: 1.2.3.4\r\n\r\n", "200", "1.2.3.4"},
        // Two tokens: no status from the status line; a later header gives it.
        {"KRTQ/0.3 200\r\nStatus: 201\r\nIP: 1.2.3.4\r\n\r\n", "201", "1.2.3.4"},
        // Two separators in a row make an empty token.
        {"KRTQ/0.3  200\r\n\r\n", "", ""},
        {"KRTQ\t404\tNot\r\nstatus: 200\r\n\r\n", "404", ""},
        // The first value of a name wins; blanks and CR are trimmed.
        {"ip:  5.6.7.8 \r\nip: 9.9.9.9\r\n\r\n", "", "5.6.7.8"},
        {"no colon here\r\n\r\n", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        std::istringstream stream(c.reply);
        std::unordered_map<std::string, std::string> map;
        UmbrixDDNS::ParseResponse(stream, map);
        // Keys are looked up in lower case although some rows write `Status` and `IP`, so the
        // parser has to fold header names. Asking count() first keeps operator[] from adding the
        // key.
        EXPECT_EQ(map.count("status") ? map["status"] : "", c.status) << c.reply;
        EXPECT_EQ(map.count("ip") ? map["ip"] : "", c.ip) << c.reply;
    }
}

TEST(UmbrixDDNS, DirectoryRepliesTable)
{
    // The expected outputs cover failed lookups too, since callers can see what a failure leaves
    // in them.
    struct Case
    {
        const char* reply;
        bool found;
        const char* ip;
        uint16_t port;
        const char* productP2PID;
        int status;
    };
    // The reply's `description` ends up in productP2PID. When a lookup succeeds without one, the
    // output is cleared to "", whereas a failed lookup leaves "unset". The second row has a status
    // line of only two tokens, so its 200 comes from the `Status` header.
    const Case cases[] = {
        {"KRTQ/0.3 200 OK\r\nip: 10.1.2.3\r\nweb_port: 80\r\ndescription: XARPU_00166C010203\r\n\r\n", true,
         "10.1.2.3", 80, "XARPU_00166C010203", 200},
        {"KRTQ/0.3 OK\r\nStatus: 200\r\nip: 10.1.2.3\r\nweb_port: 8080\r\n\r\n", true, "10.1.2.3", 8080, "", 200},
        {"KRTQ/0.3 200 OK\r\nip: 10.0.0.1\r\nip: 10.0.0.2\r\nweb_port:  81 \r\n\r\n", true, "10.0.0.1", 81, "", 200},
        // Web port 0: not found, but the status converts.
        {"KRTQ/0.3 200 OK\r\nip: 10.1.2.3\r\nweb_port: 0\r\n\r\n", false, "unset", 1, "unset", 200},
        // A port that does not fit or is no number: an error, status 0; the
        // address output already holds the reply's ip.
        {"KRTQ/0.3 200 OK\r\nip: 10.1.2.3\r\nweb_port: 70000\r\n\r\n", false, "10.1.2.3", 1, "unset", 0},
        {"KRTQ/0.3 200 OK\r\nip: 10.1.2.3\r\nweb_port: abc\r\n\r\n", false, "10.1.2.3", 1, "unset", 0},
        {"KRTQ/0.3 404 Not Found\r\n\r\n", false, "unset", 1, "unset", 404},
        {"KRTQ/0.3 200 OK\r\nweb_port: 80\r\n\r\n", false, "unset", 1, "unset", 200},
        // No empty line before the directory closes.
        {"KRTQ/0.3 200 OK\r\nip: 10.1.2.3\r\nweb_port: 80\r\n", false, "unset", 1, "unset", 0},
        {"KRTQ/0.3 fine\r\n\r\n", false, "unset", 1, "unset", 0},
    };
    for (const auto& c : cases) {
        // Each row gets its own folder, port and peer, so the recorded request checked at the end
        // can only come from this row.
        TempDir dir;
        const int port = FreeTcpPort();
        auto peer = Directory({port}, c.reply, dir);
        ASSERT_TRUE(peer) << "the directory peer did not start";
        const Lookup out = AskDirectory(port);
        EXPECT_EQ(out.found, c.found) << c.reply;
        EXPECT_EQ(out.ip, c.ip) << c.reply;
        EXPECT_EQ(out.port, c.port) << c.reply;
        EXPECT_EQ(out.productP2PID, c.productP2PID) << c.reply;
        EXPECT_EQ(out.status, c.status) << c.reply;
        // The record holds the request as JSON text, where CR and LF appear as backslash escapes;
        // hence the doubled backslashes in the searched text.
        EXPECT_NE(ReadFile(dir.path() + "/requests.jsonl").find("DIRGETSVRINFO KRTQ/0.3\\r\\nID: MVX-000123\\r\\n\\r\\n"),
                  std::string::npos);
    }
}

TEST(UmbrixDDNS, SilentOrEndlessDirectoryEndsWithinTheTimeout)
{
    DirectorySettings restore;
    // Well below the 5 s limit checked below, while the usual 10 s is above it: a lookup that
    // ignored this setting would fail the test.
    UmbrixDDNS::SetExchangeTimeout(300ms);
    {
        TempDir dir;
        const int port = FreeTcpPort();
        auto peer = Directory({port}, "", dir, true);
        ASSERT_TRUE(peer);
        // Has to exist before the lookup, or the exception line would be missed.
        LogCapture log;
        const auto started = std::chrono::steady_clock::now();
        const Lookup out = AskDirectory(port);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_FALSE(out.found);
        EXPECT_EQ(out.status, 0);
        EXPECT_NE(log.text().find("UmbrixDDNS::GetDDNSAddress() exception = "), std::string::npos);
    }
    {
        // More than the reply bound without an empty line.
        TempDir dir;
        const int port = FreeTcpPort();
        // The reply opens with a 200 status line, yet the status must end as 0: nothing of a reply
        // counts until its empty line has arrived.
        auto peer = Directory({port}, "KRTQ/0.3 200 OK\\r\\n" + std::string(9000, 'a'), dir);
        ASSERT_TRUE(peer);
        const Lookup out = AskDirectory(port);
        EXPECT_FALSE(out.found);
        EXPECT_EQ(out.status, 0);
    }
}

TEST(UmbrixDDNS, RefusedConnectIsStatusZeroWithItsLine)
{
    LogCapture log;
    // Nothing listens on a port that was just found free, so loopback refuses the connect at once.
    // The log line checked below tells this path from the exception path of a timeout; both report
    // status 0.
    const Lookup out = AskDirectory(FreeTcpPort());
    EXPECT_FALSE(out.found);
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(log.text().find("UmbrixDDNS::GetAddress connect_error.value("), std::string::npos);
}

TEST(UmbrixDDNS, WithoutDirectoryHostNothingIsAsked)
{
    DirectorySettings restore;
    UmbrixDDNS::SetDirectoryHost("");
    boost::asio::io_context io;
    UmbrixDDNS ddns(io);
    Lookup out;
    LogCapture log;
    // Status must still be written, from -7 to 0, although no query takes place. The missing
    // "Connect IP:" line shows that no connection was tried.
    EXPECT_FALSE(ddns.GetAddress("MVX-1", out.ip, out.port, out.productP2PID, out.status));
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(log.text().find("Connect IP:"), std::string::npos);
}

TEST(UmbrixDDNS, FirstPortRefusedSecondAnswers)
{
    // GetAddress takes no port and uses the fixed ones, which another program or a test running
    // alongside could hold on the host itself.
    RUN_IN_PRIVATE_NETWORK();
    DirectorySettings restore;
    UmbrixDDNS::SetDirectoryHost("127.0.0.1");
    TempDir dir;
    // Only 7016 is served, so 7026 is refused and the answer has to come from the second query.
    auto peer = Directory({7016}, "KRTQ/0.3 200 OK\\r\\nip: 10.9.8.7\\r\\nweb_port: 8000\\r\\n\\r\\n", dir);
    ASSERT_TRUE(peer);
    boost::asio::io_context io;
    UmbrixDDNS ddns(io);
    Lookup out;
    ASSERT_TRUE(ddns.GetAddress("MVX-000123", out.ip, out.port, out.productP2PID, out.status));
    EXPECT_EQ(out.ip, "10.9.8.7");
    EXPECT_EQ(out.port, 8000);
    EXPECT_EQ(out.status, 200);
}

TEST(UmbrixDDNS, NotFoundOnFirstPortAsksTheSecond)
{
    RUN_IN_PRIVATE_NETWORK();
    DirectorySettings restore;
    UmbrixDDNS::SetDirectoryHost("127.0.0.1");
    // Separate folders keep the two request records apart, so each shows which port was asked.
    TempDir first;
    TempDir second;
    auto notFound = Directory({7026}, "KRTQ/0.3 404 Not Found\\r\\n\\r\\n", first);
    ASSERT_TRUE(notFound);
    {
        // First round, with 7016 still closed: the 404 from 7026 is followed by a refused connect,
        // and the refusal's 0 replaces the 404.
        boost::asio::io_context io;
        UmbrixDDNS ddns(io);
        Lookup out;
        EXPECT_FALSE(ddns.GetAddress("MVX-000123", out.ip, out.port, out.productP2PID, out.status));
        EXPECT_EQ(out.status, 0) << "7016 refused: the last query decides";
    }
    // Started only now, because the round above needs 7016 closed. In the second round 7026
    // answers 404 again and 7016 gives the address.
    auto found = Directory({7016}, "KRTQ/0.3 200 OK\\r\\nip: 10.9.8.7\\r\\nweb_port: 8000\\r\\n\\r\\n", second);
    ASSERT_TRUE(found);
    boost::asio::io_context io;
    UmbrixDDNS ddns(io);
    Lookup out;
    EXPECT_TRUE(ddns.GetAddress("MVX-000123", out.ip, out.port, out.productP2PID, out.status));
    EXPECT_EQ(out.status, 200);
    EXPECT_NE(ReadFile(first.path() + "/requests.jsonl").find("\"port\": 7026"), std::string::npos);
    EXPECT_NE(ReadFile(second.path() + "/requests.jsonl").find("\"port\": 7016"), std::string::npos);
}
