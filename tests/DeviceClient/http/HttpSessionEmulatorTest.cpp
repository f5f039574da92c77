// HttpSession against the device emulator, over HTTP and HTTPS, IPv4 and IPv6.

#include "HttpPeers.h"

#include "Http/DeviceCertificateCheck.h"

#include <QJsonArray>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <thread>

using namespace CorvaneTest;
using namespace CorvaneTest::Http;
using Corvane::Device::HttpResponse;

namespace {

struct Endpoint {
    bool tls;
    const char* host;
};

std::string SessionHost(const std::string& host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

QString Header(const QJsonObject& entry, const QString& name)
{
    for (const auto& pair : entry["headers"].toArray()) {
        const auto kv = pair.toArray();
        if (kv[0].toString().compare(name, Qt::CaseInsensitive) == 0)
            return kv[1].toString();
    }
    return {};
}

class HttpSessionEmulatorTest : public ::testing::TestWithParam<Endpoint>
{
protected:
    std::unique_ptr<Emulator> start(std::vector<std::string> args = {})
    {
        return std::make_unique<Emulator>(args, GetParam().tls, GetParam().host);
    }
    std::unique_ptr<SessionRig> rig(const Emulator& emulator, Corvane::Device::HttpSessionSettings settings = {})
    {
        return std::make_unique<SessionRig>(SessionHost(emulator.host()), emulator.port(), GetParam().tls, settings);
    }
};

} // namespace

TEST_P(HttpSessionEmulatorTest, QueuedGetsShareOneConnectionAndTargetsArriveUnchanged)
{
    auto emulator = start();
    auto r = rig(*emulator);
    Deliveries d;
    const std::string encoded = "/emulator/reply?format=text&value=a%26b%3Dc%3Fd%25e%2b";
    r->session->requestGet("/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view", false, d.callback(1), 5);
    r->session->requestGet(encoded, false, d.callback(2), 5);
    r->session->requestGet("/emulator/reply?format=json", true, d.callback(3), 5);
    r->session->requestGet("/vlk-cgi/attributes.cgi", false, d.callback(4), 5);
    ASSERT_TRUE(d.waitFinal(4));
    const auto all = d.all();
    ASSERT_EQ(all.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(all[i].first, i + 1) << "deliveries in queue order";
        EXPECT_FALSE(all[i].second.isFailed) << all[i].second.statusCode << " " << all[i].second.errorCode.message();
    }
    EXPECT_NE(all[0].second.body.find("Model=XNV-EMU1\r\n"), std::string::npos);
    EXPECT_EQ(all[1].second.body, "Value=a&b=c?d%e+\r\n");
    EXPECT_EQ(all[2].second.contentType, "application/json");
    EXPECT_EQ(all[3].second.contentType, "text/xml");

    const auto journal = emulator->journal();
    ASSERT_EQ(journal.size(), 5u); // one challenge, then four answered requests
    EXPECT_EQ(journal[0]["status"].toInt(), 401);
    for (const auto& entry : journal)
        EXPECT_EQ(entry["conn"].toInt(), journal[0]["conn"].toInt()) << "one kept-alive connection";
    EXPECT_EQ(journal[2]["target"].toString().toStdString(), encoded);
    EXPECT_EQ(journal[2]["query"].toObject()["value"].toString().toStdString(), "a&b=c?d%e+");
    EXPECT_EQ(Header(journal[3], "Accept"), "application/json");
    EXPECT_EQ(Header(journal[1], "User-Agent"), "Corvane Morvax Agent(Boost.Beast/347)");
    const bool v6 = std::string(GetParam().host) == "::1";
    EXPECT_EQ(Header(journal[1], "Host").toStdString(), SessionHost(GetParam().host) + ":" + std::to_string(emulator->port()));
    if (v6) {
        EXPECT_EQ(Header(journal[1], "Accept"), "*/*");
    }
}

TEST_P(HttpSessionEmulatorTest, ServerClosedKeepAliveReconnectsSilently)
{
    auto emulator = start({"--close-after", "2"});
    auto r = rig(*emulator);
    Deliveries d;
    for (int i = 0; i < 5; ++i) {
        r->session->requestGet("/emulator/reply?value=" + std::to_string(i), false, d.callback(i), 5);
        ASSERT_TRUE(d.waitFinal(i + 1));
    }
    for (const auto& response : d.finals())
        EXPECT_FALSE(response.isFailed) << response.errorCode.message();
    const auto journal = emulator->journal();
    EXPECT_GE(journal.back()["conn"].toInt(), 3);
    // After the first challenge, no request goes out without credentials.
    for (std::size_t i = 1; i < journal.size(); ++i)
        EXPECT_TRUE(journal[i]["authOk"].toBool()) << i;
}

TEST_P(HttpSessionEmulatorTest, PostProbesEmptyThenSendsFormBodyWithCredentials)
{
    auto emulator = start();
    auto r = rig(*emulator);
    Deliveries d;
    r->session->requestPost("/emulator/echo", std::string("key\xff+/", 6), d.callback(), 5);
    ASSERT_TRUE(d.waitFinal());
    EXPECT_FALSE(d.final().isFailed);
    const auto journal = emulator->journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0]["method"].toString(), "POST");
    EXPECT_EQ(Header(journal[0], "Content-Length"), "0");
    EXPECT_TRUE(Header(journal[0], "Authorization").isEmpty());
    EXPECT_EQ(Header(journal[1], "Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    // Base64 of the body ("a2V5/ysv") in the devices' encoding: the slash stays.
    EXPECT_EQ(journal[1]["body"].toString(), "a2V5/ysv");
    EXPECT_FALSE(Header(journal[1], "Authorization").isEmpty());
}

TEST_P(HttpSessionEmulatorTest, FailedRepliesCarryStatusAndLocation)
{
    auto emulator = start();
    auto r = rig(*emulator);
    Deliveries d;
    const std::vector<std::pair<std::string, int>> cases = {
        {"/emulator/status?code=302&port=8443", 302}, {"/emulator/status?code=301", 301},
        {"/emulator/status?code=403", 403}, {"/emulator/status?code=404", 404},
        {"/emulator/status?code=490", 490}, {"/emulator/status?code=491", 491},
        {"/emulator/status?code=702", 702}, {"/nothing-here", 404},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        r->session->requestGet(cases[i].first, false, d.callback(static_cast<int>(i)), 5);
    ASSERT_TRUE(d.waitFinal(cases.size()));
    const auto finals = d.finals();
    const std::string host = SessionHost(GetParam().host);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(finals[i].isFailed) << cases[i].first;
        EXPECT_EQ(finals[i].statusCode, cases[i].second) << cases[i].first;
        EXPECT_FALSE(finals[i].errorCode) << cases[i].first;
    }
    EXPECT_EQ(finals[0].location, "https://" + host + ":8443/vlk-cgi/system.cgi");
    EXPECT_EQ(finals[1].location, "https://" + host + "/vlk-cgi/system.cgi");
    EXPECT_TRUE(finals[2].location.empty());
}

TEST_P(HttpSessionEmulatorTest, BodyOverLimitFailsAndNextRequestUsesAFreshConnection)
{
    auto emulator = start();
    auto r = rig(*emulator);
    Deliveries d;
    r->session->requestGet("/emulator/big?size=8388609", false, d.callback(1), 10);
    r->session->requestGet("/emulator/reply?value=after", false, d.callback(2), 10);
    ASSERT_TRUE(d.waitFinal(2));
    EXPECT_TRUE(d.final(0).isFailed);
    EXPECT_EQ(d.final(0).errorCode, boost::beast::http::error::body_limit);
    EXPECT_FALSE(d.final(1).isFailed) << d.final(1).errorCode.message();
    EXPECT_EQ(d.final(1).body, "Value=after\r\n");
}

TEST_P(HttpSessionEmulatorTest, TimeoutFailsWithinItsLimitPlusASecond)
{
    auto emulator = start();
    auto r = rig(*emulator);
    Deliveries d;
    r->session->requestGet("/emulator/reply", false, d.callback(0), 5); // challenge answered first
    ASSERT_TRUE(d.waitFinal(1));
    const auto start = std::chrono::steady_clock::now();
    r->session->requestGet("/emulator/slow?ms=4000", false, d.callback(1), 1);
    ASSERT_TRUE(d.waitFinal(2));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(d.final(1).isFailed);
    EXPECT_EQ(d.final(1).errorCode, boost::beast::error::timeout);
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST_P(HttpSessionEmulatorTest, MultipartUploadSizesAndProgress)
{
    auto emulator = start();
    auto r = rig(*emulator);
    TempDir dir;
    struct UploadCase {
        std::size_t size;
        std::vector<std::string> progress;
        std::string name = "";  // on disk; "fw-<size>.img" when empty
        std::string sent = "";  // in the part header
    };
    const std::vector<UploadCase> cases = {
        {2 * 512000 + 1000, {"49", "99", "100"}}, // two full pieces, then the rest with the closing line
        {1024000, {"50", "100", "100"}},          // the last piece holds only the closing line
        {0, {"100"}},
        // Quotes and line breaks cannot end the header's file name early.
        {10, {"100"}, "fw\"a\r\nX-Injected: 1.img", "fw%22a%0D%0AX-Injected: 1.img"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string content(c.size, '\0');
        for (std::size_t i = 0; i < c.size; ++i)
            content[i] = static_cast<char>((i * 31) >> 3);
        const std::string name = c.name.empty() ? "fw-" + std::to_string(c.size) + ".img" : c.name;
        const std::string sent = c.sent.empty() ? name : c.sent;
        const std::string path = dir.file(name);
        WriteFile(path, content);
        const auto before = emulator->journal().size();
        Deliveries d;
        r->session->requestUpload("/vlk-cgi/system.cgi?msubmenu=firmwareupdate&action=control", path, d.callback(),
                                  20);
        ASSERT_TRUE(d.waitFinal());
        const auto all = d.all();
        ASSERT_EQ(all.size(), c.progress.size() + 1);
        for (std::size_t i = 0; i < c.progress.size(); ++i) {
            EXPECT_TRUE(all[i].second.hasMore);
            EXPECT_EQ(all[i].second.body, "Status=Uploading\r\nProgress=" + c.progress[i] + "\r\n");
        }
        EXPECT_FALSE(all.back().second.isFailed) << all.back().second.statusCode;
        EXPECT_EQ(all.back().second.body, "OK\r\n");
        const auto journal = emulator->journal();
        const auto& upload = journal.back();
        EXPECT_GT(journal.size(), before);
        EXPECT_EQ(upload["upload"].toObject()["fileLength"].toInt(), static_cast<int>(c.size));
        EXPECT_EQ(upload["upload"].toObject()["fileName"].toString().toStdString(), sent);
        const std::string partHeader = "--+=================nywvqe_rhorrcd_jaqald==+\r\n"
                                       "Content-Disposition: form-data; name=\"UploadedFile\"; filename=\""
            + sent + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
        const std::size_t closing = std::string("\r\n--+=================nywvqe_rhorrcd_jaqald==+--\r\n").size();
        EXPECT_EQ(Header(upload, "Content-Length").toULongLong(), partHeader.size() + c.size + closing);
    }
}

TEST_P(HttpSessionEmulatorTest, DownloadsLandInTheirFileAndTextStaysInTheBody)
{
    auto emulator = start();
    auto r = rig(*emulator);
    TempDir dir;
    Deliveries d;
    r->session->requestDownload("/emulator/reply?format=octet&size=300000", dir.file("a.bin"), d.callback(1), 10);
    r->session->requestDownload("/emulator/reply?value=text", dir.file("b.bin"), d.callback(2), 10);
    r->session->requestPostDownload("/vlk-cgi/system.cgi?msubmenu=configbackup&action=control", "backup-key",
                                    dir.file("c.bin"), d.callback(3), 10);
    r->session->requestDownload("/emulator/reply?format=octet&size=10", dir.file("missing/d.bin"), d.callback(4), 10);
    ASSERT_TRUE(d.waitFinal(4));
    const auto finals = d.finals();
    EXPECT_FALSE(finals[0].isFailed);
    EXPECT_TRUE(finals[0].body.empty());
    const std::string file = ReadFile(dir.file("a.bin"));
    ASSERT_EQ(file.size(), 300000u);
    EXPECT_EQ(static_cast<unsigned char>(file[299999]), 299999 % 251);
    EXPECT_EQ(finals[1].body, "Value=text\r\n");
    EXPECT_FALSE(std::ifstream(dir.file("b.bin")).good());
    EXPECT_FALSE(finals[2].isFailed);
    EXPECT_EQ(ReadFile(dir.file("c.bin")).substr(0, 24), "CONFIG-BACKUP:backup-key");
    EXPECT_TRUE(finals[3].isFailed);
    EXPECT_EQ(finals[3].errorCode, boost::beast::http::error::bad_method);
    EXPECT_EQ(finals[3].statusCode, 200);
    EXPECT_EQ(emulator->requestsTo("/vlk-cgi/system.cgi").back()["backupKey"].toString(), "backup-key");
}

TEST_P(HttpSessionEmulatorTest, ConfigRestoreAndEncodedUploadBodies)
{
    auto emulator = start();
    auto r = rig(*emulator);
    TempDir dir;
    WriteFile(dir.file("config.bin"), std::string("\x00\x01<config/>\xfe\xff", 13));
    Deliveries d;
    r->session->requestConfigRestore("/vlk-cgi/system.cgi?msubmenu=configrestore&action=control", "k&y",
                                     dir.file("config.bin"), d.callback(1), 10);
    r->session->requestEncodedUpload("/emulator/echo", dir.file("config.bin"), d.callback(2), 10);
    r->session->requestEncodedUpload("/emulator/echo", dir.file("absent.bin"), d.callback(3), 10);
    ASSERT_TRUE(d.waitFinal(3));
    std::map<int, HttpResponse> byId;
    for (const auto& [id, response] : d.all())
        byId[id] = response;
    EXPECT_FALSE(byId[1].isFailed) << byId[1].body;
    EXPECT_FALSE(byId[2].isFailed);
    EXPECT_EQ(byId[3].errorCode, boost::beast::http::error::bad_method);
    const auto restore = emulator->requestsTo("/vlk-cgi/system.cgi").back();
    EXPECT_EQ(restore["restoreKey"].toString(), "k&y");
    // Byte for byte as the devices read them (Base64 of "k&y" is "ayZ5").
    EXPECT_EQ(restore["body"].toString().toStdString(),
              "%3cDecryptionKey%3eayZ5%3cDecryptionKey%3e%3cConfigFile%3eAAE8Y29uZmlnLz7%2b/w==%3c/ConfigFile%3e");
    EXPECT_EQ(emulator->requestsTo("/emulator/echo").back()["body"].toString(), "AAE8Y29uZmlnLz7%2b/w==");
}

TEST_P(HttpSessionEmulatorTest, CloseAbortsTheRequestInFlightAndAnswersTheQueuedOnes)
{
    auto emulator = start();
    auto r = rig(*emulator);
    Deliveries d;
    r->session->requestGet("/emulator/reply", false, d.callback(0), 5);
    ASSERT_TRUE(d.waitFinal(1));
    r->session->requestGet("/emulator/slow?ms=3000", false, d.callback(1), 10);
    r->session->requestGet("/emulator/reply", false, d.callback(2), 10);
    r->session->requestGet("/emulator/reply", false, d.callback(3), 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    r->session->close();
    ASSERT_TRUE(d.waitFinal(4, std::chrono::seconds(2)));
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(d.final(i).isFailed);
        EXPECT_EQ(d.final(i).errorCode, boost::asio::error::operation_aborted);
    }
    // The next request starts a new connection without credentials.
    r->session->requestGet("/emulator/reply", false, d.callback(4), 5);
    ASSERT_TRUE(d.waitFinal(5));
    EXPECT_FALSE(d.final(4).isFailed);
    const auto journal = emulator->journal();
    const auto& fresh = journal[journal.size() - 2];
    EXPECT_GT(fresh["conn"].toInt(), journal[0]["conn"].toInt());
    EXPECT_TRUE(Header(fresh, "Authorization").isEmpty());
}

TEST_P(HttpSessionEmulatorTest, BrokenConnectionIsRetriedOnce)
{
    auto emulator = start();
    auto r = rig(*emulator);
    Deliveries d;
    r->session->requestGet("/emulator/reset", false, d.callback(1), 5);
    ASSERT_TRUE(d.waitFinal(1));
    EXPECT_TRUE(d.final(0).isFailed);
    EXPECT_EQ(emulator->requestsTo("/emulator/reset").size(), 3u); // challenge, first try, the one retry
    if (GetParam().tls) {
        r->session->requestGet("/emulator/truncate", false, d.callback(2), 5);
        ASSERT_TRUE(d.waitFinal(2));
        EXPECT_EQ(d.final(1).errorCode, boost::asio::ssl::error::stream_truncated);
        EXPECT_EQ(emulator->requestsTo("/emulator/truncate").size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Endpoints, HttpSessionEmulatorTest,
                         ::testing::Values(Endpoint{false, "127.0.0.1"}, Endpoint{true, "127.0.0.1"},
                                           Endpoint{false, "::1"}, Endpoint{true, "::1"}),
                         [](const auto& info) {
                             return std::string(info.param.tls ? "Https" : "Http")
                                 + (std::string(info.param.host) == "::1" ? "V6" : "V4");
                         });

TEST(HttpSessionCertificate, DeviceCertificateIsCheckedAfterTheHandshake)
{
    const auto& pki = TestPki::Get();
    std::string fingerprint;
    RunCommand("openssl x509 -in '" + pki.rootCa + "' -noout -fingerprint -sha1 | cut -d= -f2 | tr -d ':\\n' | tr A-F a-f",
               &fingerprint);
    auto& checker = Corvane::DeviceCertificate::Instance();
    checker.SetTrustAnchors({fingerprint}, {"Corvane Test Root CA"});
    checker.SetRootCAPaths({pki.dir + "/RootCA/JZB_rootca.crt"});
    checker.CheckRootCA();
    Emulator emulator({}, true);
    SessionRig rig("127.0.0.1", emulator.port(), true);
    rig.session->setCertificateCheck(true);
    Deliveries d;
    rig.session->requestGet("/emulator/reply", false, d.callback(), 5);
    ASSERT_TRUE(d.waitFinal());
    EXPECT_FALSE(d.final().isFailed);
    EXPECT_EQ(rig.session->certResult(), "Jzb device certified");
    EXPECT_EQ(rig.session->certMacAddress(), "001122334455");
}
