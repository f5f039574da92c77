// Connect time of a recorder against the device emulator that delays every
// reply by 20 ms: one device client's whole connect (the views one after
// another on one session), against curl --digest fetching the same views
// over one reused connection; then 100 device clients connecting at once
// to the same emulator, against one. Prints the times and both ratios.
// Then, side by side, 50 connects of the recorder registered by its DDNS id
// (the directory peer on 127.0.0.1:7026 names the emulator) and 50 by its
// address, with the bare directory round trip: the DDNS connect should cost
// no more than the direct one plus one round trip plus 50 ms. The directory
// port is fixed: run it where 7026 is free on loopback.

#include "MorvaxDeviceClientImpl.h"
#include "TestSupport.h"
#include "ThreadPool.h"
#include "remote/UmbrixDDNS.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace CorvaneTest;
using namespace Corvane;
using namespace Corvane::Device;

namespace {

const std::string User = "admin";
const std::string Password = "bench-pass";
constexpr int Rounds = 5;
constexpr int Devices = 100;
constexpr int RemoteRounds = 50;
const std::string DdnsId = "MVX-000123";

// The views a recorder without session keys answers during a connect, in order.
const char* const Views[] = {
    "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view", "/vlk-cgi/network.cgi?msubmenu=interface&action=view",
    "/vlk-cgi/system.cgi?msubmenu=date&action=view", "/vlk-cgi/network.cgi?msubmenu=rtsp&action=view",
    "/vlk-cgi/attributes.cgi", "/vlk-cgi/media.cgi?msubmenu=videosource&action=view",
    "/vlk-cgi/media.cgi?msubmenu=videoprofile&action=view",
    "/vlk-cgi/media.cgi?msubmenu=videoprofilepolicy&action=view",
    "/vlk-cgi/recording.cgi?msubmenu=storage&action=view", "/vlk-cgi/recording.cgi?msubmenu=general&action=view",
    "/vlk-cgi/media.cgi?msubmenu=audiooutput&action=view",
    "/vlk-cgi/eventsources.cgi?msubmenu=alarminput&action=view",
    "/vlk-cgi/io.cgi?msubmenu=alarmoutput&action=view"};

std::unique_ptr<ChildProcess> StartEmulator(const TempDir& dir, int port)
{
    WriteFile(dir.file("password"), Password);
    auto process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"python3", SourceDir() + "/tests/emulator/emulator.py", "--port", std::to_string(port),
                                 "--user", User, "--password-file", dir.file("password"), "--slow-ms", "20",
                                 "--device-fixture", SourceDir() + "/tests/data/devices/recorder16"},
        dir.file("emulator.log"));
    if (!WaitForPort("127.0.0.1", port, std::chrono::seconds(15)))
        throw std::runtime_error("emulator did not start");
    return process;
}

struct Latch {
    std::mutex mutex;
    std::condition_variable cv;
    int left = 0;
    int failures = 0;
    void done(bool ok)
    {
        std::lock_guard<std::mutex> lock(mutex);
        failures += ok ? 0 : 1;
        if (--left == 0)
            cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return left == 0; });
    }
};

// Seconds until `count` clients, started together, have all been answered.
// `ddns`: registered by DDNS id (connection type 1), the directory names
// the address; else by address.
double ConnectSeconds(ThreadPool& pool, int port, int count, bool ddns = false)
{
    std::vector<std::shared_ptr<MorvaxDeviceClientImpl>> clients;
    for (int i = 0; i < count; ++i)
        clients.push_back(std::make_shared<MorvaxDeviceClientImpl>(pool.ioContext(), pool.ioContext(),
                                                                   "bench-" + std::to_string(i), nullptr, 10, true,
                                                                   17987, 20, 20));
    Latch latch;
    latch.left = count;
    const auto start = std::chrono::steady_clock::now();
    for (auto& client : clients) {
        auto request = std::make_shared<DeviceConnectRequest>();
        request->deviceID = "bench";
        auto& info = request->connectionInfo;
        info.connectionType = ddns ? 1 : 0;
        info.host = ddns ? DdnsId : "127.0.0.1";
        info.httpPort = static_cast<uint16_t>(ddns ? 80 : port);
        info.user = User;
        info.password = Password;
        client->DeviceConnect(request, [&latch](const std::shared_ptr<ResponseBase>& response) {
            latch.done(response && response->errorCode == ErrorCode::Success);
        });
    }
    latch.wait();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (latch.failures)
        std::cout << "connect failures: " << latch.failures << "\n";
    for (auto& client : clients)
        client->Release();
    clients.clear();
    return elapsed.count();
}

