/*
 * Runs a core service over a fresh temporary folder for each test and turns its asynchronous
 * answers into calls that block. A request goes in with a handler from a Trace; the core's threads
 * add the answer or event under the trace's mutex, and the test waits there for it. State inside
 * the core is read by running a lambda on its command strand and copying the result out. A derived
 * fixture can step in twice: ExtraSql changes the database before the core exists, and BeforeStart
 * acts on the finished set-up just before Start.
 */
#pragma once

// A started core service over a data folder that holds the scenario of the
// database tests, with a settable wall clock for the login lock-out, timer
// periods long enough that the tests drive the timer jobs themselves, and
// the published events collected in order.

#include "../database/DatabaseManagerTestSupport.h"
#include "Support/FakeDeviceClient.h"

#include <CoreService.h>
#include <UserSession.h>
#include <database/AuditLogTable.h>
#include <database/DatabaseManager.h>
#include <database/LogDatabase.h>
#include <database/SystemLogTable.h>

#include <Events/EventBase.h>
#include <Requests/ServiceRequests.h>
#include <Responses/ServiceResponses.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneUsersTest {

using namespace std::chrono_literals;
using CorvaneTest::TempDir;

// Collects answers, and keeps one ordered trace of answers and events so a
// test can see which came first.
class Trace
{
public:
    // The returned function points at this Trace, which must therefore outlive its use by the
    // core. Answer and label are added under one lock, so whoever sees the answer also finds its
    // line.
    Corvane::ResponseHandler handler(const std::string& label)
    {
        return [this, label](const std::shared_ptr<Corvane::ResponseBase>& response) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_answers.push_back(response);
            m_lines.push_back(label);
            m_changed.notify_all();
        };
    }
    std::function<void(const std::shared_ptr<Corvane::EventBase>&)> eventHandler()
    {
        return [this](const std::shared_ptr<Corvane::EventBase>& event) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(event);
            m_lines.push_back(event->EventTypeName());
            m_changed.notify_all();
        };
    }
    // `n` counts answers from 1 over the whole life of the trace: wait(2) returns the second one,
    // even if it came long ago. The result is null on a timeout and also when that answer is not a
    // Response, so callers check it before use. `n` must not be 0.
    template <class Response = Corvane::ResponseBase>
    std::shared_ptr<Response> wait(std::size_t n = 1, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [&] { return m_answers.size() >= n; }))
            return nullptr;
        return std::dynamic_pointer_cast<Response>(m_answers[n - 1]);
    }
    // `n` is the total since the trace was made, answers and events together. To wait for new
    // lines, add their number to the size taken before the request.
    bool waitLines(std::size_t n, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_lines.size() >= n; });
    }
    // The readers return copies, so a test can go through them without the lock while the core
    // keeps adding.
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    std::vector<std::shared_ptr<Corvane::EventBase>> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::size_t answerCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<Corvane::ResponseBase>> m_answers;
    std::vector<std::shared_ptr<Corvane::EventBase>> m_events;
    std::vector<std::string> m_lines;
};

class CoreUsersFixture : public ::testing::Test
{
protected:
    // Statements run on the scenario database before the core starts.
    virtual std::string ExtraSql() const { return {}; }
    // By now the scenario is written and the clock and observer are set, but the core has not
    // started.
    virtual void BeforeStart() {}

    void SetUp() override
    {
        CorvaneTest::WriteScenario(m_dir);
        const std::string extra = ExtraSql();
        // The pieces are joined without separators, so ExtraSql must end its last statement with a
        // semicolon. The transaction applies the statements together.
        if (!extra.empty())
            CorvaneTest::Sqlite3(CorvaneTest::ManagementPath(m_dir), "BEGIN;" + extra + "COMMIT;");

        Corvane::Core::CoreServiceOptions options;
        options.dataFolder = QString::fromStdString(m_dir.path());
        options.timings.deviceReleaseWait = 500ms;
        options.timings.deviceReleasePoll = 10ms;
        m_core = std::make_shared<Corvane::Core::CoreService>(options);
        Corvane::Core::CoreService::TimerPeriods periods;
        periods.bookmarkMigrationFirst = 1h;
        periods.bookmarkMigration = 1h;
        periods.logAutoRemove = 1h;
        periods.alarmOutAction = 1h;
        // Periods, clock and observer are set before Start, so the core never runs with its own
        // values and no early event is missed.
        m_core->SetTimerPeriodsForTest(periods);
        m_core->SetLoginClockForTest([this] { return m_seconds.load(); });
        m_core->SetEventObserverForTest(m_published.eventHandler());
        BeforeStart();
        m_core->Start();
    }

