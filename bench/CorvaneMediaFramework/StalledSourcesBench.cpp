// Idle cost of device frame sources whose streams stall: --sources live
// sources (LiveBufferLength 100 ms) each get one second of 30 fps H.264 and
// then nothing, as when a camera stops sending; their workers keep waiting
// for frames, keep the once-a-second statistics and raise video loss after
// 10 s. CPU seconds of this process over --seconds of that silence are
// compared with the same number of workers that poll every 1 ms (a queue
// check per wake-up, the cheapest polling loop), over the same time.
// Prints both, the share of one core, and the ratio ours / polling.
//
//   bench_StalledSourcesBench [--seconds 30] [--sources 64]

#include "DecoderManager/DecoderManager.h"
#include "DecoderManager/HardwareProbe.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"
#include "MediaSource/CoreServiceFrameSource.h"
#include "Runnable/MediaThreadPool.h"
#include "TestSupport.h"

#include <QCoreApplication>

#include <spdlog/spdlog.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::Media;

namespace {

class NoHardware : public IHardwareProbe
{
public:
    bool deviceAvailable(int) override { return false; }
    DriverQuery nvidiaDriverVersion(unsigned& version) override
    {
        version = 0;
        return DriverQuery::NotInitialised;
    }
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<std::shared_ptr<VideoSourceFrame>> readClip(const std::string& path)
{
    std::vector<std::shared_ptr<VideoSourceFrame>> frames;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return frames;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        auto frame = std::make_shared<VideoSourceFrame>(packet->data, static_cast<size_t>(packet->size));
        frame->videoCodec = 2;
        frame->width = 320;
        frame->height = 240;
        frame->frameType = (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 2;
        frame->rtpTimestampMsec = static_cast<uint32_t>(frames.size() * 1000 / 30);
        frames.push_back(frame);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return frames;
}

// The reference: a worker that wakes every millisecond to look at its queue.
double pollingCpu(int workers, int seconds)
{
    std::atomic<bool> stop{false};
    std::vector<std::shared_ptr<MediaSourceFrameQueue>> queues;
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        queues.push_back(std::make_shared<MediaSourceFrameQueue>());
    const double before = cpuSeconds();
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([&stop, queue = queues[i]] {
            auto next = std::chrono::steady_clock::now();
            std::shared_ptr<MediaSourceFrameBase> frame;
            while (!stop.load()) {
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
                if (queue->front(frame))
                    queue->popFront();
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& thread : threads)
        thread.join();
    return cpuSeconds() - before;
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 30;
    int sources = 64;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--sources"))
            sources = std::atoi(argv[i + 1]);
    }
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    av_log_set_level(AV_LOG_ERROR);
    MediaThreadPool::Initialize();

    CorvaneTest::TempDir dir;
    const std::string clip = dir.file("stall.h264");
    if (CorvaneTest::RunCommand("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=30:duration=1 "
                                "-pix_fmt yuv420p -c:v libx264 -bf 0 -g 30 '"
                                + clip + "'")
        != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    const auto frames = readClip(clip);
    if (frames.empty()) {
        std::fprintf(stderr, "no frames in the clip\n");
        return 1;
    }

    DecoderManager manager(std::make_shared<NoHardware>(), nullptr);
    std::vector<std::shared_ptr<MediaSourceFrameQueue>> queues;
    std::vector<std::unique_ptr<CoreServiceFrameSource>> list;
    for (int i = 0; i < sources; ++i) {
        CoreServiceFrameSource::Services services;
        services.decoderManager = &manager;
        queues.push_back(std::make_shared<MediaSourceFrameQueue>());
        list.push_back(std::make_unique<CoreServiceFrameSource>(queues.back(), false, services));
        list.back()->setStreamType(1);
        list.back()->open();
    }
    // One second of stream, at the stream's pace, then silence.
    const auto start = std::chrono::steady_clock::now();
    for (size_t f = 0; f < frames.size(); ++f) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(f * 1000 / 30));
        for (auto& queue : queues)
            queue->push(frames[f]);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let the buffers drain

    const double before = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double ours = cpuSeconds() - before;
    int lost = 0;
    for (auto& source : list)
        lost += source->status() == FrameSourceBase::Failed_Timedout ? 1 : 0;
    list.clear();

    const double polling = pollingCpu(sources, seconds);
    std::printf("stalled sources: %d, silence: %d s, video loss raised: %d\n", sources, seconds, lost);
    std::printf("ours:    %.3f CPU s = %.3f %% of one core\n", ours, 100.0 * ours / seconds);
    std::printf("polling: %.3f CPU s = %.3f %% of one core (1 ms wake-ups)\n", polling, 100.0 * polling / seconds);
    std::printf("ratio ours / polling: %.4f\n", polling > 0 ? ours / polling : 0.0);
    return 0;
}
