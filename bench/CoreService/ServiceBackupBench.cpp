// The service's backup and restore against SQLite's own tools, on a
// management database of 500 devices with 16 channels each:
//  ours:  DatabaseManager::BackupService (the answer to the maintenance
//         page's backup request: a consistent copy, compressed into an
//         owner-only CorvaneViewer_*.mbk), RestoreService (the file
//         uncompressed, checked and staged) and the next start, Close and
//         Open, which moves the restored copy in and loads it;
//  peer:  `sqlite3 management.sqlite ".backup copy"` (the command-line
//         shell, one process), the copy moved back in place of the live
//         file, and the same DatabaseManager::Open loading it.
// Both sides end in the same state, a manager that loaded the restored
// database, so the load is counted on both. The manager is open before our
// side starts (a backup runs on a running service) and closed before the
// peer's starts (the shell opens the file itself).
// Each round checks both sides' work (the backup file exists, is
// owner-only and was restored, the peer's copy exists, and each loaded
// manager holds every device and channel); a round that fails prints why
// and gives no ratio. Sides are rotated over the rounds (first argument,
// default 5, at least 3). Figures are process CPU time (this process and
// its children: getrusage), with wall time beside it, as median and spread.
//
// A second road times the same work the way the maintenance page does it,
// through the Qt bridge to a running core (CoreService started on its data
// folder, the administrator logged in):
//  ours:  SystemMaintenanceViewModel::startBackup to its message, then
//         startRestore to its message (the restore staged), and the next
//         start: a new core on the same folder, whose start unpacks the
//         staged copy, the login, and the object cache holding every device
//         and channel;
//  peer:  `sqlite3 management.sqlite ".backup copy"` beside the running
//         core, the copy moved back once the core stopped, and the same
//         next start, login and cache.
// The core's stop (the restart's exit) is outside the timings on both
// sides. Its stored devices are switched off (connection "use" false), so
// no start connects 500 unreachable devices. Each round checks the backup
// file (owner-only), the staged restore (consumed by the start, which
// reports success) and the loaded cache.
// Run with scripts/bench.sh ServiceBackupBench.

#include "../CorvaneMediaFramework/BenchRounds.h"
#include "TestSupport.h"

#include <CoreService.h>
#include <Crypto/PasswordDigest.h>
#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <SystemMaintenanceViewModel.h>
#include <database/ChannelTable.h>
#include <database/DatabaseManager.h>
#include <database/DeviceTable.h>
#include <database/ManagementDatabase.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <spdlog/spdlog.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

constexpr int Devices = 500;
constexpr int ChannelsPerDevice = 16;

using Clock = std::chrono::steady_clock;

// CPU seconds (user + system) of this process and its ended children.
double CpuSeconds()
{
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
           seconds(children.ru_stime);
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
};

Timing Time(const std::function<void()>& work)
{
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds() - cpu};
}

// Runs a program without a shell and waits for it; its exit status.
int Spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Generate(ManagementDatabase& db)
{
    db.Run([&] {
        db.Transaction();
        for (int d = 0; d < Devices; ++d) {
            Core::Device device;
            device.deviceID = "device-" + std::to_string(d);
            device.name = "Device " + std::to_string(d);
            device.connectionInfo.host = "192.0.2." + std::to_string(d % 250);
            device.connectionInfo.user = "admin";
            device.connectionInfo.password = "password-" + std::to_string(d);
            // Stored but switched off: a core started on this database
            // connects none of them (the page road starts one).
            device.connectionInfo.use = false;
            db.GetDeviceTable().Save(device);
            for (int c = 0; c < ChannelsPerDevice; ++c) {
                DeviceChannel channel;
                channel.deviceID = device.deviceID;
                channel.channelID = std::to_string(c + 1);
                channel.name = "Camera " + std::to_string(c + 1);
                channel.use = true;
                db.GetChannelTable().Save(channel);
            }
        }
        db.Commit();
    });
}

// Devices and channels a loaded manager holds.
std::pair<std::size_t, std::size_t> Loaded(DatabaseManager& manager)
{
    std::size_t channels = 0;
    for (const auto& [id, device] : manager.GetDevices())
        channels += device.channels.size();
    return {manager.GetDevices().size(), channels};
}

bool Complete(DatabaseManager& manager)
{
    const auto [devices, channels] = Loaded(manager);
    return devices == std::size_t(Devices) && channels == std::size_t(Devices) * ChannelsPerDevice;
}

