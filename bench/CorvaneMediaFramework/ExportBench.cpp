// Export speed and memory, three measurements in one run, each against a
// reference tool on the same work:
//
// 1. Matroska: --minutes of a recorder's recorded 1080p30 H.264 (High
//    profile, a key frame a second, 4 Mbit/s) + PCMU backup stream to .mkv
//    through the real core (the export job list, the viewer's link, the
//    core's device client and RTSP session, the Matroska writer), beside
//      ffmpeg -nostdin -timeout 3000000 -rtsp_transport tcp -i URL -c copy out.mkv
//    on the same stream of the same RTSP server (the scripted emulator, its
//    own process, counted for neither side). CPU seconds: ours is this
//    process's user+sys over the export (getrusage), the peer's from wait4
//    (its start-up counted; its last 3 s wait idle for the stream's end).
//    Both files must hold every picture of the range (ffprobe counts them).
//    Aim: ours / ffmpeg <= 1.0.
// 2. Verifying: a signed --kvx-mib MiB .kvx (written by our writer) checked
//    by our verifier (digest of the signed range + RSA check), beside
//      openssl dgst -sha256 FILE
//    with the file in the page cache; best of --rounds throughput (MB/s of
//    the file per wall second). Both must have done the work: our verdict
//    Authenticated, openssl a digest line. Aim: ours / openssl >= 0.9.
// 3. Memory: one --long-minutes export (default an hour) to .mkv; this
//    process's RSS sampled every --sample-seconds of the recording (at
//    --speed times real time, every sample-seconds / speed of wall time);
//    growth after the first minute of the range. Aim: <= 50 MB.
//
// The Matroska comparison runs at each pace of --paces (default 1,20): at
// the recorder's own pace (1: an operator's export of a recording that is
// still being made, or of a recorder that serves no faster) over
// --real-minutes (default 1), where any cost per second of wall time
// (timers, polling, progress) shows, and faster over --minutes; each pace's
// figures and ratio are printed, then all paces' side by side. The memory
// measurement runs at --speed (default 20: the hour runs in three minutes;
// 0: as fast as each side takes it, too fast to sample). Each pace is a
// server of its own, started for it.
// Rounds rotate the order of the sides; the load average is printed.
//
//   bench_ExportBench [--minutes 10] [--real-minutes 1] [--paces 1,20] [--long-minutes 60] [--kvx-mib 1024]
//                     [--rounds 3] [--speed 20] [--sample-seconds 10] [--only mkv|verify|rss]

#include "BenchRounds.h"

#include <Export/ExportMediaItem.h>
#include <CorvaneMediaParam.h>
#include <Export/ExportParam.h>
#include <Export/FileWriteManager.h>
#include <Media/VideoSourceFrame.h>
#include <MediaControl/ExportMediaControl.h>
#include <MediaWriter/KvxFileOutContext.h>
#include <MediaWriter/KvxFileParam.h>
#include <Runnable/MediaThreadPool.h>
#include <SignatureVerifier/SignatureVerifier.h>
#include <SignatureVerifier/SigningCertificate.h>

#include <TestSupport.h>
#include <ViewerCoreRig.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QLatin1Char>
#include <QTimer>

#include <spdlog/spdlog.h>

extern "C" {
#include <libavutil/log.h>
}

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using CorvaneTest::ViewerCoreRig;

// 2023-11-14 22:13:20 UTC, a whole second as the RTSP range carries it.
constexpr std::int64_t kStartMs = 1700000000000;
constexpr int kFps = 30;

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double OwnCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double OwnRssMiB()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// A child's run: its CPU seconds (wait4), wall seconds and exit status.
struct ChildRun
{
    double cpu = 0.0;
    double wall = 0.0;
    int status = -1;
};

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& outFile)
{
    ChildRun run;
    const auto began = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0)
        return run;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wall = std::chrono::duration<double>(Clock::now() - began).count();
    run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Pictures and sound packets in a Matroska file (-1 when ffprobe found none).
