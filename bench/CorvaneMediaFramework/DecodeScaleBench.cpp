// Decode + scale of 1080p30 H.264 to a tile's size (--size, 640x360 by
// default; 480x270 is a tile of 16 on a 1920x1080 screen), the work of one
// viewer tile:
//  1. one clip through VideoDecoder set up as a live tile's (not low-delay,
//     the tile's decoding threads: two slice threads for 1080p H.264, of
//     which one works on a stream of one slice a picture) and its scaler,
//     against
//       ffmpeg -threads T -thread_type slice -filter_threads 1 [-skip_loop_filter all] -i clip
//              -vf scale=W:H:flags=bilinear -f null -
//     (the same decoding threads, one filter thread, a bilinear filter), and
//     against the decoding alone,
//       ffmpeg -threads T -thread_type slice [-skip_loop_filter all] -i clip -f null -;
//     a tile shown at half the picture's width and height or less decodes
//     H.264 without the deblocking filter, and ffmpeg then does the same
//     (-skip_loop_filter all), so that both sides make the same pictures;
//     --peer-loop-filter on keeps ffmpeg's filter on whatever ours does
//     (ffmpeg as a user runs it, doing more work than ours);
//  2. --streams decoders at once (one thread each, in one process as the
//     viewer holds its tiles), against as many such ffmpeg processes at once.
// Both sides demux the same MPEG-TS file (Annex B, as cameras send it), and
// both run as processes of their own, started for the run: ours is this
// program started again as a decoder, so each side's CPU time (wait4 of its
// processes) counts its start-up (process start, opening the file and the
// decoder) the same way. The clips (testsrc2 with temporal noise, a key frame
// a second, about 6 Mbit/s, as a camera's main stream) are made at run time:
//   camera: High profile, two B-frames, three reference frames, loop filter
//           on (x264 veryfast), as a camera encodes;
//   fast:   constrained baseline (x264 ultrafast: no B-frames, no CABAC, no
//           loop filter), the cheapest stream to decode.
// The concurrent runs decode copies of the clip. Both sides make the same
// pictures: the clip's frames less those a decoder holds back for the
// B-frames' order (ours keeps them at the clip's end; ffmpeg is stopped
// after as many, -frames:v N). A ratio is printed only when both sides made
// exactly that many pictures of every clip, of the same size (ours counts
// its pictures of the tile's size; ffmpeg's come from its -progress report,
// their size from its output stream's description in its log) and ours
// decoded with the threads and the loop filter choice given to ffmpeg;
// otherwise the line says which side fell short.
//
// The sides run in an order turned each round (--rounds, 3 by default); CPU
// seconds and ratios are medians with their spread; the machine's load
// average is printed. CPU time from wait4 hardly changes with the machine's
// load, and every side decodes every picture as fast as it can, so the
// figures hold on a busy machine too.
//
//   bench_DecodeScaleBench [--seconds 60] [--streams 16] [--rounds 3] [--clips camera,fast] [--clip PATH]
//                          [--size 640x360] [--peer-loop-filter as-ours|on]

#include "BenchRounds.h"
#include "Decoder/VideoDecoder.h"
#include "Decoder/VideoScaler.h"
#include "DecoderManager/DecoderManager.h"
#include "DecoderManager/HardwareProbe.h"
#include "Media/VideoSourceFrame.h"
#include "TestSupport.h"

