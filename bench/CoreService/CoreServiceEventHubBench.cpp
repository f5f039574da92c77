// The core's event hub under device-alarm load against a bare strand.
//
// Ours: 100,000 device alarm events posted from 16 threads through
// CoreService::processEvent, with 100 enabled rules on motion alarms in a
// stored schedule that is active every hour, so the rule engine matches
// every starting alarm (half of them) against all 100: 16 rules watch the
// alarming device's channels, so each starting alarm fires exactly one rule,
// the other 84 watch another device. Each rule's only action is an alert
// whose handler, replaced by the benchmark's, counts the firings by rule:
// what is measured is the matching, not the actions, and the count shows it
// happened (one firing per starting alarm, each by the rule that watches
// the alarm's channel, none by the rules of the other device). Every starting alarm also
// becomes an event-log entry queued to the log manager and a panel event for
// the logged-in session, whose handler counts them. Reference: the same
// number of empty handlers posted from 16 threads to a strand over a bare
// 4-thread io_context.
//
// Latency is from the post to the end of the event's work (ours: after the
// rules; the bare strand: the end of its handler); throughput is events
// over the time from the first post to the last event done. Start-up (the
// core's start and set-up, the io_context's threads, the posting threads,
// which wait blocked for the start) is outside the timing on both sides. The two sides run in turn for a number of rounds (first
// argument, default 5, at least 3; a fresh core each round), the side that
// goes first alternating, and each side's process CPU time (getrusage) is
// taken beside its wall time. A round counts only when every event reached
// the end of its work on both sides, the rules fired as said above, the
// session saw one panel event per starting alarm and the log file holds one
// row per starting alarm after the stop; otherwise it prints why and gives
// no ratio. The end prints medians
// and spreads: the ratio of throughputs (ours / bare, aim at least 0.5), the
// ratio of CPU time per event, and our p99 latency (aim at most 20 ms).
//
// The event-log entries wait in memory for the log writer's period, so the
// writer does its work when the core stops: the stop (final flush of the
// 50,000 entries) is timed apart, against sqlite3's own fastest way to
// write the same rows (read back from the core's file, inserted with one
// prepared statement in one transaction into a fresh file with the same
// table and settings). Run with scripts/bench.sh CoreServiceEventHub.

#include "TestSupport.h"

#include <CoreService.h>
#include <EventRuleEngine.h>
#include <UserSession.h>

#include <Events/CoreServiceEvents.h>
#include <Events/DeviceAlarmEvent.h>
#include <Interfaces/ICoreService.h>

#include <QCoreApplication>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <database/DatabaseManager.h>

#include <spdlog/spdlog.h>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int EventCount = 100000;
constexpr int ThreadCount = 16;
constexpr int RuleCount = 100;
constexpr int StartingAlarms = EventCount / 2;
constexpr const char* AlarmingDevice = "bench-device";

// Process CPU seconds (user + system, every thread).
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Result
{
    double seconds = 0;
    double cpuSeconds = 0;
    double p99Micros = 0;
    int done = 0;                // events that reached the end of their work
    int panelEvents = 0;         // ours: panel events the session got
    int fired = 0;          // ours: rule firings
    int firedElsewhere = 0; // ours: firings of rules that watch another device
    int firedAmiss = 0;     // ours: watching rules that fired other than once per starting alarm of their channel
    double stopSeconds = 0;      // ours: Stop with its final flush
    double referenceSeconds = 0; // sqlite3 writing the same rows
    int rows = 0;                // ours: event-log rows after the stop
    int referenceRows = 0;       // rows sqlite3 wrote
    double eventsPerSecond() const { return EventCount / seconds; }
};

