#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace Corvane {

// A fixed set of worker threads running one io_context. Owners post handlers,
// make strands and timers on ioContext(), start the pool once and stop it
// once, from a thread that is not one of its workers.
class ThreadPool
{
public:
    explicit ThreadPool(std::size_t threadCount)
        : m_workGuard(boost::asio::make_work_guard(m_ioContext))
        , m_threadCount(threadCount)
    {
    }

    ~ThreadPool()
    {
        stop();
        m_workGuard.reset();
    }

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void start()
    {
        if (m_running)
            return;
        m_running = true;
        m_workers.reserve(m_threadCount);
        for (std::size_t i = 0; i < m_threadCount; ++i)
            m_workers.emplace_back([this] { RunWorker(); });
    }

    void stop()
    {
        if (!m_running)
            return;
        m_running = false;
        m_workGuard.reset();
        spdlog::info("[ThreadPool] IO CONTEXT stop start");
        m_ioContext.stop();
        spdlog::info("[ThreadPool] IO CONTEXT stop end");
        for (auto& worker : m_workers) {
            spdlog::info("[ThreadPool] m_workers join start");
            if (worker.joinable())
                worker.join();
            spdlog::info("[ThreadPool] m_workers join end");
        }
        m_workers.clear();
        spdlog::info("[ThreadPool] m_workers clear end");
    }

    boost::asio::io_context& ioContext() { return m_ioContext; }
    bool running() const { return m_running; }
    std::size_t threadCount() const { return m_threadCount; }

private:
    // The last line of defence: an exception escaping a handler would end
    // the program. It is logged and the worker goes on with the next handler
    // (the io_context allows run() to be called again after such an exit).
    void RunWorker()
    {
        for (;;) {
            try {
                m_ioContext.run();
                return;
            } catch (const std::exception& e) {
                spdlog::error("[ThreadPool] exception escaped an I/O handler: {}", e.what());
            } catch (...) {
                spdlog::error("[ThreadPool] unknown exception escaped an I/O handler");
            }
        }
    }

    // Declaration order matters: the destructor stops the workers before the
    // io_context they run goes away.
    std::vector<std::thread> m_workers;
    boost::asio::io_context m_ioContext;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_workGuard;
    bool m_running = false;
    std::size_t m_threadCount;
};

// The statistics logger ("stat"), or the default logger when none is set up.
inline spdlog::logger* statLogger()
{
    if (auto logger = spdlog::get("stat"))
        return logger.get();
    return spdlog::default_logger_raw();
}

} // namespace Corvane
