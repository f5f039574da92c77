#include "Runnable/MediaRunnable.h"
#include "Runnable/MediaThreadPool.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Corvane::Media;
using namespace std::chrono_literals;

namespace {

class CountingRunnable : public MediaRunnable
{
public:
    ~CountingRunnable() override { stop(); }
    std::atomic<int> passes{0};
    std::vector<int> touched = std::vector<int>(16, 0); // freed with the object: ASan sees late passes

protected:
    void loopTask() override
    {
        ++passes;
        touched[passes % 16] += 1;
        idleWait(2ms);
    }
};

template <typename Pred>
bool waitFor(Pred pred, std::chrono::milliseconds bound = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

TEST(MediaRunnable, RunsUntilStoppedAndRestarts)
{
    MediaThreadPool::Initialize();
    CountingRunnable runnable;
    runnable.stop(); // never ran: returns at once
    runnable.start();
    ASSERT_TRUE(waitFor([&] { return runnable.passes > 2; }));
    runnable.stop();
    EXPECT_FALSE(runnable.isRunning());
    const int after = runnable.passes;
    runnable.stop(); // second stop returns at once
    EXPECT_EQ(after, runnable.passes.load());

    runnable.start();
    ASSERT_TRUE(waitFor([&] { return runnable.passes > after + 2; }));
    runnable.stop();
}

TEST(MediaRunnable, StopWakesAnIdleWorkerAtOnce)
{
    class Sleeper : public MediaRunnable
    {
    public:
        ~Sleeper() override { stop(); }
        std::atomic<bool> entered{false};

    protected:
        void loopTask() override
        {
            entered = true;
            idleWait(60s);
        }
    } sleeper;
    sleeper.start();
    ASSERT_TRUE(waitFor([&] { return sleeper.entered.load(); }));
    const auto begin = std::chrono::steady_clock::now();
    sleeper.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
}

// Start and destroy at once, many times over: a loop must never begin on an
// object that has been destroyed (the sanitizer build reports it).
TEST(MediaRunnable, StartThenDestroyRightAwayIsSafe)
{
    MediaThreadPool::Initialize();
    for (int i = 0; i < 500; ++i) {
        auto runnable = std::make_unique<CountingRunnable>();
        runnable->start();
        if (i % 3 == 0)
            std::this_thread::yield();
        runnable.reset();
    }
    SUCCEED();
}

// With the pool full, a started runnable waits in the queue; stopping it
// there withdraws it and it never runs.
TEST(MediaRunnable, QueuedRunnableIsWithdrawnOnStopAndStartsWhenAThreadFrees)
{
    QThreadPool* pool = MediaThreadPool::instance();
    ASSERT_NE(pool, nullptr);
    pool->setMaxThreadCount(1);
    {
        CountingRunnable first;
        first.start();
        ASSERT_TRUE(waitFor([&] { return first.passes > 0; }));
        {
            CountingRunnable queued;
            queued.start();
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(queued.passes.load(), 0);
        } // destroyed while queued
        CountingRunnable waiting;
        waiting.start();
        first.stop();
        EXPECT_TRUE(waitFor([&] { return waiting.passes > 0; }));
    }
    MediaThreadPool::Initialize();
    EXPECT_EQ(pool->maxThreadCount(), MediaThreadPool::kMaxThreadCount);
}
