#pragma once

// Loopback peers for the HTTP session tests: the device emulator, lighttpd
// and a test PKI, each started in a TempDir on a free port and stopped with
// the object.

#include "HttpSession.h"
#include "TestSupport.h"

#include <QJsonObject>

#include "ThreadPool.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneTest::Http {

inline const std::string User = "admin";
inline const std::string Password = "emu-pass&1";

// A certificate chain made at test time: a root CA (also placed as
// RootCA/JZB_rootca.crt, where the program reads its root certificates) and a
// server certificate for 127.0.0.1 and ::1 signed by it.
struct TestPki {
    std::string dir;
    std::string rootCa;
    std::string serverCert; // server certificate followed by the root
    std::string serverKey;
    static const TestPki& Get();
};

class Emulator
{
public:
    // extraArgs: emulator options; host "127.0.0.1" or "::1".
    explicit Emulator(std::vector<std::string> extraArgs = {}, bool tls = false, const std::string& host = "127.0.0.1");
    int port() const { return m_port; }
    const std::string& host() const { return m_host; }
    std::vector<QJsonObject> journal() const;
    // Journal entries whose target starts with the given path.
    std::vector<QJsonObject> requestsTo(const std::string& pathPrefix) const;

private:
    TempDir m_dir;
    std::string m_host;
    int m_port = 0;
    std::string m_journal;
    std::unique_ptr<ChildProcess> m_process;
};

class Lighttpd
{
public:
    // algorithm: "MD5" or "SHA-256"; maxKeepAlive: requests per connection.
    explicit Lighttpd(const std::string& algorithm = "MD5", bool tls = false, const std::string& host = "127.0.0.1",
                      int maxKeepAlive = 100);
    int port() const { return m_port; }
    const std::string& host() const { return m_host; }
    std::string docRoot() const { return m_dir.path() + "/www"; }

private:
    TempDir m_dir;
    std::string m_host;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

// Collects the deliveries of one or more requests.
class Deliveries
{
public:
    Corvane::Device::HttpCallback callback(int id = 0);
    // Waits until `count` final deliveries arrived; false on time-out.
    bool waitFinal(std::size_t count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    std::vector<std::pair<int, Corvane::Device::HttpResponse>> all() const;
    std::vector<Corvane::Device::HttpResponse> finals() const;
    Corvane::Device::HttpResponse final(std::size_t index = 0) const { return finals().at(index); }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::pair<int, Corvane::Device::HttpResponse>> m_all;
};

// A session on its own pool, configured for a host and port.
struct SessionRig {
    explicit SessionRig(const std::string& host, int port, bool tls, Corvane::Device::HttpSessionSettings settings = {},
                        int connectTimeoutSec = 5);
    ~SessionRig();
    Corvane::ThreadPool pool{2};
    std::shared_ptr<Corvane::Device::HttpSession> session;
};

std::string PythonPath();

} // namespace CorvaneTest::Http