// Collects pickup latencies (written on one strand at a time) and signals
// when all have arrived.
class Latencies
{
public:
    Latencies() { m_micros.resize(EventCount); }
    void add(Clock::time_point posted)
    {
        const auto now = Clock::now();
        const int index = m_count.fetch_add(1);
        if (index < EventCount)
            m_micros[index] = std::chrono::duration<double, std::micro>(now - posted).count();
        if (index + 1 == EventCount) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_last = now;
            m_done = true;
            m_changed.notify_all();
        }
    }
    // False when not every event arrived in time.
    bool waitFor(std::chrono::seconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_done; });
    }
    Clock::time_point last()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done ? m_last : Clock::now();
    }
    int count() const { return std::min(m_count.load(), EventCount); }
    double p99()
    {
        std::sort(m_micros.begin(), m_micros.end());
        return m_micros[static_cast<std::size_t>(EventCount * 0.99)];
    }

private:
    std::vector<double> m_micros;
    std::atomic<int> m_count{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Clock::time_point m_last;
    bool m_done = false;
};

// Posts EventCount items from ThreadCount threads; `post(i)` posts one.
// The threads are made first and wait, blocked, for the start, so that
// neither their making nor any spinning falls into the measured time.
template <class Post>
Clock::time_point PostFromThreads(Post post)
{
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool go = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        threads.emplace_back([&, t] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++waiting;
                changed.notify_all();
                changed.wait(lock, [&] { return go; });
            }
            for (int i = t; i < EventCount; i += ThreadCount)
                post(i);
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return waiting == ThreadCount; });
    }
    const auto start = Clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    changed.notify_all();
    for (auto& thread : threads)
        thread.join();
    return start;
}

// A device alarm that carries the moment it was posted.
struct TimedAlarm : Corvane::Device::DeviceAlarmEvent
{
    Clock::time_point posted;
};

std::map<std::string, EventRule> Rules()
{
    std::map<std::string, EventRule> rules;
    for (int i = 0; i < RuleCount; ++i) {
        EventRule rule;
        rule.eventRuleID = "rule-" + std::to_string(i);
        rule.name = rule.eventRuleID;
        rule.isEnabled = true;
        rule.scheduleID = "always";
        EventRule::Event trigger;
        trigger.type = "MotionDetection";
        EventRuleItemRecord item;
        item.isChannel = true;
        item.deviceID = i < 16 ? AlarmingDevice : "another-device";
        item.channelID = std::to_string(i % 16 + 1);
        trigger.items.insert(item);
        rule.events.push_back(trigger);
        // The alert the benchmark counts (its handler is the benchmark's).
        rule.alertAlarmAction.useAction = true;
        rule.alertAlarmAction.items.insert(item);
        rules[rule.eventRuleID] = rule;
    }
    return rules;
}

// Runs `sql` on `db`; a failure ends the benchmark.
void MustExec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite3: %s: %s\n", sql, error ? error : "?");
        std::exit(1);
    }
}

struct Row
{
    std::string id, type, device, channel, parameters;
    sqlite3_int64 createTime = 0, deviceTime = 0;
    int isStart = 0;
};