#include <spdlog/spdlog.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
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
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double cpuOf(const rusage& u)
{
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// How ours decoded a clip.
struct Decoded
{
    long pictures = 0; // pictures of the tile's size, -1 on a failure
    int held = 0;      // pictures a decoder holds back to put B-frames in order
    int threads = 0;   // the decoder's threads
    int skippedLoopFilter = 0; // 1 when it decoded without the deblocking filter
};

// Demuxes the clip and feeds every video packet to one decoder that scales
// to `size`, set up as a live tile's decoder (CoreServiceFrameSource: not
// low-delay, the decoder manager's method and threads). `held` pictures
// stay in the decoder at the file's end (a live stream brings them out with
// its next packets; nothing drains the decoder here).
Decoded decodeClip(const std::string& path, DecoderManager* manager, int width, int height)
{
    Decoded result;
    long& pictures = result.pictures;
    int& held = result.held;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        pictures = -1;
        return result;
    }
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0) {
            AVStream* stream = format->streams[index];
            held = stream->codecpar->video_delay;
            VideoDecoder decoder(nullptr, false, false, manager, nullptr);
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
                    if (decoder.decodeStart(frame, out, false, width, height, false, error) == DecodeSuccess && out
                        && out->width == width && out->height == height)
                        ++pictures;
                    if (decoder.isOpen()) {
                        result.threads = decoder.threadCount();
                        result.skippedLoopFilter = decoder.skipsLoopFilter() ? 1 : 0;
                    }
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
    return result;
}

// How the peers decode, the same way as ours: its decoding threads (slice
// threads where ours uses them) and whether the deblocking filter is skipped.
struct PeerSetup
{
    int threads = 1;
    bool sliceThreads = false;
    bool skipLoopFilter = false;
};

// What ours does with an H.264 clip of `clipWidth` x `clipHeight` shown at
// width x height: the decoder's own rules (VideoDecoder::threadCountFor and
// its loop filter choice, a picture shown at half its sides or less).
PeerSetup setupOfOurs(int clipWidth, int clipHeight, int width, int height)
{
    PeerSetup setup;
    setup.threads = VideoDecoder::threadCountFor(AV_CODEC_ID_H264, static_cast<int64_t>(clipWidth) * clipHeight, false);
    setup.sliceThreads = setup.threads == 2;
    int outW = 0;
    int outH = 0;
    setup.skipLoopFilter =
        VideoScaler::scaledSize(clipWidth, clipHeight, VideoOutputParam{false, width, height, 0, VideoOutputFormat::Auto},
                                outW, outH, false)
        && outW * 2 <= clipWidth && outH * 2 <= clipHeight;
    return setup;
}

std::vector<std::string> threadArguments(const PeerSetup& setup)
{
    std::vector<std::string> arguments{"-threads", std::to_string(setup.threads)};
    if (setup.sliceThreads)
        arguments.insert(arguments.end(), {"-thread_type", "slice"});
    return arguments;
}

struct Run
{
    double cpu = 0;
    double wall = 0;
    long pictures = 0;
    bool ok = true;
    std::string why; // what fell short
};

// Our side in this process (decoder mode): one thread per clip, all on one
// decoder manager; prints the pictures of each clip, one number a line.
int decodeAsOurs(int width, int height, const std::vector<std::string>& clips)
{
    DecoderManager manager(std::make_shared<NoHardware>(), nullptr);
    std::vector<Decoded> results(clips.size());
    if (clips.size() == 1) {
        results[0] = decodeClip(clips[0], &manager, width, height);
    } else {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < clips.size(); ++i)
            threads.emplace_back([&, i] { results[i] = decodeClip(clips[i], &manager, width, height); });
        for (auto& t : threads)
            t.join();
    }
    for (const auto& result : results)
        std::printf("%ld %d %d %d\n", result.pictures, result.held, result.threads, result.skippedLoopFilter);
    return 0;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& output, const std::string& errors = {})
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Waits for every process; sums their CPU; false when one did not exit 0.
bool waitAll(const std::vector<pid_t>& pids, double& cpu)
{
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        rusage usage{};
        if (pid <= 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ok = false;
        cpu += cpuOf(usage);
    }
    return ok;
}

// The last "frame=" of an ffmpeg -progress file.
long progressFrames(const std::string& path)
{
    std::ifstream in(path);
    long frames = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("frame=", 0) == 0)
            frames = std::atol(line.c_str() + 6);
    return frames;
}

