// The event log table against the sqlite3 tool over one log.sqlite of
// 1,000,000 event rows (30 days, 4 devices x 16 channels, 20 types, two
// parameters each), written by the core's own table class and read back
// through the real core. Median of 5, order alternated:
//  1. searchFromDB over the 30 days for 8 channels and 5 types, then
//     sort(2, descending), until the first 50 rows' data() is read; against
//     sqlite3 running the core's SELECT for that request, ordered by
//     DEVICE_ID DESC, CHANNEL_ID DESC, output discarded;
//  2. a search of 100,000 rows and its exportCSV, both timed (searchFromDB
//     until the rows are installed, then exportCSV until its worker says
//     the file is written); against sqlite3 -csv
//     running the query and writing the same rows' columns to a file. The
//     export of the already installed rows alone is printed beside it, as
//     the share of ours that the writing takes (sqlite3 has no such part);
//  3. while the whole 1,000,000 rows are built on the worker, how late a
//     16 ms timer on the GUI thread fires (p99).
// Wall-clock and CPU times (user plus system: of the whole process for ours,
// of the sqlite3 child for the tool); the machine's load average is printed
// with them. Run by hand: scripts/bench.sh LogTablesBench.

#include <Locale/LocalTimeZone.h>
#include <EventLogViewModel.h>

#include <CoreService.h>
#include <Crypto/PasswordDigest.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <database/EventLogTable.h>
#include <database/LogDatabase.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::Core;