// Reads the event log the core wrote and writes it again with sqlite3 into
// a fresh file; returns the seconds of the writing and the row count.
std::pair<double, int> Reference(const std::string& source, const std::string& target)
{
    sqlite3* in = nullptr;
    sqlite3_open_v2(source.c_str(), &in, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(in,
                       "SELECT EVENT_LOG_ID,CREATE_TIME,DEVICE_TIME,TYPE,DEVICE_ID,CHANNEL_ID,IS_START,PARAMETERS "
                       "FROM T_EVENT_LOG ORDER BY ROWID",
                       -1, &select, nullptr);
    std::vector<Row> rows;
    auto text = [&](int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
        return std::string(value ? value : "", static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
    };
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.push_back({text(0), text(3), text(4), text(5), text(7), sqlite3_column_int64(select, 1),
                        sqlite3_column_int64(select, 2), sqlite3_column_int(select, 6)});
    sqlite3_finalize(select);
    sqlite3_close(in);

    sqlite3* out = nullptr;
    sqlite3_open(target.c_str(), &out);
    MustExec(out, "pragma synchronous=NORMAL; pragma journal_mode = WAL;");
    MustExec(out, "CREATE TABLE [T_EVENT_LOG]( [EVENT_LOG_ID] VARCHAR(40) PRIMARY KEY,[CREATE_TIME] INTEGER,"
                  "[DEVICE_TIME] INTEGER,[TYPE] VARCHAR(128),[DEVICE_ID] VARCHAR(40),[CHANNEL_ID] VARCHAR(40),"
                  "[IS_START] BOOLEAN NOT NULL DEFAULT 1,[PARAMETERS] TEXT)");
    const auto start = Clock::now();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(out,
                       "INSERT INTO [T_EVENT_LOG] (EVENT_LOG_ID,CREATE_TIME,DEVICE_TIME,TYPE,DEVICE_ID,CHANNEL_ID,"
                       "IS_START,PARAMETERS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    MustExec(out, "BEGIN");
    for (const Row& row : rows) {
        sqlite3_bind_text(insert, 1, row.id.data(), static_cast<int>(row.id.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, row.createTime);
        sqlite3_bind_int64(insert, 3, row.deviceTime);
        sqlite3_bind_text(insert, 4, row.type.data(), static_cast<int>(row.type.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, row.device.data(), static_cast<int>(row.device.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, row.channel.data(), static_cast<int>(row.channel.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 7, row.isStart);
        sqlite3_bind_text(insert, 8, row.parameters.data(), static_cast<int>(row.parameters.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::fprintf(stderr, "sqlite3: insert failed: %s\n", sqlite3_errmsg(out));
            std::exit(1);
        }
        sqlite3_reset(insert);
    }
    MustExec(out, "COMMIT");
    sqlite3_finalize(insert);
    sqlite3_close(out);
    return {std::chrono::duration<double>(Clock::now() - start).count(), static_cast<int>(rows.size())};
}

// Event-log rows in the core's file.
int LogRows(const std::string& file)
{
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM T_EVENT_LOG", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

Result Ours()
{
    CorvaneTest::TempDir dir;
    CoreServiceOptions options;
    options.dataFolder = QString::fromStdString(dir.path());
    auto core = std::make_shared<CoreService>(options);
    Latencies latencies;
    core->SetEventHandledObserverForTest([&](const std::shared_ptr<EventBase>& event) {
        // A type compare, not a hierarchy search, and no reference counts
        // touched: the bare side's handler has its time at hand.
        if (typeid(*event) == typeid(TimedAlarm))
            latencies.add(static_cast<const TimedAlarm&>(*event).posted);
    });
    core->Start();
    auto setup = std::make_shared<SetupServiceRequest>();
    setup->userID = "5d0f3a52-6a53-4bd5-8f2e-6b8c2a3e9b11";
    setup->password = "digest";
    core->SetupService(setup, {});
    std::atomic<int> panelEvents{0};
    std::vector<std::atomic<int>> firings(RuleCount);
    core->RunOnCommandStrandForTest([&] {
        auto session = std::make_shared<UserSession>(core->DatabaseManagerForTest(), core->LogManagerForTest(), "admin");
        session->SetEventHandler([&](const std::shared_ptr<EventBase>& event) {
            if (typeid(*event) == typeid(ShowEventPanelEvent))
                panelEvents.fetch_add(1, std::memory_order_relaxed);
        });
        core->SetUserSessionForTest(session);
        core->DatabaseManagerForTest()->SaveEventSchedule({"always", "Always", std::string(8 * 24, '1')});
        core->EventRuleManagerForTest()->SetEventRules(Rules());
        core->EventRuleManagerForTest()->SetAlertAlarmActionHandler(
            [&firings](const std::int64_t&, const std::int64_t&, const std::string& ruleName,
                       const EventRule::AlertAlarmAction&) {
                const int index = std::atoi(ruleName.c_str() + 5); // "rule-N"
                if (index >= 0 && index < RuleCount)
                    firings[static_cast<std::size_t>(index)].fetch_add(1, std::memory_order_relaxed);
            });
    });

    // Made ahead so that the measured part is the hub, not the allocation.
    std::vector<std::shared_ptr<TimedAlarm>> alarms(EventCount);
    for (int i = 0; i < EventCount; ++i) {
        auto alarm = std::make_shared<TimedAlarm>();
        alarm->deviceID = AlarmingDevice;
        alarm->channelID = std::to_string(i % 16 + 1);
        alarm->type = "MotionDetection";
        alarm->isChannel = true;
        alarm->data = i % 2 == 0;
        alarms[i] = alarm;
    }
    const double cpu = CpuSeconds();
    const auto start = PostFromThreads([&](int i) {
        alarms[i]->posted = Clock::now();
        core->processEvent(alarms[i]);
    });
    const bool all = latencies.waitFor(std::chrono::seconds(60));
    const auto last = latencies.last();
    Result result;
    result.cpuSeconds = CpuSeconds() - cpu;
    result.seconds = std::chrono::duration<double>(last - start).count();
    result.done = latencies.count();
    result.p99Micros = all ? latencies.p99() : 0;
    const auto stopping = Clock::now();
    core->Stop();
    result.stopSeconds = std::chrono::duration<double>(Clock::now() - stopping).count();
    result.panelEvents = panelEvents.load();
    // Rule i < 16 watches channel i + 1 of the alarming device; alarm k
    // starts when k is even and comes from channel k % 16 + 1.
    std::vector<int> expected(16, 0);
    for (int k = 0; k < EventCount; k += 2)
        ++expected[static_cast<std::size_t>(k % 16)];
    for (int i = 0; i < RuleCount; ++i) {
        const int count = firings[static_cast<std::size_t>(i)].load();
        result.fired += count;
        if (i >= 16)
            result.firedElsewhere += count;
        else if (count != expected[static_cast<std::size_t>(i)])
            ++result.firedAmiss;
    }
    core.reset();
    result.rows = LogRows(dir.file("log.sqlite"));
    const auto [referenceSeconds, rows] = Reference(dir.file("log.sqlite"), dir.file("reference.sqlite"));
    result.referenceSeconds = referenceSeconds;
    result.referenceRows = rows;
    return result;
}

Result Bare()
{
    boost::asio::io_context context;
    auto guard = boost::asio::make_work_guard(context);
    auto strand = boost::asio::make_strand(context);
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] { context.run(); });
    Latencies latencies;
    const double cpu = CpuSeconds();
    const auto start = PostFromThreads([&](int) {
        const auto posted = Clock::now();
        boost::asio::post(strand, [&latencies, posted] { latencies.add(posted); });
    });
    const bool all = latencies.waitFor(std::chrono::seconds(60));
    Result result;
    result.cpuSeconds = CpuSeconds() - cpu;
    result.seconds = std::chrono::duration<double>(latencies.last() - start).count();
    result.done = latencies.count();
    result.p99Micros = all ? latencies.p99() : 0;
    guard.reset();
    context.stop();
    for (auto& worker : workers)
        worker.join();
    return result;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "median (rounds min-max)".
std::string Spread(const std::vector<double>& values, const char* format)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char median[32], range[64];
    std::snprintf(median, sizeof median, format, Median(values));
    const std::string f = std::string(format) + "-" + format;
    std::snprintf(range, sizeof range, f.c_str(), *low, *high);
    return std::string(median) + " (rounds " + range + ")";
}

// Why a round's figures mean nothing, or empty.
std::string Invalid(const Result& ours, const Result& bare)
{
    char why[256];
    if (ours.done != EventCount || bare.done != EventCount) {
        std::snprintf(why, sizeof why, "events done: core %d, bare %d of %d", ours.done, bare.done, EventCount);
        return why;
    }
    if (ours.fired != StartingAlarms || ours.firedElsewhere != 0 || ours.firedAmiss != 0) {
        std::snprintf(why, sizeof why,
                      "the rules fired %d times for %d starting alarms (%d by rules of another device; %d watching "
                      "rules not once per starting alarm of their channel)",
                      ours.fired, StartingAlarms, ours.firedElsewhere, ours.firedAmiss);
        return why;
    }
    if (ours.panelEvents != StartingAlarms) {
        std::snprintf(why, sizeof why, "the session got %d panel events for %d starting alarms", ours.panelEvents,
                      StartingAlarms);
        return why;
    }
    if (ours.rows != StartingAlarms || ours.referenceRows != StartingAlarms) {
        std::snprintf(why, sizeof why, "event-log rows: core %d, sqlite3 %d of %d", ours.rows, ours.referenceRows,
                      StartingAlarms);
        return why;
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn); // the hub's debug line is off, as in the field
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    std::printf("events: %d from %d threads (%d starting alarms), %d rules matched per starting alarm, %d rounds\n",
                EventCount, ThreadCount, StartingAlarms, RuleCount, rounds);
    std::vector<double> ratios, cpuRatios, ourP99, bareP99, stops, references;
    for (int round = 1; round <= rounds; ++round) {
        Result ours, bare;
        // The side that goes first alternates.
        if (round % 2) {
            ours = Ours();
            bare = Bare();
        } else {
            bare = Bare();
            ours = Ours();
        }
        std::printf("round %d (%s first): core hub %9.0f events/s cpu %6.2f us/event p99 %7.1f ms | bare strand "
                    "%9.0f events/s cpu %6.2f us/event p99 %7.1f ms\n",
                    round, round % 2 ? "core" : "bare", ours.eventsPerSecond(), ours.cpuSeconds * 1e6 / EventCount,
                    ours.p99Micros / 1000, bare.eventsPerSecond(), bare.cpuSeconds * 1e6 / EventCount,
                    bare.p99Micros / 1000);
        std::printf("         rules fired %d times (%d by the rules of another device, %d watching rules amiss)\n",
                    ours.fired, ours.firedElsewhere, ours.firedAmiss);
        std::printf("         stop with final flush of %d event-log rows %7.1f ms | sqlite3 writing them %7.1f ms\n",
                    ours.rows, ours.stopSeconds * 1000, ours.referenceSeconds * 1000);
        const std::string why = Invalid(ours, bare);
        if (!why.empty()) {
            std::printf("         no ratio for this round: %s\n", why.c_str());
            continue;
        }
        ratios.push_back(ours.eventsPerSecond() / bare.eventsPerSecond());
        cpuRatios.push_back(ours.cpuSeconds / bare.cpuSeconds);
        ourP99.push_back(ours.p99Micros / 1000);
        bareP99.push_back(bare.p99Micros / 1000);
        stops.push_back(ours.stopSeconds * 1000);
        references.push_back(ours.referenceSeconds * 1000);
        std::printf("         ratio %.3f, cpu ratio %.2f\n", ratios.back(), cpuRatios.back());
    }
    if (ratios.size() < 3) {
        std::printf("no ratio: only %zu of %d rounds did all the work\n", ratios.size(), rounds);
        return 1;
    }
    std::printf("median ratio (core / bare throughput): %s (aim >= 0.5)\n", Spread(ratios, "%.3f").c_str());
    std::printf("median CPU time per event (core / bare): %s\n", Spread(cpuRatios, "%.2f").c_str());
    std::printf("median p99 latency to the end of the work: core %s ms (aim <= 20 ms); bare %s ms\n",
                Spread(ourP99, "%.1f").c_str(), Spread(bareP99, "%.1f").c_str());
    std::printf("median stop with final flush of %d rows: core %s ms, sqlite3 %s ms, ratio %.2f\n", StartingAlarms,
                Spread(stops, "%.1f").c_str(), Spread(references, "%.1f").c_str(),
                Median(stops) / Median(references));
    return 0;
}
