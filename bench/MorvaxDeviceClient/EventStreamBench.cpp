// The device's event-status stream: about 150,000 name=value lines in
// multipart parts, served by lighttpd from a file, read by HttpSession and
// turned into device events by EventStatusDispatcher (counted), against
// `curl -s -o /dev/null` fetching the same stream. Prints events per second
// of both and the ratio of the times (best of five runs each).

#include "EventStatusDispatcher.h"
#include "HttpSession.h"
#include "TestSupport.h"
#include "ThreadPool.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <iostream>
#include <sstream>

using namespace CorvaneTest;

namespace {

// With LinesPerPart this gives 30000 * 5 = 150,000 lines, of which 120,000 are Channel lines and
// the rest timestamps.
constexpr int Parts = 30000;
constexpr int LinesPerPart = 5;
constexpr int Runs = 5;
// Used by the curl run; the session is given no target and forms its own in requestEventStatus.
// The query does not affect which static file lighttpd picks.
const std::string Target = "/vlk-cgi/eventstatus.cgi?msubmenu=eventstatus&action=monitordiff&IncludeTimestamp=True";

// Each part: a time line and four event lines whose states alternate, so
// every event line is a change the dispatcher reports.
std::string MakeStream()
{
    std::string out;
    // A size hint to limit reallocation while appending, not a cap; the string grows past it when
    // needed.
    out.reserve(static_cast<std::size_t>(Parts) * 200);
    char line[128];
    for (int i = 0; i < Parts; ++i) {
        out += "--SampleBoundary\r\nContent-Type: text/plain\r\n\r\n";
        // Minutes and seconds both wrap and the hour stays 00: part 3661 gives 00:01:01, the same
        // stamp as part 61.
        std::snprintf(line, sizeof line, "Timestamp=2024-01-01T00:%02d:%02dZ\r\n", (i / 60) % 60, i % 60);
        out += line;
        const char* state = (i % 2) ? "True" : "False";
        // One of the LinesPerPart lines is the timestamp above, which leaves channels 0 to 3. All
        // four share the part's state: False in even parts, True in odd ones.
        for (int c = 0; c < LinesPerPart - 1; ++c) {
            std::snprintf(line, sizeof line, "Channel.%d.MotionDetection=%s\r\n", c, state);
            out += line;
        }
        out += "\r\n";
    }
    // The two trailing dashes mark the closing boundary, which ends the multipart body.
    out += "--SampleBoundary--\r\n";
    return out;
}

std::unique_ptr<ChildProcess> StartLighttpd(const TempDir& dir, int port)
{
    RunCommand("mkdir -p '" + dir.file("www/vlk-cgi") + "'");
    WriteFile(dir.file("www/vlk-cgi/eventstatus.cgi"), MakeStream());
    std::ostringstream conf;
    // The .cgi file is sent as plain static content, since no CGI module is loaded. The mimetype
    // entry supplies the multipart header, and its boundary must match the one MakeStream writes.
    // No login is configured, in line with the empty credentials in SessionOnce.
    conf << "server.document-root = \"" << dir.file("www") << "\"\n"
         << "server.port = " << port << "\nserver.bind = \"127.0.0.1\"\n"
         << "server.errorlog = \"" << dir.file("error.log") << "\"\n"
         << "mimetype.assign = (\".cgi\" => \"multipart/x-mixed-replace; boundary=SampleBoundary\")\n";
    WriteFile(dir.file("lighttpd.conf"), conf.str());
    auto process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"lighttpd", "-D", "-f", dir.file("lighttpd.conf")}, dir.file("lighttpd.log"));
    if (!WaitForPort("127.0.0.1", port, std::chrono::seconds(10)))
        throw std::runtime_error("lighttpd did not start");
    return process;
}

// Result of one pass over the stream. deliveries counts the callbacks that did not report failure;
// events stays 0 when dispatching is off.
struct SessionRun {
    double seconds = 0;
    long events = 0;
    long deliveries = 0;
    bool failed = false;
};

