/*
 * Hands tasks from other threads to a single worker through a mutex-guarded queue: Execute queues
 * a wrapper and blocks, while Loop takes it out and runs it outside the lock.
 */
#include "ManagementDatabaseThread.h"

#include <exception>

namespace Corvane::Core {

// m_thread is declared last, so the mutex, queue and flag exist before Loop starts to use them.
ManagementDatabaseThread::ManagementDatabaseThread()
    : m_thread([this] { Loop(); })
{
}

ManagementDatabaseThread::~ManagementDatabaseThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ManagementDatabaseThread::Execute(const std::function<void()>& task)
{
    if (IsCurrent()) {
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneWake;
    bool done = false;
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.emplace_back([&] {
            try {
                task();
            } catch (...) {
                error = std::current_exception();
            }
            // The notification happens under doneMutex because these variables live on the
            // waiter's stack: it could otherwise see done, return and destroy doneWake before
            // notify_one runs.
            std::lock_guard<std::mutex> doneLock(doneMutex);
            done = true;
            doneWake.notify_one();
        });
    }
    m_wake.notify_one();
    std::unique_lock<std::mutex> doneLock(doneMutex);
    doneWake.wait(doneLock, [&] { return done; });
    if (error)
        std::rethrow_exception(error);
}

void ManagementDatabaseThread::Loop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

} // namespace Corvane::Core
