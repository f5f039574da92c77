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
// Last, live 1080p30 H.264 for --live-seconds (60) from GStreamer's RTSP
// server (the device-client tests' gst_device_peer.py), once through the P2P
// relay stand-in (EasyConnection's local RTSP listener, TLS to the relay
// peer of tests/peers, which forwards to the server) and once directly, in
// three rounds, the order turned round each round: this process's CPU time
// over the window (the relay's forwarding runs in this process and is
// counted; the relay peer and the server are not) and the video frames that
// arrived, with the share of the relay library's forwarding thread (its
// threads are named "relay-session"). Aim: relayed CPU at most 1.1 x direct.
// That runs twice: once receiving the frames only (counted, not decoded: the
// hop's own cost against a client that does almost nothing per frame), and
// once with every
// frame decoded as an operator's live tile decodes it (the media
// framework's VideoDecoder, software, not low-delay, its own thread count
// for the picture size: two slice threads for 1080p H.264; pictures scaled
// to --tile, 960x540 by default, a tile of a 2 x 2 view on a 1080p screen),
// on a worker thread of its own fed through a queue, as a tile's frame
// source does: what a live view through the relay costs. A decoded run
// counts only when its decoder gave a picture for every frame that came.
// --live-only runs the live part alone (for profiling the relay's
// forwarding); --live-mode receive|decode|both (both) picks the runs;
// --local-hop-only runs it with the relay peer naming the server's address,
// so the local server carries the stream straight, without TLS: what the hop
// through a local port costs by itself.

#include "MorvaxDeviceClientImpl.h"
#include "TestSupport.h"
#include "ThreadPool.h"
#include "remote/EasyConnection.h"
#include "remote/UmbrixDDNS.h"

#include "../../tests/DeviceClient/Media/MediaRig.h"
#include "../../tests/DeviceClient/Remote/RelayRig.h"

#include <Decoder/BaseVideoDecoder.h>
#include <Decoder/VideoDecoder.h>
#include <Decoder/VideoOutputFrame.h>
#include <DecoderManager/DecoderManager.h>
#include <DecoderManager/HardwareProbe.h>
#include <Media/MediaSourceFrameBase.h>
#include <Media/VideoSourceFrame.h>
#include <Records/DeviceConnectionInfo.h>
#include <Requests/DeviceMediaRequests.h>

#include <sys/resource.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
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

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of this process's threads named "relay-session" (the relay
// library's I/O threads, which do the forwarding), from /proc.
double RelayThreadsCpuSeconds()
{
    double total = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::string name = ReadFile(task + "/comm");
        if (name.rfind("relay-session", 0) != 0)
            continue;
        // The first field of schedstat: nanoseconds on a processor.
        total += std::atof(ReadFile(task + "/schedstat").c_str()) / 1e9;
    }
    ::closedir(tasks);
    return total;
}

struct LiveRun {
    double cpuSeconds = 0;
    double relayCpuSeconds = 0; // the relay's forwarding threads' share
    long videoFrames = 0;
    long pictures = 0; // decoded, when decoding
    long failures = 0; // frames the decoder failed on
    bool opened = false;
};

// A live tile's decoding without its screen: the frames go into a queue that
// a worker thread of its own empties through one VideoDecoder, as a tile's
// frame source does. Counts the pictures that came out.
class TileDecoder
{
public:
    struct NoHardware : Corvane::Media::IHardwareProbe
    {
        bool deviceAvailable(int) override { return false; }
        DriverQuery nvidiaDriverVersion(unsigned& version) override
        {
            version = 0;
            return DriverQuery::NotInitialised;
        }
    };

    TileDecoder(Corvane::Media::DecoderManager& manager, int width, int height)
        : m_decoder(nullptr, false, false, &manager, nullptr)
        , m_width(width)
        , m_height(height)
        , m_worker([this] { run(); })
    {
    }
    ~TileDecoder()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_worker.join();
    }
    TileDecoder(const TileDecoder&) = delete;
    TileDecoder& operator=(const TileDecoder&) = delete;

    void push(std::shared_ptr<Corvane::Media::VideoSourceFrame> frame)
    {
        bool wasEmpty;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            wasEmpty = m_queue.empty();
            m_queue.push_back(std::move(frame));
        }
        if (wasEmpty)
            m_wake.notify_one();
    }
    long pictures() const { return m_pictures.load(); }
    long failures() const { return m_failures.load(); }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            auto frame = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            std::shared_ptr<Corvane::Media::VideoOutputFrame> picture;
            std::string error;
            const int result = m_decoder.decodeStart(frame, picture, false, m_width, m_height, false, error);
            if (result == Corvane::Media::DecodeSuccess && picture && picture->width == m_width
                && picture->height == m_height)
                ++m_pictures;
            else if (result != Corvane::Media::DecodeSuccess)
                ++m_failures;
            lock.lock();
        }
    }

    Corvane::Media::VideoDecoder m_decoder;
    int m_width;
    int m_height;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Corvane::Media::VideoSourceFrame>> m_queue;
    bool m_stopping = false;
    std::atomic<long> m_pictures{0};
    std::atomic<long> m_failures{0};
    std::thread m_worker; // last: starts once the rest is made
};

