// Decode + scale of 1080p30 H.264 to 640x360, the work of one viewer tile:
//  1. one clip through VideoDecoder (one decoding thread, low delay) and its
//     scaler, against `ffmpeg -threads 1 -i clip -vf scale=640:360 -f null -`
//     (also with -sws_flags bilinear, the filter our scaler uses, since the
//     tool's default is bicubic);
//  2. --streams decoders at once (one thread each, one decoding thread per
//     decoder), against as many such ffmpeg processes at once.
// Both sides demux the same MPEG-TS file (Annex B, as cameras send it). The
// clip (testsrc2 with temporal noise, libx264, no B-frames, a key frame a
// second, about 6 Mbit/s, as a camera's main stream) is made at run time;
// the concurrent runs decode copies of it.
// Our CPU time is getrusage of this process around the decoding; ffmpeg's is
// wait4 of each child. Prints CPU seconds and the ratios ours / ffmpeg.
//
//   bench_DecodeScaleBench [--seconds 60] [--streams 16] [--clip PATH]

#include "Decoder/VideoDecoder.h"
#include "DecoderManager/DecoderManager.h"
#include "DecoderManager/HardwareProbe.h"
#include "Media/VideoSourceFrame.h"
#include "TestSupport.h"

#include <spdlog/spdlog.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

double seconds(const timeval& t)
{
    return t.tv_sec + t.tv_usec / 1e6;
}

double cpuOf(const rusage& u)
{
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

double selfCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuOf(u);
}

// Demuxes the clip and feeds every video packet to one decoder that scales
// to 640x360. Returns the pictures produced, -1 on a failure.
long decodeClip(const std::string& path, DecoderManager* manager)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    long pictures = 0;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0) {
            AVStream* stream = format->streams[index];
            VideoDecoder decoder(nullptr, true, false, manager, nullptr);
            AVPacket* packet = av_packet_alloc();
            std::string error;
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == index) {
                    auto frame = std::make_shared<VideoSourceFrame>(packet->data, packet->size);
                    frame->videoCodec = static_cast<int>(VideoCodecType::H264);
                    frame->width = stream->codecpar->width;
                    frame->height = stream->codecpar->height;
                    frame->frameType = static_cast<int>((packet->flags & AV_PKT_FLAG_KEY) ? VideoFrameType::KeyFrame
                                                                                          : VideoFrameType::NonKeyFrame);
                    frame->timestampMsec = av_rescale_q(packet->pts, stream->time_base, AVRational{1, 1000});
                    std::shared_ptr<VideoOutputFrame> out;
                    if (decoder.decodeStart(frame, out, false, 640, 360, true, error) == DecodeSuccess && out
                        && out->width == 640 && out->height == 360)
                        ++pictures;
                }
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        } else {
            pictures = -1;
        }
    } else {
        pictures = -1;
    }
    avformat_close_input(&format);
    return pictures;
}

struct Run
{
    double cpu = 0;
    double wall = 0;
    long pictures = 0; // ours only
    bool ok = true;
};

Run runOurs(const std::vector<std::string>& clips)
{
    DecoderManager manager(std::make_shared<NoHardware>(), nullptr);
    std::vector<long> counts(clips.size(), 0);
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = selfCpu();
    if (clips.size() == 1) {
        counts[0] = decodeClip(clips[0], &manager);
    } else {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < clips.size(); ++i)
            threads.emplace_back([&, i] { counts[i] = decodeClip(clips[i], &manager); });
        for (auto& t : threads)
            t.join();
    }
    Run run;
    run.cpu = selfCpu() - cpuStart;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    for (long c : counts) {
        run.ok = run.ok && c > 0;
        run.pictures += c;
    }
    return run;
}

Run runFfmpeg(const std::vector<std::string>& clips, bool bilinear)
{
    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (const auto& clip : clips) {
        std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-threads", "1"};
        args.insert(args.end(), {"-i", clip, "-vf", "scale=640:360"});
        if (bilinear)
            args.insert(args.end(), {"-sws_flags", "bilinear"});
        args.insert(args.end(), {"-f", "null", "-"});
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
            std::perror("posix_spawnp ffmpeg");
            return Run{0, 0, 0, false};
        }
        pids.push_back(pid);
    }
    Run run;
    for (pid_t pid : pids) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            run.ok = false;
        run.cpu += cpuOf(usage);
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return run;
}

void print(const char* what, const Run& ours, const Run& theirs, const char* peer)
{
    std::printf("%-34s ours %8.2f s CPU (%6.2f s wall, %ld pictures)   %s %8.2f s CPU (%6.2f s wall)   ratio %.3f%s\n",
                what, ours.cpu, ours.wall, ours.pictures, peer, theirs.cpu, theirs.wall,
                theirs.cpu > 0 ? ours.cpu / theirs.cpu : 0.0, ours.ok && theirs.ok ? "" : "   (A RUN FAILED)");
}
} // namespace

int main(int argc, char** argv)
{
    int durationSeconds = 60;
    int streams = 16;
    std::string clip;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--seconds")
            durationSeconds = std::max(1, std::atoi(argv[i + 1]));
        else if (key == "--streams")
            streams = std::max(1, std::atoi(argv[i + 1]));
        else if (key == "--clip")
            clip = argv[i + 1];
    }
    spdlog::set_level(spdlog::level::warn);
    av_log_set_level(AV_LOG_ERROR);

    CorvaneTest::TempDir dir;
    if (clip.empty()) {
        clip = dir.file("clip.ts");
        std::printf("generating a %d s 1080p30 H.264 clip...\n", durationSeconds);
        std::fflush(stdout);
        const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                                    "testsrc2=size=1920x1080:rate=30 -vf noise=alls=12:allf=t -t "
            + std::to_string(durationSeconds)
            + " -c:v libx264 -preset veryfast -threads 3 -bf 0 -g 30 -b:v 6M -maxrate 6M -bufsize 12M "
              "-pix_fmt yuv420p '"
            + clip + "'";
        if (CorvaneTest::RunCommand(command) != 0) {
            std::fprintf(stderr, "could not generate the clip\n");
            return 1;
        }
    }
    // Separate files, so that no reader shares another's buffers.
    std::vector<std::string> clips;
    for (int i = 0; i < streams; ++i) {
        const std::string copy = dir.file("clip" + std::to_string(i) + ".ts");
        if (CorvaneTest::RunCommand("cp '" + clip + "' '" + copy + "'") != 0)
            return 1;
        clips.push_back(copy);
    }

    const Run oursOne = runOurs({clips[0]});
    const Run ffOne = runFfmpeg({clips[0]}, false);
    const Run ffOneBilinear = runFfmpeg({clips[0]}, true);
    print("1 stream, vs bicubic (default)", oursOne, ffOne, "ffmpeg");
    print("1 stream, vs bilinear", oursOne, ffOneBilinear, "ffmpeg");

    const Run oursMany = runOurs(clips);
    const Run ffMany = runFfmpeg(clips, false);
    const std::string label = std::to_string(streams) + " streams at once, vs bicubic";
    print(label.c_str(), oursMany, ffMany, "ffmpeg");
    return oursOne.ok && ffOne.ok && ffOneBilinear.ok && oursMany.ok && ffMany.ok ? 0 : 1;
}
