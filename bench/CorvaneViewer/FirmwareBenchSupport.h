#pragma once
// Shared by the firmware benchmarks: a firmware-sized image, its SHA-256,
// this process's CPU time, and a reference tool run as a child whose own CPU
// time (wait4) and wall time are measured.

#include "../CorvaneMediaFramework/BenchRounds.h"

#include <DeviceConfigViewModel.h>
#include <ViewerCoreRig.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace FirmwareBench {

constexpr std::int64_t ImageBytes = 64LL * 1024 * 1024;

inline double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// User and system time of this process (every thread) so far.
inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// An image of `bytes` bytes that does not compress (a device image does not):
// xorshift output, written a mebibyte at a time. False when it cannot be written.
inline bool WriteImage(const std::string& path, std::int64_t bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    std::vector<std::uint64_t> block(128 * 1024);
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    bool ok = true;
    for (std::int64_t left = bytes; left > 0 && ok;) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, block.size() * 8));
        ok = std::fwrite(block.data(), 1, n, out) == n;
        left -= static_cast<std::int64_t>(n);
    }
    return std::fclose(out) == 0 && ok;
}

// Hex SHA-256 of a file's bytes; empty when it cannot be read.
inline std::string Sha256OfFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::string();
    return hash.result().toHex().toStdString();
}

struct ChildRun
{
    int exitCode = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0; // the child's own user + system time
};

// Runs `argv` (standard output into `stdoutFile`, or discarded) and waits
// for it; the child's own CPU time comes from wait4.
inline ChildRun RunMeasured(const std::vector<std::string>& argv, const std::string& stdoutFile = {})
{
    ChildRun run;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        const int out = ::open(stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::close(out);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    run.wallSeconds = wall.count();
    return run;
}

// This process's CPU seconds per second while its event loop idles for
// `ms` (the core's and the bridge's own timers): the floor under every
// figure of ours.
inline double IdleCpuPerSecond(int ms = 2000)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const double before = ProcessCpuSeconds();
    loop.exec();
    return (ProcessCpuSeconds() - before) * 1000.0 / ms;
}

// Shows the firmware tab and waits until the update server's firmware table
// (fetched on the model's worker) has been applied to its rows; false when
// that did not happen in time.
inline bool ShowFirmwareTab(Corvane::Viewer::DeviceConfigViewModel& model)
{
    bool applied = false;
    const auto watch = QObject::connect(&model, &Corvane::Viewer::DeviceConfigViewModel::firmwareInfoApplied,
                                        [&applied] { applied = true; });
    model.reset(Corvane::Viewer::DeviceConfigViewModel::FirmwareUpdateViewType);
    const bool done = CorvaneTest::ViewerCoreRig::WaitFor([&] { return applied; }, std::chrono::seconds(30));
    QObject::disconnect(watch);
    return done;
}

// The firmware tab's row of the recorder itself (not of a channel); -1 when
// it is not listed.
inline int DeviceRow(const Corvane::Viewer::DeviceConfigViewModel& model)
{
    using Model = Corvane::Viewer::DeviceConfigViewModel;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.data(model.index(r, Model::DeviceConfigChannelId)).toString() == QLatin1String("-"))
            return r;
    return -1;
}

inline QString StatusOf(const Corvane::Viewer::DeviceConfigViewModel& model, int row)
{
    return model.data(model.index(row, model.columnCount() - 1)).toString();
}

// The closing lines of both benchmarks: the load, then the CPU and wall
// ratios, or why there are none. Returns the program's exit code.
inline int PrintComparison(bool allDone, const std::vector<double>& oursCpu, const std::vector<double>& curlCpu,
                           const std::vector<double>& oursWall, const std::vector<double>& curlWall)
{
    std::printf("load average after: %s\n", BenchRounds::LoadAverage().c_str());
    if (!allDone) {
        std::printf("not compared: a side did not deliver the whole image in every round\n");
        return 1;
    }
    const auto oc = BenchRounds::SpreadOf(oursCpu), cc = BenchRounds::SpreadOf(curlCpu);
    const auto ow = BenchRounds::SpreadOf(oursWall), cw = BenchRounds::SpreadOf(curlWall);
    std::printf("CPU  s: ours %s, curl %s, ratio ours/curl = %.2f (aim <= 1.1)\n", BenchRounds::Text(oc).c_str(),
                BenchRounds::Text(cc).c_str(), oc.median / cc.median);
    std::printf("wall s: ours %s, curl %s, ratio ours/curl = %.2f (aim <= 1.1)\n", BenchRounds::Text(ow).c_str(),
                BenchRounds::Text(cw).c_str(), ow.median / cw.median);
    return 0;
}

} // namespace FirmwareBench