// What each live run does with the frames it receives.
struct LiveWork {
    Corvane::Media::DecoderManager* decoders = nullptr; // null: count them only
    int tileWidth = 960;
    int tileHeight = 540;
};

// One live stream of the camera-shaped client at `rtspPort` for `seconds`
// after two seconds of settling: this process's CPU time and the video
// frames (and pictures decoded) over the window.
LiveRun LiveSeconds(int rtspPort, int seconds, const LiveWork& work)
{
    LiveRun run;
    std::unique_ptr<TileDecoder> tile;
    if (work.decoders)
        tile = std::make_unique<TileDecoder>(*work.decoders, work.tileWidth, work.tileHeight);
    CorvaneTest::Media::MediaRig rig(rtspPort, {}, std::chrono::milliseconds(5000));
    CorvaneTest::Impl::Answers answers;
    std::atomic<long> frames{0};
    auto open = rig.openRequest("live", 1);
    using Frame = std::shared_ptr<Corvane::Media::MediaSourceFrameBase>;
    TileDecoder* decoder = tile.get();
    open->mediaRequestInfo.mediaStreamHandler = [&frames, decoder](const Frame& f) {
        if (!f || f->getMediaType() != 1)
            return;
        ++frames;
        if (decoder) {
            if (auto video = std::dynamic_pointer_cast<Corvane::Media::VideoSourceFrame>(f))
                decoder->push(std::move(video));
        }
    };
    rig.impl->DeviceMediaOpen(open, answers.response());
    if (!answers.waitCount(1, std::chrono::seconds(20)) || answers.all().at(0) != "response:0")
        return run;
    run.opened = true;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long framesBefore = frames.load();
    const long picturesBefore = tile ? tile->pictures() : 0;
    const double cpuBefore = ProcessCpuSeconds();
    const double relayBefore = RelayThreadsCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    run.cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    run.relayCpuSeconds = RelayThreadsCpuSeconds() - relayBefore;
    run.videoFrames = frames.load() - framesBefore;
    if (tile) {
        run.pictures = tile->pictures() - picturesBefore;
        run.failures = tile->failures();
    }
    auto close = std::make_shared<DeviceMediaCloseRequest>();
    close->channelID = "1";
    close->mediaID = "live";
    rig.impl->DeviceMediaClose(close, answers.response());
    answers.waitCount(2, std::chrono::seconds(10));
    return run;
}

// Three rounds of one relayed and one direct run each, the order turned
// round each round, doing `work` with the frames; prints the ratio of the
// medians when every run got its frames (and decoded them all). `relayMode`
// "forward": through the relay peer over TLS; "direct": the relay peer names
// the server's own address and the local server carries the connection
// straight (the local hop alone, for comparison).
void LiveRounds(const TempDir& dir, const std::string& clip, int seconds, const std::string& relayMode,
                const LiveWork& work)
{
    const char* what = work.decoders ? "decoded" : "received";
    std::vector<double> relayed, direct;
    long relayedFrames = 0, directFrames = 0;
    std::string shortfall;
    for (int round = 0; round < 3; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool throughRelay = (side == 0) == (round % 2 == 0);
            // A server per run: each starts its clip from the beginning.
            const int serverPort = FreeTcpPort();
            ChildProcess server({"/usr/bin/python3", SourceDir() + "/tests/DeviceClient/Media/gst_device_peer.py", "--port",
                                 std::to_string(serverPort), "--video", clip, "--backchannel-file",
                                 dir.file("backchannel.ulaw"), "--user", "admin", "--password", "pw", "--mount",
                                 "/profile1/media.qmf"},
                                dir.file("server.log"));
            if (!WaitForPort("127.0.0.1", serverPort, std::chrono::seconds(30))) {
                std::printf("Live: the RTSP server did not start: %s\n", ReadFile(dir.file("server.log")).c_str());
                return;
            }
            LiveRun run;
            if (throughRelay) {
                const std::string port = std::to_string(serverPort);
                CorvaneTest::Remote::RelayPeer peer(relayMode, R"({"http":")" + port + R"(","rtsp":")" + port + "\"}",
                                                    serverPort);
                Device::EasyConnection relay("bench-relay");
                Core::DeviceConnectionInfo info;
                info.host = "XARPU_00166C0A0B0C";
                if (!peer.process || !relay.GetIpAndPortFromP2PServer(info, peer.p2pInfo())) {
                    std::printf("Live: the relay stand-in did not connect\n");
                    return;
                }
                run = LiveSeconds(info.rtspPort, seconds, work);
                relay.StopP2PService();
            } else {
                run = LiveSeconds(serverPort, seconds, work);
            }
            const char* sideName = throughRelay ? "relayed" : "direct";
            if (!run.opened) {
                std::printf("Live: the %s stream did not open\n", sideName);
                return;
            }
            (throughRelay ? relayed : direct).push_back(run.cpuSeconds);
            (throughRelay ? relayedFrames : directFrames) += run.videoFrames;
            std::printf("Live %s round %d %-8s: CPU %.3f s over %d s, %.1f video frames/s", what, round + 1,
                        sideName, run.cpuSeconds, seconds, static_cast<double>(run.videoFrames) / seconds);
            if (throughRelay)
                std::printf(", of it the relay's forwarding thread %.3f s (%.0f us a frame)", run.relayCpuSeconds,
                            run.videoFrames > 0 ? run.relayCpuSeconds * 1e6 / run.videoFrames : 0.0);
            if (work.decoders) {
                std::printf(", %ld pictures of %ld frames, %ld decode failures", run.pictures, run.videoFrames,
                            run.failures);
                // The decoder holds a picture or two back to put B-frames
                // in order, and a frame may be on its way to it at the end.
                if (run.failures > 0 || run.pictures < run.videoFrames - 4)
                    shortfall += std::string(" ") + sideName + " round " + std::to_string(round + 1);
            }
            std::printf("\n");
        }
    }
    const double wanted = 3.0 * seconds * 30;
    if (relayedFrames < 0.95 * wanted || directFrames < 0.95 * wanted) {
        std::printf("Live %s: not compared, frames missing (relayed %ld, direct %ld of %.0f)\n", what, relayedFrames,
                    directFrames, wanted);
        return;
    }
    if (!shortfall.empty()) {
        std::printf("Live %s: not compared, frames not decoded in%s\n", what, shortfall.c_str());
        return;
    }
    std::printf("Live 1080p30 %s for %d s: this process's CPU, median of 3 (spread): relayed %.3f s (%.3f), direct "
                "%.3f s (%.3f), ratio relayed/direct = %.2f (aim <= 1.1)\n",
                what, seconds, Median(relayed), Spread(relayed), Median(direct), Spread(direct),
                Median(relayed) / Median(direct));
}