// The size of the pictures ffmpeg wrote, from the description of its output
// stream in its log ("Output #0, null, ..." then "Stream #0:0: Video:
// wrapped_avframe, yuv420p(...), 480x270 ..."); false when none is there.
bool ffmpegOutputSize(const std::string& log, int& width, int& height)
{
    std::ifstream in(log);
    bool output = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Output #0", 0) == 0)
            output = true;
        const auto video = line.find("Video: ");
        if (!output || video == std::string::npos)
            continue;
        // The first "WxH" after the codec and pixel format.
        const std::string rest = line.substr(video);
        for (size_t at = rest.find('x'); at != std::string::npos; at = rest.find('x', at + 1)) {
            size_t begin = at;
            while (begin > 0 && std::isdigit(static_cast<unsigned char>(rest[begin - 1])))
                --begin;
            size_t end = at + 1;
            while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end])))
                ++end;
            if (begin < at && end > at + 1 && (begin == 0 || rest[begin - 1] == ' ')) {
                width = std::atoi(rest.c_str() + begin);
                height = std::atoi(rest.c_str() + at + 1);
                return width > 0 && height > 0;
            }
        }
    }
    return false;
}

Run runOurs(const std::vector<std::string>& clips, long expected, int width, int height, const PeerSetup& setup,
            const std::string& output)
{
    std::vector<std::string> args{"/proc/self/exe", "--decode", std::to_string(width), std::to_string(height)};
    args.insert(args.end(), clips.begin(), clips.end());
    const auto wallStart = std::chrono::steady_clock::now();
    Run run;
    run.ok = waitAll({spawn(args, output)}, run.cpu);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!run.ok)
        run.why = "our decoder process failed";
    std::ifstream in(output);
    int short_ = 0;
    int unlike = 0; // clips decoded otherwise than the peers were told
    size_t read = 0;
    long count = 0;
    int held = 0;
    int threads = 0;
    int skipped = 0;
    for (; in >> count >> held >> threads >> skipped; ++read) {
        run.pictures += std::max(0L, count);
        short_ += count == expected ? 0 : 1;
        unlike += threads == setup.threads && (skipped != 0) == setup.skipLoopFilter ? 0 : 1;
    }
    if (read != clips.size() || short_ > 0) {
        run.ok = false;
        run.why = std::to_string(short_ + static_cast<int>(clips.size() - std::min(read, clips.size())))
                  + " clips without exactly " + std::to_string(expected) + " pictures of " + std::to_string(width)
                  + "x" + std::to_string(height);
    } else if (unlike > 0) {
        run.ok = false;
        run.why = std::to_string(unlike) + " clips decoded with other threads or loop filter choice than the peers'";
    }
    return run;
}