namespace {

constexpr int RowCount = 1000000;
constexpr std::int64_t Start = 1700000000000LL;
constexpr std::int64_t Span = 30LL * 86400000LL;
constexpr const char* DeviceIds[] = {"dev-a", "dev-b", "dev-c", "dev-d"};
constexpr const char* AdminId = "7d0c5b1e-3f2a-4c8b-9e6d-5a4b3c2d1e0f";
constexpr const char* AdminPassword = "bench-pw";

std::string TypeName(int i)
{
    return "BenchEvent." + std::to_string(i % 20);
}

// Sleeps in the event loop until `done` holds: what it waits for arrives as
// an event (a queued reply or signal), and a waiter that polled instead would
// take one of the two pinned cores from the threads being measured. A slow
// timer bounds each sleep, so a condition set without an event is still seen.
bool Wait(const std::function<bool()>& done, int ms = 600000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void Populate(const QString& folder)
{
    LogDatabase database;
    if (!database.Open(folder))
        return;
    database.Run([&] {
        for (int batch = 0; batch < RowCount; batch += 10000) {
            database.Transaction();
            for (int i = batch; i < batch + 10000; ++i) {
                EventLog log;
                log.eventLogID = "e-" + std::to_string(i);
                log.serviceUtcTimeMsec = Start + Span * i / RowCount;
                log.deviceUtcTimeMsec = log.serviceUtcTimeMsec - 20;
                log.type = TypeName(i);
                log.deviceID = DeviceIds[i % 4];
                log.channelID = std::to_string(i / 4 % 16 + 1);
                log.sourceParameters = {{"Channel", log.channelID}};
                log.dataParameters = {{"State", i % 2 ? "True" : "False"}};
                database.GetEventLogTable().Save(log);
            }
            database.Commit();
        }
    });
    database.Close();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Spread(const std::vector<double>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *high - *low;
}

// User plus system CPU time in ms: of this process (every thread: the core,
// the bridge, the worker, the GUI thread) or of its waited-for children.
double CpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Cost
{
    double wallMs = -1;
    double cpuMs = -1;
};

// Runs sqlite3 with `sql`, stdout to `output`; wall and CPU milliseconds,
// -1 on failure.
Cost RunSqlite(const QString& database, const QStringList& options, const QString& sql, const QString& output)
{
    QProcess process;
    process.setStandardOutputFile(output);
    const double cpuBefore = CpuMs(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("sqlite3"), QStringList(options) << database << sql);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return {};
    return {timer.nsecsElapsed() / 1e6, CpuMs(RUSAGE_CHILDREN) - cpuBefore};
}

// Medians, spreads and the ratio of both sides' wall and CPU times.
void PrintCosts(const char* what, const std::vector<Cost>& ours, const std::vector<Cost>& peer, double target)
{
    auto wall = [](const std::vector<Cost>& costs) {
        std::vector<double> values;
        for (const Cost& cost : costs)
            values.push_back(cost.wallMs);
        return values;
    };
    auto cpu = [](const std::vector<Cost>& costs) {
        std::vector<double> values;
        for (const Cost& cost : costs)
            values.push_back(cost.cpuMs);
        return values;
    };
    std::printf("%s\n  wall: ours median %.1f ms (spread %.1f), sqlite3 median %.1f ms (spread %.1f), ratio %.2f "
                "(target <= %.1f)\n  cpu:  ours median %.1f ms (spread %.1f), sqlite3 median %.1f ms (spread %.1f), "
                "ratio %.2f\n",
                what, Median(wall(ours)), Spread(wall(ours)), Median(wall(peer)), Spread(wall(peer)),
                Median(wall(ours)) / Median(wall(peer)), target, Median(cpu(ours)), Spread(cpu(ours)),
                Median(cpu(peer)), Spread(cpu(peer)), Median(cpu(ours)) / Median(cpu(peer)));
}

bool Failed(const std::vector<Cost>& costs)
{
    return std::any_of(costs.begin(), costs.end(), [](const Cost& cost) { return cost.wallMs < 0; });
}

QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QStringLiteral("?");
}

} // namespace

int main(int argc, char** argv)
{
    // As the programs do at their start.
    Corvane::PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path();
    std::printf("building log.sqlite of %d rows ...\n", RowCount);
    std::fflush(stdout);
    Populate(folder);
    const QString databaseFile = folder + QStringLiteral("/log.sqlite");

    CoreServiceOptions options;
    options.dataFolder = folder;
    auto core = std::make_shared<CoreService>(options);
    QCoreServiceManager bridge(core);
    bridge.Start();
    QObject receiver;
    auto setup = std::make_shared<SetupServiceRequest>();
    setup->userID = AdminId;
    setup->password = Corvane::PasswordDigest(AdminId, AdminPassword);
    bool setupDone = false;
    bridge.RequestToCoreService(&ICoreService::SetupService, &receiver, setup,
                                [&](const QCoreServiceReplyPtr&) { setupDone = true; });
    Wait([&] { return setupDone; });
    QCoreServiceReplyPtr login;
    bridge.Login(QStringLiteral("admin"), QString::fromStdString(Corvane::PasswordDigest(AdminId, AdminPassword)), true,
                 &receiver, [&](const QCoreServiceReplyPtr& reply) { login = reply; });
    if (!Wait([&] { return !login.isNull(); }) || !login->isSuccess()) {
        std::printf("login failed; no figures\n");
        return 1;
    }

    // 1. Search, sort by device name, first 50 rows.
    const QStringList channels{"dev-a_1", "dev-a_2", "dev-b_3", "dev-b_4", "dev-c_5", "dev-c_6", "dev-d_7", "dev-d_8"};
    const QStringList types{"BenchEvent.0", "BenchEvent.1", "BenchEvent.2", "BenchEvent.3", "BenchEvent.4"};
    QStringList pairs;
    for (const QString& channel : channels) {
        const QStringList parts = channel.split(QLatin1Char('_'));
        pairs << QStringLiteral("(DEVICE_ID='%1' AND CHANNEL_ID='%2')").arg(parts[0], parts[1]);
    }
    const QString select =
        QStringLiteral("SELECT EVENT_LOG_ID,CREATE_TIME,DEVICE_TIME,TYPE,DEVICE_ID,CHANNEL_ID,IS_START,PARAMETERS "
                       "FROM T_EVENT_LOG WHERE CREATE_TIME>=%1 AND CREATE_TIME<=%2 AND TYPE IN ('%3') AND (%4) "
                       "ORDER BY DEVICE_ID DESC, CHANNEL_ID DESC;")
            .arg(Start)
            .arg(Start + Span)
            .arg(types.join(QStringLiteral("','")), pairs.join(QStringLiteral(" OR ")));
    std::vector<Cost> ours, peer;
    int oursRows = 0;
    for (int round = 0; round < 10; ++round) {
        if (round % 2 == 0) {
            EventLogViewModel model(&bridge);
            QSignalSpy finished(&model, &EventLogViewModel::searchFinished);
            const double cpuBefore = CpuMs(RUSAGE_SELF);
            QElapsedTimer timer;
            timer.start();
            model.searchFromDB(QDateTime::fromMSecsSinceEpoch(Start), QDateTime::fromMSecsSinceEpoch(Start + Span), false,
                               channels, false, types);
            Wait([&] { return finished.count() > 0; });
            model.sort(2, Qt::DescendingOrder);
            for (int row = 0; row < std::min(50, model.rowCount()); ++row)
                for (int column = 0; column < 5; ++column)
                    model.data(model.index(row, column));
            ours.push_back({timer.nsecsElapsed() / 1e6, CpuMs(RUSAGE_SELF) - cpuBefore});
            oursRows = model.rowCount();
        } else {
            peer.push_back(RunSqlite(databaseFile, {}, select, QStringLiteral("/dev/null")));
        }
    }
    const QString countSql = QString(select).replace(
        QStringLiteral("SELECT EVENT_LOG_ID,CREATE_TIME,DEVICE_TIME,TYPE,DEVICE_ID,CHANNEL_ID,IS_START,PARAMETERS"),
        QStringLiteral("SELECT count(*)"));
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {databaseFile, countSql});
    count.waitForFinished();
    const int peerRows = count.readAllStandardOutput().trimmed().toInt();
    std::printf("load average: %s\n", qPrintable(LoadAverage()));
    if (oursRows != peerRows || oursRows == 0 || Failed(peer)) {
        std::printf("search: rows differ (ours %d, sqlite3 %d) or sqlite3 failed; no ratio\n", oursRows, peerRows);
    } else {
        const std::string what = "search+sort+50 rows (" + std::to_string(oursRows) + " rows):";
        PrintCosts(what.c_str(), ours, peer, 1.2);
    }

