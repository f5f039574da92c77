// HttpSession against lighttpd (mod_auth Digest MD5 and SHA-256, keep-alive,
// mod_openssl) and TLS edge cases against openssl s_server.

#include "HttpPeers.h"

#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>

using namespace CorvaneTest;
using namespace CorvaneTest::Http;
using Corvane::Device::HttpResponse;

namespace {

struct Peer {
    const char* algorithm;
    bool tls;
    const char* host;
};

std::map<std::string, std::string> Values(const std::string& body)
{
    std::map<std::string, std::string> out;
    std::istringstream in(body);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

class HttpSessionLighttpdTest : public ::testing::TestWithParam<Peer>
{
protected:
    void SetUp() override
    {
        const auto& p = GetParam();
        server = std::make_unique<Lighttpd>(p.algorithm, p.tls, p.host, 3);
        const std::string host = std::string(p.host) == "::1" ? "[::1]" : p.host;
        rig = std::make_unique<SessionRig>(host, server->port(), p.tls);
    }
    std::unique_ptr<Lighttpd> server;
    std::unique_ptr<SessionRig> rig;
};

} // namespace

TEST_P(HttpSessionLighttpdTest, DigestKeepAliveAndReconnectAfterTheServerLimit)
{
    Deliveries d;
    // lighttpd closes each connection after three requests: the queue goes on
    // on a new one without a failure delivery.
    for (int i = 0; i < 7; ++i)
        rig->session->requestGet("/echo.py?n=" + std::to_string(i), false, d.callback(i), 10);
    ASSERT_TRUE(d.waitFinal(7, std::chrono::seconds(30)));
    std::map<std::string, int> perConnection;
    for (const auto& r : d.finals()) {
        ASSERT_FALSE(r.isFailed) << r.statusCode << " " << r.errorCode.message();
        ++perConnection[Values(r.body)["RemotePort"]];
    }
    // lighttpd ends a connection after its request limit (the challenged
    // request not counted): at least two connections, none carrying all.
    EXPECT_GE(perConnection.size(), 2u);
    for (const auto& [port, count] : perConnection)
        EXPECT_LE(count, 4);
}

TEST_P(HttpSessionLighttpdTest, PostBodyDownloadAndLimits)
{
    Deliveries d;
    TempDir dir;
    rig->session->requestPost("/echo.py", "hello device", d.callback(1), 10);
    rig->session->requestDownload("/download.bin", dir.file("d.bin"), d.callback(2), 10);
    rig->session->requestGet("/big.txt", false, d.callback(3), 10);
    rig->session->requestGet("/small.txt", false, d.callback(4), 10);
    ASSERT_TRUE(d.waitFinal(4, std::chrono::seconds(30)));
    const auto finals = d.finals();
    ASSERT_FALSE(finals[0].isFailed) << finals[0].statusCode;
    auto values = Values(finals[0].body);
    EXPECT_EQ(values["Method"], "POST");
    EXPECT_EQ(values["BodyLength"], "16"); // Base64 of the twelve bytes
    EXPECT_EQ(values["ContentType"], "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_FALSE(finals[1].isFailed);
    EXPECT_EQ(ReadFile(dir.file("d.bin")), ReadFile(server->docRoot() + "/download.bin"));
    EXPECT_EQ(finals[2].errorCode, boost::beast::http::error::body_limit);
    EXPECT_EQ(finals[3].body, "Value=1\r\n");
}

TEST_P(HttpSessionLighttpdTest, WrongPasswordEndsWith401WithoutLoop)
{
    const auto& p = GetParam();
    const std::string host = std::string(p.host) == "::1" ? "[::1]" : p.host;
    rig->session->setConnectionInfo(host, static_cast<uint16_t>(server->port()), User, "wrong", "", p.tls, 5);
    Deliveries d;
    rig->session->requestGet("/small.txt", false, d.callback(), 10);
    ASSERT_TRUE(d.waitFinal());
    EXPECT_TRUE(d.final().isFailed);
    EXPECT_EQ(d.final().statusCode, 401);
}

INSTANTIATE_TEST_SUITE_P(Servers, HttpSessionLighttpdTest,
                         ::testing::Values(Peer{"MD5", false, "127.0.0.1"}, Peer{"SHA-256", false, "127.0.0.1"},
                                           Peer{"MD5", true, "127.0.0.1"}, Peer{"SHA-256", true, "::1"},
                                           Peer{"MD5", false, "::1"}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.algorithm) == "MD5" ? "Md5" : "Sha256";
                             name += info.param.tls ? "Https" : "Http";
                             return name + (std::string(info.param.host) == "::1" ? "V6" : "V4");
                         });

namespace {

// openssl s_server answering one fixed reply (-www) on a free port.
class SServer
{
public:
    explicit SServer(std::vector<std::string> extra)
    {
        const auto& pki = TestPki::Get();
        m_port = FreeTcpPort();
        std::vector<std::string> argv = {"openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(m_port),
                                         "-cert", pki.serverCert, "-key", pki.serverKey};
        argv.insert(argv.end(), extra.begin(), extra.end());
        m_process = std::make_unique<ChildProcess>(argv, m_dir.file("s_server.log"));
        if (!WaitForPort("127.0.0.1", m_port, std::chrono::seconds(10)))
            throw std::runtime_error("openssl s_server did not start");
    }
    int port() const { return m_port; }

private:
    TempDir m_dir;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace

TEST(HttpSessionTls, ClientCertificateDemandIsRecognisedByReasonCode)
{
    SServer server({"-Verify", "1", "-tls1_3", "-www"});
    SessionRig rig("127.0.0.1", server.port(), true);
    Deliveries d;
    rig.session->requestGet("/", false, d.callback(), 5);
    ASSERT_TRUE(d.waitFinal());
    EXPECT_TRUE(d.final().isFailed);
    EXPECT_TRUE(Corvane::Device::HttpSession::IsCertificateRequiredError(d.final().errorCode))
        << d.final().errorCode.message();
    EXPECT_FALSE(Corvane::Device::HttpSession::IsCertificateRequiredError(boost::asio::ssl::error::stream_truncated));
}

// Devices with old firmware speak only TLS 1.0, newer ones TLS 1.3: the
// session reaches each version and settles on the highest the peer speaks
// (s_server's status page names it). The server runs at security level 0
// too, which TLS 1.0 and 1.1 need.
TEST(HttpSessionTls, ReachesEveryVersionFromTls10Up)
{
    struct Case {
        const char* serverOption; // the one version the server speaks; empty: all it can
        const char* negotiated;
    };
    const Case cases[] = {
        {"-tls1", "TLSv1"}, {"-tls1_1", "TLSv1.1"}, {"-tls1_2", "TLSv1.2"}, {"-tls1_3", "TLSv1.3"}, {"", "TLSv1.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverOption);
        std::vector<std::string> options = {"-cipher", "DEFAULT:@SECLEVEL=0", "-www"};
        if (*c.serverOption != '\0')
            options.push_back(c.serverOption);
        SServer server(options);
        SessionRig rig("127.0.0.1", server.port(), true);
        Deliveries d;
        rig.session->requestGet("/", false, d.callback(), 5);
        ASSERT_TRUE(d.waitFinal());
        ASSERT_FALSE(d.final().isFailed) << d.final().errorCode.message();
        EXPECT_NE(d.final().body.find(std::string("Protocol  : ") + c.negotiated + "\n"), std::string::npos)
            << d.final().body;
    }
}