// ffmpeg on every clip at once: decoding and shrinking to width x height,
// or (width 0) decoding only.
Run runFfmpeg(const std::vector<std::string>& clips, long expected, int width, int height, int clipWidth,
              int clipHeight, const PeerSetup& setup, const CorvaneTest::TempDir& dir)
{
    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    std::vector<std::string> progress, logs;
    for (size_t i = 0; i < clips.size(); ++i) {
        progress.push_back(dir.file("ffmpeg-" + std::to_string(i) + ".progress"));
        logs.push_back(dir.file("ffmpeg-" + std::to_string(i) + ".log"));
        std::remove(progress.back().c_str());
        // The log's level shows the output stream's description (the
        // pictures' size) once; -nostats keeps the per-second lines out.
        std::vector<std::string> command{"ffmpeg", "-hide_banner", "-loglevel", "info", "-nostats", "-nostdin"};
        const auto threads = threadArguments(setup);
        command.insert(command.end(), threads.begin(), threads.end());
        command.insert(command.end(), {"-filter_threads", "1"});
        if (setup.skipLoopFilter)
            command.insert(command.end(), {"-skip_loop_filter", "all"});
        command.insert(command.end(), {"-i", clips[i]});
        if (width > 0)
            command.insert(command.end(), {"-vf", "scale=" + std::to_string(width) + ":" + std::to_string(height)
                                                      + ":flags=bilinear"});
        // As many pictures as ours makes: the pictures a decoder holds back
        // for the B-frames' order stay in ours at the clip's end.
        command.insert(command.end(), {"-frames:v", std::to_string(expected)});
        command.insert(command.end(), {"-progress", progress.back(), "-f", "null", "-"});
        pids.push_back(spawn(command, std::string(), logs.back()));
    }
    Run run;
    run.ok = waitAll(pids, run.cpu);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!run.ok)
        run.why = "an ffmpeg process failed";
    const int wantWidth = width > 0 ? width : clipWidth;
    const int wantHeight = width > 0 ? height : clipHeight;
    int short_ = 0;
    int otherSize = 0;
    for (size_t i = 0; i < progress.size(); ++i) {
        const long frames = progressFrames(progress[i]);
        run.pictures += frames;
        short_ += frames == expected ? 0 : 1;
        int outWidth = 0;
        int outHeight = 0;
        otherSize += ffmpegOutputSize(logs[i], outWidth, outHeight) && outWidth == wantWidth
                             && outHeight == wantHeight
                         ? 0
                         : 1;
    }
    if (short_ > 0) {
        run.ok = false;
        run.why = std::to_string(short_) + " clips without exactly " + std::to_string(expected) + " pictures";
    } else if (otherSize > 0) {
        run.ok = false;
        run.why = std::to_string(otherSize) + " clips whose pictures are not " + std::to_string(wantWidth) + "x"
                  + std::to_string(wantHeight) + " (or whose log does not say)";
    }
    return run;
}

bool makeClip(const std::string& kind, int durationSeconds, const std::string& path)
{
    const std::string encoder =
        kind == "fast" ? "-c:v libx264 -preset ultrafast -profile:v baseline"
                       : "-c:v libx264 -preset veryfast -profile:v high -bf 2 -refs 3"; // loop filter on by default
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                                "testsrc2=size=1920x1080:rate=30 -vf noise=alls=12:allf=t -t "
                                + std::to_string(durationSeconds) + " " + encoder
                                + " -threads 3 -g 30 -b:v 6M -maxrate 6M -bufsize 12M -pix_fmt yuv420p '" + path + "'";
    return CorvaneTest::RunCommand(command) == 0;
}

// Frames of the clip's video stream (0 when it cannot be read).
long clipFrames(const std::string& path)
{
    std::string output;
    if (CorvaneTest::RunCommand("ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                                "stream=nb_read_packets -of csv=p=0 '" + path + "'",
                                &output)
        != 0)
        return 0;
    return std::atol(output.c_str());
}

// The pictures a decoder holds back to put the clip's B-frames in order
// (the stream's decoding delay; -1 when it cannot be read).
int clipHeld(const std::string& path)
{
    std::string output;
    if (CorvaneTest::RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=has_b_frames -of "
                                "csv=p=0 '" + path + "'",
                                &output)
        != 0
        || output.empty() || !std::isdigit(static_cast<unsigned char>(output[0])))
        return -1;
    return std::atoi(output.c_str());
}