std::pair<long, long> CountFrames(const std::string& file)
{
    std::string video, audio;
    // Packets, not decoded frames: in Matroska each picture is one block,
    // and decoding an hour of 1080p would take longer than the export.
    CorvaneTest::RunCommand("ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                            "stream=nb_read_packets -of csv=p=0 '" + file + "'", &video);
    CorvaneTest::RunCommand("ffprobe -v error -count_packets -select_streams a:0 -show_entries "
                            "stream=nb_read_packets -of csv=p=0 '" + file + "'", &audio);
    return {video.empty() ? -1 : std::atol(video.c_str()), audio.empty() ? -1 : std::atol(audio.c_str())};
}

// One export job through the real core, as the export dialog hands it over.
struct OurExport
{
    bool ended = false;
    bool failed = true;
    double cpu = 0.0;
    double wall = 0.0;
    QStringList files;
    // (share of the range exported, RSS MiB) every sample period.
    std::vector<std::pair<double, double>> rss;
};

OurExport ExportThroughCore(ViewerCoreRig& rig, const std::string& dir, const QString& fileName, std::int64_t lengthMs,
                            int sampleMs)
{
    OurExport result;
    Corvane::Media::FileWriteManager manager;
    manager.setCoreLink(rig.link());
    manager.setPlayerSourceFolder(QString::fromStdString(dir));
    manager.setItemSetup([](Corvane::Media::ExportMediaItem& item) {
        item.setControlSetup([](Corvane::Media::ExportMediaControl& control) { control.setReceiveTimeoutMsec(20000); });
    });
    int progress = 0;
    // The export runs under a plain event loop, as in the viewer: the rig's
    // WaitFor polls every 200 us and would count its own spinning as ours.
    QEventLoop loop;
    QObject::connect(&manager, &Corvane::Media::FileWriteManager::exportMediaItemAdded,
                     [&](Corvane::Media::ExportMediaItem* item) {
                         QObject::connect(item, &Corvane::Media::ExportMediaItem::progressChanged,
                                          [&](int value) { progress = value; });
                         QObject::connect(item, &Corvane::Media::ExportMediaItem::endExport,
                                          [&](Corvane::Media::ExportMediaItem*, bool isFailed) {
                                              result.ended = true;
                                              result.failed = isFailed;
                                              loop.quit();
                                          });
                     });
    QTimer sampler;
    if (sampleMs > 0) {
        QObject::connect(&sampler, &QTimer::timeout, [&] { result.rss.emplace_back(progress / 100.0, OwnRssMiB()); });
        sampler.start(sampleMs);
    }
    Corvane::Media::ExportParam param;
    param.deviceId = QString::fromStdString(rig.deviceId());
    param.channelId = QString::fromStdString(ViewerCoreRig::channelId(1));
    param.startTime = kStartMs;
    param.endTime = kStartMs + lengthMs;
    param.fileDir = QString::fromStdString(dir);
    param.fileName = fileName;
    param.streamType = Corvane::Media::CorvaneMediaParam::BackupHigh;
    const double cpuBefore = OwnCpuSeconds();
    const auto began = Clock::now();
    manager.startExport(param);
    // Real time plus a margin at the slowest.
    QTimer::singleShot(std::chrono::milliseconds(lengthMs + 300000), &loop, &QEventLoop::quit);
    if (!result.ended)
        loop.exec();
    result.wall = std::chrono::duration<double>(Clock::now() - began).count();
    result.cpu = OwnCpuSeconds() - cpuBefore;
    sampler.stop();
    if (sampleMs > 0)
        result.rss.emplace_back(1.0, OwnRssMiB());
    const QString base = fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
    result.files = QDir(param.fileDir).entryList({base + QStringLiteral("*.mkv")}, QDir::Files);
    return result;
}

void RemoveFiles(const std::string& dir, const QStringList& names)
{
    for (const QString& name : names)
        QFile::remove(QString::fromStdString(dir) + QLatin1Char('/') + name);
}

std::string Figure(double value, const char* format = "%.2f")
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// --- 1. Matroska: ours against ffmpeg -c copy --------------------------------

// The ratios of one pace's rounds (empty when no round had both sides
// write the whole range).
std::vector<double> MatroskaCpu(ViewerCoreRig& rig, const std::string& dir, int minutes, int rounds, double pace)
{
    const std::int64_t lengthMs = std::int64_t(minutes) * 60000;
    const long expected = long(lengthMs * kFps / 1000 + 1);
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(rig.rtspPort()) + "/BackupChannel/0/media.qmf";
    std::printf("\n== %d min of 1080p30 H.264 + PCMU to .mkv, served at %gx the recorder's own pace: ours (core "
                "export) vs ffmpeg -c copy ==\n",
                minutes, pace);
    std::printf("peer: ffmpeg -nostdin -timeout 3000000 -rtsp_transport tcp -i %s -c copy out.mkv\n", url.c_str());
    std::vector<double> ours, peer, ratios, oursWall, peerWall;
    for (int round = 0; round < rounds; ++round) {
        double ourCpu = -1.0, peerCpu = -1.0;
        for (int side : BenchRounds::Rotation(2, round)) {
            if (side == 0) {
                const OurExport run = ExportThroughCore(rig, dir, QStringLiteral("Ours.mkv"), lengthMs, 0);
                long frames = -1, sounds = -1;
                if (run.files.size() == 1)
                    std::tie(frames, sounds) = CountFrames(dir + "/" + run.files.first().toStdString());
                std::printf("round %d ours:   cpu %.2f s, wall %.1f s, %s, %d file(s), %ld pictures (want %ld), %ld "
                            "sound packets\n",
                            round + 1, run.cpu, run.wall, !run.ended ? "no end" : run.failed ? "FAILED" : "ok",
                            int(run.files.size()), frames, expected, sounds);
                if (run.ended && !run.failed && frames == expected) {
                    ourCpu = run.cpu;
                    oursWall.push_back(run.wall);
                } else {
                    std::printf("  ours did not write the whole range: no figure this round\n%s\n",
                                rig.rtspLog().substr(rig.rtspLog().size() > 2000 ? rig.rtspLog().size() - 2000 : 0)
                                    .c_str());
                }
                RemoveFiles(dir, run.files);
            } else {
                const std::string out = dir + "/peer.mkv";
                const ChildRun run = RunChild({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-timeout",
                                               "3000000", "-rtsp_transport", "tcp", "-i", url, "-c", "copy", "-y", out},
                                              dir + "/ffmpeg.log");
                const auto [frames, sounds] = CountFrames(out);
                std::printf("round %d ffmpeg: cpu %.2f s, wall %.1f s (3 s of it idle at the end), exit %d, %ld "
                            "pictures (want %ld), %ld sound packets\n",
                            round + 1, run.cpu, run.wall, run.status, frames, expected, sounds);
                if (frames == expected) {
                    peerCpu = run.cpu;
                    peerWall.push_back(run.wall - 3.0);
                } else {
                    std::printf("  ffmpeg did not write the whole range: no figure this round\n%s\n",
                                CorvaneTest::ReadFile(dir + "/ffmpeg.log").c_str());
                }
                QFile::remove(QString::fromStdString(out));
            }
        }
        if (ourCpu >= 0)
            ours.push_back(ourCpu);
        if (peerCpu >= 0)
            peer.push_back(peerCpu);
        if (ourCpu > 0 && peerCpu > 0)
            ratios.push_back(ourCpu / peerCpu);
        std::printf("load after round %d: %s\n", round + 1, BenchRounds::LoadAverage().c_str());
    }
    std::printf("CPU s  ours   %s\n", BenchRounds::Text(BenchRounds::SpreadOf(ours), "%.2f").c_str());
    std::printf("CPU s  ffmpeg %s\n", BenchRounds::Text(BenchRounds::SpreadOf(peer), "%.2f").c_str());
    std::printf("wall s ours   %s, ffmpeg %s (server-paced)\n",
                BenchRounds::Text(BenchRounds::SpreadOf(oursWall), "%.1f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(peerWall), "%.1f").c_str());
    if (ratios.empty())
        std::printf("ratio ours/ffmpeg CPU at %gx: none (no round where both wrote the whole range)\n", pace);
    else
        std::printf("ratio ours/ffmpeg CPU at %gx: %s  (aim <= 1.0)\n", pace,
                    BenchRounds::Text(BenchRounds::SpreadOf(ratios)).c_str());
    return ratios;
}

// --- 2. Verifying a signed .kvx: ours against openssl dgst ------------------

std::string MakeSignedKvx(const std::string& dir, int mib, const Corvane::SigningCertificate::Location& location,
                          const QString& password)
{
    Corvane::Media::KvxFileOutContext context;
    Corvane::Media::KvxFileParam param;
    param.channelName = QStringLiteral("Bench");
    param.certificatePath = location.pfxPath;
    param.certificatePassword = password;
    context.setFileParam(QString::fromStdString(dir), QStringLiteral("Verify.kvx"), param);
    if (!context.InitializeFile())
        return {};
    // 1080p-sized pictures of noise, a key frame a second.
    constexpr int kPayload = 64 * 1024;
    std::mt19937 random(7);
    std::vector<std::uint8_t> payload(kPayload);
    for (auto& byte : payload)
        byte = static_cast<std::uint8_t>(random());
    const long count = long(mib) * 1024 * 1024 / kPayload;
    for (long i = 0; i < count; ++i) {
        payload[0] = static_cast<std::uint8_t>(i);
        auto frame = std::make_shared<Corvane::Media::VideoSourceFrame>(payload.data(), payload.size());
        frame->timestampMsec = kStartMs + i * 1000 / kFps;
        frame->frameType = static_cast<int32_t>(i % kFps == 0 ? Corvane::Media::VideoFrameType::KeyFrame
                                                               : Corvane::Media::VideoFrameType::NonKeyFrame);
        frame->videoCodec = static_cast<int32_t>(Corvane::Media::VideoCodecType::H264);
        frame->width = 1920;
        frame->height = 1080;
        if (!context.WriteFrame(frame))
            return {};
    }
    context.CloseFile();
    return context.signatureMissing() ? std::string() : context.lastFilePath().toStdString();
}

void VerifyThroughput(const std::string& dir, int mib, int rounds)
{
    std::printf("\n== verifying a signed %d MiB .kvx: ours vs openssl dgst -sha256, cache warm ==\n", mib);
    const auto location = Corvane::SigningCertificate::LocationIn(QString::fromStdString(dir),
                                                                  QString::fromStdString(dir + "/data"));
    QString password;
    if (!Corvane::SigningCertificate::Ensure(location, &password)) {
        std::printf("no signing certificate could be made: no figures\n");
        return;
    }
    const auto madeAt = Clock::now();
    const std::string file = MakeSignedKvx(dir, mib, location, password);
    if (file.empty()) {
        std::printf("the signed file could not be written: no figures\n");
        return;
    }
    const double bytes = double(QFileInfo(QString::fromStdString(file)).size());
    std::printf("written and signed by our writer in %.1f s: %.0f bytes\n",
                std::chrono::duration<double>(Clock::now() - madeAt).count(), bytes);
    // Into the page cache.
    CorvaneTest::RunCommand("cat '" + file + "' > /dev/null");

    Corvane::SignatureVerifier verifier;
    const QString cer = location.cerPath;
    verifier.setTrustedCertificateSource([cer] {
        QFile in(cer);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    });
    std::vector<double> ours, peer, oursCpu, peerCpu;
    for (int round = 0; round < rounds; ++round) {
        for (int side : BenchRounds::Rotation(2, round)) {
            if (side == 0) {
                const double cpuBefore = OwnCpuSeconds();
                const auto began = Clock::now();
                const int verdict = verifier.verifyFile(QString::fromStdString(file));
                const double wall = std::chrono::duration<double>(Clock::now() - began).count();
                const double cpu = OwnCpuSeconds() - cpuBefore;
                std::printf("round %d ours:    %.3f s wall, %.3f s cpu, %.0f MB/s, verdict %d%s\n", round + 1, wall,
                            cpu, bytes / wall / 1e6, verdict, verdict == 4 ? " (Authenticated)" : " (NOT authenticated)");
                if (verdict == 4) {
                    ours.push_back(bytes / wall / 1e6);
                    oursCpu.push_back(cpu);
                }
            } else {
                const ChildRun run = RunChild({"openssl", "dgst", "-sha256", file}, dir + "/openssl.out");
                const std::string out = CorvaneTest::ReadFile(dir + "/openssl.out");
                const auto equals = out.rfind("= ");
                const bool digest = run.status == 0 && equals != std::string::npos && out.size() >= equals + 2 + 64;
                std::printf("round %d openssl: %.3f s wall, %.3f s cpu, %.0f MB/s, %s\n", round + 1, run.wall,
                            run.cpu, bytes / run.wall / 1e6, digest ? "digest printed" : "NO digest");
                if (digest) {
                    peer.push_back(bytes / run.wall / 1e6);
                    peerCpu.push_back(run.cpu);
                }
            }
        }
    }
    QFile::remove(QString::fromStdString(file));
    std::printf("MB/s ours    %s\n", BenchRounds::Text(BenchRounds::SpreadOf(ours), "%.0f").c_str());
    std::printf("MB/s openssl %s\n", BenchRounds::Text(BenchRounds::SpreadOf(peer), "%.0f").c_str());
    std::printf("CPU s ours %s, openssl %s\n", BenchRounds::Text(BenchRounds::SpreadOf(oursCpu)).c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(peerCpu)).c_str());
    if (ours.empty() || peer.empty()) {
        std::printf("ratio: none (a side did not finish its check)\n");
        return;
    }
    const double bestOurs = *std::max_element(ours.begin(), ours.end());
    const double bestPeer = *std::max_element(peer.begin(), peer.end());
    std::printf("best of %d: ours %.0f MB/s, openssl %.0f MB/s, ratio ours/openssl %.3f  (aim >= 0.9)\n", rounds,
                bestOurs, bestPeer, bestOurs / bestPeer);
    std::printf("load: %s\n", BenchRounds::LoadAverage().c_str());
}

// --- 3. Memory over a long export --------------------------------------------

void LongExportRss(ViewerCoreRig& rig, const std::string& dir, int minutes, int sampleSeconds, double speed)
{
    const std::int64_t lengthMs = std::int64_t(minutes) * 60000;
    const long expected = long(lengthMs * kFps / 1000 + 1);
    const int sampleMs = std::max(1, int(sampleSeconds * 1000 / (speed > 0 ? speed : 1.0)));
    std::printf("\n== RSS over a %d min export to .mkv, served at %gx real time, sampled every %d s of it "
                "(%d ms of wall time) ==\n",
                minutes, speed, sampleSeconds, sampleMs);
    const OurExport run = ExportThroughCore(rig, dir, QStringLiteral("Long.mkv"), lengthMs, sampleMs);
    long frames = -1, sounds = -1;
    if (run.files.size() == 1)
        std::tie(frames, sounds) = CountFrames(dir + "/" + run.files.first().toStdString());
    std::printf("export: %s in %.1f s wall (%.1fx real time), cpu %.1f s, %d file(s), %ld pictures (want %ld), %ld "
                "sound packets\n",
                !run.ended ? "no end" : run.failed ? "FAILED" : "ok", run.wall, double(lengthMs) / 1000.0 / run.wall,
                run.cpu, int(run.files.size()), frames, expected, sounds);
    RemoveFiles(dir, run.files);
    // Every sample would be hundreds of figures: one a minute of the range.
    const std::size_t perMinute = std::max<std::size_t>(1, std::size_t(60 / sampleSeconds));
    std::string series;
    for (std::size_t i = 0; i < run.rss.size(); i += perMinute)
        series += " " + Figure(run.rss[i].first * 100.0, "%.0f") + "%:" + Figure(run.rss[i].second, "%.0f");
    std::printf("%d samples; one a minute (share of the range exported: RSS MiB):%s\n", int(run.rss.size()),
                series.c_str());
    // The first sample once a minute of the range is written is the base.
    const double minuteShare = 60000.0 / double(lengthMs);
    std::size_t base = run.rss.size();
    for (std::size_t i = 0; i < run.rss.size(); ++i)
        if (run.rss[i].first >= minuteShare) {
            base = i;
            break;
        }
    if (!run.ended || run.failed || frames != expected || base + 1 >= run.rss.size()) {
        std::printf("RSS growth: none (the export did not write the whole range, or too few samples)\n");
        return;
    }
    double highest = run.rss[base].second;
    for (std::size_t i = base; i < run.rss.size(); ++i)
        highest = std::max(highest, run.rss[i].second);
    std::printf("RSS after minute 1: %.1f MiB, highest after it %.1f MiB, growth %.1f MiB  (aim <= 50 MB = 47.7 MiB)\n",
                run.rss[base].second, highest, highest - run.rss[base].second);
    std::printf("load: %s\n", BenchRounds::LoadAverage().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    int minutes = 10;
    int realMinutes = 1;
    std::vector<double> paces{1.0, 20.0};
    int longMinutes = 60;
    int kvxMib = 1024;
    int rounds = 3;
    double speed = 20.0;
    int sampleSeconds = 10;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--minutes"))
            minutes = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--real-minutes"))
            realMinutes = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--paces")) {
            paces.clear();
            for (const QString& pace : QString::fromLatin1(argv[i + 1]).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (pace.toDouble() > 0)
                    paces.push_back(pace.toDouble());
        }
        else if (!std::strcmp(argv[i], "--long-minutes"))
            longMinutes = std::max(2, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--kvx-mib"))
            kvxMib = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--speed"))
            speed = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--sample-seconds"))
            sampleSeconds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--only"))
            only = argv[i + 1];
    }
    // Figures appear as they come, also when the output is a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    av_log_set_level(AV_LOG_ERROR);
    Corvane::Media::MediaThreadPool::Initialize();
    std::printf("load at start: %s\n", BenchRounds::LoadAverage().c_str());

    CorvaneTest::TempDir dir;
    if (only.empty() || only == "verify")
        VerifyThroughput(dir.path(), kvxMib, rounds);
    if (!only.empty() && only != "mkv" && only != "rss")
        return 0;

    // Ten seconds of a camera-like 1080p30 picture and a tone, looped by the
    // server from each range's start (a key frame a second, so every loop
    // starts on one).
    const std::string video = dir.file("clip.h264");
    const std::string audio = dir.file("clip.ul");
    if (CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 10 "
                                "-pix_fmt yuv420p -c:v libx264 -preset veryfast -profile:v high -g 30 -bf 0 -b:v 4M "
                                "-f h264 '" + video + "'") != 0
        || CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t 10 "
                                   "-ac 1 -f mulaw '" + audio + "'") != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    // A recorder serving `pace` times real time, for `lengthMinutes` of the
    // outside client's range.
    const auto startRig = [&](double pace, int lengthMinutes) {
        ViewerCoreRig::Options options;
        options.rtspPeer = ViewerCoreRig::Options::RtspPeer::RtspEmulator;
        // The outside client's PLAY carries no clock range: it gets the
        // range of the Matroska comparison.
        options.rtspEmulatorArgs = {"--backup-video", video, "--backup-audio", audio, "--backup-speed",
                                    Figure(pace, "%g"), "--backup-range",
                                    std::to_string(kStartMs) + "-"
                                        + std::to_string(kStartMs + std::int64_t(lengthMinutes) * 60000)};
        auto rig = std::make_unique<ViewerCoreRig>(options);
        if (!rig->start()) {
            std::fprintf(stderr, "set-up failed: %s\n%s\n", rig->error().c_str(), rig->logs().c_str());
            return std::unique_ptr<ViewerCoreRig>();
        }
        return rig;
    };
    const std::string out = dir.file("out");
    QDir().mkpath(QString::fromStdString(out));
    if (only.empty() || only == "mkv") {
        std::vector<std::pair<double, std::vector<double>>> byPace;
        for (double pace : paces) {
            const int length = pace <= 1.0 ? realMinutes : minutes;
            auto rig = startRig(pace, length);
            if (!rig)
                return 1;
            byPace.emplace_back(pace, MatroskaCpu(*rig, out, length, rounds, pace));
        }
        std::printf("\nours/ffmpeg -c copy CPU by pace:");
        for (const auto& [pace, ratios] : byPace)
            std::printf("  %gx %s", pace,
                        ratios.empty() ? "none" : BenchRounds::Text(BenchRounds::SpreadOf(ratios)).c_str());
        std::printf("  (aim <= 1.0 at every pace); load %s\n", BenchRounds::LoadAverage().c_str());
    }
    if (only.empty() || only == "rss") {
        auto rig = startRig(speed, minutes);
        if (!rig)
            return 1;
        LongExportRss(*rig, out, longMinutes, sampleSeconds, speed);
    }
    return 0;
}