double CurlSeconds(const TempDir& dir, int port)
{
    std::ostringstream config;
    for (const char* view : Views)
        config << "url = \"http://127.0.0.1:" << port << view << "\"\noutput = \"/dev/null\"\n";
    WriteFile(dir.file("curl.cfg"), config.str());
    const auto start = std::chrono::steady_clock::now();
    const int rc = RunCommand("curl -s --digest -u '" + User + ":" + Password + "' -K '" + dir.file("curl.cfg") + "'");
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (rc != 0)
        std::cout << "curl exit code " << rc << "\n";
    return elapsed.count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.back() - values.front();
}

// One bare question to the directory on 127.0.0.1:7026 and its whole
// answer, in seconds; negative when it failed.
double DirectoryRoundTrip()
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Device::UmbrixDDNS::DirectoryPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "DIRGETSVRINFO KRTQ/0.3\r\nID: " + DdnsId + "\r\n\r\n";
        if (::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            char buffer[2048];
            ssize_t got;
            while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return answer.find(" 200 ") != std::string::npos ? elapsed.count() : -1;
}

// DDNS against direct connects, alternating so load drifts hit both.
void DdnsAgainstDirect(ThreadPool& pool, const TempDir& dir, int port)
{
    auto directory = std::make_unique<ChildProcess>(
        std::vector<std::string>{"python3", SourceDir() + "/tests/peers/ddns_directory_peer.py", "--port",
                                 std::to_string(Device::UmbrixDDNS::DirectoryPort), "--reply",
                                 "KRTQ/0.3 200 OK\\r\\nip: 127.0.0.1\\r\\nweb_port: " + std::to_string(port)
                                     + "\\r\\n\\r\\n"},
        dir.file("directory.log"));
    if (!WaitForPort("127.0.0.1", Device::UmbrixDDNS::DirectoryPort, std::chrono::seconds(15))) {
        std::printf("DDNS: the directory peer could not listen on 127.0.0.1:%d; no DDNS figures\n",
                    Device::UmbrixDDNS::DirectoryPort);
        return;
    }
    Device::UmbrixDDNS::SetDirectoryHost("127.0.0.1");
    std::vector<double> viaDdns, direct, lookup;
    for (int i = 0; i < RemoteRounds; ++i) {
        lookup.push_back(DirectoryRoundTrip());
        if (i % 2 == 0) {
            viaDdns.push_back(ConnectSeconds(pool, port, 1, true));
            direct.push_back(ConnectSeconds(pool, port, 1));
        } else {
            direct.push_back(ConnectSeconds(pool, port, 1));
            viaDdns.push_back(ConnectSeconds(pool, port, 1, true));
        }
    }
    Device::UmbrixDDNS::SetDirectoryHost("");
    if (std::count_if(lookup.begin(), lookup.end(), [](double s) { return s < 0; }) > 0) {
        std::printf("DDNS: the directory did not answer every bare question; no DDNS figures\n");
        return;
    }
    const double ddnsMedian = Median(viaDdns);
    const double directMedian = Median(direct);
    const double lookupMedian = Median(lookup);
    const double budget = directMedian + lookupMedian + 0.050;
    std::printf("DDNS: %d connects each: by DDNS id median %.3f s (spread %.3f), by address median %.3f s "
                "(spread %.3f), bare directory round trip median %.4f s (spread %.4f)\n",
                RemoteRounds, ddnsMedian, Spread(viaDdns), directMedian, Spread(direct), lookupMedian,
                Spread(lookup));
    std::printf("DDNS: aim DDNS <= direct + round trip + 50 ms = %.3f s: %s (DDNS - direct = %.3f s)\n", budget,
                ddnsMedian <= budget ? "met" : "missed", ddnsMedian - directMedian);
}

} // namespace

int main()
{
    spdlog::set_level(spdlog::level::err);
    if (!HaveProgram("curl") || !HaveProgram("python3")) {
        std::cerr << "curl and python3 are needed\n";
        return 1;
    }
    TempDir dir;
    const int port = FreeTcpPort();
    auto emulator = StartEmulator(dir, port);
    ThreadPool pool(16);
    pool.start();

    std::vector<double> curl;
    std::vector<double> one;
    for (int i = 0; i < Rounds; ++i) {
        curl.push_back(CurlSeconds(dir, port));
        one.push_back(ConnectSeconds(pool, port, 1));
    }
    const double curlMedian = Median(curl);
    const double oneMedian = Median(one);
    const double many = ConnectSeconds(pool, port, Devices);

    const int requests = static_cast<int>(sizeof(Views) / sizeof(Views[0]));
    std::printf("Connect: %d views, 20 ms per reply: device client %.3f s, curl --digest %.3f s, "
                "ratio client/curl = %.2f\n",
                requests, oneMedian, curlMedian, oneMedian / curlMedian);
    std::printf("Connect: %d clients at once %.3f s, one client %.3f s, ratio %d/1 = %.2f\n", Devices, many,
                oneMedian, Devices, many / oneMedian);
    DdnsAgainstDirect(pool, dir, port);
    pool.stop();
    return 0;
}