struct Side
{
    Timing total;
    Timing parts[3];
    std::string failure; // empty: the side did its work
};

// --- the page's road ---------------------------------------------------------

constexpr const char* kAdminId = "7a3e5b10-2c4d-4f6e-8a9b-0c1d2e3f4a5b";
constexpr const char* kAdminPassword = "Bench#Admin42";

// Pumps the Qt event loop (the bridge answers there) until `done`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(120))
{
    return CorvaneTest::PumpEventsUntil(done, timeout);
}

// A core on a data folder with the bridge in front of it, the
// administrator logged in.
class RunningCore
{
public:
    explicit RunningCore(QString folder) : m_folder(std::move(folder)) {}
    ~RunningCore() { stop(); }

    // Starts the core (its start unpacks a staged restore), logs in and
    // waits until the object cache holds every device; empty, or why not.
    std::string start(bool firstRun)
    {
        CoreServiceOptions options;
        options.dataFolder = m_folder;
        m_core = std::make_shared<CoreService>(options);
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->Start();
        const std::string digest = PasswordDigest(kAdminId, kAdminPassword);
        if (firstRun) {
            auto setup = std::make_shared<SetupServiceRequest>();
            setup->userID = kAdminId;
            setup->password = digest;
            QCoreServiceReplyPtr reply;
            m_bridge->RequestToCoreService(&ICoreService::SetupService, &m_receiver, setup,
                                           [&](const QCoreServiceReplyPtr& answer) { reply = answer; });
            if (!WaitFor([&] { return !reply.isNull(); }) || !reply->isSuccess())
                return "the first-run set-up failed";
        }
        QCoreServiceReplyPtr login;
        // The first-run administrator's login name is "admin".
        m_bridge->Login(QStringLiteral("admin"), QString::fromStdString(digest), true, &m_receiver,
                        [&](const QCoreServiceReplyPtr& reply) { login = reply; });
        if (!WaitFor([&] { return !login.isNull(); }) || !login->isSuccess())
            return "the login failed";
        if (!WaitFor([&] { return cacheComplete(); }))
            return "the object cache did not fill";
        return {};
    }
    // The restart's exit.
    void stop()
    {
        if (m_bridge)
            m_bridge->Stop();
        m_bridge.reset();
        m_core.reset();
    }
    bool cacheComplete() const
    {
        if (!m_bridge || !m_bridge->DB())
            return false;
        const auto devices = m_bridge->DB()->GetDevices();
        std::size_t channels = 0;
        for (const auto& [id, device] : devices)
            channels += device.channels.size();
        return devices.size() == std::size_t(Devices) && channels == std::size_t(Devices) * ChannelsPerDevice;
    }
    ErrorCode lastRestoreResult() const
    {
        return m_core ? m_core->DatabaseManagerForTest()->LastRestoreResult() : ErrorCode::RestoreServiceError;
    }
    QCoreServiceManager* bridge() const { return m_bridge.get(); }

private:
    QString m_folder;
    std::shared_ptr<CoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    QObject m_receiver;
};

// The page's answer: its message box.
struct Message
{
    bool shown = false;
    QString text;
    bool quit = false;
    QString file;
};

