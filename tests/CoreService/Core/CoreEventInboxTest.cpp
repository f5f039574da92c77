// The event inbox on its own: appends from many threads while the drain
// runs, jobs in between, the drain's budget and a handler that throws. The
// strand is stood in for by a count of posted drains that the test's
// thread runs one at a time.

#include "CoreEventInbox.h"

#include <Events/CoreServiceEvents.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;

namespace {

// An event that says who pushed it and its place in that thread's calls.
struct Numbered : ResetServiceEvent
{
    Numbered(int thread, int index)
        : thread(thread)
        , index(index)
    {
    }
    int thread;
    int index;
};

struct Strand
{
    std::atomic<int> posted{0};
    // Runs one posted drain, if any; false when none was posted.
    template <class Handle>
    bool runOne(CoreEventInbox& inbox, Handle&& handle)
    {
        if (posted.load() == 0)
            return false;
        --posted;
        inbox.Drain(handle, [this] { ++posted; });
        return true;
    }
};

} // namespace

TEST(CoreEventInbox, EventsAndJobsFromManyThreadsKeepEachThreadsOrder)
{
    constexpr int Threads = 6;
    constexpr int PerThread = 3000; // several drains' budgets
    CoreEventInbox inbox;
    Strand strand;
    // Per thread, what the drain saw: events as their index, jobs as -1
    // - index (each thread pushes a job after every 100th event).
    std::vector<std::vector<int>> seen(Threads);
    std::atomic<int> done{0};
    std::vector<std::thread> pushers;
    for (int t = 0; t < Threads; ++t) {
        pushers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                inbox.Push({std::make_shared<Numbered>(t, i), nullptr, nullptr}, [&] { ++strand.posted; });
                if (i % 100 == 0)
                    inbox.PushJob([&seen, t, i] { seen[t].push_back(-1 - i); }, [&] { ++strand.posted; });
            }
            ++done;
        });
    }
    const auto handle = [&](CoreEventInbox::Entry& entry) {
        const auto& event = static_cast<const Numbered&>(*entry.event);
        seen[event.thread].push_back(event.index);
    };
    int drains = 0;
    while (done.load() < Threads || strand.posted.load() > 0) {
        EXPECT_LE(strand.posted.load(), 1) << "one drain scheduled at a time";
        if (strand.runOne(inbox, handle))
            ++drains;
        else
            std::this_thread::yield();
    }
    for (auto& pusher : pushers)
        pusher.join();
    EXPECT_GE(drains, Threads * PerThread / static_cast<int>(CoreEventInbox::Budget));
    for (int t = 0; t < Threads; ++t) {
        std::vector<int> expected;
        for (int i = 0; i < PerThread; ++i) {
            expected.push_back(i);
            if (i % 100 == 0)
                expected.push_back(-1 - i);
        }
        EXPECT_EQ(seen[t], expected) << "thread " << t;
    }
}

TEST(CoreEventInbox, AThrowingHandlerLeavesTheRestToTheNextDrain)
{
    CoreEventInbox inbox;
    Strand strand;
    for (int i = 0; i < 5; ++i)
        inbox.Push({std::make_shared<Numbered>(0, i), nullptr, nullptr}, [&] { ++strand.posted; });
    EXPECT_EQ(strand.posted.load(), 1);
    std::vector<int> seen;
    const auto handle = [&](CoreEventInbox::Entry& entry) {
        const int index = static_cast<const Numbered&>(*entry.event).index;
        if (index == 2 && std::find(seen.begin(), seen.end(), -2) == seen.end()) {
            seen.push_back(-2);
            throw std::runtime_error("handler failed");
        }
        seen.push_back(index);
    };
    EXPECT_THROW(strand.runOne(inbox, handle), std::runtime_error);
    EXPECT_EQ(strand.posted.load(), 1) << "the next drain is posted before the exception goes on";
    while (strand.runOne(inbox, handle)) {
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, -2, 3, 4}));
    // Empty again: the next push schedules a drain of its own.
    inbox.Push({std::make_shared<Numbered>(0, 5), nullptr, nullptr}, [&] { ++strand.posted; });
    EXPECT_EQ(strand.posted.load(), 1);
}

TEST(CoreEventInbox, AFailedPostLeavesNothingScheduledAndTheInboxFreesWhatWaits)
{
    auto event = std::make_shared<Numbered>(0, 0);
    {
        CoreEventInbox inbox;
        EXPECT_THROW(inbox.Push({event, nullptr, nullptr}, [] { throw std::bad_weak_ptr(); }), std::bad_weak_ptr);
        int posted = 0;
        // Not scheduled: the next push posts again.
        inbox.Push({event, nullptr, nullptr}, [&] { ++posted; });
        EXPECT_EQ(posted, 1);
        EXPECT_EQ(event.use_count(), 3);
    }
    EXPECT_EQ(event.use_count(), 1) << "the inbox's end frees the entries it held";
}

TEST(CoreEventInbox, CrowdedWhileMoreThanTheBacklogWaitsAndNotOnceDrained)
{
    CoreEventInbox inbox;
    Strand strand;
    auto event = std::make_shared<Numbered>(0, 0);
    const auto push = [&] { inbox.Push({event, nullptr, nullptr}, [&] { ++strand.posted; }); };
    for (std::size_t i = 0; i < CoreEventInbox::Backlog; ++i)
        push();
    EXPECT_FALSE(inbox.Crowded()) << "exactly the backlog waits";
    push();
    EXPECT_TRUE(inbox.Crowded());
    int handled = 0;
    const auto handle = [&](CoreEventInbox::Entry&) { ++handled; };
    // One drain's budget brings the backlog under the mark, though the
    // count of entries taken goes out only every few entries.
    ASSERT_TRUE(strand.runOne(inbox, handle));
    EXPECT_EQ(handled, static_cast<int>(CoreEventInbox::Budget));
    EXPECT_FALSE(inbox.Crowded());
    for (std::size_t i = 0; i < CoreEventInbox::Budget + 1; ++i)
        push();
    EXPECT_TRUE(inbox.Crowded());
    while (strand.runOne(inbox, handle)) {
    }
    EXPECT_EQ(handled, static_cast<int>(CoreEventInbox::Backlog + CoreEventInbox::Budget + 2));
    EXPECT_FALSE(inbox.Crowded());
}
