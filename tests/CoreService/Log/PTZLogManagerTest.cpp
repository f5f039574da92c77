/*
 * Checks how single PTZ commands are gathered into one audit entry per burst. Each command is
 * stamped with the test's clock and extends the open burst of its session and channel; a repeated
 * sweep closes the burst once its last command is five seconds old. Tests move the clock by hand
 * and then wait in real time for a sweep and the log manager's flush to bring the row into the
 * file.
 */
#include "LogTestSupport.h"

#include <LogManagerAuditRecords.h>
#include <PTZLogManager.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;
using namespace std::chrono_literals;
using CorvaneTest::LogManagerHarness;
using CorvaneTest::WaitUntil;

namespace {

constexpr std::int64_t T0 = 1700000000000;

// A PTZ aggregator on the harness's log manager and clock, sweeping every
// 10 ms of real time while the test moves the clock by hand.
struct PtzFixture : ::testing::Test
{
    PtzFixture()
    {
        h.clock = T0;
        EXPECT_TRUE(h.manager->OpenDatabase());
        PTZLogManagerOptions options;
        options.sweepPeriod = 10ms;
        // The manager reads the same clock, so one assignment moves the time for both.
        options.clock = [this] { return h.clock.load(); };
        ptz = std::make_shared<PTZLogManager>(h.manager, h.pool.ioContext(), options);
        ptz->Start();
    }
    // Runs before the members are destroyed, so sweeping ends while the manager and the pool still
    // exist. One test has called Stop already, so a second call must do no harm.
    ~PtzFixture() override
    {
        ptz->Stop();
        ptz.reset();
    }

    // Sends one command at `time` and waits until the strand took it.
    void Command(std::int64_t time, const std::string& session = "s1", const std::string& channel = "1")
    {
        // AddLog takes no time argument, so the clock has to be set first.
        h.clock = time;
        ptz->AddLog(session, "alice", "127.0.0.1", "dev", channel);
        // The count is dropped; the call is made for its wait, so that a later change of the clock
        // cannot overtake this command.
        ptz->PendingEntries();
    }

    std::vector<AuditLog> Entries() { return *h.Audit()->auditLogs; }

    LogManagerHarness h;
    std::shared_ptr<PTZLogManager> ptz;
};

} // namespace

TEST_F(PtzFixture, CommandsOneSecondApartMakeOneEntrySpanningTheBurst)
{
    // The 21 commands span 20 seconds, far more than five, yet stay one burst because the quiet
    // time counts from the last command and not from the first.
    for (int i = 0; i <= 20; ++i)
        Command(T0 + i * 1000);
    h.clock = T0 + 20000 + 5000; // quiet for five seconds
    ASSERT_TRUE(WaitUntil([&] { return h.Count("T_AUDIT_LOG") == 1; }));
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    const AuditLog& log = entries[0];
    EXPECT_EQ(log.actionType, "PTZ Control");
    EXPECT_EQ(log.sessionID, "s1");
    EXPECT_EQ(log.userName, "alice");
    EXPECT_EQ(log.itemType, 2u);
    EXPECT_EQ(log.itemID, "1");
    EXPECT_EQ(log.parentID, "dev");
    // The entry is dated by the first command, not by the time it was written.
    EXPECT_EQ(log.createTime, T0);
    const auto range = ReadUtcTimeRange(log.action);
    EXPECT_EQ(range.startUtcTimeMsec, T0);
    EXPECT_EQ(range.endUtcTimeMsec, T0 + 20000);
}

TEST_F(PtzFixture, GapsDecideWhetherCommandsMerge)
{
    struct Case { std::int64_t gap; std::size_t entries; };
    // The limit lies between 4999 and 5000: a gap of exactly five seconds already starts a new
    // entry.
    const Case cases[] = {{4000, 1}, {4999, 1}, {5000, 2}, {6000, 2}};
    std::int64_t base = T0;
    int expectedRows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        // A session of its own keeps each case from merging with the one before.
        const std::string session = "gap" + std::to_string(c.gap);
        Command(base, session);
        h.clock = base + c.gap; // sweeps run at this time before the second command
        if (c.entries == 2) {
            ASSERT_TRUE(WaitUntil([&] { return ptz->PendingEntries() == 0; })) << "the sweep closes the burst";
        } else {
            // That nothing happens cannot be waited for, so the test gives the 10 ms sweep time
            // for several runs and then looks.
            std::this_thread::sleep_for(50ms); // several sweeps
            ASSERT_EQ(ptz->PendingEntries(), 1u) << "the sweep keeps the burst open";
        }
        Command(base + c.gap, session);
        // A hundred seconds later the burst still open is closed as well. The rows add up over the
        // cases to 1, 2, 4 and 6.
        h.clock = base + c.gap + 100000;
        expectedRows += static_cast<int>(c.entries);
        ASSERT_TRUE(WaitUntil([&] { return h.Count("T_AUDIT_LOG") == expectedRows; }));
        // Further than the 106 seconds a case uses at most, so the clock only moves forward
        // between cases.
        base += 1000000;
    }
}

TEST_F(PtzFixture, SessionsAndChannelsKeepSeparateEntries)
{
    Command(T0, "s1", "1");
    Command(T0 + 100, "s2", "1");
    Command(T0 + 200, "s1", "2");
    // Joins the burst begun at T0 although other commands came between, so four commands make
    // three entries and this one ends at T0 + 300.
    Command(T0 + 300, "s1", "1");
    h.clock = T0 + 10000;
    ASSERT_TRUE(WaitUntil([&] { return h.Count("T_AUDIT_LOG") == 3; }));
    std::map<std::string, std::int64_t> ends;
    for (const auto& log : Entries())
        ends[log.sessionID + "_" + log.parentID + "_" + log.itemID] = ReadUtcTimeRange(log.action).endUtcTimeMsec;
    EXPECT_EQ(ends, (std::map<std::string, std::int64_t>{
                        {"s1_dev_1", T0 + 300}, {"s1_dev_2", T0 + 200}, {"s2_dev_1", T0 + 100}}));
}

TEST_F(PtzFixture, AnEndInTheFutureClosesTheEntry)
{
    Command(T0 + 60000);
    // The burst now ends 60 seconds ahead of the clock. Its age is negative, so the five-second
    // rule alone would hold it open until the clock had moved on 65 seconds.
    h.clock = T0; // clock set back a minute
    ASSERT_TRUE(WaitUntil([&] { return h.Count("T_AUDIT_LOG") == 1; }));
}

TEST_F(PtzFixture, StopWritesTheBurstStillOpen)
{
    Command(T0);
    Command(T0 + 1000);
    // The clock still stands at the last command, so no sweep can have closed the burst. Stop
    // hands the entry to the manager, whose Close then writes it; the other order would come too
    // late for it.
    ptz->Stop(); // within five seconds of the last command
    h.manager->Close();
    EXPECT_EQ(h.Count("T_AUDIT_LOG"), 1);
    EXPECT_EQ(h.Sql("SELECT ACTION_TYPE, CREATE_TIME FROM T_AUDIT_LOG;"),
              "PTZ Control|" + std::to_string(T0));
}