// Fetches the whole stream once over a new session and blocks until it ends or fails. With
// dispatch false the bodies are dropped, so the time covers transport and part handling alone.
SessionRun SessionOnce(Corvane::ThreadPool& pool, int port, bool dispatch)
{
    auto session = std::make_shared<Corvane::Device::HttpSession>(pool.ioContext());
    session->setConnectionInfo("127.0.0.1", static_cast<uint16_t>(port), "", "", "", false, 5);
    auto dispatcher = std::make_shared<Corvane::Device::EventStatusDispatcher>("[bench] ");
    SessionRun run;
    // The counters are plain fields changed from callbacks. They are read after the wait on done
    // returns, and setting the promise makes the earlier writes visible to this thread.
    dispatcher->SetEventHandler([&](const std::shared_ptr<Corvane::Device::DeviceEventBase>&) { ++run.events; });
    dispatcher->SetDeviceIdSource([] { return std::string("bench"); });
    std::promise<void> done;
    const auto start = std::chrono::steady_clock::now();
    session->requestEventStatus(false, true,
                                [&](const std::shared_ptr<Corvane::Device::HttpResponse>& r) {
                                    // A failure ends the run at once. Returning here keeps the
                                    // hasMore check below from setting the promise a second time,
                                    // which would throw.
                                    if (r->isFailed) {
                                        run.failed = true;
                                        done.set_value();
                                        return;
                                    }
                                    ++run.deliveries;
                                    if (dispatch)
                                        dispatcher->Dispatch(r->body);
                                    if (!r->hasMore)
                                        done.set_value();
                                },
                                10);
    done.get_future().wait();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Gives up the session while run and done, which its callback refers to, still exist.
    session.reset();
    return run;
}

// Times a whole curl process, startup included.
double CurlOnce(int port)
{
    const auto start = std::chrono::steady_clock::now();
    const int rc = RunCommand("curl -s -o /dev/null 'http://127.0.0.1:" + std::to_string(port) + Target + "'");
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
    auto server = StartLighttpd(dir, port);
    // One pool serves every session of the benchmark, so thread startup is not part of any
    // measured run.
    Corvane::ThreadPool pool(2);
    pool.start();

    // Starting values far above any real time, so the first round replaces them.
    double curlBest = 1e9;
    double transportBest = 1e9;
    SessionRun best;
    best.seconds = 1e9;
    // Each round runs all three measurements in turn, so a slow spell on the machine is less
    // likely to hit just one of them.
    for (int i = 0; i < Runs; ++i) {
        curlBest = std::min(curlBest, CurlOnce(port));
        transportBest = std::min(transportBest, SessionOnce(pool, port, false).seconds);
        const SessionRun run = SessionOnce(pool, port, true);
        // Checked before the comparison, so best never holds a failed run, whose short time could
        // otherwise win.
        if (run.failed) {
            std::cout << "HttpSession: the stream failed\n";
            return 1;
        }
        // Copies the whole struct, which keeps the printed event and delivery counts from the same
        // run as the time.
        if (run.seconds < best.seconds)
            best = run;
    }
    pool.stop();
    const long lines = static_cast<long>(Parts) * LinesPerPart;
    std::printf("EventStream: %ld lines in %d parts, %ld events, %ld deliveries\n", lines, Parts, best.events,
                best.deliveries);
    std::printf("  HttpSession + EventStatusDispatcher %.3f s (%.0f events/s, %.0f lines/s)\n", best.seconds,
                best.events / best.seconds, lines / best.seconds);
    std::printf("  HttpSession alone (parts, no events)  %.3f s\n", transportBest);
    // curl produces no events; its rate is the dispatcher's event count divided by curl's time.
    // For example, 120,000 events and 0.1 s would print 1200000 events/s.
    std::printf("  curl -s -o /dev/null                %.3f s (%.0f events/s equivalent)\n", curlBest,
                best.events / curlBest);
    std::printf("  ratio HttpSession+dispatcher/curl = %.2f (HttpSession alone/curl = %.2f)\n", best.seconds / curlBest,
                transportBest / curlBest);
    return 0;
}
