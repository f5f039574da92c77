/*
 * Checks a pool of worker threads that run an Asio io_context, and callbacks tied to the life of a
 * shared owner. The pool tests post handlers to the context and then wait on a promise, or stop
 * the pool, before they look at results, so no check races a worker. Log output is compared as
 * text through a capture that takes over spdlog's process-wide default logger. The capture has to
 * be created before the pool and outlive it, because stopping the pool logs too.
 */
#include "ThreadPool.h"
#include "WeakCallback.h"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <future>
#include <mutex>
#include <spdlog/sinks/ostream_sink.h>
#include <sstream>

using Corvane::ThreadPool;

namespace {

// Captures what the default logger writes while the object lives.
class LogCapture
{
public:
    LogCapture()
        : m_previous(spdlog::default_logger())
    {
        // The sink keeps a reference to m_stream, so the logger must be replaced as default before
        // the stream goes; the destructor body does that ahead of member destruction.
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        sink->set_pattern("%v");
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    // Reads the stream without the sink's lock, so the tests call it once stop() has joined the
    // workers.
    std::string text() const { return m_stream.str(); }

private:
    std::ostringstream m_stream;
    std::shared_ptr<spdlog::logger> m_previous;
};

} // namespace

TEST(ThreadPool, StartAndStopAreIdempotentAndLogInOrder)
{
    LogCapture capture;
    {
        ThreadPool pool(2);
        pool.start();
        pool.start();
        std::promise<void> ran;
        // Waiting for this handler proves a worker is running; without the wait, stop() could end
        // the context before the handler is picked up.
        boost::asio::post(pool.ioContext(), [&] { ran.set_value(); });
        ran.get_future().wait();
        pool.stop();
        pool.stop();
    }
    // One pair of join lines per worker: two pairs for ThreadPool(2) although start() ran twice.
    // The second stop() and the destructor add no lines.
    EXPECT_EQ(capture.text(),
              "[ThreadPool] IO CONTEXT stop start\n"
              "[ThreadPool] IO CONTEXT stop end\n"
              "[ThreadPool] m_workers join start\n"
              "[ThreadPool] m_workers join end\n"
              "[ThreadPool] m_workers join start\n"
              "[ThreadPool] m_workers join end\n"
              "[ThreadPool] m_workers clear end\n");
}

TEST(ThreadPool, NeverStartedOrEmptyPoolRunsNothingAndLogsNothing)
{
    LogCapture capture;
    std::atomic<int> runs{0};
    {
        ThreadPool pool(0);
        pool.start();
        boost::asio::post(pool.ioContext(), [&] { ++runs; });
        pool.stop();
    }
    {
        ThreadPool pool(1);
        boost::asio::post(pool.ioContext(), [&] { ++runs; });
        pool.stop();
    }
    EXPECT_EQ(runs.load(), 0);
    // The two pools together give a single stop sequence, and it has no join lines because no
    // worker thread existed.
    EXPECT_EQ(capture.text(), "[ThreadPool] IO CONTEXT stop start\n[ThreadPool] IO CONTEXT stop end\n"
                              "[ThreadPool] m_workers clear end\n");
}

TEST(ThreadPool, HandlerPostedAfterStopNeverRuns)
{
    std::atomic<int> runs{0};
    ThreadPool pool(2);
    pool.start();
    pool.stop();
    // Posting to a stopped io_context still queues the handler, but run() returns at once until
    // the context is restarted.
    boost::asio::post(pool.ioContext(), [&] { ++runs; });
    pool.start(); // restarted workers end at once: the context stays stopped
    pool.stop();
    EXPECT_EQ(runs.load(), 0);
}

TEST(ThreadPool, StrandKeepsOrderUnderLoadFromSeveralThreads)
{
    ThreadPool pool(8);
    pool.start();
    auto strand = boost::asio::make_strand(pool.ioContext());
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 2000;
    std::vector<std::vector<int>> seen(kPosters);
    // Counts handlers currently between the add and the sub. fetch_add returns the old value, so
    // anything but 0 means two strand handlers ran at the same time.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::promise<void> done;
    std::atomic<int> remaining{kPosters * kPerPoster};
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kPerPoster; ++i) {
                // p and i are copied because the loop variables may be gone when the handler runs;
                // the rest is captured by reference and outlives the wait on done.
                boost::asio::post(strand, [&, p, i] {
                    if (inside.fetch_add(1) != 0)
                        overlapped = true;
                    // The vectors have no lock of their own; only the strand keeps the eight
                    // workers from pushing at the same time.
                    seen[p].push_back(i);
                    inside.fetch_sub(1);
                    // Starts at 4 * 2000 = 8000; the handler that sees the old value 1 is the
                    // last, so the promise is set exactly once.
                    if (remaining.fetch_sub(1) == 1)
                        done.set_value();
                });
            }
        });
    }
    for (auto& t : posters)
        t.join();
    // Has to come before stop(), which would leave handlers that have not started in the queue and
    // the lists short.
    done.get_future().wait();
    pool.stop();
    EXPECT_FALSE(overlapped.load());
    for (const auto& list : seen) {
        ASSERT_EQ(list.size(), static_cast<size_t>(kPerPoster));
        for (int i = 0; i < kPerPoster; ++i)
            ASSERT_EQ(list[i], i);
    }
}

