/*
 * Runs a log manager over a temporary folder and gives tests several ways to see what it wrote.
 * The constructor builds the manager on the harness's pool but does not open the database; a test
 * calls OpenDatabase itself. From then on a test sets the clock, lets the manager flush and reads
 * the rows back through the sqlite tool, the manager's own query or, after closing, a second
 * connection. Since flushing happens on other threads, row counts are polled for and not checked
 * once.
 */
#pragma once

// A log manager on a real "log.sqlite" in a fresh folder, on a small pool of
// its own, with a settable clock and a short flush period.

#include "../database/SqliteTestConnection.h"

#include <LogManager.h>
#include <database/AuditLogTable.h>
#include <database/LogDatabase.h>
#include <LogManagerQueries.h>
#include <ThreadPool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneTest {

// Runs the condition on the calling thread about every 10 ms. The last check after the deadline
// catches a condition that came true during the final sleep, and makes a zero timeout still test
// once.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Removes every blank outside strings, so an indented JSON text compares
// with a compact one.
inline std::string CompactJson(const std::string& text)
{
    std::string out;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out += c;
            // An escaped character is copied together with its backslash, so the quote in "x \" y"
            // does not end the string and the blanks around it stay.
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            out += c;
        }
    }
    return out;
}

struct LogManagerHarness
{
    // With startPool false the pool stays idle until the test starts it, which holds back work
    // posted to it.
    explicit LogManagerHarness(std::chrono::milliseconds flushPeriod = std::chrono::milliseconds(50),
                               bool startPool = true, int maxFlushAttempts = 6,
                               std::chrono::milliseconds closeTimeout = std::chrono::milliseconds(2000))
        : pool(2)
    {
        Corvane::Core::LogManagerOptions options;
        options.flushPeriod = flushPeriod;
        options.closeTimeout = closeTimeout;
        options.maxFlushAttempts = maxFlushAttempts;
        options.directory = QString::fromStdString(dir.path());
        // The callback keeps a pointer to this harness, so the harness must stay in place and
        // outlive the manager.
        options.clock = [this] { return clock.load(); };
        manager = std::make_shared<Corvane::Core::LogManager>(pool.ioContext(), options);
        if (startPool)
            pool.start();
    }

    ~LogManagerHarness()
    {
        // The manager closes while the pool can still run its work; the pool is stopped last. The
        // check allows for a test that has already reset the manager.
        if (manager)
            manager->Close();
        manager.reset();
        pool.stop();
    }

    std::string DatabasePath() const { return dir.file("log.sqlite"); }
    // The tool waits for the manager's write lock instead of failing at once.
    std::string Sql(const std::string& statements) const
    {
        return Sqlite3(DatabasePath(), ".timeout 3000\n" + statements);
    }
    // The table name is pasted into the statement as it stands, and stoi throws if the tool's
    // output does not begin with a number.
    int Count(const std::string& table) const { return std::stoi(Sql("SELECT count(*) FROM " + table + ";")); }

    std::shared_ptr<Corvane::Core::GetAuditLogResponse> Audit(std::int64_t from = 0,
                                                              std::int64_t to = INT64_MAX)
    {
        auto request = std::make_shared<Corvane::Core::GetAuditLogRequest>();
        request->fromTime = from;
        request->toTime = to;
        std::promise<std::shared_ptr<Corvane::ResponseBase>> answer;
        // The callback fills the promise and the calling thread waits on its future, which makes a
        // plain call out of the asynchronous query. The promise is captured by reference, so it
        // has to outlive the callback.
        manager->GetAuditLog(request, [&](const std::shared_ptr<Corvane::ResponseBase>& r) { answer.set_value(r); });
        auto future = answer.get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        return std::static_pointer_cast<Corvane::Core::GetAuditLogResponse>(future.get());
    }

    // Reads T_AUDIT_LOG through a connection of its own (oldest first); for
    // use after the manager closed.
    std::vector<Corvane::Core::AuditLog> ReadAuditTable() const
    {
        Corvane::Core::LogDatabase database;
        EXPECT_TRUE(database.Open(QString::fromStdString(dir.path())));
        auto logs = std::make_shared<std::vector<Corvane::Core::AuditLog>>();
        database.Run([&] { database.GetAuditLogTable().Get(INT64_MIN, INT64_MAX, logs); });
        database.Close();
        // Get lists the newest row first; copying from the back gives the oldest first.
        return {logs->rbegin(), logs->rend()};
    }

    // Members are destroyed in reverse order, so the folder outlives the manager and the pool that
    // work in it. The clock is atomic because pool threads read it while the test sets it.
    TempDir dir;
    std::atomic<std::int64_t> clock{1700000000000};
    Corvane::ThreadPool pool;
    std::shared_ptr<Corvane::Core::LogManager> manager;
};

} // namespace CorvaneTest
