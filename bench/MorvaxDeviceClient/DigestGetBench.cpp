// 5,000 sequential Digest GETs of a small reply from lighttpd through
// HttpSession, against curl --digest fetching the same URLs over one reused
// connection. Prints both times and their ratio.

#include "HttpSession.h"
#include "TestSupport.h"
#include "ThreadPool.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <iostream>
#include <sstream>

using namespace CorvaneTest;

namespace {

// Both sides make this many requests, and the per-second figures divide by it. It must stay well
// below the server's keep-alive limit of 100000 set in StartLighttpd.
constexpr int Requests = 5000;
const std::string User = "admin";
const std::string Password = "bench-pass";

// Returns once the port accepts connections. The server works from files under dir, so the caller
// keeps both dir and the returned process alive while measuring.
std::unique_ptr<ChildProcess> StartLighttpd(const TempDir& dir, int port)
{
    RunCommand("mkdir -p '" + dir.file("www") + "'");
    WriteFile(dir.file("www/small.txt"), "Value=1\r\n");
    std::string hash;
    // An htdigest line is user:realm:MD5(user:realm:password). The realm Morvax therefore has to
    // be the same in this hash, in the file entry and in auth.require, or every login is refused.
    RunCommand("printf '%s' '" + User + ":Morvax:" + Password + "' | md5sum | cut -d' ' -f1", &hash);
    // An MD5 in hex has 32 digits; this cuts off the newline that follows them.
    hash.resize(32);
    WriteFile(dir.file("htdigest"), User + ":Morvax:" + hash + "\n");
    std::ostringstream conf;
    conf << "server.document-root = \"" << dir.file("www") << "\"\n"
         << "server.port = " << port << "\nserver.bind = \"127.0.0.1\"\n"
         << "server.errorlog = \"" << dir.file("error.log") << "\"\n"
         << "server.max-keep-alive-requests = 100000\n"
         << "server.modules += (\"mod_auth\", \"mod_authn_file\")\n"
         << "mimetype.assign = (\".txt\" => \"text/plain\")\n"
         << "auth.backend = \"htdigest\"\nauth.backend.htdigest.userfile = \"" << dir.file("htdigest") << "\"\n"
         << "auth.require = (\"/\" => (\"method\" => \"digest\", \"realm\" => \"Morvax\", \"require\" => \"valid-user\"))\n";
    WriteFile(dir.file("lighttpd.conf"), conf.str());
    // With -D lighttpd stays in the foreground, so the child process is the server itself.
    auto process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"lighttpd", "-D", "-f", dir.file("lighttpd.conf")}, dir.file("lighttpd.log"));
    if (!WaitForPort("127.0.0.1", port, std::chrono::seconds(10)))
        throw std::runtime_error("lighttpd did not start");
    return process;
}

double SessionSeconds(int port)
{
    Corvane::ThreadPool pool(2);
    pool.start();
    auto session = std::make_shared<Corvane::Device::HttpSession>(pool.ioContext());
    session->setConnectionInfo("127.0.0.1", static_cast<uint16_t>(port), User, Password, "", false, 5);
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Requests; ++i) {
        // Each request gets its own promise, which the callback uses by reference. Waiting on the
        // future before the iteration ends keeps it alive and makes the requests strictly
        // sequential.
        std::promise<bool> done;
        session->requestGet("/small.txt?i=" + std::to_string(i), false,
                            [&](const std::shared_ptr<Corvane::Device::HttpResponse>& r) {
                                // A promise may be set only once, so just the final callback, the
                                // one with hasMore false, completes it.
                                if (!r->hasMore)
                                    done.set_value(!r->isFailed);
                            },
                            10);
        failures += done.get_future().get() ? 0 : 1;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The session was built on the pool's io context, so it is let go before the pool stops.
    session.reset();
    pool.stop();
    if (failures)
        std::cout << "HttpSession failures: " << failures << "\n";
    return elapsed.count();
}

double CurlSeconds(const TempDir& dir, int port)
{
    std::ostringstream config;
    // One curl process gets all the URLs, each paired with its own output, which lets it reuse the
    // connection. The file is written before the clock starts, but curl's startup is timed.
    for (int i = 0; i < Requests; ++i)
        config << "url = \"http://127.0.0.1:" << port << "/small.txt?i=" << i << "\"\noutput = \"/dev/null\"\n";
    WriteFile(dir.file("curl.cfg"), config.str());
    const auto start = std::chrono::steady_clock::now();
    const int rc = RunCommand("curl -s --digest -u '" + User + ":" + Password + "' -K '" + dir.file("curl.cfg") + "'");
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (rc != 0)
        std::cout << "curl exit code " << rc << "\n";
    return elapsed.count();
}

} // namespace

int main()
{
    spdlog::set_level(spdlog::level::warn);
    if (!HaveProgram("lighttpd") || !HaveProgram("curl")) {
        std::cerr << "lighttpd and curl are needed (scripts/deps.sh)\n";
        return 1;
    }
    TempDir dir;
    const int port = FreeTcpPort();
    // Declared after dir, so it is destroyed first, before the directory it serves from.
    auto server = StartLighttpd(dir, port);
    const double curl = CurlSeconds(dir, port);
    const double session = SessionSeconds(port);
    // A ratio above 1 means HttpSession was slower: 2.0 s against 1.0 s prints 2.00, with 2500/s
    // and 5000/s.
    std::printf("DigestGet: %d sequential GETs: HttpSession %.3f s (%.0f/s), curl --digest %.3f s (%.0f/s), "
                "ratio HttpSession/curl = %.2f\n",
                Requests, session, Requests / session, curl, Requests / curl, session / curl);
    return 0;
}