TEST(ThreadPool, ExceptionFromAHandlerIsLoggedAndTheWorkerGoesOn)
{
    LogCapture capture;
    ThreadPool pool(1);
    pool.start();
    boost::asio::post(pool.ioContext(), [] { throw std::out_of_range("basic_string::erase"); });
    boost::asio::post(pool.ioContext(), [] { throw 42; });
    std::promise<void> ran;
    // With a single worker, this handler can run only if that thread survived both throws before
    // it.
    boost::asio::post(pool.ioContext(), [&] { ran.set_value(); });
    ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    pool.stop();
    const std::string text = capture.text();
    // Searched for rather than compared whole, since stop() writes its own lines to the same
    // capture.
    EXPECT_NE(text.find("[ThreadPool] exception escaped an I/O handler: basic_string::erase\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[ThreadPool] unknown exception escaped an I/O handler\n"), std::string::npos) << text;
}

TEST(ThreadPool, StatLoggerFallsBackToDefaultAndFindsRegisteredOne)
{
    // Removes a logger that an earlier test may have registered, which would hide the fallback to
    // the default one.
    spdlog::drop("stat");
    EXPECT_EQ(Corvane::statLogger(), spdlog::default_logger_raw());
    auto stat = std::make_shared<spdlog::logger>("stat");
    spdlog::register_logger(stat);
    EXPECT_EQ(Corvane::statLogger(), stat.get());
    EXPECT_EQ(Corvane::statLogger(), stat.get());
    spdlog::drop("stat");
}

TEST(WeakCallback, DoesNothingOnceOwnerIsGone)
{
    int calls = 0;
    auto owner = std::make_shared<int>(1);
    auto callback = Corvane::weak_callback(owner, [&calls](int add) { calls += add; });
    callback(2);
    EXPECT_EQ(calls, 2);
    auto copy = callback;
    owner.reset();
    callback(5);
    // The copy watches the same owner as the original, so neither adds 5 once the only shared_ptr
    // is reset, and calls stays at 2.
    copy(5);
    EXPECT_EQ(calls, 2);
}

TEST(WeakCallback, OwnerMayDieInsideItsLastCall)
{
    struct Owner {
        bool* destroyed;
        ~Owner() { *destroyed = true; }
    };
    bool destroyed = false;
    auto owner = std::make_shared<Owner>(Owner{&destroyed});
    auto callback = Corvane::weak_callback(owner, [&owner] { owner.reset(); });
    callback();
    EXPECT_TRUE(destroyed);
}
