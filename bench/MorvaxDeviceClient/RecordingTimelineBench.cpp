// The all-period timeline of a recorder with 16 channels, 30 days and a
// recording every 5 minutes (138,240 periods, one overlapped id, the
// recording period reported by the device), read through the device client
// from the device emulator. Prints the number of requests (the fewest the
// paging allows: 1 + 1 + 2 pages x 16 = 34) and the client's CPU time per
// 1,000 periods (fetch, parse, merge) beside curl --digest fetching the same
// request targets over one connection. Then an AI search held "Running" for
// a while (argv[1] seconds, default 60): the client's CPU share while it
// polls. CPU times from getrusage; three rounds in turned order (client or
// curl first), median and spread; a round where either side did not do the
// whole work gives no ratio.

#include "MorvaxDeviceClientImpl.h"
#include "TestSupport.h"
#include "ThreadPool.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <boost/asio/post.hpp>
#include <spdlog/spdlog.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaneTest;
using namespace Corvane;
using namespace Corvane::Device;

namespace {

// Times the same recording requests in two clients against a local emulator and prints their CPU
// time side by side. The emulator's journal ties the two together: lines added during a run give
// its request count, and those the client adds become the list that curl replays. Each round gets
// a new directory and emulator, so counts start from nothing, and a complete round hands its
// targets on so that curl can go first in the next one. A last, separate run measures the client
// while a search stays unfinished. The emulator, the client and curl log in with the same user and
// password.
const std::string User = "admin";
const std::string Password = "bench-pass";
constexpr int Channels = 16;
// 288 is a day's 86,400 s over the 300 s given as --rec-interval below. The product must follow
// the emulator's --rec-* arguments: a round with another number of periods is reported without a
// ratio.
constexpr std::size_t ExpectedPeriods = 16u * 30u * 288u;

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double CpuSelf()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The kernel adds a child to this figure only once it has ended and been waited for. A finished
// curl run therefore counts in full, while the emulator, also a child, adds nothing as long as it
// is running.
double CpuChildren()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

struct Emulator {
    explicit Emulator(const TempDir& dir)
    {
        port = FreeTcpPort();
        WriteFile(dir.file("password"), Password);
        journal = dir.file("journal.jsonl");
        // The fault file is there, empty, before the emulator is given its path; AiPolling fills
        // it afterwards.
        WriteFile(dir.file("faults.json"), "");
        faults = dir.file("faults.json");
        // Each recording lasts 240 s of its 300 s slot, so a 60 s gap keeps neighbours apart. Per
        // channel that makes 30 x 288 = 8,640 periods.
        process = std::make_unique<ChildProcess>(
            std::vector<std::string>{"python3", SourceDir() + "/tests/emulator/emulator.py", "--host", "127.0.0.1",
                                     "--port", std::to_string(port), "--journal", journal, "--user", User,
                                     "--password-file", dir.file("password"), "--fault-file", faults,
                                     "--rec-channels", "16", "--rec-days", "30", "--rec-interval", "300",
                                     "--rec-duration", "240", "--rec-ids", "0", "--rec-search-period"},
            dir.file("emulator.log"));
        // Once the constructor returns, the port accepts connections, so callers may send at once.
        // If it throws, the process member is already built and is destroyed with the others.
        if (!WaitForPort("127.0.0.1", port, std::chrono::seconds(15)))
            throw std::runtime_error("emulator did not start");
    }
    // Targets of the recording requests that passed the Digest check.
    std::vector<std::string> recordingTargets() const
    {
        std::vector<std::string> out;
        std::ifstream in(journal);
        std::string line;
        while (std::getline(in, line)) {
            // A Digest exchange can send one request twice, first refused and then answered.
            // Counting only the accepted line keeps it at one, for the client and for curl alike.
            if (line.find("\"authOk\": true") == std::string::npos)
                continue;
            const auto at = line.find("\"target\": \"");
            if (at == std::string::npos)
                continue;
            // 11 is the length of the searched text, from its first quote to the one that opens
            // the value; the target runs from there to the next quote.
            const auto start = at + 11;
            const std::string target = line.substr(start, line.find('"', start) - start);
            // rfind with position 0 can match only at the start, so this is a prefix test.
            if (target.rfind("/vlk-cgi/recording.cgi", 0) == 0)
                out.push_back(target);
        }
        return out;
    }
    int port = 0;
    std::string journal;
    std::string faults;
    std::unique_ptr<ChildProcess> process;
};

struct Client {
    explicit Client(int port)
    {
        pool.start();
        MorvaxDeviceClientTimings timings;
        impl = std::make_shared<MorvaxDeviceClientImpl>(pool.ioContext(), pool.ioContext(), "bench-device", nullptr, 10,
                                                        false, 17987, 20, 20, timings);
        Core::DeviceConnectionInfo info;
        info.host = "127.0.0.1";
        info.ip = "127.0.0.1";
        info.user = User;
        info.password = Password;
        info.httpPort = static_cast<uint16_t>(port);
        // The client's state is written on its own strand, and onStrand returns only when that is
        // done, so a request made after the constructor finds the connection, the status and the
        // attributes in place.
        onStrand([&] {
            impl->connectionInfo() = info;
            impl->setHttpConnection(impl->httpConfigSession(), info, 60);
            impl->setDeviceStatus(Core::DeviceStatusType::Connected);
            impl->attributes().searchPeriod = true;
            impl->attributes().metaAttributeSearchMaxResults = 40;
        });
    }
    // The client is released and dropped while the pool's threads still run, because it was built
    // on the pool's io contexts. The member order keeps the same rule: impl is declared after pool
    // and so is destroyed before it.
    ~Client()
    {
        impl->Release();
        impl.reset();
        pool.stop();
    }
    // Runs f on the client's strand and blocks until it has finished, which is why capturing
    // locals by reference works. Calling it from the strand itself would deadlock, as the posted
    // work could not start.
    template <class F>
    void onStrand(F f)
    {
        std::promise<void> done;
        boost::asio::post(impl->strand(), [&] {
            f();
            done.set_value();
        });
        done.get_future().get();
    }
    ThreadPool pool{2};
    std::shared_ptr<MorvaxDeviceClientImpl> impl;
};

// What one round measured; CPU times are in seconds. The period count is added up from zero, so
// each round needs a new object.
struct Round {
    double clientCpu = 0;
    double curlCpu = 0;
    std::size_t requests = 0;
    std::size_t curlRequests = 0;
    std::size_t periods = 0;
    std::vector<std::string> targets;
};

// The client's all-period timeline of every channel: CPU time, periods and
// requests.
void ClientSide(const Emulator& emulator, Round& round)
{
    // If curl went first, the journal already holds its requests. With 34 lines from curl and 68
    // at the end, 68 - 34 = 34 belong to the client.
    const std::size_t before = emulator.recordingTargets().size();
    Client client(emulator.port);
    auto request = std::make_shared<DeviceGetAllPeriodTimelineRequest>();
    for (int c = 1; c <= Channels; ++c)
        request->channelIDList.push_back(std::to_string(c));
    std::promise<std::shared_ptr<ResponseBase>> answer;
    // The clock starts after the client is built and the request filled, so neither is charged.
    // The figure covers all threads of this process, including the pool that handles the answers.
    const double cpuBefore = CpuSelf();
    client.impl->DeviceGetAllPeriodTimeline(request, [&](const std::shared_ptr<ResponseBase>& r) { answer.set_value(r); });
    // Blocks until the callback has run; the callback refers to the local promise, so the function
    // must not return earlier.
    auto response = answer.get_future().get();
    round.clientCpu = CpuSelf() - cpuBefore;
    if (response->errorCode != ErrorCode::Success)
        std::cout << "all-period timeline failed: " << static_cast<int>(response->errorCode) << "\n";
    const auto& all = static_cast<const DeviceGetAllPeriodTimelineResponse&>(*response);
    for (const auto& [channel, byId] : all.timelineInfo.channelTimelines)
        for (const auto& [id, periods] : byId)
            round.periods += periods.size();
    const auto targets = emulator.recordingTargets();
    round.requests = targets.size() - before;
    round.targets.assign(targets.begin() + static_cast<std::ptrdiff_t>(before), targets.end());
}

// curl --digest fetching the same targets over one connection, its output
// thrown away: CPU time of the process and requests it had answered.
void CurlSide(const TempDir& dir, const Emulator& emulator, const std::vector<std::string>& targets, Round& round)
{
    const std::size_t before = emulator.recordingTargets().size();
    std::ostringstream config;
    // One url and output pair per target in a single config file makes one curl process fetch them
    // all, which lets it reuse its connection.
    for (const auto& target : targets)
        config << "url = \"http://127.0.0.1:" << emulator.port << target << "\"\noutput = \"/dev/null\"\n";
    WriteFile(dir.file("curl.cfg"), config.str());
    const double cpuBefore = CpuChildren();
    const int rc = RunCommand("curl -s --digest -u '" + User + ":" + Password + "' -K '" + dir.file("curl.cfg") + "'");
    round.curlCpu = CpuChildren() - cpuBefore;
    if (rc != 0)
        std::cout << "curl exit code " << rc << "\n";
    round.curlRequests = emulator.recordingTargets().size() - before;
}

// One round on a fresh emulator; `curlFirst` rotates the order (curl needs
// the targets of an earlier round then).
Round OneRound(const TempDir& dir, bool curlFirst, const std::vector<std::string>& knownTargets)
{
    Emulator emulator(dir);
    Round round;
    // Without targets from a complete round curl has nothing to replay, so the client then goes
    // first.
    if (curlFirst && !knownTargets.empty()) {
        CurlSide(dir, emulator, knownTargets, round);
        ClientSide(emulator, round);
    } else {
        ClientSide(emulator, round);
        CurlSide(dir, emulator, round.targets, round);
    }
    return round;
}

// Takes a copy, so the caller's order stays. v must not be empty; with an even count the upper of
// the two middle values is returned, so {1, 2} gives 2.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void AiPolling(const TempDir& dir, int seconds)
{
    Emulator emulator(dir);
    // Written before the search starts. A million running polls is far more than the wait can use
    // up, so the search does not end by itself while it is measured.
    WriteFile(emulator.faults, R"({"search": {"runningPolls": 1000000}})");
    Client client(emulator.port);
    auto request = std::make_shared<DeviceMetaAttributeSearchRequest>();
    // The two bounds are 86,399,000 ms apart, one day less a second.
    request->fromDate = 1714521600000;
    request->toDate = 1714607999000;
    request->channelIDList = {"1"};
    const double before = CpuSelf();
    const auto start = std::chrono::steady_clock::now();
    client.impl->DeviceMetaAttributeSearch(request, [](const std::shared_ptr<ResponseBase>&) {});
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Read before the cancel request, so cancelling is not charged to polling. The main thread
    // only sleeps meanwhile.
    const double cpu = CpuSelf() - before;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    std::promise<void> cancelled;
    client.impl->DeviceSearchCancel(std::make_shared<DeviceRequestBase>(),
                                    [&](const std::shared_ptr<ResponseBase>&) { cancelled.set_value(); });
    // The cancel callback refers to the local promise, so it must have run before this function
    // ends.
    cancelled.get_future().get();
    std::size_t polls = 0;
    std::ifstream in(emulator.journal);
    std::string line;
    // Each comparison adds 0 or 1, so polls counts the accepted status requests.
    while (std::getline(in, line))
        polls += line.find("Type=Status") != std::string::npos && line.find("\"authOk\": true") != std::string::npos;
    std::printf("AI search held Running %.1f s: %zu status polls, client CPU %.3f s = %.2f %% of a core (aim < 1 %%)\n",
                wall.count(), polls, cpu, 100.0 * cpu / wall.count());
}

} // namespace

