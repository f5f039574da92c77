#pragma once

// Shared by the cloud tests: a test CA made by openssl, the HTTPS cloud peer
// of tests/peers on loopback, the trust of its CA through SSL_CERT_FILE, and
// the script entries the peer answers from.

#include "../Partner/PartnerRig.h"

#include "Cloud/CloudRecords.h"

#include <TestSupport.h>

#include <stdlib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest::Cloud {

using namespace std::chrono_literals;
using CorvaneTest::Partner::PeerScript;

// A CA, a server certificate for "localhost" signed by it, and a second CA
// that signed nothing (for the verification failure).
class TestCa
{
public:
    TestCa()
    {
        const std::string d = m_dir.path();
        const std::string cmd =
            "cd '" + d + "' && "
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCloudCA "
            ">/dev/null 2>&1 && "
            "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr -subj /CN=localhost "
            ">/dev/null 2>&1 && "
            "printf 'subjectAltName=DNS:localhost\\n' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile ext.cnf >/dev/null 2>&1 && "
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout other.key -out other.pem -days 2 -subj /CN=Other "
            ">/dev/null 2>&1";
        m_ok = RunCommand(cmd) == 0;
    }
    bool ok() const { return m_ok; }
    std::string file(const std::string& name) const { return m_dir.file(name); }

private:
    TempDir m_dir;
    bool m_ok = false;
};

class CloudPeer
{
public:
    CloudPeer(const TestCa& ca, const std::string& script)
        : m_port(FreeTcpPort())
    {
        WriteFile(m_dir.file("script.json"), script);
        m_peer = std::make_unique<ChildProcess>(
            std::vector<std::string>{"python3", PeerScript("cloud_https_peer.py"), "--port", std::to_string(m_port),
                                     "--cert", ca.file("server.pem"), "--key", ca.file("server.key"), "--script",
                                     m_dir.file("script.json"), "--record", m_dir.file("requests.jsonl")},
            m_dir.file("peer.log"));
        // Python's start-up alone can take seconds on a loaded machine.
        m_up = WaitForPort("127.0.0.1", m_port, 60s);
    }
    bool up() const { return m_up; }
    Corvane::Library::CloudHosts hosts() const { return {"localhost", "localhost", "localhost", std::to_string(m_port)}; }
    std::string requests() const { return ReadFile(m_dir.file("requests.jsonl")); }

private:
    TempDir m_dir;
    int m_port;
    std::unique_ptr<ChildProcess> m_peer;
    bool m_up = false;
};

struct TrustFile
{
    explicit TrustFile(const std::string& path) { ::setenv("SSL_CERT_FILE", path.c_str(), 1); }
    ~TrustFile() { ::unsetenv("SSL_CERT_FILE"); }
};

inline std::string Entry(const std::string& key, int status, const std::string& body)
{
    std::string escaped;
    for (char c : body) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return "\"" + key + "\": {\"status\": " + std::to_string(status) + ", \"body\": \"" + escaped + "\"}";
}

// A script entry answered in turn, one answer per request.
inline std::string Entries(const std::string& key, const std::vector<std::pair<int, std::string>>& answers)
{
    std::string list;
    for (const auto& [status, body] : answers) {
        std::string one = Entry("x", status, body);
        list += (list.empty() ? "" : ", ") + one.substr(one.find('{'));
    }
    return "\"" + key + "\": [" + list + "]";
}

// Answers of the cloud the tests script: the token of user "user-7" (whose
// IoT-hub token is "iot-token-5"), a device list, one device of it and the
// newer TURN answer.
inline constexpr const char* kServiceToken = "svc-token-ACCESS-91";

inline std::string TokenAnswer()
{
    return std::string(R"({"access_token":")") + kServiceToken
           + R"(","access_token_iothub":"iot-token-5","refresh_token":"r","token_type":"bearer","expires_in":3600,"userId":"user-7","jti":"j","scope":"s","sessionToken":"t"})";
}

inline std::string DeviceList(const std::string& devices)
{
    return R"({"links":{"self":"s"},"data":{"nextPageNumber":0,"devices":[)" + devices + "]}}";
}

inline std::string Device(const std::string& id, const std::string& rId, bool latest, const std::string& encryption)
{
    return R"({"deviceId":")" + id + R"(","firmware":"1","model":"NVR","maxChannels":16,"rId":")" + rId
           + R"(","encryption":[)" + encryption + R"(],"latestIssuedDeviceId":)" + (latest ? "true" : "false") + "}";
}

inline const std::string kTurn2 = R"({"links":{"self":"s"},"data":{"stunAddress":"stun:s:3478","turnAddress":"turn:t:3478","turnUserName":"tu","turnCredential":"turn-secret-3"}})";

// The peer's script of the given entries.
inline std::string Script(const std::vector<std::string>& entries)
{
    std::string text = "{";
    for (const auto& entry : entries)
        text += (text.size() > 1 ? ", " : "") + entry;
    return text + "}";
}

// How often `what` occurs in `text` (requests of the peer's record).
inline std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace CorvaneTest::Cloud