// Both sides through the running core; 0 when every round gave a ratio.
int PageRoad(int rounds, TempDir& work, const std::string& seedFile)
{
    // The page resets this computer's settings after a restore: they live
    // in the documents folder, which "public" moves into the work folder.
    qputenv("public", QByteArray::fromStdString(work.file("home")));
    std::printf("\nthe maintenance page's road (startBackup, startRestore, next start; the peer beside the "
                "running core):\n");
    const std::string folder[2] = {work.file("page-ours"), work.file("page-theirs")};
    std::unique_ptr<RunningCore> cores[2];
    for (int k = 0; k < 2; ++k) {
        std::filesystem::create_directories(folder[k]);
        std::filesystem::copy_file(seedFile, folder[k] + "/management.sqlite");
        cores[k] = std::make_unique<RunningCore>(QString::fromStdString(folder[k]));
        const std::string why = cores[k]->start(true);
        if (!why.empty()) {
            std::printf("  the %s core did not start: %s\n", k == 0 ? "page's" : "peer's", why.c_str());
            return 1;
        }
    }

    std::vector<double> ratios, wallRatios, oursCpu, theirsCpu, oursParts[3], theirsParts[3];
    for (int round = 0; round < rounds; ++round) {
        Side side[2];
        const std::string backups = work.file("page-backups-" + std::to_string(round));
        std::filesystem::create_directories(backups);
        const std::function<void()> runs[2] = {
            [&] {
                Side& s = side[0];
                RunningCore& core = *cores[0];
                Viewer::SystemMaintenanceViewModel page(core.bridge());
                Message message;
                QObject::connect(&page, &Viewer::SystemMaintenanceViewModel::showMessageBox,
                                 [&](QString, QString text, bool quit, QString file) {
                                     message = {true, text, quit, file};
                                 });
                Message backed, restored;
                std::string started = "not started";
                bool staged = false;
                s.parts[0] = Time([&] {
                    page.startBackup(QString::fromStdString(backups), true);
                    WaitFor([&] { return message.shown; });
                });
                backed = message;
                message = {};
                s.parts[1] = Time([&] {
                    page.startRestore(QDir::fromNativeSeparators(backed.file));
                    WaitFor([&] { return message.shown; });
                });
                restored = message;
                staged = QFileInfo::exists(QString::fromStdString(folder[0]) + QStringLiteral("/Restore"));
                core.stop();
                s.parts[2] = Time([&] { started = core.start(false); });
                for (const Timing& part : s.parts) {
                    s.total.wall += part.wall;
                    s.total.cpu += part.cpu;
                }
                struct stat info{};
                const std::string file = QDir::fromNativeSeparators(backed.file).toStdString();
                if (!backed.shown || file.empty() || stat(file.c_str(), &info) != 0)
                    s.failure = "no backup file (" + backed.text.toStdString() + ")";
                else if ((info.st_mode & 0777) != 0600)
                    s.failure = "the backup file is not owner-only";
                else if (!restored.shown || !restored.quit || !staged)
                    s.failure = "the restore was not staged (" + restored.text.toStdString() + ")";
                else if (!started.empty())
                    s.failure = "the next start: " + started;
                else if (core.lastRestoreResult() != ErrorCode::Success
                         || QFileInfo::exists(QString::fromStdString(folder[0]) + QStringLiteral("/Restore")))
                    s.failure = "the next start did not apply the restore";
            },
            [&] {
                Side& s = side[1];
                RunningCore& core = *cores[1];
                const std::string live = folder[1] + "/management.sqlite";
                const std::string copy = backups + "/copy.sqlite";
                int shell = -1;
                bool moved = false;
                std::string started = "not started";
                s.parts[0] = Time([&] { shell = Spawn({"sqlite3", live, ".backup '" + copy + "'"}); });
                core.stop();
                s.parts[1] = Time([&] {
                    std::error_code error;
                    std::filesystem::remove(live, error);
                    std::filesystem::rename(copy, live, error);
                    moved = !error;
                });
                s.parts[2] = Time([&] { started = core.start(false); });
                for (const Timing& part : s.parts) {
                    s.total.wall += part.wall;
                    s.total.cpu += part.cpu;
                }
                if (shell != 0)
                    s.failure = "sqlite3 .backup failed";
                else if (!moved)
                    s.failure = "the copy could not be moved back";
                else if (!started.empty())
                    s.failure = "the next start: " + started;
            },
        };
        for (int k : BenchRounds::Rotation(2, round))
            runs[k]();
        std::filesystem::remove_all(backups);

        std::printf("  round %d: page %.3f s (cpu %.3f: backup %.3f, restore %.3f, next start %.3f) | "
                    "sqlite3 .backup + move back + start %.3f s (cpu %.3f: backup %.3f, move %.3f, start %.3f)\n",
                    round + 1, side[0].total.wall, side[0].total.cpu, side[0].parts[0].cpu, side[0].parts[1].cpu,
                    side[0].parts[2].cpu, side[1].total.wall, side[1].total.cpu, side[1].parts[0].cpu,
                    side[1].parts[1].cpu, side[1].parts[2].cpu);
        if (!side[0].failure.empty() || !side[1].failure.empty()) {
            std::printf("  round %d gives no ratio: page: %s; peer: %s\n", round + 1,
                        side[0].failure.empty() ? "ok" : side[0].failure.c_str(),
                        side[1].failure.empty() ? "ok" : side[1].failure.c_str());
            // A core that did not come back cannot serve the next round.
            for (int k = 0; k < 2; ++k)
                if (!cores[k]->cacheComplete()) {
                    std::printf("  the %s core is not running; the road stops\n", k == 0 ? "page's" : "peer's");
                    return 1;
                }
            continue;
        }
        oursCpu.push_back(side[0].total.cpu);
        theirsCpu.push_back(side[1].total.cpu);
        for (int p = 0; p < 3; ++p) {
            oursParts[p].push_back(side[0].parts[p].cpu);
            theirsParts[p].push_back(side[1].parts[p].cpu);
        }
        ratios.push_back(side[0].total.cpu / side[1].total.cpu);
        wallRatios.push_back(side[0].total.wall / side[1].total.wall);
    }

    using BenchRounds::SpreadOf;
    using BenchRounds::Text;
    std::printf("\nthe page: backup + restore + next start, %d devices x %d channels (CPU s, median (low-high)):\n",
                Devices, ChannelsPerDevice);
    std::printf("  page:  %s  [startBackup %s, startRestore %s, next start %s]\n", Text(SpreadOf(oursCpu)).c_str(),
                Text(SpreadOf(oursParts[0])).c_str(), Text(SpreadOf(oursParts[1])).c_str(),
                Text(SpreadOf(oursParts[2])).c_str());
    std::printf("  peer:  %s  [sqlite3 .backup %s, move back %s, next start %s]\n", Text(SpreadOf(theirsCpu)).c_str(),
                Text(SpreadOf(theirsParts[0])).c_str(), Text(SpreadOf(theirsParts[1])).c_str(),
                Text(SpreadOf(theirsParts[2])).c_str());
    if (ratios.empty()) {
        std::printf("  no round gave a ratio\n");
        return 1;
    }
    std::printf("  ratio page/peer: cpu %s, wall %s (aim <= 1.5)\n", Text(SpreadOf(ratios), "%.2f").c_str(),
                Text(SpreadOf(wallRatios), "%.2f").c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    if (!HaveProgram("sqlite3")) {
        std::fprintf(stderr, "sqlite3 (the command-line shell) is not installed\n");
        return 1;
    }
    TempDir work;
    const std::string oursFolder = work.file("ours");
    const std::string theirsFolder = work.file("theirs");
    std::filesystem::create_directories(oursFolder);
    std::filesystem::create_directories(theirsFolder);
    {
        ManagementDatabase db;
        if (!db.Open(QString::fromStdString(oursFolder))) {
            std::fprintf(stderr, "cannot create the database\n");
            return 1;
        }
        const Timing generated = Time([&] { Generate(db); });
        std::printf("generated %d devices x %d channels in %.2f s\n", Devices, ChannelsPerDevice, generated.wall);
        db.Close();
    }
    const std::string oursFile = oursFolder + "/management.sqlite";
    const std::string theirsFile = theirsFolder + "/management.sqlite";
    std::filesystem::copy_file(oursFile, theirsFile);
    const std::string seedFile = work.file("seed.sqlite");
    std::filesystem::copy_file(oursFile, seedFile);
    std::printf("database: %.1f MiB\n", std::filesystem::file_size(oursFile) / 1048576.0);

    DatabaseManager::Options oursOptions;
    oursOptions.dataDirectory = QString::fromStdString(oursFolder);
    auto ours = std::make_shared<DatabaseManager>(oursOptions);
    DatabaseManager::Options theirsOptions;
    theirsOptions.dataDirectory = QString::fromStdString(theirsFolder);
    auto theirs = std::make_shared<DatabaseManager>(theirsOptions);

    std::vector<double> ratios, wallRatios, oursCpu, theirsCpu, oursParts[3], theirsParts[3];
    for (int round = 0; round < rounds; ++round) {
        Side side[2];
        const std::string backups = work.file("backups-" + std::to_string(round));
        std::filesystem::create_directories(backups);

        const std::function<void()> runs[2] = {
            [&] {
                Side& s = side[0];
                if (!ours->Open() || !Complete(*ours)) {
                    s.failure = "the manager did not load the database before the backup";
                    return;
                }
                std::string backupPath;
                ErrorCode backed = ErrorCode::BackupServiceError, restored = ErrorCode::RestoreServiceError;
                bool reopened = false;
                s.total = Time([&] {
                    s.parts[0] = Time([&] { backed = ours->BackupService(backups, true, backupPath); });
                    s.parts[1] = Time([&] { restored = ours->RestoreService(backupPath); });
                    s.parts[2] = Time([&] {
                        ours->Close();
                        reopened = ours->Open();
                    });
                });
                struct stat info{};
                if (backed != ErrorCode::Success || backupPath.empty() || stat(backupPath.c_str(), &info) != 0)
                    s.failure = "no backup file";
                else if ((info.st_mode & 0777) != 0600)
                    s.failure = "the backup file is not owner-only";
                else if (restored != ErrorCode::Success)
                    s.failure = "the restore was refused";
                else if (!reopened || ours->LastRestoreResult() != ErrorCode::Success || !Complete(*ours))
                    s.failure = "the restored database did not load whole";
                ours->Close();
            },
            [&] {
                Side& s = side[1];
                const std::string copy = backups + "/copy.sqlite";
                int shell = -1;
                bool moved = false, reopened = false;
                s.total = Time([&] {
                    s.parts[0] = Time([&] { shell = Spawn({"sqlite3", theirsFile, ".backup '" + copy + "'"}); });
                    s.parts[1] = Time([&] {
                        std::error_code error;
                        std::filesystem::remove(theirsFile, error);
                        std::filesystem::rename(copy, theirsFile, error);
                        moved = !error;
                    });
                    s.parts[2] = Time([&] { reopened = theirs->Open(); });
                });
                if (shell != 0)
                    s.failure = "sqlite3 .backup failed";
                else if (!moved)
                    s.failure = "the copy could not be moved back";
                else if (!reopened || !Complete(*theirs))
                    s.failure = "the copied database did not load whole";
                theirs->Close();
            },
        };
        for (int k : BenchRounds::Rotation(2, round))
            runs[k]();
        std::filesystem::remove_all(backups);

        std::printf("  round %d: ours %.3f s (cpu %.3f: backup %.3f, restore %.3f, next start %.3f) | "
                    "sqlite3 .backup + move back + load %.3f s (cpu %.3f: backup %.3f, move %.3f, load %.3f)\n",
                    round + 1, side[0].total.wall, side[0].total.cpu, side[0].parts[0].cpu, side[0].parts[1].cpu,
                    side[0].parts[2].cpu, side[1].total.wall, side[1].total.cpu, side[1].parts[0].cpu,
                    side[1].parts[1].cpu, side[1].parts[2].cpu);
        if (!side[0].failure.empty() || !side[1].failure.empty()) {
            std::printf("  round %d gives no ratio: ours: %s; peer: %s\n", round + 1,
                        side[0].failure.empty() ? "ok" : side[0].failure.c_str(),
                        side[1].failure.empty() ? "ok" : side[1].failure.c_str());
            continue;
        }
        oursCpu.push_back(side[0].total.cpu);
        theirsCpu.push_back(side[1].total.cpu);
        for (int p = 0; p < 3; ++p) {
            oursParts[p].push_back(side[0].parts[p].cpu);
            theirsParts[p].push_back(side[1].parts[p].cpu);
        }
        ratios.push_back(side[0].total.cpu / side[1].total.cpu);
        wallRatios.push_back(side[0].total.wall / side[1].total.wall);
    }

    using BenchRounds::SpreadOf;
    using BenchRounds::Text;
    std::printf("\nbackup + restore + next start, %d devices x %d channels (CPU s, median (low-high)):\n", Devices,
                ChannelsPerDevice);
    std::printf("  ours:  %s  [backup %s, restore %s, next start %s]\n", Text(SpreadOf(oursCpu)).c_str(),
                Text(SpreadOf(oursParts[0])).c_str(), Text(SpreadOf(oursParts[1])).c_str(),
                Text(SpreadOf(oursParts[2])).c_str());
    std::printf("  peer:  %s  [sqlite3 .backup %s, move back %s, load %s]\n", Text(SpreadOf(theirsCpu)).c_str(),
                Text(SpreadOf(theirsParts[0])).c_str(), Text(SpreadOf(theirsParts[1])).c_str(),
                Text(SpreadOf(theirsParts[2])).c_str());
    if (ratios.empty())
        std::printf("  no round gave a ratio\n");
    else
        std::printf("  ratio ours/peer: cpu %s, wall %s (aim <= 1.5)\n", Text(SpreadOf(ratios), "%.2f").c_str(),
                    Text(SpreadOf(wallRatios), "%.2f").c_str());
    const int page = PageRoad(rounds, work, seedFile);
    std::printf("  machine load (1, 5, 15 min): %s\n", BenchRounds::LoadAverage().c_str());
    return ratios.empty() || page != 0 ? 1 : 0;
}
