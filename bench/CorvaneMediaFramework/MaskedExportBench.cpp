// Masked export: --seconds (60 by default) of 1080p 30 fps H.264 (High
// profile, a key frame a second, testsrc2 under noise) with four mosaic
// masks of 240 x 160, by
//   ours: MaskingTranscoder reading the same pictures as a .kvx export,
//         decoding, painting the mosaic (cell 10) and encoding with the
//         program's encoder into .mkv, in this process;
//   peer: ffmpeg reading the same pictures as .mkv, boxblurring the same
//         four regions and re-encoding.
// Both encode with libx264: preset medium, tune zerolatency, High profile,
// one pass at the bit rate the transcoder derives from the source file
// (OpenH264, which our libx264 stands in for, ignores crf 18), GOP 30, no
// B-frames, yuv420p, libx264's own count of slice threads (threads 0,
// thread type slice); both decode with two slice threads and
// paint or filter on one. CPU time: getrusage of this process for ours, of
// the waited-for child for the peer. A ratio is printed only when both
// outputs hold every picture (counted by ffprobe); their sizes are printed.
//
// The masked export must decode every picture: its decoder does not follow
// the viewer's key-frames-only mode, which a busy machine would switch on.
//
//   bench_MaskedExportBench [--seconds 60] [--rounds 3]

#include "BenchRounds.h"
#include "TestSupport.h"

#include "Decoder/MaskPainter.h"
#include "Masking/MaskItem.h"
#include "Masking/MaskingTranscoder.h"
#include "Media/VideoSourceFrame.h"
#include "MediaWriter/KvxFileOutContext.h"
#include "MediaWriter/KvxFileParam.h"
#include "Runnable/MediaThreadPool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRectF>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::Media;

