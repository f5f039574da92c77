// A 64 MiB firmware image from a local file to an emulated camera, through
// the Maintenance page's view model (startUpdate(0) of the firmware tab),
// the bridge, the real core and the device client, until the row shows
// "Success"; against curl --digest --netrc-file F -F file=@fw.img posting
// the same file to the same CGI path of the same emulator
// (--fw-part-interval-ms 0: the device's progress parts follow at once) and
// reading its progress stream to the end (with an empty "Expect:" header:
// curl would otherwise wait a second for a "100 Continue" the device never
// sends, and the fastest honest reference is wanted). Three rounds, the order turned
// each round. Both sides are checked in the emulator's journal: the file it
// took has the image's length and SHA-256; the bytes it read in all (a
// request body sent twice, before and after the Digest challenge, shows
// there) are printed. Figures: CPU time (this process, every thread, over
// the run; curl's own from wait4) and wall time, median and spread. Aim:
// ours at most 1.1 x curl. Run by hand, pinned away from builds:
//   taskset -c 6,7 build/bench/bench/bench_FirmwareUploadBench

#include "FirmwareBenchSupport.h"

#include "../CorvaneMediaFramework/BenchRounds.h"

#include <DeviceConfigViewModel.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>
#include <TestSupport.h>
#include <ViewerCoreRig.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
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
using CorvaneTest::ViewerCoreRig;

namespace {

constexpr int Rounds = 3;
const char* const UpdatePath = "/vlk-cgi/system.cgi?msubmenu=firmwareupdate&action=control&Type=Normal";

struct Upload
{
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    std::string why; // when not ok
};

// What the emulator's journal holds since `offset`: the last firmware file
// it took (length, SHA-256) and the request bytes it read for that CGI.
struct Taken
{
    long long fileLength = -1;
    std::string fileSha256;
    long long bodyBytes = 0;
    int requests = 0;
};

Taken JournalSince(const std::string& journal, qint64 offset)
{
    Taken taken;
    QFile file(QString::fromStdString(journal));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return taken;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.value("path").toString() != QLatin1String("/vlk-cgi/system.cgi")
            || entry.value("query").toObject().value("msubmenu").toString() != QLatin1String("firmwareupdate"))
            continue;
        ++taken.requests;
        taken.bodyBytes += static_cast<long long>(entry.value("bodyLength").toDouble());
        const QJsonObject upload = entry.value("upload").toObject();
        if (!upload.isEmpty()) {
            taken.fileLength = static_cast<long long>(upload.value("fileLength").toDouble());
            taken.fileSha256 = upload.value("fileSha256").toString().toStdString();
        }
    }
    return taken;
}

qint64 JournalSize(const std::string& journal)
{
    return QFile(QString::fromStdString(journal)).size();
}

// A status the run passes through (a percentage or a phase), not an end.
bool Passing(const QString& status)
{
    bool number = false;
    status.toInt(&number);
    return number || status == QLatin1String("Uploading") || status == QLatin1String("Downloading")
           || status == QLatin1String("Upgrading") || status == QLatin1String(" ");
}

Upload Ours(DeviceConfigViewModel& model, int row)
{
    Upload run;
    QEventLoop loop;
    QString ended;
    auto watch = QObject::connect(&model, &DeviceConfigViewModel::dataChanged, &loop,
                                  [&](const QModelIndex& from, const QModelIndex& to) {
                                      if (from.row() > row || to.row() < row)
                                          return;
                                      const QString status = StatusOf(model, row);
                                      if (!Passing(status)) {
                                          ended = status;
                                          loop.quit();
                                      }
                                  });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    model.startUpdate(0);
    if (ended.isEmpty())
        loop.exec();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    run.cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    run.wallSeconds = wall.count();
    QObject::disconnect(watch);
    run.ok = ended == QLatin1String("Success");
    if (!run.ok)
        run.why = ended.isEmpty() ? std::string("no end within 120 s") : "the row ended with \"" + ended.toStdString() + "\"";
    return run;
}

