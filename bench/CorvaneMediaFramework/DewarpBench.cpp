// Fisheye dewarping: --seconds (60 by default) of a 2560 x 2560 30 fps H.264
// fisheye clip, decoded and dewarped into four 960 x 540 views (Quad), by
//   ours: libavcodec decoding (one thread) and the program's dewarping engine
//         (IMV_CameraInterface, bilinear, the dewarper's thread count for the
//         input width), in this process;
//   peer: ffmpeg -threads 1 decoding the same clip through four bilinear
//         v360 fisheye-to-flat outputs of the same four views.
// The views are the wall camera's Quad defaults (pan/tilt +-30, field of view
// 100), for which our pan and tilt are v360's yaw and pitch. The clip
// (testsrc2 with noise, turned into a 180-degree fisheye by v360, one key
// frame a second) is made at run time. CPU time: getrusage of this process
// for ours, of the waited-for child for the peer. A ratio is printed only
// when both sides rendered every frame.
//
//   bench_DewarpBench [--seconds 60] [--rounds 3]

#include "BenchRounds.h"
#include "Dewarp/ImvCameraInterface.h"
#include "TestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Corvane::Media::IMV_Buffer;
using Corvane::Media::IMV_CameraInterface;

namespace {

constexpr int kSide = 2560;
constexpr int kViewW = 960;
constexpr int kViewH = 540;
constexpr double kFov = 100.0;
const float kViews[4][2] = {{-30, 30}, {30, 30}, {-30, -30}, {30, -30}};

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Decodes the clip and dewarps every picture; the number of views rendered.
long runOurs(const std::string& clip)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, clip.c_str(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, format->streams[stream]->codecpar);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);

    std::vector<unsigned char> out(static_cast<size_t>(2 * kViewW * 2 * kViewH * 3 / 2));
    IMV_Buffer in{}, outBuf{};
    outBuf.width = outBuf.frameWidth = 2 * kViewW;
    outBuf.height = outBuf.frameHeight = 2 * kViewH;
    outBuf.data = out.data();
    IMV_CameraInterface engine;
    bool setUp = false;
    long rendered = 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            in.width = in.frameWidth = static_cast<unsigned long>(frame->width);
            in.height = in.frameHeight = static_cast<unsigned long>(frame->height);
            in.data = frame->data[0];
            for (int p = 0; p < 3; ++p) {
                in.planes[static_cast<size_t>(p)] = frame->data[p];
                in.pitches[static_cast<size_t>(p)] = frame->linesize[p];
            }
            if (!setUp) {
                setUp = engine.SetLens("E180A") == 0
                    && engine.SetVideoParams(&in, &outBuf, IMV_CameraInterface::Yuv420Planar,
                                             IMV_CameraInterface::QuadView, IMV_CameraInterface::WallMount)
                        == 0;
                engine.SetThreadCount(kSide / 960);
                engine.SetFiltering(2);
                for (int v = 0; v < 4; ++v)
                    engine.SetPosition(kViews[v][0], kViews[v][1], static_cast<float>(kFov), 0, v + 1);
            }
            if (setUp && engine.Update() == 0)
                rendered += 4;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(ctx, packet) == 0)
            drain();
        av_packet_unref(packet);
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&format);
    return rendered;
}

// ffmpeg through four v360 outputs; the number of views it reported.
long runPeer(const std::string& clip, const std::string& progress)
{
    const double vfov = 2 * std::atan(std::tan(kFov * M_PI / 360) * kViewH / kViewW) * 180 / M_PI;
    std::string graph = "[0:v]split=4[a][b][c][d]";
    const char* names[4] = {"a", "b", "c", "d"};
    for (int v = 0; v < 4; ++v) {
        char part[256];
        std::snprintf(part, sizeof part,
                      ";[%s]v360=input=fisheye:ih_fov=180:iv_fov=180:output=flat:interp=linear:w=%d:h=%d:"
                      "h_fov=%.3f:v_fov=%.3f:yaw=%.0f:pitch=%.0f[o%d]",
                      names[v], kViewW, kViewH, kFov, vfov, kViews[v][0], kViews[v][1], v);
        graph += part;
    }
    std::string cmd = "ffmpeg -v error -nostats -threads 1 -i " + clip + " -filter_threads 1 -filter_complex \""
        + graph + "\"";
    for (int v = 0; v < 4; ++v)
        cmd += " -map [o" + std::to_string(v) + "] -f null -";
    cmd += " -progress " + progress;
    if (std::system(cmd.c_str()) != 0)
        return -1;
    // The last "frame=" of the report counts the pictures of each output.
    const std::string report = CorvaneTest::ReadFile(progress);
    const size_t at = report.rfind("frame=");
    return at == std::string::npos ? -1 : 4 * std::atol(report.c_str() + at + 6);
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 60, rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
    }
    av_log_set_level(AV_LOG_ERROR);
    CorvaneTest::TempDir dir;
    const std::string clip = dir.file("fisheye.mp4");
    const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(2 * kSide) + "x"
        + std::to_string(kSide) + ":rate=30 -t " + std::to_string(seconds)
        + " -vf \"noise=alls=8:allf=t,v360=input=e:output=fisheye:h_fov=180:v_fov=180:w=" + std::to_string(kSide)
        + ":h=" + std::to_string(kSide) + "\" -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p " + clip;
    std::printf("making the clip (%d s of %dx%d, 30 fps)...\n", seconds, kSide, kSide);
    std::fflush(stdout);
    if (std::system(make.c_str()) != 0) {
        std::printf("could not make the clip\n");
        return 1;
    }
    const long expected = 4L * seconds * 30;
    std::vector<double> ours, peer, ratios;
    for (int round = 0; round < rounds; ++round) {
        double ourCpu = -1, peerCpu = -1;
        long ourViews = 0, peerViews = 0;
        for (const int side : BenchRounds::Rotation(2, round)) {
            if (side == 0) {
                const double before = cpuSeconds(RUSAGE_SELF);
                ourViews = runOurs(clip);
                ourCpu = cpuSeconds(RUSAGE_SELF) - before;
            } else {
                const double before = cpuSeconds(RUSAGE_CHILDREN);
                peerViews = runPeer(clip, dir.file("progress.txt"));
                peerCpu = cpuSeconds(RUSAGE_CHILDREN) - before;
            }
        }
        std::printf("round %d: ours %.2f s CPU (%ld views), ffmpeg %.2f s CPU (%ld views)", round + 1, ourCpu,
                    ourViews, peerCpu, peerViews);
        if (ourViews == expected && peerViews == expected && peerCpu > 0) {
            ours.push_back(ourCpu);
            peer.push_back(peerCpu);
            ratios.push_back(ourCpu / peerCpu);
            std::printf(", ratio %.3f\n", ourCpu / peerCpu);
        } else {
            std::printf(", no ratio: %ld views expected\n", expected);
        }
        std::fflush(stdout);
    }
    std::printf("ours:  %s s CPU\nffmpeg: %s s CPU\nratio: %s (aim <= 1.0)\nload: %s\n",
                BenchRounds::Text(BenchRounds::SpreadOf(ours), "%.2f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(peer), "%.2f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(ratios)).c_str(), BenchRounds::LoadAverage().c_str());
    return 0;
}