void RelayedLiveAgainstDirect(const TempDir& dir, int seconds, const std::string& relayMode,
                              const std::string& liveMode, int tileWidth, int tileHeight)
{
    // The server sends in real time only while its clip lasts (a loop
    // restarts the timestamps and the rest goes out as fast as it is read):
    // ten seconds encoded, copied end to end past the longest read.
    const std::string piece = dir.file("live-10s.mkv");
    const std::string clip = dir.file("live.mkv");
    if (RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 10 -pix_fmt yuv420p "
                   "-c:v libx264 -preset veryfast -profile:v high -bf 2 -g 30 -b:v 4M " + piece) != 0
        || RunCommand("ffmpeg -loglevel error -y -stream_loop " + std::to_string((seconds + 20) / 10) + " -i " + piece
                      + " -c copy " + clip) != 0) {
        std::printf("Live: ffmpeg could not make the clip\n");
        return;
    }
    CorvaneTest::Remote::InstallRelayTrustStore();
    if (liveMode != "decode")
        LiveRounds(dir, clip, seconds, relayMode, LiveWork{});
    if (liveMode != "receive") {
        // Software decoding on both sides, and no switch to key frames
        // only when the machine is busy (no load monitor).
        Corvane::Media::DecoderManager decoders(std::make_shared<TileDecoder::NoHardware>(), nullptr);
        LiveRounds(dir, clip, seconds, relayMode, LiveWork{&decoders, tileWidth, tileHeight});
    }
}

} // namespace

int main(int argc, char** argv)
{
    int liveSeconds = 60;
    bool liveOnly = false;
    std::string relayMode = "forward";
    std::string liveMode = "both";
    int tileWidth = 960, tileHeight = 540;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--live-seconds") && i + 1 < argc)
            liveSeconds = std::max(5, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--live-only"))
            liveOnly = true;
        else if (!std::strcmp(argv[i], "--local-hop-only"))
            liveOnly = true, relayMode = "direct";
        else if (!std::strcmp(argv[i], "--live-mode") && i + 1 < argc)
            liveMode = argv[++i];
        else if (!std::strcmp(argv[i], "--tile") && i + 1 < argc
                 && std::sscanf(argv[++i], "%dx%d", &tileWidth, &tileHeight) != 2)
            tileWidth = 0;
    }
    if (liveMode != "receive" && liveMode != "decode" && liveMode != "both") {
        std::cerr << "--live-mode is receive, decode or both\n";
        return 1;
    }
    if (tileWidth <= 0 || tileHeight <= 0 || tileWidth > 1920 || tileHeight > 1080) {
        std::cerr << "--tile is WIDTHxHEIGHT, at most 1920x1080\n";
        return 1;
    }
    spdlog::set_level(spdlog::level::err);
    if (!HaveProgram("curl") || !HaveProgram("python3")) {
        std::cerr << "curl and python3 are needed\n";
        return 1;
    }
    TempDir dir;
    if (liveOnly) {
        RelayedLiveAgainstDirect(dir, liveSeconds, relayMode, liveMode, tileWidth, tileHeight);
        return 0;
    }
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
    RelayedLiveAgainstDirect(dir, liveSeconds, relayMode, liveMode, tileWidth, tileHeight);
    return 0;
}