    // 2. CSV of 100,000 rows: the first 3 days hold 100,000 rows. Ours
    // searches and exports; sqlite3 queries and writes.
    const std::int64_t csvEnd = Start + Span * 100000 / RowCount - 1;
    const QString csvSql = QStringLiteral("SELECT CREATE_TIME,DEVICE_ID,TYPE,PARAMETERS FROM T_EVENT_LOG WHERE "
                                          "CREATE_TIME>=%1 AND CREATE_TIME<=%2 ORDER BY CREATE_TIME DESC;")
                               .arg(Start)
                               .arg(csvEnd);
    auto lines = [](const QString& path) {
        QFile file(path);
        int n = 0;
        if (file.open(QIODevice::ReadOnly))
            n = file.readAll().count('\n');
        return n;
    };
    std::vector<Cost> oursCsv, peerCsv, oursExportOnly;
    int oursRowsShown = 0;
    int oursLines = -1;
    bool exportsOk = true;
    bool linesAgree = true;
    for (int round = 0; round < 10; ++round) {
        if (round % 2 == 0) {
            QFile::remove(folder + QStringLiteral("/ours.csv"));
            EventLogViewModel exporter(&bridge);
            QSignalSpy exported(&exporter, &EventLogViewModel::searchFinished);
            QSignalSpy fileDone(&exporter, &EventLogViewModel::exportFinished);
            const double cpuBefore = CpuMs(RUSAGE_SELF);
            QElapsedTimer timer;
            timer.start();
            exporter.searchFromDB(QDateTime::fromMSecsSinceEpoch(Start), QDateTime::fromMSecsSinceEpoch(csvEnd), true,
                                  {}, true, {});
            Wait([&] { return exported.count() > 0; });
            const double searchedCpu = CpuMs(RUSAGE_SELF);
            const qint64 searchedWall = timer.nsecsElapsed();
            // The file is written on a worker: done when it says so.
            const bool started = exporter.exportCSV(folder, QStringLiteral("ours.csv"));
            const bool finished = started && Wait([&] { return fileDone.count() > 0; });
            const double endCpu = CpuMs(RUSAGE_SELF);
            exportsOk = exportsOk && finished && fileDone.first().at(0).toBool();
            oursCsv.push_back({timer.nsecsElapsed() / 1e6, endCpu - cpuBefore});
            oursExportOnly.push_back({(timer.nsecsElapsed() - searchedWall) / 1e6, endCpu - searchedCpu});
            oursRowsShown = exporter.rowCount();
            const int written = lines(folder + "/ours.csv") - 1; // without the header
            linesAgree = linesAgree && (oursLines < 0 || written == oursLines);
            oursLines = written;
        } else {
            peerCsv.push_back(RunSqlite(databaseFile, {QStringLiteral("-csv")}, csvSql, folder + "/peer.csv"));
        }
    }
    // The parameters are stored as JSON with line breaks, so sqlite3's CSV
    // has several lines a row: its rows are counted by the same query.
    QProcess csvCount;
    csvCount.start(QStringLiteral("sqlite3"),
                   {databaseFile, QString(csvSql).replace(QStringLiteral("SELECT CREATE_TIME,DEVICE_ID,TYPE,PARAMETERS"),
                                                          QStringLiteral("SELECT count(*)"))});
    csvCount.waitForFinished();
    const int peerLines = csvCount.readAllStandardOutput().trimmed().toInt();
    const bool peerWrote = QFileInfo(folder + "/peer.csv").size() > 0;
    if (!exportsOk || oursRowsShown != 100000 || oursLines != peerLines || !linesAgree || !peerWrote
        || Failed(peerCsv)) {
        std::printf("csv: an export of ours %s; rows shown %d, ours %d lines, sqlite3 %d rows, its file %s%s; no "
                    "ratio\n",
                    exportsOk ? "did not fail" : "failed or did not end", oursRowsShown, oursLines, peerLines,
                    peerWrote ? "written" : "empty", Failed(peerCsv) ? ", sqlite3 failed" : "");
    } else {
        const std::string what = "search + exportCSV of " + std::to_string(oursLines) +
                                 " rows (sqlite3 -csv: the query and the file):";
        PrintCosts(what.c_str(), oursCsv, peerCsv, 1.5);
        std::vector<double> exportWall, exportCpu;
        for (const Cost& cost : oursExportOnly) {
            exportWall.push_back(cost.wallMs);
            exportCpu.push_back(cost.cpuMs);
        }
        std::printf("  of which ours' exportCSV of the installed rows: wall median %.1f ms (spread %.1f), cpu median "
                    "%.1f ms (spread %.1f)\n",
                    Median(exportWall), Spread(exportWall), Median(exportCpu), Spread(exportCpu));
    }