    void TearDown() override
    {
        // The core is missing if the set-up failed early, and already stopped if a test read the
        // log tables.
        if (m_core && m_core->IsRunning())
            m_core->Stop();
        // m_seconds and m_published are declared after m_core and would be destroyed before it,
        // while the core holds callbacks into both. Releasing it here avoids that order.
        m_core.reset();
    }

    // An empty job returns only when its turn on the strand has come, so the jobs queued before it
    // are done by then.
    void Drain() { m_core->RunOnCommandStrandForTest([] {}); }

    // The names of the events the hub processed so far, in order.
    std::vector<std::string> Published()
    {
        // Jobs run during the first pass can queue further ones behind it; the second pass waits
        // for those.
        Drain();
        Drain();
        std::vector<std::string> names;
        for (const auto& event : m_published.events())
            names.push_back(event->EventTypeName());
        return names;
    }

    // Returns null if no LoginResponse comes within the 5 seconds of Trace::wait. With isHashed
    // set, `password` is the digest itself.
    std::shared_ptr<Corvane::Core::LoginResponse> Login(const std::string& id, const std::string& password,
                                                        bool isHashed = false)
    {
        auto request = std::make_shared<Corvane::Core::LoginRequest>();
        request->userName = id;
        request->password = password;
        request->isHashed = isHashed;
        Trace trace;
        m_core->Login(request, trace.handler("login"));
        return trace.wait<Corvane::Core::LoginResponse>();
    }

    // The scenario's administrator ("admin", stored digest "digest-admin").
    void LoginAdmin()
    {
        auto answer = Login("admin", "digest-admin", true);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->errorCode, Corvane::ErrorCode::Success);
    }

    // The tests take an empty result to mean that nobody is logged in.
    std::string SessionLoginID()
    {
        std::string id;
        m_core->RunOnCommandStrandForTest([&] { id = m_core->UserSessionForTest()->GetLoginID(); });
        return id;
    }

    // The result is null or points to the caller's `copy`, never to the core's own record, which
    // may change once the strand moves on. If there is no record, `copy` keeps its earlier
    // contents.
    const Corvane::Core::LoginLockInfo* LockOf(const std::string& id, Corvane::Core::LoginLockInfo& copy)
    {
        bool found = false;
        m_core->RunOnCommandStrandForTest([&] {
            if (const auto* info = m_core->LoginLocksForTest().Find(id)) {
                copy = *info;
                found = true;
            }
        });
        return found ? &copy : nullptr;
    }

    // Stops the core so the log manager writes what it holds, then reads
    // the data folder's log database.
    std::vector<Corvane::Core::AuditLog> AuditTableAfterStop()
    {
        if (m_core->IsRunning())
            m_core->Stop();
        Corvane::Core::LogDatabase database;
        EXPECT_TRUE(database.Open(QString::fromStdString(m_dir.path())));
        auto logs = std::make_shared<std::vector<Corvane::Core::AuditLog>>();
        database.Run([&] { database.GetAuditLogTable().Get(INT64_MIN, INT64_MAX, logs); });
        database.Close();
        // Turns the table's order round, so the oldest entry comes first.
        return {logs->rbegin(), logs->rend()};
    }

    // The same for the system log, every entry, newest first.
    std::vector<Corvane::Core::EventLog> SystemTableAfterStop()
    {
        if (m_core->IsRunning())
            m_core->Stop();
        Corvane::Core::LogDatabase database;
        EXPECT_TRUE(database.Open(QString::fromStdString(m_dir.path())));
        auto request = std::make_shared<Corvane::Core::GetSystemLogRequest>();
        request->fromTime = INT64_MIN;
        request->toTime = INT64_MAX;
        // The time range and these three flags together switch off the filtering, so that no entry
        // is left out.
        request->includeService = true;
        request->allChannel = true;
        request->allEvent = true;
        auto logs = std::make_shared<std::vector<Corvane::Core::EventLog>>();
        database.Run([&] { database.GetSystemLogTable().Get(request, logs); });
        database.Close();
        return *logs;
    }

    // Declared first and so destroyed last, after everything that uses the folder.
    TempDir m_dir;
    std::shared_ptr<Corvane::Core::CoreService> m_core;
    // The login clock in seconds. Only the tests move it, and it is atomic because the core reads
    // it from its own threads.
    std::atomic<std::int64_t> m_seconds{1700000000};
    Trace m_published;
};

} // namespace CorvaneUsersTest