Upload Curl(const CorvaneTest::TempDir& dir, const std::string& image, int port)
{
    Upload run;
    const ChildRun child = RunMeasured({"curl", "-s", "-S", "--fail", "--digest", "--netrc-file", dir.file("netrc"),
                                        "-H", "Expect:", "-F", "file=@" + image,
                                        "http://127.0.0.1:" + std::to_string(port) + UpdatePath},
                                       dir.file("curl.out"));
    run.wallSeconds = child.wallSeconds;
    run.cpuSeconds = child.cpuSeconds;
    // The device's progress stream ends with its "End" part.
    const std::string answer = CorvaneTest::ReadFile(dir.file("curl.out"));
    run.ok = child.exitCode == 0 && answer.find("Status=End") != std::string::npos;
    if (!run.ok)
        run.why = "curl exit code " + std::to_string(child.exitCode) + ", answer " + std::to_string(answer.size())
                  + " bytes";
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
    const std::string image = home.file("fw.img");
    if (!WriteImage(image, ImageBytes)) {
        std::fprintf(stderr, "cannot write %s\n", image.c_str());
        return 1;
    }
    const std::string imageSha = Sha256OfFile(image);
    const std::string journal = home.file("journal.jsonl");

    ViewerCoreRig::Options options;
    options.emulatorArgs = {"--fw-part-interval-ms", "0", "--journal", journal};
    ViewerCoreRig rig(options);
    if (!(rig.startRecorder() && rig.startCore() && rig.setUp() && rig.logIn() && rig.addDevice())) {
        std::fprintf(stderr, "rig: %s\n%s\n", rig.error().c_str(), rig.logs().c_str());
        return 1;
    }
    {
        // No update server: the firmware tab's lookup fails at once.
        QSettings ini(rig.bridge()->Settings()->filePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/DeviceUpdateServerURL"), QStringLiteral("https://127.0.0.1:1/FW/"));
    }
    rig.bridge()->Settings()->loadSetting();
    CorvaneTest::WriteFile(home.file("netrc"), std::string("machine 127.0.0.1 login ") + ViewerCoreRig::kDeviceUser
                                                   + " password " + ViewerCoreRig::kDevicePassword + "\n");

    DeviceConfigViewModel model(rig.bridge());
    // The object cache learns of the recorder from the core's event.
    int row = -1;
    if (!ViewerCoreRig::WaitFor(
            [&] {
                row = ShowFirmwareTab(model) ? DeviceRow(model) : -1;
                return row >= 0;
            },
            std::chrono::seconds(60))) {
        std::fprintf(stderr, "the firmware tab never listed the recorder\n");
        return 1;
    }
    // The local file, chosen as the page's file dialog does; again before
    // every run of ours, since a run may leave the row changed.
    auto chooseFile = [&] {
        model.setServerUpdateMode(row, false);
        model.setSameFile(false, row, QString::fromStdString(image)); // ticks the row
    };

    std::printf("Firmware upload of a %lld MiB image to the emulator (load average %s)\n",
                static_cast<long long>(ImageBytes >> 20), BenchRounds::LoadAverage().c_str());
    std::printf("this process idling: %.3f CPU s per s\n", IdleCpuPerSecond());
    std::vector<double> oursCpu, oursWall, curlCpu, curlWall;
    bool allDone = true;
    for (int round = 0; round < Rounds; ++round) {
        for (const int side : BenchRounds::Rotation(2, round)) {
            const qint64 offset = JournalSize(journal);
            if (side == 0)
                chooseFile();
            const Upload run = side == 0 ? Ours(model, row) : Curl(home, image, rig.httpPort());
            // The emulator writes its journal line once it has read the body.
            ViewerCoreRig::WaitFor([&] { return JournalSince(journal, offset).fileLength >= 0; },
                                   std::chrono::seconds(10));
            const Taken taken = JournalSince(journal, offset);
            const bool same = taken.fileLength == ImageBytes && taken.fileSha256 == imageSha;
            const char* name = side == 0 ? "ours" : "curl";
            std::printf("round %d %-4s: CPU %.3f s, wall %.3f s; emulator: %d request(s), %lld body bytes, file %s%s%s\n",
                        round + 1, name, run.cpuSeconds, run.wallSeconds, taken.requests, taken.bodyBytes,
                        same ? "equal to the image" : "DIFFERENT from the image", run.ok ? "" : "; FAILED: ",
                        run.why.c_str());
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
