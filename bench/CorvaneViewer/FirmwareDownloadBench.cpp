// A 64 MiB firmware image from the update server's stand-in (lighttpd over
// TLS, a test CA given through the extra-trusted-CA-file setting), fetched
// by the Maintenance page's view model in server mode: startUpdate(0) of the
// firmware tab until the download is complete, renamed and queued for the
// device; against curl --cacert ca.pem -o on the same URL. Five rounds, the
// order turned each round. Both copies are checked: their SHA-256 equals
// the source's (ours is read when it is queued, outside the measurement).
// Figures: CPU time (this process, every thread, over the download; curl's
// own from wait4) and wall time, median and spread. Aim: ours at most
// 1.1 x curl. Each of our rounds then lets the queued update reach the
// emulated recorder before the next round starts (not measured). Run by
// hand, pinned away from builds:
//   taskset -c 6,7 build/bench/bench/bench_FirmwareDownloadBench

#include "FirmwareBenchSupport.h"

#include "../CorvaneMediaFramework/BenchRounds.h"

#include <DeviceConfigViewModel.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>
#include <TestSupport.h>
#include <UpdateServerStandIn.h>
#include <ViewerCoreRig.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <QString>
#include <QTimer>

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace FirmwareBench;
using Corvane::Viewer::DeviceConfigViewModel;
using CorvaneTest::UpdateServerStandIn;
using CorvaneTest::ViewerCoreRig;