// The size of the clip's pictures (false when it cannot be read).
bool clipSize(const std::string& path, int& width, int& height)
{
    std::string output;
    return CorvaneTest::RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of "
                                   "csv=p=0:s=x '" + path + "'",
                                   &output)
               == 0
           && std::sscanf(output.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

// Runs both sides `rounds` times on `clips`, in turns, and prints the rounds
// and the medians. False when no round had both sides complete.
bool compare(const char* label, const std::vector<std::string>& clips, long expected, int rounds, int width,
             int height, int clipWidth, int clipHeight, const PeerSetup& ours, const PeerSetup& peers,
             const CorvaneTest::TempDir& dir)
{
    // Sides: ours (decoding and shrinking), ffmpeg decoding and shrinking,
    // ffmpeg decoding only.
    const char* names[] = {"ours", "ffmpeg shrinking", "ffmpeg decode-only"};
    std::vector<double> cpu[3], ratios[3];
    for (int round = 0; round < rounds; ++round) {
        Run results[3];
        for (int side : BenchRounds::Rotation(3, round))
            results[side] = side == 0   ? runOurs(clips, expected, width, height, ours, dir.file("ours.txt"))
                            : side == 1 ? runFfmpeg(clips, expected, width, height, clipWidth, clipHeight, peers, dir)
                                        : runFfmpeg(clips, expected, 0, 0, clipWidth, clipHeight, peers, dir);
        std::printf("  %s, round %d (load %s):", label, round + 1, BenchRounds::LoadAverage().c_str());
        for (int side = 0; side < 3; ++side)
            std::printf("%s %s %.2f s CPU (%.2f s wall, %ld pictures)", side ? "," : "", names[side],
                        results[side].cpu, results[side].wall, results[side].pictures);
        std::printf("\n");
        if (!results[0].ok) {
            std::printf("    no ratio this round: ours: %s\n", results[0].why.c_str());
            continue;
        }
        cpu[0].push_back(results[0].cpu);
        for (int side = 1; side < 3; ++side) {
            if (!results[side].ok) {
                std::printf("    no ratio against %s this round: %s\n", names[side], results[side].why.c_str());
                continue;
            }
            cpu[side].push_back(results[side].cpu);
            ratios[side].push_back(results[0].cpu / results[side].cpu);
        }
    }
    std::printf("%s: CPU s", label);
    for (int side = 0; side < 3; ++side)
        std::printf("%s %s %s", side ? "," : "", names[side],
                    BenchRounds::Text(BenchRounds::SpreadOf(cpu[side]), "%.2f").c_str());
    bool any = false;
    for (int side = 1; side < 3; ++side) {
        if (ratios[side].empty()) {
            std::printf("; ratio ours/%s: none, no round where both sides decoded every picture", names[side]);
            continue;
        }
        any = true;
        std::printf("; ratio ours/%s %s", names[side], BenchRounds::Text(BenchRounds::SpreadOf(ratios[side])).c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
    return any && !ratios[1].empty() && !ratios[2].empty();
}
} // namespace

int main(int argc, char** argv)
{
    spdlog::set_level(spdlog::level::warn);
    av_log_set_level(AV_LOG_ERROR);
    if (argc > 3 && !std::strcmp(argv[1], "--decode"))
        return decodeAsOurs(std::atoi(argv[2]), std::atoi(argv[3]), std::vector<std::string>(argv + 4, argv + argc));

    int durationSeconds = 60;
    int streams = 16;
    int rounds = 3;
    std::vector<std::string> kinds{"camera", "fast"};
    std::string clip;
    int width = 640;
    int height = 360;
    bool peerLoopFilterOn = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--seconds")
            durationSeconds = std::max(1, std::atoi(argv[i + 1]));
        else if (key == "--streams")
            streams = std::max(1, std::atoi(argv[i + 1]));
        else if (key == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (key == "--clip")
            clip = argv[i + 1];
        else if (key == "--peer-loop-filter")
            peerLoopFilterOn = !std::strcmp(argv[i + 1], "on");
        else if (key == "--size" && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2)
            width = 0;
        else if (key == "--clips") {
            kinds.clear();
            std::istringstream in(argv[i + 1]);
            for (std::string kind; std::getline(in, kind, ',');)
                if (!kind.empty())
                    kinds.push_back(kind);
        }
    }
    if (!clip.empty())
        kinds = {"given"};
    if (width <= 0 || height <= 0 || width % 2 || height % 2) {
        std::fprintf(stderr, "--size takes an even width and height, such as 480x270\n");
        return 1;
    }

    std::printf("decode + scale to %dx%d (bilinear on both sides) and ffmpeg decoding only, the decoding threads of "
                "ours given to ffmpeg; every side a process of its own, start-up counted on all; %d rounds, order "
                "turned each round; load average before: %s\n",
                width, height, rounds, BenchRounds::LoadAverage().c_str());
    bool valid = true;
    for (const auto& kind : kinds) {
        CorvaneTest::TempDir dir;
        std::string source = clip;
        if (source.empty()) {
            source = dir.file(kind + ".ts");
            std::printf("generating a %d s 1080p30 H.264 clip (%s)...\n", durationSeconds,
                        kind == "fast" ? "constrained baseline, x264 ultrafast"
                                       : "High profile, 2 B-frames, 3 references, loop filter, x264 veryfast");
            std::fflush(stdout);
            if (!makeClip(kind, durationSeconds, source)) {
                std::fprintf(stderr, "could not generate the clip\n");
                return 1;
            }
        }
        const long frames = clipFrames(source);
        const int held = clipHeld(source);
        int clipWidth = 0;
        int clipHeight = 0;
        if (frames <= 0 || held < 0 || !clipSize(source, clipWidth, clipHeight)) {
            std::fprintf(stderr, "could not count the clip's frames or read its size\n");
            return 1;
        }
        // Every side makes the same pictures: ours keeps the last `held` in
        // its decoder (nothing drains it at a clip's end; a live stream
        // brings them out with its next frames), ffmpeg stops after as many.
        const long expected = frames - held;
        std::printf("%ld frames; each side must make %ld pictures (%d held back for the B-frames' order), of %dx%d "
                    "(ffmpeg decoding only: %dx%d), checked on both sides\n",
                    frames, expected, held, width, height, clipWidth, clipHeight);
        const PeerSetup ours = setupOfOurs(clipWidth, clipHeight, width, height);
        PeerSetup peers = ours;
        peers.skipLoopFilter = ours.skipLoopFilter && !peerLoopFilterOn;
        std::printf("%dx%d: ours decodes with %d %s thread%s, %s the deblocking filter; ffmpeg gets %s%s\n", clipWidth,
                    clipHeight, ours.threads, ours.sliceThreads ? "slice" : "", ours.threads > 1 ? "s" : "",
                    ours.skipLoopFilter ? "without" : "with",
                    [&] {
                        std::string text;
                        for (const auto& argument : threadArguments(peers))
                            text += argument + " ";
                        return text;
                    }()
                        .c_str(),
                    peers.skipLoopFilter ? "-skip_loop_filter all (the same pictures as ours)"
                    : ours.skipLoopFilter ? "its deblocking filter on (more work than ours)"
                                          : "its deblocking filter on, as ours");
        std::fflush(stdout);
        // Separate files, so that no reader shares another's buffers.
        std::vector<std::string> clips;
        for (int i = 0; i < streams; ++i) {
            const std::string copy = dir.file("clip" + std::to_string(i) + ".ts");
            if (CorvaneTest::RunCommand("cp '" + source + "' '" + copy + "'") != 0)
                return 1;
            clips.push_back(copy);
        }
        const std::string one = "1 stream (" + kind + ")";
        const std::string many = std::to_string(streams) + " streams at once (" + kind + ")";
        valid = compare(one.c_str(), {clips[0]}, expected, rounds, width, height, clipWidth, clipHeight, ours, peers,
                        dir)
                && valid;
        if (streams > 1)
            valid = compare(many.c_str(), clips, expected, rounds, width, height, clipWidth, clipHeight, ours, peers,
                            dir)
                    && valid;
    }
    std::printf("load average after: %s\n", BenchRounds::LoadAverage().c_str());
    return valid ? 0 : 1;
}