int main(int argc, char** argv)
{
    spdlog::set_level(spdlog::level::warn);
    if (!HaveProgram("curl") || !HaveProgram("python3")) {
        std::cerr << "curl and python3 are needed (scripts/deps.sh)\n";
        return 1;
    }
    // atoi gives 0 for text that is not a number, and 0 or less skips the AI search run at the
    // end.
    const int aiSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
    std::string load;
    RunCommand("cut -d' ' -f1-3 /proc/loadavg", &load);
    std::printf("load average: %s", load.c_str());
    std::vector<double> ours;
    std::vector<double> curl;
    std::vector<std::string> targets;
    for (int i = 0; i < 3; ++i) {
        TempDir dir;
        // The order is client, curl, client over the three rounds.
        const bool curlFirst = i % 2 == 1;
        const Round round = OneRound(dir, curlFirst, targets);
        // Both sides must have done the whole work before a ratio is printed.
        if (round.periods != ExpectedPeriods || round.requests != 34 || round.curlRequests != 34) {
            std::printf("round %d: %zu periods (want %zu), %zu requests and %zu by curl (want 34): no ratio\n", i + 1,
                        round.periods, ExpectedPeriods, round.requests, round.curlRequests);
            continue;
        }
        // Only a complete round gets here, so curl is never given a short list from a failed one.
        targets = round.targets;
        // Seconds per 1,000 periods: 0.6912 s over 138,240 periods gives 0.005, printed below as
        // 5.000 ms. curl is divided by the same number of periods, since it fetched the same data.
        ours.push_back(round.clientCpu * 1000.0 / static_cast<double>(round.periods));
        curl.push_back(round.curlCpu * 1000.0 / static_cast<double>(round.periods));
        std::printf("round %d (%s first): %zu requests, %zu periods; client CPU %.3f s, curl --digest CPU %.3f s\n",
                    i + 1, curlFirst ? "curl" : "client", round.requests, round.periods, round.clientCpu,
                    round.curlCpu);
    }
    // Rounds without a ratio leave these lists shorter, and Median cannot take an empty one. The
    // printed ratio is that of the two medians, not the median of the rounds' ratios.
    if (!ours.empty()) {
        const auto [oursMin, oursMax] = std::minmax_element(ours.begin(), ours.end());
        const auto [curlMin, curlMax] = std::minmax_element(curl.begin(), curl.end());
        std::printf("RecordingTimeline: CPU per 1,000 periods: client %.3f ms (%.3f..%.3f), curl --digest %.3f ms "
                    "(%.3f..%.3f); ratio client/curl = %.2f (aim <= 0.5)\n",
                    Median(ours) * 1000, *oursMin * 1000, *oursMax * 1000, Median(curl) * 1000, *curlMin * 1000,
                    *curlMax * 1000, Median(ours) / Median(curl));
    }
    if (aiSeconds > 0) {
        TempDir dir;
        AiPolling(dir, aiSeconds);
    }
    return 0;
}