namespace {

constexpr int Rounds = 5;
// The recorder fixture's model and a firmware newer than the one it runs.
const char* const InfoLine = "CRN-1610,,,CRN1610,crn1610_3.02.00,3.02.00_20250101,\n";
const char* const ImagePath = "FW/NVR/CRN1610/crn1610_3.02.00.img";

struct Download
{
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    std::string sha256;
    std::string why; // when not ok
};

Download Ours(DeviceConfigViewModel& model, int row, const std::string& deviceId)
{
    Download run;
    QEventLoop loop;
    bool queued = false;
    double cpuAtQueue = 0;
    std::chrono::steady_clock::time_point atQueue;
    // The walk ends its downloads, then names the queued devices' files.
    auto watch = QObject::connect(&model, &DeviceConfigViewModel::isFirmwareUpdatingChanged, &loop, [&] {
        if (queued || model.isDownloading())
            return;
        const auto found = model.deviceUpdatingMap().find(deviceId);
        if (found == model.deviceUpdatingMap().end() || !found->second)
            return;
        cpuAtQueue = ProcessCpuSeconds();
        atQueue = std::chrono::steady_clock::now();
        queued = true;
        run.sha256 = Sha256OfFile(found->second->firmwarePath);
        loop.quit();
    });
    // A failed download ends the walk without queueing.
    auto failed = QObject::connect(&model, &DeviceConfigViewModel::dataChanged, &loop, [&] {
        const QString status = StatusOf(model, row);
        if (status != QLatin1String("Downloading") && status != QLatin1String(" ") && !queued) {
            run.why = "the row shows \"" + status.toStdString() + "\"";
            loop.quit();
        }
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    model.startUpdate(0);
    if (!queued && run.why.empty())
        loop.exec();
    QObject::disconnect(watch);
    QObject::disconnect(failed);
    if (!queued) {
        if (run.why.empty())
            run.why = "not queued within 120 s";
        return run;
    }
    run.ok = true;
    run.cpuSeconds = cpuAtQueue - cpuBefore;
    run.wallSeconds = std::chrono::duration<double>(atQueue - start).count();
    return run;
}

Download Curl(const CorvaneTest::TempDir& dir, const UpdateServerStandIn& server)
{
    Download run;
    const std::string copy = dir.file("curl.img");
    std::remove(copy.c_str());
    const ChildRun child = RunMeasured(
        {"curl", "-s", "-S", "--fail", "--cacert", server.caFile(), "-o", copy, server.baseUrl() + ImagePath});
    run.wallSeconds = child.wallSeconds;
    run.cpuSeconds = child.cpuSeconds;
    run.sha256 = Sha256OfFile(copy);
    run.ok = child.exitCode == 0;
    if (!run.ok)
        run.why = "curl exit code " + std::to_string(child.exitCode);
    std::remove(copy.c_str());
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each round's line as it ends
    spdlog::set_level(spdlog::level::err);
    if (!CorvaneTest::HaveProgram("curl")) {
        std::fprintf(stderr, "curl is needed\n");
        return 1;
    }
    CorvaneTest::TempDir home;
    // The viewer's data folder (settings, downloads) lies in the temporary folder.
    setenv("public", home.path().c_str(), 1);
    UpdateServerStandIn server;
    server.put("FW/Update_FW_Info.txt", InfoLine);
    server.put(ImagePath, std::string()); // makes its folders
    const std::string source = server.docRoot() + "/" + ImagePath;
    if (!WriteImage(source, ImageBytes)) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 1;
    }
    const std::string sourceSha = Sha256OfFile(source);

    ViewerCoreRig::Options options;
    options.emulatorArgs = {"--fw-part-interval-ms", "0"};
    options.extraTrustedCaFile = server.caFile();
    ViewerCoreRig rig(options);
    if (!(rig.startRecorder() && rig.startCore() && rig.setUp() && rig.logIn() && rig.addDevice())) {
        std::fprintf(stderr, "rig: %s\n%s\n", rig.error().c_str(), rig.logs().c_str());
        return 1;
    }
    {
        QSettings ini(rig.bridge()->Settings()->filePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/DeviceUpdateServerURL"), QString::fromStdString(server.baseUrl() + "FW/"));
        ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(server.caFile()));
    }
    rig.bridge()->Settings()->loadSetting();

    DeviceConfigViewModel model(rig.bridge());
    int row = -1;
    // The firmware tab lists the recorder and, once the server's table is
    // applied, offers it the newer server firmware.
    if (!ViewerCoreRig::WaitFor(
            [&] {
                row = ShowFirmwareTab(model) ? DeviceRow(model) : -1;
                return row >= 0 && model.isServerUpdateMode(row);
            },
            std::chrono::seconds(60))) {
        std::fprintf(stderr, "the firmware tab never offered the server's firmware to the recorder\n");
        return 1;
    }
    const std::string deviceId =
        model.data(model.index(row, DeviceConfigViewModel::DeviceConfigDeviceId)).toString().toStdString();
    model.setCheckState(row, false); // ticks the row

    std::printf("Firmware download of a %lld MiB image from the update server's stand-in (load average %s)\n",
                static_cast<long long>(ImageBytes >> 20), BenchRounds::LoadAverage().c_str());
    std::printf("this process idling: %.3f CPU s per s\n", IdleCpuPerSecond());
    std::vector<double> oursCpu, oursWall, curlCpu, curlWall;
    bool allDone = true;
    for (int round = 0; round < Rounds; ++round) {
        for (const int side : BenchRounds::Rotation(2, round)) {
            const Download run = side == 0 ? Ours(model, row, deviceId) : Curl(home, server);
            const bool same = run.sha256 == sourceSha;
            std::printf("round %d %-4s: CPU %.3f s, wall %.3f s; copy %s%s%s\n", round + 1, side == 0 ? "ours" : "curl",
                        run.cpuSeconds, run.wallSeconds, same ? "equal to the source" : "DIFFERENT from the source",
                        run.ok ? "" : "; FAILED: ", run.why.c_str());
            if (side == 0 && run.ok) {
                // The queued update reaches the recorder before the next round.
                ViewerCoreRig::WaitFor([&] { return StatusOf(model, row) == QLatin1String("Success"); },
                                       std::chrono::seconds(120));
                ViewerCoreRig::WaitFor([&] { return !model.isFirmwareUpdating(); }, std::chrono::seconds(10));
            }
            if (!run.ok || !same) {
                allDone = false;
                continue;
            }
            (side == 0 ? oursCpu : curlCpu).push_back(run.cpuSeconds);
            (side == 0 ? oursWall : curlWall).push_back(run.wallSeconds);
        }
    }
    return PrintComparison(allDone, oursCpu, curlCpu, oursWall, curlWall);
}