namespace {

constexpr qint64 kT0 = 1709640000000;
constexpr int kW = 1920;
constexpr int kH = 1080;
const int kMasks[4][4] = {{200, 150, 240, 160}, {1400, 150, 240, 160}, {200, 800, 240, 160}, {1400, 800, 240, 160}};

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The clip's (Annex B) pictures as one of our exports, 30 a second from kT0.
bool writeKvx(const std::string& clip, const std::string& folder, QString* path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, clip.c_str(), nullptr, nullptr) < 0)
        return false;
    avformat_find_stream_info(format, nullptr);
    KvxFileParam param;
    param.useDigitalSignature = false;
    KvxFileOutContext context;
    context.setFileParam(QString::fromStdString(folder), QStringLiteral("Source.kvx"), param);
    bool ok = context.InitializeFile();
    AVPacket* packet = av_packet_alloc();
    int index = 0;
    while (ok && av_read_frame(format, packet) >= 0) {
        const AVStream* stream = format->streams[packet->stream_index];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            auto frame = std::make_shared<VideoSourceFrame>(packet->data, packet->size);
            frame->videoCodec = 2; // H.264
            frame->width = stream->codecpar->width;
            frame->height = stream->codecpar->height;
            frame->frameType = (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 2;
            frame->timestampMsec = kT0 + index++ * 1000 / 30;
            ok = context.WriteFrame(frame);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    context.CloseFile();
    *path = context.lastFilePath();
    return ok && index > 0;
}

long countFrames(const std::string& path)
{
    std::string out;
    if (CorvaneTest::RunCommand("ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                                "stream=nb_read_packets -of csv=p=0 '"
                                    + path + "'",
                                &out)
        != 0)
        return -1;
    return std::atol(out.c_str());
}

// One masked export; the written file (empty when it failed).
std::string runOurs(const QString& source, const std::string& folder, int seconds)
{
    QList<MaskItem> masks;
    for (int i = 0; i < 4; ++i) {
        MaskItem mask(i + 1, MaskItem::Fixed);
        mask.setRectAt(kT0, QRectF(double(kMasks[i][0]) / kW, double(kMasks[i][1]) / kH, double(kMasks[i][2]) / kW,
                                   double(kMasks[i][3]) / kH));
        masks.append(mask);
    }
    MaskPainter painter;
    painter.setPaintType(MaskPainter::Mosaic);
    painter.setMosaicCellSize(10);
    KvxFileParam writer;
    writer.useDigitalSignature = false;
    std::optional<FileWriterBase::ErrorCode> code;
    MaskingTranscoder transcoder(MaskingTranscoder::ExportContainer);
    // Waited for in an event loop that sleeps: a polling loop would add its
    // own CPU time to ours.
    QEventLoop loop;
    QObject::connect(&transcoder, &MaskingTranscoder::writeFinished, &loop,
                     [&](FileWriterBase::ErrorCode c) {
                         code = c;
                         loop.quit();
                     },
                     Qt::QueuedConnection);
    transcoder.start();
    transcoder.setMaskItems(masks);
    transcoder.setPainter(painter);
    transcoder.setWriterParam(writer);
    const qint64 duration = qint64(seconds) * 1000;
    transcoder.setSourceParam(duration, kT0, kT0 + duration - 1000, source, QString::fromStdString(folder),
                              QStringLiteral("Ours.mkv"), QString());
    if (!code)
        loop.exec();
    if (*code != FileWriterBase::NoError) {
        std::printf("  our export failed with code %d\n", int(*code));
        return {};
    }
    return transcoder.outputFilePath().toStdString();
}

bool runPeer(const std::string& clip, const std::string& out, int64_t bitRate)
{
    std::string graph = "[0:v]split=5[base][s0][s1][s2][s3];";
    for (int i = 0; i < 4; ++i)
        graph += "[s" + std::to_string(i) + "]crop=" + std::to_string(kMasks[i][2]) + ":"
            + std::to_string(kMasks[i][3]) + ":" + std::to_string(kMasks[i][0]) + ":" + std::to_string(kMasks[i][1])
            + ",boxblur=10[b" + std::to_string(i) + "];";
    std::string last = "base";
    for (int i = 0; i < 4; ++i) {
        const std::string next = i == 3 ? "out" : "o" + std::to_string(i);
        graph += "[" + last + "][b" + std::to_string(i) + "]overlay=" + std::to_string(kMasks[i][0]) + ":"
            + std::to_string(kMasks[i][1]) + "[" + next + "]" + (i == 3 ? "" : ";");
        last = next;
    }
    // Threads as ours: two slice threads decoding, one filtering, libx264's
    // own count of slice threads encoding.
    const std::string command = "ffmpeg -v error -y -threads 2 -thread_type slice -i '" + clip
        + "' -filter_threads 1 -filter_complex_threads 1 -filter_complex '" + graph
        + "' -map '[out]' -c:v libx264 -preset medium -tune zerolatency -profile:v high -b:v "
        + std::to_string(bitRate) + " -g 30 -bf 0 -pix_fmt yuv420p -threads 0 -thread_type slice '"
        + out + "'";
    return std::system(command.c_str()) == 0;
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
    QCoreApplication app(argc, argv);
    MediaThreadPool::Initialize();
    av_log_set_level(AV_LOG_ERROR);
    CorvaneTest::TempDir dir;
    // Annex B pictures, as a recorder stores them, for our export; the same
    // pictures in Matroska for ffmpeg.
    const std::string raw = dir.file("source.h264");
    const std::string clip = dir.file("source.mkv");
    const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t "
        + std::to_string(seconds)
        + " -vf noise=alls=8:allf=t -c:v libx264 -preset veryfast -profile:v high -g 30 -bf 0 -pix_fmt yuv420p -f h264 "
        + raw + " && ffmpeg -v error -y -framerate 30 -i " + raw + " -c copy " + clip;
    std::printf("making the clip (%d s of %dx%d, 30 fps)...\n", seconds, kW, kH);
    std::fflush(stdout);
    QString kvx;
    if (std::system(make.c_str()) != 0 || !writeKvx(raw, dir.path(), &kvx)) {
        std::printf("could not make the clip\n");
        return 1;
    }
    const long expected = long(seconds) * 30;
    // Our libx264 stands in for OpenH264, which ignores crf 18: it runs on the
    // bit rate taken from the source, and the peer gets the same.
    const int64_t bitRate = MaskingTranscoder::bitRateFor(QFileInfo(kvx).size(), qint64(seconds) * 1000);
    std::printf("bit rate: %lld bit/s\n", static_cast<long long>(bitRate));
    std::vector<double> ours, peer, ratios;
    for (int round = 0; round < rounds; ++round) {
        double ourCpu = -1, peerCpu = -1;
        long ourFrames = 0, peerFrames = 0;
        qint64 ourBytes = 0, peerBytes = 0;
        for (const int side : BenchRounds::Rotation(2, round)) {
            const std::string folder = dir.file("round" + std::to_string(round) + "-" + std::to_string(side));
            QDir().mkpath(QString::fromStdString(folder));
            if (side == 0) {
                const double before = cpuSeconds(RUSAGE_SELF);
                const std::string written = runOurs(kvx, folder, seconds);
                ourCpu = cpuSeconds(RUSAGE_SELF) - before;
                ourFrames = written.empty() ? -1 : countFrames(written);
                ourBytes = QFileInfo(QString::fromStdString(written)).size();
            } else {
                const std::string out = folder + "/peer.mkv";
                const double before = cpuSeconds(RUSAGE_CHILDREN);
                const bool ok = runPeer(clip, out, bitRate);
                peerCpu = cpuSeconds(RUSAGE_CHILDREN) - before;
                peerFrames = ok ? countFrames(out) : -1;
                peerBytes = QFileInfo(QString::fromStdString(out)).size();
            }
        }
        std::printf("round %d: ours %.2f s CPU (%ld pictures, %lld bytes), ffmpeg %.2f s CPU (%ld pictures, %lld "
                    "bytes)\n",
                    round + 1, ourCpu, ourFrames, static_cast<long long>(ourBytes), peerCpu, peerFrames,
                    static_cast<long long>(peerBytes));
        if (ourFrames != expected || peerFrames != expected) {
            std::printf("  not compared: %ld pictures expected from each side\n", expected);
            continue;
        }
        ours.push_back(ourCpu);
        peer.push_back(peerCpu);
        ratios.push_back(ourCpu / peerCpu);
    }
    std::printf("ours   CPU s: %s\n", BenchRounds::Text(BenchRounds::SpreadOf(ours), "%.2f").c_str());
    std::printf("ffmpeg CPU s: %s\n", BenchRounds::Text(BenchRounds::SpreadOf(peer), "%.2f").c_str());
    std::printf("ratio ours/ffmpeg: %s (aim <= 1.2)\n", BenchRounds::Text(BenchRounds::SpreadOf(ratios)).c_str());
    std::printf("load average: %s\n", BenchRounds::LoadAverage().c_str());
    return 0;
}