    // 3. The GUI thread while the worker builds 1,000,000 rows.
    EventLogViewModel whole(&bridge);
    QSignalSpy wholeDone(&whole, &EventLogViewModel::searchFinished);
    QSignalSpy wholeStarted(&whole, &EventLogViewModel::searchStarted);
    std::vector<double> late;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(16);
    qint64 expected = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        late.push_back(std::max<qint64>(0, now - expected) / 1e6);
        expected = now + 16000000;
    });
    whole.searchFromDB(QDateTime::fromMSecsSinceEpoch(Start), QDateTime::fromMSecsSinceEpoch(Start + Span), true, {},
                       true, {});
    clock.start();
    expected = 16000000;
    tick.start();
    Wait([&] { return wholeDone.count() > 0; });
    tick.stop();
    // The install itself (one model reset) is part of the GUI thread's work.
    std::sort(late.begin(), late.end());
    if (whole.rowCount() != RowCount || late.empty()) {
        std::printf("build: %d rows shown, %zu ticks; no figure\n", whole.rowCount(), late.size());
    } else {
        std::printf("while %d rows were built: %zu ticks, p99 lateness %.1f ms, max %.1f ms (target p99 < 16)\n",
                    RowCount, late.size(), late[late.size() * 99 / 100], late.back());
    }
    bridge.Stop();
    return 0;
}
